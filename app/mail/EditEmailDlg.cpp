/*
 * Lets the user edit one e-mail and hands it to the mail queue. ComposeEmail fills a record,
 * EditAndQueueEmail tests its attachment and runs the dialog, and send() copies the fields back
 * into the record just before queuing it. The dialog holds the record by reference, so the record
 * must outlive it. A dialog result of 1 means queued; EditAndQueueEmail reports other results as
 * 0.
 */
#include "mail/EditEmailDlg.h"

#include "mail/HtmlView.h"
#include "reference/ContactPersonPickers.h"

#include "core/mail/EmailSettings.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* Label(DialogLayout* layout, QWidget* parent, int id, const QString& text) {
  auto* label = new QLabel(text, parent);
  layout->registerControl(id, label, kAnchorNone);
  return label;
}

}  // namespace

EditEmailDlg::EditEmailDlg(EmailCompose& record, DbHandle database, QWidget* parent, const QString& queueFolder)
    : QDialog(parent),
      record_(record),
      database_(database),
      queueFolder_(queueFolder),
      layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EditEmailDlg"));
  setWindowTitle(ProductTitle());

  QLabel* fromLabel = Label(layout_, this, kFromLabel, Text(kTextFrom));
  QLabel* from = Label(layout_, this, kFrom, record_.from);
  // The sender looks like "Name <address>"; if the label guessed at rich text, the part in angle
  // brackets could be taken for a tag and not be shown.
  from->setTextFormat(Qt::PlainText);
  from->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* toButton = new QPushButton(Text(kTextTo) + QStringLiteral(" ..."), this);
  layout_->registerControl(kToButton, toButton, kAnchorFixed);
  to_ = new QLineEdit(record_.to, this);
  // The longest text is one less than the capacity, the same limit that pickContacts and
  // ComposeEmail cut to.
  to_->setMaxLength(EmailCompose::kToCapacity - 1);
  layout_->registerControl(kTo, to_, kAnchorGrowWidth);
  QLabel* subjectLabel = Label(layout_, this, kSubjectLabel, Text(kTextSubject));
  subject_ = new QLineEdit(record_.subject, this);
  subject_->setMaxLength(EmailCompose::kSubjectCapacity - 1);
  layout_->registerControl(kSubject, subject_, kAnchorGrowWidth);
  QLabel* messageLabel = Label(layout_, this, kMessageLabel, Text(kTextMessage));
  message_ = new QPlainTextEdit(this);
  message_->setPlainText(record_.message);
  // Tab moves on to the next control, so the message box does not trap keyboard users; the price
  // is that no tab can be typed into the text.
  message_->setTabChangesFocus(true);
  message_->setMinimumHeight(90);
  layout_->registerControl(kMessage, message_, kAnchorGrowWidth);
  // A plain-text edit has no length limit of its own: what goes beyond it is cut off.
  connect(message_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = message_->toPlainText();
    // Setting the shortened text below fires textChanged again. That nested call finds the text
    // under the capacity and returns here, which ends the recursion.
    if (text.size() < EmailCompose::kMessageCapacity) return;
    message_->setPlainText(LeftWhole(text, EmailCompose::kMessageCapacity - 1));
    // Replacing the whole text puts the cursor at the start, so it is moved back to the end, where
    // typing can go on.
    message_->moveCursor(QTextCursor::End);
  });
  previewLabel_ = Label(layout_, this, kPreviewLabel,
                        Text(kTextAttachment) + QStringLiteral(" (") + Text(kTextPreview) + u')');
  preview_ = new HtmlView(this);
  preview_->setMinimumSize(560, 260);
  layout_->registerControl(kPreview, preview_, kAnchorGrow);

  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  auto* sendButton = new QPushButton(Text(kTextSend), this);
  auto* cancel = new QPushButton(Text(kTextCancel), this);
  layout_->registerControl(kSend, sendButton, kAnchorBottomRight);
  layout_->registerControl(kCancel, cancel, kAnchorBottomRight);
  sendButton->setDefault(true);
  connect(toButton, &QPushButton::clicked, this, &EditEmailDlg::pickContacts);
  connect(sendButton, &QPushButton::clicked, this, &EditEmailDlg::send);
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });

  auto* fields = new QGridLayout;
  fields->addWidget(fromLabel, 0, 0);
  fields->addWidget(from, 0, 1);
  fields->addWidget(toButton, 1, 0);
  fields->addWidget(to_, 1, 1);
  fields->addWidget(subjectLabel, 2, 0);
  fields->addWidget(subject_, 2, 1);
  fields->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(sendButton);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addLayout(fields);
  column->addWidget(messageLabel);
  column->addWidget(message_);
  column->addWidget(previewLabel_);
  column->addWidget(preview_, 1);
  column->addLayout(buttons);

  // Preview text that the record already carries takes precedence over the attachment file. With
  // neither, the label and the view are hidden and the dialog shows just the fields.
  if (!record_.preview.isEmpty()) {
    preview_->showHtmlText(record_.preview);
  } else if (!record_.attachment.isEmpty()) {
    // Checked before the editor opened, but the name may stand for something else by now.
    const QueueFileFault fault = preview_->showHtmlFile(record_.attachment, record_.attachmentProof);
    // A fault found here does not close the editor; its explanation takes the place of the
    // preview.
    if (fault != QueueFileFault::None) preview_->setPlainText(AttachmentFaultText(fault, record_.attachment));
  } else {
    previewLabel_->hide();
    preview_->hide();
  }
  layout_->setHelpTopic(QStringLiteral("::/html/AFEmail.htm"), kHelp);
  layout_->restorePlacement(QStringLiteral("EditEmail"));
  to_->setFocus();
  layout_->ready = true;
}

// Trims the fields and requires To and Subject, while an empty message is accepted. The record is
// written after both checks, so a missing field leaves it as it was. If queuing fails, the record
// already holds the new texts and the dialog stays open for another try.
void EditEmailDlg::send() {
  const QString to = to_->text().trimmed();
  const QString subject = subject_->text().trimmed();
  const QString message = message_->toPlainText().trimmed();
  if (to.isEmpty()) {
    ShowFieldError(this, to_, kFieldPlain, kTextTo, kTextErrorMissingInformation);
    return;
  }
  if (subject.isEmpty()) {
    ShowFieldError(this, subject_, kFieldPlain, kTextSubject, kTextErrorMissingInformation);
    return;
  }
  record_.to = to;
  record_.subject = subject;
  record_.message = message;
  // Queued before the editor closes: what was typed stays until it is safe in the queue.
  const QueueResult queued = QueueEmail(record_, queueFolder_);
  if (queued.queued) {
    done(1);
    return;
  }
  // A bad recipient is something the user can correct, so it is reported at the To field; other
  // faults go into a general message box.
  if (queued.fault == QueueFault::Recipient) {
    ShowFieldError(this, to_, kFieldPlain, Text(kTextTo), queued.error);
    return;
  }
  MessageBox(this, Text(0, u"The e-mail could not be queued for sending.") + QStringLiteral("\n\n") + queued.error,
             ProductTitle(), MB_OK | MB_ICONERROR);
}

// Appends the picked contacts to what is already typed: "Ann" in the field and "Bob" picked give
// "Ann; Bob". When the picker returns nothing, the field stays untouched.
void EditEmailDlg::pickContacts() {
  const std::optional<QString> picked = PickEmailContacts(this, database_);
  if (!picked) return;
  QString to = to_->text().trimmed();
  if (!to.isEmpty()) to += QStringLiteral("; ");
  to_->setText(LeftWhole(to + *picked, EmailCompose::kToCapacity - 1));
}

int EditAndQueueEmail(QWidget* owner, EmailCompose& record, DbHandle database) {
  // A file that cannot go is refused before the user writes a message for it.
  if (!record.attachment.isEmpty()) {
    // The proof goes along with the path here and again when the preview loads the file, so both
    // steps hold the file to the same evidence.
    const QueueFileFault fault = CheckAttachment(record.attachment, record.attachmentProof);
    if (fault != QueueFileFault::None) {
      MessageBox(owner,
                 Text(0, u"The e-mail cannot be written.") + QStringLiteral("\n\n") +
                     AttachmentFaultText(fault, record.attachment),
                 ProductTitle(), MB_OK | MB_ICONERROR);
      return kAttachmentRefused;
    }
  }
  EditEmailDlg dialog(record, database, owner);
  // Cancel ends the dialog with 2, which becomes 0 here, so callers can test for 1 without knowing
  // the dialog's own codes.
  return RunModal(dialog) == 1 ? 1 : 0;
}

// The settings are read anew on each call, so a changed sender is used from the next e-mail on.
QString StoredSender() {
  const EmailSettings settings = ReadEmailSettings();
  return LeftWhole(settings.name.trimmed() + QStringLiteral(" <") + settings.address.trimmed() + u'>',
                   EmailCompose::kFromCapacity - 1);
}

int ComposeEmail(QWidget* owner, DbHandle database, const QString& to, const QString& subject, const QString& body,
                 const QString& attachmentPath, const WrittenFileProof& attachmentProof) {
  EmailCompose record;
  record.to = LeftWhole(to, EmailCompose::kToCapacity - 1);
  record.subject = LeftWhole(subject, EmailCompose::kSubjectCapacity - 1);
  // The cut matters most for the message: the editor connects its length handler after setting the
  // initial text, so an overlong body would stay uncut until the first change.
  record.message = LeftWhole(body, EmailCompose::kMessageCapacity - 1);
  record.attachment = attachmentPath;
  record.attachmentProof = attachmentProof;
  record.from = StoredSender();
  // A local record is enough, because the dialog that refers to it is run and destroyed before
  // this call returns.
  return EditAndQueueEmail(owner, record, database);
}
