#include "db/farm/FarmAccess.h"

#include "core/files/HeldFile.h"
#include "core/files/UserAccounts.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"

#include "Permissions.h"
#include "TWACODBCReadOnly.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only these answers say that the user may not change the file: another one (a file
// system that cannot answer, say) says nothing of it.
bool MayOnlyRead(int error) { return error == EACCES || error == EPERM || error == EROFS; }

FarmAccess AccessOf(const permissions::ChangeRefusal& refusal, const QString& file) {
  FarmAccess access;
  if (!MayOnlyRead(refusal.error)) return access;
  access.owner = refusal.owner;
  access.path = refusal.inFolder ? QFileInfo(file).absolutePath() : file;
  if (refusal.error == EROFS)
    access.reason = ViewOnlyReason::ReadOnlyDisk;
  else if (refusal.inFolder)
    access.reason = ViewOnlyReason::ReadOnlyFolder;
  else
    access.reason = refusal.owner == ::geteuid() ? ViewOnlyReason::ReadOnlyFile : ViewOnlyReason::OtherUsersFarm;
  // Said with the file's, so that one trip puts both right; on a disk that may only be
  // read, the disk is the one reason.
  if (refusal.error != EROFS && !refusal.inFolder && MayOnlyRead(refusal.folderError) &&
      refusal.folderError != EROFS) {
    access.folderPath = QFileInfo(file).absolutePath();
    access.folderOwner = refusal.folderOwner;
  }
  return access;
}

// The way on where the file and its folder both refused (`access.folderPath`).
QString FileAndFolderText(const FarmAccess& access) {
  const uid_t self = ::geteuid();
  QString ways;
  if (access.owner == self && access.folderOwner == self) {
    ways = Text(kTextViewOnlyBothYours);
  } else {
    const QString fileOwner = UserAccountName(access.owner);
    const QString folderOwner = UserAccountName(access.folderOwner);
    ways = (access.owner == self ? Text(kTextViewOnlyFileYours)
                                 : FillPlaceholders(Text(kTextViewOnlyFileOfAnother), {fileOwner, fileOwner})) +
           u' ' +
           (access.folderOwner == self ? Text(kTextViewOnlyFolderYours)
                                       : FillPlaceholders(Text(kTextViewOnlyFolderOfAnother), {folderOwner}));
  }
  return FillPlaceholders(Text(kTextViewOnlyFileAndFolder), {access.path, access.folderPath, ways});
}

QString Said(TextId frame, const QString& farm, const FarmAccess& access) {
  return FillPlaceholders(Text(frame), {farm, ViewOnlyReasonText(access)});
}

}  // namespace

QString ViewOnlyReasonText(const FarmAccess& access) {
  if (!access.folderPath.isEmpty()) return FileAndFolderText(access);
  // Set apart where shown by the fill, once.
  const QString& path = access.path;
  const QString owner = UserAccountName(access.owner);
  switch (access.reason) {
    case ViewOnlyReason::None: return {};
    case ViewOnlyReason::ReadOnlyFile: return FillPlaceholders(Text(kTextViewOnlyReadOnlyFile), {path});
    case ViewOnlyReason::OtherUsersFarm:
      return FillPlaceholders(Text(kTextViewOnlyOtherUsersFarm), {owner, owner, path});
    case ViewOnlyReason::ReadOnlyDisk: return FillPlaceholders(Text(kTextViewOnlyReadOnlyDisk), {path});
    case ViewOnlyReason::ReadOnlyFolder:
      if (access.owner == ::geteuid()) return FillPlaceholders(Text(kTextViewOnlyOwnReadOnlyFolder), {path});
      return FillPlaceholders(Text(kTextViewOnlyReadOnlyFolder), {path, owner});
    case ViewOnlyReason::OpenedForViewing: return Text(kTextViewOnlyOpenedForViewing);
    case ViewOnlyReason::KeptBack:
      return FillPlaceholders(Text(kTextViewOnlyKeptBack), {access.holder, path});
  }
  return {};
}

FarmAccess JudgeFarmFile(int file, const QString& path) {
  const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                            O_PATH | O_DIRECTORY | O_CLOEXEC);
  const permissions::ChangeRefusal refusal = permissions::KernelChangeRefusal(file, folder);
  if (folder >= 0) ::close(folder);
  return AccessOf(refusal, path);
}

FarmAccess JudgeFarmAccess(const QString& farm) {
  const QString path = FarmDatabasePath(farm);
  // Held, not opened: closing a descriptor that reads the file would let go of the locks
  // the database engine of this process holds on it.
  const HeldFile held = HeldFile::At(path);
  if (!held.valid() || !S_ISREG(held.info().st_mode)) return {};
  return JudgeFarmFile(held.fd(), path);
}

FarmAccess AccessOfRefusal(DbHandle database, QString* farm) {
  DbReadOnlyCause cause;
  if (fnODBCGetReadOnlyCause(database, &cause) != 1) return {};
  const QString path = QString::fromUtf16(cause.path);
  if (farm) *farm = QFileInfo(path).completeBaseName();
  permissions::ChangeRefusal refusal;
  refusal.error = cause.error;
  refusal.inFolder = cause.inFolder != 0;
  refusal.owner = uid_t(cause.owner);
  // The engine asked no more once the file refused: its folder is asked now.
  if (!refusal.inFolder) {
    const HeldFile held = HeldFile::At(path);
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (held.valid() && folder >= 0) {
      const permissions::ChangeRefusal now = permissions::KernelChangeRefusal(held.fd(), folder);
      refusal.folderError = now.error ? now.folderError : 0;
      refusal.folderOwner = now.folderOwner;
    }
    if (folder >= 0) ::close(folder);
  }
  FarmAccess access = AccessOf(refusal, path);
  if (access.viewOnly()) return access;
  // The file and its folder may be changed: only the open was for viewing, for a reader's
  // lock that may still keep every change back, or may have gone by now.
  if (const ChangesKeptBack kept = ChangesKeptBackAt(path); kept.kept) return KeptBackAccess(path, kept.holder);
  access.reason = ViewOnlyReason::OpenedForViewing;
  return access;
}

FarmAccess KeptBackAccess(const QString& path, const QString& holder) {
  FarmAccess access;
  access.reason = ViewOnlyReason::KeptBack;
  access.path = path;
  access.holder = holder;
  return access;
}

DbResult MayChangeFarm(DbHandle database) {
  return fnODBCMayChange(database) == 1 ? DbSuccess() : DbLastFailure(database);
}

QString FarmChangeRefusal(const QString& farm) {
  const FarmAccess access = JudgeFarmAccess(farm);
  return access.viewOnly() ? ViewOnlyRefusal(farm, access) : QString();
}

QString ViewOnlyNotice(const QString& farm, const FarmAccess& access) {
  return Said(kTextFarmOpenForViewingOnly, farm, access);
}

QString ViewOnlyRefusal(const QString& farm, const FarmAccess& access) {
  return Said(kTextFarmChangeRefusedViewOnly, farm, access);
}

QString ViewOnlyUpgradeRefusal(const QString& farm, const FarmAccess& access) {
  return Said(kTextFarmUpgradeRefusedViewOnly, farm, access);
}

QString JournalLeftRefusal(const QString& farm, const FarmAccess& access) {
  return Said(kTextFarmJournalLeftViewOnly, farm, access);
}
