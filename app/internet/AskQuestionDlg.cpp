/*
 * Collects an email address, a name and a question and posts them to a web server. The constructor
 * builds the form and limits the length of each text; submit() trims the values, stops at the
 * first empty one, runs the posting as an internet job and reports how it ended. The dialog closes
 * with 1 only after a job that ended with 1 and was not cancelled. After a failure or a cancelled
 * job it stays open with the text still in it.
 */
#include "internet/AskQuestionDlg.h"

#include "internet/InternetProgressDlg.h"
#include "internet/QuestionForm.h"

#include "core/prompts/PromptParams.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QLabel* Label(DialogLayout* layout, QWidget* parent, int id, TextId text) {
  auto* label = new QLabel(Text(text), parent);
  layout->registerControl(id, label, kAnchorNone);
  return label;
}

// An information prompt of two paragraphs, the second with `link` on a line of its own.
void ShowOutcome(QWidget* parent, TextId first, TextId second, const QString& link = {}) {
  PromptParams params{};
  params.okOnly = 1;
  params.hideDontShow = 1;
  params.parts[0].number = first.number;
  params.parts[0].defaultText = first.text;
  // The second paragraph is looked up here because the link has to be joined to it. It is passed
  // on as finished text and, unlike the first, gets no text number.
  QString paragraph = Text(second);
  if (!link.isEmpty()) paragraph += QStringLiteral("\n") + link;
  params.parts[1].defaultText = paragraph.toStdU16String();
  RunPrompt(parent, params);
}

}  // namespace

AskQuestionDlg::AskQuestionDlg(QWidget* parent) : QDialog(parent), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("AskQuestionDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") +
                 Text(kTextAskAQuestionOrSuggestA));
  auto* contact = new QGroupBox(Text(kTextContactInformation), this);
  layout_->registerControl(kContactGroup, contact, kAnchorGrowWidth);
  email_ = new QLineEdit(contact);
  email_->setMaxLength(kEmailLimit);
  layout_->registerControl(kEmail, email_, kAnchorGrowWidth);
  name_ = new QLineEdit(contact);
  name_->setMaxLength(kNameLimit);
  layout_->registerControl(kName, name_, kAnchorGrowWidth);
  auto* grid = new QGridLayout(contact);
  grid->addWidget(Label(layout_, contact, kEmailLabel, kTextEmail), 0, 0);
  grid->addWidget(email_, 0, 1);
  grid->addWidget(Label(layout_, contact, kNameLabel, kTextName), 1, 0);
  grid->addWidget(name_, 1, 1);

  QLabel* questionLabel = Label(layout_, this, kQuestionLabel, kTextQuestionOrComment);
  question_ = new QPlainTextEdit(this);
  question_->setTabChangesFocus(true);
  question_->setMinimumSize(420, 180);
  layout_->registerControl(kQuestion, question_, kAnchorGrow);
  // A plain-text edit has no length limit of its own: what goes beyond it is cut off.
  connect(question_, &QPlainTextEdit::textChanged, this, [this] {
    // Replacing the text sends textChanged again, so this handler runs a second time inside
    // itself. With 3510 characters the first run cuts to 3500, and the nested run finds 3500
    // within the limit and returns, which ends the recursion.
    const QString text = question_->toPlainText();
    if (text.size() <= kQuestionLimit) return;
    question_->setPlainText(LeftWhole(text, kQuestionLimit));
    // setPlainText() puts the cursor back at the start, so without this further typing would land
    // in front of the text.
    question_->moveCursor(QTextCursor::End);
  });

  auto* submitButton = new QPushButton(Text(kTextSubmit), this);
  auto* cancel = new QPushButton(Text(kTextCancel), this);
  layout_->registerControl(kSubmit, submitButton, kAnchorBottomRight);
  layout_->registerControl(kCancel, cancel, kAnchorBottomRight);
  // Enter in the email or name field submits the form; in the question field it starts a new line.
  submitButton->setDefault(true);
  connect(submitButton, &QPushButton::clicked, this, &AskQuestionDlg::submit);
  // Gives 0, the same result QDialog gives for Escape, so callers see one value for every way of
  // leaving without a submission.
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(submitButton);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addWidget(contact);
  column->addWidget(questionLabel);
  column->addWidget(question_, 1);
  column->addLayout(buttons);
  question_->setFocus();
  layout_->ready = true;
}

// Every early return leaves the dialog open, so the user can correct the form or try again.
void AskQuestionDlg::submit() {
  // Trimmed before the check, so a field holding only blanks counts as missing.
  QuestionForm form{email_->text().trimmed(), name_->text().trimmed(), question_->toPlainText().trimmed()};
  // Each entry refers to a string inside form, so form must outlive this table. The order of the
  // entries decides which missing field is reported first.
  const struct {
    const QString& value;
    QWidget* field;
    TextId label;
  } required[] = {{form.email, email_, kTextEmail},
                  {form.name, name_, kTextName},
                  {form.question, question_, kTextQuestionOrComment}};
  for (const auto& r : required) {
    if (!r.value.isEmpty()) continue;
    ShowFieldError(this, r.field, kFieldPlain, r.label, kTextErrorMissingInformation);
    return;
  }
  // Loaded anew for each submission, so a retry works with the settings as they are then.
  const WebServerSettings server = LoadWebServerSettings();
  InternetJobParams params;
  params.titleId = kTextAskAQuestionOrSuggestA.number;
  params.title = QStringLiteral("Ask a question or suggest a program enhancement");
  params.url = server.address + QStringLiteral("/cgi-bin/question.cgi");
  params.caFile = server.caFile;
  // The job refers to the local form instead of copying it, so form has to stay alive until
  // RunInternetJob returns.
  params.job = [&form](InternetJobParams& p, int& status) { return PostQuestionForm(p, status, form); };
  // The result is judged only after the cancel test, so a job the user stopped is not reported as
  // a failure.
  const int ended = RunInternetJob(this, params);
  // The user asked to stop: nothing to report, the form stays for another try.
  if (params.cancelled()) return;
  if (ended != 1) {
    // The failure prompt adds the address of a page on the same server, where the request can be
    // sent by hand.
    ShowOutcome(this, kTextYourSubmissionWasUnsuccessful, kTextYouCanManuallySendTheRequest,
                server.address + QStringLiteral("/question.htm"));
    return;
  }
  ShowOutcome(this, kTextYourSubmissionWasSuccessful, kTextYouShouldReceiveAResponseWithin);
  done(1);
}

// The dialog lives on the stack for the length of the modal run, and its end code is the answer.
int RunAskQuestion(QWidget* window) {
  AskQuestionDlg dialog(window);
  return RunModal(dialog);
}
