#include "install/InstallSteps.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/WholeFile.h"
#include "install/DesktopEntries.h"
#include "install/FolderFiles.h"
#include "install/InstallLocation.h"
#include "install/RemovalCopy.h"
#include "install/WizardFiles.h"
#include "ui/desktop/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <optional>
#include <tuple>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCopyListEntries = 500;
// How long the install waits for a running reminders program to end; one that does not
// keeps its old files, which are renamed away rather than overwritten.
constexpr int kRemindersQuitWaitMs = 5000;
const QString kStars = QString(63, u'*');

QByteArray Utf16Le(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (const QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// False with the system's reason in `error` when the file cannot be written whole, or
// cannot be given `mode` (when not 0) as far as its use needs (GiveMode).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, mode_t mode = 0) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  WholeFile file(path);
  if (file.Open(error)) file.device().write(bytes);
  if (!file.IsOpen() || !file.Commit(error)) return false;
  if (mode == 0) return true;
  const int written = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const int failure = written < 0 ? errno : GiveMode(written, mode);
  if (written >= 0) ::close(written);
  if (failure == 0) return true;
  if (error) *error = SystemErrorText(failure);
  return false;
}

}  // namespace

void StopRemindersProgram(const WizardContext& context) {
  if (context.shortcutSF.isEmpty()) return;
  SingleInstance::AskRunningCopyToQuit(QString::fromLatin1(kRemindersInstanceName), kRemindersQuitWaitMs);
}

namespace {

struct Installer {
  Installer(WizardContext& c, const InstallSink& s) : context(c), sink(s), folder(QDir::cleanPath(c.installFolder)) {}

  WizardContext& context;
  const InstallSink& sink;
  QString folder;  // without a final '/'
  QFile fileList;
  QFile entryList;
  // The lines that lists left by failed tries hold: not written again, so that the lists
  // of an install tried again do not grow with every try.
  QSet<QString> listedFiles;
  QSet<QString> listedEntries;
  QStringList copyList;  // the files to put in place, in their order
  bool entryError = false;
  QString entryReason;  // the system's reason for the first entry that could not be written
  QString iconName;  // the entries' Icon; empty until the icon is in the theme

  void log(const QString& line) const {
    if (sink.log) sink.log(line);
  }
  QString text(const char* key, const QStringList& values = {}) const {
    return WizardText(context, QString::fromLatin1(key), values);
  }
  // A failed write: the line for it, then the system's reason on a line of its own.
  void logWriteError(const char* key, const QString& reason) const {
    log(text(key));
    if (!reason.isEmpty()) log(reason);
  }
  void fail(const char* key, const QStringList& values = {}) {
    context.failed = 1;
    log(text(key, values));
  }

  void makeFolder() {
    log(text("InstallLog1"));
    if (!QDir().mkpath(folder)) fail("InstallError1");
  }

  void openLists() {
    for (auto [name, file, listed] : {std::tuple{"Uninstall.lst", &fileList, &listedFiles},
                                      std::tuple{"Uninstall.scu", &entryList, &listedEntries}}) {
      const QString path = folder + u'/' + QString::fromLatin1(name);
      if (!OpenUninstallList(path, *file)) {
        fail("InstallListError", {path});
        return;
      }
      // Over an installation, its lines stay and the new ones follow them; lists with no
      // record are what failed tries left, whose lines are not written again.
      if (!QFileInfo::exists(InstallManifestPath(context.product)))
        for (const QString& line : ReadUninstallList(path)) listed->insert(line);
    }
  }

  // Writes `line` to a list unless the list holds it already.
  bool listLine(QFile& list, const QString& line) {
    QSet<QString>& listed = &list == &fileList ? listedFiles : listedEntries;
    if (listed.contains(line.trimmed())) return true;
    if (!AppendListLine(list, line)) return false;
    listed.insert(line.trimmed());
    return true;
  }

  // Whether the removal the record names can start: the wizard, its libraries, the
  // uninstall control file and the translation file that names are in the install folder.
  bool removalCanStart() const {
    const auto present = [this](const QString& name) {
      struct stat status {};
      return !name.isEmpty() && StatInFolder(folder, name, status) == 0 && S_ISREG(status.st_mode);
    };
    if (!present(context.ownFileName) || !present(context.uninstallParm)) return false;
    for (const QString& name : copyList)
      if (IsSharedLibrary(name) && !present(name)) return false;
    const std::optional<IniFile> control = IniFile::Load(folder + u'/' + context.uninstallParm);
    return control && present(control->Value(QStringLiteral("Desktop_Control"), QStringLiteral("Translate")));
  }

  // A name the install will not use: written to the log, never silently dropped.
  void refuse(const QString& name) { log(text("InstallRefused", {name})); }

  void copyFiles() {
    ReportProgress(sink, 0, 0, -1);
    log(text("InstallLog2"));
    copyList.clear();
    for (const QString& section : {QStringLiteral("Desktop_Files"), QStringLiteral("Device_Files")})
      for (const QString& line : ControlSectionLines(context, section)) {
        struct stat status {};
        const int error = StatInFolder(context.wizardFolder, line, status);
        // A file that is not beside the wizard is simply not part of this setup.
        if (error == ENOENT) continue;
        if (error != 0 || !S_ISREG(status.st_mode)) {
          refuse(line);
          continue;
        }
        if (copyList.size() < kCopyListEntries) copyList << line;
      }
    int lastPercent = -1;
    for (int i = 0; i < copyList.size() && !context.failed; ++i) {
      const QString& name = copyList[i];
      if (!listLine(fileList, name)) {
        fail("InstallListError", {fileList.fileName()});
        break;
      }
      log(name);
      // Every name here was beside the wizard when the list was made: one that has gone
      // since (a medium taken out, the folder cleaned meanwhile) fails the install like
      // any other copy, or the programs would be left without their files.
      for (;;) {
        const int error = sink.copyFile ? sink.copyFile(name) : CopyInFolder(context.wizardFolder, folder, name);
        if (error == 0) break;
        if ((error == ETXTBSY || error == EBUSY) && sink.retryBusy && sink.retryBusy(name)) continue;
        if (IsRefusedName(error)) refuse(name);
        fail("InstallError2");
        if (!IsRefusedName(error)) log(SystemErrorText(error));
        break;
      }
      // The bar counts the files in place, so a failure never shows it full.
      if (context.failed) break;
      lastPercent = ReportProgress(sink, i + 1, int(copyList.size()), lastPercent);
    }
  }

  // One desktop entry, listed first so that the uninstall finds it even when writing failed.
  bool makeEntry(const QString& entryFolder, const QString& name, const QString& program) {
    const QString path = entryFolder + u'/' + DesktopEntryFileName(name);
    if (!listLine(entryList, path)) return false;
    QString reason;
    if (WriteFileAtomically(path, DesktopEntryText(name, program, folder, iconName).toUtf8(), &reason,
                            S_IRWXU | S_IRGRP | S_IROTH))
      return true;
    if (entryReason.isEmpty()) entryReason = reason;
    return false;
  }

  void makeEntries(const QString& entryFolder) {
    if (!makeEntry(entryFolder, context.product, folder + u'/' + context.shortcut)) entryError = true;
    if (!context.productSF.isEmpty() && !context.shortcutSF.isEmpty() &&
        !makeEntry(entryFolder, context.productSF, folder + u'/' + context.shortcutSF))
      entryError = true;
  }

  void removeOldEntries(const QString& entryFolder) {
    RemoveInFolder(entryFolder, DesktopEntryFileName(context.product));
    if (!context.productSF.isEmpty()) RemoveInFolder(entryFolder, DesktopEntryFileName(context.productSF));
  }

  // The icon the entries show goes into the user's icon theme, listed first like an entry.
  void installIcon() {
    if (context.icon.isEmpty()) return;
    struct stat status {};
    const int error = StatInFolder(folder, context.icon, status);
    // An icon the setup did not hold was not copied: the entries go without one.
    if (error == ENOENT) {
      log(text("InstallIconMissing", {context.icon}));
      return;
    }
    if (error != 0 || !S_ISREG(status.st_mode)) {
      refuse(context.icon);
      return;
    }
    const QString themeFolder = IconThemeAppsFolder(context.icon);
    if (!QDir().mkpath(themeFolder) || !listLine(entryList, themeFolder + u'/' + context.icon) ||
        CopyInFolder(folder, themeFolder, context.icon) != 0) {
      entryError = true;
      return;
    }
    iconName = IconThemeName(context.icon);
  }

  // Each program has one entry in the menu: in the publisher's group when there is one,
  // else at the top of the menu.
  void makeDesktopEntries() {
    ReportProgress(sink, 0, 0, -1);
    log(text("InstallLog3"));
    installIcon();
    if (context.desktopShortcut) {
      removeOldEntries(UserDesktopFolder());
      makeEntries(UserDesktopFolder());
    }
    if (context.startMenuShortcut || !context.publisher.isEmpty()) removeOldEntries(UserMenuFolder());
    if (!context.publisher.isEmpty()) makeGroup();
    else if (context.startMenuShortcut) makeEntries(UserMenuFolder());
    if (entryError) logWriteError("InstallError3", entryReason);
  }

  // The publisher's folder in the menu, with the programs' entries and the extra ones the
  // control file names by translation keys ("folder key|name key|target key"), keys 1, 2,
  // 3 ... up to the first empty one.
  void makeGroup() {
    const QString group = UserMenuFolder() + u'/' + context.publisher;
    if (!QDir().mkpath(group) || !listLine(entryList, group)) {
      entryError = true;
      return;
    }
    if (context.startMenuShortcut) makeEntries(group);
    QStringList values;
    for (int key = 1;; ++key) {
      const QString value = ReadControlValue(context, QStringLiteral("Desktop_Shortcuts"), QString::number(key));
      if (value.isEmpty()) break;
      values << value;
    }
    int lastPercent = -1;
    for (int i = 0; i < values.size(); ++i) {
      makeExtraEntry(group, values[i]);
      lastPercent = ReportProgress(sink, i + 1, int(values.size()), lastPercent);
    }
  }

  void makeExtraEntry(const QString& group, const QString& value) {
    const QStringList pieces = value.split(u'|');
    const QString folderKey = pieces.value(0).trimmed();
    const QString name = GetWizardText(context, pieces.value(1).trimmed());
    const QString targetText = GetWizardText(context, pieces.mid(2).join(u'|').trimmed());
    QString entryFolder = group;
    if (!folderKey.isEmpty()) {
      const QString subFolder =
          (context.product + QStringLiteral(" (") + GetWizardText(context, folderKey) + u')').trimmed();
      if (!IsBareName(subFolder)) {
        refuse(subFolder);
        entryError = true;
        return;
      }
      entryFolder = group + u'/' + subFolder;
      if (!QDir().mkpath(entryFolder) || !listLine(entryList, entryFolder)) {
        entryError = true;
        return;
      }
    }
    const std::optional<QString> target = FileInFolder(folder + u'/', targetText);
    if (name.isEmpty() || !target) {
      refuse(name.isEmpty() ? value : targetText);
      entryError = true;
      return;
    }
    if (!makeEntry(entryFolder, name, *target)) entryError = true;
  }

  void writeManifest() {
    ReportProgress(sink, 0, 0, -1);
    log(text("InstallLog4"));
    // A removal ended part way may have left the record naming its copy of the wizard;
    // once the new record names the installed wizard, nothing starts that copy.
    const QString removalCopy = RecordedRemovalCopy(InstallManifestPath(context.product));
    if (writeRecord()) RemoveRemovalCopy(removalCopy);
  }

  bool writeRecord() {
    const auto value = [&](const char* key) {
      return ReadControlValue(context, QStringLiteral("Desktop_Uninstall"), QString::fromLatin1(key));
    };
    const auto number = [&](const char* key) {
      return QString::number(IniFile::Parse(QStringLiteral("[a]\nb=") + value(key)).IntValue(QStringLiteral("a"), QStringLiteral("b")));
    };
    QString ini = QStringLiteral("[") + QString::fromUtf16(kManifestSection) + QStringLiteral("]\n");
    const auto line = [&](const char* key, const QString& text) { ini += QString::fromLatin1(key) + u'=' + text + u'\n'; };
    line("DisplayName", value("DisplayName"));
    line("Publisher", value("Publisher"));
    line("DisplayVersion", QString::fromUtf16(kWizardProductVersion));
    line("DBVersion", QString::fromUtf16(kWizardDatabaseVersion));
    line("VersionMajor", number("VersionMajor"));
    line("VersionMinor", number("VersionMinor"));
    line("URLInfoAbout", value("URLInfoAbout"));
    line("HelpLink", value("HelpLink"));
    line("InstallLocation", folder);
    line("UninstallString", folder + u'/' + context.ownFileName + QStringLiteral(" /CTL=") + context.uninstallParm);
    QString reason;
    if (WriteFileAtomically(InstallManifestPath(context.product), ini.toUtf8(), &reason)) return true;
    logWriteError("InstallError4", reason);
    return false;
  }

  void removeOlderManifests() {
    const QString manifests = QFileInfo(InstallManifestPath(context.product)).absolutePath();
    for (const QString& name : ControlSectionLines(context, QStringLiteral("Old_Uninstall"))) {
      if (!IsBareName(name) || IsRefusedName(RemoveInFolder(manifests, name + QStringLiteral(".ini")))) refuse(name);
    }
  }

  // Handing files to a handheld device and registering libraries have no counterpart
  // here; a control file that asks for them gets a log line each.
  void skipWindowsSteps() {
    if (!context.ctl.isEmpty()) log(text("InstallDeviceSkipped", {context.product}));
    for (const QString& line : ControlSectionLines(context, QStringLiteral("regsvr32")))
      log(text("Regsvr32Skipped", {line}));
  }

  void writeAutostart() {
    if (context.productSF.isEmpty() || context.shortcutSF.isEmpty()) return;
    const QString path = AutostartFolder() + u'/' + DesktopEntryFileName(context.productSF);
    QString reason;
    if (!WriteFileAtomically(
            path, DesktopEntryText(context.productSF, folder + u'/' + context.shortcutSF, folder, iconName).toUtf8(),
            &reason))
      logWriteError("InstallError3", reason);
  }
};

}  // namespace

bool OpenUninstallList(const QString& path, QFile& file) {
  file.setFileName(path);
  QFile existing(path);
  bool marked = false;
  if (existing.open(QIODevice::ReadOnly)) marked = existing.read(2) == QByteArray("\xFF\xFE");
  existing.close();
  if (!marked) QFile::remove(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  if (!marked && file.write("\xFF\xFE", 2) != 2) return false;
  return file.flush();
}

bool AppendListLine(QFile& file, const QString& line) {
  const QByteArray bytes = Utf16Le(line + QStringLiteral("\r\n"));
  return file.isOpen() && file.write(bytes) == bytes.size() && file.flush();
}

QStringList ReadUninstallList(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xFF\xFE")) bytes.remove(0, 2);
  if (bytes.size() % 2 != 0) bytes.chop(1);
  QStringDecoder decoder(QStringDecoder::Utf16LE);
  const QString text = decoder(bytes);
  QStringList lines;
  for (const QString& line : text.split(u'\n')) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) lines << trimmed;
  }
  return lines;
}

QString ExecArgument(const QString& path) {
  QString quoted;
  for (const QChar c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  // The desktop entry's own escape comes on top: a backslash is written twice, and a
  // percent sign would start a field code.
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  quoted.replace(u'%', QStringLiteral("%%"));
  return u'"' + quoted + u'"';
}

QString DesktopEntryText(const QString& name, const QString& program, const QString& workingFolder,
                         const QString& icon) {
  const auto escaped = [](QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    return text;
  };
  return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escaped(name) + QStringLiteral("\nExec=") +
         ExecArgument(program) + QStringLiteral("\nPath=") + escaped(workingFolder) +
         (icon.isEmpty() ? QString() : QStringLiteral("\nIcon=") + escaped(icon)) +
         QStringLiteral("\nTerminal=false\nCategories=Office;\n");
}

QString AutostartFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

int ReportProgress(const InstallSink& sink, int done, int total, int lastPercent) {
  if (done == 0) {
    if (sink.progress) sink.progress(0);
    return lastPercent;
  }
  if (total <= 0) return lastPercent;
  const int percent = 100 - int((int64_t(total - done) * 100) / total);
  if (percent == lastPercent) return lastPercent;
  if (percent <= 100 && sink.progress) sink.progress(percent);
  return percent;
}

namespace {

// The install folder and its sub-folders that hold a file the control file or the list
// of installed files names: where copies are written. A step that is a link, or a name
// that leaves the folder, is not followed.
QStringList InstallFolderTree(const WizardContext& context) {
  if (context.installFolder.isEmpty()) return {};
  const QString folder = QDir::cleanPath(context.installFolder);
  QStringList names = ReadUninstallList(folder + QStringLiteral("/Uninstall.lst"));
  for (const QString& section : {QStringLiteral("Desktop_Files"), QStringLiteral("Device_Files")})
    names << ControlSectionLines(context, section);
  QStringList folders = {folder};
  for (const QString& name : names) {
    QStringList steps = name.split(u'/');
    steps.removeLast();
    for (qsizetype i = 1; i <= steps.size(); ++i) {
      const QString sub = steps.mid(0, i).join(u'/');
      struct stat status {};
      if (StatInFolder(folder, sub, status) != 0 || !S_ISDIR(status.st_mode)) break;
      if (!folders.contains(folder + u'/' + sub)) folders << folder + u'/' + sub;
    }
  }
  return folders;
}

}  // namespace

void RemoveAbandonedWizardScratch(const WizardContext& context) {
  QStringList folders = {UserDesktopFolder(), AutostartFolder(), UserMenuFolder(),
                         IconThemeAppsFolder(QStringLiteral("icon.svg")), IconThemeAppsFolder(QStringLiteral("icon.png"))};
  folders << InstallFolderTree(context);
  if (!context.product.isEmpty()) {
    const QString recordFolder = QFileInfo(InstallManifestPath(context.product)).absolutePath();
    folders << recordFolder;
    RemoveAbandonedRemovalCopies(recordFolder, context.wizardFolder);
  }
  if (!context.publisher.isEmpty() && IsBareName(context.publisher)) {
    const QString group = UserMenuFolder() + u'/' + context.publisher;
    folders << group;
    // The group's folders of extra entries are named "<product> (<folder>)" (makeExtraEntry).
    const QString productFolder = context.product + QStringLiteral(" (");
    for (const QString& name : QDir(group).entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot))
      if (name.startsWith(productFolder) && name.endsWith(u')')) folders << group + u'/' + name;
  }
  // These hold the program's own files, never the application folder's, and the wizard
  // reads no settings to tell where that is: each is opened as its path leads, its last
  // step never through a link.
  for (const QString& folder : folders) {
    const FolderFd fd(OpenFolderNoLink(folder));
    RemoveAbandonedScratchFilesAt(fd.get(), IsWholeFileScratchName);
  }
}

bool RunInstall(WizardContext& context, const InstallSink& sink) {
  Installer installer(context, sink);
  context.failed = 0;
  RemoveAbandonedWizardScratch(context);
  ReportProgress(sink, 0, 0, -1);
  installer.makeFolder();
  if (!context.failed) installer.openLists();
  if (!context.failed) StopRemindersProgram(context);
  if (!context.failed) installer.copyFiles();
  // A copy that stopped part way has left files in the install folder: they are recorded
  // all the same, so that the removal finds them and can clean up, once the removal's
  // own files are in place; a record naming a removal that cannot start helps no one.
  if (context.failed && installer.fileList.size() > 0 && !context.uninstallParm.isEmpty() && installer.removalCanStart())
    installer.writeRecord();
  if (!context.failed && !context.shortcut.isEmpty()) installer.makeDesktopEntries();
  if (!context.failed && !context.uninstallParm.isEmpty()) installer.writeManifest();
  if (!context.failed) installer.removeOlderManifests();
  if (!context.failed) installer.skipWindowsSteps();
  if (!context.failed) installer.writeAutostart();
  // Every step has run: the bar ends full (the steps above each start it again at 0).
  if (!context.failed && sink.progress) sink.progress(100);
  installer.fileList.close();
  installer.entryList.close();
  installer.log(kStars);
  installer.log(installer.text(context.failed ? "InstallFailure" : "InstallSuccess"));
  installer.log(kStars);
  return !context.failed;
}

bool IsProgramRunning(const QString& folder, const QString& fileName) {
  if (fileName.isEmpty()) return false;
  // The kernel names a process's program by its real path: a folder reached through a
  // link is compared by where it really is.
  const QString real = QFileInfo(folder).canonicalFilePath();
  const QString wanted = QDir::cleanPath((real.isEmpty() ? folder : real) + u'/' + fileName);
  const QString replaced = wanted + QStringLiteral(" (deleted)");
  const uid_t user = ::getuid();
  const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& process : processes) {
    bool isNumber = false;
    process.toInt(&isNumber);
    if (!isNumber) continue;
    const QByteArray entry = QFile::encodeName(QStringLiteral("/proc/") + process);
    struct stat status {};
    if (::stat(entry.constData(), &status) != 0 || status.st_uid != user) continue;
    const QString program = QFile::symLinkTarget(QString::fromLatin1(entry) + QStringLiteral("/exe"));
    if (program == wanted || program == replaced) return true;
  }
  return false;
}
