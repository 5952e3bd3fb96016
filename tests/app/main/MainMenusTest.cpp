/*
 * Checks which menu commands are offered, first as plain data and then in the running program. The
 * state tests fill a MainMenuConditions by hand and compare the item states worked out from it, so
 * they need no window. Most fixture tests plan a script for the main window and then call
 * AcrefieldMain(), which carries it out; such a script has to end with ExitProgram, or the wait
 * for the window to close fails. The last test runs no main window and calls the About dialog and
 * the report opener directly. The language in effect outlives a test, so the fixture puts it back
 * afterwards.
 */
#include "MainProgramFixture.h"

#include "main/MainSmallDialogs.h"
#include "main/MainCommands.h"
#include "main/MainLists.h"
#include "main/MenuState.h"
#include "main/MainMenuBar.h"
#include "main/MenuMnemonics.h"

#include "core/texts/Texts.h"
#include "support/Screenshot.h"
#include "ui/desktop/FileChooser.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <map>

namespace {

using States = std::map<int32_t, std::pair<bool, bool>>;  // command -> (enabled, checked)

// Looking up a command that has no item differs by access: operator[] adds it as (false, false),
// which reads as greyed and unchecked, while at() on a const map throws and fails the test.
States StatesOf(const std::vector<MenuItemState>& items) {
  States states;
  for (const MenuItemState& item : items) states[item.commandId] = {item.enabled, item.checked};
  return states;
}

// The commands of a pop-up that can be chosen.
std::vector<int32_t> Enabled(int popup, const MainMenuConditions& conditions) {
  // Keeps the order of the menu, so comparing with a list of commands checks their order as well.
  std::vector<int32_t> enabled;
  for (const MenuItemState& item : MainMenuItemStates(popup, conditions))
    if (item.enabled) enabled.push_back(item.commandId);
  return enabled;
}

// Everything about the farm and the selected animal is set; the reports, the Details rows and the
// menu flags keep their defaults. In these tests gender 1 is a male and 2 a female.
MainMenuConditions FarmWithAnimal(int gender, bool milking, bool eggs) {
  MainMenuConditions c;
  c.farm = c.comboSelected = c.categorySelected = c.categoryHasKey = c.animalRows = c.animalSelected = true;
  c.gender = gender;
  c.milking = milking;
  c.eggs = eggs;
  return c;
}

TEST(MainMenuStateTest, WithoutAFarmOnlyTheFarmlessCommandsAreOffered) {
  MainMenuConditions none;
  EXPECT_EQ(Enabled(0, none), (std::vector<int32_t>{32811, 32819, 32820, 32794}));  // New, Restore, Language, Exit
  // A farm selected in the combo box while none is open (farm stays false) can still be deleted,
  // so 32815 joins the list in its menu place, after New.
  none.comboSelected = true;
  EXPECT_EQ(Enabled(0, none), (std::vector<int32_t>{32811, 32815, 32819, 32820, 32794}));  // and Delete
  // Pop-ups 0, 5, 7 and 8 are checked on their own, as each has commands that can be offered
  // without a farm; in 5 that takes an existing report.
  for (int popup : {1, 2, 3, 4, 6}) EXPECT_TRUE(Enabled(popup, none).empty()) << popup;
  EXPECT_TRUE(Enabled(5, none).empty());
  none.reportsExist = true;
  EXPECT_EQ(Enabled(5, none), std::vector<int32_t>{32889});  // Open... needs no farm
  EXPECT_EQ(Enabled(7, none), (std::vector<int32_t>{32983, 32991, 32992, 32891, 32967}));
  EXPECT_EQ(Enabled(8, none), (std::vector<int32_t>{32935, 32807}));  // Ask a question, About
}

TEST(MainMenuStateTest, WithAFarmTheSpeciesDecidesBreedingMilkingAndEggs) {
  // A hen of a laying species: Incubation and Eggs, no Breeding.
  States add = StatesOf(MainMenuItemStates(1, FarmWithAnimal(2, false, true)));
  // In each pair, first is enabled and second is checked. 32900 is Breeding and 32948 Milking, the
  // two that are off for the hen.
  EXPECT_FALSE(add[32900].first);
  EXPECT_TRUE(add[33017].first);
  EXPECT_TRUE(add[33000].first);
  EXPECT_FALSE(add[32948].first);
  // A male of a milking species: no Milking; the cow: Milking.
  add = StatesOf(MainMenuItemStates(1, FarmWithAnimal(1, false, false)));
  EXPECT_TRUE(add[32900].first);
  EXPECT_FALSE(add[32948].first);
  EXPECT_FALSE(add[33000].first);
  add = StatesOf(MainMenuItemStates(1, FarmWithAnimal(2, true, false)));
  EXPECT_TRUE(add[32948].first);

  MainMenuConditions c = FarmWithAnimal(2, false, false);
  // The same eight that the test of the running window lists by name for the File menu.
  EXPECT_EQ(Enabled(0, c).size(), 8u) << "all but Check/Repair";
  // The all row: no Edit Category; By Category still, as the list has animals.
  c.categoryHasKey = false;
  States edit = StatesOf(MainMenuItemStates(2, c));
  EXPECT_FALSE(edit[32838].first);
  EXPECT_TRUE(edit[32840].first);
  // FarmWithAnimal leaves details1Selected unset, so a selected animal alone does not offer
  // Details.
  EXPECT_FALSE(edit[33028].first) << "Details needs a Details-1 row";
  EXPECT_TRUE(StatesOf(MainMenuItemStates(5, c))[32940].first);
  EXPECT_EQ(Enabled(4, c).size(), 6u);
  // Both ID options can carry a check mark at once.
  c.menuFlags = kMenuShowIdsIdFirst | kMenuShowIdsTypeFirst;
  const States view = StatesOf(MainMenuItemStates(3, c));
  EXPECT_TRUE(view.at(32917).second);
  EXPECT_TRUE(view.at(32918).second);
  // The two flags set above do not belong to 32897, so its mark stays off: each item looks at its
  // own flag.
  EXPECT_FALSE(view.at(32897).second);
}

// The farm, the report and a menu flag are set so that items would otherwise be enabled or
// checked. With free false, none of that may show.
TEST(MainMenuStateTest, WhileEditingEveryItemIsGreyed) {
  MainMenuConditions c = FarmWithAnimal(2, true, false);
  c.menuFlags = kMenuHideNotActive;
  c.reportsExist = true;
  c.free = false;
  for (int popup = 0; popup <= 8; ++popup) {
    for (const MenuItemState& item : MainMenuItemStates(popup, c)) {
      EXPECT_FALSE(item.enabled) << item.commandId;
      EXPECT_FALSE(item.checked) << item.commandId;
    }
  }
}

TEST(MainMenuStateTest, ContextMenusFollowTheSelections) {
  MainMenuConditions c = FarmWithAnimal(2, false, true);
  c.categoryHasKey = false;  // the all row
  const States categories = StatesOf(ContextMenuItemStates(MainDlg::kCategories, c));
  EXPECT_TRUE(categories.at(kCommandAdd).first);
  EXPECT_FALSE(categories.at(kCommandEdit).first);
  EXPECT_FALSE(categories.at(32901).first);
  EXPECT_TRUE(categories.at(33032).first);
  EXPECT_TRUE(categories.at(32943).first);

  // Details 1 without a row: the animal's species is not looked at.
  const States details1 = StatesOf(ContextMenuItemStates(MainDlg::kDetails1, c));
  EXPECT_TRUE(details1.at(32899).first);
  // The animal lays eggs, yet 33018 is off until a Details 1 row is selected.
  EXPECT_FALSE(details1.at(33018).first);
  EXPECT_FALSE(details1.at(kCommandEdit).first);
  c.details1Selected = true;
  c.details1Kind = 28;  // an egg group of a laying species
  const States group = StatesOf(ContextMenuItemStates(MainDlg::kDetails1, c));
  // With an egg group selected the two trade places: 32899 goes off and 33018 comes on.
  EXPECT_FALSE(group.at(32899).first);
  EXPECT_TRUE(group.at(33018).first);
  EXPECT_TRUE(group.at(32997).first);
  // A selected row is not enough for Edit: on a row of kind 28 it stays off.
  EXPECT_FALSE(group.at(kCommandEdit).first);
  c.details2Selected = true;
  EXPECT_TRUE(StatesOf(ContextMenuItemStates(MainDlg::kDetails2, c)).at(kCommandDelete).first);
}

class MainMenusTest : public MainProgramTest {
 protected:
  // Undoes InstallFrench in the same order, folder first and then language, so that later tests in
  // this process find English texts again.
  void TearDown() override {
    SetLanguageFolderForTests({});
    InitLanguage(0x0409, nullptr, ProductKeyPath, kLanguageFileVersion);
  }
  // A language of the test's own in which Add, Edit and Delete are French.
  void InstallFrench() {
    const QString folder = TestHome() + QStringLiteral("/program/");
    QDir().mkpath(folder);
    // Only the texts the test looks at are translated, and their numbers lie between MIN and MAX.
    const QByteArray desk = "[Control]\nVERSION=1\nLANGUAGE=Francais\nMIN=10100\nMAX=10900\n[Translations]\n"
                            "10404=Modifier\n10406=Supprimer\n10408=Ajouter\n10399=Fichier\n";
    const QByteArray common = "[Control]\nVERSION=1\nLANGUAGE=Francais\nMIN=10100\nMAX=10900\n[Translations]\n10298=et\n";
    for (const auto& [name, content] : {std::pair{"DSK_0c00.INI", desk}, std::pair{"COM_0c00.INI", common}}) {
      // The file is closed at the end of each turn, so both are complete on disk before
      // InitLanguage is called.
      QFile file(folder + QString::fromLatin1(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(content);
    }
    SetLanguageFolderForTests(folder);
    // 1036 is 0x040c, French as spoken in France; its primary language, 0x0c, is the 0c in the
    // file names.
    ASSERT_EQ(InitLanguage(1036, nullptr, ProductKeyPath, kLanguageFileVersion), 1);
  }
  // The main window's menu bar items of a pop-up that can be chosen, after it opened.
  static QStringList EnabledTexts(MainDlg& main, int popup) {
    QMenu* menu = main.menuBar()->actions()[popup]->menu();
    // The items take their state when the menu is about to open. Sending the signal by hand brings
    // them up to date without showing the menu; otherwise the state of the last opening would be
    // read.
    Q_EMIT menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && action->isEnabled() && action->data().toInt() != 0)
        texts << ShownMenuText(action->text());
    return texts;
  }
};

TEST_F(MainMenusTest, MenusOfTheRunningWindowWithAndWithoutAFarmAndWhileEditing) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_EQ(EnabledTexts(main, 0), (QStringList{"New Acrefield...", "Delete Acrefield", "Rename Acrefield...",
                                                  "Backup...", "Restore...", "Run Wizard...", "Language...", "Exit"}));
    EXPECT_EQ(EnabledTexts(main, 8), (QStringList{"Contents", "Index", "Search",
                                                  "Ask a question or suggest a program enhancement", "About"}));
    // Screenshots: the File and the View menu open over the window.
    for (int popup : {0, 3}) {
      QAction* title = main.menuBar()->actions()[popup];
      QMenu* menu = title->menu();
      menu->popup(main.menuBar()->mapToGlobal(main.menuBar()->actionGeometry(title).bottomLeft()));
      EXPECT_TRUE(QTest::qWaitForWindowExposed(menu, 20000)) << "the menu never opened";
      // An open menu is a window of its own and is not in the grab of the main window, so it is
      // painted in at the place where it popped up.
      QPixmap shot = main.grab();
      QPainter painter(&shot);
      painter.drawPixmap(main.menuBar()->geometry().topLeft() + main.menuBar()->actionGeometry(title).bottomLeft(),
                         menu->grab());
      // Ended before the picture is saved, as the painter still works on it until then.
      painter.end();
      SaveScreenshot(shot, popup == 0 ? "main-window-file-menu" : "main-window-view-menu");
      menu->hide();
    }

    // Nothing is posted to the window: the menus read the pending bits when they open, which
    // EnabledTexts brings about.
    main.edits.PendingFieldBits = 0x4;  // an edit pending in Details 2
    for (int popup = 0; popup < 8; ++popup) EXPECT_TRUE(EnabledTexts(main, popup).isEmpty()) << popup;
    // These three are not among the commands that MainMenuItemStates enables for this pop-up, so
    // they stay on, while Ask a question and About go grey with the rest.
    EXPECT_EQ(EnabledTexts(main, 8), (QStringList{"Contents", "Index", "Search"})) << "help is always at hand";
    EXPECT_EQ(BuildListContextMenu(&main, MainDlg::kDetails2), nullptr);
    // Cleared before going on, as closing with pending changes would ask a question that this
    // script has not planned.
    main.edits.PendingFieldBits = 0;

    // Without a farm: New, Restore, Language and Exit (no farm is selected in the combo box).
    script.planAnswer(IDYES);
    // The planned Yes answers the question within this call, and the menus are read right after it
    // without a wait.
    RunMainCommand(&main, 32815, 0);  // Delete the open farm
    EXPECT_EQ(EnabledTexts(main, 0), (QStringList{"New Acrefield...", "Restore...", "Language...", "Exit"}));
    EXPECT_TRUE(EnabledTexts(main, 1).isEmpty());
    EXPECT_TRUE(EnabledTexts(main, 5).isEmpty());

    // The context menus speak the language in effect, Delete included.
    InstallFrench();
    // Context menus are built anew for each call and belong to the caller, so they pick up the new
    // language by themselves. The menu bar was built earlier and needs TranslateMenu below.
    std::unique_ptr<QMenu> menu(BuildListContextMenu(&main, MainDlg::kCategories));
    ASSERT_TRUE(menu);
    // The translation is just "Ajouter"; the dots come from the menu.
    EXPECT_EQ(ShownMenuText(menu->actions()[0]->text()), QStringLiteral("Ajouter..."));
    EXPECT_EQ(ShownMenuText(menu->actions()[2]->text()), QStringLiteral("Supprimer"));
    menu.reset(BuildListContextMenu(&main, MainDlg::kDetails1));
    // The index is a position among all actions, separators included, so an item added further up
    // moves it.
    EXPECT_EQ(ShownMenuText(menu->actions()[11]->text()), QStringLiteral("Supprimer"));
    TranslateMenu(main.menuBar(), kMainMenuId);
    EXPECT_EQ(ShownMenuText(main.menuBar()->actions()[0]->text()), QStringLiteral("Fichier"));
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainMenusTest, F10AndAltWithALetterOpenTheMenus) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    main.activateWindow();
    // Key presses open menus through shortcuts, which Qt matches only in the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    // Whether `menu` opened from the key, then closed again.
    const auto opensAndCloses = [](QMenu* menu) {
      const bool opened = QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; });
      // Closes whatever pop-up is open, even a wrong one, so that the next key starts with no menu
      // open.
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
      return opened;
    };
    const QList<QAction*> titles = main.menuBar()->actions();
    QTest::keyClick(&main, Qt::Key_F10);
    EXPECT_TRUE(opensAndCloses(titles[0]->menu())) << "F10 opens the File menu";
    for (QAction* title : titles) {
      // Takes the key from the letter marked in the title: a text such as "&File" gives Alt+F.
      const QKeySequence key = QKeySequence::mnemonic(title->text());
      SCOPED_TRACE(ShownMenuText(title->text()).toStdString() + " " + key.toString().toStdString());
      EXPECT_EQ(key.count(), 1);
      // A title without a mnemonic has failed the check above; going on would index an empty key
      // sequence.
      if (key.isEmpty()) continue;
      QTest::keyClick(&main, key[0].key(), key[0].keyboardModifiers());
      EXPECT_TRUE(opensAndCloses(title->menu()));
    }
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainMenusTest, ControlsWhoseCommandsAreNotBuiltAreHiddenOrGreyed) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    DialogLayout* layout = main.dialogLayout();
    EXPECT_TRUE(layout->control(MainDlg::kEmail)->isVisibleTo(&main));
    EXPECT_TRUE(layout->control(MainDlg::kEmailStatus)->isVisibleTo(&main));
    EXPECT_TRUE(layout->control(MainDlg::kOwners)->isEnabled());
    // Both calls set the controls' states again, and Owners has to come out of them still enabled.
    main.enableMainControls(true);
    main.updateEditButtons();
    EXPECT_TRUE(layout->control(MainDlg::kOwners)->isEnabled());
    EXPECT_TRUE(layout->control(MainDlg::kLogs)->isEnabled());
    // The category list's and the animal list's Add are offered (Edit and Delete once a
    // row is selected).
    SelectListRow(main.list(MainDlg::kCategories), 0);
    std::unique_ptr<QMenu> menu(BuildListContextMenu(&main, MainDlg::kCategories));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(FindMenuCommand(menu.get(), kCommandAdd)->isEnabled());
    menu.reset(BuildListContextMenu(&main, MainDlg::kAnimals));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(FindMenuCommand(menu.get(), kCommandAdd)->isEnabled());
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  // Nothing in the run may have put up a message box, the exit included.
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(MainMenusTest, AboutShowsTheVersionAndTheReportOpenerStartsAtTheNewestReport) {
  AboutDlg about;
  EXPECT_EQ(about.windowTitle(), QStringLiteral("Acrefield Manager - About"));
  EXPECT_EQ(about.layout()->control<QLabel>(AboutDlg::kVersion)->text(), QStringLiteral("V1.14"));
  EXPECT_EQ(about.layout()->control<QLabel>(AboutDlg::kEmailLink)->text(), QString::fromUtf16(kSupportEmailLink));

  UiScript script;
  // The Reports folder has not been made yet, so this call has nothing to offer.
  OpenReportFile(nullptr);
  EXPECT_TRUE(script.chooserRequests().empty()) << "no reports, no dialog";
  QDir().mkpath(appFolder_ + QStringLiteral("Reports"));
  for (const char* name : {"old.html", "new.html"}) {
    QFile file(appFolder_ + QStringLiteral("Reports/") + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(name);
    // The time is set on the open file once what was written is in it: the writing would
    // set it again.
    ASSERT_TRUE(file.flush());
    // The first letter picks the time: "new.html" gets the present and "old.html" 100 seconds
    // before it, so the two differ clearly even where file times are coarse.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(name[0] == 'n' ? 0 : -100),
                                 QFileDevice::FileModificationTime));
    file.close();
  }
  // Planned before the call, as the chooser is asked within OpenReportFile and its request is read
  // straight after.
  script.planChoice(QString());
  OpenReportFile(nullptr);
  ASSERT_EQ(script.chooserRequests().size(), 1u);
  // The start path names the file itself, not just the folder, so the newest report is the one
  // proposed.
  EXPECT_EQ(script.chooserRequests()[0].startPath, appFolder_ + QStringLiteral("Reports/new.html"));
  EXPECT_EQ(script.chooserRequests()[0].filter, QStringLiteral("All Files (*)"));
}

}  // namespace
