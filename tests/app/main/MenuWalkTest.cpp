// Walks every menu of the running main window as a user who tries everything once: each
// pop-up of the menu bar (nested ones included) and each list's context menu, in a few
// selections of a small farm. Every enabled item is chosen; whatever window it opens,
// modal dialogs and message boxes nested in each other included, is closed with Escape.
// After each item the main window must still be there with its farm, nothing may be left
// open or busy, and the item must have done something a user can see.
#include "MainProgramFixture.h"
#include "WalkFarm.h"

#include "db/FarmFixture.h"

#include "details/DetailNodes.h"
#include "main/FarmFileCommands.h"
#include "main/MainLists.h"
#include "main/MainMenuBar.h"
#include "main/MenuMnemonics.h"

#include "support/EscapeCloser.h"

#include "animals/AnimalViewOptions.h"
#include "core/quantities/Quantity.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowIo.h"
#include "db/SqliteFile.h"
#include "ui/desktop/FileChooser.h"
#include "ui/desktop/Help.h"
#include "ui/lists/ListView.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <set>

namespace {

using namespace walk;

constexpr int kPollMs = 20;

QString Describe(QWidget* window) {
  QString text = QString::fromUtf8(window->metaObject()->className()) + QStringLiteral(" \"") +
                 window->windowTitle() + u'"';
  if (auto* box = qobject_cast<QMessageBox*>(window)) text += QStringLiteral(": ") + box->text();
  return text;
}

// Watches what the commands do through the ways a command reaches the user: modal
// windows (closed with Escape as soon as they show), file choosers (answered "cancel"),
// help pages and files or addresses handed to the desktop (recorded, never opened).
// It also chooses the pending item of a context menu once the menu shows.
class CommandWatch : public QObject {
  Q_OBJECT

 public:
  explicit CommandWatch(MainDlg& main) : main_(main) {
    // Dialogs run really modal and message boxes really show: nothing is scripted.
    SetRunModalHook(nullptr);
    SetMessageBoxHook(nullptr);
    SetChooserHook([this](const ChooserRequest& request) {
      record(QStringLiteral("file chooser \"") + request.title + u'"');
      return QString();
    });
    SetHelpOpenHook([this](const QUrl& url) { record(QStringLiteral("help page ") + url.toString()); });
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    QTimer::singleShot(kPollMs, this, &CommandWatch::poll);
  }
  ~CommandWatch() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    SetHelpOpenHook(nullptr);
    SetChooserHook(nullptr);
  }

  // Starts the record of one item.
  void begin(const QString& item) {
    item_ = item;
    seen_.clear();
  }
  const QStringList& seen() const { return seen_; }
  QString item() const { return item_; }
  // The command to choose in the next context menu that shows.
  void chooseInNextMenu(int commandId) { contextCommand_ = commandId; }
  bool menuChoicePending() const { return contextCommand_ != 0; }

 public Q_SLOTS:
  void open(const QUrl& url) { record(QStringLiteral("desktop opens ") + url.toString()); }

 private:
  static constexpr const char* kSchemes[] = {"file", "http", "https", "mailto"};

  void record(const QString& what) { seen_ << what; }

  void poll() {
    // Armed again first: a window opened below runs its own loop, in which the next
    // poll must still come.
    QTimer::singleShot(kPollMs, this, &CommandWatch::poll);
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      chooseInMenu(menu);
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &main_) {
      closing_ = nullptr;
      escape_.reset();
      return;
    }
    if (modal != closing_) {
      closing_ = modal;
      record(Describe(modal));
      if (!qobject_cast<QMessageBox*>(modal)) {
        SCOPED_TRACE(item_.toStdString());
        ExpectDialogWindowButtons(*modal);
      }
    }
    const QString described = Describe(modal);
    if (!escape_.press(modal)) {
      ADD_FAILURE() << item_.toStdString() << ": " << described.toStdString() << " does not close on Escape";
      closing_ = nullptr;
    }
  }

  void chooseInMenu(QMenu* menu) {
    const int command = contextCommand_;
    contextCommand_ = 0;
    QAction* action = command ? FindMenuCommand(menu, command) : nullptr;
    if (!action || !action->isEnabled()) {
      if (command) ADD_FAILURE() << item_.toStdString() << ": not offered in the menu that showed";
      QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
      return;
    }
    QPointer<QMenu> target = menu;
    QMetaObject::invokeMethod(
        this,
        [target, action] {
          if (!target) return;
          target->setActiveAction(action);
          QTest::keyClick(target, Qt::Key_Return);
        },
        Qt::QueuedConnection);
  }

  MainDlg& main_;
  QString item_;
  QStringList seen_;
  int contextCommand_ = 0;
  QPointer<QWidget> closing_;
  EscapeCloser escape_;
};

uint32_t ViewOptionBit(int command) {
  switch (command) {
    case 32897: return kMenuHideNotActive;
    case 32911: return kMenuHideNotOwned;
    case 32968: return kMenuHideEmptyDetails2;
    case 32917: return kMenuShowIdsIdFirst;
    case 32918: return kMenuShowIdsTypeFirst;
    case 32922: return kMenuShowAltNames;
    default: return 0;
  }
}

class MenuWalkTest : public MainProgramTest {
 protected:
  // Lets what the item started run out: posted commands, refills, the windows it opened.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    (void)QTest::qWaitFor([] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); },
                    EscapeCloser::kGiveUpMs + 2000);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // What must hold after every item; `flagsBefore` tells a View option's effect.
  static void CheckAfter(MainDlg& main, CommandWatch& watch, uint32_t flagsBefore) {
    const std::string item = watch.item().toStdString();
    ASSERT_TRUE(main.isVisible()) << item << ": the main window closed";
    EXPECT_NE(CurrentDatabase, 0) << item << ": the farm was closed";
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Hill")) << item;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << item << ": a modal window stayed open";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << item << ": the wait cursor stayed";
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window == &main || !window->isVisible()) continue;
      ADD_FAILURE() << item << ": left " << Describe(window).toStdString() << " open";
      window->close();
    }
    for (const QString& seen : watch.seen())
      EXPECT_FALSE(seen.contains(QStringLiteral("Database error"))) << item << ": " << seen.toStdString();
    const bool flagsChanged = MenuFlags != flagsBefore;
    EXPECT_TRUE(flagsChanged || !watch.seen().isEmpty()) << item << ": enabled, yet nothing happened";
  }

  // Chooses one item of the menu bar.
  void RunMenuItem(MainDlg& main, CommandWatch& watch, QAction* action, const QString& name) {
    const int command = action->data().toInt();
    const uint32_t flagsBefore = MenuFlags;
    watch.begin(name);
    action->trigger();
    Settle();
    CheckAfter(main, watch, flagsBefore);
    if (const uint32_t bit = ViewOptionBit(command); bit && ((MenuFlags ^ flagsBefore) & bit)) {
      // The option is put back by choosing it again, which must clear it again.
      const uint32_t flagsBetween = MenuFlags;
      watch.begin(name + QStringLiteral(" (again)"));
      action->trigger();
      Settle();
      EXPECT_EQ(MenuFlags & bit, flagsBefore & bit) << name.toStdString() << ": a second choice does not undo it";
      CheckAfter(main, watch, flagsBetween);
    }
  }

  // Chooses one item of a list's context menu the way a user does: the menu opens over
  // the list and the item is picked in it.
  void RunContextItem(MainDlg& main, CommandWatch& watch, int listId, int command, const QString& name) {
    watch.begin(name);
    watch.chooseInNextMenu(command);
    RecordListView* list = main.list(listId);
    Q_EMIT list->customContextMenuRequested(QPoint(4, 4));
    EXPECT_FALSE(watch.menuChoicePending()) << name.toStdString() << ": no menu showed";
    Settle();
    CheckAfter(main, watch, MenuFlags);
  }
};

TEST_F(MenuWalkTest, EveryEnabledItemOfEveryMenuOpensSomethingThatClosesAgain) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  // A report, so that Reports, Open... can be chosen.
  ASSERT_TRUE(QDir().mkpath(appFolder_ + QStringLiteral("Reports")));
  QFile report(appFolder_ + QStringLiteral("Reports/All Data.html"));
  ASSERT_TRUE(report.open(QIODevice::WriteOnly));
  report.write("<html></html>");
  report.close();

  UiScript script;
  std::set<int> walkedMenu;
  std::map<int, std::set<int>> walkedContext;
  RecordId cow = 0;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const WalkFarm farm = StoreWalkFarm();
    cow = farm.cow;
    CommandWatch watch(main);
    for (const Scene& scene : kScenes) {
      SetScene(main, farm, scene);
      if (HasFatalFailure()) break;
      const QString where = QStringLiteral(" [") + QString::fromUtf8(scene.name) + u']';

      for (QAction* title : main.menuBar()->actions()) {
        std::vector<std::pair<QAction*, QString>> items;
        EnabledItems(title->menu(), ShownMenuText(title->text()), items);
        for (const auto& [action, name] : items) {
          const int command = action->data().toInt();
          if (command == MainDlg::kExitCommand || walkedMenu.count(command)) continue;
          walkedMenu.insert(command);
          SetScene(main, farm, scene);
          Q_EMIT title->menu()->aboutToShow();
          ASSERT_TRUE(action->isEnabled()) << name.toStdString() << where.toStdString() << ": greyed again";
          RunMenuItem(main, watch, action, name + where);
          if (HasFatalFailure()) return;
        }
      }

      for (int listId : {MainDlg::kCategories, MainDlg::kAnimals, MainDlg::kDetails1, MainDlg::kDetails2}) {
        std::unique_ptr<QMenu> menu(BuildListContextMenu(&main, listId));
        ASSERT_TRUE(menu) << listId;
        std::vector<std::pair<int, QString>> items;
        for (QAction* action : menu->actions())
          if (!action->isSeparator() && action->isEnabled())
            items.emplace_back(action->data().toInt(), ShownMenuText(action->text()));
        menu.reset();
        for (const auto& [command, text] : items) {
          if (walkedContext[listId].count(command)) continue;
          walkedContext[listId].insert(command);
          SetScene(main, farm, scene);
          RunContextItem(main, watch, listId, command,
                         QStringLiteral("context menu of list %1 > %2").arg(listId).arg(text) + where);
          if (HasFatalFailure()) return;
        }
      }
    }

    // The buttons of the window that work without an edit in progress.
    SetScene(main, farm, kScenes[0]);
    for (int id : {MainDlg::kHelp, MainDlg::kLogs, MainDlg::kOwners, MainDlg::kEmail}) {
      auto* button = main.dialogLayout()->control<QToolButton>(id);
      if (!button || !button->isVisible() || !button->isEnabled()) continue;
      watch.begin(QStringLiteral("button %1").arg(id));
      button->click();
      Settle();
      CheckAfter(main, watch, MenuFlags);
    }
    watch.begin(QStringLiteral("the animal's picture"));
    QTest::mouseClick(main.dialogLayout()->control(MainDlg::kPicture), Qt::LeftButton);
    Settle();
    CheckAfter(main, watch, MenuFlags);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);

  // The walk reached the items that need the selections of its scenes.
  for (int command : {32837, 32840, 33028, 32846, 32900, 33017, 32948, 33000, 32939, 32826, 32829, 33033, 32807})
    EXPECT_TRUE(walkedMenu.count(command)) << "menu item " << command << " was never enabled";
  for (int listId : {MainDlg::kCategories, MainDlg::kAnimals, MainDlg::kDetails1, MainDlg::kDetails2})
    EXPECT_TRUE(walkedContext[listId].count(kCommandEdit)) << "Edit of list " << listId << " was never enabled";

  // The farm opens again with all its animals; nothing was deleted on the way.
  EXPECT_EQ(SqliteRows(FarmDatabasePath(QStringLiteral("Hill")), "SELECT NAME FROM dbAnimals ORDER BY NAME").rows,
            (QStringList{"Bruno", "Daisy", "Henny"}));
  EXPECT_EQ(SqliteRows(FarmDatabasePath(QStringLiteral("Hill")),
                       qPrintable(QStringLiteral("SELECT COUNT(*) FROM dbMilking WHERE AFID_ANI = %1").arg(cow)))
                .rows,
            QStringList{"1"});
  DbHandle handle = 0;
  ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
  EXPECT_EQ(fnODBCOpenDatabase(handle, kDatabaseSqlite, FarmDatabasePath(QStringLiteral("Hill")).toStdU16String().c_str(),
                               0, u"test", __LINE__),
            1);
  fnODBCCloseDatabase(handle, u"test", __LINE__);
  fnODBCReleaseHandle(handle);
}

}  // namespace

#include "MenuWalkTest.moc"
