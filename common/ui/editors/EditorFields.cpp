/*
 * Builds and serves the entry fields that editor dialogs share: day-count edits, a group of
 * minimum, average and maximum days, a length limit for plain text, and message boxes for errors.
 * A day range is created by NewDayRangeGroup, filled from one packed number by ShowDayRange, and
 * read back as three separate numbers by ReadDayRange, which ValidateMinAvgMax can then check.
 * These functions all rely on the same order in `edits`: minimum, average, maximum.
 */
#include "ui/editors/EditorFields.h"

#include "core/quantities/DecimalAmount.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/DbError.h"
#include "db/reference/SpeciesRules.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "core/texts/TextNumber.h"
#include "ui/editors/DigitsValidator.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

// The validator sets no length of its own, so the edit's maximum length is what bounds the entry.
// The edit owns the validator.
QLineEdit* NewDaysEdit(QWidget* parent, int digits) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(digits);
  edit->setValidator(NewDigitsValidator(edit));
  edit->setAlignment(Qt::AlignRight);
  // Room for two more zeros than the field takes, plus 8 pixels, measured in the font the edit has
  // at this moment.
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, u'0')) + 8);
  return edit;
}

void LimitPlainText(QPlainTextEdit* edit, int limit) {
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
    const QString text = edit->toPlainText();
    if (text.size() <= limit) return;
    // Setting the text emits textChanged again; the nested call finds the text within the limit
    // and returns. It also puts the cursor at the start and clears the undo history, so the cursor
    // is moved to the end afterwards.
    edit->setPlainText(LeftWhole(text, limit));
    edit->moveCursor(QTextCursor::End);
  });
}

DayRangeFields NewDayRangeGroup(QWidget* dialog, DialogLayout* layout, const DayRangeIds& ids, TextId title) {
  DayRangeFields range{new QGroupBox(Text(title), dialog), {}};
  auto* row = new QHBoxLayout(range.group);
  // The order of these rows decides which edit lands at which index of `range.edits`.
  const struct {
    int labelId, editId;
    TextId text;
  } fields[] = {{ids.minimumLabel, ids.minimum, kTextMin},
               {ids.averageLabel, ids.average, kTextAvg},
               {ids.maximumLabel, ids.maximum, kTextMax}};
  for (size_t i = 0; i < std::size(fields); ++i) {
    auto* label = new QLabel(Text(fields[i].text), range.group);
    QLineEdit* edit = range.edits[i] = NewDaysEdit(range.group);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    layout->registerControl(fields[i].labelId, label, kAnchorNone);
    layout->registerControl(fields[i].editId, edit, kAnchorNone);
  }
  row->addStretch(1);
  layout->registerControl(ids.group, range.group, kAnchorNone);
  return range;
}

// The packed value is minimum * 1000000 + average * 1000 + maximum: 21028035 shows as 21, 28 and
// 35. Average and maximum therefore have to stay below 1000.
void ShowDayRange(const DayRangeFields& range, int32_t packed) {
  const uint32_t value = static_cast<uint32_t>(packed);
  range.edits[0]->setText(DigitsFieldText(value / 1000000u));
  range.edits[1]->setText(DigitsFieldText(value / 1000u % 1000u));
  range.edits[2]->setText(DigitsFieldText(value % 1000u));
}

void ReadDayRange(const DayRangeFields& range, uint32_t* minimum, uint32_t* average, uint32_t* maximum) {
  const auto number = [&](int i) { return static_cast<uint32_t>(DigitsFieldNumber(range.edits[i]->text())); };
  *minimum = number(0);
  *average = number(1);
  *maximum = number(2);
}

void EnableDayRange(const DayRangeFields& range, bool enabled) {
  for (QLineEdit* edit : range.edits) edit->setEnabled(enabled);
}

// Returns 0 when the numbers agree; otherwise reports the first problem found at the field it
// concerns and returns ShowFieldError's result. The numbers come from the caller; `range` only
// tells which edit to point at.
int ValidateMinAvgMax(QWidget* window, uint32_t minimum, uint32_t average, uint32_t maximum,
                      const DayRangeFields& range) {
  QLineEdit* const minimumEdit = range.edits[0];
  QLineEdit* const averageEdit = range.edits[1];
  QLineEdit* const maximumEdit = range.edits[2];
  switch (CheckMinAvgMax(minimum, average, maximum)) {
    case RangeProblem::None: return 0;
    case RangeProblem::MissingMinimum:
      return ShowFieldError(window, minimumEdit, kFieldPlain, kTextMin, kTextErrorMissingInformation);
    case RangeProblem::MissingMaximum:
      return ShowFieldError(window, maximumEdit, kFieldPlain, kTextMax, kTextErrorMissingInformation);
    case RangeProblem::MissingAverage:
      return ShowFieldError(window, averageEdit, kFieldPlain, kTextAvg, kTextErrorMissingInformation);
    case RangeProblem::MinimumAboveMaximum:
      return ShowFieldError(window, minimumEdit, kFieldPlain, kTextMin, kTextErrorMinimumMustBeLessThan);
    case RangeProblem::AverageOutside:
      return ShowFieldError(window, averageEdit, kFieldPlain, kTextAvg, kTextErrorAverageMustBeGreaterThan);
  }
  return 0;
}

// A stored 0 leaves the field empty, while kReminderNotApplicable shows as 0, so a visible 0 never
// stands for a stored 0.
QString ReminderDaysText(uint16_t days) {
  if (days == 0) return {};
  return DigitsFieldText(days == kReminderNotApplicable ? 0 : days);
}

QString TrimmedField(const QLineEdit* edit) { return TrimmedText(u'B', edit->text()); }
QString TrimmedField(const QPlainTextEdit* edit) { return TrimmedText(u'B', edit->toPlainText()); }

void ShowForbiddenCharacter(QWidget* dialog, QWidget* field, char16_t character) {
  MessageBox(dialog, FillPlaceholders(Text(kTextYouCannotHaveAInThe), {QString(QChar(character))}), ProductTitle(),
             MB_OK | MB_ICONERROR);
  // Focus moves only after the message box call has returned; `field` may be null, and then the
  // focus is left alone.
  if (field) field->setFocus();
}

void ShowLibraryError(QWidget* dialog, DbHandle database) {
  // A change of a farm this user may only view is refused with the sentence that says so.
  MessageBox(dialog, QString::fromStdU16String(DbLastFailure(database).message).left(500), ProductTitle(),
             MB_OK | MB_ICONERROR);
}

