#include "ui/editors/TextEntryDlg.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/RunModal.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// The caller's texts keep line breaks as CR LF; the edit works with LF.
QString ToEditForm(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

QString ToStoredForm(QString text) {
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

qsizetype StoredLength(const QString& editText) { return editText.size() + editText.count(QLatin1Char('\n')); }

}  // namespace

TextEntryDlg::TextEntryDlg(TextEntryParams& params, QWidget* parent)
    : QDialog(parent), params_(params), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("TextEntryDlg"));
  QString title = ProductTitle();
  if (params.title[0] != 0) title += QStringLiteral(" - ") + QString::fromUtf16(params.title);
  setWindowTitle(title);

  edit_ = new QPlainTextEdit(this);
  // Tab goes on to the buttons, as in every text box of the programs.
  edit_->setTabChangesFocus(true);
  edit_->setPlainText(ToEditForm(params.text ? QString::fromUtf16(params.text) : QString()));
  accepted_ = edit_->toPlainText();
  connect(edit_, &QPlainTextEdit::textChanged, this, &TextEntryDlg::enforceLimit);
  enforceLimit();

  layout_->registerControl(kTextEdit, edit_, kAnchorGrow);
  const auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOkButton, kCancelButton, kAnchorBottomRight);
  // Return belongs to the text: OK is pressed, not defaulted.
  ok->setDefault(false);
  connect(ok, &QPushButton::clicked, this, &TextEntryDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &TextEntryDlg::reject);

  auto* main = new QVBoxLayout(this);
  main->addWidget(edit_, 1);
  main->addLayout(buttons);
  resize(520, 360);

  edit_->setFocus();
  layout_->ready = true;
}

// Keeps the text within capacity - 1 characters (CR LF counted as two): what was just
// typed or pasted beyond the limit is dropped, as a limited edit control does.
void TextEntryDlg::enforceLimit() {
  const qsizetype limit = params_.capacity > 0 ? params_.capacity - 1 : 0;
  const QString text = edit_->toPlainText();
  qsizetype overflow = StoredLength(text) - limit;
  if (overflow <= 0) {
    accepted_ = text;
    return;
  }
  const QSignalBlocker blocker(edit_);
  QTextCursor cursor = edit_->textCursor();
  while (overflow > 0 && cursor.position() > 0) {
    const QChar removed = text.at(cursor.position() - 1);
    cursor.deletePreviousChar();
    overflow -= removed == QLatin1Char('\n') ? 2 : 1;
  }
  if (overflow > 0) {
    edit_->setPlainText(accepted_);
    return;
  }
  edit_->setTextCursor(cursor);
  accepted_ = edit_->toPlainText();
}

void TextEntryDlg::accept() {
  if (params_.text && params_.capacity > 0) {
    CopyToBuffer(ToStoredForm(edit_->toPlainText()), params_.text, params_.capacity);
    TrimText(u'B', params_.text);
  }
  done(IDOK);
}

void TextEntryDlg::reject() { done(IDCANCEL); }

int RunTextEntryDialog(QWidget* parent, TextEntryParams& params) {
  TextEntryDlg dialog(params, parent);
  return RunModal(dialog);
}
