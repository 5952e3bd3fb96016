/*
 * Keeps a startable copy of the wizard beside the installation record, so that a removal which
 * stops part way can be started again. KeepRemovalStartable fills a new scratch-named folder,
 * flushes it to disk and only then changes the record's UninstallString to start the wizard from
 * there. RecordedUninstallProgram and RecordedRemovalCopy read that entry back, which lets a later
 * run reuse the copy. RemoveAbandonedRemovalCopies uses the same reading to spare copies still
 * named by a record, and deletes old ones through RemoveRemovalCopy.
 */
#include "install/RemovalCopy.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/IniFile.h"
#include "core/files/WholeFile.h"
#include "install/FolderFiles.h"
#include "install/InstallLocation.h"
#include "install/WizardFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

#include <cerrno>
#include <ctime>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCopyNameAttempts = 64;
const QString kUninstallStringKey = QStringLiteral("UninstallString");

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

// `path` relative to the wizard's folder when it is one name there; empty otherwise.
QString NameInWizardFolder(const WizardContext& context, const QString& path) {
  // A plain prefix match, so wizardFolder has to end with '/': with /w/ the path /w/a.ini gives
  // a.ini, while /w/sub/a.ini leaves sub/a.ini, which is not one name.
  if (!path.startsWith(context.wizardFolder)) return {};
  const QString name = path.mid(context.wizardFolder.size());
  return IsBareName(name) ? name : QString();
}

// The record's text with its UninstallString set to `command`, every other line as it
// was; nothing when the record has no [Uninstall] section.
std::optional<QString> WithUninstallString(const QString& text, const QString& command) {
  // Splitting at the line feed alone leaves each carriage return on its line, so joining gives
  // back the untouched lines exactly.
  QStringList lines = text.split(u'\n');
  const QString section = QString::fromUtf16(kManifestSection);
  qsizetype header = -1;
  bool inSection = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.startsWith(u'[')) {
      // For "[Uninstall]" the bracket closes at index 10, so the nine characters from index 1 are
      // compared, without regard to case.
      inSection = line.mid(1, line.indexOf(u']') - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
      if (inSection && header < 0) header = i;
      continue;
    }
    if (!inSection || !line.contains(u'=')) continue;
    if (line.section(u'=', 0, 0).trimmed().compare(kUninstallStringKey, Qt::CaseInsensitive) != 0) continue;
    // Only the first matching key is replaced, and its line keeps the ending it had.
    lines[i] = kUninstallStringKey + u'=' + command + (lines[i].endsWith(u'\r') ? QStringLiteral("\r") : QString());
    return lines.join(u'\n');
  }
  // No such key: it goes right under the first matching section header, where it is sure to belong
  // to that section.
  if (header < 0) return std::nullopt;
  lines.insert(header + 1, kUninstallStringKey + u'=' + command);
  return lines.join(u'\n');
}

// Rewrites the record so that its UninstallString is `command`: the whole record at once,
// in the encoding it had. False with the reason in `error`.
bool PointRecordAt(const QString& recordPath, const QString& command, QString* error) {
  QFile file(recordPath);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return false;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  // Goes by the byte-order mark where there is one; a record without a recognised encoding is read
  // as UTF-8.
  const QStringConverter::Encoding encoding =
      QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
  QStringDecoder decoder(encoding);
  const QString text = decoder(bytes);
  // A text that does not decode is refused just like one without the section, before anything is
  // written, since encoding it again would lose the bytes that could not be read.
  const std::optional<QString> changed = decoder.hasError() ? std::nullopt : WithUninstallString(text, command);
  if (!changed) {
    *error = SystemErrorText(EINVAL);
    return false;
  }
  // Decoding drops the mark from the text, so it is noted here for the encoder to put back.
  const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE");
  QStringEncoder encoder(encoding, marked ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  const QByteArray rewritten = encoder(*changed);
  WholeFile record(recordPath);
  if (!record.Open(error)) return false;
  record.device().write(rewritten);
  return record.Commit(error);
}

// Flushes the files `names` in `folder`, and the folder's own entries, to disk: the
// record must never name a copy that a power cut could take back. Answers 0 or errno.
int SyncCopy(const QString& folder, const QStringList& names) {
  // The empty name added at the end stands for the folder itself, which is flushed after its
  // files.
  for (const QString& path : names + QStringList{QString()}) {
    const QString file = path.isEmpty() ? folder : folder + u'/' + path;
    const int fd = ::open(Encoded(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // A library the wizard's folder does not have was not copied either, so a missing file is
      // passed over; a missing folder is an error.
      if (errno == ENOENT && !path.isEmpty()) continue;
      return errno;
    }
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0) return error;
  }
  return 0;
}

// Whether `path` and, for a folder, every entry in it were last changed before `before`.
bool UnchangedSince(const QString& path, time_t before) {
  struct stat status {};
  // A path that cannot be examined counts as changed, which keeps the folder from being deleted.
  if (::lstat(Encoded(path).constData(), &status) != 0 || status.st_mtime >= before) return false;
  if (!S_ISDIR(status.st_mode)) return true;
  // The folder's own time moves only when entries come, go or are renamed; writing on into an
  // existing file shows in that file's time alone. One level is enough, as a removal copy holds no
  // sub-folders.
  for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (::lstat(Encoded(path + u'/' + name).constData(), &status) != 0 || status.st_mtime >= before) return false;
  return true;
}

}  // namespace

// Only the last part of the name counts: libx.so and libx.so.6 match, libx.sox and a.so.d/readme
// do not.
bool IsSharedLibrary(const QString& name) {
  const QString file = name.section(u'/', -1);
  return file.endsWith(QStringLiteral(".so")) || file.contains(QStringLiteral(".so."));
}

// "/a /CTL=b/setup /CTL=c.ini" gives "/a /CTL=b/setup". A command without the option is taken
// whole, and a record that cannot be loaded gives an empty text.
QString RecordedUninstallProgram(const QString& recordPath) {
  const std::optional<IniFile> record = IniFile::Load(recordPath);
  if (!record) return {};
  const QString command = record->Value(QString::fromUtf16(kManifestSection), kUninstallStringKey).trimmed();
  // The control file's name after " /CTL=" is one name: the last such text starts it.
  const qsizetype options = command.lastIndexOf(QStringLiteral(" /CTL="));
  return (options < 0 ? command : command.left(options)).trimmed();
}

// Answers a folder only when it has a scratch name and lies directly beside the record. A record
// that still starts the wizard from an ordinary folder gives an empty path, so that folder is
// never taken for a removal copy.
QString RecordedRemovalCopy(const QString& recordPath) {
  const QString program = RecordedUninstallProgram(recordPath);
  if (!QDir::isAbsolutePath(program)) return {};
  const QFileInfo copy(QFileInfo(program).absolutePath());
  if (!IsWholeFileScratchName(copy.fileName()) ||
      QDir::cleanPath(copy.absolutePath()) != QDir::cleanPath(QFileInfo(recordPath).absolutePath()))
    return {};
  return QDir::cleanPath(copy.absoluteFilePath());
}

bool KeepRemovalStartable(const WizardContext& context, const QString& recordPath, const QStringList& libraries,
                          QString* copyFolder, QString* reason) {
  copyFolder->clear();
  // Without a record nothing would start the removal again.
  if (!QFileInfo::exists(recordPath)) return true;
  // A copy the record names already was complete before the record named it.
  const QString named = RecordedRemovalCopy(recordPath);
  struct stat status {};
  // The record's word is not enough: the program must still be there as a plain file, otherwise a
  // new copy is made.
  if (!named.isEmpty() &&
      StatInFolder(named, QFileInfo(RecordedUninstallProgram(recordPath)).fileName(), status) == 0 &&
      S_ISREG(status.st_mode)) {
    *copyFolder = named;
    return true;
  }

  const auto fail = [&](int error) {
    *reason = SystemErrorText(error);
    return false;
  };
  const QString control = NameInWizardFolder(context, context.controlFile);
  const QString translation = NameInWizardFolder(context, context.translationFile);
  // All three are copied by name out of the wizard's folder, so each has to be a single name
  // there.
  if (control.isEmpty() || translation.isEmpty() || !IsBareName(context.ownFileName)) return fail(kNotInFolder);
  const QString recordFolder = QFileInfo(recordPath).absolutePath();
  QString folder;
  // Starting from EEXIST lets the loop begin. mkdir fails on a name that exists, so the folder is
  // always a new one; only a taken name leads to another try, and any other error ends the loop.
  int made = EEXIST;
  for (int attempt = 0; attempt < kCopyNameAttempts && made == EEXIST; ++attempt) {
    folder = NewScratchFilePath(recordFolder);
    made = ::mkdir(Encoded(folder).constData(), 0700) == 0 ? 0 : errno;
  }
  if (made != 0) return fail(made);

  // The wizard loads its libraries from beside itself; one the running wizard has no
  // copy of beside it is not one it needs.
  int error = 0;
  for (const QString& library : libraries) {
    if (!IsBareName(library)) continue;
    error = CopyInFolder(context.wizardFolder, folder, library);
    if (error == ENOENT) error = 0;
    if (error != 0) break;
  }
  // The first error stops the remaining copies and is the one reported.
  for (const QString& name : {control, translation, context.ownFileName})
    if (error == 0) error = CopyInFolder(context.wizardFolder, folder, name);
  // Has to come before PointRecordAt: the record may name the copy only once its files are on
  // disk.
  if (error == 0) error = SyncCopy(folder, libraries + QStringList{control, translation, context.ownFileName});
  if (error != 0) *reason = SystemErrorText(error);
  if (error == 0 &&
      PointRecordAt(recordPath, folder + u'/' + context.ownFileName + QStringLiteral(" /CTL=") + control, reason)) {
    *copyFolder = folder;
    return true;
  }
  // A copy that is incomplete or that the record could not be pointed at is taken away again, and
  // copyFolder stays empty.
  RemoveRemovalCopy(folder);
  return false;
}

// Deletes the user's own plain files in the folder and then the folder, without entering
// sub-folders. Anything else inside stays and makes the final rmdir fail, which is how a file that
// could not be deleted is reported too. An empty path or a folder already gone counts as success.
int RemoveRemovalCopy(const QString& folder) {
  if (folder.isEmpty()) return 0;
  const int folderFd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return errno == ENOENT ? 0 : errno;
  DIR* entries = ::fdopendir(folderFd);
  if (!entries) {
    const int error = errno;
    ::close(folderFd);
    return error;
  }
  // The names are collected first, because deleting entries while readdir is still going through
  // them may change what it returns.
  QList<QByteArray> files;
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(entries)) {
    struct stat status {};
    if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == user)
      files << QByteArray(entry->d_name);
  }
  for (const QByteArray& name : files) ::unlinkat(folderFd, name.constData(), 0);
  ::closedir(entries);  // closes folderFd too
  return ::rmdir(Encoded(folder).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

// recordFolder has to be absolute: the copies read from the records are absolute paths and are
// compared with the folders found here as text.
void RemoveAbandonedRemovalCopies(const QString& recordFolder, const QString& wizardFolder) {
  const QDir records(recordFolder);
  // All records are read before any folder is judged, since a copy may belong to any of them.
  QStringList named;
  for (const QString& name : records.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden))
    named << RecordedRemovalCopy(records.filePath(name));
  const time_t before = std::time(nullptr) - kAbandonedScratchSeconds;
  const uid_t user = ::geteuid();
  for (const QString& name : records.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
    if (!IsWholeFileScratchName(name)) continue;
    const QString folder = QDir::cleanPath(records.filePath(name));
    struct stat status {};
    if (::lstat(Encoded(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != user)
      continue;
    // Three kinds stay: a copy some record names, the folder this wizard itself runs from, and one
    // changed recently, which another run may still be filling before its record names it.
    if (named.contains(folder) || SameFolder(folder, wizardFolder) || !UnchangedSince(folder, before)) continue;
    RemoveRemovalCopy(folder);
  }
}
