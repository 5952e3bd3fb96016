#include "install/InstallSteps.h"

#include "install/DesktopEntries.h"
#include "install/InstallLocation.h"
#include "install/WizardFiles.h"
#include "ui/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>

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

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {}) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) return false;
  return permissions == QFileDevice::Permissions() || QFile::setPermissions(path, permissions);
}

}  // namespace

int CopyIntoPlace(const QString& source, const QString& target) {
  QDir().mkpath(QFileInfo(target).absolutePath());
  const QString temporary = target + QStringLiteral(".afnew");
  QFile::remove(temporary);
  QFile from(source);
  errno = 0;
  if (!from.copy(temporary)) {
    const int error = errno != 0 ? errno : EIO;
    QFile::remove(temporary);
    return error;
  }
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
    const int error = errno;
    QFile::remove(temporary);
    return error;
  }
  return 0;
}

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
  bool entryError = false;

  void log(const QString& line) const {
    if (sink.log) sink.log(line);
  }
  QString text(const char* key, const QStringList& values = {}) const {
    return WizardText(context, QString::fromLatin1(key), values);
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
    for (auto [name, file] : {std::pair{"Uninstall.lst", &fileList}, std::pair{"Uninstall.scu", &entryList}})
      if (!OpenUninstallList(folder + u'/' + QString::fromLatin1(name), *file)) {
        fail("InstallListError", {folder + u'/' + QString::fromLatin1(name)});
        return;
      }
  }

  void copyFiles() {
    ReportProgress(sink, 0, 0, -1);
    log(text("InstallLog2"));
    QStringList copyList;
    for (const QString& section : {QStringLiteral("Desktop_Files"), QStringLiteral("Device_Files")})
      for (const QString& line : ControlSectionLines(context, section)) {
        const std::optional<QString> source = FileInFolder(context.wizardFolder, line);
        if (source && QFileInfo(*source).isFile() && copyList.size() < kCopyListEntries) copyList << line;
      }
    int lastPercent = -1;
    for (int i = 0; i < copyList.size() && !context.failed; ++i) {
      const QString& name = copyList[i];
      if (!AppendListLine(fileList, name)) {
        fail("InstallListError", {fileList.fileName()});
        break;
      }
      log(name);
      for (;;) {
        const QString source = context.wizardFolder + name;
        const QString target = folder + u'/' + name;
        const int error = sink.copyFile ? sink.copyFile(source, target) : CopyIntoPlace(source, target);
        if (error == 0 || error == ENOENT) break;
        if ((error == ETXTBSY || error == EBUSY) && sink.retryBusy && sink.retryBusy(name)) continue;
        fail("InstallError2");
        break;
      }
      lastPercent = ReportProgress(sink, i + 1, int(copyList.size()), lastPercent);
    }
  }

  // One desktop entry, listed first so that the uninstall finds it even when writing failed.
  bool makeEntry(const QString& entryFolder, const QString& name, const QString& program) {
    const QString path = entryFolder + u'/' + DesktopEntryFileName(name);
    if (!AppendListLine(entryList, path)) return false;
    return WriteFileAtomically(path, DesktopEntryText(name, program, folder).toUtf8(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
  }

  void makeEntries(const QString& entryFolder) {
    if (!makeEntry(entryFolder, context.product, folder + u'/' + context.shortcut)) entryError = true;
    if (!context.productSF.isEmpty() && !context.shortcutSF.isEmpty() &&
        !makeEntry(entryFolder, context.productSF, folder + u'/' + context.shortcutSF))
      entryError = true;
  }

  void removeOldEntries(const QString& entryFolder) {
    QFile::remove(entryFolder + u'/' + DesktopEntryFileName(context.product));
    if (!context.productSF.isEmpty()) QFile::remove(entryFolder + u'/' + DesktopEntryFileName(context.productSF));
  }

  void makeDesktopEntries() {
    ReportProgress(sink, 0, 0, -1);
    log(text("InstallLog3"));
    if (context.desktopShortcut) {
      removeOldEntries(UserDesktopFolder());
      makeEntries(UserDesktopFolder());
    }
    if (context.startMenuShortcut) {
      removeOldEntries(UserMenuFolder());
      makeEntries(UserMenuFolder());
    }
    if (!context.publisher.isEmpty()) makeGroup();
    if (entryError) log(text("InstallError3"));
  }

  // The publisher's folder in the menu, with the entries and the extra ones the control
  // file names by translation keys ("folder key|name key|target key").
  void makeGroup() {
    const std::optional<QString> group = FileInFolder(UserMenuFolder() + u'/', context.publisher);
    if (!group || !QDir().mkpath(*group) || !AppendListLine(entryList, *group)) {
      entryError = true;
      return;
    }
    makeEntries(*group);
    for (const QString& line : ControlSectionLines(context, QStringLiteral("Desktop_Shortcuts"))) {
      const qsizetype equals = line.indexOf(u'=');
      const QStringList keys = line.mid(equals + 1).split(u'|');
      if (keys.size() != 3) continue;
      const QString subFolder = GetWizardText(context, keys[0].trimmed());
      const QString name = GetWizardText(context, keys[1].trimmed());
      const std::optional<QString> target = FileInFolder(folder + u'/', GetWizardText(context, keys[2].trimmed()));
      std::optional<QString> entryFolder = subFolder.isEmpty() ? group : FileInFolder(*group + u'/', subFolder);
      if (!target || !entryFolder || name.isEmpty()) {
        entryError = true;
        continue;
      }
      if (*entryFolder != *group && (!QDir().mkpath(*entryFolder) || !AppendListLine(entryList, *entryFolder))) {
        entryError = true;
        continue;
      }
      if (!makeEntry(*entryFolder, name, *target)) entryError = true;
    }
  }

  void writeManifest() {
    ReportProgress(sink, 0, 0, -1);
    log(text("InstallLog4"));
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
    if (!WriteFileAtomically(InstallManifestPath(context.product), ini.toUtf8())) log(text("InstallError4"));
  }

  void removeOlderManifests() {
    const QString manifests = QFileInfo(InstallManifestPath(context.product)).absolutePath() + u'/';
    for (const QString& name : ControlSectionLines(context, QStringLiteral("Old_Uninstall")))
      if (const std::optional<QString> path = FileInFolder(manifests, name + QStringLiteral(".ini"))) QFile::remove(*path);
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
    if (!WriteFileAtomically(path, DesktopEntryText(context.productSF, folder + u'/' + context.shortcutSF, folder).toUtf8()))
      log(text("InstallError3"));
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
  for (QString line : text.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (!line.trimmed().isEmpty()) lines << line;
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

QString DesktopEntryText(const QString& name, const QString& program, const QString& workingFolder) {
  const auto escaped = [](QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    return text;
  };
  return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escaped(name) + QStringLiteral("\nExec=") +
         ExecArgument(program) + QStringLiteral("\nPath=") + escaped(workingFolder) +
         QStringLiteral("\nIcon=acrefield\nTerminal=false\nCategories=Office;\n");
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

bool RunInstall(WizardContext& context, const InstallSink& sink) {
  Installer installer(context, sink);
  context.failed = 0;
  ReportProgress(sink, 0, 0, -1);
  installer.makeFolder();
  if (!context.failed) installer.openLists();
  if (!context.failed) StopRemindersProgram(context);
  if (!context.failed) installer.copyFiles();
  if (!context.failed && !context.shortcut.isEmpty()) installer.makeDesktopEntries();
  if (!context.failed && !context.uninstallParm.isEmpty()) installer.writeManifest();
  if (!context.failed) installer.removeOlderManifests();
  if (!context.failed) installer.skipWindowsSteps();
  if (!context.failed) installer.writeAutostart();
  installer.fileList.close();
  installer.entryList.close();
  installer.log(kStars);
  installer.log(installer.text(context.failed ? "InstallFailure" : "InstallSuccess"));
  installer.log(kStars);
  return !context.failed;
}

bool IsProgramRunning(const QString& fileName) {
  const QString wanted = fileName.left(15);
  if (wanted.isEmpty()) return false;
  const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& process : processes) {
    bool isNumber = false;
    process.toInt(&isNumber);
    if (!isNumber) continue;
    QFile comm(QStringLiteral("/proc/") + process + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly)) continue;
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    if (name.compare(wanted, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}
