// The e-mail queue: one message file per e-mail in the application folder's "Email"
// folder, named by the local time it was queued ("20261213140509.que"), renamed to
// ".sent", ".error" or ".unconfirmed" once by its outcome. The user-interface thread adds, lists and
// deletes files while the sender renames them; each side treats a file that has gone
// as a normal case.
#pragma once

#include "core/mail/QueueFile.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the composer, the editor and the manager queue. Texts are cut to their
// capacities (in characters, terminator included) when the record is filled.
struct EmailCompose {
  static constexpr int kFromCapacity = 256;
  static constexpr int kToCapacity = 513;
  static constexpr int kSubjectCapacity = 256;
  static constexpr int kMessageCapacity = 4096;

  QString from;        // "Name <address>"
  QString to;          // one or more addresses separated by ";"
  QString subject;
  QString message;     // plain-text body
  QString attachment;  // full path of the file to attach, or empty
  // Known when the program wrote the attachment for this message: the file attached must
  // be that very file (WrittenFile.h)
  WrittenFileProof attachmentProof;
  QString preview;     // HTML to show in the editor's preview, or empty
};

// Kinds of queue files. An unconfirmed message went to the server whole, but no answer
// said whether the server took it; the user decides whether it goes again.
enum MailFileKind : int { kMailSent = 0, kMailWaiting = 1, kMailFailed = 2, kMailUnconfirmed = 3 };

// The queue folder, ending in '/'.
QString MailQueueFolder();

// Deletes from the queue folder the scratch files of message writes that a crash or a
// power cut ended before their commit (RemoveAbandonedScratchFiles), and gives a whole
// message that an earlier version left under its hidden name (".queue-<16 hex digits>")
// the waiting name of the time it was written; the sender does so as it starts.
void RemoveAbandonedQueueScratch(const QString& folder = MailQueueFolder());

// The recipients of a To text: split at ';', each piece cut to 255 characters and
// trimmed; empty pieces are left out.
QStringList SplitRecipients(const QString& to);

// The part of the record that made queuing fail.
enum class QueueFault { None, Sender, Recipient, Attachment, Folder };

struct QueueResult {
  bool queued = false;
  QString path;   // the queue file written
  QString error;  // why nothing was queued
  QueueFault fault = QueueFault::None;
};
// Whether the file at `path` can be attached (EmailMessage::AddFileAttachment), told
// before the user writes the message; nothing is read. None when it can.
[[nodiscard]] QueueFileFault CheckAttachment(const QString& path, const WrittenFileProof& written = {});
// Why the file at `path` is not attached, naming it: "The attachment .../All Data.htm is
// larger than 18.2 MB, the largest file an e-mail can carry." Empty for None.
QString AttachmentFaultText(QueueFileFault fault, const QString& path);

// Writes the message file into `folder` under a waiting name no other file has, then
// wakes the sender. The file appears whole or not at all. The attachment's content is
// inside the file when this returns. An attachment that cannot be attached, and a
// message larger than kMaxQueueFileBytes (the sender would never read it), are not
// queued (fault Attachment).
[[nodiscard]] QueueResult QueueEmail(const EmailCompose& record, const QString& folder = MailQueueFolder());

// The number of queue files of a kind that ListMailFiles lists; 0 when the folder
// cannot be read.
int CountMailFiles(int kind, const QString& folder = MailQueueFolder());
// The queue files of a kind that are the user's own plain files (QueueFile), oldest
// first (by creation time, then name). Each file left out because it is another user's
// or no plain file is added to `refused` (when given) as its reason in words, and so is
// a queue folder below the application folder that is refused (OpenFolderAnywhere),
// behind which nothing is listed.
QStringList ListMailFiles(int kind, const QString& folder = MailQueueFolder(), QStringList* refused = nullptr);

// Renames a queue file to the same stem with `extension` ("sent", "error"), or, when
// that name is taken, to stem + "_001" ... "_999". Answers the new path, or empty when
// no name could be taken.
QString RenameMailFile(const QString& path, const QString& extension);

// Deletes a queue file that is the user's own plain file (QueueFile), never following a
// link. False when the name is gone or stands for no such file.
bool DeleteMailFile(const QString& path);

// A waiting file one sender alone works on: an exclusive lock on the file opened as a
// QueueFile, held until the claim is destroyed. Several programs may share one queue
// folder; a file claimed by another sender is left to it. The lock ends with its
// process, so a claim left by a sender that died is free again at the next pass.
class MailFileClaim {
 public:
  explicit MailFileClaim(const QString& path);
  // False when the file is gone, is not the user's own plain file, or another sender
  // holds it or has already renamed it.
  bool held() const { return held_; }
  // What was opened: its fault tells why a file is not held (None: another sender's),
  // or that a held file is too large to be read.
  QueueFile& file() { return file_; }

 private:
  QueueFile file_;
  bool held_ = false;
};

class EmailMessage;
// Writes the first attachment of `message` with its bytes unchanged into a fresh folder
// inside `tempFolder` whose name carries the scratch mark, under the attachment's bare
// file name (never a path from the message); first removes the abandoned folders of
// earlier ones there (RemoveAbandonedScratchFolders). Other users may write into
// `tempFolder`: it is opened without following a link, and the fresh folder is written
// through its own descriptor. Answers the file's path; empty when the message has no
// attachment with content, or when it cannot be written (also when another entry has
// taken the fresh folder's name meanwhile): then the reason is in `error`.
QString RestoreAttachment(const EmailMessage& message, const QString& tempFolder, QString* error = nullptr);
// Removes a restored attachment and the fresh folder it was written into. Until then the
// folder is held as in use (kScratchFolderOwnerFile), so no restore removes it.
void RemoveRestoredAttachment(const QString& path);
