// The windows of both programs on the screens users have: a 768-pixel laptop screen, a
// 1024 x 768 one, at 150 % scaling (which leaves 1280 x 720 of a 1920 x 1080 screen, and
// 910 x 512 of a 1366 x 768 one), and at the fractional 175 % of a 2560 x 1440 screen. On
// a desktop with a window manager (Xvfb and openbox), a probe, this program started again
// on the desktop, opens each window as the programs do and says where its buttons are
// inside it; the test reads where the window and its frame lie from the window system,
// keeps a picture of the screen, and lets the probe go on (support/WindowsOnScreen.h).
// Besides the main windows named here, a walk of every item
// of every menu opens every window those lead to, with the windows of the lists' New and
// Edit, those the buttons inside each window open and those a list's row opens, and
// those of Check for Update against a server of its own, at 200 % on a 1920 x 1080
// screen and at 150 % on a 1366 x 768 one; the reminders program's window is walked
// the same way.
#include "MainProgramFixture.h"
#include "WalkFarm.h"

#include "animals/AnimalViewOptions.h"
#include "main/MainCommands.h"
#include "main/MainLists.h"
#include "main/QueryCommands.h"
#include "internet/UpdateInfo.h"

#include "app/internet/HttpsServer.h"
#include "core/files/ApplicationFolder.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/FarmFixture.h"
#include "db/SqliteFile.h"
#include "db/records/AnimalRecords.h"
#include "db/events/EventTypes.h"
#include "db/records/EventRecords.h"
#include "db/records/ReferenceRecords.h"
#include "reminders/ReminderAttention.h"
#include "reminders/RemindersDlg.h"
#include "support/DialogDriving.h"
#include "support/EscapeCloser.h"
#include "support/TabWalk.h"
#include "support/WindowsOnScreen.h"
#include "support/ReminderFarms.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/desktop/FileChooser.h"
#include "ui/desktop/Help.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/ProgressDlg.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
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
// A list's rows come a moment after its window, once its layout says it is ready; one
// that never says so is given up on after this long.
constexpr int kListFillMs = 60000;
// A progress window ends by itself once its work is done; it is given this long.
constexpr int kProgressMs = 60000;
// The buttons of windows this many windows deep are followed: a menu item's window, the
// editor its list opens, the list an editor's button opens and that list's editor.
constexpr int kFollowDepth = 4;

// What a button shows a user: its text without the mnemonic mark, else the lines of its
// tip (a tip's title, then its text).
QStringList ButtonNames(const QAbstractButton& button) {
  QString text = button.text();
  text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
  if (!text.isEmpty()) return {text};
  return QTextDocumentFragment::fromHtml(button.toolTip()).toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

QString ButtonName(const QAbstractButton& button) { return ButtonNames(button).join(QStringLiteral(" / ")); }

// Why a button is not followed, or nothing when it is: the buttons that end the window
// (the walk closes each with Escape, and OK would store what the walk never filled in),
// those that destroy data or send it away, and the answers of a message box (what the
// caller does on an answer is its own: Yes may delete).
QString NotFollowed(const QWidget& window, const QAbstractButton& button) {
  if (qobject_cast<const QMessageBox*>(&window)) return QStringLiteral("an answer");
  const DialogLayout* layout = DialogLayout::Of(&window);
  const int id = layout ? layout->controlId(&button) : 0;
  // The reminders window's Cancel is Snooze, which asks for the wake-up hour first; Escape
  // on that question leaves the window as it was.
  if (qobject_cast<const RemindersDlg*>(&window) && id == ListManagerDlg::kCancelButton) return {};
  if (id == 1 || id == 2) return QStringLiteral("ends the window");
  // The list's New and Edit are pressed by the walk itself, with a row selected.
  if (qobject_cast<const ListManagerDlg*>(&window) &&
      (id == ListManagerDlg::kNewButton || id == ListManagerDlg::kEditButton))
    return QStringLiteral("walked as the list's own");
  struct Denied {
    TextId text;
    const char* why;
  };
  static const Denied kDenied[] = {
      {kTextOK, "ends the window, storing it"},
      {kTextCancel, "ends the window"},
      {kTextClose, "ends the window"},
      {kTextExit, "ends the window or the program"},
      {kTextDelete, "deletes a record"},
      {kTextDeleteItemInList, "deletes a record"},
      {kTextRemove, "takes a record out"},
      {kTextRemoveItemFromList, "takes a record out"},
      {kTextRemoveFromPedigree, "takes a record out"},
      {kTextCompleted, "marks a reminder done"},
      {kTextSend, "sends mail away from the program"},
      {kTextSubmit, "sends a question away from the program"},
  };
  for (const QString& name : ButtonNames(button))
    for (const Denied& denied : kDenied)
      if (name.trimmed().compare(Text(denied.text), Qt::CaseInsensitive) == 0) return QLatin1String(denied.why);
  return {};
}

// Whether `part` is one of a control's own parts (a calendar's month arrows and day
// table, a tab bar's scroll arrows, a drop-down's list), not a button or list of the window.
bool PartOfAControl(const QWidget& part, const QWidget& window) {
  if (part.objectName().startsWith(QStringLiteral("qt_")) || part.window() != &window) return true;
  for (const QWidget* up = part.parentWidget(); up && up != &window; up = up->parentWidget())
    if (qobject_cast<const QCalendarWidget*>(up) || qobject_cast<const QTabBar*>(up) ||
        qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QAbstractItemView*>(up))
      return true;
  return false;
}

// Brings forward the tab pages that hold `widget`, as a user clicks the tab first.
void ShowPagesOf(QWidget* widget, const QWidget& window) {
  for (QWidget* up = widget; up && up != &window; up = up->parentWidget()) {
    auto* tabs = up->parentWidget() ? qobject_cast<QTabWidget*>(up->parentWidget()->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(up) >= 0) tabs->setCurrentWidget(up);
  }
}

// Walks the windows a command opens as a user who looks at each: every window that shows
// is reported (ReportWindow); its buttons that may open windows of their own are pressed
// one by one (each kind of window's each button once in the walk, kFollowDepth windows
// deep), and it is closed with Escape, which must close it. A list's window first opens
// its New and, with its first row selected, its Edit, and ends with OK on that row (a
// list that picks a record opens the editor for it). The windows all those open are
// walked the same way. Then the first row of each other list in the window is activated
// as a double-click does (each kind of window's each list once). A progress window is
// looked at and left to end by itself: Escape would cancel the work whose windows come
// next. File choosers, help pages and addresses given to the desktop open nothing.
// The program's own window `main` is left alone, or, when `walkMain`, walked as the
// others but not closed (walked() says when it is done).
class WindowWalk : public QObject {
  Q_OBJECT

 public:
  explicit WindowWalk(QWidget& main, bool walkMain = false) : main_(main), walkMain_(walkMain) {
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
  // The program's own window has been walked (when asked for), and every window it opened.
  bool walked() const { return mainWalked_ && !QApplication::activeModalWidget(); }
  // What each reported window showed: its class, title and, for a message box, its text.
  const QStringList& seen() const { return seen_; }
  // Called after each window has been looked at.
  std::function<void(QWidget&)> onReported;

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

  enum Stage { kReport, kListNew, kListEdit, kFindButtons, kPressButtons, kActivateRows, kListOk, kClose };

  struct Visit {
    QPointer<QWidget> window;
    int depth = 0;
    int stage = kReport;
    bool acting = false;  // a button pressed for it has not returned yet
    QElapsedTimer since;  // since the stage began
    std::vector<QPointer<QAbstractButton>> buttons;  // to press, in turn
    size_t nextButton = 0;
    std::vector<QPointer<QAbstractItemView>> lists;  // whose first row to activate, in turn
    size_t nextList = 0;
    EscapeCloser escape;
  };

  static QString Describe(QWidget& window) {
    QString text = QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(" \"") +
                   window.windowTitle() + u'"';
    if (auto* box = qobject_cast<QMessageBox*>(&window)) text += QStringLiteral(": ") + box->text();
    return text;
  }

  void report(QWidget& window) {
    reporting_ = true;
    const QString name = QString::fromLatin1(window.metaObject()->className()) + QStringLiteral("-%1").arg(++reported_);
    std::printf("title %s: %s\n", qPrintable(name), qPrintable(window.windowTitle()));
    if (insideButtons_ > 0) std::printf("reached by a button: %s\n", qPrintable(name));
    seen_ << Describe(window);
    ReportWindow(window, qPrintable(name), {1, 2, 6});
    // A progress window's work goes on and ends it meanwhile.
    if (!qobject_cast<ProgressDlg*>(&window))
      for (const QString& fault : TabWalkFaults(window)) ADD_FAILURE() << qPrintable(name) << ": " << fault.toStdString();
    reporting_ = false;
    if (onReported) onReported(window);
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
    if (!modal && walkMain_ && !mainWalked_ && main_.isVisible()) modal = &main_;
    if (!modal || (modal == &main_ && !walkMain_)) return;
    while (!visits_.empty() && (!visits_.back()->window || !visits_.back()->window->isVisible())) visits_.pop_back();
    if (visits_.empty() || visits_.back()->window != modal) {
      auto visit = std::make_shared<Visit>();
      visit->window = modal;
      visit->depth = int(visits_.size()) + 1;
      visit->since.start();
      visits_.push_back(visit);
    }
    const std::shared_ptr<Visit> visit = visits_.back();
    if (visit->acting) return;
    auto* list = qobject_cast<ListManagerDlg*>(modal);
    switch (visit->stage) {
      case kReport:
        report(*modal);
        next(*visit);
        // A progress window's work goes on meanwhile; it ends the window itself.
        if (qobject_cast<ProgressDlg*>(modal)) visit->stage = kClose;
        return;
      case kListNew:
        if (list) press(visit, Control<QAbstractButton>(*list, ListManagerDlg::kNewButton));
        next(*visit);
        return;
      case kListEdit:
      case kListOk:
        // The program's own window is not ended.
        if (list && !(visit->stage == kListOk && modal == &main_)) {
          auto* rows = Control<RecordListView>(*list, ListManagerDlg::kList);
          if (!rows) {
            next(*visit);
            return;
          }
          if (rows->records()->count() == 0) {
            const DialogLayout* layout = DialogLayout::Of(list);
            if ((layout && layout->ready) || visit->since.elapsed() > kListFillMs) next(*visit);
            return;
          }
          SelectListRow(rows, 0);
          press(visit, Control<QAbstractButton>(
                           *list, visit->stage == kListEdit ? ListManagerDlg::kEditButton : ListManagerDlg::kOkButton));
        }
        next(*visit);
        return;
      case kFindButtons:
        if (visit->depth <= kFollowDepth) findButtons(*visit);
        next(*visit);
        return;
      case kActivateRows:
        while (visit->nextList < visit->lists.size()) {
          QPointer<QAbstractItemView> view = visit->lists[visit->nextList++];
          if (!view || !view->isEnabled() || !view->model()) continue;
          ShowPagesOf(view, *modal);
          if (!view->isVisibleTo(modal) || !view->model()->index(0, 0, view->rootIndex()).isValid()) continue;
          std::printf("row %s > %s\n", modal->metaObject()->className(), qPrintable(ListName(*view, *modal)));
          std::fflush(stdout);
          activateFirstRow(visit, view);
          return;
        }
        next(*visit);
        return;
      case kPressButtons:
        while (visit->nextButton < visit->buttons.size()) {
          QPointer<QAbstractButton> button = visit->buttons[visit->nextButton++];
          if (!button || !button->isEnabled()) continue;
          ShowPagesOf(button, *modal);
          if (!button->isVisibleTo(modal)) continue;
          std::printf("button %s > %s\n", modal->metaObject()->className(), qPrintable(ButtonName(*button)));
          std::fflush(stdout);
          press(visit, button, true);
          return;
        }
        next(*visit);
        return;
      default:
        close(*visit);
    }
  }

  static void next(Visit& visit) {
    ++visit.stage;
    visit.since.start();
  }

  // What names a list in its window: its place among the window's registered controls,
  // else its object name, else its class.
  static QString ListName(const QAbstractItemView& view, const QWidget& window) {
    const DialogLayout* layout = DialogLayout::Of(&window);
    if (const int id = layout ? layout->controlId(&view) : 0) return QString::number(id);
    if (!view.objectName().isEmpty()) return view.objectName();
    return QString::fromLatin1(view.metaObject()->className());
  }

  // The buttons of the window no earlier window of its kind had pressed, but those
  // that must not be (NotFollowed); and its lists no earlier window of its kind had
  // activated a row of, but a list window's own list (its New, Edit and OK are walked).
  void findButtons(Visit& visit) {
    QWidget& window = *visit.window;
    const QString kind = QString::fromLatin1(window.metaObject()->className());
    auto* listWindow = qobject_cast<ListManagerDlg*>(&window);
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
      if (view->isHidden() || PartOfAControl(*view, window) ||
          (listWindow && view == Control<RecordListView>(*listWindow, ListManagerDlg::kList)))
        continue;
      if (followed_.insert(kind + QStringLiteral("/list ") + ListName(*view, window)).second) visit.lists.emplace_back(view);
    }
    int unnamed = 0;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
      if ((!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button)) || button->isHidden() ||
          PartOfAControl(*button, window))
        continue;
      const DialogLayout* layout = DialogLayout::Of(&window);
      const int id = layout ? layout->controlId(button) : 0;
      QString key = ButtonName(*button);
      if (id > 0) key = QString::number(id);
      if (key.isEmpty()) key = QStringLiteral("#%1").arg(++unnamed);
      if (!followed_.insert(kind + u'/' + key).second) continue;
      const QString why = NotFollowed(window, *button);
      if (!why.isEmpty()) {
        std::printf("not followed %s > %s: %s\n", qPrintable(kind), qPrintable(ButtonName(*button)), qPrintable(why));
        continue;
      }
      visit.buttons.emplace_back(button);
    }
  }

  // Presses a button from the event queue: the window it opens runs its own loop, in
  // which the polls go on. A window of its own it opens beside is looked at and closed.
  void press(const std::shared_ptr<Visit>& visit, QAbstractButton* pressed, bool followed = false) {
    QPointer<QAbstractButton> button = pressed;
    if (!button || !button->isVisible() || !button->isEnabled()) return;
    visit->acting = true;
    QMetaObject::invokeMethod(
        this,
        [this, visit, button, followed] {
          const QList<QWidget*> before = VisibleWindows();
          insideButtons_ += followed ? 1 : 0;
          if (button) button->click();
          ::Settle();
          insideButtons_ -= followed ? 1 : 0;
          for (QWidget* window : VisibleWindows())
            if (!before.contains(window) && window != QApplication::activeModalWidget()) {
              report(*window);
              window->close();
            }
          visit->acting = false;
          visit->since.start();
        },
        Qt::QueuedConnection);
  }

  static QList<QWidget*> VisibleWindows() {
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
        windows << window;
    return windows;
  }

  // Activates the list's first row as a double-click does, from the event queue, as
  // press() presses a button.
  void activateFirstRow(const std::shared_ptr<Visit>& visit, QAbstractItemView* list) {
    QPointer<QAbstractItemView> view = list;
    visit->acting = true;
    QMetaObject::invokeMethod(
        this,
        [this, visit, view] {
          if (view && view->model()) {
            // Selected as the press of a double-click does, then the view's signals of a
            // double-click on it, in their order.
            const QPersistentModelIndex first = view->model()->index(0, 0, view->rootIndex());
            view->scrollTo(first);
            if (view->selectionModel())
              view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
            ++insideButtons_;
            Q_EMIT view->doubleClicked(first);
            if (view && first.isValid()) Q_EMIT view->activated(first);
            ::Settle();
            --insideButtons_;
          }
          visit->acting = false;
          visit->since.start();
        },
        Qt::QueuedConnection);
  }

  void close(Visit& visit) {
    QWidget* window = visit.window;
    if (window == &main_) {
      mainWalked_ = true;
      return;
    }
    if (qobject_cast<ProgressDlg*>(window) && visit.since.elapsed() < kProgressMs) return;
    const QString described = Describe(*window);
    if (!visit.escape.press(window)) ADD_FAILURE() << described.toStdString() << " does not close on Escape";
  }

  QWidget& main_;
  const bool walkMain_;
  bool mainWalked_ = false;
  std::vector<std::shared_ptr<Visit>> visits_;
  std::set<QString> followed_;  // window kind / button
  QStringList seen_;
  bool reporting_ = false;
  int reported_ = 0;
  int insideButtons_ = 0;  // followed buttons pressed and not yet returned
};

constexpr int kCheckForUpdateCommand = 32891;

// Check for Update, walked against an https server of the probe's own that the program
// trusts through its CA file setting: once the server has newer versions, once none,
// once no file at all. Each request waits until the progress window has been looked at,
// so that it cannot end before it is; each check must show its window.
struct UpdateCheck {
  const char* name;
  QByteArray file;       // the update information served, or none
  std::vector<const char*> expected;  // what the windows it leads to show
};

void WalkUpdateChecks(WindowWalk& windows, QAction* action) {
  HttpsServer server;
  QString error;
  ASSERT_TRUE(server.start(&error)) << error.toStdString();
  ASSERT_TRUE(QDir().mkpath(ApplicationFolderPath() + QStringLiteral("Temp")));
  WriteRegistryString(0, ProductKeyPath, kWebServerValue, kDefaultsSubKey,
                      HttpsServer::U16(server.address() + QStringLiteral("/hold")));
  WriteRegistryString(0, ProductKeyPath, kWebServerCaFileValue, kDefaultsSubKey, HttpsServer::U16(server.caFile()));
  const QByteArray control = "[CONTROL]\r\nProgram=Acrefield Manager\r\nDownloadURL=https://example.org/update.htm\r\n";
  const UpdateCheck checks[] = {
      {"newer versions", control + "[99.1]\r\nDatabaseChanges=Yes\r\n0001=<Basic><Desktop> Faster reports\r\n",
       // The list's row opens the update's details.
       {"ProgramUpdatesDlg", "UpdateDetailsDlg"}},
      {"no newer version", control + "[" + CurrentProgramVersion().toLatin1() + "]\r\n0001=Ours\r\n",
       {"No new updates are available"}},
      {"no update file", {}, {"Error downloading information"}},
  };
  windows.onReported = [&](QWidget& window) {
    if (qobject_cast<ProgressDlg*>(&window)) server.release();
  };
  for (const UpdateCheck& check : checks) {
    std::printf("update check with %s\n", check.name);
    std::fflush(stdout);
    server.hold();
    const QString file = QStringLiteral("progupdt/ACRF%1_prod.ini").arg(QString::fromUtf16(LanguageCode));
    QFile::remove(server.root() + file);
    if (!check.file.isEmpty()) server.put(file, check.file);
    const qsizetype before = windows.seen().size();
    action->trigger();
    ::Settle();
    (void)QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 120000);
    ::Settle();
    windows.sweep();
    const QStringList shown = windows.seen().mid(before);
    EXPECT_TRUE(shown.filter(QStringLiteral("ProgressDlg")).size() == 1) << check.name << ": " << shown.join(u'\n').toStdString();
    for (const char* expected : check.expected)
      EXPECT_FALSE(shown.filter(QLatin1String(expected)).isEmpty())
          << check.name << ", " << expected << ": " << shown.join(u'\n').toStdString();
  }
  windows.onReported = nullptr;
}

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
          // Exit ends the walk.
          if (command == MainDlg::kExitCommand || command % share.parts != share.part || done.count(command))
            continue;
          done.insert(command);
          walk::SetScene(main, farm, scene);
          Q_EMIT title->menu()->aboutToShow();
          if (!action->isEnabled()) continue;
          std::printf("item %s\n", qPrintable(name));
          std::fflush(stdout);
          if (command == kCheckForUpdateCommand) {
            WalkUpdateChecks(windows, action);
            ++walked;
            if (HasFatalFailure()) return;
            continue;
          }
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
  // The buttons the walk pressed deleted nothing: the farm's animals and species are there.
  const QString farm = FarmDatabasePath(QStringLiteral("Hill"));
  const QStringList animals = SqliteRows(farm, "SELECT NAME FROM dbAnimals").rows;
  const QStringList species = SqliteRows(farm, "SELECT NAME FROM dbSpecies").rows;
  for (const char* name : {"Bruno", "Daisy", "Henny"}) EXPECT_TRUE(animals.contains(QLatin1String(name))) << name;
  for (const char* name : {"Cattle", "Chickens"}) EXPECT_TRUE(species.contains(QLatin1String(name))) << name;
}

// Run by the reminders walk below on its desktop: the reminders program's window with a
// reminder due, its buttons and the windows they open walked as the main program's are.
TEST_F(DISABLED_ScreenProbe, WalkReminders) {
  const QString folder = appFolder_ + QStringLiteral("Databases/");
  ASSERT_FALSE(MakeReminderFarm(folder, QStringLiteral("Meadow"), u"0025", {{u"Worm the ewes", u"a20240310", 900001}})
                   .empty());
  QuietAttention attention;
  RemindersDlg reminders(attention);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reminders.isVisible() && !reminders.scanning(); }, 60000));
  ASSERT_GT(reminders.list()->records()->count(), 0);
  {
    WindowWalk windows(reminders, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows.walked(); }, 200000));
    windows.sweep();
    // Edit opens the reminder's editor and Snooze asks for the wake-up hour.
    for (const char* expected : {"RemindersDlg", "EditReminderDlg", "SnoozeDlg"})
      EXPECT_FALSE(windows.seen().filter(QLatin1String(expected)).isEmpty())
          << expected << ": " << windows.seen().join(u'\n').toStdString();
  }
  // Escape on the hour question left the window awake, and the reminder is still there.
  EXPECT_FALSE(reminders.snoozing());
  EXPECT_EQ(SqliteRows(folder + QStringLiteral("Meadow.db"), "SELECT TASK FROM dbReminder").rows,
            QStringList{QStringLiteral("Worm the ewes")});
  reminders.hide();
}

// ---- The test: looks at the windows from outside, as the window system has them ----

// One desktop per screen, all the windows on it.
const auto& kScreens = kUsersScreens;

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
constexpr int kWalkParts = 10;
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
  // Every share of the menus opens windows, and windows the buttons inside those open:
  // the walk found them.
  EXPECT_FALSE(run.seen.isEmpty()) << run.said;
  EXPECT_NE(run.said.find("reached by a button: "), std::string::npos) << run.said;
  // Which item opened a window that failed: the probe names each item and window.
  if (HasFailure()) std::printf("%s\n", run.said.c_str());
}

// The reminders program's window walked on the same desktops.
class RemindersEveryWindowScaled : public testing::TestWithParam<DesktopScreen> {};

TEST_P(RemindersEveryWindowScaled, OpensInsideTheScreenWithItsButtonsInReachAndNothingSqueezed) {
  const ProbeRun run = WatchProbe(GetParam(), "DISABLED_ScreenProbe.WalkReminders", {}, 270, false);
  if (IsSkipped()) return;
  EXPECT_NE(run.said.find("reached by a button: "), std::string::npos) << run.said;
  if (HasFailure()) std::printf("%s\n", run.said.c_str());
}

INSTANTIATE_TEST_SUITE_P(Desktops, RemindersEveryWindowScaled, testing::ValuesIn(kScaledScreens),
                         [](const testing::TestParamInfo<DesktopScreen>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Desktops, EveryWindowScaled,
                         testing::Combine(testing::ValuesIn(kScaledScreens), testing::Range(0, kWalkParts)),
                         [](const testing::TestParamInfo<std::tuple<DesktopScreen, int>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_part" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace

#include "SmallScreensTest.moc"
