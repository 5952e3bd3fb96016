// Renames of a farm killed before each of their steps (SIGKILL, as a crash or a power
// cut ends them), then the next start: the farm ends whole under one name, its database,
// its media and, when asked, its backups together.
#include "db/AppFolderFarm.h"

#include "db/farm/FarmRename.h"
#include "db/farm/FarmSwap.h"
#include "support/ScratchLeftovers.h"
#include "support/StopAtFile.h"

namespace {

class FarmRenameKillTest : public AppFolderFarmTest {
 protected:
  void SetUp() override {
    // The copy works on the farm its test made.
    if (IsStoppedCopy()) return;
    AppFolderFarmTest::SetUp();
  }

  // The files of the application folder once the rename from Hill to Dale is whole.
  static std::map<QString, QByteArray> Renamed(const std::map<QString, QByteArray>& files, bool backups) {
    std::map<QString, QByteArray> renamed;
    for (const auto& [name, content] : files) {
      QString to = name;
      if (name == QStringLiteral("Databases/Hill.db")) to = QStringLiteral("Databases/Dale.db");
      if (name.startsWith(QStringLiteral("Media/Hill/"))) to = QStringLiteral("Media/Dale/") + name.mid(11);
      if (backups && name.startsWith(QStringLiteral("Backups/Hill_"))) to = QStringLiteral("Backups/Dale_") + name.mid(13);
      renamed[to] = content;
    }
    return renamed;
  }
};

TEST_F(FarmRenameKillTest, ARenameKilledAtAnyStepIsCompletedAtTheNextStart) {
  if (IsStoppedCopy()) {
    const bool backups = ChildRole() == QStringLiteral("backups");
    QString reason;
    if (!RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), backups, &reason)) return;
    if (backups) {
      JobProgress progress;
      (void)RenameFarmBackups(QStringLiteral("Hill"), QStringLiteral("Dale"), progress, &reason);
      EndFarmRename(QStringLiteral("Dale"));
    }
    return;
  }
  const QString app = QFileInfo(app_).canonicalFilePath() + u'/';
  const QString marker = app + QStringLiteral("Databases/.dale.renaming");
  const QStringList backupNames{QStringLiteral("Hill_20210305_140709.bdb"), QStringLiteral("Hill_20220101_000001.bdb")};
  const struct {
    const char* step;
    StopPlace place;
    bool backups;
    bool renamed;  // the rename is under way, so the start completes it
  } steps[] = {
      {"marker", {marker, 1}, false, false},
      {"database", {app + QStringLiteral("Databases/Dale.db")}, false, true},
      {"media", {app + QStringLiteral("Media/Dale")}, false, true},
      {"marker's removal", {marker, 2}, false, true},
      {"database", {app + QStringLiteral("Databases/Dale.db")}, true, true},
      {"media", {app + QStringLiteral("Media/Dale")}, true, true},
      {"first backup", {app + QStringLiteral("Backups/Dale_20210305_140709.bdb")}, true, true},
      {"second backup", {app + QStringLiteral("Backups/Dale_20220101_000001.bdb")}, true, true},
      {"marker's removal", {marker, 2}, true, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.step) + (s.backups ? ", with the backups" : ""));
    for (const char* folder : {"Databases", "Media", "Backups"}) QDir(app_ + folder).removeRecursively();
    AppFolderFarmTest::SetUp();
    for (const QString& name : backupNames) {
      QFile file(app_ + QStringLiteral("Backups/") + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(name.toUtf8());
    }
    const auto before = AllFiles();
    ASSERT_TRUE(KillCopyAt(s.place, s.backups ? QStringLiteral("backups") : QStringLiteral("files")));

    // The next start, once nothing can still be writing the scratch file of a marker.
    for (const QString& name : QDir(app_ + QStringLiteral("Databases")).entryList(QDir::Files | QDir::Hidden)) {
      if (!IsWholeFileScratchName(name)) continue;
      ASSERT_TRUE(MakeAbandoned(app_ + QStringLiteral("Databases/") + name));
    }
    EXPECT_EQ(FinishInterruptedRenames(), QStringList());
    RemoveAbandonedScratch();
    EXPECT_EQ(AllFiles(), s.renamed ? Renamed(before, s.backups) : before);
  }
}

TEST_F(FarmRenameKillTest, AMarkerThatCannotBeFollowedIsLeftAndSaid) {
  // The rename's new names are taken by another farm, or the marker names a farm that is
  // not the farm of its name: nothing moves.
  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 1));
  const auto plant = [&](const QString& name, const QByteArray& json) {
    QFile file(DatabasesFolder() + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
  };
  plant(QStringLiteral(".dale.renaming"), R"({"from": "Hill", "to": "Dale", "backups": false})");
  plant(QStringLiteral(".vale.renaming"), R"({"from": "Hill", "to": "Dale", "backups": false})");
  const auto before = AllFiles();
  const QStringList left = FinishInterruptedRenames();
  ASSERT_EQ(left.size(), 2) << left.join(u'\n').toStdString();
  EXPECT_TRUE(left.filter(QStringLiteral("Dale.db")).size() == 1) << left.join(u'\n').toStdString();
  EXPECT_TRUE(left.filter(QStringLiteral(".vale.renaming")).size() == 1) << left.join(u'\n').toStdString();
  EXPECT_EQ(AllFiles(), before);
}

}  // namespace
