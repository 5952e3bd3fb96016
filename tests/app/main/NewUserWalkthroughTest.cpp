// A new user's first session, driven through the real program's windows: the first start
// makes a farm and fills it with the ready-made data, then ten animals get an event each,
// a cow is bred and calves, she is milked, a hen lays, a vet bill is entered and the
// events are queried. With ACRE_WALKTHROUGH_DIR set, each step leaves a numbered picture
// of what the user sees there.
#include "MainProgramFixture.h"

#include "animals/EditAnimalDlg.h"
#include "animals/OffspringDlg.h"
#include "breeding/BreedingDlg.h"
#include "details/DetailNodes.h"
#include "breeding/BreedingPages.h"
#include "events/EditEventDlg.h"
#include "events/EventGeneralPage.h"
#include "finance/CurrencyDlg.h"
#include "finance/FinAccountDlg.h"
#include "finance/FinCategoryDlg.h"
#include "finance/FinancialDlg.h"
#include "main/FarmFileDlgs.h"
#include "main/MainLists.h"
#include "main/MainMenuBar.h"
#include "production/EggEditor.h"
#include "production/MilkingEditor.h"
#include "production/ProductionEditDlg.h"
#include "production/ProductionPage.h"
#include "queries/QueryDlg.h"
#include "wizard/DataWizardDlg.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityText.h"
#include "core/dates/StoredDate.h"
#include "db/SqliteFile.h"
#include "support/DialogDriving.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/lists/ListManagerDlg.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <cstdlib>

namespace {

// One animal to enter. The category must equal the trimmed first column of the category list and
// the species an entry of the species box, or the step that looks it up fails.
struct NewAnimal {
  const char* name;
  const char* species;
  bool female;
  const char* category;
};

// Six cattle and four chickens. Bella, the first, is the one whose dialogs are pictured. Daisy,
// Ferdinand and Henrietta are looked up by name again later, so renaming them here means changing
// those steps too.
const NewAnimal kAnimals[] = {
    {"Bella", "Cattle", true, "Dairy"},       {"Clover", "Cattle", true, "Dairy"},
    {"Daisy", "Cattle", true, "Dairy"},       {"Buttercup", "Cattle", true, "Dairy"},
    {"Rosie", "Cattle", true, "Dairy"},       {"Ferdinand", "Cattle", false, "Breeding Stock"},
    {"Henrietta", "Chicken", true, "Layers"}, {"Penny", "Chicken", true, "Layers"},
    {"Goldie", "Chicken", true, "Layers"},    {"Red", "Chicken", false, "Layers"},
};

// Holds the steps that the walk repeats and the script that answers its dialogs. A dialog is
// planned before the click that opens it, and one opened from within another is planned inside the
// outer one's callback, just before the button that brings it up.
class NewUserWalkthrough : public MainProgramTest {
 protected:
  // A picture of `window` as <step>-<name>.png, when pictures are asked for.
  void Shot(QWidget& window, const char* name) {
    // Without the variable the step counter stays still too, and the walk goes on with its checks
    // alone.
    const char* folder = std::getenv("ACRE_WALKTHROUGH_DIR");
    if (!folder) return;
    Settle();
    // The number is padded to two digits, so files sort in the order taken: step 1 named new-farm
    // becomes 01-new-farm.png. Numbers follow the order in which callbacks run, not their order in
    // the source.
    const QString file = QStringLiteral("%1/%2-%3.png")
                             .arg(QString::fromLocal8Bit(folder))
                             .arg(++step_, 2, 10, QLatin1Char('0'))
                             .arg(QString::fromLatin1(name));
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
  }

  // Chooses an item of the menu bar as a user does: its pop-up opens, so the item's
  // state is current, and the item is clicked.
  static void Choose(MainDlg& main, int command) {
    // The command's own menu is not known here, so each pop-up of the bar is told that it is about
    // to open. Each title must therefore have a menu.
    for (QAction* title : main.menuBar()->actions()) Q_EMIT title->menu()->aboutToShow();
    QAction* action = FindMenuCommand(main.menuBar(), command);
    ASSERT_TRUE(action) << command;
    // A user could not click a greyed item, so it counts as a failure. A failed ASSERT leaves this
    // helper alone; the caller carries on.
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString() << " is greyed";
    action->trigger();
    Settle();
  }

  // Clicks the row of `list` whose first column reads `text`.
  static void ClickRow(MainDlg& main, int listId, const QString& text) {
    RecordListView* list = main.list(listId);
    for (int row = 0; row < list->records()->count(); ++row) {
      if (list->records()->cellText(row, 0).trimmed() == text) {
        SelectListRow(list, row);
        // The handler comes after the row is selected, so that it finds the new row and not the
        // one before.
        OnMainSelectionChanged(&main, list);
        Settle();
        return;
      }
    }
    ADD_FAILURE() << "no row " << text.toStdString() << " in list " << listId;
  }

  // In a list dialog: chooses the row whose first column ends with `text`.
  static void PickRow(QDialog& dialog, const QString& text) {
    auto* list = Control<RecordListView>(dialog, ListManagerDlg::kList);
    // The list may still be empty when the dialog appears, so up to five seconds are allowed for
    // its first row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->records()->count() > 0; }, 5000));
    for (int row = 0; row < list->records()->count(); ++row) {
      // Only the end is compared, so a cell with something in front of the name still matches. The
      // first such row wins.
      if (list->records()->cellText(row, 0).trimmed().endsWith(text)) {
        SelectListRow(list, row);
        return;
      }
    }
    ADD_FAILURE() << "no row " << text.toStdString() << " to pick";
  }

  static void ClickButton(QDialog& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
      // Button texts carry mnemonic marks: "&Yes" has to match "Yes".
      if (button->text().remove(u'&') == text) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
  }

  // Ticks the row of a check list whose first column reads `text`.
  static void CheckRow(RecordListView* list, const QString& text) {
    for (int row = 0; row < list->records()->count(); ++row) {
      if (list->records()->cellText(row, 0).trimmed() == text) {
        // The tick is set in the records directly, not by a click on the row.
        list->records()->setChecked(row, true);
        return;
      }
    }
    ADD_FAILURE() << "no row " << text.toStdString() << " to tick";
  }

  // The first use of milking or eggs asks for the farm's options: they are taken as
  // offered.
  void PlanFirstUseOptions(const char* shot) {
    // Two things are answered in turn: a message with OK, then the options dialog. Call this
    // before planning the editor, which comes up after them.
    script_.planAnswer(IDOK);
    // The callback runs after this function has returned, so the name is captured by value; a
    // reference to the parameter would dangle.
    script_.planDialog([this, shot](QDialog& options) {
      Settle();
      Shot(options, shot);
      Press(options, 1);
    });
  }

  static void ChooseInCombo(QComboBox* combo, const QString& text) {
    // findText gives -1 when no entry matches, and setting that index would just clear the box.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is sent
    // by hand for the code that listens to it.
    Q_EMIT combo->activated(index);
  }

  // The text a dialog shows for a stored date: a20240310 is the tenth of March 2024. Using the
  // program's own formatter keeps the steps free of any fixed date format.
  static QString DateText(const char16_t* stored) { return FormatStoredDate(QString::fromUtf16(stored), 0); }

  // Number of the last picture taken, 0 before the first.
  int step_ = 0;
  UiScript script_;
};

// Everything before the call of AcrefieldMain only plans. The main window's callback stands first
// but does its work after the new-farm dialog and the wizard, which are planned below it.
TEST_F(NewUserWalkthrough, AFarmFromTheWizardWithAnimalsEventsBreedingProductionMoneyAndAQuery) {
  // The first start finds no farm: it offers a new one, then the ready-made data.
  PlanMainWindow(script_, [&](MainDlg& main) {
    // Both conditions are needed before the lists can be used: the farm box is enabled and a
    // database is open. Thirty seconds leave room for the ready-made data to be written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.farmCombo()->isEnabled() && CurrentDatabase != 0; }, 30000))
        << "the new farm was never opened";
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Meadow"));
    main.resize(1100, 700);
    Shot(main, "main-window-new-farm");

    // Ten animals, each filed under its category.
    bool first = true;
    for (const NewAnimal& animal : kAnimals) {
      // The dialog below is given no category, so the one selected here decides where the animal
      // is filed.
      ClickRow(main, MainDlg::kCategories, QString::fromLatin1(animal.category));
      // The callback refers to the loop's animal and to first, so the dialog must be over when
      // Choose returns; first is cleared only after that.
      script_.planDialog([&](QDialog& dialog) {
        Control<QLineEdit>(dialog, EditAnimalDlg::kName)->setText(QString::fromLatin1(animal.name));
        ChooseInCombo(Control<QComboBox>(dialog, EditAnimalDlg::kSpecie), QString::fromLatin1(animal.species));
        Control<QAbstractButton>(dialog, animal.female ? EditAnimalDlg::kFemale : EditAnimalDlg::kMale)->click();
        if (first) Shot(dialog, "edit-animal");
        Press(dialog, EditAnimalDlg::kOk);
      });
      Choose(main, 32837);  // Add, Animal...
      // After the dialog the new animal has to be the selected one; a key of 0 means that no
      // animal is selected.
      ASSERT_NE(GetMainSelection(&main).animalKey, 0) << animal.name;
      first = false;
    }
    // The last animal left Layers selected, so the dairy herd has to be chosen again for the
    // picture.
    ClickRow(main, MainDlg::kCategories, QStringLiteral("Dairy"));
    Shot(main, "main-window-dairy-herd");

    // An event for each: weighed on the first of March.
    first = true;
    for (const NewAnimal& animal : kAnimals) {
      // The category goes first because it decides which animals are listed: Henrietta is found
      // under Layers, not under Dairy.
      ClickRow(main, MainDlg::kCategories, QString::fromLatin1(animal.category));
      ClickRow(main, MainDlg::kAnimals, QString::fromLatin1(animal.name));
      // Adding an event opens two dialogs one after the other, the choice of type and then the
      // editor, and they are planned in that order. The cast in the second callback relies on it.
      script_.planDialog([&](QDialog& picker) {
        PickRow(picker, QStringLiteral("Weighed"));
        if (first) Shot(picker, "event-types");
        Press(picker, ListManagerDlg::kOkButton);
      });
      script_.planDialog([&](QDialog& dialog) {
        auto& editor = static_cast<EditEventDlg&>(dialog);
        Settle();
        // The general page has a layout of its own, so its controls are looked up there and not in
        // the dialog.
        auto* page = DialogLayout::Of(editor.page(kEventGeneralPage));
        page->control<QLineEdit>(EventGeneralPage::kDate)->setText(DateText(u"a20240301"));
        ChooseInCombo(page->control<QComboBox>(EventGeneralPage::kLocation), QStringLiteral("Barn"));
        if (first) {
          Shot(dialog, "event-editor");
          // The first event at the barn offers the barn as the type's usual place.
          script_.planDialog([&](QDialog& prompt) {
            Shot(prompt, "event-default-location");
            ClickButton(prompt, QStringLiteral("Yes"));
          });
        }
        // Pressed last, because for the first animal this is what brings up the prompt planned
        // above.
        Press(dialog, EditEventDlg::kOk);
      });
      Choose(main, 32846);  // Add, Event...
      first = false;
    }

    // Daisy is bred to Ferdinand and delivers a heifer calf.
    ClickRow(main, MainDlg::kCategories, QStringLiteral("Dairy"));
    ClickRow(main, MainDlg::kAnimals, QStringLiteral("Daisy"));
    script_.planDialog([&](QDialog& dialog) {
      auto& breeding = static_cast<BreedingDlg&>(dialog);
      Settle();
      script_.planDialog([](QDialog& picker) {
        PickRow(picker, QStringLiteral("Ferdinand"));
        Press(picker, ListManagerDlg::kOkButton);
      });
      Press(dialog, BreedingDlg::kPickSire);
      ChooseInCombo(Control<QComboBox>(dialog, BreedingDlg::kLocation), QStringLiteral("Barn"));
      Shot(dialog, "breeding");
      breeding.tabs()->setCurrentIndex(1);
      Settle();
      // The delivery fields belong to the second tab's page, which has its own layout, separate
      // from that of the dialog.
      auto* results = static_cast<BreedingPage*>(breeding.tabs()->widget(1))->dialogLayout();
      auto* type = results->control<QComboBox>(BreedingResultsPage::kType);
      // The entry is found by its result value and not by its text, so its wording does not
      // matter.
      type->setCurrentIndex(type->findData(int(kResultDelivered)));
      Q_EMIT type->activated(type->currentIndex());
      // The delivery date is picked in the calendar.
      script_.planDialog([&](QDialog& calendar) {
        Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(QDate(2024, 3, 10));
        Shot(calendar, "delivery-calendar");
        Press(calendar, CalendarDlg::kOk);
      });
      results->control<QAbstractButton>(BreedingResultsPage::kDeliveryCalendar)->click();
      // The date picked in the calendar must come back in the same form as the stored date
      // a20240310 is shown.
      EXPECT_EQ(results->control<QLineEdit>(BreedingResultsPage::kDelivery)->text(), DateText(u"a20240310"));
      ChooseInCombo(results->control<QComboBox>(BreedingResultsPage::kLocation), QStringLiteral("Barn"));
      // The new offspring button opens the animal editor and then the offspring information, so
      // both are planned before it is clicked.
      script_.planDialog([](QDialog& editor) {
        Control<QLineEdit>(editor, EditAnimalDlg::kName)->setText(QStringLiteral("Clementine"));
        Control<QAbstractButton>(editor, EditAnimalDlg::kFemale)->click();
        // The calf is entered from the breeding dialog, so her category is ticked here. She is the
        // eleventh animal counted at the end.
        CheckRow(Control<RecordListView>(editor, EditAnimalDlg::kCategories), QStringLiteral("Dairy"));
        Press(editor, EditAnimalDlg::kOk);
      });
      script_.planDialog([&](QDialog& information) {
        Control<QComboBox>(information, OffspringDlg::kType)->setCurrentIndex(0);
        Shot(information, "offspring");
        Press(information, OffspringDlg::kOk);
      });
      results->control<QAbstractButton>(BreedingResultsPage::kNewOffspring)->click();
      Settle();
      Shot(dialog, "breeding-results");
      Press(dialog, BreedingDlg::kOk);
    });
    Choose(main, 32900);  // Add, Breeding...

    // Daisy is milked; Henrietta lays.
    ClickRow(main, MainDlg::kAnimals, QStringLiteral("Daisy"));
    // Planned ahead of the editor, since the options are asked for first.
    PlanFirstUseOptions("milking-options");
    script_.planDialog([&](QDialog& dialog) {
      auto& editor = static_cast<ProductionEditDlg&>(dialog);
      Settle();
      auto* page = DialogLayout::Of(editor.page());
      page->control<QLineEdit>(ProductionPage::kDate)->setText(DateText(u"a20240312"));
      page->control<QLineEdit>(MilkingGeneralPage::kQuantityWhole)->setText(QStringLiteral("14"));
      Shot(dialog, "milking");
      Press(dialog, ProductionEditDlg::kOk);
    });
    Choose(main, 32948);  // Add, Milking...
    {
      // Her milkings sum up to what was entered.
      char16_t shown[64] = {};
      // The 14 entered is 14000 here, a count of thousandths of a kilogram. The expected text
      // comes from the program's formatter, so the check does not fix its wording.
      FormatQuantity(MakeQuantity(14000, kUnitKilograms), shown, 64, 0);
      RecordListView* details1 = main.list(MainDlg::kDetails1);
      QString summary;
      // The last milking row found gives the summary. With no such row it stays empty and the
      // check below fails.
      for (int row = 0; row < details1->records()->count(); ++row)
        if (const ListNode* node = DetailNodeAt(details1, row); node && node->kind == kRowMilking)
          summary = details1->records()->cellText(row, 3);
      // The comma ends the quantity, so a longer text that merely begins the same way does not
      // pass.
      EXPECT_TRUE(summary.startsWith(QString::fromUtf16(shown) + u',')) << summary.toStdString();
    }
    ClickRow(main, MainDlg::kCategories, QStringLiteral("Layers"));
    ClickRow(main, MainDlg::kAnimals, QStringLiteral("Henrietta"));
    // Eggs have first-use options of their own, apart from those already answered for milking.
    PlanFirstUseOptions("egg-options");
    script_.planDialog([&](QDialog& dialog) {
      auto& editor = static_cast<ProductionEditDlg&>(dialog);
      Settle();
      auto* page = DialogLayout::Of(editor.page());
      page->control<QLineEdit>(ProductionPage::kDate)->setText(DateText(u"a20240312"));
      page->control<QLineEdit>(EggGeneralPage::kQuantity)->setText(QStringLiteral("6"));
      Shot(dialog, "eggs");
      Press(dialog, ProductionEditDlg::kOk);
    });
    Choose(main, 33000);  // Add, Eggs...

    // The vet's bill for Daisy: account, category and currency are made on the way.
    ClickRow(main, MainDlg::kCategories, QStringLiteral("Dairy"));
    ClickRow(main, MainDlg::kAnimals, QStringLiteral("Daisy"));
    // Three small dialogs are opened from this one, each planned just before its button is
    // pressed, so that each callback meets the dialog it was written for.
    script_.planDialog([&](QDialog& dialog) {
      Settle();
      script_.planDialog([](QDialog& account) {
        Control<QLineEdit>(account, FinAccountDlg::kName)->setText(QStringLiteral("Farm bank"));
        Press(account, FinAccountDlg::kOk);
      });
      Press(dialog, FinancialDlg::kNewAccount);
      script_.planDialog([](QDialog& category) {
        Control<QLineEdit>(category, FinCategoryDlg::kName)->setText(QStringLiteral("Vet"));
        Control<QAbstractButton>(category, FinCategoryDlg::kExpense)->click();
        Press(category, FinCategoryDlg::kOk);
      });
      Press(dialog, FinancialDlg::kNewCategory);
      script_.planDialog([&](QDialog& currency) {
        Control<QLineEdit>(currency, CurrencyDlg::kCode)->setText(QStringLiteral("USD"));
        Control<QLineEdit>(currency, CurrencyDlg::kSymbol)->setText(QStringLiteral("$"));
        Shot(currency, "currency");
        Press(currency, CurrencyDlg::kOk);
      });
      Press(dialog, FinancialDlg::kNewCurrency);
      Control<QLineEdit>(dialog, FinancialDlg::kDate)->setText(DateText(u"a20240315"));
      // Only the whole part of the amount is filled in; the database check at the end expects it
      // as 8500.
      Control<QLineEdit>(dialog, FinancialDlg::kAmountWhole)->setText(QStringLiteral("85"));
      Control<QLineEdit>(dialog, FinancialDlg::kPayee)->setText(QStringLiteral("Dr Hay"));
      Shot(dialog, "financial");
      Press(dialog, FinancialDlg::kOk);
    });
    Choose(main, 33025);  // Add, Financial...
    Shot(main, "main-window-daisy");

    // Every event of the farm, unfiltered.
    script_.planDialog([&](QDialog& dialog) {
      auto& query = static_cast<QueryDlg&>(dialog);
      Settle();
      for (int page = 0; page < query.tabs()->count(); ++page) {
        query.tabs()->setCurrentIndex(page);
        Settle();
        auto* unfiltered = Control<QCheckBox>(dialog, QueryDlg::kDoNotFilter);
        // A click toggles the box, so one already ticked is left alone; a hidden or disabled one
        // is passed over.
        if (unfiltered->isVisible() && unfiltered->isEnabled() && !unfiltered->isChecked()) unfiltered->click();
      }
      Press(dialog, QueryDlg::kGetResults);
      Settle();
      // Ten weighings and one birth make eleven. It is a lower bound, so further events stored by
      // the other steps do not fail it.
      EXPECT_GE(query.results()->records()->count(), 11) << "the ten events and the calf's birth";
      Shot(dialog, "query-events");
      // The query dialog stays open with its results, so it has to be closed before the main
      // window can be used again.
      dialog.reject();
    });
    Choose(main, 33008);  // Query, Events...
    // Ends the program's run, so that AcrefieldMain returns and the stored data can be checked.
    ExitProgram(main);
  });
  script_.planDialog([&](QDialog& dialog) {
    // Guards the order of the script: the first dialog of the run has to be the one that names the
    // farm.
    ASSERT_EQ(dialog.objectName(), QStringLiteral("NewAcrefieldDlg"));
    Control<QLineEdit>(dialog, NewAcrefieldDlg::kNameEdit)->setText(QStringLiteral("Meadow"));
    Shot(dialog, "new-farm");
    dialog.accept();
  });
  script_.planAnswer(IDYES);  // the ready-made data, please
  script_.planDialog([&](QDialog& dialog) {
    auto& wizard = static_cast<PredefinedDataWizardDlg&>(dialog);
    auto* tabs = wizard.dialogLayout()->control<QTabWidget>(PredefinedDataWizardDlg::kTabs);
    // Select All is pressed anew on each tab. The walk later picks categories, species and the
    // Weighed event type by name without creating them, so it depends on this data.
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      Settle();
      Press(dialog, PredefinedDataWizardDlg::kSelectAll);
      if (page == 0 || page == tabs->count() - 1) Shot(dialog, page == 0 ? "wizard-categories" : "wizard-species");
    }
    wizard.accept();
  });
  // Runs the whole session: the planned callbacks are called from within this call, and 0 means a
  // normal end.
  EXPECT_EQ(AcrefieldMain(), 0);

  const QString meadow = FarmDatabasePath(QStringLiteral("Meadow"));
  // Reads the single number of a COUNT query. A result without rows gives an empty string and so
  // 0.
  const auto count = [&](const char* sql) { return SqliteRows(meadow, sql).rows.value(0).toInt(); };
  EXPECT_EQ(count("SELECT COUNT(*) FROM dbAnimals"), 11) << "ten animals and the calf";
  EXPECT_GE(count("SELECT COUNT(*) FROM dbEventXref"), 11);
  EXPECT_EQ(count("SELECT COUNT(*) FROM dbBreeding"), 1);
  // Only the calf may refer to a breeding; the ten animals entered by hand keep 0.
  EXPECT_EQ(count("SELECT COUNT(*) FROM dbAnimals WHERE AFID_BRX <> 0"), 1);
  // Follows the calf to her events through the cross-reference table. Comparing the whole list
  // also demands that she has exactly one event.
  EXPECT_EQ(SqliteRows(meadow, "SELECT TRIM(e.DATE) FROM dbEvent e JOIN dbEventXref x ON x.AFID_EVT = e.AFID_EVT "
                               "JOIN dbAnimals a ON a.AFID_ANI = x.AFID_ANI WHERE a.NAME = 'Clementine'")
                .rows,
            QStringList{"a20240310"})
      << "the calf is born on the delivery date";
  EXPECT_EQ(SqliteRows(meadow, "SELECT QUANTITY FROM dbMilking").rows, QStringList{"1400001"}) << "14 kg, in grams";
  EXPECT_EQ(count("SELECT COUNT(*) FROM dbEggs"), 1);
  // The columns of a row come joined by a bar. The 85 entered is stored as 8500, in hundredths.
  EXPECT_EQ(SqliteRows(meadow, "SELECT TARGET, AMOUNT, PAYEE FROM dbFinancial").rows, QStringList{"1|8500|Dr Hay"});
}

}  // namespace
