// Every writer of the programs killed (SIGKILL, as a crash or a power cut ends it) when
// its scratch file holds all it will hold: the next start, or the next run of the part
// that writes into that folder, leaves no scratch file there, while the user's own files
// named like scratch files and the scratch file of a write still running stay.
#include "db/AppFolderFarm.h"

#include "app/internet/HttpsServer.h"
#include "core/dates/Clock.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/WholeFile.h"
#include "core/mail/MailQueue.h"
#include "core/mail/SmtpPassword.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmSwap.h"
#include "db/farm/FolderMoves.h"
#include "db/reports/ReportWriter.h"
#include "internet/InternetJob.h"
#include "main/FarmOpen.h"
#include "media/MediaItems.h"
#include "support/ScopedEnv.h"
#include "support/ScratchLeftovers.h"
#include "ui/lists/ListExport.h"

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The folder whose scratch step kills the child; other writes on the way go through.
QString g_killIn;

// Raised from inside the write itself, SIGKILL cannot be caught, so no destructor or other
// clean-up of the writer runs and its scratch file stays on the disk. Both sides of the comparison
// are cleaned paths, so a doubled or trailing slash in a table entry does not make the hook miss
// its folder.
void KillAtScratchStepInFolder(const QString& scratch) {
  if (QDir::cleanPath(QFileInfo(scratch).absolutePath()) == g_killIn) ::raise(SIGKILL);
}

// Hidden and system files are asked for too, as entryList would otherwise leave out a scratch file
// whose name begins with a dot. The result holds bare names, so callers put the folder in front
// again.
QStringList ScratchFiles(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  names.removeIf([](const QString& name) { return !IsWholeFileScratchName(name); });
  return names;
}

// A failed ASSERT here leaves this helper but not the test that called it. The bytes are on the
// disk once the helper returns, because the QFile closes as it goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

class WritersKilledTest : public AppFolderFarmTest {
 protected:
  // Runs after a failed ASSERT as well, so the fixed time set by the test does not reach the tests
  // after it.
  void TearDown() override { SetClockForTests(std::nullopt); }
};

// Each entry of the table goes through the same steps: a forked child writes and is killed, the
// parent marks what is left as abandoned, plants files that must survive, performs the next run
// and compares the folder. The inputs are made once, before the first fork, so that child and
// parent work with the same paths.
TEST_F(WritersKilledTest, NoWriterKilledAtItsScratchStepLeavesItsScratchFileBeyondTheNextRun) {
  SetClockForTests(QDateTime(QDate(2026, 12, 15), QTime(6, 0, 0)));
  // This finished backup is the archive that the "restore marker" entry restores from, so it has
  // to exist before the loop starts.
  JobProgress progress;
  QString archive, error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QStringLiteral("spring"), progress, &archive, &error),
            ArchiveResult::Ok)
      << error.toStdString();
  SetClockForTests(QDateTime(QDate(2026, 12, 15), QTime(6, 1, 0)));

  const QString home = TestHome();
  const QString settingsHome = home + QStringLiteral("/settings");
  const QString passwordHome = home + QStringLiteral("/password");
  const QString queue = home + QStringLiteral("/Email");
  const QString exports = app_ + QStringLiteral("Exports");
  const QString reports = home + QStringLiteral("/reports");
  const QString movedTo = home + QStringLiteral("/new backups");
  // The value read is thrown away: the read itself is the next run under test. ScopedEnv limits
  // the changed XDG_CONFIG_HOME to this lambda, so the later entries do not see it.
  const auto readSettings = [](const QString& configHome) {
    ScopedEnv env("XDG_CONFIG_HOME", &configHome);
    uint32_t number = 0;
    ReadRegistryDword(0, ProductKeyPath, &number, u"Options\\Defaults", u"Seen");
  };
  // The result is ignored in the child, which does not live to return it, and checked in the
  // parent, where the same lambda serves as the next run.
  const auto exportList = [&exports] {
    ExportTable table;
    table.columns.push_back({QStringLiteral("Name"), 100});
    table.rows.push_back({QStringLiteral("Bess")});
    return WriteExportFile(exports + QStringLiteral("/Animals.csv"), ExportFileType::CommaText, table,
                           QStringLiteral("Animals"), FileAccess::Ordinary);
  };
  const auto writeReport = [&reports] {
    QDir().mkpath(reports);
    ReportWriter writer(0, QStringLiteral("Hill"), ReportOptions{});
    if (!writer.Open(reports + QStringLiteral("/All Data.htm")).ok) return false;
    writer.WriteLine(QStringLiteral("<p>Hill</p>"));
    return writer.Close().ok;
  };
  // A ready-made data file of the program, copied into "Other" at each start.
  const QString program = home + QStringLiteral("/program/");
  ASSERT_TRUE(QDir().mkpath(program));
  // The size is checked again after the next run, where 300000 bytes show that a whole copy came
  // to stand in "Other" in spite of the killed one.
  WriteFile(program + QStringLiteral("Species.INI"), QByteArray(300000, 's'));
  const QString other = app_ + QStringLiteral("Other");
  const auto copyIniFiles = [&] { CopyNewIniFiles(program, other + u'/'); };
  // A picture's copy in the farm's media folder.
  const QString picture = home + QStringLiteral("/picture.bmp");
  WriteFile(picture, QByteArray(300000, 'p'));
  const QString mediaCopy = GetMediaCopyPath(QStringLiteral("Hill"), 7, QStringLiteral("bmp"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(mediaCopy).absolutePath()));
  // A download into "Temp".
  HttpsServer server;
  QString serverError;
  // Started ahead of the forks, so that the address and the CA file are settled for the child's
  // download and for the parent's repeat of it.
  ASSERT_TRUE(server.start(&serverError)) << serverError.toStdString();
  // The text is 38 bytes long, so the served file has 76000 bytes.
  server.put(QStringLiteral("info.ini"), QByteArray("[CONTROL]\r\nProgram=Acrefield Manager\r\n").repeated(2000));
  const auto downloadUpdateInfo = [this, &server] {
    InternetJobParams params;
    params.caFile = server.caFile();
    return HttpDownloadToFile(params, server.address() + QStringLiteral("/info.ini"),
                              app_ + QStringLiteral("Temp/info.ini"), false, 1 << 24)
        .ok();
  };
  const auto moveBackups = [&movedTo] {
    JobProgress moving;
    MoveFilesParams params{kMoveBackups, {}, movedTo, {}};
    return MoveFiles(params, moving) == kJobSucceeded;
  };

  // The lambdas hold references to the locals above. A child works on its own copy of those after
  // the fork, so what its write changes in memory does not come back to the parent; the files on
  // the disk are all they share.
  const struct {
    const char* writer;
    QString folder;
    std::function<void()> write;    // in the child, which is killed in it
    std::function<void()> nextRun;  // the next start, or the next run of the part
    std::function<void()> afterKill;  // run once the child is killed
  } writers[] = {
      {"settings", settingsHome + QStringLiteral("/TWK"),
       [&] {
         // Set in the child alone and gone with it, which is why the next run has to name the same
         // folder again through readSettings.
         qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome));
         uint32_t number = 1;
         WriteRegistryDword(0, ProductKeyPath, &number, u"Options\\Defaults", u"Seen");
       },
       [&] { readSettings(settingsHome); }, {}},
      {"password file", passwordHome + QStringLiteral("/TWK"),
       [&] {
         // A home of its own keeps the leftovers of this write apart from those of the settings
         // entry, as both lie in a subfolder of the same name.
         qputenv("XDG_CONFIG_HOME", QFile::encodeName(passwordHome));
         QString failure;
         (void)WriteSmtpPasswordFile(QStringLiteral("secret"), &failure);
       },
       [&] { readSettings(passwordHome); }, {}},
      {"mail queue", queue,
       [&] {
         EmailCompose message;
         message.from = QStringLiteral("Hilltop Farm <farm@example.org>");
         message.to = QStringLiteral("vet@example.org");
         message.subject = QStringLiteral("Weights");
         (void)QueueEmail(message, queue);
       },
       [&] { RemoveAbandonedQueueScratch(queue); }, {}},
      {"restore marker", app_ + QStringLiteral("Databases"),
       [&] {
         JobProgress restoring;
         QString failure;
         RestoreFarm(QStringLiteral("Hill"), archive, restoring, &failure);
       },
       [] { RemoveAbandonedScratch(); }, {}},
      {"list export", exports, [&] { exportList(); }, [&] { EXPECT_TRUE(exportList()); }, {}},
      {"report", reports, [&] { writeReport(); }, [&] { EXPECT_TRUE(writeReport()); }, {}},
      {"backup", app_ + QStringLiteral("Backups"),
       [] {
         JobProgress backingUp;
         QString path, failure;
         BackupFarm(QStringLiteral("Hill"), QStringLiteral("autumn"), backingUp, &path, &failure);
       },
       [] {
         JobProgress backingUp;
         QString path, failure;
         EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QStringLiteral("autumn"), backingUp, &path, &failure),
                   ArchiveResult::Ok)
             << failure.toStdString();
       },
       {}},
      {"ready-made data file", other, copyIniFiles,
       [&] {
         copyIniFiles();
         EXPECT_EQ(QFileInfo(other + QStringLiteral("/Species.INI")).size(), 300000);
       },
       {}},
      {"media copy", QFileInfo(mediaCopy).absolutePath(), [&] { (void)WriteMediaCopy(QStringLiteral("Hill"), picture, mediaCopy); },
       [&] { EXPECT_EQ(WriteMediaCopy(QStringLiteral("Hill"), picture, mediaCopy), QString()); }, {}},
      {"update information", app_ + QStringLiteral("Temp"), [&] { (void)downloadUpdateInfo(); },
       [&] { EXPECT_TRUE(downloadUpdateInfo()); }, {}},
      {"new farm", app_ + QStringLiteral("Databases"), [] { (void)CreateFarmDatabase(QStringLiteral("Dale")); },
       [&] {
         // The scratch files are compared by the loop below, but a journal is looked for here by
         // its ending, hidden files included.
         RemoveAbandonedScratch();
         EXPECT_EQ(QDir(app_ + QStringLiteral("Databases")).entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden),
                   QStringList());
       },
       // A creation killed while the engine wrote leaves the engine's journal too.
       [&] {
         // The journals are planted by hand, one beside each scratch file and named after it, and
         // marked abandoned like the scratch files themselves.
         for (const QString& name : ScratchFiles(app_ + QStringLiteral("Databases"))) {
           const QString journal = app_ + QStringLiteral("Databases/") + name + QStringLiteral("-journal");
           WriteFile(journal, "journal");
           ASSERT_TRUE(MakeAbandoned(journal));
         }
       }},
      {"folder move", movedTo, [&] { moveBackups(); }, [&] { EXPECT_TRUE(moveBackups()); },
       // The copies of the killed move make no folder unsuitable for backups.
       [&] { EXPECT_EQ(CountBackupFiles(movedTo), 1); }},
  };
  // Files of the user's own, named like scratch files of one writer or another.
  const QStringList usersOwn = {QStringLiteral("registry.reg.backup"), QStringLiteral("machine.reg.before"),
                                QStringLiteral("registry.reg.241215"), QStringLiteral("notes.part-1"),
                                QStringLiteral("Acrefield.afnew.txt")};

  // Two entries share the "Databases" folder, so each turn has to end with the planted files
  // removed, or the next one would find them.
  for (const auto& entry : writers) {
    SCOPED_TRACE(entry.writer);
    ASSERT_TRUE(QDir().mkpath(entry.folder));
    // Set before the fork, since the child gets its copy of the variable at that moment.
    g_killIn = QDir::cleanPath(entry.folder);
    const pid_t child = ::fork();
    if (child == 0) {
      // Installed in the child only. The parent runs the same writers as the next run, and with
      // this hook they would kill the test program.
      SetScratchStepHookForTests(KillAtScratchStepInFolder);
      entry.write();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that came through its write ends with _exit(0) and so fails here. Without this check
    // an entry whose folder is wrong would seem to pass, having left nothing behind to clear.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write never reached its scratch step";
    const QStringList killed = ScratchFiles(entry.folder);
    ASSERT_FALSE(killed.isEmpty());
    // The file of the running write below is not marked in this way, which is the difference the
    // next run has to go by.
    for (const QString& name : killed) ASSERT_TRUE(MakeAbandoned(entry.folder + u'/' + name));
    if (entry.afterKill) entry.afterKill();

    // A write running meanwhile, in this folder, and the user's files.
    const QString running = NewScratchFilePath(entry.folder);
    WriteFile(running, "being written");
    for (const QString& name : usersOwn) {
      WriteFile(entry.folder + u'/' + name, "the user's");
      ASSERT_TRUE(MakeAbandoned(entry.folder + u'/' + name));
    }

    // Several of these lambdas hold expectations of their own, so that the writer must also
    // succeed with the leftovers in its folder.
    entry.nextRun();
    // One comparison covers both rules: a leftover would add a second name, and a wrongly removed
    // running file would leave an empty string. The user's files still lie in the folder at this
    // point, so it also needs IsWholeFileScratchName to refuse their names.
    EXPECT_EQ(ScratchFiles(entry.folder).join(u' ').toStdString(), QFileInfo(running).fileName().toStdString());
    for (const QString& name : usersOwn) EXPECT_TRUE(QFileInfo::exists(entry.folder + u'/' + name)) << name.toStdString();
    ASSERT_TRUE(QFile::remove(running));
    for (const QString& name : usersOwn) ASSERT_TRUE(QFile::remove(entry.folder + u'/' + name));
  }
}

}  // namespace
