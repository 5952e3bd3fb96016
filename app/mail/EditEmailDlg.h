// "Edit Email" (dialog 1402): every e-mail the user sends is written here and then
// queued. From is shown, To, Subject and Message are edited, and the attachment is
// shown read-only in a preview.
#pragma once

#include "core/mail/MailQueue.h"

#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class HtmlView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class EditEmailDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1402;
  enum ControlId : int {
    kFromLabel = 1783,
    kFrom = 1784,
    kToButton = 1792,
    kTo = 1786,
    kSubjectLabel = 1787,
    kSubject = 1788,
    kMessageLabel = 1789,
    kMessage = 1246,
    kPreviewLabel = 1790,
    kPreview = 1247,
    kSend = 1,
    kCancel = 2,
    kHelp = 6,
  };

  // Edits `record`, which the caller owns; the contact picker reads `database`. Send
  // queues the message into `queueFolder` and closes the editor only once it is queued;
  // a message that cannot be queued keeps it open with the reason.
  EditEmailDlg(EmailCompose& record, DbHandle database, QWidget* parent = nullptr,
               const QString& queueFolder = MailQueueFolder());

  DialogLayout* dialogLayout() const { return layout_; }
  HtmlView* preview() const { return preview_; }

 private:
  void send();
  void pickContacts();

  EmailCompose& record_;
  DbHandle database_;
  QString queueFolder_;
  DialogLayout* layout_;
  QLineEdit* to_;
  QLineEdit* subject_;
  QPlainTextEdit* message_;
  QLabel* previewLabel_;
  HtmlView* preview_;
};

// What EditAndQueueEmail answers when the attachment was refused before the editor
// opened (a box said why): the file is the caller's still, nothing was written for it.
inline constexpr int kAttachmentRefused = -1;

// Runs the editor on `record`, which queues it on Send. 1 when the message was queued,
// kAttachmentRefused when its attachment cannot be mailed (CheckAttachment), else 0.
int EditAndQueueEmail(QWidget* owner, EmailCompose& record, DbHandle database);

// The e-mail every other part of the program sends: From from the stored settings, the
// editor, then the queue. 1 when the message was queued (the attachment's content is in
// the queue file then, so the caller may delete its file), kAttachmentRefused when the
// attachment was refused before the editor opened, else 0. A known `attachmentProof`
// holds the attachment to the file the program wrote (WrittenFile.h).
int ComposeEmail(QWidget* owner, DbHandle database, const QString& to, const QString& subject, const QString& body,
                 const QString& attachmentPath, const WrittenFileProof& attachmentProof = {});

// "Name <address>" from the stored settings, each part trimmed, cut to 255 characters.
QString StoredSender();
