#include "db/farm/FolderMoves.h"

#include "core/AppMessage.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FolderEntries.h"
#include "core/files/PlainFile.h"
#include "core/files/WholeFile.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/Registry.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
QString FileFailure(const QString& path, int error) { return SubjectWithReason(path, SystemErrorText(error)); }

// Copies the plain file `name` of the open folder `from` (`shown` naming it) into a new
// scratch file of the open folder `to` (`folder` its path), flushed to disk (the original
// goes once the copy has its name); answers the scratch file's name there, or empty when
// the copy failed, leaving nothing behind, with the file and the reason in `why` (the
// copy named as `target`, the file it becomes). The original is read only as a plain
// file, never through a link nor waiting on a pipe.
QByteArray CopyToScratchFile(int from, const QByteArray& name, const QString& shown, int to, const QString& folder,
                             const QString& target, QString* why) {
  PlainFile source = PlainFile::OpenAt(from, name);
  if (!source.valid()) {
    *why = SubjectWithReason(shown, source.why());
    return {};
  }
  QString scratch;
  const int fd = CreateScratchFileAt(to, folder, 0600, &scratch);
  if (fd < 0) {
    *why = FileFailure(target, errno);
    return {};
  }
  // The copy may be read as the original could. The reason kept is the first failure's.
  int error = (::fchmod(fd, source.info().st_mode & 0777) == 0 || IsModeChangeRefused(errno)) ? 0 : errno;
  QString failed = error ? target : QString();
  std::vector<char> block(1 << 20);
  while (error == 0) {
    const ssize_t n = ::read(source.fd(), block.data(), block.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      failed = shown;
    } else if ((error = WriteAllBytes(fd, block.data(), size_t(n))) != 0) {
      failed = target;
    }
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0 && failed.isEmpty()) failed = target;
  const QByteArray copy = NameInFolder(scratch);
  if (error != 0) {
    *why = FileFailure(failed, error);
    ::unlinkat(to, copy.constData(), 0);
    return {};
  }
  ReachScratchStep(scratch);
  return copy;
}

// Renames the entry `from` of the open folder `folder` to `to` there, replacing an entry
// of that name as an entry; false with `shown` (the file the user knows) and the
// system's reason in `why` (when given).
bool RenameIn(int folder, const QByteArray& from, const QByteArray& to, const QString& shown, QString* why = nullptr) {
  if (::renameat(folder, from.constData(), folder, to.constData()) == 0) return true;
  if (why) *why = FileFailure(shown, errno);
  return false;
}

// The destination becomes the kind's stored folder; false with the settings file and the
// system's reason in `why`.
bool StoreDestination(const MoveFilesParams& params, QString* why) {
  const bool stored =
      params.kind == kMoveExports ? SaveExportsFolder(params.destination) : SaveBackupsFolder(params.destination);
  if (!stored) {
    const SettingsFileFailure failure = LastSettingsFileFailure();
    *why =
        SubjectWithReason(QFile::decodeName(failure.file.empty() ? SettingsFilePath().c_str() : failure.file.c_str()),
                          QString::fromStdString(failure.reason));
  }
  return stored;
}

struct CopiedFile {
  QByteArray name;
  QByteArray copy;      // the scratch file the copy was written to
  QByteArray setAside;  // the scratch name the destination's own entry of that name waits under
  bool inPlace = false;
};

// A move's folder, opened: one below the application folder a step at a time and only
// when no other user may have taken it over (OpenFarmFilesFolder), another as its path
// leads. A missing folder is invalid with `why` empty.
FolderFd OpenMoveFolder(const QString& folder, bool create, QString* why) {
  FolderFd opened = OpenFarmFilesFolder(folder, create, why);
  if (!opened.valid() && !create && errno == ENOENT) why->clear();
  return opened;
}

// The plain files of the open folder `fd` whose names match one of `patterns`, pattern
// by pattern, hidden files left out.
QList<QByteArray> FilesToMove(int fd, const QStringList& patterns) {
  const std::vector<QByteArray> entries = EntryNamesAt(fd);
  QList<QByteArray> names;
  for (const QString& pattern : patterns) {
    for (const QByteArray& entry : entries) {
      const QString name = QFile::decodeName(entry);
      if (IsHiddenFileName(name) || !MatchesFilePattern(name, pattern) || names.contains(entry)) continue;
      const EntryLook look = LookAt(fd, entry);
      if (look.there && S_ISREG(look.info.st_mode)) names.append(entry);
    }
  }
  return names;
}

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
  // Both folders are held open from here on: every file is read, written, renamed and
  // removed through them, never through a link put in their place or on their way.
  const FolderFd from = OpenMoveFolder(source, false, &why);
  if (!from.valid() && !why.isEmpty()) return fail();
  FolderFd to = OpenMoveFolder(destination, false, &why);
  if (!to.valid() && !why.isEmpty()) return fail();
  // The same folder under another spelling: copying onto itself and deleting the
  // "originals" would delete the files.
  struct stat fromInfo {};
  struct stat toInfo {};
  if (from.valid() && to.valid() && ::fstat(from.get(), &fromInfo) == 0 && ::fstat(to.get(), &toInfo) == 0 &&
      SameFile(fromInfo, toInfo))
    return StoreDestination(params, &why) ? kJobSucceeded : fail();

  const QList<QByteArray> names = from.valid() ? FilesToMove(from.get(), MovedFilePatterns(params.kind)) : QList<QByteArray>();

  // What moves killed before left in either folder goes first.
  for (const int folder : {from.get(), to.get()})
    if (folder >= 0) RemoveAbandonedScratchFilesAt(folder, IsMoveScratchName);

  std::vector<CopiedFile> copied;
  bool failed = false;
  if (!names.isEmpty() && !to.valid()) {
    to = OpenMoveFolder(destination, true, &why);
    failed = !to.valid();
  }
  for (qsizetype i = 0; i < names.size() && !failed; ++i) {
    const QByteArray& name = names[i];
    const QString shown = QFile::decodeName(name);
    progress.Status(shown);
    progress.Percent(int((i + 1) * 100 / names.size()));
    const QByteArray copy =
        CopyToScratchFile(from.get(), name, source + shown, to.get(), destination, destination + shown, &why);
    failed = copy.isEmpty();
    if (!failed) {
      copied.push_back({name, copy, {}, false});
      step(MoveStep::FileCopied);
    }
  }
  for (size_t i = 0; i < copied.size() && !failed; ++i) {
    CopiedFile& file = copied[i];
    const QString target = destination + QFile::decodeName(file.name);
    // What the destination holds under the name waits aside, as an entry, until the move
    // is complete; a folder there fails the move.
    if (const EntryLook look = LookAt(to.get(), file.name); look.there && !S_ISDIR(look.info.st_mode)) {
      const QByteArray setAside = NameInFolder(NewScratchFilePath(destination));
      failed = !RenameIn(to.get(), file.name, setAside, target, &why);
      if (!failed) file.setAside = setAside;
    }
    if (!failed) failed = !(file.inPlace = RenameIn(to.get(), file.copy, file.name, target, &why));
    if (!failed) step(MoveStep::FileInPlace);
  }
  // Every file is in the destination: from here on the settings name it, and a move
  // killed while deleting the originals has lost nothing from sight.
  if (!failed) failed = !StoreDestination(params, &why);

  if (failed) {
    for (const CopiedFile& file : copied) {
      ::unlinkat(to.get(), (file.inPlace ? file.name : file.copy).constData(), 0);
      if (!file.setAside.isEmpty()) RenameIn(to.get(), file.setAside, file.name, {});
    }
    return fail();
  }
  step(MoveStep::FolderStored);
  for (const CopiedFile& file : copied)
    if (!file.setAside.isEmpty()) ::unlinkat(to.get(), file.setAside.constData(), 0);
  // Only what was moved goes: a file that arrived meanwhile stays.
  for (const QByteArray& name : names) {
    ::unlinkat(from.get(), name.constData(), 0);
    step(MoveStep::OriginalDeleted);
  }
  return kJobSucceeded;
}

void MoveFilesThread(MoveFilesParams* params, QObject* progressWindow) {
  JobProgress progress(progressWindow);
  const int result = MoveFiles(*params, progress);
  if (progressWindow) PostAppMessage(progressWindow, kMsgWorkEnd, result, 0);
}
