// Moves of the backups and exports folders killed at every step (SIGKILL, as a crash or a
// power cut ends them): the next start finds every backup in the restore list and every
// export in the exports folder, both as the settings name them.
#include "db/AppFolderFarm.h"

#include "core/dates/Clock.h"
#include "core/settings/GeneralOptions.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FolderMoves.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FolderMoveKillTest : public AppFolderFarmTest {
 protected:
  void TearDown() override { SetClockForTests(std::nullopt); }

  // The backups of the farm that the restore list shows, in the order of their names.
  static std::string RestoreList() {
    std::vector<BackupListRow> rows;
    std::vector<UnreadBackup> unread;
    JobProgress progress;
    EXPECT_EQ(ListBackups(QStringLiteral("Hill"), &rows, &unread, progress), ArchiveResult::Ok);
    EXPECT_TRUE(unread.empty());
    QStringList names;
    for (const BackupListRow& row : rows) names << row.fileName;
    return Sorted(names);
  }

  // The exports in the folder the settings name.
  static std::string ExportsListed() {
    const QString folder = MoveFolderOrDefault(kMoveExports, LoadGeneralOptions().exports);
    QStringList names;
    for (const QString& pattern : MovedFilePatterns(kMoveExports)) names << MatchingFiles(folder, pattern);
    return Sorted(names);
  }

  static std::string Sorted(QStringList names) {
    names.sort();
    return names.join(u' ').toStdString();
  }

  static void CopyFolder(const QString& from, const QString& to) {
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString& name : QDir(from).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(from + u'/' + name, to + u'/' + name)) << name.toStdString();
  }
};

TEST_F(FolderMoveKillTest, AMoveKilledAtAnyStepLeavesEveryFileWhereTheSettingsLook) {
  QStringList backups;
  for (const int minute : {1, 2, 3}) {
    SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, minute, 0)));
    JobProgress progress;
    QString path, error;
    ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QStringLiteral("spring"), progress, &path, &error), ArchiveResult::Ok)
        << error.toStdString();
    backups << QFileInfo(path).fileName();
  }
  const std::string backupsListed = Sorted(backups);
  const QStringList exports = {QStringLiteral("Animals.csv"), QStringLiteral("Report.html"),
                               QStringLiteral("Weights.xml")};
  const std::string exportsListed = Sorted(exports);
  QDir().mkpath(app_ + QStringLiteral("Exports"));
  for (const QString& name : exports) {
    QFile file(app_ + QStringLiteral("Exports/") + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(name.toUtf8());
  }
  const QString kept = TestHome() + QStringLiteral("/as-before/");
  CopyFolder(app_ + QStringLiteral("Backups"), kept + QStringLiteral("Backups"));
  CopyFolder(app_ + QStringLiteral("Exports"), kept + QStringLiteral("Exports"));
  const QString backupsTo = TestHome() + QStringLiteral("/new backups");
  const QString exportsTo = TestHome() + QStringLiteral("/new exports");

  // Killed at the first step, the second ... until a move runs to its end; the two
  // folders move one after the other, as the general options move them.
  bool completed = false;
  for (int killAt = 1; !completed; ++killAt) {
    SCOPED_TRACE(killAt);
    ASSERT_LT(killAt, 50) << "the moves never ended";
    // Every file in the application folder's own folders, which the settings name.
    for (const QString& folder : {app_ + QStringLiteral("Backups"), app_ + QStringLiteral("Exports"), backupsTo, exportsTo})
      ASSERT_TRUE(QDir(folder).removeRecursively());
    CopyFolder(kept + QStringLiteral("Backups"), app_ + QStringLiteral("Backups"));
    CopyFolder(kept + QStringLiteral("Exports"), app_ + QStringLiteral("Exports"));
    ASSERT_TRUE(SaveBackupsFolder(QString()) && SaveExportsFolder(QString()));
    ASSERT_EQ(RestoreList(), backupsListed);
    ASSERT_EQ(ExportsListed(), exportsListed);

    const pid_t child = ::fork();
    if (child == 0) {
      int reached = 0;
      const MoveStepHook killer = [&reached, killAt](MoveStep) {
        if (++reached == killAt) ::raise(SIGKILL);
      };
      JobProgress progress;
      MoveFilesParams moveBackups{kMoveBackups, {}, backupsTo, {}};
      MoveFilesParams moveExports{kMoveExports, {}, exportsTo, {}};
      const bool moved = MoveFiles(moveBackups, progress, killer) == kJobSucceeded &&
                         MoveFiles(moveExports, progress, killer) == kJobSucceeded;
      ::_exit(moved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(completed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;

    // The next start.
    EXPECT_EQ(RestoreList(), backupsListed);
    EXPECT_EQ(ExportsListed(), exportsListed);
  }
  const GeneralOptions stored = LoadGeneralOptions();
  EXPECT_EQ(stored.backups.toStdString(), backupsTo.toStdString());
  EXPECT_EQ(stored.exports.toStdString(), exportsTo.toStdString());
  EXPECT_TRUE(QDir(app_ + QStringLiteral("Backups")).isEmpty());
  EXPECT_TRUE(QDir(app_ + QStringLiteral("Exports")).isEmpty());
}

}  // namespace
