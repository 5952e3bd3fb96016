#include "ui/quantities/WholePartPaste.h"

#include "core/quantities/DecimalAmount.h"
#include "core/settings/RegionalState.h"
#include "core/texts/Texts.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QValidator>

#include <optional>

namespace {

// The edit after `whole` in its row: the second part of the number.
QLineEdit* SecondPartOf(const QLineEdit* whole) {
  QLayout* row = whole->parentWidget() ? whole->parentWidget()->layout() : nullptr;
  if (!row) return nullptr;
  bool after = false;
  for (int i = 0; i < row->count(); ++i) {
    QWidget* part = row->itemAt(i)->widget();
    if (part == whole) {
      after = true;
    } else if (auto* edit = after ? qobject_cast<QLineEdit*>(part) : nullptr) {
      return edit;
    }
  }
  return nullptr;
}

struct PastedParts {
  QString whole;
  QString second;
  bool movesOn = false;  // a mark that moves on to the second part was pasted
};

// The parts `text` types, or nothing when it is not a number the parts take: no sign, at
// most one mark that moves on, group marks only where the region puts them.
std::optional<PastedParts> SplitPasted(const QString& text, const QLabel* separator, const QLocale& locale) {
  // Between pounds and ounces the group mark moves on: the text is digits, that mark and
  // digits. Elsewhere the text must read as the region writes a number.
  const bool groupMovesOn = separator && separator->text() == locale.groupSeparator();
  if (!groupMovesOn) {
    // Whether the parts hold its digits is asked of them below, not of a column.
    const DecimalAmountStatus status = ReadDecimalAmount(text, 64, locale).status;
    if (status != DecimalAmountStatus::kNumber && status != DecimalAmountStatus::kTooLong) return std::nullopt;
  }
  PastedParts parts;
  for (const char32_t c : text.toUcs4()) {
    const QString character = QString::fromUcs4(&c, 1);
    if (QChar::isDigit(c)) {
      (parts.movesOn ? parts.second : parts.whole) += character;
    } else if (c <= 0xFFFF && MovesOnToSecondPart(QChar(c), separator, locale)) {
      if (parts.movesOn) return std::nullopt;
      parts.movesOn = true;
    } else if (c > 0xFFFF || !IsTypedGroupMark(QChar(c), locale) || parts.movesOn || groupMovesOn) {
      return std::nullopt;  // a sign, a letter, a group mark among the decimals
    }
  }
  return parts;
}

// Whether `edit` takes `text` in place of its selection (of all of it with `whole`).
bool Takes(const QLineEdit* edit, const QString& text, bool replaceAll) {
  QString after = edit->text();
  if (replaceAll) {
    after = text;
  } else if (edit->hasSelectedText()) {
    after.replace(edit->selectionStart(), edit->selectedText().size(), text);
  } else {
    after.insert(edit->cursorPosition(), text);
  }
  if (after.size() > edit->maxLength()) return false;
  int position = 0;
  return !edit->validator() || edit->validator()->validate(after, position) != QValidator::Invalid;
}

void Refuse(QLineEdit* whole, const QString& message) {
  ShowFieldError(whole->window(), whole, kFieldPlain, ProductTitle(), message);
}

}  // namespace

bool MovesOnToSecondPart(QChar c, const QLabel* separator, const QLocale& locale) {
  if (IsTypedDecimalMark(c, locale)) return true;
  if (!separator) return false;
  const QString shown = separator->text();
  return shown == QString(c) || (shown == locale.groupSeparator() && IsTypedGroupMark(c, locale));
}

void PasteIntoWholePart(QLineEdit* whole, const QLabel* separator, QClipboard::Mode mode) {
  if (!whole || whole->isReadOnly()) return;
  QString text = QGuiApplication::clipboard()->text(mode);
  // The direction marks a right-to-left text carries are no part of the number.
  text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
  text = text.trimmed();
  if (text.isEmpty()) return;
  const QLocale locale = RegionalLocale();
  const std::optional<PastedParts> parts = SplitPasted(text, separator, locale);
  if (!parts) {
    const bool groupMovesOn = separator && separator->text() == locale.groupSeparator();
    Refuse(whole, groupMovesOn ? Text(kTextErrorInvalidValue) : UnclearAmountMessage(locale));
    return;
  }
  QLineEdit* second = parts->movesOn ? SecondPartOf(whole) : nullptr;
  if (!Takes(whole, parts->whole, false) || (parts->movesOn && (!second || !Takes(second, parts->second, true)))) {
    Refuse(whole, Text(TextId{0, kAmountTooLongText}));
    return;
  }
  if (!parts->whole.isEmpty()) whole->insert(parts->whole);
  if (!second) return;
  second->setFocus();
  second->selectAll();
  if (!parts->second.isEmpty()) second->insert(parts->second);
}
