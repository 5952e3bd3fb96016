// A farm this user may read but not change (another user's in a group folder, the user's
// own read-only file, a copy from a disc, a disk mounted read-only) opens for viewing:
// without its lock, saying once why, writing nothing. Every change of it is refused with
// the one sentence that says why and how to go on, never the database's error, and the
// farm stays open; one of an older format is not brought up to date. The program runs as
// a farm's ordinary user (kFarmUser); a farm that is another user's is kOtherUser's, in
// whose group the farm's user is.
#include "MainProgramFixture.h"

#include "AnimalNameCell.h"

#include "details/DetailCellEditors.h"
#include "details/DetailNodes.h"
#include "main/MainCommands.h"
#include "main/MainLists.h"
#include "main/OptionsCommands.h"
#include "options/FarmOptionsDlgs.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "db/options/Options.h"
#include "db/reference/ContactLinks.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/DbError.h"
#include "db/SqliteFile.h"
#include "db/farm/FarmAccess.h"
#include "support/ActingUser.h"
#include "support/DialogDriving.h"
#include "support/FarmHeldElsewhere.h"
#include "support/HotJournal.h"
#include "support/OtherUser.h"
#include "support/ReadOnlyMount.h"
#include "ui/DialogLayout.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/reminders/EditReminderDlg.h"

#include "TWACMisc.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Every entry below a folder, hidden ones too, with what a write would change of it: its
// bytes (a file's), its modification and change times, its mode.
using FolderMarks = std::map<QString, QString>;
FolderMarks MarksBelow(const QString& folder) {
  FolderMarks marks;
  QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString path = entries.next();
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) continue;
    QString mark = QStringLiteral("%1 %2.%3 %4.%5")
                       .arg(info.st_mode, 0, 8)
                       .arg(info.st_mtim.tv_sec)
                       .arg(info.st_mtim.tv_nsec)
                       .arg(info.st_ctim.tv_sec)
                       .arg(info.st_ctim.tv_nsec);
    if (S_ISREG(info.st_mode)) mark += u' ' + QString::fromLatin1(FileBytesOrMissing(path).toHex()).left(64) +
                                       QString::number(qHash(FileBytesOrMissing(path)));
    marks[path] = mark;
  }
  return marks;
}

class ViewOnlyFarmTest : public MainProgramTest {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "real users need a test run as root";
    // Everything the program uses, its home and settings included, is the farm user's.
    ASSERT_TRUE(GiveFolderTo(TestHome(), kFarmUser));
    acting_.emplace(kFarmUser);
    ASSERT_TRUE(acting_->ok()) << "the test program could not act as the farm's user";
    MainProgramTest::SetUp();
    farm_ = FarmDatabasePath(QStringLiteral("Home"));
    CreateFarm(QStringLiteral("Home"));
  }
  void TearDown() override {
    Close();
    fnSetMessageHandle(nullptr, nullptr);
    acting_.reset();
  }

  int Open(const QString& name) { return OpenAcrefield(nullptr, name, &handle_, 0); }
  // Opens the farm Home, which says once that it is open for viewing only, and `why`.
  void OpenForViewing(const QString& why) {
    UiScript script;
    script.planAnswer(IDOK);
    ASSERT_EQ(Open(QStringLiteral("Home")), 1);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text,
              QStringLiteral("The Acrefield 'Home' is open for viewing only: nothing in it can be changed. ") + why);
    EXPECT_EQ(script.boxes()[0].flags, unsigned(MB_OK | MB_ICONINFORMATION));
  }
  void Close() {
    CloseAcrefieldHandle(handle_);
    handle_ = 0;
    AcrefieldMutex.Release();
  }

  void AsRoot(const std::function<void()>& work) { ASSERT_TRUE(acting_->AsRoot(work)); }
  static void Chmod(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
  }
  // The farm as the other user leaves it in the office's application folder: its 0644
  // file in setgid folders of the group the farm's user is in (2775).
  void GiveFarmToOtherUser() {
    AsRoot([&] {
      for (const QString& folder : {appFolder_, DatabasesFolder()}) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
      }
      ASSERT_EQ(::chown(QFile::encodeName(farm_).constData(), kOtherUser, kOtherUser), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(farm_).constData(), 0644), 0);
    });
  }
  // The application folder as a copy from a disc leaves it: every folder 0555 and every
  // file 0444, a lock file an earlier open left among them.
  void MakeDiscCopy() {
    for (const char16_t* sub : ApplicationSubFolders) QDir().mkpath(appFolder_ + QString::fromUtf16(sub));
    QFile lock(DatabasesFolder() + QStringLiteral(".home.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly) && lock.write("Acrefield\n") > 0);
    lock.close();
    QDirIterator entries(appFolder_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    QStringList folders{appFolder_};
    while (entries.hasNext()) {
      const QString path = entries.next();
      if (entries.fileInfo().isDir()) folders << path;
      else Chmod(path, 0444);
    }
    for (const QString& folder : folders) Chmod(folder, 0555);
  }

  // What this user is told when a change of the farm `farm` (its file `path`) is refused.
  static QString OwnFileRefusal(const QString& farm, const QString& path) {
    return QStringLiteral("This change was not made: you may only view the Acrefield '%1'. Its file %2 is "
                          "read-only. To change the Acrefield, allow yourself to write that file, then open the "
                          "Acrefield again.")
        .arg(farm, path);
  }

  // The lines logged from here on.
  static void HearLog() {
    Logged().clear();
    fnSetMessageHandle(nullptr, [](void*, const char16_t* line) { Logged() << QString::fromUtf16(line); });
  }
  static QStringList& Logged() {
    static QStringList lines;
    return lines;
  }

  std::optional<ActingUser> acting_;
  DbHandle handle_ = 0;
  QString farm_;
};

}  // namespace

TEST_F(ViewOnlyFarmTest, AFarmThisUserMayOnlyReadOpensForViewingWithoutItsLockSayingWhyAndWritingNothing) {
  const QString other = UserAccountName(kOtherUser);
  const struct {
    const char* what;
    std::function<void()> make;
    QString why;
  } cases[] = {
      {"a member reading the owner's 0644 farm in a 2775 group folder",
       [this] { GiveFarmToOtherUser(); },
       QStringLiteral("It belongs to %1, who has not given you the right to change it. To change it, ask %1 to let "
                      "you write its file %2, then open it again.")
           .arg(other, farm_)},
      {"the user's own 0444 farm", [this] { Chmod(farm_, 0444); },
       QStringLiteral("Its file %1 is read-only. To change the Acrefield, allow yourself to write that file, then "
                      "open the Acrefield again.")
           .arg(farm_)},
      {"a copy from a disc, with the lock file an earlier open left", [this] { MakeDiscCopy(); },
       QStringLiteral("Neither its file %1 nor its folder %2, where every change writes beside the Acrefield, may be "
                      "written by you. Both are yours: make them writable. Then open the Acrefield again.")
           .arg(farm_, DatabasesFolder().chopped(1))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // The kernel's own answer: this user may read the farm, but not open it to write.
    ASSERT_EQ(::access(QFile::encodeName(farm_).constData(), R_OK), 0);
    ASSERT_LT(::open(QFile::encodeName(farm_).constData(), O_RDWR | O_CLOEXEC), 0);
    const FolderMarks before = MarksBelow(appFolder_);
    ASSERT_NO_FATAL_FAILURE(OpenForViewing(c.why));
    EXPECT_FALSE(AcrefieldMutex.held()) << "no lock is held";
    // The farm is read: its rows and its key counters.
    OptionRecord format{};
    format.OPTKEY = kOptionFormatVersion;
    EXPECT_EQ(ReadOption(handle_, format, nullptr), 1);
    EXPECT_EQ(QString::fromUtf16(format.TEXTVALUE).trimmed(), QString::fromUtf16(kCurrentFormatVersion));
    EXPECT_GT(NewRecordId(handle_, kTableAnimals, 0), 0);
    Close();
    EXPECT_EQ(MarksBelow(appFolder_), before) << "nothing below the application folder was made or changed";
    AsRoot([&] {
      QDir(appFolder_).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(DatabasesFolder()));
      ASSERT_TRUE(GiveFolderTo(appFolder_, kFarmUser));
    });
    CreateFarm(QStringLiteral("Home"));
  }
}

// A disk mounted read-only: even the administrator, whom no mode keeps from writing a
// file, only views the farm there.
TEST_F(ViewOnlyFarmTest, AFarmOnADiskMountedReadOnlyOpensForViewing) {
  acting_.reset();
  const ReadOnlyMount disc(DatabasesFolder(), DatabasesFolder());
  if (!disc.mounted()) GTEST_SKIP() << disc.error();
  const FolderMarks before = MarksBelow(DatabasesFolder());
  UiScript script;
  script.planAnswer(IDOK);
  ASSERT_EQ(Open(QStringLiteral("Home")), 1);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text,
            QStringLiteral("The Acrefield 'Home' is open for viewing only: nothing in it can be changed. It lies on a "
                           "disk that can only be read (%1). To change it, copy the application folder to a disk you "
                           "may write and work there.")
                .arg(farm_));
  EXPECT_FALSE(AcrefieldMutex.held());
  Close();
  EXPECT_EQ(MarksBelow(DatabasesFolder()), before);
}

// Only a user who may change a farm brings an older format up to date: one who may only
// read it is told so, and neither the farm nor its folder changes.
TEST_F(ViewOnlyFarmTest, AnOlderFormatIsNotBroughtUpToDateByAUserWhoMayOnlyViewIt) {
  ASSERT_TRUE(QFile::remove(farm_));
  CreateFarm(QStringLiteral("Home"), u"0020");
  GiveFarmToOtherUser();
  const FolderMarks before = MarksBelow(appFolder_);
  UiScript script;
  script.planAnswer(IDOK);
  EXPECT_EQ(Open(QStringLiteral("Home")), 0);
  EXPECT_EQ(handle_, 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text,
            QStringLiteral("The Acrefield 'Home' was made by an older version and must be brought up to date before "
                           "it can be opened, which only a user who may change it can do, by opening it. It belongs "
                           "to %1, who has not given you the right to change it. To change it, ask %1 to let you "
                           "write its file %2, then open it again.")
                .arg(UserAccountName(kOtherUser), farm_));
  EXPECT_EQ(MarksBelow(appFolder_), before);
}

// A change cut short by the program that wrote the farm before its file became
// read-only (a copy from a disc, with the journal it left): the farm's user, who may
// only read it now, cannot undo it, and is told how to go on; nothing is written.
TEST_F(ViewOnlyFarmTest, AChangeCutShortIsSaidToAUserWhoMayOnlyViewTheFarm) {
  const KilledWrite killed = KillWriterInsideTransaction(farm_, "UPDATE dbOptions SET LONGVALUE = 7");
  ASSERT_FALSE(killed.journal.isEmpty());
  QFile database(farm_);
  ASSERT_TRUE(database.open(QIODevice::WriteOnly) && database.write(killed.database) == killed.database.size());
  database.close();
  QFile journal(farm_ + QStringLiteral("-journal"));
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly) && journal.write(killed.journal) == killed.journal.size());
  journal.close();
  Chmod(farm_, 0444);
  Chmod(journal.fileName(), 0444);
  const FolderMarks before = MarksBelow(appFolder_);
  UiScript script;
  script.planAnswer(IDOK);
  QWidget window;
  EXPECT_EQ(OpenAcrefield(&window, QStringLiteral("Home"), &handle_, 0), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text,
            QStringLiteral("The Acrefield 'Home' cannot be read now: a change to it was cut short, and only a user "
                           "who may change it can undo that, by opening it. Its file %1 is read-only. To change the "
                           "Acrefield, allow yourself to write that file, then open the Acrefield again.")
                .arg(farm_));
  EXPECT_EQ(MarksBelow(appFolder_), before);
}

// Whatever the user changes in a farm open for viewing, the change is refused once, with
// the sentence that says why and how to go on, never the database's error nor its
// statement in the log line; the farm stays open, as it was, and so do its files.
TEST_F(ViewOnlyFarmTest, EveryChangeOfAFarmOpenForViewingIsRefusedWithOneSentence) {
  // A category with an animal in it and an owner, as the farm's user made them before the
  // file became read-only.
  RecordId herd = 0;
  RecordId daisy = 0;
  {
    DbHandle handle = 0;
    ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
    ASSERT_EQ(fnODBCOpenDatabase(handle, kDatabaseSqlite, farm_.toStdU16String().c_str(), 0, u"test", __LINE__), 1);
    ASSERT_TRUE(LoadKeyCounters(handle));
    CategoryRecord category{};
    category.AFID_CAT = NewRecordId(handle, kTableCategories, 1);
    category.MODIFIED = kNewRow;
    CopyToField(category.NAME, QStringLiteral("Herd"));
    GetNowTimestamp(category.TIMESTAMP);
    ASSERT_EQ(WriteCategory(handle, category), 1);
    herd = category.AFID_CAT;
    auto animal = std::make_unique<AnimalRecord>();
    animal->AFID_ANI = NewRecordId(handle, kTableAnimals, 1);
    animal->MODIFIED = kNewRow;
    CopyToField(animal->NAME, QStringLiteral("Daisy"));
    animal->GENDER = 2;
    GetNowTimestamp(animal->TIMESTAMP);
    ASSERT_EQ(WriteAnimal(handle, *animal, false), 1);
    daisy = animal->AFID_ANI;
    CategoryXrefRecord link{};
    link.AFID_CIX = NewRecordId(handle, kTableCategoryXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_CAT = herd;
    link.AFID_ANI = daisy;
    GetNowTimestamp(link.TIMESTAMP);
    ASSERT_EQ(WriteCategoryXref(handle, link), 1);
    auto owner = std::make_unique<ContactRecord>();
    owner->AFID_CON = NewRecordId(handle, kTableContacts, 1);
    owner->MODIFIED = kNewRow;
    owner->TYPE = kContactOwner;
    CopyToField(owner->NAME, QStringLiteral("Ann Baker"));
    GetNowTimestamp(owner->TIMESTAMP);
    ASSERT_EQ(WriteContact(handle, *owner, false), 1);
    fnODBCCloseDatabase(handle, u"test", __LINE__);
    fnODBCReleaseHandle(handle);
  }
  Chmod(farm_, 0444);
  SetLastOpen(QStringLiteral("Home"));
  const QString refusal = OwnFileRefusal(QStringLiteral("Home"), farm_);
  const struct {
    const char* what;
    std::function<void(UiScript&, MainDlg&)> change;
  } changes[] = {
      {"a general reminder saved in its dialog",
       [](UiScript& script, MainDlg& main) {
         script.planDialog([&](QDialog& dialog) {
           Control<QPlainTextEdit>(dialog, EditReminderDlg::kTask)->setPlainText(QStringLiteral("Order feed"));
           script.planDialog([](QDialog& calendar) {
             Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(QDate(2030, 4, 2));
             calendar.accept();
           });
           Press(dialog, EditReminderDlg::kCalendar);
           script.planAnswer(IDOK);
           Press(dialog, EditReminderDlg::kOk);
           EXPECT_TRUE(dialog.isVisible()) << "the dialog keeps the user's input";
           dialog.reject();
         });
         RunMainCommand(&main, 32961, 0);
       }},
      {"an animal's name edited in place in the details list and saved",
       [&](UiScript& script, MainDlg& main) {
         QLineEdit* edit = ClickAnimalNameCell(ShowAnimalFields(main, herd, daisy));
         ASSERT_NE(edit, nullptr);
         edit->setText(QStringLiteral("Dot"));
         QTest::keyClick(edit, Qt::Key_Return);
         QApplication::processEvents();
         script.planAnswer(IDOK);
         RunMainCommand(&main, MainDlg::kSave, 0);
         EXPECT_EQ(main.edits.PendingFieldBits, 0x4u) << "the edit stays pending";
         RunMainCommand(&main, MainDlg::kCancelEdits, 0);
       }},
      {"an animal made active in the animals list",
       [](UiScript& script, MainDlg& main) {
         script.planDialog([&](QDialog& dialog) {
           Settle();
           RecordListView* list = static_cast<ListManagerDlg&>(dialog).list();
           ASSERT_EQ(list->records()->count(), 1);
           SelectListRow(list, 0);
           Settle();
           script.planAnswer(IDOK);
           Control<QPushButton>(dialog, ListManagerDlg::kCustomButton1)->click();
           Press(dialog, ListManagerDlg::kCancelButton);
           Settle();
         });
         RunMainCommand(&main, 32826, 0);
       }},
      {"the farm's owner picked",
       [](UiScript& script, MainDlg& main) {
         script.planDialog([&](QDialog& picker) {
           Settle();
           RecordListView* list = Control<RecordListView>(picker, ListManagerDlg::kList);
           ASSERT_EQ(list->records()->count(), 1);
           list->records()->setChecked(0, true);
           script.planAnswer(IDOK);
           Press(picker, ListManagerDlg::kOkButton);
           Settle();
           if (picker.isVisible()) Press(picker, ListManagerDlg::kCancelButton);
         });
         main.dialogLayout()->control<QToolButton>(MainDlg::kOwners)->click();
       }},
      {"the farm's milking options",
       [](UiScript& script, MainDlg& main) {
         script.planDialog([&](QDialog& dialog) {
           for (int unit = kMilkPoundsOunces; unit <= kMilkLiters; ++unit) {
             auto* button = Control<QRadioButton>(dialog, MilkingOptionsDlg::UnitButton(unit));
             if (button->isChecked()) continue;
             button->click();
             break;
           }
           script.planAnswer(IDOK);
           Press(dialog, MilkingOptionsDlg::kOk);
           EXPECT_TRUE(dialog.isVisible()) << "the dialog keeps the user's choice";
           dialog.reject();
         });
         RunMilkingOptionsCommand(&main);
       }},
      {"the farm renamed",
       [](UiScript& script, MainDlg& main) {
         script.planAnswer(IDOK);
         RunMainCommand(&main, 32816, 0);
       }},
      {"the farm deleted",
       [](UiScript& script, MainDlg& main) {
         script.planAnswer(IDOK);
         RunMainCommand(&main, 32815, 0);
       }},
      {"ready-made data added by the wizard",
       [](UiScript& script, MainDlg& main) {
         script.planAnswer(IDOK);
         RunMainCommand(&main, 32833, 0);
       }},
  };
  const FolderMarks before = MarksBelow(DatabasesFolder());
  UiScript script;
  script.planAnswer(IDOK);  // the notice at the open
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    for (const auto& change : changes) {
      SCOPED_TRACE(change.what);
      const size_t boxes = script.boxes().size();
      HearLog();
      change.change(script, main);
      ASSERT_EQ(script.boxes().size(), boxes + 1);
      EXPECT_EQ(script.boxes().back().text, refusal);
      for (const QString& line : Logged()) {
        EXPECT_FALSE(line.contains(QStringLiteral("Database error"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("SQL Command"))) << line.toStdString();
      }
      EXPECT_NE(CurrentDatabase, 0) << "the farm stays open";
      EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Home"));
    }
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_EQ(MarksBelow(DatabasesFolder()), before);
}

// The start in an application folder copied from a disc (every folder 0555, every file
// 0444): the program starts, and the farm opened last opens for viewing. The backup the
// user asks for at every open cannot be made there: it says why, in the one box that says
// the farm is open for viewing, and the farm, which a view does not change, is viewed all
// the same.
TEST_F(ViewOnlyFarmTest, TheStartInAFolderThisUserMayNotWriteOpensTheFarmForViewing) {
  SetLastOpen(QStringLiteral("Home"));
  SetDefaultsDword(u"PromptBackupAtOpen", kPromptYes);
  MakeDiscCopy();
  const FolderMarks before = MarksBelow(appFolder_);
  UiScript script;
  script.planAnswer(IDOK);  // the notice at the open, with the backup that failed
  bool opened = false;
  PlanMainWindow(script, [&](MainDlg& main) {
    opened = CurrentDatabase != 0 && main.farmCombo()->currentText() == QStringLiteral("Home");
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(opened);
  ASSERT_EQ(script.boxes().size(), 1u);
  const QString said = script.boxes()[0].text;
  EXPECT_TRUE(said.startsWith(QStringLiteral("The Acrefield 'Home' is open for viewing only"))) << said.toStdString();
  // The backup names each folder it would write, and that the user may make them writable.
  EXPECT_TRUE(said.contains(QStringLiteral("\n\nThe backup asked for at the opening of the Acrefield 'Home' was not "
                                           "made; the Acrefield is open without it.")) &&
              said.contains(QStringLiteral("%1Backups: %2. The backups folder %1Backups is yours: make it writable")
                                .arg(appFolder_, SystemErrorText(EACCES))) &&
              said.endsWith(QStringLiteral("%1Temp: %2. The backup is put together in %1Temp first, which is yours: "
                                           "make it writable, then make the backup again.")
                                .arg(appFolder_, SystemErrorText(EACCES))))
      << said.toStdString();
  EXPECT_EQ(script.boxes()[0].flags, unsigned(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(MarksBelow(appFolder_), before);
}

// C, a user in no group of the folder who may read the farm's 0644 file, holds a read
// lock on its database that keeps every program from changing it: a record lock on the
// byte the farm's lock is on, on the whole file or on the engine's bytes, or a lock of an
// open file description. The farm's user views the farm, told who keeps its changes back
// wherever the kernel shows it (the record lock's process in the kernel's list; C's open
// file description is in no process this user may look into) and how to go on; the open
// writes nothing, and a change is refused with the same words. Once C's program has
// ended, the farm opens to be changed again. While it is open so, a read lock C's program
// puts on the engine's bytes makes the engine refuse a save: that is said the same way,
// never as the engine's "database is locked".
TEST_F(ViewOnlyFarmTest, AReadersLockKeepsChangesBackTheFarmIsViewedAndARefusedSaveSaysWhoHoldsIt) {
  const TestUser reader{64001, 64001, {64001}};
  // C may reach and read the farm, as in an office's shared folder.
  for (const QString& folder : {TestHome(), appFolder_, DatabasesFolder()}) Chmod(folder, 0755);
  Chmod(farm_, 0644);
  const QString unseen = QStringLiteral("a program this user cannot see (another user's, or one on another computer)");
  const auto shown = [&](pid_t process) {
    return QStringLiteral("the program %1 (process %2) of the user %3")
        .arg(ThisProcessName())
        .arg(process)
        .arg(UserAccountName(reader.uid));
  };
  const auto keptBack = [&](const QString& who) {
    return QStringLiteral("Changes to it are kept back: %1 holds a lock on its database %2 that lets programs read it "
                          "but keeps every program from changing it. To change it, open it again once that program "
                          "has ended (whoever runs it can close it, and an administrator can end it).")
        .arg(who, farm_);
  };
  const struct {
    const char* lock;
    ReadLock kind;
    bool shown;
  } locks[] = {
      {"a record lock on the farm lock's byte", ReadLock::Record, true},
      {"a record lock on the whole file", ReadLock::WholeFile, true},
      {"a record lock on the engine's bytes", ReadLock::EngineBytes, true},
      {"a lock of an open file description", ReadLock::OwnDescription, false},
  };
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock.lock);
    std::optional<FarmDatabaseReadLocked> held;
    AsRoot([&] { held.emplace(farm_, lock.kind, &reader); });
    ASSERT_TRUE(held->held());
    // The kernel's own answer: a record lock is listed by C's process.
    if (lock.shown) {
      struct stat info {};
      ASSERT_EQ(::stat(QFile::encodeName(farm_).constData(), &info), 0);
      const QByteArray inode = ':' + QByteArray::number(qulonglong(info.st_ino)) + ' ';
      QList<QByteArray> listed;
      for (const QByteArray& line : FileBytesOrMissing(QStringLiteral("/proc/locks")).split('\n'))
        if (line.contains(" POSIX ") && line.contains(inode)) listed << line.simplified().split(' ').value(4);
      EXPECT_EQ(listed, QList<QByteArray>{QByteArray::number(held->process())});
    }
    const QString why = keptBack(lock.shown ? shown(held->process()) : unseen);
    const FolderMarks before = MarksBelow(appFolder_);
    ASSERT_NO_FATAL_FAILURE(OpenForViewing(why));
    EXPECT_FALSE(AcrefieldMutex.held());
    const DbResult change = MayChangeFarm(handle_);
    EXPECT_EQ(QString::fromStdU16String(change.message),
              QStringLiteral("This change was not made: you may only view the Acrefield 'Home'. ") + why);
    Close();
    EXPECT_EQ(MarksBelow(appFolder_), before) << "nothing below the application folder was made or changed";
    held.reset();
    {
      UiScript script;
      ASSERT_EQ(Open(QStringLiteral("Home")), 1);
      EXPECT_TRUE(script.boxes().empty());
      EXPECT_TRUE(AcrefieldMutex.held());
    }
    Close();
  }

  UiScript script;
  ASSERT_EQ(Open(QStringLiteral("Home")), 1);
  ASSERT_TRUE(AcrefieldMutex.held());
  std::optional<FarmDatabaseReadLocked> held;
  AsRoot([&] { held.emplace(farm_, ReadLock::EngineBytes, &reader); });
  ASSERT_TRUE(held->held());
  OptionRecord option{};
  option.OPTKEY = kOptionOpenCount;
  option.LONGVALUE = 7;
  EXPECT_NE(WriteOption(handle_, option), 1);
  const DbResult refused = DbLastFailure(handle_);
  EXPECT_TRUE(refused.sentence);
  EXPECT_EQ(QString::fromStdU16String(refused.message),
            QStringLiteral("No change can be made to the Acrefield 'Home' now: %1 holds a lock on its database %2 that "
                           "lets programs read the farm but keeps every program from changing it. Once that program "
                           "has ended (whoever runs it can close it, and an administrator can end it), try again.")
                .arg(shown(held->process()), farm_));
  Close();
  held.reset();
}
