// An application folder shared with another user, who puts a named pipe, a link to a
// file of this user's or a file of its own at a name the program opens: the start, the
// ready-made data the wizard reads, the reminders' scan and the restore go on without
// waiting, follow no link, change nothing planted and use what they should instead. A
// row is a name and the work over it; work to come (exports, e-mail) adds its rows. The folder is the
// family's sticky one or the office's group one, with its sub-folders made by this user
// in advance or, in the group folder, by the other user when it planted the entry. The
// program runs as root, as the tests run in CI, whom the kernel lets read, write and
// remove anything and the program lets own the sub-folders; and as a farm's ordinary
// user, who shares the office's group with the other user.
#include "MainProgramFixture.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/UserAccounts.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmArchive.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/readymade/ReadyMadeData.h"
#include "db/reminders/FarmReminders.h"
#include "db/reminders/ReminderList.h"

#include "support/ActingUser.h"
#include "support/OtherUser.h"
#include "support/PipeWatch.h"
#include "support/PlantedEntries.h"
#include "support/ReminderFarms.h"

#include "TWACMisc.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

struct NameCase;

// Who runs the program.
enum class Runner { Root, FarmUser };
const char* RunnerName(Runner runner) { return runner == Runner::Root ? "Root" : "FarmUser"; }
void PrintTo(Runner runner, std::ostream* out) { *out << RunnerName(runner); }

class PlantedNamesTest : public MainProgramTest, public testing::WithParamInterface<Runner> {
 protected:
  // Plants each entry at each name of `names` in each kind of shared folder and runs its
  // work over it.
  void RunOver(const NameCase* names, size_t count);

  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
    if (GetParam() == Runner::FarmUser) {
      // Everything the program uses, its home and settings included, is the user's.
      ASSERT_TRUE(GiveFolderTo(TestHome(), kFarmUser));
      acting_.emplace(kFarmUser);
      ASSERT_TRUE(acting_->ok()) << "the test program could not act as the farm's user";
    }
    MainProgramTest::SetUp();
    own_ = TestHome() + QStringLiteral("/mine/letter.txt");
    ASSERT_TRUE(QDir().mkpath(TestHome() + QStringLiteral("/mine")));
    QFile file(own_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("my own letter\n") > 0);
  }
  void TearDown() override {
    fnSetMessageHandle(nullptr, nullptr);
    std::copy_n(u"0000", 5, LanguageCode);
    acting_.reset();
  }

  // Runs `work` as root: only the administrator makes entries another user's.
  void AsAdministrator(const std::function<void()>& work) {
    if (!acting_) return work();
    ASSERT_TRUE(acting_->AsRoot(work)) << "the test program could not change its user";
  }

  // What is logged from here on (the program's window takes the lines while it runs).
  static void HearLog() {
    Logged().clear();
    fnSetMessageHandle(nullptr, [](void*, const char16_t* line) { Logged().emplace_back(line); });
  }
  static std::vector<std::u16string>& Logged() {
    static std::vector<std::u16string> lines;
    return lines;
  }
  static bool LoggedLine(const QString& line) {
    for (const std::u16string& logged : Logged())
      if (QString::fromStdU16String(logged) == line) return true;
    return false;
  }

  // The application folder made shared, with the sub-folders of `entries` made by this
  // user or by the other one.
  void Share(SharedFolderKind kind, bool subFoldersMadeByOther, const QStringList& entries) {
    const QString app = appFolder_.chopped(1);
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app).constData(), kind));
    for (const QString& entry : entries) {
      const QString folder = appFolder_ + entry.section(u'/', 0, 0);
      ASSERT_TRUE(QDir().mkpath(folder));
      if (!subFoldersMadeByOther) continue;
      AsAdministrator([&] {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
      });
    }
  }

  QString own_;
  std::optional<ActingUser> acting_;  // while the farm's user runs the program

 public:
  void MakeFarm(const QString& name) { CreateFarm(name); }
  void LastOpen(const QString& name) { SetLastOpen(name); }
  static void PlanWindow(UiScript& script, std::function<void(MainDlg&)> drive) {
    PlanMainWindow(script, std::move(drive));
  }
  static bool Said(const QString& line) { return LoggedLine(line); }
};

// What the program does at a planted name, and what it should have done.
struct NameCase {
  const char* what;
  const char* entry;  // below the application folder
  // Before the entry is planted.
  std::function<void(PlantedNamesTest&)> prepare;
  // Runs the work over the planted entry and checks what it did.
  std::function<void(PlantedNamesTest&, Plant, const QString& path)> run;
};

// The species the wizard offers first from the ready-made file that was read.
QString FirstSpecies() { return PredefinedDataFile{QString::fromUtf16(kSpecieData)}.value(1, u"NAME", 51); }

QString FirstShippedSpecies() {
  return PredefinedDataFile::FromPath(ProgramFolderPath() + QStringLiteral("SPECIE_0000.INI")).value(1, u"NAME", 51);
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
}

constexpr char kTheirs[] = "[00001]\nNAME=Theirs\n";

const NameCase kNames[] = {
    // The farm opened last was deleted; the other user put something at its name. The
    // start opens nothing there, fills the window and ends when asked.
    {"the start's farm opened last", "Databases/Gone.db",
     [](PlantedNamesTest& test) {
       test.MakeFarm(QStringLiteral("Hill"));
       test.LastOpen(QStringLiteral("Gone"));
     },
     [](PlantedNamesTest&, Plant plant, const QString&) {
       if (plant == Plant::OthersFile) return;  // another user's farm is a farm to open
       UiScript script;
       bool filled = false;
       QString current;
       PlantedNamesTest::PlanWindow(script, [&](MainDlg& main) {
         filled = true;
         current = main.farmCombo()->currentText();
         PostAppMessage(&main, kMsgClose, 0);
       });
       EXPECT_EQ(AcrefieldMain(), 0);
       EXPECT_TRUE(filled);
       EXPECT_EQ(current, QString());
       EXPECT_TRUE(script.boxes().empty());
     }},
    // The wizard's species: the program's own copy is read in place of what is no
    // plain file; another user's copy is a copy.
    {"the wizard's ready-made data", "Other/SPECIE_0000.INI", [](PlantedNamesTest&) {},
     [](PlantedNamesTest&, Plant plant, const QString& path) {
       EXPECT_EQ(FirstSpecies(), plant == Plant::OthersFile ? QStringLiteral("Theirs") : FirstShippedSpecies());
       if (plant == Plant::Fifo) {
         EXPECT_TRUE(PlantedNamesTest::Said(QStringLiteral("The ready-made data file %1 is a named pipe, not a plain "
                                                        "file; the program's own copy %2 is read instead")
                                             .arg(path, ProgramFolderPath() + QStringLiteral("SPECIE_0000.INI"))));
       }
     }},
    // Of the language in effect, which the program has no copy of: the English file of
    // the folder is read instead.
    {"the wizard's ready-made data of the language", "Other/SPECIE_0407.INI",
     [](PlantedNamesTest&) {
       std::copy_n(u"0407", 5, LanguageCode);
       ASSERT_TRUE(QDir().mkpath(ApplicationFolderPath() + QStringLiteral("Other")));
       WriteBytes(ApplicationFolderPath() + QStringLiteral("Other/SPECIE_0000.INI"), "[00001]\nNAME=English\n");
     },
     [](PlantedNamesTest&, Plant plant, const QString& path) {
       EXPECT_EQ(FirstSpecies(), plant == Plant::OthersFile ? QStringLiteral("Theirs") : QStringLiteral("English"));
       if (plant == Plant::Fifo) {
         EXPECT_TRUE(PlantedNamesTest::Said(
             QStringLiteral("The ready-made data file %1 is a named pipe, not a plain file; it is not read").arg(path)));
       }
     }},
    // The reminders program's scan of the farms: the farm beside it is listed.
    {"the reminders' scan", "Databases/Gone.db",
     [](PlantedNamesTest&) {
       ASSERT_EQ(MakeReminderFarm(DatabasesFolder(), "Hill", u"0025", {{u"hill", u"a20240301"}}).size(), 1u);
     },
     [](PlantedNamesTest&, Plant, const QString&) {
       const FarmReminderScan scan = ScanFarmReminders(DatabasesFolder(), kReminderFilterDue);
       ASSERT_EQ(scan.rows.size(), 1u);
       EXPECT_EQ(scan.rows[0]->farmName, QStringLiteral("Hill"));
     }},
    // The name a restore sets a farm's file aside under: only a plain file there stands
    // for a farm being replaced; what else is planted is not taken for one.
    {"the reminders' scan of farms set aside", "Databases/.Gone.db.replaced",
     [](PlantedNamesTest&) {
       ASSERT_EQ(MakeReminderFarm(DatabasesFolder(), "Hill", u"0025", {{u"hill", u"a20240301"}}).size(), 1u);
     },
     [](PlantedNamesTest&, Plant plant, const QString&) {
       const FarmReminderScan scan = ScanFarmReminders(DatabasesFolder(), kReminderFilterDue);
       ASSERT_EQ(scan.rows.size(), 1u);
       EXPECT_EQ(scan.rows[0]->farmName, QStringLiteral("Hill"));
       if (plant == Plant::OthersFile) return;
       EXPECT_TRUE(scan.failedFarms.isEmpty() && scan.busyFarms.isEmpty() && scan.notPlainFileFarms.isEmpty() &&
                   scan.interruptedFarms.empty() && scan.unreadableFarms.empty())
           << "a farm was taken from what was planted";
     }},
    // The restore of a farm from what was planted under a backup's name: the list names
    // it as a backup it cannot read, nothing is restored, the farm stays as it was.
    {"the restore's archive", "Backups/Hill_20240301_120000.bdb",
     [](PlantedNamesTest& test) { test.MakeFarm(QStringLiteral("Hill")); },
     [](PlantedNamesTest&, Plant plant, const QString& path) {
       const QByteArray farm = StateOf(FarmDatabasePath(QStringLiteral("Hill"))).content;
       JobProgress progress;
       std::vector<BackupListRow> rows;
       std::vector<UnreadBackup> unread;
       EXPECT_EQ(ListBackups(QStringLiteral("Hill"), &rows, &unread, progress), ArchiveResult::Ok);
       EXPECT_TRUE(rows.empty());
       ASSERT_EQ(unread.size(), 1u);
       EXPECT_EQ(unread[0].fileName, QFileInfo(path).fileName());
       EXPECT_TRUE(unread[0].why.startsWith(path + QStringLiteral(": "))) << unread[0].why.toStdString();
       if (plant != Plant::OthersFile) {
         const QString kind = plant == Plant::Fifo ? QStringLiteral("a named pipe") : QStringLiteral("a symbolic link");
         EXPECT_TRUE(unread[0].why.contains(kind)) << unread[0].why.toStdString();
       }
       QString error;
       EXPECT_NE(RestoreFarm(QStringLiteral("Hill"), path, progress, &error, {}, kOtherUser), ArchiveResult::Ok);
       EXPECT_EQ(StateOf(FarmDatabasePath(QStringLiteral("Hill"))).content, farm);
     }},
};

const NameCase kBackupNames[] = {
    // The backup of a farm reads its media folder: nothing is read through a link or a
    // pipe planted there, and the backup that cannot read a picture says so rather than
    // leave it out. Another user's picture in the farm's folder is one of the farm's where
    // that user may change the farm; where not, the backup fails naming it and its owner.
    {"the backup's media", "Media/Hill/photo.jpg",
     [](PlantedNamesTest& test) {
       test.MakeFarm(QStringLiteral("Hill"));
       ASSERT_TRUE(QDir().mkpath(ApplicationFolderPath() + QStringLiteral("Media/Hill")));
       WriteBytes(ApplicationFolderPath() + QStringLiteral("Media/Hill/calf.jpg"), "calf");
     },
     [](PlantedNamesTest&, Plant plant, const QString& path) {
       // A media folder the farm's users may not trust fails every backup, named.
       const QString folderRefusal = FarmMediaFolderRefusal(QStringLiteral("Hill"));
       JobProgress progress;
       QString archive;
       QString error;
       QStringList leftOut;
       const ArchiveResult result =
           BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error, nullptr, &leftOut);
       if (!folderRefusal.isEmpty()) {
         EXPECT_EQ(result, ArchiveResult::Failed);
         EXPECT_EQ(error, folderRefusal);
         return;
       }
       if (plant != Plant::OthersFile) {
         EXPECT_EQ(result, ArchiveResult::Failed);
         EXPECT_TRUE(error.startsWith(path + QStringLiteral(" is ") +
                                      (plant == Plant::Fifo ? QStringLiteral("a named pipe")
                                                            : QStringLiteral("a symbolic link"))))
             << error.toStdString();
         EXPECT_FALSE(QFileInfo::exists(archive));
         return;
       }
       FarmDatabaseLook farm;
       const QByteArray database = QFile::encodeName(FarmDatabasePath(QStringLiteral("Hill")));
       ASSERT_EQ(::lstat(database.constData(), &farm.info), 0);
       farm.accessList = permissions::ReadAccessList(database.constData(), false);
       // A file of a user who may not change the farm is none of the farm's: the backup is
       // made without it, and names it.
       const bool farms = permissions::MayChange(farm.info, farm.accessList, permissions::CredentialsOf(kOtherUser));
       ASSERT_EQ(result, ArchiveResult::Ok) << error.toStdString();
       EXPECT_EQ(leftOut.size(), farms ? 0 : 1);
       if (!farms) {
         EXPECT_TRUE(leftOut.value(0).startsWith(path + QStringLiteral(" belongs to the user ") +
                                                 UserAccountName(kOtherUser)))
             << leftOut.value(0).toStdString();
       }
       std::vector<QString> names;
       OpenedArchive opened;
       ASSERT_TRUE(opened.Open(archive, &error)) << error.toStdString();
       ASSERT_EQ(ReadArchiveNames(opened, &names, &error), ArchiveResult::Ok) << error.toStdString();
       std::vector<QString> expected{QStringLiteral("Hill.db"), QStringLiteral("calf.jpg")};
       if (farms) expected.push_back(QStringLiteral("photo.jpg"));
       EXPECT_EQ(names, expected);
     }},
};

void PlantedNamesTest::RunOver(const NameCase* names, size_t count) {
  const QByteArray ownBefore = StateOf(own_).content;
  for (const NameCase& name : std::span(names, count)) {
    for (const SharedFolderKind kind : kSharedFolderKinds) {
      for (const bool madeByOther : {false, true}) {
        // In the sticky folder a sub-folder of the other user's is refused by the start
        // itself (SharedSubFolders): nothing in it is reached to be planted on.
        if (madeByOther && kind == SharedFolderKind::Sticky) continue;
        for (const PlantCase& plant : kPlants) {
          SCOPED_TRACE(std::string(name.what) + ", " + SharedFolderKindName(kind) +
                       (madeByOther ? " (its sub-folder the other user's)" : "") + ", " + plant.name);
          // Each case in a fresh application folder.
          AsAdministrator([&] { ASSERT_TRUE(QDir(appFolder_).removeRecursively()); });
          if (HasFatalFailure()) return;
          ASSERT_TRUE(QDir().mkpath(appFolder_ + QStringLiteral("Databases")));
          Share(kind, madeByOther, {QString::fromUtf8(name.entry)});
          std::copy_n(u"0000", 5, LanguageCode);
          name.prepare(*this);
          if (HasFatalFailure()) return;
          const QString path = appFolder_ + QString::fromUtf8(name.entry);
          AsAdministrator([&] { ASSERT_TRUE(PlantEntry(path, plant.plant, own_, kTheirs)); });
          if (HasFatalFailure()) return;
          const EntryState planted = StateOf(path);
          HearLog();
          {
            PipeWatch watch({path});
            name.run(*this, plant.plant, path);
            EXPECT_FALSE(watch.End()) << "the work waited on the pipe";
          }
          EXPECT_EQ(StateOf(path), planted);
          EXPECT_EQ(StateOf(own_).content, ownBefore);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST_P(PlantedNamesTest, NothingPlantedAtANameIsWaitedOnFollowedOrChanged) { RunOver(kNames, std::size(kNames)); }

TEST_P(PlantedNamesTest, TheBackupWaitsOnNoPipeAmongTheFarmsPictures) {
  RunOver(kBackupNames, std::size(kBackupNames));
}

INSTANTIATE_TEST_SUITE_P(Users, PlantedNamesTest, testing::Values(Runner::Root, Runner::FarmUser),
                         [](const testing::TestParamInfo<Runner>& info) { return RunnerName(info.param); });

}  // namespace
