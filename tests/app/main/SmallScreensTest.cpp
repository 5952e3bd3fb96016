// The windows of both programs on the screens users have: a 768-pixel laptop screen, a
// 1024 x 768 one, and at 150 % scaling (which leaves 1280 x 720 of a 1920 x 1080 screen, and
// 910 x 512 of a 1366 x 768 one). On a desktop with a window manager (Xvfb and openbox), a
// probe, this program started again on the desktop, opens each window as the programs do
// and says where its buttons are inside it; the test reads where the window and its frame
// lie from the window system, keeps a picture of the screen, and lets the probe go on
// (support/WindowsOnScreen.h). Besides the main windows named here, a walk of every item
// of every menu opens every window those lead to, with the windows of the lists' New and
// Edit, at 200 % on a 1920 x 1080 screen and at 150 % on a 1366 x 768 one.
#include "MainProgramFixture.h"
#include "WalkFarm.h"

#include "animals/AnimalViewOptions.h"
#include "main/MainCommands.h"
#include "main/MainLists.h"
#include "main/QueryCommands.h"

#include "core/texts/TextBuffer.h"
#include "db/FarmFixture.h"
#include "db/records/AnimalRecords.h"
#include "db/events/EventTypes.h"
#include "db/records/EventRecords.h"
#include "db/records/ReferenceRecords.h"
#include "reminders/ReminderAttention.h"
#include "reminders/RemindersDlg.h"
#include "support/WindowsOnScreen.h"
#include "support/DialogDriving.h"
#include "support/ReminderFarms.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/desktop/FileChooser.h"
#include "ui/desktop/Help.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// ---- The probe: runs on the desktop ----

// The probe's own farm: a herd with a cow and a hen of species that are milked and lay
// eggs, and an event type.
struct ProbeFarm {
  RecordId herd = 0;
  RecordId cow = 0;
};

ProbeFarm StoreProbeFarm() {
  ProbeFarm farm;
  const auto species = [](const QString& name, int32_t options) {
    return StoreNewRow<SpecieRecord>(CurrentDatabase, kTableSpecies, [&](SpecieRecord& s) {
      CopyToField(s.NAME, name);
      s.OPTIONS = options;
    }, 1);
  };
  const RecordId cattle = species(QStringLiteral("Cattle"), 0x1);
  const RecordId chickens = species(QStringLiteral("Chickens"), 0x2);
  farm.herd = StoreNewRow<CategoryRecord>(CurrentDatabase, kTableCategories,
                                          [](CategoryRecord& c) { CopyToField(c.NAME, QStringLiteral("Herd")); }, 1);
  const auto animal = [&](const QString& name, RecordId specie) {
    const RecordId key = StoreNewRow<AnimalRecord>(CurrentDatabase, kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_SPE = specie;
      a.GENDER = 2;
    }, 1);
    StoreNewRow<CategoryXrefRecord>(CurrentDatabase, kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = farm.herd;
      x.AFID_ANI = key;
    }, 1);
    return key;
  };
  farm.cow = animal(QStringLiteral("Daisy"), cattle);
  animal(QStringLiteral("Henny"), chickens);
  StoreNewRow<EventTypeRecord>(CurrentDatabase, kTableEventTypes, [](EventTypeRecord& t) {
    // An illness with every field: the editor has all its pages, the tallest included.
    CopyToField(t.NAME, QStringLiteral("Mastitis"));
    t.TYPE = kEventClassIllness;
    t.FLAGS = kEventEndDate | kEventReason | kEventCareFields | kEventSecondParty | kEventWeight | kEventShared;
  }, 1);
  return farm;
}

class QuietAttention : public ReminderAttention {
 public:
  void askAttention(QWidget*) override {}
  void notify(const QString&, const QString&) override {}
  void playSound() override {}
};

class DISABLED_ScreenProbe : public MainProgramTest {};

// Run by the test below on its desktop: every window, one after the other.
TEST_F(DISABLED_ScreenProbe, OpenEveryWindow) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const ProbeFarm farm = StoreProbeFarm();
    MainSelection selection;
    selection.categoryKey = farm.herd;
    selection.animalKey = farm.cow;
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, selection, 1), 1);
    ReportWindow(main, "main-window", {MainDlg::kHelp, MainDlg::kLogs, MainDlg::kEmail, MainDlg::kEmailStatus});

    // The dialogs of the main window: OK, Cancel and Help in reach.
    const auto look = [&](int command, const char* name) {
      script.planDialog([name](QDialog& dialog) {
        ReportWindow(dialog, name, {1, 2, 6});
        dialog.reject();
      });
      RunMainCommand(&main, command, 0);
      Settle();
    };
    script.planDialog([](QDialog& picker) {
      auto* types = Control<RecordListView>(picker, ListManagerDlg::kList);
      ASSERT_TRUE(QTest::qWaitFor([&] { return types->records()->count() > 0; }, 20000));
      SelectListRow(types, 0);
      Press(picker, ListManagerDlg::kOkButton);
    });
    look(32846, "add-event");
    look(32837, "new-animal");
    look(32840, "edit-animal");
    look(32900, "breeding");
    look(kCmdQueryEvents, "query-events");
    look(kCmdQueryFinancial, "query-financial");
    look(kCmdQueryMilking, "query-milking");
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);

  // The reminders program's window, with a reminder due.
  MakeReminderFarm(appFolder_ + QStringLiteral("Databases/"), QStringLiteral("Meadow"), u"0025",
                   {{u"Worm the ewes", u"a20240310", 900001}});
  QuietAttention attention;
  RemindersDlg reminders(attention);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reminders.isVisible() && !reminders.scanning(); }, 60000));
  ReportWindow(reminders, "reminders", {ListManagerDlg::kOkButton, ListManagerDlg::kCancelButton});
  reminders.hide();

  // The date pickers the editors' date fields open, today's date in them.
  CalendarParams calendarParams;
  calendarParams.timeWanted = 1;
  calendarParams.value = SystemTimeOf(QDate::currentDate());
  CalendarDlg calendar(calendarParams);
  calendar.show();
  ReportWindow(calendar, "calendar", {CalendarDlg::kOk, CalendarDlg::kCancel});
  calendar.hide();
  SystemTime calculated = SystemTimeOf(QDate::currentDate());
  DateCalculatorDlg calculator(calculated);
  calculator.show();
  ReportWindow(calculator, "date-calculator", {DateCalculatorDlg::kOk, DateCalculatorDlg::kCancel});
  calculator.hide();
}

// ---- The walk: every window the menus and lists open ----

constexpr int kWalkPollMs = 20;
constexpr int kEscapeAgainMs = 500;
constexpr int kGiveUpMs = 8000;
// A list's rows come a moment after its window; an empty list is given this long.
constexpr int kListFillMs = 3000;

// Walks the windows a command opens as a user who looks at each: every window that shows
// is reported (ReportWindow) and closed with Escape. A list's window first opens its New and,
// with its first row selected, its Edit, and ends with OK on that row (a list that picks
// a record opens the editor for it); the windows those open are walked the same way.
// File choosers, help pages and addresses given to the desktop open nothing.
class WindowWalk : public QObject {
  Q_OBJECT

 public:
  explicit WindowWalk(MainDlg& main) : main_(main) {
    SetRunModalHook(nullptr);
    SetMessageBoxHook(nullptr);
    SetChooserHook([](const ChooserRequest&) { return QString(); });
    SetHelpOpenHook([](const QUrl&) {});
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    QTimer::singleShot(kWalkPollMs, this, &WindowWalk::poll);
  }
  ~WindowWalk() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    SetHelpOpenHook(nullptr);
    SetChooserHook(nullptr);
  }

  int reported() const { return reported_; }

  // Windows of their own a command left open beside the main window are looked at too,
  // and closed.
  void sweep() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window == &main_ || !window->isVisible() || window->windowType() == Qt::Popup ||
          window->windowType() == Qt::ToolTip)
        continue;
      report(*window);
      window->close();
    }
  }

 public Q_SLOTS:
  void open(const QUrl&) {}

 private:
  static constexpr const char* kSchemes[] = {"file", "http", "https", "mailto"};

  struct Visit {
    QPointer<QWidget> window;
    int stage = 0;
    bool acting = false;  // a button pressed for it has not returned yet
    QElapsedTimer since;  // since the stage began
    qint64 lastEscape = -kEscapeAgainMs;
  };

  void report(QWidget& window) {
    reporting_ = true;
    const QString name = QString::fromLatin1(window.metaObject()->className()) + QStringLiteral("-%1").arg(++reported_);
    std::printf("title %s: %s\n", qPrintable(name), qPrintable(window.windowTitle()));
    ReportWindow(window, qPrintable(name), {1, 2, 6});
    reporting_ = false;
  }

  void poll() {
    // Armed again first: a window opened below runs its own loop, in which the polls go on.
    QTimer::singleShot(kWalkPollMs, this, &WindowWalk::poll);
    if (reporting_) return;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      menu->close();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &main_) return;
    while (!visits_.empty() && (!visits_.back()->window || !visits_.back()->window->isVisible())) visits_.pop_back();
    if (visits_.empty() || visits_.back()->window != modal) {
      auto visit = std::make_shared<Visit>();
      visit->window = modal;
      visit->since.start();
      visits_.push_back(visit);
    }
    const std::shared_ptr<Visit> visit = visits_.back();
    if (visit->acting) return;
    auto* list = qobject_cast<ListManagerDlg*>(modal);
    switch (visit->stage) {
      case 0:
        report(*modal);
        next(*visit);
        return;
      case 1:
        if (list) press(visit, list, ListManagerDlg::kNewButton);
        next(*visit);
        return;
      case 2:
      case 3:
        if (list) {
          auto* rows = Control<RecordListView>(*list, ListManagerDlg::kList);
          if (!rows) {
            next(*visit);
            return;
          }
          if (rows->records()->count() == 0) {
            if (visit->since.elapsed() > kListFillMs) next(*visit);
            return;
          }
          SelectListRow(rows, 0);
          press(visit, list, visit->stage == 2 ? ListManagerDlg::kEditButton : ListManagerDlg::kOkButton);
        }
        next(*visit);
        return;
      default:
        escape(*visit);
    }
  }

  static void next(Visit& visit) {
    ++visit.stage;
    visit.since.start();
  }

  // Presses a button of the list from the event queue: the window it opens runs its own
  // loop, in which the polls go on.
  void press(const std::shared_ptr<Visit>& visit, ListManagerDlg* list, int id) {
    QPointer<QAbstractButton> button = Control<QAbstractButton>(*list, id);
    if (!button || !button->isVisible() || !button->isEnabled()) return;
    visit->acting = true;
    QMetaObject::invokeMethod(
        this,
        [visit, button] {
          if (button) button->click();
          visit->acting = false;
          visit->since.start();
        },
        Qt::QueuedConnection);
  }

  void escape(Visit& visit) {
    QWidget* window = visit.window;
    if (visit.since.elapsed() > kGiveUpMs) {
      // Not this test's subject: the walk goes on.
      if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(0);
      else
        window->close();
      return;
    }
    if (visit.since.elapsed() - visit.lastEscape < kEscapeAgainMs) return;
    visit.lastEscape = visit.since.elapsed();
    QPointer<QWidget> target = window;
    QMetaObject::invokeMethod(
        this,
        [target] {
          if (target && target->isVisible() && QApplication::activeModalWidget() == target)
            QTest::keyClick(target, Qt::Key_Escape);
        },
        Qt::QueuedConnection);
  }

  MainDlg& main_;
  std::vector<std::shared_ptr<Visit>> visits_;
  bool reporting_ = false;
  int reported_ = 0;
};

constexpr int kCheckForUpdateCommand = 32891;

// The share of the walk one probe takes: the items whose command number leaves `part`
// when divided by `parts` (ACRE_WALK_PART "part/parts").
struct WalkShare {
  int part = 0;
  int parts = 1;
};

WalkShare WalkShareFromEnvironment() {
  const QStringList share = qEnvironmentVariable("ACRE_WALK_PART", QStringLiteral("0/1")).split(u'/');
  return {share.value(0).toInt(), std::max(1, share.value(1).toInt())};
}

// Run by the walk tests below on their desktop: every item of every menu in its share,
// in the selections of the walk's farm, with every window each opens.
TEST_F(DISABLED_ScreenProbe, WalkEveryMenu) {
  const WalkShare share = WalkShareFromEnvironment();
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  int walked = 0;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const walk::WalkFarm farm = walk::StoreWalkFarm();
    WindowWalk windows(main);
    std::set<int> done;
    for (const walk::Scene& scene : walk::kScenes) {
      walk::SetScene(main, farm, scene);
      if (HasFatalFailure()) break;
      for (QAction* title : main.menuBar()->actions()) {
        std::vector<std::pair<QAction*, QString>> items;
        walk::EnabledItems(title->menu(), ShownMenuText(title->text()), items);
        for (const auto& [action, name] : items) {
          const int command = action->data().toInt();
          // Exit ends the walk; Check for Update waits on the network, with a window that
          // comes and goes before it can be looked at.
          if (command == MainDlg::kExitCommand || command == kCheckForUpdateCommand ||
              command % share.parts != share.part || done.count(command))
            continue;
          done.insert(command);
          walk::SetScene(main, farm, scene);
          Q_EMIT title->menu()->aboutToShow();
          if (!action->isEnabled()) continue;
          std::printf("item %s\n", qPrintable(name));
          std::fflush(stdout);
          const uint32_t flagsBefore = MenuFlags;
          action->trigger();
          ::Settle();
          (void)QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000);
          ::Settle();
          windows.sweep();
          // A View option chosen again is put back, so that the scenes' animals stay listed.
          if (MenuFlags != flagsBefore) {
            action->trigger();
            ::Settle();
          }
          ++walked;
          if (HasFatalFailure()) return;
        }
      }
    }
    std::printf("walked %d items, %d windows\n", walked, windows.reported());
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_GT(walked, 0);
}

// ---- The test: looks at the windows from outside, as the window system has them ----

// One desktop per screen, all the windows on it.
const DesktopScreen kScreens[] = {
    {"1366x768", {1366, 768}, nullptr},
    {"1024x768", {1024, 768}, nullptr},
    {"1920x1080_150", {1920, 1080}, "1.5"},
    {"1366x768_150", {1366, 768}, "1.5"},
    {"1920x1080_200", {1920, 1080}, "2"},
};

// The windows the probe opens, in its order.
const char* const kWindows[] = {"main-window",    "add-event",    "new-animal",      "edit-animal",   "breeding",
                                "query-events", "query-financial", "query-milking", "reminders",
                                "calendar",     "date-calculator"};

class SmallScreens : public testing::TestWithParam<DesktopScreen> {};

TEST_P(SmallScreens, EveryWindowOpensInsideTheScreenWithItsButtonsInReach) {
  // A session takes well under a minute on a busy machine.
  const ProbeRun run = WatchProbe(GetParam(), "DISABLED_ScreenProbe.OpenEveryWindow", {}, 150, true);
  if (IsSkipped()) return;
  QStringList expected;
  for (const char* window : kWindows) expected << QLatin1String(window);
  EXPECT_EQ(run.seen, expected) << run.said;
}

INSTANTIATE_TEST_SUITE_P(Desktops, SmallScreens, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<DesktopScreen>& info) { return std::string(info.param.name); });

// The walk of every menu on the two most scaled desktops, in shares small enough for one
// test case each on a busy machine.
constexpr int kWalkParts = 6;
const DesktopScreen kScaledScreens[] = {
    {"1920x1080_200", {1920, 1080}, "2"},
    {"1366x768_150", {1366, 768}, "1.5"},
};

class EveryWindowScaled : public testing::TestWithParam<std::tuple<DesktopScreen, int>> {};

TEST_P(EveryWindowScaled, OpensInsideTheScreenWithItsButtonsInReachAndNothingSqueezed) {
  const auto& [screen, part] = GetParam();
  const ProbeRun run = WatchProbe(screen, "DISABLED_ScreenProbe.WalkEveryMenu",
                                  {QStringLiteral("ACRE_WALK_PART=%1/%2").arg(part).arg(kWalkParts)}, 270, false);
  if (IsSkipped()) return;
  // Every share of the menus opens windows: the walk found them.
  EXPECT_FALSE(run.seen.isEmpty()) << run.said;
  // Which item opened a window that failed: the probe names each item and window.
  if (HasFailure()) std::printf("%s\n", run.said.c_str());
}

INSTANTIATE_TEST_SUITE_P(Desktops, EveryWindowScaled,
                         testing::Combine(testing::ValuesIn(kScaledScreens), testing::Range(0, kWalkParts)),
                         [](const testing::TestParamInfo<std::tuple<DesktopScreen, int>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_part" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace

#include "SmallScreensTest.moc"
