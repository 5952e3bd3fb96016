#include "db/farm/FolderMoves.h"

#include "core/AppMessage.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FolderEntries.h"
#include "core/files/WholeFile.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/Registry.h"
#include "core/texts/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

QString WithSlash(QString path) {
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

// ".<number>.acre-moving": a copy of a move that earlier versions made, under a name of
// its own.
bool IsEarlierMoveCopyName(const QString& name) {
  constexpr QLatin1StringView kSuffix(".acre-moving");
  if (name.size() <= kSuffix.size() + 1 || !name.startsWith(u'.') || !name.endsWith(kSuffix)) return false;
  const QStringView number = QStringView(name).sliced(1, name.size() - 1 - kSuffix.size());
  return std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// What a move writes that is no file of the user's: a copy or a set-aside file of a move,
// this version's or an earlier one's.
bool IsMoveScratchName(const QString& name) { return IsWholeFileScratchName(name) || IsEarlierMoveCopyName(name); }

// Entries of a kind's folder that CountExportFiles and CountBackupFiles accept. A move's
// scratch files are no entries of the user's: they go at the next move.
int OnlyFilesEndingIn(const QString& folder, const QStringList& endings) {
  const QDir dir(folder);
  if (!dir.exists()) return 1;
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (entry.isFile() && !entry.isSymLink() && IsMoveScratchName(name)) continue;
    if (entry.isDir() || !entry.isFile() || name.startsWith(u'.') || name.size() < 5) return 0;
    bool matches = false;
    for (const QString& ending : endings) matches = matches || name.endsWith(ending, Qt::CaseInsensitive);
    if (!matches) return 0;
  }
  return 1;
}

// Copies are made under scratch names and take their real names only once every file
// was copied; a file of the same name that the destination held is set aside under a
// scratch name until the move is complete. So a move that fails leaves both folders as
// they were, and what a killed move leaves goes at the next.

// "<path>: <the system's reason>", what a failed move tells the user.
QString FileFailure(const QString& path, int error) { return path + QStringLiteral(": ") + SystemErrorText(error); }

// Copies `from` into a new scratch file of `folder`, flushed to disk (the original goes
// once the copy has its name); answers the scratch file's path, or empty when the copy
// failed, leaving nothing behind, with the file and the system's reason in `why` (the
// copy named as `target`, the file it becomes).
QString CopyToScratchFile(const QString& from, const QString& folder, const QString& target, QString* why) {
  const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (source < 0 || ::fstat(source, &info) != 0) {
    *why = FileFailure(from, errno);
    if (source >= 0) ::close(source);
    return {};
  }
  QString scratch;
  const int fd = CreateScratchFile(folder, 0600, &scratch);
  if (fd < 0) {
    *why = FileFailure(target, errno);
    ::close(source);
    return {};
  }
  // The copy may be read as the original could. The reason kept is the first failure's.
  int error = (::fchmod(fd, info.st_mode & 0777) == 0 || IsModeChangeRefused(errno)) ? 0 : errno;
  QString failed = error ? target : QString();
  std::vector<char> block(1 << 20);
  while (error == 0) {
    const ssize_t n = ::read(source, block.data(), block.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      failed = from;
    } else if ((error = WriteAllBytes(fd, block.data(), size_t(n))) != 0) {
      failed = target;
    }
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0 && failed.isEmpty()) failed = target;
  ::close(source);
  if (error != 0) {
    *why = FileFailure(failed, error);
    ::unlink(QFile::encodeName(scratch).constData());
    return {};
  }
  ReachScratchStep(scratch);
  return scratch;
}

bool SameFolder(const QString& first, const QString& second) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(std::filesystem::path(first.toStdString()),
                                                std::filesystem::path(second.toStdString()), error);
  return !error && same;
}

// Renames `from` to `to`; false with `shown` (the file the user knows) and the system's
// reason in `why` (when given).
bool Rename(const QString& from, const QString& to, const QString& shown = {}, QString* why = nullptr) {
  std::error_code error;
  std::filesystem::rename(from.toStdString(), to.toStdString(), error);
  if (error && why) *why = FileFailure(shown.isEmpty() ? to : shown, error.value());
  return !error;
}

// The destination becomes the kind's stored folder; false with the settings file and the
// system's reason in `why`.
bool StoreDestination(const MoveFilesParams& params, QString* why) {
  const bool stored =
      params.kind == kMoveExports ? SaveExportsFolder(params.destination) : SaveBackupsFolder(params.destination);
  if (!stored) {
    const SettingsFileFailure failure = LastSettingsFileFailure();
    *why = QFile::decodeName(failure.file.empty() ? SettingsFilePath().c_str() : failure.file.c_str()) +
           QStringLiteral(": ") + QString::fromStdString(failure.reason);
  }
  return stored;
}

struct CopiedFile {
  QString name;
  QString copy;      // the scratch file the copy was written to
  QString setAside;  // the scratch name the destination's own file of that name waits under
  bool inPlace = false;
};

}  // namespace

QStringList MovedFilePatterns(int32_t kind) {
  if (kind == kMoveExports) return {QStringLiteral("*.xml"), QStringLiteral("*.csv"), QStringLiteral("*.html")};
  return {QStringLiteral("*.bdb")};
}

QString MoveFolderOrDefault(int32_t kind, const QString& folder) {
  if (!folder.isEmpty()) return WithSlash(folder);
  return ApplicationFolderPath() + (kind == kMoveExports ? QStringLiteral("Exports/") : QStringLiteral("Backups/"));
}

int CountExportFiles(const QString& folder) {
  return OnlyFilesEndingIn(folder, {QStringLiteral(".xml"), QStringLiteral(".csv"), QStringLiteral(".html")});
}

int CountBackupFiles(const QString& folder) { return OnlyFilesEndingIn(folder, {QStringLiteral(".bdb")}); }

int MoveFiles(MoveFilesParams& params, JobProgress& progress, const MoveStepHook& atStep) {
  const auto step = [&atStep](MoveStep reached) {
    if (atStep) atStep(reached);
  };
  QString why;
  const auto fail = [&] {
    params.errorText = WithReason(Text(kTextAnErrorOccurredMovingFilesTo), why);
    progress.Status(params.errorText);
    return kJobFailed;
  };
  progress.Percent(0);
  const QString source = MoveFolderOrDefault(params.kind, params.source);
  const QString destination = MoveFolderOrDefault(params.kind, params.destination);
  // The same folder under another spelling: copying onto itself and deleting the
  // "originals" would delete the files.
  if (SameFolder(source, destination)) return StoreDestination(params, &why) ? kJobSucceeded : fail();

  const QStringList patterns = MovedFilePatterns(params.kind);
  QStringList names;
  for (const QString& pattern : patterns)
    for (const QString& name : MatchingFiles(source, pattern))
      if (!names.contains(name)) names.append(name);

  // What moves killed before left in either folder goes first.
  for (const QString& folder : {source, destination}) RemoveAbandonedScratchFiles(folder, IsMoveScratchName);

  std::vector<CopiedFile> copied;
  bool failed = false;
  if (!names.isEmpty()) {
    std::error_code made;
    std::filesystem::create_directories(destination.toStdString(), made);
    if (made) why = FileFailure(destination, made.value());
    failed = bool(made);
  }
  for (qsizetype i = 0; i < names.size() && !failed; ++i) {
    const QString& name = names[i];
    progress.Status(name);
    progress.Percent(int((i + 1) * 100 / names.size()));
    const QString copy = CopyToScratchFile(source + name, destination, destination + name, &why);
    failed = copy.isEmpty();
    if (!failed) {
      copied.push_back({name, copy, {}, false});
      step(MoveStep::FileCopied);
    }
  }
  for (size_t i = 0; i < copied.size() && !failed; ++i) {
    CopiedFile& file = copied[i];
    const QString target = destination + file.name;
    if (QFileInfo(target).isFile()) {
      const QString setAside = NewScratchFilePath(destination);
      failed = !Rename(target, setAside, target, &why);
      if (!failed) file.setAside = setAside;
    }
    if (!failed) failed = !(file.inPlace = Rename(file.copy, target, target, &why));
    if (!failed) step(MoveStep::FileInPlace);
  }
  // Every file is in the destination: from here on the settings name it, and a move
  // killed while deleting the originals has lost nothing from sight.
  if (!failed) failed = !StoreDestination(params, &why);

  if (failed) {
    for (const CopiedFile& file : copied) {
      UnlinkAtPath(file.inPlace ? destination + file.name : file.copy);
      if (!file.setAside.isEmpty()) Rename(file.setAside, destination + file.name);
    }
    return fail();
  }
  step(MoveStep::FolderStored);
  for (const CopiedFile& file : copied)
    if (!file.setAside.isEmpty()) UnlinkAtPath(file.setAside);
  // Only what was moved goes: a file that arrived meanwhile stays.
  for (const QString& name : names) {
    UnlinkAtPath(source + name);
    step(MoveStep::OriginalDeleted);
  }
  return kJobSucceeded;
}

void MoveFilesThread(MoveFilesParams* params, QObject* progressWindow) {
  JobProgress progress(progressWindow);
  const int result = MoveFiles(*params, progress);
  if (progressWindow) PostAppMessage(progressWindow, kMsgWorkEnd, result, 0);
}
