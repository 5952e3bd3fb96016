// Runs of the wizard ended by a kill (SIGKILL) part way, as a crash or a power cut ends
// them: a write killed at its scratch step leaves nothing once the next install or
// removal has run, and a removal killed at any of its steps can be run again to the end.
#include "core/files/FileNames.h"
#include "core/files/IniFile.h"
#include "core/files/WholeFile.h"
#include "install/DesktopEntries.h"
#include "install/InstallLocation.h"
#include "install/InstallSteps.h"
#include "install/UninstallSteps.h"
#include "install/WizardStart.h"
#include "support/ProcessLimits.h"
#include "support/ScratchLeftovers.h"
#include "support/StopAtFile.h"
#include "support/TestEnv.h"
#include "tests/install/WizardFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <cerrno>
#include <optional>

#include <gtest/gtest.h>

namespace {

const QString kProduct = QStringLiteral("Acrefield Manager");

QString SourceFolder() { return WorkingHome() + "/wizard"; }
QString InstallFolder() { return WorkingHome() + "/programs/Acrefield Manager"; }
QString Farm() { return InstallFolder() + "/Databases/My Farm.db"; }
QString RecordFolder() { return QFileInfo(InstallManifestPath(kProduct)).absolutePath(); }

// A setup with the parts of a real one: programs, the wizard with its library, control
// and translation files, a file in a sub-folder, the entries' icon, desktop and menu
// entries in the publisher's group, the reminders' autostart entry and the record. With
// `realWizard` the wizard is the build's own program with both libraries it loads.
void MakeSetup(bool realWizard = false) {
  const QByteArray control =
      "[Desktop_Control]\nProduct=Acrefield Manager\nShortcut=Acrefield\nPublisher=Tarnwick Software\n"
      "ProductSF=Acrefield Manager Reminders\nShortcutSF=AFReminders\nIcon=acrefield.svg\n";
  WriteBytes(SourceFolder() + "/AFInstall.INS", control + "Translate=AFInstall.LNG\n"
                                                         "[Desktop_Uninstall]\nUninstallParm=U.INS\n"
                                                         "[Desktop_Files]\nAcrefield\nAFInstall\nlibTWACMisc.so\n" +
                                                         (realWizard ? "libTWACODBC.so\n" : "") +
                                                         "U.INS\nU.LNG\nacrefield.svg\nsub/deep/guide.txt\n");
  WriteBytes(SourceFolder() + "/U.INS", control + "Translate=U.LNG\nUninstall=Y\n[Desktop_Uninstall]\nUninstallParm=U.INS\n");
  for (const char* translation : {"/AFInstall.LNG", "/U.LNG"}) WriteBytes(SourceFolder() + translation, kTestTranslation);
  WriteBytes(SourceFolder() + "/Acrefield", QByteArray(300000, 'p'));
  WriteBytes(SourceFolder() + "/AFInstall", "wizard");
  WriteBytes(SourceFolder() + "/libTWACMisc.so", "library");
  WriteBytes(SourceFolder() + "/acrefield.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  WriteBytes(SourceFolder() + "/sub/deep/guide.txt", "guide");
  if (realWizard)
    for (const QString name : {"AFInstall", "libTWACMisc.so", "libTWACODBC.so"}) {
      QFile::remove(SourceFolder() + "/" + name);
      ASSERT_TRUE(QFile::copy(BuiltProgramPath(name), SourceFolder() + "/" + name)) << name.toStdString();
    }
}

QStringList Install() {
  WizardContext context;
  QStringList log;
  const WizardStartResult start = PrepareWizard(context, SourceFolder() + "/AFInstall", {}, QLocale::c());
  EXPECT_EQ(start.status, 0) << start.message.toStdString();
  context.installFolder = InstallFolder();
  context.desktopShortcut = context.startMenuShortcut = 1;
  InstallSink sink;
  sink.log = [&log](const QString& line) { log << line; };
  EXPECT_TRUE(RunInstall(context, sink)) << log.join('\n').toStdString();
  return log;
}

// The command the installation record's UninstallString names, as a user starts it: the
// program, and its options after the blank before "/CTL=".
struct RecordedCommand {
  QString program;
  QString options;
};
RecordedCommand UninstallCommand() {
  const std::optional<IniFile> record = IniFile::Load(InstallManifestPath(kProduct));
  if (!record) return {};
  const QString command = record->Value("Uninstall", "UninstallString");
  const qsizetype options = command.lastIndexOf(" /CTL=");
  return {command.left(options), command.mid(options + 1)};
}

// The removal as the record's command starts it: the wizard it names, with the
// libraries it loads from beside it, and the uninstall control file.
QStringList Remove(bool done = true) {
  WizardContext context;
  QStringList log;
  const RecordedCommand command = UninstallCommand();
  EXPECT_TRUE(QFileInfo(command.program).isFile()) << command.program.toStdString();
  EXPECT_TRUE(QFileInfo(QFileInfo(command.program).absolutePath() + "/libTWACMisc.so").isFile())
      << command.program.toStdString();
  const WizardStartResult start = PrepareWizard(context, command.program, command.options, QLocale::c());
  EXPECT_EQ(start.status, 0) << start.message.toStdString();
  if (start.status != 0) return log;
  context.installFolder = ReadExistingInstall(InstallManifestPath(kProduct)).folder;
  EXPECT_EQ(context.installFolder, InstallFolder());
  InstallSink sink;
  sink.log = [&log](const QString& line) { log << line; };
  EXPECT_EQ(RunUninstall(context, sink), done) << log.join('\n').toStdString();
  return log;
}

// The part a killed copy plays.
void RunRole(const QString& role) {
  if (role == "install") Install();
  if (role == "remove") Remove();
}

// Every file under the home the wizard works in (the copies' own homes aside), by its
// path there.
QStringList FilesBelowHome() {
  const QString home = WorkingHome();
  QStringList files;
  QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = QDir(home).relativeFilePath(it.next());
    if (!path.startsWith(".copy-tmp/") && !path.startsWith("wizard/")) files << path;
  }
  files.sort();
  return files;
}

QStringList ScratchFilesBelowHome() {
  QStringList scratch;
  for (const QString& path : FilesBelowHome())
    if (IsWholeFileScratchName(QFileInfo(path).fileName()) || path.endsWith(".afnew")) scratch << path;
  return scratch;
}

QString Relative(const QString& path) { return QDir(WorkingHome()).relativeFilePath(path); }

// Each write of an install killed with its scratch file in place: after the next install,
// or after a removal, no scratch file of it is left, while a scratch file of a write that
// is still running and the user's own files named like scratch files stay.
TEST(KilledWizard, WritesKilledAtTheirScratchStepLeaveNoScratchAfterTheNextRun) {
  if (IsStoppedCopy()) return RunRole(ChildRole());
  MakeSetup();
  const struct {
    const char* writer;
    QString target;
  } writers[] = {
      {"program copy", InstallFolder() + "/Acrefield"},
      {"copy in a sub-folder", InstallFolder() + "/sub/deep/guide.txt"},
      {"icon in the theme", IconThemeAppsFolder("acrefield.svg") + "/acrefield.svg"},
      {"menu entry", UserMenuFolder() + "/Tarnwick Software/" + DesktopEntryFileName(kProduct)},
      {"installation record", InstallManifestPath(kProduct)},
  };
  for (const auto& w : writers) {
    for (const bool removal : {false, true}) {
      SCOPED_TRACE(std::string(w.writer) + (removal ? ", then the removal" : ", then the install"));
      Install();
      WriteBytes(Farm(), "farm");
      ASSERT_TRUE(KillCopyAt(QFileInfo(QFileInfo(w.target).absolutePath()).canonicalFilePath() + "/" +
                                 QFileInfo(w.target).fileName(),
                             "install"));
      const QStringList left = ScratchFilesBelowHome();
      ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
      EXPECT_EQ(QFileInfo(left[0]).path(), QFileInfo(Relative(w.target)).path());
      EXPECT_TRUE(IsWholeFileScratchName(QFileInfo(left[0]).fileName())) << left[0].toStdString();
      ASSERT_TRUE(MakeAbandoned(WorkingHome() + "/" + left[0]));
      // A write going on beside it, and the user's files.
      const QString running = LeaveKilledWholeFileWrite(InstallFolder() + "/Acrefield");
      ASSERT_FALSE(running.isEmpty());
      const QStringList kept = {Relative(running), Relative(InstallFolder() + "/Acrefield.afnew.txt"),
                                Relative(InstallFolder() + "/notes.part-1"), Relative(Farm())};
      for (const QString& user : {kept[1], kept[2]}) {
        WriteBytes(WorkingHome() + "/" + user, "mine");
        ASSERT_TRUE(MakeAbandoned(WorkingHome() + "/" + user));
      }

      if (removal) {
        const QStringList log = Remove();
        EXPECT_EQ(log.value(log.size() - 2), "Removed.") << log.join('\n').toStdString();
        QStringList expected = kept;
        expected.sort();
        EXPECT_EQ(FilesBelowHome(), expected);
      } else {
        Install();
        EXPECT_EQ(ScratchFilesBelowHome(), QStringList({kept[0]}));
        for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(WorkingHome() + "/" + path)) << path.toStdString();
        Remove();
      }
      for (const QString& path : kept) QFile::remove(WorkingHome() + "/" + path);
    }
  }
}

// What a removal ended after its record went leaves: the files of its copy of the
// wizard, in a folder beside the record that carries the scratch mark.
QStringList RemovalCopyFolders() {
  QStringList folders;
  for (const QString& name : QDir(RecordFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
    if (IsWholeFileScratchName(name)) folders << RecordFolder() + "/" + name;
  return folders;
}

// Sets the scratch files and folders beside the record, and the folders' files, back in
// time, as a run that comes long after the kill finds them.
void AgeScratchBesideTheRecord() {
  for (const QString& name : QDir(RecordFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (!IsWholeFileScratchName(name)) continue;
    const QString path = RecordFolder() + "/" + name;
    for (const QString& file : QDir(path).entryList(QDir::Files | QDir::Hidden)) MakeAbandoned(path + "/" + file);
    MakeAbandoned(path);
  }
}

// Nothing of the installation is left: the farm, in the install folder's Databases, and
// no record, removal copy or other file beside the records.
void ExpectOnlyTheFarmLeft() {
  EXPECT_EQ(FilesBelowHome().join('\n').toStdString(), Relative(Farm()).toStdString());
  EXPECT_FALSE(QFileInfo::exists(UserMenuFolder() + "/Tarnwick Software"));
  EXPECT_EQ(QDir(InstallFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString(),
            "Databases");
  EXPECT_EQ(QDir(RecordFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString(),
            "");
}

// A place to stop at: `name` in `folder`, whose links are resolved once it exists; a
// name with '*' is a pattern.
StopPlace PlaceIn(const QString& folder, const QString& name, int occurrence = 1) {
  return {QFileInfo(folder).canonicalFilePath() + "/" + name, occurrence, name.contains('*')};
}

// A removal killed at each of its steps (the autostart entry, the desktop and menu
// entries, the program files, the emptied folders, the entry list, the copy of the
// wizard beside the record and the record pointed at it, the wizard's own files, the
// file list, the install folder, the record) keeps its record and a wizard it names
// that starts, so that the removal can be run again by the record's command; that run
// goes to the end and leaves nothing but the farms. Killed after the record went, it
// leaves only its copy under the scratch mark, which the wizard's next run removes.
TEST(KilledWizard, RemovalKilledAtEachStepCanBeRunAgainToTheEnd) {
  if (IsStoppedCopy()) return RunRole(ChildRole());
  MakeSetup();
  const QString record = QFileInfo(InstallManifestPath(kProduct)).fileName();
  const QString copy = ".part-*/";
  const struct {
    const char* step;
    QString folder;
    QString name;
    int occurrence = 1;
    bool recordStays = true;
  } steps[] = {
      {"autostart entry", AutostartFolder(), DesktopEntryFileName("Acrefield Manager Reminders")},
      {"desktop entry", UserDesktopFolder(), DesktopEntryFileName(kProduct)},
      {"icon", IconThemeAppsFolder("acrefield.svg"), "acrefield.svg"},
      {"menu group", UserMenuFolder(), "Tarnwick Software"},
      {"program file", InstallFolder(), "Acrefield"},
      {"file in a sub-folder", InstallFolder() + "/sub/deep", "guide.txt"},
      {"emptied sub-folder", InstallFolder() + "/sub", "deep"},
      {"entry list", InstallFolder(), "Uninstall.scu"},
      {"copy of the library", RecordFolder(), copy + "libTWACMisc.so"},
      {"copy of the control file", RecordFolder(), copy + "U.INS"},
      {"copy of the translation file", RecordFolder(), copy + "U.LNG"},
      {"copy of the program", RecordFolder(), copy + "AFInstall"},
      {"record pointed at the copy", RecordFolder(), record},
      {"the wizard's program", InstallFolder(), "AFInstall"},
      {"the wizard's library", InstallFolder(), "libTWACMisc.so"},
      {"the wizard's control file", InstallFolder(), "U.INS"},
      {"the wizard's translation file", InstallFolder(), "U.LNG"},
      {"file list", InstallFolder(), "Uninstall.lst"},
      {"install folder", InstallFolder() + "/..", "Acrefield Manager"},
      {"record", RecordFolder(), record, 2},
      {"the copy's library", RecordFolder(), copy + "libTWACMisc.so", 2, false},
      {"the copy's control file", RecordFolder(), copy + "U.INS", 2, false},
      {"the copy's translation file", RecordFolder(), copy + "U.LNG", 2, false},
      {"the copy's program", RecordFolder(), copy + "AFInstall", 2, false},
      {"the copy's folder", RecordFolder(), ".part-*", 1, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    Install();
    WriteBytes(Farm(), "farm");
    ASSERT_TRUE(KillCopyAt(PlaceIn(s.folder, s.name, s.occurrence), "remove"));
    EXPECT_EQ(QFileInfo::exists(InstallManifestPath(kProduct)), s.recordStays);
    if (s.recordStays) {
      // Stopped before that step: what was to go is still there, and so is the record.
      EXPECT_TRUE(s.name.contains('*') || QFileInfo::exists(s.folder + "/" + s.name));
      // Run again long after the kill: the scratch it left beside the record is stale by
      // then, while the copy the record may name is kept.
      AgeScratchBesideTheRecord();
      const QStringList log = Remove();
      EXPECT_EQ(log.value(log.size() - 2), "Removed.") << log.join('\n').toStdString();
    } else {
      // All that is left of the installation is the copy's folder, which the wizard's
      // next run removes once it is stale.
      for (const QString& path : FilesBelowHome()) {
        EXPECT_TRUE(path == Relative(Farm()) || IsWholeFileScratchName(QFileInfo(QFileInfo(path).path()).fileName()))
            << path.toStdString();
      }
      ASSERT_EQ(RemovalCopyFolders().size(), 1);
      Install();
      EXPECT_EQ(RemovalCopyFolders().size(), 1) << "a fresh copy is kept";
      AgeScratchBesideTheRecord();
      Install();
      EXPECT_EQ(RemovalCopyFolders(), QStringList());
      Remove();
    }
    ExpectOnlyTheFarmLeft();
    QFile::remove(Farm());
  }
}

// An installation made again over a removal killed once the record named its copy of the
// wizard: the new record names the installed wizard and the copy goes at once; the next
// removal leaves nothing but the farms.
TEST(KilledWizard, InstallOverAKilledRemovalTakesItsCopyAway) {
  if (IsStoppedCopy()) return RunRole(ChildRole());
  MakeSetup();
  Install();
  WriteBytes(Farm(), "farm");
  ASSERT_TRUE(KillCopyAt(PlaceIn(InstallFolder(), "libTWACMisc.so"), "remove"));
  EXPECT_FALSE(QFileInfo::exists(InstallFolder() + "/AFInstall"));
  const QString copy = QFileInfo(UninstallCommand().program).absolutePath();
  ASSERT_EQ(RemovalCopyFolders(), QStringList({copy}));

  Install();
  EXPECT_EQ(UninstallCommand().program, InstallFolder() + "/AFInstall");
  EXPECT_EQ(UninstallCommand().options, "/CTL=U.INS");
  EXPECT_EQ(RemovalCopyFolders(), QStringList());
  const QStringList log = Remove();
  EXPECT_EQ(log.value(log.size() - 2), "Removed.") << log.join('\n').toStdString();
  ExpectOnlyTheFarmLeft();
}

// With the build's own wizard: while its files in the install folder go, and up to the
// moment the record goes, the program the record names starts, finding the libraries it
// loads beside it.
TEST(KilledWizard, TheWizardTheRecordNamesStartsUntilTheRecordGoes) {
  if (IsStoppedCopy()) return RunRole(ChildRole());
  MakeSetup(true);
  Install();
  WriteBytes(Farm(), "farm");
  for (const StopPlace& place : {PlaceIn(InstallFolder(), "AFInstall"), PlaceIn(InstallFolder(), "libTWACODBC.so"),
                                 PlaceIn(RecordFolder(), QFileInfo(InstallManifestPath(kProduct)).fileName())}) {
    SCOPED_TRACE(place.path.toStdString());
    ASSERT_TRUE(KillCopyAt(place, "remove"));
    QProcess wizard;
    wizard.start(UninstallCommand().program, {"--version"});
    ASSERT_TRUE(wizard.waitForFinished(60000));
    EXPECT_EQ(wizard.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(wizard.exitCode(), 0) << wizard.readAllStandardError().toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(InstallFolder() + "/AFInstall"));
  EXPECT_FALSE(QFileInfo::exists(InstallFolder() + "/libTWACODBC.so"));
  const QStringList log = Remove();
  EXPECT_EQ(log.value(log.size() - 2), "Removed.") << log.join('\n').toStdString();
  ExpectOnlyTheFarmLeft();
}

// Folders beside the records that look like removal copies: one that carries the
// scratch mark, that no record names and that nothing changed for long goes at the
// wizard's next run; a fresh one, one another record names, one with a fresh file in it,
// a link and a look-alike name stay, as does what a link leads to.
TEST(KilledWizard, OnlyStaleRemovalCopiesThatNoRecordNamesAreSwept) {
  MakeSetup();
  Install();
  const QString folder = RecordFolder();
  const auto makeCopy = [&](const QString& name, bool stale) {
    const QString copy = folder + "/" + name;
    for (const QString file : {"AFInstall", "libTWACMisc.so"}) {
      WriteBytes(copy + "/" + file, "part of a copy");
      if (stale) MakeAbandoned(copy + "/" + file);
    }
    if (stale) MakeAbandoned(copy);
    return copy;
  };
  const QString staleCopy = makeCopy(".part-00000000000000a1", true);
  const QString freshCopy = makeCopy(".part-00000000000000a2", false);
  const QString namedCopy = makeCopy(".part-00000000000000a3", true);
  WriteBytes(folder + "/Other Product.ini",
             "[Uninstall]\nInstallLocation=/nowhere\nUninstallString=" + (namedCopy + "/AFInstall /CTL=U.INS\n").toUtf8());
  const QString lookAlike = makeCopy(".part-1", true);
  const QString changedInside = makeCopy(".part-00000000000000a4", true);
  WriteBytes(changedInside + "/AFUninst.LNG", "copied just now");
  MakeAbandoned(changedInside);
  const QString elsewhere = WorkingHome() + "/Documents/kept";
  WriteBytes(elsewhere + "/mine.txt", "mine");
  MakeAbandoned(elsewhere + "/mine.txt");
  MakeAbandoned(elsewhere);
  const QString link = folder + "/.part-00000000000000a5";
  ASSERT_TRUE(QFile::link(elsewhere, link));
  MakeAbandoned(link);

  Install();
  EXPECT_FALSE(QFileInfo::exists(staleCopy));
  for (const QString& kept : {freshCopy + "/AFInstall", namedCopy + "/AFInstall", lookAlike + "/AFInstall",
                              changedInside + "/AFInstall", changedInside + "/AFUninst.LNG", elsewhere + "/mine.txt"})
    EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A fresh install into a folder that is full before the first file is copied writes no
// record (the removal it would name could not start), and trying again does not make the
// lists grow; once there is room, the install and its removal go to the end.
TEST(KilledWizard, AnInstallFullBeforeItsFirstCopyRecordsNothingAndCanBeTriedAgain) {
  MakeSetup();
  WriteBytes(Farm(), "farm");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    WizardContext context;
    ASSERT_EQ(PrepareWizard(context, SourceFolder() + "/AFInstall", {}, QLocale::c()).status, 0);
    context.installFolder = InstallFolder();
    context.desktopShortcut = context.startMenuShortcut = 1;
    QStringList log;
    InstallSink sink;
    sink.log = [&log](const QString& line) { log << line; };
    // The install folder has no room for a program file (the record's folder has).
    sink.copyFile = [](const QString&) { return ENOSPC; };
    EXPECT_FALSE(RunInstall(context, sink));
    EXPECT_TRUE(log.contains(SystemErrorText(ENOSPC))) << log.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(InstallManifestPath(kProduct)));
    EXPECT_EQ(ReadUninstallList(InstallFolder() + "/Uninstall.lst"), QStringList{"Acrefield"});
    EXPECT_EQ(ReadUninstallList(InstallFolder() + "/Uninstall.scu"), QStringList());
  }
  Install();
  EXPECT_EQ(ReadUninstallList(InstallFolder() + "/Uninstall.lst").count("Acrefield"), 1);
  Remove();
  ExpectOnlyTheFarmLeft();
}

// A removal that cannot copy the wizard beside the record (the disk is full) deletes
// none of the wizard's files, keeps the record as it was, says why and leaves no part of
// a copy; run again once there is room, it goes to the end.
TEST(KilledWizard, RemovalThatCannotCopyTheWizardKeepsItAndTheRecord) {
  MakeSetup();
  Install();
  WriteBytes(Farm(), "farm");
  const auto recordText = [] {
    QFile record(InstallManifestPath(kProduct));
    return record.open(QIODevice::ReadOnly) ? record.readAll() : QByteArray();
  };
  const QByteArray before = recordText();
  QStringList log;
  {
    ScopedFileSizeLimit full(4);
    ASSERT_TRUE(full.ok());
    log = Remove(false);
  }
  EXPECT_TRUE(log.contains("File too large")) << log.join('\n').toStdString();
  EXPECT_EQ(log.value(log.size() - 2), "Not removed.");
  EXPECT_EQ(recordText(), before);
  for (const char* name : {"AFInstall", "libTWACMisc.so", "U.INS", "U.LNG", "Uninstall.lst"})
    EXPECT_TRUE(QFileInfo::exists(InstallFolder() + "/" + name)) << name;
  EXPECT_EQ(RemovalCopyFolders(), QStringList());

  log = Remove();
  EXPECT_EQ(log.value(log.size() - 2), "Removed.") << log.join('\n').toStdString();
  ExpectOnlyTheFarmLeft();
}

}  // namespace
