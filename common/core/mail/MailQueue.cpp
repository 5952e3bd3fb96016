#include "core/mail/MailQueue.h"

#include "core/files/ApplicationFolder.h"
#include "core/dates/Clock.h"
#include "core/mail/EmailMessage.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/WholeFile.h"
#include "core/mail/MailEvent.h"
#include "core/texts/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxNumberedNames = 999;

// A folder an attachment was restored into, held from its making: the folder it lies
// in, its name there, the folder itself and the lock of its owner file.
struct RestoreFolder {
  int temp = -1;
  QByteArray name;
  int folder = -1;
  int lock = -1;
};

// Empties the folder through its own descriptor (the owner file last) and removes its
// name only while the name is still that folder's: another user who renamed it in a
// folder all may write into, and put something else in its place, keeps what is there.
void RemoveRestoreFolder(const RestoreFolder& held) {
  // The owner file let go first: through FUSE a file removed while open stays, hidden,
  // until it is closed, and would keep the folder.
  if (held.lock >= 0) ::close(held.lock);
  if (held.folder >= 0) {
    EmptyFolderAt(held.folder, kScratchFolderOwnerFile);
    struct stat self {};
    const EntryLook look = LookAt(held.temp, held.name);
    if (::fstat(held.folder, &self) == 0 && look.there && SameFile(look.info, self))
      ::unlinkat(held.temp, held.name.constData(), AT_REMOVEDIR);
  }
  for (int fd : {held.folder, held.temp})
    if (fd >= 0) ::close(fd);
}

// The attachments this process restored, by their folders' paths.
struct HeldRestoreFolders {
  std::mutex lock;
  QHash<QString, RestoreFolder> folders;
};
HeldRestoreFolders& HeldFolders() {
  static HeldRestoreFolders held;
  return held;
}
constexpr int kRecipientChars = 255;

QString Pattern(int kind) {
  switch (kind) {
    case kMailWaiting: return QStringLiteral("*.que");
    case kMailFailed: return QStringLiteral("*.error");
    case kMailUnconfirmed: return QStringLiteral("*.unconfirmed");
    default: return QStringLiteral("*.sent");
  }
}

// Tries `stem` + ext, then the numbered names, with `take` (which must refuse a name
// that exists). Answers the name taken, or empty.
template <typename Take>
QString TakeFreeName(const QString& stem, const QString& extension, Take take) {
  for (int number = 0; number <= kMaxNumberedNames; ++number) {
    const QString name = number == 0 ? stem + u'.' + extension
                                     : stem + u'_' + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) +
                                           u'.' + extension;
    if (take(name)) return name;
  }
  return {};
}

// Gives a message file written into the open folder `folder` the first free waiting name
// of `stem` ("<stem>.que", "<stem>_001.que" ...), never replacing a file and named there
// without following a link: answers the path taken, or empty with the reason. The stem's
// folder names it in messages only.
std::function<QString(const QString&, QString*)> TakeWaitingNameAt(int folder, const QString& stem) {
  return [folder, stem](const QString& written, QString* reason) {
    const QByteArray from = QFile::encodeName(QFileInfo(written).fileName());
    return TakeFreeName(stem, QStringLiteral("que"), [&](const QString& name) {
      const int error = RenameNoReplaceAt(folder, from, folder, QFile::encodeName(QFileInfo(name).fileName()));
      if (error != 0) *reason = SystemErrorText(error);
      return error == 0;
    });
  };
}

// ".queue-" and 16 lower-case hex digits.
bool IsHiddenQueueName(const QString& name) {
  constexpr QLatin1StringView kPrefix(".queue-");
  constexpr qsizetype kDigits = 16;
  return name.size() == kPrefix.size() + kDigits && name.startsWith(kPrefix) &&
         std::all_of(name.begin() + kPrefix.size(), name.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// A size in megabytes (of 1024 * 1024 bytes) with one decimal: "18.2".
QString MegabytesText(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

// When the open file `fd` was made, in milliseconds: its birth where the file system
// keeps one, else its last change.
qint64 CreationTime(int fd) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &info) != 0) return 0;
  const statx_timestamp& when = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
  return qint64(when.tv_sec) * 1000 + when.tv_nsec / 1000000;
}

}  // namespace

QString MailQueueFolder() { return ApplicationFolderPath() + QStringLiteral("Email/"); }

void RemoveAbandonedQueueScratch(const QString& folder) {
  const FolderFd queue = OpenFolderAnywhere(folder);
  if (!queue.valid()) return;
  RemoveAbandonedScratchFilesAt(queue.get(), IsWholeFileScratchName);
  // Earlier versions committed a message under a hidden name first and gave it its
  // waiting name after: one killed between the two left the whole message hidden. It
  // takes the waiting name of the time it was written, and goes with the rest.
  const QDir paths(folder);
  for (const QByteArray& entry : EntryNamesAt(queue.get())) {
    const QString name = QFile::decodeName(entry);
    if (!IsHiddenQueueName(name)) continue;
    const EntryLook look = LookAt(queue.get(), entry);
    if (!look.there || !OwnEntryFlaw(look.info, S_IFREG, name).isEmpty()) continue;
    const QDateTime written = QDateTime::fromSecsSinceEpoch(look.info.st_mtime);
    QString reason;
    TakeWaitingNameAt(queue.get(), paths.filePath(written.toString(QStringLiteral("yyyyMMddHHmmss"))))(
        paths.filePath(name), &reason);
  }
}

QStringList SplitRecipients(const QString& to) {
  QStringList recipients;
  for (const QString& piece : to.split(u';')) {
    const QString address = piece.left(kRecipientChars).trimmed();
    if (!address.isEmpty()) recipients << address;
  }
  return recipients;
}

QueueFileFault CheckAttachment(const QString& path, const WrittenFileProof& written) {
  return QueueFile(path, kMaxAttachmentBytes, written).fault();
}

QString AttachmentFaultText(QueueFileFault fault, const QString& path) {
  const QString name = PrintableName(path);
  switch (fault) {
    case QueueFileFault::None: return {};
    case QueueFileFault::Gone: return Text(0, u"The attachment %1 is gone.").arg(name);
    case QueueFileFault::NotPlainFile:
      return Text(0, u"The attachment %1 is not a plain file (a link or a named pipe stands in its place).").arg(name);
    case QueueFileFault::NotOwnFile: return Text(0, u"The attachment %1 belongs to another user.").arg(name);
    case QueueFileFault::TooLarge:
      return Text(0, u"The attachment %1 is larger than %2 MB, the largest file an e-mail can carry.")
          .arg(name, MegabytesText(kMaxAttachmentBytes));
    case QueueFileFault::Unreadable: return Text(0, u"The attachment %1 cannot be read.").arg(name);
    case QueueFileFault::Replaced:
      return Text(0, u"The attachment %1 is not the file the program wrote: another file was put under its name. "
                     u"It is left as it is.")
          .arg(name);
  }
  return {};
}

QueueResult QueueEmail(const EmailCompose& record, const QString& folder) {
  QueueResult result;
  EmailMessage message;
  message.put_Subject(record.subject.toStdString());
  if (!record.message.isEmpty()) message.put_Body(record.message.toStdString());
  if (!message.put_From(record.from.toStdString())) {
    result.error = Text(0, u"The sender \"%1\" cannot stand in a message.").arg(record.from);
    result.fault = QueueFault::Sender;
    return result;
  }
  for (const QString& address : SplitRecipients(record.to)) {
    if (!message.AddTo("", address.toStdString())) {
      result.error =
          Text(0, u"\"%1\" is not an e-mail address. Write each address as name@example.org, separated by \";\".")
              .arg(address);
      result.fault = QueueFault::Recipient;
      return result;
    }
  }
  if (!record.attachment.isEmpty()) {
    const QueueFileFault fault = message.AddFileAttachment(record.attachment.toStdString(), record.attachmentProof);
    if (fault != QueueFileFault::None) {
      result.error = AttachmentFaultText(fault, record.attachment);
      result.fault = QueueFault::Attachment;
      return result;
    }
  }
  const std::string text = message.ToMime();
  if (qint64(text.size()) > kMaxQueueFileBytes) {
    result.error = Text(0, u"The message is larger than %1 MB, the largest message that can be sent.")
                       .arg(MegabytesText(kMaxQueueFileBytes));
    result.fault = QueueFault::Attachment;
    return result;
  }
  // Written whole under a scratch name, then given a waiting name that no other file
  // has: two messages queued in the same second both stay. The file is the user's alone,
  // and every rename keeps it so (sent, failed, unconfirmed). The queue folder is reached
  // without following a link and, in the application folder, taken only as a folder of a
  // user who may change the farms; the file is made and named through it.
  const QString stem = QDir(folder).filePath(ClockNow().toString(QStringLiteral("yyyyMMddHHmmss")));
  // A folder elsewhere is one the caller chose, made as its path leads.
  if (!IsBelowApplicationFolder(stem)) QDir().mkpath(folder);
  const ReachedEntry place = ReachEntryAnywhere(stem + QStringLiteral(".que"), true);
  QString reason;
  if (!place.valid()) {
    reason = place.refusal.isEmpty() ? SystemErrorText(place.error) : place.refusal;
  } else {
    WholeFile scratch(stem + QStringLiteral(".que"), FileAccess::Private);
    if (!scratch.InFolder(place.folder.get())) reason = SystemErrorText(errno);
    else if (scratch.Open(&reason)) scratch.device().write(text.data(), qint64(text.size()));
    if (scratch.IsOpen()) result.path = scratch.CommitToFreeName(TakeWaitingNameAt(place.folder.get(), stem), &reason);
  }
  if (result.path.isEmpty()) {
    result.error = Text(0, u"The message cannot be written to %1: %2").arg(folder, reason);
    result.fault = QueueFault::Folder;
    return result;
  }
  result.queued = true;
  SignalMailEvent();
  return result;
}

namespace {

struct MailFile {
  QString path;
  qint64 created = 0;
};

// The files of `kind` that are the user's own plain files, in the folder's order. The
// folder is opened as OpenFolderAnywhere opens it (elsewhere as the path leads, as the
// files' own paths lead there), and each file in it through it: a queue folder that is
// refused is named in `refused`, and nothing behind it is listed.
std::vector<MailFile> OwnMailFiles(int kind, const QString& folder, QStringList* refused) {
  std::vector<MailFile> files;
  QString refusal;
  const FolderFd queue = OpenFolderAnywhere(folder, false, &refusal, OutsideFolder::AsPathLeads);
  if (!queue.valid()) {
    if (refused && !refusal.isEmpty()) *refused << refusal;
    return files;
  }
  for (const QByteArray& entry : EntryNamesAt(queue.get())) {
    const QString name = QFile::decodeName(entry);
    if (IsHiddenFileName(name) || !MatchesFilePattern(name, Pattern(kind))) continue;
    const QString path = QDir(folder).filePath(name);
    const QueueFile file(queue.get(), entry, path);
    switch (file.fault()) {
      case QueueFileFault::None:
      case QueueFileFault::TooLarge:  // the user's own: the sender sets it aside
        files.push_back({path, CreationTime(file.descriptor())});
        break;
      case QueueFileFault::NotPlainFile:
      case QueueFileFault::NotOwnFile:
        if (refused) *refused << QueueFileFaultText(file.fault(), path);
        break;
      case QueueFileFault::Gone:
      case QueueFileFault::Unreadable:
      case QueueFileFault::Replaced:
        break;
    }
  }
  return files;
}

}  // namespace

int CountMailFiles(int kind, const QString& folder) { return int(OwnMailFiles(kind, folder, nullptr).size()); }

QStringList ListMailFiles(int kind, const QString& folder, QStringList* refused) {
  std::vector<MailFile> files = OwnMailFiles(kind, folder, refused);
  std::stable_sort(files.begin(), files.end(), [](const MailFile& a, const MailFile& b) {
    return a.created != b.created ? a.created < b.created : a.path < b.path;
  });
  QStringList paths;
  for (const MailFile& file : files) paths << file.path;
  return paths;
}

QString RenameMailFile(const QString& path, const QString& extension) {
  const ReachedEntry place = ReachEntryAnywhere(path);
  if (!place.valid()) return {};
  const QFileInfo info(path);
  const QString stem = info.dir().filePath(info.completeBaseName());
  return TakeFreeName(stem, extension, [&](const QString& name) {
    return RenameNoReplaceAt(place.folder.get(), place.name, place.folder.get(),
                             QFile::encodeName(QFileInfo(name).fileName())) == 0;
  });
}

bool DeleteMailFile(const QString& path) {
  const QueueFile file(path);
  return file.descriptor() >= 0 && file.StillNamed() && ::unlinkat(file.folder(), file.name().constData(), 0) == 0;
}

MailFileClaim::MailFileClaim(const QString& path) : file_(path) {
  // The lock belongs to this open file, not to the process: two senders in one program
  // shut each other out as two programs do. A sender that finished and renamed the file
  // while this one waited leaves the name gone or another message's.
  held_ = file_.descriptor() >= 0 && ::flock(file_.descriptor(), LOCK_EX | LOCK_NB) == 0 && file_.StillNamed();
}

QString RestoreAttachment(const EmailMessage& message, const QString& tempFolder, QString* error) {
  if (message.NumAttachments() == 0) return {};
  const std::string data = message.GetAttachmentData(0);
  if (data.empty()) return {};
  // The message names the file; only its last part is used, inside a folder of our own.
  QString name = QFileInfo(QString::fromStdString(message.GetAttachmentFilename(0))).fileName();
  if (name.isEmpty() || name == u"." || name == u".." || name == QLatin1String(kScratchFolderOwnerFile))
    name = QStringLiteral("attachment");
  RestoreFolder held;
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    RemoveRestoreFolder(held);
    return QString();
  };
  // Other users may write into the folder: it is reached as OpenFolderAnywhere reaches
  // it, everything in it through its descriptor, and the folder made there through its
  // own.
  QString refusal;
  FolderFd temp = OpenFolderAnywhere(tempFolder, true, &refusal);
  if (!temp.valid())
    return fail(refusal.isEmpty() ? tempFolder + QStringLiteral(": ") + SystemErrorText(errno) : refusal);
  held.temp = temp.release();
  // Those of a program that a crash ended while the user edited the message.
  RemoveAbandonedScratchFoldersAt(held.temp, tempFolder);
  // The folder's name carries the scratch mark, so that no folder of the user's is
  // ever taken for one.
  QString fresh;
  int made = -1;
  for (int attempt = 0; attempt < 16 && made != 0; ++attempt) {
    fresh = NewScratchFilePath(tempFolder);
    held.name = QFile::encodeName(QFileInfo(fresh).fileName());
    made = ::mkdirat(held.temp, held.name.constData(), 0700) == 0 ? 0 : errno;
    if (made != 0 && made != EEXIST) break;
  }
  if (made != 0) {
    held.name.clear();
    return fail(SystemErrorText(made));
  }
  held.folder = OpenSubFolderAt(held.temp, held.name);
  struct stat folderInfo {};
  if (held.folder < 0 || ::fstat(held.folder, &folderInfo) != 0) return fail(fresh + QStringLiteral(": ") + SystemErrorText(errno));
  if (const QString flaw = OwnEntryFlaw(folderInfo, S_IFDIR, fresh); !flaw.isEmpty()) {
    ::close(held.folder);
    held.folder = -1;
    return fail(flaw);
  }
  // Held while the user edits the message, which may take longer than a scratch folder
  // counts as abandoned: another program's restore leaves the folder alone meanwhile.
  held.lock = ::openat(held.folder, kScratchFolderOwnerFile, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (held.lock < 0 || ::flock(held.lock, LOCK_EX | LOCK_NB) != 0) return fail(SystemErrorText(errno));
  const QString path = QDir(fresh).filePath(name);
  WholeFile file(path, FileAccess::Private);
  if (!file.InFolder(held.folder)) return fail(SystemErrorText(errno));
  if (file.Open(error)) file.device().write(data.data(), qint64(data.size()));
  QString why;
  if (!file.IsOpen() || !file.Commit(&why)) return fail(why.isEmpty() && error ? *error : why);
  // The path is what the message is queued with: it must lead to the file written here.
  const EntryLook look = LookAt(held.temp, held.name);
  if (!look.there || !SameFile(look.info, folderInfo))
    return fail(QStringLiteral("%1: another entry has taken the place of the folder the attachment was written into")
                    .arg(fresh));
  std::lock_guard guard(HeldFolders().lock);
  HeldFolders().folders.insert(fresh, held);
  return path;
}

void RemoveRestoredAttachment(const QString& path) {
  if (path.isEmpty()) return;
  RestoreFolder held;
  {
    std::lock_guard guard(HeldFolders().lock);
    held = HeldFolders().folders.take(QFileInfo(path).path());
  }
  RemoveRestoreFolder(held);
}
