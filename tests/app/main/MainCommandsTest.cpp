// The main window's own commands: the View options, the owners button, the animals list
// with its "Toggle Active" button, the Add and Edit items of the menu bar, a general
// reminder, the export folder and help; and what stays greyed until it is built.
#include "MainProgramFixture.h"

#include "main/MainCommands.h"
#include "main/MainLists.h"

#include "core/files/ApplicationFolder.h"
#include "core/texts/TextBuffer.h"
#include "db/animals/AnimalLists.h"
#include "db/rows/ChangeTracking.h"
#include "db/reference/ContactLinks.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/SqliteFile.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UrlRecorder.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/reminders/EditReminderDlg.h"
#include "ui/desktop/Help.h"
#include "ui/lists/ListManagerDlg.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Runs the main window's commands by number against a fresh farm and checks their effect on the
// lists, the stored menu flags and the database. Most tests pass their steps to RunOnFarm, which
// creates the farm, starts the program, hands over the filled window and exits afterwards. The
// helpers write animals and contacts straight to the open database, so a test has to refill the
// lists before the window shows them. Dialogs and message boxes are planned in the UiScript before
// the command that opens them.
class MainCommandsTest : public MainProgramTest {
 protected:
  // MenuFlags is global and outlives a test, so a bit left on would filter the lists of the next
  // one.
  void TearDown() override { MenuFlags = 0; }

  // An animal of the open farm, filed under the category "Herd" (made with the first).
  RecordId AddAnimal(const QString& name, int32_t flags = 0) {
    // The category is made once per test: googletest builds a new fixture object for each test, so
    // herd_ starts at 0 again along with the new farm. Later animals are linked to the same
    // category.
    if (herd_ == 0) {
      CategoryRecord category{};
      category.AFID_CAT = NewRecordId(CurrentDatabase, kTableCategories, 1);
      category.MODIFIED = kNewRow;
      CopyToField(category.NAME, QStringLiteral("Herd"));
      GetNowTimestamp(category.TIMESTAMP);
      EXPECT_EQ(WriteCategory(CurrentDatabase, category), 1);
      herd_ = category.AFID_CAT;
    }
    auto animal = std::make_unique<AnimalRecord>();
    animal->AFID_ANI = NewRecordId(CurrentDatabase, kTableAnimals, 1);
    animal->MODIFIED = kNewRow;
    CopyToField(animal->NAME, name);
    animal->GENDER = 2;
    animal->FLAGS = flags;
    GetNowTimestamp(animal->TIMESTAMP);
    EXPECT_EQ(WriteAnimal(CurrentDatabase, *animal, false), 1);
    // Without this link the animal would exist in the database but not be filed under Herd.
    CategoryXrefRecord link{};
    link.AFID_CIX = NewRecordId(CurrentDatabase, kTableCategoryXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_CAT = herd_;
    link.AFID_ANI = animal->AFID_ANI;
    GetNowTimestamp(link.TIMESTAMP);
    EXPECT_EQ(WriteCategoryXref(CurrentDatabase, link), 1);
    return animal->AFID_ANI;
  }
  static RecordId AddOwnerContact(const QString& name) {
    auto contact = std::make_unique<ContactRecord>();
    contact->AFID_CON = NewRecordId(CurrentDatabase, kTableContacts, 1);
    contact->MODIFIED = kNewRow;
    contact->TYPE = kContactOwner;
    CopyToField(contact->NAME, name);
    GetNowTimestamp(contact->TIMESTAMP);
    EXPECT_EQ(WriteContact(CurrentDatabase, *contact, false), 1);
    return contact->AFID_CON;
  }
  static std::vector<RecordId> FarmOwners() {
    // The farm itself has no record key, so its links are kept under key 0 with the target
    // kLinkFarm.
    return GetLinkedContactIds(CurrentDatabase, 0, kLinkFarm, kContactOwner);
  }
  static QStringList AnimalNames(MainDlg& main) {
    QStringList names;
    const RecordListModel* rows = main.list(MainDlg::kAnimals)->records();
    for (int row = 0; row < rows->count(); ++row) names << rows->cellText(row, 0);
    return names;
  }
  static uint32_t StoredMenuFlags() {
    uint32_t stored = 0;
    ReadRegistryDword(0, ProductKeyPath, &stored, kDefaultsSubKey, u"MenuFlags");
    return stored;
  }
  // A row no fill would put in: it goes with the next refill of the animals list.
  static void PutStrayAnimalRow(MainDlg& main) {
    AnimalListRow stray;
    stray.animal.AFID_ANI = 999;
    stray.animal.NAME = QStringLiteral("Stray");
    InsertListItem(main.list(MainDlg::kAnimals), 0, stray);
  }
  // Returns the first row whose first column equals the name exactly, or -1. An inactive animal's
  // name carries a mark in front, so the caller has to include it.
  static int RowNamed(RecordListView* list, const QString& name) {
    for (int row = 0; row < list->records()->count(); ++row)
      if (list->records()->cellText(row, 0) == name) return row;
    return -1;
  }
  // Runs the program on a fresh farm "Hill"; `drive` gets the filled main window.
  void RunOnFarm(UiScript& script, std::function<void(MainDlg&)> drive) {
    CreateFarm(QStringLiteral("Hill"));
    SetLastOpen(QStringLiteral("Hill"));
    PlanMainWindow(script, [&](MainDlg& main) {
      ASSERT_NE(CurrentDatabase, 0);
      // A failed ASSERT inside drive returns from drive alone, so the exit below is still asked
      // for and AcrefieldMain can return.
      drive(main);
      ExitProgram(main);
    });
    EXPECT_EQ(AcrefieldMain(), 0);
  }

  RecordId herd_ = 0;
};

// The start fills the farm's categories and animals first and leaves the selected
// animal's details for a later turn of the event loop, after the paint that shows the
// lists; mainListsFilled waits for the details.
TEST_F(MainCommandsTest, TheStartFillsTheFarmsListsBeforeTheSelectedAnimalsDetails) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  {
    DbHandle farm = 0;
    ASSERT_EQ(fnODBCGetHandle(&farm, 0), 1);
    const std::u16string path = FarmDatabasePath(QStringLiteral("Hill")).toStdU16String();
    ASSERT_EQ(fnODBCOpenDatabase(farm, kDatabaseSqlite, path.c_str(), 0, u"test", __LINE__), 1);
    // The counters must be loaded before AddAnimal, which takes its new keys from them.
    LoadKeyCounters(farm);
    // AddAnimal writes to CurrentDatabase, so this handle is lent to it for one call. It is set
    // back to 0 before the handle is closed, so that the program starts with no farm open and
    // opens the file itself.
    CurrentDatabase = farm;
    AddAnimal(QStringLiteral("Bella"));
    CurrentDatabase = 0;
    fnODBCCloseDatabase(farm, u"test", __LINE__);
    fnODBCReleaseHandle(farm);
  }
  UiScript script;
  // PlanMainWindow would hand over a window that is already filled. The plain dialog plan gets it
  // early enough to connect to the signals of the first fill.
  script.planDialog([](QDialog& dialog) {
    auto& main = static_cast<MainDlg&>(dialog);
    RecordListView* animals = main.list(MainDlg::kAnimals);
    RecordListView* details = main.list(MainDlg::kDetails1);
    // Both values start as the opposite of what is expected, so the checks fail if
    // animalListFilled never arrives.
    int detailRowsAtListFill = -1;
    bool detailsEnabledAtListFill = true;
    bool filled = false;
    // Context object for the connections. It is declared after the locals the slots capture by
    // reference and so is destroyed before them, which disconnects the slots while those locals
    // still exist.
    QObject connections;
    QObject::connect(&main, &MainDlg::animalListFilled, &connections, [&] {
      EXPECT_EQ(animals->records()->count(), 1);
      detailRowsAtListFill = details->records()->count();
      detailsEnabledAtListFill = details->isEnabled();
    });
    QObject::connect(&main, &MainDlg::mainListsFilled, &connections, [&] { filled = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return filled; }, 20000)) << "the first fill never came";
    // The snapshot was taken when the animal list was filled: no detail rows yet, and the list
    // still disabled. The live list checked next must have both.
    EXPECT_EQ(detailRowsAtListFill, 0);
    EXPECT_FALSE(detailsEnabledAtListFill);
    // Bella's own row and her pedigree.
    EXPECT_EQ(details->records()->count(), 2);
    EXPECT_TRUE(details->isEnabled());
    ExitProgram(main);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 20000));
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(MainCommandsTest, EachViewOptionTogglesItsBitStoresMenuFlagsAndRefills) {
  UiScript script;
  RunOnFarm(script, [&](MainDlg& main) {
    // Hiding animals not owned is refused while the farm has no owners, so one is linked before
    // that option is tried.
    ASSERT_TRUE(WriteContactLinks(CurrentDatabase, std::vector<RecordId>{AddOwnerContact(QStringLiteral("Ann"))}, 0,
                                  kLinkFarm, kContactOwner));
    // Pairs each command with the single bit it may change. For 32968 the flags must go from 0 to
    // 0x20 and back to 0.
    const struct {
      int command;
      uint32_t bit;
    } options[] = {{32897, 0x1}, {32911, 0x2}, {32968, 0x20}, {32917, 0x4}, {32918, 0x8}, {32922, 0x10}};
    MenuFlags = 0;
    for (const auto& option : options) {
      SCOPED_TRACE(option.command);
      for (const bool on : {true, false}) {
        // Planted anew for each switch, because the refill after the previous one has already
        // removed it.
        PutStrayAnimalRow(main);
        const size_t boxes = script.boxes().size();
        // The notice of "Hide Unpopulated" comes when it is switched on, never when off.
        const bool notice = option.command == 32968 && on;
        if (notice) script.planAnswer(IDOK);
        RunMainCommand(&main, option.command, 0);
        EXPECT_EQ((MenuFlags & option.bit) != 0, on);
        EXPECT_EQ(MenuFlags, on ? option.bit : 0u) << "only its own bit";
        EXPECT_EQ(StoredMenuFlags(), MenuFlags);
        EXPECT_FALSE(AnimalNames(main).contains(QStringLiteral("Stray"))) << "the lists were refilled";
        // Compared with the count taken before the command, so an unexpected box fails as surely
        // as a missing one. It has to be fatal, since back() below needs a box to exist.
        ASSERT_EQ(script.boxes().size(), boxes + (notice ? 1 : 0));
        if (notice) {
          EXPECT_EQ(script.boxes().back().text,
                    QStringLiteral("Enabling this option will disallow direct editing of items in the 'Details 2 List'"));
        }
      }
    }
  });
  // An answer left over would mean that an expected notice never asked for it.
  EXPECT_EQ(script.unusedAnswers(), 0u);
}

TEST_F(MainCommandsTest, TheOwnersButtonWritesTheFarmsOwnersAndAnEmptyPickEndsHidingAnimalsNotOwned) {
  UiScript script;
  RunOnFarm(script, [&](MainDlg& main) {
    const RecordId ann = AddOwnerContact(QStringLiteral("Ann Baker"));
    const RecordId daisy = AddAnimal(QStringLiteral("Daisy"), kAnimalActive);
    AddAnimal(QStringLiteral("Bramble"), kAnimalActive);
    // Ann is linked to Daisy only, not yet to the farm, and Bramble gets no owner. That makes
    // Bramble the animal to be hidden once Ann owns the farm.
    ASSERT_TRUE(WriteContactLinks(CurrentDatabase, std::vector<RecordId>{ann}, daisy, kLinkAnimal,
                                kContactOwner));
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, MainSelection{}, 1), 1);
    auto* owners = main.dialogLayout()->control<QToolButton>(MainDlg::kOwners);
    ASSERT_TRUE(owners->isEnabled());

    // Without owners the option cannot go on, and a stored one goes off.
    MenuFlags = kMenuHideNotOwned;
    script.planAnswer(IDOK);
    RunMainCommand(&main, 32911, 0);
    EXPECT_EQ(MenuFlags, 0u);
    EXPECT_EQ(StoredMenuFlags(), 0u);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Option not available until owners are assigned to this Acrefield"));

    script.planDialog([](QDialog& picker) {
      Settle();
      EXPECT_EQ(picker.windowTitle(), QStringLiteral("Acrefield Manager - Owner(s) of this Acrefield"));
      RecordListView* list = Control<RecordListView>(picker, ListManagerDlg::kList);
      list->records()->setChecked(RowNamed(list, QStringLiteral("Ann Baker")), true);
      Press(picker, ListManagerDlg::kOkButton);
      Settle();
    });
    owners->click();
    EXPECT_EQ(FarmOwners(), std::vector<RecordId>{ann});
    EXPECT_TRUE(owners->toolTip().contains(QStringLiteral("Ann Baker"))) << owners->toolTip().toStdString();

    // Now that the farm has an owner, the same command is accepted and only the animal sharing
    // that owner stays listed.
    RunMainCommand(&main, 32911, 0);
    EXPECT_EQ(AnimalNames(main), QStringList{QStringLiteral("Daisy")});

    // A cancelled pick changes nothing.
    script.planDialog([](QDialog& picker) { Press(picker, ListManagerDlg::kCancelButton); });
    owners->click();
    EXPECT_EQ(FarmOwners(), std::vector<RecordId>{ann});
    // The option was switched on just before, so a cancelled pick must leave the bit as well as
    // the owners alone.
    EXPECT_EQ(MenuFlags, uint32_t(kMenuHideNotOwned));

    script.planDialog([](QDialog& picker) {
      Settle();
      RecordListView* list = Control<RecordListView>(picker, ListManagerDlg::kList);
      list->records()->setChecked(RowNamed(list, QStringLiteral("Ann Baker")), false);
      Press(picker, ListManagerDlg::kOkButton);
      Settle();
    });
    owners->click();
    EXPECT_TRUE(FarmOwners().empty());
    EXPECT_EQ(MenuFlags, 0u);
    EXPECT_EQ(StoredMenuFlags(), 0u);
    // The test does not refill here. Bramble can be back only because accepting the empty pick
    // refilled the lists itself.
    EXPECT_EQ(AnimalNames(main), (QStringList{QStringLiteral("Bramble"), QStringLiteral("Daisy")}));
    EXPECT_FALSE(owners->toolTip().contains(QStringLiteral("Ann Baker")));
  });
}

TEST_F(MainCommandsTest, TheAnimalsListTogglesActiveAndTheMainListsFollow) {
  UiScript script;
  RunOnFarm(script, [&](MainDlg& main) {
    const RecordId daisy = AddAnimal(QStringLiteral("Daisy"));
    AddAnimal(QStringLiteral("Bramble"), kAnimalActive);
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, MainSelection{}, 1), 1);
    ASSERT_TRUE(AnimalNames(main).contains(QStringLiteral("\u2717Daisy")));

    script.planDialog([&](QDialog& dialog) {
      Settle();
      auto& manager = static_cast<ListManagerDlg&>(dialog);
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - Animals"));
      RecordListView* list = manager.list();
      EXPECT_EQ(list->records()->count(), 2);
      auto* toggle = Control<QPushButton>(dialog, ListManagerDlg::kCustomButton1);
      EXPECT_EQ(toggle->text(), QStringLiteral("Toggle Active"));
      const int row = RowNamed(list, QStringLiteral("\u2717Daisy"));
      ASSERT_GE(row, 0);
      SelectListRow(list, row);
      Settle();
      EXPECT_TRUE(toggle->isVisibleTo(&dialog) && toggle->isEnabled());
      toggle->click();
      // The lookup uses the name without its mark, so it finds the row only if the open list was
      // updated in place.
      EXPECT_GE(RowNamed(list, QStringLiteral("Daisy")), 0) << "the row shows the animal active";
      SaveScreenshot(dialog, "main-view-animals-list");
      Press(dialog, ListManagerDlg::kCancelButton);
      Settle();
    });
    // Planted before the command and expected gone after it, which proves that closing the animals
    // list refilled the main one.
    PutStrayAnimalRow(main);
    RunMainCommand(&main, 32826, 0);
    EXPECT_EQ(AnimalNames(main), (QStringList{QStringLiteral("Bramble"), QStringLiteral("Daisy")}));
    EXPECT_EQ(GetMainSelection(&main).categoryKey, 0);
    // Daisy started with flags 0, so "2" shows that the toggle reached the file; "0" would mean
    // that only the list had changed.
    EXPECT_EQ(SqliteRows(FarmDatabasePath(QStringLiteral("Hill")),
                         QStringLiteral("SELECT FLAGS & 2 FROM dbAnimals WHERE AFID_ANI = %1").arg(daisy).toUtf8().constData())
                  .rows,
              QStringList{QStringLiteral("2")});
  });
}

TEST_F(MainCommandsTest, TheMenuBarsAddAndEditItemsOpenTheEditorOfTheirList) {
  UiScript script;
  RunOnFarm(script, [&](MainDlg& main) {
    AddAnimal(QStringLiteral("Daisy"), kAnimalActive);
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, MainSelection{}, 1), 1);
    ASSERT_NE(GetMainSelection(&main).animalKey, 0);
    // The edit commands below act on what is selected, so both an animal and a row of Details 1
    // must be selected first.
    ASSERT_GE(GetSelectedListItem(main.list(MainDlg::kDetails1)), 0);
    const struct {
      int command;
      const char* editor;
    } items[] = {{32836, "NameDescDlg"}, {32837, "EditAnimalDlg"}, {32840, "EditAnimalDlg"}, {33028, "EditAnimalDlg"}};
    for (const auto& item : items) {
      SCOPED_TRACE(item.command);
      EXPECT_TRUE(IsMainCommandAvailable(item.command));
      // Declared inside the loop, so a command that opens nothing leaves it empty instead of
      // keeping the previous editor's name.
      QString opened;
      script.planDialog([&](QDialog& dialog) {
        opened = dialog.objectName();
        dialog.reject();
      });
      RunMainCommand(&main, item.command, 0);
      EXPECT_EQ(opened, QString::fromLatin1(item.editor));
    }
    EXPECT_EQ(AnimalNames(main), QStringList{QStringLiteral("Daisy")}) << "nothing was added";
  });
}

TEST_F(MainCommandsTest, AddGeneralReminderWritesANewGeneralReminder) {
  UiScript script;
  RunOnFarm(script, [&](MainDlg& main) {
    script.planDialog([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - Reminder (New)"));
      EXPECT_EQ(Control<QLineEdit>(dialog, EditReminderDlg::kType)->text(), QStringLiteral("General"));
      Control<QPlainTextEdit>(dialog, EditReminderDlg::kTask)->setPlainText(QStringLiteral("Order feed"));
      // Planned from inside the reminder's own script, because the calendar opens only when the
      // button below is pressed. The plan must be in place before that press.
      script.planDialog([](QDialog& calendar) {
        Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(QDate(2030, 4, 2));
        calendar.accept();
      });
      Press(dialog, EditReminderDlg::kCalendar);
      Press(dialog, EditReminderDlg::kOk);
    });
    RunMainCommand(&main, 32961, 0);
    // The second reminder is cancelled, so the single row expected below also shows that a
    // rejected dialog writes nothing.
    script.planDialog([](QDialog& dialog) { dialog.reject(); });
    RunMainCommand(&main, 32961, 0);
  });
  // A general reminder belongs to no record, so TARGET and AFID_XXX are both 0. The picked day, 2
  // April 2030, is stored as a20300402.
  EXPECT_EQ(SqliteRows(FarmDatabasePath(QStringLiteral("Hill")), "SELECT TARGET, AFID_XXX, TASK, DATE FROM dbReminder")
                .rows,
            QStringList{QStringLiteral("0|0|Order feed|a20300402")});
}

TEST_F(MainCommandsTest, TheRemindersCommandsOpenTheirListsOnActive) {
  UiScript script;
  QStringList seen;
  RunOnFarm(script, [&](MainDlg& main) {
    for (int command : {32962, 32963}) {
      EXPECT_TRUE(IsMainCommandAvailable(command)) << command;
      script.planDialog([&](QDialog& dialog) {
        auto& list = static_cast<ListManagerDlg&>(dialog);
        // Packs the title, the chosen filter, the column set and the kind into one line per
        // command. The cast prints the kind as a signed 16-bit number, so 0xFFFF would read -1.
        seen << dialog.windowTitle() + " " + Control<QComboBox>(dialog, ListManagerDlg::kFilterCombo)->currentText() +
                    " " + QString::number(list.params().columnSubId) + " " + QString::number(int16_t(list.params().kind));
        dialog.reject();
      });
      RunMainCommand(&main, command, 0);
    }
  });
  EXPECT_EQ(seen, QStringList({"Acrefield Manager - Reminders Active 1 0", "Acrefield Manager - Reminders Active 0 -1"}));
}

TEST_F(MainCommandsTest, AFarmWithADueReminderOpensOnTheDueList) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  // Written into the file before the program starts, because the due list is shown when the farm
  // is opened. The date lies in the past, which makes the reminder due.
  EXPECT_EQ(SqliteExec(FarmDatabasePath(QStringLiteral("Hill")),
                       "INSERT INTO dbReminder (AFID_REM, MODIFIED, AFID_XXX, TARGET, FLAGS, TASK, DATE, TIME, "
                       "REMINDER, RESULT, TIMESTAMP) VALUES (1, 0, 0, 0, 4096, 'Shear', 'a20000101', 0, 0, '', "
                       "'20000101000000')"),
            "");
  UiScript script;
  // The main window opens before the due list, so its plan is queued first.
  PlanMainWindow(script, [](MainDlg& main) { ExitProgram(main); });
  QString seen;
  script.planDialog([&](QDialog& dialog) {
    Settle();
    auto& list = static_cast<ListManagerDlg&>(dialog);
    seen = Control<QComboBox>(dialog, ListManagerDlg::kFilterCombo)->currentText() + " " +
           list.list()->records()->cellText(0, 5);
    dialog.reject();
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_EQ(seen, "Due Shear");
}

TEST_F(MainCommandsTest, OpenExportFolderOpensTheChosenFolderElseTheProgramsOwn) {
  // Records the file links the program asks the desktop to open, so the test can compare them
  // without a file manager appearing.
  UrlRecorder desktop({"file"});
  const QString chosen = TestHome() + QStringLiteral("/Farm exports");
  ASSERT_TRUE(QDir().mkpath(chosen));
  UiScript script;
  RunOnFarm(script, [&](MainDlg& main) {
    // Run once before any folder is chosen and once after, so the two recorded links show the
    // fallback first and the setting second.
    RunMainCommand(&main, 32967, 0);
    WriteRegistryString(0, ProductKeyPath, u"Exports", kLocationsSubKey, U16(chosen));
    RunMainCommand(&main, 32967, 0);
  });
  ASSERT_EQ(desktop.urls.size(), 2);
  // Compared as QDir and not as text, so a trailing slash makes no difference.
  EXPECT_EQ(QDir(desktop.urls[0].toLocalFile()), QDir(appFolder_ + QStringLiteral("Exports")));
  EXPECT_EQ(QDir(desktop.urls[1].toLocalFile()), QDir(chosen));
}

TEST_F(MainCommandsTest, HelpCommandsSayHelpIsNotInstalledAndLaterSubsystemsStayGreyed) {
  QList<QUrl> shown;
  // The hook keeps a reference to the local list, so it has to be cleared before the test returns.
  SetHelpOpenHook([&](const QUrl& url) { shown.push_back(url); });
  UiScript script;
  RunOnFarm(script, [&](MainDlg& main) {
    for (int command : {32974, 32973, 32976}) {
      EXPECT_TRUE(IsMainCommandAvailable(command)) << command;
      script.planAnswer(IDOK);
      RunMainCommand(&main, command, 0);
    }
  });
  SetHelpOpenHook({});
  // With help not installed, no page may be opened: the three commands must end in three message
  // boxes and nothing else.
  EXPECT_TRUE(shown.isEmpty());
  ASSERT_EQ(script.boxes().size(), 3u);
  for (const MessageBoxCall& box : script.boxes()) EXPECT_EQ(box.text, QStringLiteral("Help is not installed."));

  // Check/Repair; the e-mail button is there.
  for (int command : {32909})
    EXPECT_FALSE(IsMainCommandAvailable(command)) << command;
  // Availability depends on the command number passed in, so it can still be asked after the
  // program has ended.
  EXPECT_TRUE(IsMainCommandAvailable(MainDlg::kEmail));
}

}  // namespace
