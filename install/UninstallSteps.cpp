#include "install/UninstallSteps.h"

#include "install/DesktopEntries.h"
#include "install/FolderFiles.h"
#include "install/InstallLocation.h"
#include "install/InstallSteps.h"
#include "install/RemovalCopy.h"
#include "install/WizardFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace {

constexpr int kMostFolders = 20;

// A line of Uninstall.scu split into the folder it lies in and its name there.
struct PlacedName {
  QString root;
  QString name;
};

// The folders an installation puts entries in: the install folder, the desktop, the
// menu and the icon theme. A line elsewhere, or with "..", is not ours to delete.
std::optional<PlacedName> PlaceOfEntry(const QString& entry, const QStringList& roots) {
  for (const QString& root : roots) {
    const QString clean = QDir::cleanPath(root);
    if (clean.isEmpty() || !entry.startsWith(clean + u'/')) continue;
    const QString name = entry.mid(clean.size() + 1);
    if (FileInFolder(clean + u'/', name)) return PlacedName{clean, name};
  }
  return std::nullopt;
}

// Desktop entries and the icon are files; every other line of the list is a folder.
bool IsEntryFile(const QString& entry) {
  for (const char* suffix : {".desktop", ".svg", ".png"})
    if (entry.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
  return false;
}

// Deletes the folders that hold the listed files when they are empty, the deepest first.
void RemoveEmptiedFolders(const QString& folder, const QStringList& files) {
  QStringList folders;
  for (const QString& line : files)
    for (qsizetype slash = line.lastIndexOf(u'/'); slash > 0; slash = line.lastIndexOf(u'/', slash - 1))
      if (!folders.contains(line.left(slash))) folders << line.left(slash);
  std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
  for (const QString& sub : folders) RemoveInFolder(folder, sub, true);
}

}  // namespace

bool RunUninstall(WizardContext& context, const InstallSink& sink) {
  const auto log = [&](const QString& line) {
    if (sink.log) sink.log(line);
  };
  const auto text = [&](const char* key, const QStringList& values = {}) {
    return WizardText(context, QString::fromLatin1(key), values);
  };
  context.failed = 0;
  RemoveAbandonedWizardScratch(context);
  const QString folder = QDir::cleanPath(context.installFolder);
  const QString fileListName = QStringLiteral("Uninstall.lst");
  const QString entryListName = QStringLiteral("Uninstall.scu");
  const QStringList files = ReadUninstallList(folder + u'/' + fileListName);
  const QStringList entries = ReadUninstallList(folder + u'/' + entryListName);

  if (!context.productSF.isEmpty() && !context.shortcutSF.isEmpty())
    RemoveInFolder(AutostartFolder(), DesktopEntryFileName(context.productSF));

  // Entries, then the folders they were in, the last made first.
  log(text("UninstallLog1"));
  const QStringList roots = {folder, UserDesktopFolder(), UserMenuFolder(), UserIconFolder()};
  bool error = false;
  std::vector<PlacedName> folders;
  for (const QString& entry : entries) {
    const std::optional<PlacedName> place = PlaceOfEntry(entry, roots);
    if (!place) {
      log(text("UninstallSkipped", {entry}));
      continue;
    }
    if (IsEntryFile(entry)) {
      const int result = RemoveInFolder(place->root, place->name);
      if (IsRefusedName(result)) log(text("UninstallSkipped", {entry}));
      else if (result != 0 && result != ENOENT && result != ENOTDIR) error = true;
      continue;
    }
    const bool known = std::any_of(folders.begin(), folders.end(), [&](const PlacedName& seen) {
      return seen.root == place->root && seen.name == place->name;
    });
    if (!known && folders.size() < kMostFolders) folders.push_back(*place);
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const int result = RemoveInFolder(it->root, it->name, true);
    if (IsRefusedName(result)) log(text("UninstallSkipped", {it->root + u'/' + it->name}));
    else if (result != 0 && result != ENOENT && result != ENOTDIR && result != ENOTEMPTY && result != EEXIST)
      error = true;
  }
  if (error) {
    context.failed = 1;
    log(text("UninstallError1"));
  }

  // The files, but not the wizard's own ones: without them the removal could not be
  // run again should it end before its record is gone.
  log(text("UninstallLog2"));
  StopRemindersProgram(context);
  error = false;
  QStringList wizardFiles;
  const auto isWizardFile = [&](const QString& line) {
    const QString path = folder + u'/' + line;
    return path == context.translationFile || path == context.controlFile ||
           line.compare(context.ownFileName, Qt::CaseInsensitive) == 0 || IsSharedLibrary(line);
  };
  for (const QString& line : files) {
    if (isWizardFile(line)) {
      if (!wizardFiles.contains(line)) wizardFiles << line;
      continue;
    }
    for (;;) {
      const int result = RemoveInFolder(folder, line);
      if (result == 0 || result == ENOENT) break;
      if (IsRefusedName(result)) {
        log(text("UninstallSkipped", {line}));
        break;
      }
      if ((result == ETXTBSY || result == EBUSY) && sink.retryBusy && sink.retryBusy(line)) continue;
      error = true;
      break;
    }
  }
  if (error) {
    context.failed = 1;
    log(text("UninstallError2"));
  }

  // The wizard's own files, the folders of the installed files, the lists and the record
  // go only when everything else went, and the record last: as long as it is there the
  // removal can be run again, once its cause is mended or after it was killed. A running
  // program's file and libraries can go while it runs; it has read its texts at start.
  log(text("UninstallLog4"));
  if (context.failed) {
    log(text("UninstallKept"));
  } else {
    for (const QString& path : {context.translationFile, context.controlFile, folder + u'/' + context.ownFileName}) {
      const QFileInfo file(path);
      if (QDir::cleanPath(file.absolutePath()) == folder && !wizardFiles.contains(file.fileName()))
        wizardFiles << file.fileName();
    }
    // What a removal run again no longer needs goes first. Before the wizard's own files
    // go, the record is made to name a copy of the wizard beside it, so that the removal
    // can be started again from the record until the record itself is gone.
    RemoveEmptiedFolders(folder, files);
    const auto remove = [&](const QString& name) {
      const int result = error ? 0 : RemoveInFolder(folder, name);
      if (result != 0 && result != ENOENT && !IsRefusedName(result)) error = true;
    };
    remove(entryListName);
    const QString record = InstallManifestPath(context.product);
    QStringList libraries;
    for (const QString& line : wizardFiles)
      if (IsSharedLibrary(line)) libraries << line;
    QString copy, copyFailure;
    if (!error && !KeepRemovalStartable(context, record, libraries, &copy, &copyFailure)) error = true;
    for (const QString& line : wizardFiles) remove(line);
    remove(fileListName);
    if (error) {
      context.failed = 1;
      log(text("UninstallError2"));
      if (!copyFailure.isEmpty()) log(copyFailure);
      log(text("UninstallKept"));
    } else {
      // The install folder and its parent, when nothing else (the farms) is left in them.
      if (RemoveInFolder(QFileInfo(folder).absolutePath(), QFileInfo(folder).fileName(), true) == 0) {
        const QFileInfo parent(QFileInfo(folder).absolutePath());
        RemoveInFolder(parent.absolutePath(), parent.fileName(), true);
      }
      const QFileInfo manifest(record);
      const int result = RemoveInFolder(manifest.absolutePath(), manifest.fileName());
      if (result != 0 && result != ENOENT) {
        context.failed = 1;
        log(text("UninstallError4"));
      } else {
        // Nothing names the copy any more. A removal ended before the copy is gone leaves
        // it under the scratch mark, for the wizard's next run to remove.
        RemoveRemovalCopy(copy);
      }
    }
  }

  context.uninstalled = 1;
  const QString stars(63, u'*');
  log(stars);
  log(text(context.failed ? "UninstallFailure" : "UninstallSuccess"));
  log(stars);
  if (!context.failed && sink.progress) sink.progress(100);
  return !context.failed;
}
