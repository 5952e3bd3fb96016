#include "install/UninstallSteps.h"

#include "install/DesktopEntries.h"
#include "install/InstallLocation.h"
#include "install/InstallSteps.h"
#include "install/WizardFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr int kMostFolders = 20;

int RemoveFile(const QString& path) {
  return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

int RemoveFolder(const QString& path) {
  return ::rmdir(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

}  // namespace

bool IsInsideFolder(const QString& path, const QString& folder) {
  const QString cleanFolder = QDir::cleanPath(folder);
  const QString cleanPath = QDir::cleanPath(path);
  return !cleanFolder.isEmpty() && cleanPath.startsWith(cleanFolder + u'/') && cleanPath.size() > cleanFolder.size() + 1;
}

bool RunUninstall(WizardContext& context, const InstallSink& sink) {
  const auto log = [&](const QString& line) {
    if (sink.log) sink.log(line);
  };
  const auto text = [&](const char* key, const QStringList& values = {}) {
    return WizardText(context, QString::fromLatin1(key), values);
  };
  context.failed = 0;
  const QString folder = QDir::cleanPath(context.installFolder);
  const QString fileListPath = folder + QStringLiteral("/Uninstall.lst");
  const QString entryListPath = folder + QStringLiteral("/Uninstall.scu");
  const QStringList files = ReadUninstallList(fileListPath);
  const QStringList entries = ReadUninstallList(entryListPath);

  if (!context.productSF.isEmpty() && !context.shortcutSF.isEmpty())
    QFile::remove(AutostartFolder() + u'/' + DesktopEntryFileName(context.productSF));

  // Entries, then the folders they were in, the last made first.
  log(text("UninstallLog1"));
  const QStringList allowed = {folder, UserDesktopFolder(), UserMenuFolder()};
  bool error = false;
  QStringList folders;
  for (const QString& entry : entries) {
    const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const QString& root) { return IsInsideFolder(entry, root); });
    if (!inside) {
      log(text("UninstallSkipped", {entry}));
      continue;
    }
    if (entry.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive)) {
      const int result = RemoveFile(entry);
      if (result != 0 && result != ENOENT && result != ENOTDIR) error = true;
    } else if (!folders.contains(entry) && folders.size() < kMostFolders) {
      folders << entry;
    }
  }
  for (qsizetype i = folders.size() - 1; i >= 0; --i) {
    const int result = RemoveFolder(folders[i]);
    if (result != 0 && result != ENOENT && result != ENOTDIR && result != ENOTEMPTY && result != EEXIST) error = true;
  }
  if (error) {
    context.failed = 1;
    log(text("UninstallError1"));
  }

  // The files, but not the wizard's own ones, which it needs until it closes.
  log(text("UninstallLog2"));
  StopRemindersProgram(context);
  error = false;
  for (const QString& line : files) {
    const std::optional<QString> path = FileInFolder(folder + u'/', line);
    if (!path) {
      log(text("UninstallSkipped", {line}));
      continue;
    }
    if (*path == context.translationFile || *path == context.controlFile ||
        line.compare(context.ownFileName, Qt::CaseInsensitive) == 0)
      continue;
    for (;;) {
      const int result = RemoveFile(*path);
      if (result == 0 || result == ENOENT) break;
      if ((result == ETXTBSY || result == EBUSY) && sink.retryBusy && sink.retryBusy(line)) continue;
      error = true;
      break;
    }
  }
  if (error) {
    context.failed = 1;
    log(text("UninstallError2"));
  }

  log(text("UninstallLog4"));
  const QString manifest = InstallManifestPath(context.product);
  if (QFileInfo::exists(manifest) && !QFile::remove(manifest)) {
    context.failed = 1;
    log(text("UninstallError4"));
  }
  QFile::remove(fileListPath);
  QFile::remove(entryListPath);

  context.uninstalled = 1;
  const QString stars(63, u'*');
  log(stars);
  log(text(context.failed ? "UninstallFailure" : "UninstallSuccess"));
  log(stars);
  return !context.failed;
}

void RemoveWizardAfterUninstall(const WizardContext& context) {
  QFile::remove(context.controlFile);
  QFile::remove(context.translationFile);
  const QString folder = QDir::cleanPath(context.installFolder);
  if (const std::optional<QString> own = FileInFolder(folder + u'/', context.ownFileName)) QFile::remove(*own);
  // The folder and its parent go only when nothing is left in them.
  if (RemoveFolder(folder) == 0) RemoveFolder(QFileInfo(folder).absolutePath());
}
