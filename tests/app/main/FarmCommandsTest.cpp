#include "MainProgramFixture.h"

#include "main/FarmFileCommands.h"
#include "main/FarmFileDlgs.h"
#include "main/MainMenuBar.h"

#include "db/farm/FarmFiles.h"
#include "db/FarmRows.h"
#include "main/BackupCommands.h"
#include "support/DialogDriving.h"
#include "support/FailingRenames.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/StopAtFile.h"
#include "support/SwappedFarmFile.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/ProgressDlg.h"

#include "core/files/UserAccounts.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

#include <sqlite3.h>

namespace {

// The first progress dialog the program shows, as the user sees it: `shown` runs in the
// dialog's event loop once its worker has started, and what the dialog was told of its
// progress and the main window's paints while it was shown are counted.
class ProgressWatch : public QObject {
 public:
  ProgressWatch(QWidget* main, std::function<void(ProgressDlg&)> shown) : main_(main), shown_(std::move(shown)) {
    qApp->installEventFilter(this);
  }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }

  QList<int> percents;
  int mainPaints = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == main_ && event->type() == QEvent::Paint && dialog_ && dialog_->isVisible()) ++mainPaints;
    auto* dialog = qobject_cast<ProgressDlg*>(object);
    if (!dialog) return false;
    if (event->type() == QEvent::Show && !dialog_) {
      dialog_ = dialog;
      // The worker starts as the dialog shows, after this.
      QTimer::singleShot(0, dialog, [this, dialog] { shown_(*dialog); });
    } else if (dialog == dialog_ && event->type() == AppMessageEvent::Type() &&
               static_cast<AppMessageEvent*>(event)->number() == kMsgWorkPercent) {
      percents << int(static_cast<AppMessageEvent*>(event)->wParam());
    }
    return false;
  }

 private:
  QWidget* main_;
  std::function<void(ProgressDlg&)> shown_;
  QPointer<ProgressDlg> dialog_;
};

class FarmCommandsTest : public MainProgramTest {
 protected:
  void Touch(const QString& relative) {
    QFile file(appFolder_ + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(relative.toUtf8());
  }
  // A farm of four animals.
  void CreateFarmOfFour(const QString& name) {
    CreateFarm(name);
    DbHandle handle = 0;
    ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
    ASSERT_EQ(fnODBCOpenDatabase(handle, kDatabaseSqlite, FarmDatabasePath(name).toStdU16String().c_str(), 0, u"test",
                                 __LINE__),
              1);
    ASSERT_TRUE(LoadKeyCounters(handle));
    const RecordId flock = Insert<CategoryRecord>(handle, kTableCategories, &WriteCategory,
                                                  [](CategoryRecord& r) { CopyToField(r.NAME, u"Flock"); });
    for (const char16_t* animal : {u"Ewe", u"Ram", u"Lamb", u"Hogg"}) {
      const RecordId key = AddAnimal(handle, 0, animal);
      Insert<CategoryXrefRecord>(handle, kTableCategoryXref, &WriteCategoryXref, [&](CategoryXrefRecord& r) {
        r.AFID_CAT = flock;
        r.AFID_ANI = key;
      });
    }
    fnODBCCloseDatabase(handle, u"test", __LINE__);
    fnODBCReleaseHandle(handle);
  }
  static QLineEdit* LogLine(MainDlg& main) { return main.dialogLayout()->control<QLineEdit>(MainDlg::kLogLine); }
  // Chooses the farm `name` in the combo box, as the user does.
  static void SwitchTo(MainDlg& main, const QString& name) {
    const int index = main.farmCombo()->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    main.farmCombo()->setCurrentIndex(index);
    Q_EMIT main.farmCombo()->activated(index);
  }
};

TEST_F(FarmCommandsTest, CreateSwitchRenameAndDeleteFarmsInTheRunningProgram) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  QDir().mkpath(appFolder_ + QStringLiteral("Backups"));
  Touch(QStringLiteral("Backups/Hill_20210305_140709.bdb"));
  Touch(QStringLiteral("Backups/Hill_B_20210305_140709.bdb"));
  const auto lastOpen = [] {
    char16_t name[36] = {};
    ReadRegistryString(0, ProductKeyPath, u"LastOpen", kDefaultsSubKey, name, 36);
    return QString::fromUtf16(name);
  };
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_EQ(main.farmCombo()->currentText(), QStringLiteral("Hill"));
    const DbHandle hill = CurrentDatabase;
    ASSERT_NE(hill, 0);

    // New: the name dialog, the worker, then the wizard question (No).
    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(NewAcrefieldDlg::kNameEdit)->setText(QStringLiteral(" Dale "));
      dialog.accept();
    });
    script.planAnswer(IDNO);
    Run(main, 32811);
    EXPECT_FALSE(main.farmCombo()->isEnabled()) << "disabled while the worker creates the farm";
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.farmCombo()->isEnabled(); }, 20000));
    EXPECT_EQ(ComboItems(main), (QStringList{"Dale", "Hill"}));
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Dale"));
    EXPECT_NE(CurrentDatabase, 0);
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Dale"));
    EXPECT_EQ(ProbeLock(QStringLiteral("Dale")), FarmLockResult::InUse);
    EXPECT_EQ(ProbeLock(QStringLiteral("Hill")), FarmLockResult::Taken);
    EXPECT_TRUE(main.list(MainDlg::kCategories)->isEnabled());

    // Switch back to Hill through the combo box.
    main.farmCombo()->setCurrentIndex(1);
    Q_EMIT main.farmCombo()->activated(1);
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Hill"));
    EXPECT_EQ(ProbeLock(QStringLiteral("Hill")), FarmLockResult::InUse);
    EXPECT_EQ(ProbeLock(QStringLiteral("Dale")), FarmLockResult::Taken);

    // Rename Hill to "Hill Top" with its backups; Hill_B's backup stays.
    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(RenameAcrefieldDlg::kNewName)->setText(QStringLiteral("Hill Top"));
      dialog.accept();
    });
    script.planAnswer(IDYES);
    WaitForFill(main, [&] { Run(main, 32816); });
    EXPECT_EQ(ComboItems(main), (QStringList{"Dale", "Hill Top"}));
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Hill Top"));
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Hill Top"));
    EXPECT_TRUE(QFile::exists(appFolder_ + QStringLiteral("Backups/Hill Top_20210305_140709.bdb")));
    EXPECT_TRUE(QFile::exists(appFolder_ + QStringLiteral("Backups/Hill_B_20210305_140709.bdb")));
    EXPECT_FALSE(QFile::exists(appFolder_ + QStringLiteral("Backups/Hill_20210305_140709.bdb")));

    // Delete Dale after switching to it: its database goes, the backups stay.
    main.farmCombo()->setCurrentIndex(0);
    Q_EMIT main.farmCombo()->activated(0);
    ASSERT_EQ(OpenFarmName(), QStringLiteral("Dale"));
    script.planAnswer(IDYES);
    Run(main, 32815);
    EXPECT_EQ(ComboItems(main), QStringList{"Hill Top"});
    EXPECT_EQ(main.farmCombo()->currentIndex(), -1);
    EXPECT_EQ(CurrentDatabase, 0);
    EXPECT_FALSE(QFile::exists(FarmDatabasePath(QStringLiteral("Dale"))));
    EXPECT_TRUE(QFile::exists(FarmDatabasePath(QStringLiteral("Hill Top"))));
    EXPECT_FALSE(main.list(MainDlg::kCategories)->isEnabled());
    // It was the farm opened last: the next start looks for no farm of its name.
    EXPECT_EQ(lastOpen(), QString());

    // A farm whose file cannot be removed (here a folder took its name) is said, the
    // file named, and stays in the list.
    main.farmCombo()->setCurrentIndex(0);
    Q_EMIT main.farmCombo()->activated(0);
    ASSERT_EQ(OpenFarmName(), QStringLiteral("Hill Top"));
    const QString hillTop = FarmDatabasePath(QStringLiteral("Hill Top"));
    ASSERT_TRUE(QFile::rename(hillTop, hillTop + QStringLiteral(".kept")));
    ASSERT_TRUE(QDir().mkdir(hillTop));
    script.planAnswer(IDYES);
    script.planAnswer(IDOK);
    Run(main, 32815);
    EXPECT_EQ(ComboItems(main), QStringList{"Hill Top"});
    EXPECT_EQ(lastOpen(), QStringLiteral("Hill Top"));
    ASSERT_TRUE(QDir().rmdir(hillTop));
    ASSERT_TRUE(QFile::rename(hillTop + QStringLiteral(".kept"), hillTop));
    // Let go with the farm.
    EXPECT_EQ(ProbeLock(QStringLiteral("Hill Top")), FarmLockResult::Taken);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  QStringList texts;
  for (const auto& box : script.boxes()) texts << box.text;
  EXPECT_EQ(texts, (QStringList{"Do you wish to run the wizard to help create initial data for this Acrefield?",
                                "Rename Acrefield from 'Hill' to 'Hill Top' (including backups)?",
                                "Are you sure you want to delete the current database?",
                                "Are you sure you want to delete the current database?",
                                "Error Deleting Acrefield (" + FarmDatabasePath(QStringLiteral("Hill Top")) +
                                    ": Is a directory)"}));
  EXPECT_EQ(ListFarmNames(), QStringList{"Hill Top"});
}

// Runs `act` once, just before the main window `main` handles the message `number`.
class BeforeMessage : public QObject {
 public:
  BeforeMessage(QWidget* main, int number, std::function<void()> act)
      : main_(main), number_(number), act_(std::move(act)) {
    qApp->installEventFilter(this);
  }
  ~BeforeMessage() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (act_ && object == main_ && event->type() == AppMessageEvent::Type() &&
        static_cast<AppMessageEvent*>(event)->number() == number_)
      std::exchange(act_, nullptr)();
    return false;
  }

 private:
  QWidget* main_;
  int number_;
  std::function<void()> act_;
};

// File > New on a disk that fails to give the new farm's file its name shows why and what
// to do, never that a farm of the name exists; no farm of the name is listed.
TEST_F(FarmCommandsTest, ANewFarmWhoseFileCannotTakeItsNameIsSaidAsItIs) {
  if (!InCopyFailingRenamesOnto(QStringLiteral("Dale.db"))) return;
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(NewAcrefieldDlg::kNameEdit)->setText(QStringLiteral("Dale"));
      dialog.accept();
    });
    script.planAnswer(IDOK);
    Run(main, 32811);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.farmCombo()->isEnabled(); }, kStateWaitMs));
    EXPECT_EQ(ComboItems(main), QStringList{"Hill"});
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text,
            QStringLiteral("The Acrefield Dale was not made: its file %1 could not be written (Input/output error). "
                           "Nothing of it was kept. Check that the disk it is on is attached and may be written, then "
                           "make it again.")
                .arg(FarmDatabasePath(QStringLiteral("Dale"))));
  EXPECT_EQ(ListFarmNames(), QStringList{"Hill"});
}

// Between the making of a new farm on its worker and the farm's first open, another member
// of the office's group folder puts at its name a link to this user's own farm, or a farm
// of its own: the open refuses it, saying what took the name and whose it is; nothing is
// written into either file, and no farm is left open.
TEST_F(FarmCommandsTest, ANewFarmOpensOnlyTheFileItsWorkerMade) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another member of the farm's group needs a test run as root";
  const QString databases = appFolder_ + QStringLiteral("Databases");
  ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(databases).constData(), SharedFolderKind::Group));
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  const auto [personal, others, aside] = MakeFarmFileSwapSources(databases + u'/');
  const QString names[] = {QStringLiteral("Dale"), QStringLiteral("Vale")};
  static_assert(std::size(names) == std::size(kFarmFileSwaps));
  QStringList expected;
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    for (size_t i = 0; i < std::size(kFarmFileSwaps); ++i) {
      const FarmFileSwap& swap = kFarmFileSwaps[i];
      SCOPED_TRACE(swap.what);
      const QString path = FarmDatabasePath(names[i]);
      bool swapped = false;
      EntryState atName, ownFarm;
      BeforeMessage gap(&main, MainDlg::kMsgNewFarmCreated, [&] {
        swapped = SwapFarmFile(swap, path, aside, personal, others);
        atName = StateOf(path);
        ownFarm = StateOf(personal);
      });
      script.planDialog([&](QDialog& dialog) {
        DialogLayout::Of(&dialog)->control<QLineEdit>(NewAcrefieldDlg::kNameEdit)->setText(names[i]);
        dialog.accept();
      });
      script.planAnswer(IDOK);
      Run(main, 32811);
      ASSERT_TRUE(QTest::qWaitFor([&] { return main.farmCombo()->isEnabled(); }, 20000));
      ASSERT_TRUE(swapped);
      EXPECT_EQ(CurrentDatabase, 0);
      EXPECT_EQ(StateOf(path), atName);
      EXPECT_EQ(StateOf(personal), ownFarm);
      expected << QStringLiteral("The Acrefield '%1' cannot be opened: %2 is not the file the program just made for "
                                 "it: %3 of the user %4 took its name meanwhile and is left as it is, nothing of it "
                                 "read or written; this user may remove it")
                      .arg(names[i], path,
                           swap.link ? QStringLiteral("a symbolic link") : QStringLiteral("a plain file"),
                           UserAccountName(kOtherUser));
      ASSERT_TRUE(PutFarmFileBack(path, aside, others));
    }
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  QStringList texts;
  for (const auto& box : script.boxes()) texts << box.text;
  EXPECT_EQ(texts, expected);
}

// A farm with many pictures is deleted behind a progress dialog that goes up as the files
// go, while the main window keeps painting; closing the dialog does not cut the delete
// short. The delete is held at one of its pictures while the test looks.
TEST_F(FarmCommandsTest, DeletingAFarmWithManyPicturesShowsItsProgressWhileTheWindowPaints) {
  if (!InCopyHoldingDeletes()) return;
  constexpr int kPictures = 1000;
  CreateFarm(QStringLiteral("Hill"));
  CreateFarm(QStringLiteral("Dale"));
  SetLastOpen(QStringLiteral("Hill"));
  ASSERT_TRUE(QDir().mkpath(appFolder_ + QStringLiteral("Media/Hill/notes")));
  // The user's own pictures: the open's sweep of the program's copies leaves them.
  for (int i = 1; i <= kPictures; ++i) Touch(QStringLiteral("Media/Hill/photo%1.jpg").arg(i));
  Touch(QStringLiteral("Media/Hill/notes/field.pdf"));
  const QString heldPicture = appFolder_ + QStringLiteral("Media/Hill/photo500.jpg");
  HeldDelete held(heldPicture);
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_EQ(main.farmCombo()->currentText(), QStringLiteral("Hill"));
    QList<int> percentsWhileHeld;
    bool looked = false;
    std::unique_ptr<ProgressWatch> watch;
    watch = std::make_unique<ProgressWatch>(&main, [&](ProgressDlg& dialog) {
      looked = true;
      EXPECT_FALSE(dialog.cancelButton()->isEnabled()) << "a delete is never cut short";
      // The delete cannot end before the held picture goes.
      main.update();
      EXPECT_TRUE(QTest::qWaitFor([&] { return watch->mainPaints > 0; }, 20000))
          << "the main window did not paint during the delete";
      EXPECT_TRUE(QFileInfo::exists(heldPicture));
      dialog.reject();
      EXPECT_TRUE(dialog.isVisible()) << "the dialog ends with the delete";
      percentsWhileHeld = watch->percents;
      EXPECT_TRUE(held.Release());
    });
    script.planAnswer(IDYES);
    Run(main, 32815);
    EXPECT_TRUE(looked) << "no progress dialog";
    EXPECT_TRUE(std::all_of(percentsWhileHeld.begin(), percentsWhileHeld.end(), [](int percent) { return percent < 100; }));
    EXPECT_GT(watch->percents.size(), percentsWhileHeld.size()) << "the bar did not go on after the held picture";
    EXPECT_TRUE(std::is_sorted(watch->percents.begin(), watch->percents.end()));
    EXPECT_EQ(watch->percents.isEmpty() ? -1 : watch->percents.back(), 100);
    watch.reset();
    EXPECT_EQ(ComboItems(main), QStringList{"Dale"});
    EXPECT_FALSE(QFileInfo::exists(FarmDatabasePath(QStringLiteral("Hill"))));
    EXPECT_FALSE(QFileInfo::exists(FarmMediaFolder(QStringLiteral("Hill"))));
    EXPECT_EQ(ProbeLock(QStringLiteral("Hill")), FarmLockResult::Taken);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Are you sure you want to delete the current database?"));
}

// A rename reads the farm's whole database for its marker, which for a large farm takes
// seconds: it runs on a worker behind a progress dialog, under the wait cursor, while the
// main window keeps painting. The worker is held where it gives the database its new
// name, as a large database's read would hold it, while the test looks.
TEST_F(FarmCommandsTest, RenamingAFarmRunsOnAWorkerUnderTheWaitCursorWhileTheWindowPaints) {
  if (!InCopyHoldingDeletes()) return;
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  HeldDelete held(appFolder_ + QStringLiteral("Databases/Dale.db"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_EQ(main.farmCombo()->currentText(), QStringLiteral("Hill"));
    bool looked = false;
    bool released = false;
    std::unique_ptr<ProgressWatch> watch;
    watch = std::make_unique<ProgressWatch>(&main, [&](ProgressDlg& dialog) {
      // The rename's own dialog; the backups' comes after it.
      if (std::exchange(looked, true)) return;
      EXPECT_FALSE(dialog.cancelButton()->isEnabled()) << "a rename is never cut short";
      const QCursor* cursor = QApplication::overrideCursor();
      EXPECT_TRUE(cursor && cursor->shape() == Qt::WaitCursor)
          << "no wait cursor during the rename: " << (cursor ? int(cursor->shape()) : -1);
      main.update();
      EXPECT_TRUE(QTest::qWaitFor([&] { return watch->mainPaints > 0; }, 20000))
          << "the main window did not paint during the rename";
      EXPECT_FALSE(QFileInfo::exists(FarmDatabasePath(QStringLiteral("Dale"))));
      released = held.Release();
    });
    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(RenameAcrefieldDlg::kNewName)->setText(QStringLiteral("Dale"));
      dialog.accept();
    });
    script.planAnswer(IDYES);
    WaitForFill(main, [&] { Run(main, 32816); });
    EXPECT_TRUE(looked) << "no progress dialog: the rename ran on the window's thread";
    EXPECT_TRUE(released) << "the rename did not run on a worker";
    watch.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed up";
    EXPECT_EQ(ComboItems(main), QStringList{"Dale"});
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Dale"));
    EXPECT_FALSE(QFileInfo::exists(FarmDatabasePath(QStringLiteral("Hill"))));
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Rename Acrefield from 'Hill' to 'Dale' (including backups)?"));
}

TEST_F(FarmCommandsTest, SwitchingToABusyFarmWaitsBehindAProgressDialogThatCancels) {
  CreateFarm(QStringLiteral("Hill"));
  CreateFarm(QStringLiteral("Dale"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_EQ(ComboItems(main), (QStringList{"Dale", "Hill"}));
    // Another program holds Dale in a long write.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(FarmDatabasePath(QStringLiteral("Dale")).toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The user cancels once the open holds the farm and reads it, where it waits for the
    // other program's write; the dialog's own event loop runs meanwhile.
    bool windowAlive = false;
    ProgressWatch watch(&main, [&](ProgressDlg& progress) {
      windowAlive = true;
      EXPECT_TRUE(QTest::qWaitFor([] { return AcrefieldMutex.held(); }, 20000)) << "the open never took the farm";
      progress.cancelButton()->click();
    });
    main.farmCombo()->setCurrentIndex(0);
    Q_EMIT main.farmCombo()->activated(0);
    EXPECT_TRUE(windowAlive) << "the open ran on the user-interface thread";
    EXPECT_EQ(main.farmCombo()->currentIndex(), -1);
    EXPECT_EQ(CurrentDatabase, 0);
    EXPECT_EQ(ProbeLock(QStringLiteral("Dale")), FarmLockResult::Taken) << "the cancelled open let the farm go";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(script.boxes().empty()) << "a cancel is not an error";
}

// Each command after which no farm is open leaves the log line as a start without a farm
// leaves it, not counting the animals the closed farm showed.
TEST_F(FarmCommandsTest, TheLogLineCountsNoAnimalsOnceACommandLeftNoFarmOpen) {
  for (const char* farm : {"Hill", "Gone", "Dale"}) CreateFarmOfFour(QString::fromLatin1(farm));
  CreateFarm(QStringLiteral("Newer"), u"0026");
  ASSERT_EQ(RunBackup(nullptr, QStringLiteral("Hill"), QStringLiteral("Spring")), 1);
  // In the way of the name a renamed farm would take.
  ASSERT_TRUE(QDir().mkpath(appFolder_ + QStringLiteral("Media/Meadow")));
  Touch(QStringLiteral("Media/Meadow/ewe.jpg"));
  struct Case {
    const char* command;
    const char* farm;  // opened first
    std::function<void(MainDlg&, UiScript&)> run;
  };
  const Case cases[] = {
      {"delete", "Gone",
       [](MainDlg& main, UiScript& script) {
         script.planAnswer(IDYES);
         Run(main, 32815);
       }},
      {"failed delete", "Dale",
       [&](MainDlg& main, UiScript& script) {
         // A folder took the name of the farm's database, which cannot be removed.
         const QString dale = FarmDatabasePath(QStringLiteral("Dale"));
         ASSERT_TRUE(QFile::rename(dale, dale + QStringLiteral(".kept")));
         ASSERT_TRUE(QDir().mkdir(dale));
         script.planAnswer(IDYES);
         script.planAnswer(IDOK);
         Run(main, 32815);
         ASSERT_TRUE(QDir().rmdir(dale));
         ASSERT_TRUE(QFile::rename(dale + QStringLiteral(".kept"), dale));
       }},
      {"failed open", "Hill",
       [](MainDlg& main, UiScript& script) {
         script.planAnswer(IDOK);
         SwitchTo(main, QStringLiteral("Newer"));
       }},
      {"refused rename", "Hill",
       [](MainDlg& main, UiScript& script) {
         script.planDialog([](QDialog& dialog) {
           DialogLayout::Of(&dialog)->control<QLineEdit>(RenameAcrefieldDlg::kNewName)->setText(QStringLiteral("Meadow"));
           dialog.accept();
         });
         script.planAnswer(IDYES);
         script.planAnswer(IDOK);
         WaitForFill(main, [&] { Run(main, 32816); });
       }},
      {"failed restore", "Hill",
       [&](MainDlg& main, UiScript& script) {
         script.planDialog([&](QDialog& dialog) {
           auto* list = DialogLayout::Of(&dialog)->control<RecordListView>(ListManagerDlg::kList);
           ASSERT_TRUE(QTest::qWaitFor([&] { return list->records()->count() == 1; }, 20000));
           list->selectionModel()->select(list->records()->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
           // The backup is gone by the time it is read.
           for (const QString& file : QDir(BackupsFolder()).entryList(QDir::Files))
             ASSERT_TRUE(QFile::remove(BackupsFolder() + file));
           script.planAnswer(IDYES);
           script.planAnswer(IDOK);
           dialog.accept();
         });
         WaitForFill(main, [&] { Run(main, 32819); });
       }},
  };
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    QLineEdit* line = LogLine(main);
    // No farm is open at this start.
    ASSERT_EQ(CurrentDatabase, 0);
    Settle();
    const QString noFarm = line->text();
    EXPECT_EQ(noFarm, QString());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.command);
      SwitchTo(main, QString::fromLatin1(c.farm));
      EXPECT_TRUE(QTest::qWaitFor([&] { return line->text() == QStringLiteral("4 Animals shown in list"); }))
          << line->text().toStdString();
      c.run(main, script);
      EXPECT_EQ(CurrentDatabase, 0);
      EXPECT_TRUE(QTest::qWaitFor([&] { return line->text() == noFarm; })) << line->text().toStdString();
    }
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_EQ(script.unusedAnswers(), 0u);
}

}  // namespace
