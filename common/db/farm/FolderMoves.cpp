#include "db/farm/FolderMoves.h"

#include "core/AppMessage.h"
#include "core/files/ApplicationFolder.h"
#include "core/settings/GeneralOptions.h"
#include "core/texts/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString WithSlash(QString path) {
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

// Entries of a kind's folder that CountExportFiles and CountBackupFiles accept.
int OnlyFilesEndingIn(const QString& folder, const QStringList& endings) {
  const QDir dir(folder);
  if (!dir.exists()) return 1;
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (entry.isDir() || !entry.isFile() || name.startsWith(u'.') || name.size() < 5) return 0;
    bool matches = false;
    for (const QString& ending : endings) matches = matches || name.endsWith(ending, Qt::CaseInsensitive);
    if (!matches) return 0;
  }
  return 1;
}

// Copies are made under hidden names and take their real names only once every file was
// copied; a file of the same name that the destination held is set aside until the move
// is complete. So a move that fails leaves both folders as they were.
QString PartName(size_t index) { return QStringLiteral(".%1.acre-moving").arg(index); }
QString SetAsideName(size_t index) { return QStringLiteral(".%1.acre-replaced").arg(index); }

bool SameFolder(const QString& first, const QString& second) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(std::filesystem::path(first.toStdString()),
                                                std::filesystem::path(second.toStdString()), error);
  return !error && same;
}

bool Rename(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(from.toStdString(), to.toStdString(), error);
  return !error;
}

// The destination becomes the kind's stored folder.
bool StoreDestination(const MoveFilesParams& params) {
  return params.kind == kMoveExports ? SaveExportsFolder(params.destination) : SaveBackupsFolder(params.destination);
}

struct CopiedFile {
  QString name;
  bool setAside = false;  // the destination's own file of that name waits under SetAsideName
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
  const auto fail = [&] {
    params.errorText = Text(kTextAnErrorOccurredMovingFilesTo);
    progress.Status(params.errorText);
    return kJobFailed;
  };
  progress.Percent(0);
  const QString source = MoveFolderOrDefault(params.kind, params.source);
  const QString destination = MoveFolderOrDefault(params.kind, params.destination);
  // The same folder under another spelling: copying onto itself and deleting the
  // "originals" would delete the files.
  if (SameFolder(source, destination)) return StoreDestination(params) ? kJobSucceeded : fail();

  const QStringList patterns = MovedFilePatterns(params.kind);
  QStringList names;
  for (const QString& pattern : patterns)
    for (const QString& name : MatchingFiles(source, pattern))
      if (!names.contains(name)) names.append(name);

  std::vector<CopiedFile> copied;
  bool failed = !names.isEmpty() && !QDir().mkpath(destination);
  for (qsizetype i = 0; i < names.size() && !failed; ++i) {
    const QString& name = names[i];
    progress.Status(name);
    progress.Percent(int((i + 1) * 100 / names.size()));
    const QString part = destination + PartName(copied.size());
    QFile::remove(part);
    failed = !QFile::copy(source + name, part);
    if (!failed) {
      copied.push_back({name});
      step(MoveStep::FileCopied);
    }
  }
  for (size_t i = 0; i < copied.size() && !failed; ++i) {
    CopiedFile& file = copied[i];
    const QString target = destination + file.name;
    if (QFileInfo(target).isFile()) {
      QFile::remove(destination + SetAsideName(i));
      file.setAside = Rename(target, destination + SetAsideName(i));
      failed = !file.setAside;
    }
    if (!failed) failed = !(file.inPlace = Rename(destination + PartName(i), target));
    if (!failed) step(MoveStep::FileInPlace);
  }
  // Every file is in the destination: from here on the settings name it, and a move
  // killed while deleting the originals has lost nothing from sight.
  if (!failed) failed = !StoreDestination(params);

  if (failed) {
    for (size_t i = 0; i < copied.size(); ++i) {
      const CopiedFile& file = copied[i];
      QFile::remove(destination + (file.inPlace ? file.name : PartName(i)));
      if (file.setAside) Rename(destination + SetAsideName(i), destination + file.name);
    }
    return fail();
  }
  step(MoveStep::FolderStored);
  for (size_t i = 0; i < copied.size(); ++i)
    if (copied[i].setAside) QFile::remove(destination + SetAsideName(i));
  // Only what was moved goes: a file that arrived meanwhile stays.
  for (const QString& name : names) {
    QFile::remove(source + name);
    step(MoveStep::OriginalDeleted);
  }
  return kJobSucceeded;
}

void MoveFilesThread(MoveFilesParams* params, QObject* progressWindow) {
  JobProgress progress(progressWindow);
  const int result = MoveFiles(*params, progress);
  if (progressWindow) PostAppMessage(progressWindow, kMsgWorkEnd, result, 0);
}
