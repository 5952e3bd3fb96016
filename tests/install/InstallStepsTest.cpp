#include "core/files/FileNames.h"
#include "install/DesktopEntries.h"
#include "install/FolderFiles.h"
#include "install/InstallLocation.h"
#include "install/InstallPage.h"
#include "install/InstallSteps.h"
#include "install/UninstallSteps.h"
#include "install/WizardFiles.h"
#include "install/WizardFrameDlg.h"
#include "support/DialogDriving.h"
#include "support/RefusedModes.h"
#include "support/ScopedEnv.h"
#include "support/ScratchLeftovers.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "tests/install/WizardFixture.h"
#include "support/UiScript.h"
#include "ui/prompts/MessageBox.h"
#include "ui/desktop/SingleInstance.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDirIterator>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>

namespace {

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The build's own folder: the programs, their libraries and the wizard's files.
QString BuildFolder() { return BuiltProgramPath(QString()); }
// The setup folder the build makes from it, which a user installs from.
QString SetupFolder() { return QDir::cleanPath(BuildFolder() + "../setup") + "/"; }

// The files of the build's folder the control file lists, each with its size and time:
// what cleaning up after an install could delete.
QStringList BuildSnapshot() {
  const IniFile control = *IniFile::Load(BuildFolder() + "AFInstall.INS");
  QStringList files;
  for (const QString& name : control.SectionLines("Desktop_Files") + control.SectionLines("Device_Files")) {
    const QFileInfo file(BuildFolder() + name);
    files << name + " " + QString::number(file.exists() ? file.size() : -1) + " " +
                 QString::number(file.lastModified().toMSecsSinceEpoch());
  }
  return files;
}

// A copy of the build's setup folder, to install from and clean up after.
QString CopyOfSetupFolder() {
  const QString copy = TestHome() + "/setup/";
  QDir().mkpath(copy);
  for (const QString& name : QDir(SetupFolder()).entryList(QDir::Files)) {
    QFile::remove(copy + name);
    EXPECT_TRUE(QFile::copy(SetupFolder() + name, copy + name)) << name.toStdString();
  }
  return copy;
}

// Runs the install of `context` and answers its log.
QStringList Install(WizardContext& context, std::vector<int>* percents = nullptr) {
  QStringList log;
  InstallSink sink;
  sink.log = [&](const QString& line) { log << line; };
  if (percents) sink.progress = [percents](int percent) { percents->push_back(percent); };
  EXPECT_TRUE(RunInstall(context, sink)) << log.join('\n').toStdString();
  return log;
}

// The run paths an ELF file names (RUNPATH and RPATH), from readelf.
QStringList RunPaths(const QString& file) {
  QProcess readelf;
  readelf.start("readelf", {"-d", file});
  EXPECT_TRUE(readelf.waitForFinished(30000));
  QStringList paths;
  for (const QString& line : QString::fromUtf8(readelf.readAllStandardOutput()).split('\n')) {
    if (!line.contains("(RUNPATH)") && !line.contains("(RPATH)")) continue;
    const qsizetype open = line.indexOf('['), close = line.lastIndexOf(']');
    paths << line.mid(open + 1, close - open - 1).split(':');
  }
  return paths;
}

QStringList Uninstall(WizardContext& context) {
  QStringList log;
  InstallSink sink;
  sink.log = [&](const QString& line) { log << line; };
  RunUninstall(context, sink);
  return log;
}

TEST(InstallSteps, ListsAreUtf16WithMarkAndAppended) {
  const QString path = TestHome() + "/Uninstall.lst";
  for (int round = 0; round < 2; ++round) {
    QFile list;
    ASSERT_TRUE(OpenUninstallList(path, list));
    ASSERT_TRUE(AppendListLine(list, "Höf" + QString::number(round)));
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_EQ(bytes.count("\xFF\xFE"), 1);
  EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));
  EXPECT_EQ(ReadUninstallList(path), QStringList({"Höf0", "Höf1"}));
  // A list without the mark is started again.
  WriteBytes(path, "plain text\n");
  QFile list;
  ASSERT_TRUE(OpenUninstallList(path, list));
  ASSERT_TRUE(AppendListLine(list, "x"));
  list.close();
  EXPECT_EQ(ReadUninstallList(path), QStringList({"x"}));
}

TEST(InstallSteps, ExecArgumentsAreQuotedForDesktopEntries) {
  EXPECT_EQ(ExecArgument("/opt/A B/Acrefield"), "\"/opt/A B/Acrefield\"");
  EXPECT_EQ(ExecArgument("/a$b`c\\d%e"), "\"/a\\\\$b\\\\`c\\\\\\\\d%%e\"");
}

// The setup folder holds every file the control file lists, and the control file, as
// copies of the build's files: installing from it and cleaning it up leaves the build alone.
TEST(InstallSteps, SetupFolderHoldsCopiesOfWhatTheControlFileLists) {
  const IniFile control = *IniFile::Load(BuildFolder() + "AFInstall.INS");
  QStringList listed = control.SectionLines("Desktop_Files") + control.SectionLines("Device_Files");
  listed << "AFInstall.INS";
  for (const QString& name : listed) {
    const QFileInfo copy(SetupFolder() + name);
    EXPECT_TRUE(copy.isFile() && !copy.isSymLink()) << name.toStdString();
    EXPECT_EQ(copy.size(), QFileInfo(BuildFolder() + name).size()) << name.toStdString();
  }
  EXPECT_EQ(QDir(SetupFolder()).entryList(QDir::Files).size(), listed.size());
}

// Every entry below `folder`, by its path there, without following a link.
QStringList EntriesBelow(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) entries << QDir(folder).relativeFilePath(it.next());
  entries.sort();
  return entries;
}

// The setup target's program, as the target runs it, clears whatever names the folder
// holds (";" that a list would split at, "x;.." that would read as a way out, blanks,
// line breaks, brackets, links out of it) without touching anything beside it, and copies
// listed names that hold such characters too.
TEST(InstallSteps, SetupFolderIsClearedInsideItOnly) {
  const QString base = TestHome() + "/odd/";
  const QString from = base + "build", to = base + "setup";
  WriteBytes(from + "/AFInstall.INS", "[Desktop_Files]\nplain\nsemi;colon\n two  blanks \nsub;dir/in[ner]\n");
  for (const QString& name : QStringList{"plain", "semi;colon", "two  blanks", "sub;dir/in[ner]"})
    WriteBytes(from + "/" + name, "new " + name.toUtf8());
  WriteBytes(base + "victim.txt", "keep");
  WriteBytes(base + "outside/file", "keep");
  for (const QString& name : QStringList{"x;../victim.txt", "a;b", "new\nline", " ", "back\\slash", "*", "semi;colon",
                              "deep/er/.hidden", "sub;dir/stale"})
    WriteBytes(to + "/" + name, "old");
  ASSERT_TRUE(QFile::link(base + "victim.txt", to + "/plain"));
  ASSERT_TRUE(QFile::link(base + "outside", to + "/way;out"));

  QProcess maker;
  maker.start(BuiltProgramPath("MakeSetupFolder"), {from, to, "AFInstall.INS"});
  ASSERT_TRUE(maker.waitForFinished(60000));
  EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();

  EXPECT_EQ(ReadText(base + "victim.txt"), "keep");
  EXPECT_EQ(ReadText(base + "outside/file"), "keep");
  EXPECT_EQ(EntriesBelow(to),
            QStringList({"AFInstall.INS", "plain", "semi;colon", "sub;dir", "sub;dir/in[ner]", "two  blanks"}));
  for (const QString& name : QStringList{"plain", "semi;colon", "two  blanks", "sub;dir/in[ner]"}) {
    EXPECT_FALSE(QFileInfo(to + "/" + name).isSymLink()) << name.toStdString();
    EXPECT_EQ(ReadText(to + "/" + name), "new " + name) << name.toStdString();
  }
}

// The whole installation from a setup folder into a temporary home, then the uninstall.
TEST(InstallSteps, InstallsTheBuildAndUninstallsIt) {
  const QStringList buildBefore = BuildSnapshot();
  const QString setup = CopyOfSetupFolder();
  WizardContext context;
  const WizardStartResult start =
      PrepareWizard(context, setup + "AFInstall", {}, QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_EQ(start.status, 0) << start.message.toStdString();
  context.installFolder = TestHome() + "/programs/Acrefield Manager";
  context.desktopShortcut = 1;
  context.startMenuShortcut = 1;
  std::vector<int> percents;
  const QStringList log = Install(context, &percents);
  EXPECT_EQ(log.at(log.size() - 2), "The installation was completed successfully.");
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  const QString folder = context.installFolder;
  // The sources are cleaned up as after a wizard run; the build's own folder is unchanged.
  EXPECT_TRUE(DeleteSourceFiles(context).isEmpty());
  EXPECT_EQ(QDir(setup).entryList(QDir::Files), QStringList({"AFInstall.INS"}));
  EXPECT_EQ(BuildSnapshot(), buildBefore);

  // The programs start from there, and load nothing from the build.
  for (const char* program : {"Acrefield", "AFReminders", "AFInstall"}) {
    QProcess process;
    process.start(folder + "/" + program, {"--version"});
    ASSERT_TRUE(process.waitForFinished(60000)) << program;
    EXPECT_EQ(process.exitCode(), 0) << program << process.readAllStandardError().toStdString();
  }
  for (const QString& name : QDir(folder).entryList({"Acrefield", "AFReminders", "AFInstall", "*.so"}, QDir::Files))
    for (const QString& path : RunPaths(folder + "/" + name))
      EXPECT_TRUE(path.startsWith("$ORIGIN")) << name.toStdString() << ": " << path.toStdString();

  // Every desktop entry passes the desktop's own check and shows the installed icon; each
  // program is in the menu once, in the publisher's group.
  const QString entryName = DesktopEntryFileName("Acrefield Manager");
  const QString remindersEntry = DesktopEntryFileName("Acrefield Manager Reminders");
  QStringList entries = {UserDesktopFolder() + "/" + entryName, UserMenuFolder() + "/Tarnwick Software/" + entryName,
                         UserMenuFolder() + "/Tarnwick Software/" + remindersEntry,
                         AutostartFolder() + "/" + remindersEntry};
  const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
  for (const QString& entry : entries) {
    ASSERT_TRUE(QFile::exists(entry)) << entry.toStdString();
    EXPECT_TRUE(ReadText(entry).contains("\nIcon=acrefield\n")) << entry.toStdString();
    if (validator.isEmpty()) continue;
    QProcess check;
    check.start(validator, {entry});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << entry.toStdString() << check.readAllStandardOutput().toStdString();
  }
  QDirIterator menu(UserMenuFolder(), {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
  QStringList menuEntries;
  while (menu.hasNext()) menuEntries << QFileInfo(menu.next()).fileName();
  menuEntries.sort();
  EXPECT_EQ(menuEntries, QStringList({remindersEntry, entryName}));
  // An update finds the menu entry in the group, so it keeps the start-menu box ticked.
  EXPECT_TRUE(DesktopEntryInMenu("Acrefield Manager", "Tarnwick Software"));
  const QString icon = UserIconFolder() + "/hicolor/scalable/apps/acrefield.svg";
  EXPECT_TRUE(QFileInfo(icon).isFile());
  EXPECT_TRUE(ReadText(entries[3]).contains("Exec=\"" + folder + "/AFReminders\""));
  // The manifest.
  const IniFile manifest = *IniFile::Load(InstallManifestPath("Acrefield Manager"));
  EXPECT_EQ(manifest.Value("Uninstall", "InstallLocation"), folder);
  EXPECT_EQ(manifest.Value("Uninstall", "DBVersion"), "0025");
  EXPECT_EQ(manifest.Value("Uninstall", "DisplayVersion"), "1.14");
  EXPECT_EQ(manifest.Value("Uninstall", "VersionMinor"), "14");
  EXPECT_EQ(manifest.Value("Uninstall", "UninstallString"), folder + "/AFInstall /CTL=AFUninst.INS");

  // A second install appends to both lists.
  const int listed = int(ReadUninstallList(folder + "/Uninstall.lst").size());
  const int entryLines = int(ReadUninstallList(folder + "/Uninstall.scu").size());
  WizardContext again;
  ASSERT_EQ(PrepareWizard(again, CopyOfSetupFolder() + "AFInstall", {}, QLocale::c()).status, 0);
  again.installFolder = folder;
  again.desktopShortcut = again.startMenuShortcut = 1;
  Install(again);
  EXPECT_EQ(ReadUninstallList(folder + "/Uninstall.lst").size(), 2 * listed);
  EXPECT_EQ(ReadUninstallList(folder + "/Uninstall.scu").size(), 2 * entryLines);

  // The user's farm stays; a list line pointing outside is left alone.
  WriteBytes(folder + "/Databases/My Farm.db", "farm");
  const QString outside = TestHome() + "/keep.desktop";
  WriteBytes(outside, "x");
  {
    QFile list;
    ASSERT_TRUE(OpenUninstallList(folder + "/Uninstall.scu", list));
    ASSERT_TRUE(AppendListLine(list, outside));
    ASSERT_TRUE(AppendListLine(list, UserMenuFolder() + "/../../../keep.desktop"));
  }
  WizardContext remover;
  ASSERT_EQ(PrepareWizard(remover, folder + "/AFInstall", "/CTL=AFUninst.INS", QLocale::c()).status, 0);
  remover.installFolder = folder;
  const QStringList removal = Uninstall(remover);
  EXPECT_EQ(removal.at(removal.size() - 2), "The program was removed successfully.") << removal.join('\n').toStdString();
  EXPECT_TRUE(removal.join('\n').contains(outside + " is outside the folders"));
  EXPECT_TRUE(QFile::exists(outside));
  for (const QString& entry : entries) EXPECT_FALSE(QFile::exists(entry)) << entry.toStdString();
  EXPECT_FALSE(QFile::exists(UserMenuFolder() + "/Tarnwick Software"));
  EXPECT_FALSE(QFile::exists(icon));
  EXPECT_FALSE(QFile::exists(InstallManifestPath("Acrefield Manager")));
  EXPECT_FALSE(QFile::exists(folder + "/Acrefield"));
  // The wizard and its libraries went too, before the record.
  EXPECT_FALSE(QFile::exists(folder + "/AFInstall"));
  EXPECT_FALSE(QFile::exists(folder + "/libTWACMisc.so"));
  EXPECT_FALSE(QFile::exists(folder + "/AFUninst.INS"));
  EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList({"Databases"}));
  EXPECT_TRUE(QFile::exists(folder + "/Databases/My Farm.db"));
}

// An uninstall that stops part-way (the wizard killed, a file that cannot go) can be run
// again: the wizard still starts from the install folder, and the record and the lists
// stay until everything is gone.
TEST(InstallSteps, UnfinishedUninstallCanRunAgain) {
  WizardContext context;
  ASSERT_EQ(PrepareWizard(context, CopyOfSetupFolder() + "AFInstall", {}, QLocale::c()).status, 0);
  const QString folder = TestHome() + "/programs/Acrefield Manager";
  context.installFolder = folder;
  Install(context);
  // A file of the list that cannot be deleted: a folder with something in it.
  WriteBytes(folder + "/blocker/inside.txt", "x");
  {
    QFile list;
    ASSERT_TRUE(OpenUninstallList(folder + "/Uninstall.lst", list));
    ASSERT_TRUE(AppendListLine(list, "blocker"));
  }

  // Killed once the program files were deleted: the rest of the run never happens.
  struct Killed {};
  {
    WizardContext remover;
    ASSERT_EQ(PrepareWizard(remover, folder + "/AFInstall", "/CTL=AFUninst.INS", QLocale::c()).status, 0);
    remover.installFolder = folder;
    InstallSink sink;
    sink.log = [](const QString& line) {
      if (line == "Removing the installation record") throw Killed{};
    };
    EXPECT_THROW(RunUninstall(remover, sink), Killed);
  }
  EXPECT_FALSE(QFile::exists(folder + "/Acrefield"));
  QProcess wizard;
  wizard.start(folder + "/AFInstall", {"--version"});
  ASSERT_TRUE(wizard.waitForFinished(60000));
  EXPECT_EQ(wizard.exitCode(), 0) << wizard.readAllStandardError().toStdString();

  // Run again: the blocker fails it, so the record, the lists and the wizard stay.
  WizardContext second;
  ASSERT_EQ(PrepareWizard(second, folder + "/AFInstall", "/CTL=AFUninst.INS", QLocale::c()).status, 0);
  second.installFolder = folder;
  QStringList log = Uninstall(second);
  EXPECT_EQ(second.failed.load(), 1);
  EXPECT_TRUE(log.contains(
      "The installation record is kept, so that the removal can be run again once the cause is mended."));
  EXPECT_EQ(log.at(log.size() - 2), "The program could not be removed completely.");
  EXPECT_TRUE(QFile::exists(InstallManifestPath("Acrefield Manager")));
  EXPECT_TRUE(QFile::exists(folder + "/Uninstall.lst"));
  EXPECT_TRUE(QFile::exists(folder + "/Uninstall.scu"));
  {
    // Closing the wizard after the failed removal leaves it in place.
    second.currentPage = kPageFinish;
    WizardFrameDlg frame(second);
    frame.show();
    Press(frame, WizardFrameDlg::kCancelId);
  }
  EXPECT_TRUE(QFile::exists(folder + "/AFInstall"));
  EXPECT_TRUE(QFile::exists(folder + "/AFUninst.INS"));

  // With the cause mended the third run finishes the job.
  ASSERT_TRUE(QDir(folder + "/blocker").removeRecursively());
  WizardContext third;
  ASSERT_EQ(PrepareWizard(third, folder + "/AFInstall", "/CTL=AFUninst.INS", QLocale::c()).status, 0);
  third.installFolder = folder;
  log = Uninstall(third);
  EXPECT_EQ(log.at(log.size() - 2), "The program was removed successfully.") << log.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(InstallManifestPath("Acrefield Manager")));
  EXPECT_FALSE(QFile::exists(folder));
}

// The removal speaks of removing: its own texts, not those of the install.
TEST(InstallSteps, UninstallTextsSpeakOfRemoving) {
  WizardContext remover;
  ASSERT_EQ(PrepareWizard(remover, BuildFolder() + "AFInstall", "/CTL=AFUninst.INS",
                          QLocale(QLocale::English, QLocale::UnitedStates))
                .status,
            0);
  for (const char* key : {"Title", "Welcome1", "Welcome2", "FinishMsg", "FinishStartup"}) {
    const QString text = WizardText(remover, key, {"Acrefield Manager", "1.14"});
    EXPECT_TRUE(text.contains("remov", Qt::CaseInsensitive) || text.contains("no longer")) << key << ": " << text.toStdString();
    EXPECT_FALSE(text.contains("install", Qt::CaseInsensitive)) << key << ": " << text.toStdString();
  }
  remover.currentPage = kPageWelcome;
  WizardFrameDlg frame(remover);
  frame.show();
  Settle();
  SaveScreenshot(frame, "install-uninstall-welcome");
}

TEST(InstallSteps, MissingFilesAreNeitherCopiedNorListed) {
  WizardFolder wizard;
  wizard.writeFiles("Icon=icon.svg\n", "[Desktop_Files]\nthere.txt\nmissing.txt\nicon.svg\n../escape.txt\n"
                                      "[Desktop_Uninstall]\nUninstallParm=U.INS\n");
  wizard.write("there.txt", "x");
  WizardContext context;
  wizard.prepare(context);
  context.installFolder = TestHome() + "/dest";
  const QStringList log = Install(context);
  EXPECT_EQ(ReadUninstallList(context.installFolder + "/Uninstall.lst"), QStringList({"there.txt"}));
  // A name that leaves the folder is logged; a file that is simply missing is not. The
  // entries' icon, missing too, is logged as missing, not as a refused name.
  EXPECT_TRUE(log.contains("Refused ../escape.txt."));
  EXPECT_FALSE(log.join('\n').contains("missing.txt"));
  EXPECT_TRUE(log.contains("No icon icon.svg.")) << log.join('\n').toStdString();
  EXPECT_FALSE(log.contains("Refused icon.svg."));
  EXPECT_TRUE(QFile::exists(context.installFolder + "/there.txt"));
  EXPECT_FALSE(QFile::exists(context.installFolder + "/missing.txt"));
}

// Copies, entry and record writes that a crash ended before their commit leave scratch
// files in the folders the wizard writes to; the next install or removal clears them
// there, and nothing else.
TEST(InstallSteps, InstallAndRemovalClearScratchOfKilledWritesFromTheirFolders) {
  WizardFolder wizard;
  wizard.writeFiles("Publisher=TWK Farms\n",
                    "[Desktop_Files]\nthere.txt\nsub/in.txt\n[Desktop_Uninstall]\nUninstallParm=U.INS\n");
  wizard.write("there.txt", "x");
  wizard.write("sub/in.txt", "x");
  WizardContext context;
  wizard.prepare(context);
  context.installFolder = TestHome() + "/dest";
  const QString group = UserMenuFolder() + "/TWK Farms";
  const QStringList folders = {UserDesktopFolder(), AutostartFolder(), UserMenuFolder(),
                               group, group + "/Acrefield Manager (Help)", context.installFolder,
                               context.installFolder + "/sub", IconThemeAppsFolder("a.svg"), IconThemeAppsFolder("a.png"),
                               QFileInfo(InstallManifestPath(context.product)).absolutePath()};
  using Run = bool (*)(WizardContext&, const InstallSink&);
  for (const Run run : {Run(RunInstall), Run(RunUninstall)}) {
    QStringList stale, kept;
    for (const QString& folder : folders) {
      SCOPED_TRACE(folder.toStdString());
      stale << LeaveKilledWholeFileWrite(folder + "/acrefield-manager.desktop");
      kept << LeaveKilledWholeFileWrite(folder + "/acrefield-manager.desktop");  // a write may still be using it
      ASSERT_FALSE(stale.back().isEmpty());
      ASSERT_FALSE(kept.back().isEmpty());
      ASSERT_TRUE(MakeAbandoned(stale.back()));
    }
    // Old, but elsewhere or of another name.
    for (const QString& path : {LeaveKilledWholeFileWrite(TestHome() + "/Documents/letter.txt"),
                                UserDesktopFolder() + "/notes.txt"}) {
      if (!QFileInfo::exists(path)) WriteBytes(path, "kept");
      ASSERT_TRUE(MakeAbandoned(path));
      kept << path;
    }
    InstallSink sink;
    run(context, sink);
    for (const QString& path : stale) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept) QFile::remove(path);
  }
}

TEST(InstallSteps, UnwritableListFailsTheInstall) {
  WizardFolder wizard;
  wizard.writeFiles({}, "[Desktop_Files]\nthere.txt\n");
  wizard.write("there.txt", "x");
  WizardContext context;
  wizard.prepare(context);
  context.installFolder = TestHome() + "/dest";
  QDir().mkpath(context.installFolder + "/Uninstall.lst");  // a folder where the list belongs
  QStringList log;
  InstallSink sink;
  sink.log = [&](const QString& line) { log << line; };
  EXPECT_FALSE(RunInstall(context, sink));
  EXPECT_EQ(context.failed.load(), 1);
  EXPECT_EQ(log.at(log.size() - 2), "Not installed.");
  EXPECT_TRUE(log.contains("List " + context.installFolder + "/Uninstall.lst not written."));
  EXPECT_FALSE(QFile::exists(context.installFolder + "/there.txt"));
}

// The installation record cannot take its place (a folder of its name): the install
// goes through, and the log names the system's reason on the line after the failure.
TEST(InstallSteps, AnUnwrittenRecordIsLoggedWithTheSystemsReason) {
  WizardFolder wizard;
  wizard.writeFiles({}, "[Desktop_Files]\nthere.txt\n[Desktop_Uninstall]\nUninstallParm=AFUninst.INS\n");
  wizard.write("there.txt", "x");
  WizardContext context;
  wizard.prepare(context);
  context.installFolder = TestHome() + "/dest";
  const QString record = InstallManifestPath(context.product);
  QDir().mkpath(record);
  QStringList log;
  InstallSink sink;
  sink.log = [&](const QString& line) { log << line; };
  EXPECT_TRUE(RunInstall(context, sink)) << log.join('\n').toStdString();
  QDir(record).removeRecursively();
  const qsizetype failure = log.indexOf("Record not written.");
  ASSERT_GE(failure, 0) << log.join('\n').toStdString();
  ASSERT_LT(failure + 1, log.size());
  EXPECT_EQ(log.at(failure + 1).toStdString(), SystemErrorText(EISDIR).toStdString());
}

// The setup folder loses its files part way through the copy (a medium taken out, the
// folder cleaned meanwhile): the install fails where the first file is gone, and the
// list keeps every name put in place so far for the removal. The record names the
// removal only once the removal's own files (the wizard, its libraries, the uninstall
// control and translation files) are in place: before, it could not start.
TEST(InstallSteps, SetupFolderEmptiedDuringTheCopyFailsTheInstall) {
  const QString setup = CopyOfSetupFolder();
  WizardContext context;
  ASSERT_EQ(PrepareWizard(context, setup + "AFInstall", {}, QLocale(QLocale::English, QLocale::UnitedStates)).status, 0);
  context.installFolder = TestHome() + "/programs/Acrefield Manager";
  const QStringList listed = context.control.SectionLines("Desktop_Files");
  const struct {
    const char* what;
    int copied;  // the files in place when the setup folder empties
    bool record;
  } cases[] = {
      {"the removal's files not in place yet", 3, false},
      {"the removal's files in place", int(listed.indexOf("AFUninst.LNG")) + 1, true},
  };
  ASSERT_GT(cases[1].copied, 4);
  ASSERT_LT(cases[1].copied, listed.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(context.installFolder).removeRecursively();
    QFile::remove(InstallManifestPath("Acrefield Manager"));
    const QString source = CopyOfSetupFolder();
    context.wizardFolder = source;
    int copied = 0;
    QStringList log;
    std::vector<int> percents;
    InstallSink sink;
    sink.log = [&log](const QString& line) { log << line; };
    sink.progress = [&percents](int percent) { percents.push_back(percent); };
    sink.copyFile = [&](const QString& name) {
      const int error = CopyInFolder(context.wizardFolder, context.installFolder, name);
      if (++copied == c.copied) {
        for (const QString& file : QDir(source).entryList(QDir::Files)) EXPECT_TRUE(QFile::remove(source + file));
      }
      return error;
    };
    EXPECT_FALSE(RunInstall(context, sink));
    EXPECT_EQ(context.failed.load(), 1);
    EXPECT_EQ(log.at(log.size() - 2), "The installation did not complete.") << log.join('\n').toStdString();
    const qsizetype error = log.indexOf("A file could not be copied.");
    ASSERT_GT(error, 0) << log.join('\n').toStdString();
    EXPECT_EQ(log.at(error - 1), listed[c.copied]);
    EXPECT_FALSE(log.join('\n').contains("symbolic link"));
    // The bar stops at the files in place.
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100 - (listed.size() - c.copied) * 100 / listed.size());
    EXPECT_EQ(ReadUninstallList(context.installFolder + "/Uninstall.lst"), listed.mid(0, c.copied + 1));
    for (int i = 0; i <= c.copied; ++i)
      EXPECT_EQ(QFileInfo(context.installFolder + "/" + listed[i]).isFile(), i < c.copied) << listed[i].toStdString();
    EXPECT_EQ(QFileInfo::exists(InstallManifestPath("Acrefield Manager")), c.record);
    if (c.record) {
      EXPECT_EQ(ReadExistingInstall(InstallManifestPath("Acrefield Manager")).folder, context.installFolder);
    }
  }
}

// A file that is busy asks Retry or Cancel: Retry puts it in place, Cancel fails the
// install.
TEST(InstallSteps, BusyFileAsksRetryOrCancel) {
  UiScript script;
  for (const int answer : {IDRETRY, IDCANCEL}) {
    WizardFolder wizard;
    wizard.writeFiles({}, "[Desktop_Files]\nthere.txt\n");
    wizard.write("there.txt", "x");
    WizardContext context;
    wizard.prepare(context);
    context.installFolder = TestHome() + (answer == IDRETRY ? "/retry" : "/cancel");
    int attempts = 0;
    InstallSink sink;
    sink.copyFile = [&attempts, &context](const QString& name) {
      return ++attempts == 1 ? ETXTBSY : CopyInFolder(context.wizardFolder, context.installFolder, name);
    };
    sink.retryBusy = [&context](const QString&) { return AskRetryBusyFile(context, false); };
    script.planAnswer(answer);
    EXPECT_EQ(RunInstall(context, sink), answer == IDRETRY);
    EXPECT_EQ(attempts, answer == IDRETRY ? 2 : 1);
    EXPECT_EQ(QFile::exists(context.installFolder + "/there.txt"), answer == IDRETRY);
  }
  ASSERT_EQ(script.boxes().size(), 2u);
  for (const MessageBoxCall& box : script.boxes()) {
    EXPECT_EQ(box.flags, unsigned(MB_ICONERROR | MB_RETRYCANCEL));
    EXPECT_EQ(box.text, "A file of Acrefield Manager is in use.");
  }
}

// An install onto a file system that does not change modes (a network share), with the
// menu there too: a file arrives as it was made when its owner has what the file needs.
// A program the share does not let its owner run fails the install, and the log names
// the system's reason.
TEST(InstallSteps, AShareThatChangesNoModesTakesWhatItsOwnerCanUse) {
  const QString share = RefusedModesFolder();
  if (share.isEmpty()) return RunCaseWithModesRefused(TestHome() + "/share");
  WizardFolder wizard;
  wizard.writeFiles("Publisher=Tarnwick Software\n",
                    "[Desktop_Files]\nreadme.txt\nfarmtool\n[Desktop_Shortcuts]\n1=|Guide|GuideTarget\n");
  wizard.write("readme.txt", "read me");
  wizard.write("farmtool", "#!/bin/sh\n");
  ASSERT_TRUE(QFile::setPermissions(wizard.path("farmtool"), QFile::permissions(wizard.path("farmtool")) |
                                                                 QFileDevice::ExeOwner | QFileDevice::ExeUser));
  constexpr int kAsAsked = -1;
  const struct {
    const char* what;
    const char* folder;
    int shown;  // the mode the share gives every new file
    bool installed;
    bool runnableEntry;  // one that cannot be made runnable is logged; the install goes on
  } cases[] = {
      {"files made as asked", "/as-asked", kAsAsked, true, false},
      {"every file shown 0644", "/not-runnable", 0644, false, false},
      {"every file shown 0755", "/runnable", 0755, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ScopedModeOfNewFiles> shown;
    if (c.shown != kAsAsked) shown.emplace(mode_t(c.shown));
    const QString data = share + c.folder + "-data";
    const ScopedEnv dataHome("XDG_DATA_HOME", &data);
    WizardContext context;
    wizard.prepare(context);
    context.installFolder = share + c.folder;
    QStringList log;
    InstallSink sink;
    sink.log = [&log](const QString& line) { log << line; };
    EXPECT_EQ(RunInstall(context, sink), c.installed) << log.join('\n').toStdString();
    EXPECT_EQ(ReadText(context.installFolder + "/readme.txt"), "read me");
    EXPECT_EQ(QFileInfo(context.installFolder + "/farmtool").isExecutable(), c.installed);
    if (!c.installed) {
      // The program's name, the failure's line, then the reason.
      const qsizetype program = log.indexOf("farmtool");
      ASSERT_GE(program, 0) << log.join('\n').toStdString();
      EXPECT_EQ(log.value(program + 2), SystemErrorText(EOPNOTSUPP)) << log.join('\n').toStdString();
    }
    EXPECT_EQ(QFileInfo(UserMenuFolder() + "/Tarnwick Software/guide.desktop").isExecutable(), c.runnableEntry);
  }
}

// The install asks a running reminders program to end over its socket, and waits for it,
// before it puts files in place.
TEST(InstallSteps, RunningRemindersProgramIsAskedToEndFirst) {
  WizardFolder wizard;
  wizard.writeFiles({}, "[Desktop_Files]\nthere.txt\n");
  wizard.write("there.txt", "x");
  WizardContext context;
  wizard.prepare(context);
  context.installFolder = TestHome() + "/dest";
  context.shortcutSF = "AFReminders";
  auto* running = new SingleInstance(QString::fromLatin1(kRemindersInstanceName));
  ASSERT_FALSE(running->handOverToRunningCopy());
  std::atomic<bool> copiedWhileRunning{false};
  bool asked = false;
  QObject::connect(running, &SingleInstance::quitRequested, running, [&asked, running] {
    asked = true;
    running->deleteLater();
  });
  InstallSink sink;
  sink.copyFile = [&copiedWhileRunning, &context](const QString& name) {
    for (const QString& socket : SingleInstance::SocketPaths(QString::fromLatin1(kRemindersInstanceName)))
      if (QFile::exists(socket)) copiedWhileRunning = true;
    return CopyInFolder(context.wizardFolder, context.installFolder, name);
  };
  std::atomic<bool> done{false};
  bool installed = false;
  std::thread worker([&] {
    installed = RunInstall(context, sink);
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
  worker.join();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(installed);
  EXPECT_FALSE(copiedWhileRunning.load());
}

class InstallPageTest : public testing::Test {
 protected:
  void open(const QByteArray& control) {
    wizard_.writeFiles("Install=Y\nLaunch=Y\n" + control, "[Desktop_Files]\nthere.txt\n");
    wizard_.write("there.txt", "x");
    wizard_.prepare(context_);
    // The install refuses while the user runs the shortcut's program from the install
    // folder; these tests watch a name of their own.
    context_.shortcut = program_;
    context_.installFolder = TestHome() + "/dest";
    context_.currentPage = kPageInstall;
    frame_ = std::make_unique<WizardFrameDlg>(context_);
    frame_->show();
    Settle();
  }
  QPushButton* button(int id) { return Control<QPushButton>(*frame_, id); }
  void waitForNext() {
    for (int i = 0; i < 500 && !button(WizardFrameDlg::kNextId)->isEnabled(); ++i) QTest::qWait(10);
    Settle();
  }

  // At most 15 characters: the kernel keeps no more of a process's name.
  const QString program_ = QStringLiteral("AcreT%1").arg(QCoreApplication::applicationPid());
  WizardFolder wizard_;
  WizardContext context_;
  std::unique_ptr<WizardFrameDlg> frame_;
};

TEST_F(InstallPageTest, InstallsThenOffersTheProgramOnTheFinishPage) {
  open({});
  context_.cleanSourceOnExit = 1;  // installed from elsewhere: the sources go at the end
  EXPECT_EQ(button(WizardFrameDlg::kNextId)->text(), "Install");
  Press(*frame_, WizardFrameDlg::kNextId);
  waitForNext();
  auto* log = DialogLayout::Of(frame_->currentPage())->control<QPlainTextEdit>(InstallPage::kLogId);
  EXPECT_TRUE(log->toPlainText().startsWith("Folder: " + context_.installFolder + "\n"));
  EXPECT_TRUE(log->toPlainText().contains("\nthere.txt\n"));
  EXPECT_TRUE(log->toPlainText().contains("\nInstalled.\n"));
  EXPECT_FALSE(button(WizardFrameDlg::kBackId)->isEnabled());
  EXPECT_FALSE(button(WizardFrameDlg::kCancelId)->isEnabled());
  SaveScreenshot(*frame_, "install-install-page");
  Press(*frame_, WizardFrameDlg::kNextId);
  ASSERT_EQ(context_.currentPage, kPageFinish);
  auto* launch = DialogLayout::Of(frame_->currentPage())->control<QCheckBox>(1027);
  EXPECT_TRUE(launch->isVisible());
  EXPECT_TRUE(launch->isChecked());
  launch->setChecked(false);  // unticked: closing starts nothing
  SaveScreenshot(*frame_, "install-finish-page-launch");
  Press(*frame_, WizardFrameDlg::kCancelId);
  EXPECT_EQ(frame_->result(), WizardFrameDlg::kResultClosed);
  EXPECT_FALSE(QFile::exists(wizard_.path("there.txt")));
  EXPECT_TRUE(QFile::exists(context_.installFolder + "/there.txt"));
}

TEST_F(InstallPageTest, RunningProgramStopsTheInstall) {
  QDir().mkpath(TestHome() + "/dest");
  const QString copy = TestHome() + "/dest/" + program_;
  ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), copy));
  QProcess running;
  running.start(copy, {"30"});
  ASSERT_TRUE(running.waitForStarted());
  open({});
  std::vector<MessageBoxCall> boxes;
  SetMessageBoxHook([&](const MessageBoxCall& call) {
    boxes.push_back(call);
    return IDOK;
  });
  Press(*frame_, WizardFrameDlg::kNextId);
  SetMessageBoxHook(nullptr);
  running.kill();
  running.waitForFinished();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, MB_ICONWARNING);
  EXPECT_EQ(context_.workerStarted.load(), 0);
  EXPECT_FALSE(QFile::exists(context_.installFolder + "/there.txt"));
}

TEST_F(InstallPageTest, UninstallPageWithoutAnInstallationLeavesOnlyCancel) {
  wizard_.writeFiles("Uninstall=Y\n");
  wizard_.prepare(context_);
  context_.currentPage = kPageUninstall;
  frame_ = std::make_unique<WizardFrameDlg>(context_);
  frame_->show();
  Settle();
  auto* log = DialogLayout::Of(frame_->currentPage())->control<QPlainTextEdit>(InstallPage::kLogId);
  EXPECT_EQ(log->toPlainText(), "Acrefield Manager is not installed.");
  EXPECT_FALSE(button(WizardFrameDlg::kNextId)->isEnabled());
  EXPECT_TRUE(button(WizardFrameDlg::kCancelId)->isEnabled());
  SaveScreenshot(*frame_, "install-uninstall-page");
}

}  // namespace
