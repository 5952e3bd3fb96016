// The windows of both programs on the screens users have: a 768-pixel laptop screen, a
// 1024 x 768 one, and at 150 % scaling (which leaves 1280 x 720 of a 1920 x 1080 screen, and
// 910 x 512 of a 1366 x 768 one). On a desktop with a window manager (Xvfb and openbox), a
// probe, this program started again on the desktop, opens each window as the programs do
// and says where its buttons are inside it; the test reads where the window and its frame
// lie from the window system, keeps a picture of the screen, and lets the probe go on.
#include "MainProgramFixture.h"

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
#include "support/ChildProcess.h"
#include "support/DesktopSession.h"
#include "support/DialogDriving.h"
#include "support/ReminderFarms.h"
#include "ui/lists/ListManagerDlg.h"

#include <QAbstractScrollArea>
#include <QDeadlineTimer>
#include <QDir>
#include <QLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <iostream>
#include <string>

#include <poll.h>

namespace {

// ---- The probe: runs on the desktop ----

// Whether `layout`, or a layout inside it, places `widget`.
bool LaidOutIn(QLayout* layout, const QWidget* widget) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) return true;
    if (item->layout() && LaidOutIn(item->layout(), widget)) return true;
  }
  return false;
}

// The least room a layout gives `widget` when its window has room enough.
QSize Needs(const QWidget& widget) {
  const QSizePolicy policy = widget.sizePolicy();
  const QSize hint = widget.sizeHint();
  const QSize least = widget.minimumSizeHint();
  const auto along = [](QSizePolicy::Policy p, int hinted, int smallest) {
    if (p == QSizePolicy::Ignored) return 0;
    return (p & QSizePolicy::ShrinkFlag) ? smallest : std::max(hinted, smallest);
  };
  QSize need(along(policy.horizontalPolicy(), hint.width(), least.width()),
             along(policy.verticalPolicy(), hint.height(), least.height()));
  need = need.boundedTo(widget.maximumSize());
  if (widget.minimumWidth() > 0) need.setWidth(widget.minimumWidth());
  if (widget.minimumHeight() > 0) need.setHeight(widget.minimumHeight());
  return need;
}

// Says where `window` and the controls `ids` are (in the window, in the screen's pixels),
// and which controls outside a scrolling area got less room than they need; then waits
// until the test has looked at the window.
void Report(QWidget& window, const char* name, std::initializer_list<int> ids) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << name;
  Settle();
  const qreal ratio = window.devicePixelRatioF();
  const auto pixels = [ratio](const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(qRound(r.x() * ratio))
        .arg(qRound(r.y() * ratio))
        .arg(qRound(r.width() * ratio))
        .arg(qRound(r.height() * ratio));
  };
  QString line = QStringLiteral("window %1 %2").arg(QLatin1String(name)).arg(window.winId());
  const DialogLayout* layout = DialogLayout::Of(&window);
  for (int id : ids) {
    QWidget* control = layout ? layout->control(id) : nullptr;
    if (!control || !control->isVisibleTo(&window)) continue;
    line += QStringLiteral(" control%1=").arg(id) + pixels(QRect(control->mapTo(&window, QPoint()), control->size()));
  }
  // A control laid out in a window smaller than its contents is squeezed over its
  // neighbours, unless it lies in an area that scrolls, or holds one (tabs whose pages
  // scroll).
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->layout() || qobject_cast<QAbstractScrollArea*>(control) ||
        !control->findChildren<QAbstractScrollArea*>().isEmpty())
      continue;
    QWidget* parent = control->parentWidget();
    if (!parent || !parent->layout() || !LaidOutIn(parent->layout(), control)) continue;
    bool scrolls = false;
    for (QWidget* up = parent; up && up != &window; up = up->parentWidget())
      scrolls = scrolls || qobject_cast<QAbstractScrollArea*>(up);
    if (scrolls) continue;
    const QSize need = Needs(*control);
    if (control->width() < need.width() || control->height() < need.height())
      line += QStringLiteral(" squeezed=%1:%2").arg(QLatin1String(control->metaObject()->className()),
                                                    control->objectName().isEmpty() ? QStringLiteral("-")
                                                                                    : control->objectName());
  }
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
  const bool looked = QTest::qWaitFor(
      [] {
        pollfd input{0, POLLIN, 0};
        return ::poll(&input, 1, 0) > 0;
      },
      300000);
  ASSERT_TRUE(looked) << "the test never looked at " << name;
  std::string answer;
  std::getline(std::cin, answer);
}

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
    Report(main, "main-window", {MainDlg::kHelp, MainDlg::kLogs, MainDlg::kEmail, MainDlg::kEmailStatus});

    // The dialogs of the main window: OK, Cancel and Help in reach.
    const auto look = [&](int command, const char* name) {
      script.planDialog([name](QDialog& dialog) {
        Report(dialog, name, {1, 2, 6});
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
  Report(reminders, "reminders", {ListManagerDlg::kOkButton, ListManagerDlg::kCancelButton});
  reminders.hide();
}

// ---- The test: looks at the windows from outside, as the window system has them ----

QString Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000)) StopProcess(process);
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct XWindow {
  bool viewable = false;
  QRect inside;         // the window's inside, on the screen
  QMargins frame;       // the window manager's frame around it
  bool framed = false;
  QSize minimum;        // the smallest size the window lets the user give it
};

XWindow ReadXWindow(const QString& display, const QString& id) {
  XWindow window;
  const QString info = Output(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-id"), id});
  const auto number = [&](const char* label) {
    const QRegularExpression pattern(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
    return pattern.match(info).captured(1).toInt();
  };
  window.viewable = info.contains(QStringLiteral("Map State: IsViewable"));
  window.inside = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                        number("Height"));
  const QString hints = Output(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-id"), id,
                                                          QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("WM_NORMAL_HINTS")});
  const QRegularExpressionMatch extents =
      QRegularExpression(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)")).match(hints);
  window.framed = extents.hasMatch();
  window.frame = QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(), extents.captured(2).toInt(),
                          extents.captured(4).toInt());
  const QRegularExpressionMatch minimum =
      QRegularExpression(QStringLiteral("minimum size: (\\d+) by (\\d+)")).match(hints);
  window.minimum = QSize(minimum.captured(1).toInt(), minimum.captured(2).toInt());
  return window;
}

// The part of the screen windows may take, as the window manager announces it.
QRect WorkArea(const QString& display) {
  const QString root = Output(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                                         QStringLiteral("_NET_WORKAREA")});
  const QRegularExpressionMatch area =
      QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(root);
  return {area.captured(1).toInt(), area.captured(2).toInt(), area.captured(3).toInt(), area.captured(4).toInt()};
}

// Where pictures of the screens go: the run's picture folder, or the test output folder
// beside the test programs.
QString PictureFolder() {
  const QString folder = qEnvironmentVariable(
      "ACRE_SCREENSHOT_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/test-output/small-screens"));
  QDir().mkpath(folder);
  return folder;
}

struct Screen {
  const char* name;
  QSize size;
  const char* scale;  // QT_SCALE_FACTOR, or none
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// One desktop per screen, all the windows on it.
const Screen kScreens[] = {
    {"1366x768", {1366, 768}, nullptr},
    {"1024x768", {1024, 768}, nullptr},
    {"1920x1080_150", {1920, 1080}, "1.5"},
    {"1366x768_150", {1366, 768}, "1.5"},
};

// The windows the probe opens, in its order.
const char* const kWindows[] = {"main-window",    "add-event",    "new-animal",      "edit-animal",   "breeding",
                                "query-events", "query-financial", "query-milking", "reminders"};

// Looks at the window the probe reported in `line`: inside the work area, its minimum
// too, its buttons inside it and on the screen, nothing squeezed; a picture of the screen.
void LookAt(const QString& display, const Screen& screen, const QString& line, const QRect& work) {
  const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
  const QString name = parts.value(1);
  const QString id = parts.value(2);
  SCOPED_TRACE(name.toStdString());
  XWindow window;
  // The window manager has taken the window over once it shows it with its frame.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        window = ReadXWindow(display, id);
        return window.viewable && window.framed;
      },
      60000))
      << "never shown with a frame";
  const QRect frame = window.inside + window.frame;
  EXPECT_TRUE(work.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                    << frame.height() << " beyond the work area " << work.width() << "x"
                                    << work.height();
  const QSize least = window.minimum.grownBy(window.frame);
  EXPECT_LE(least.width(), work.width()) << "cannot be made narrow enough";
  EXPECT_LE(least.height(), work.height()) << "cannot be made short enough";
  for (const QString& part : parts.mid(3)) {
    const QString value = part.section(u'=', 1);
    if (part.startsWith(QStringLiteral("squeezed="))) {
      ADD_FAILURE() << "squeezed below what it needs: " << value.toStdString();
      continue;
    }
    const QStringList numbers = value.split(u',');
    const QRect control(numbers.value(0).toInt(), numbers.value(1).toInt(), numbers.value(2).toInt(),
                        numbers.value(3).toInt());
    const QRect onScreen = control.translated(window.inside.topLeft());
    EXPECT_TRUE(QRect(QPoint(), window.inside.size()).contains(control)) << part.toStdString() << " cut off";
    EXPECT_TRUE(work.contains(onScreen)) << part.toStdString() << " off the screen";
  }
  const QString picture = PictureFolder() + QStringLiteral("/%1-%2.png").arg(QLatin1String(screen.name), name);
  Output(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"), picture});
  EXPECT_TRUE(QFile::exists(picture)) << picture.toStdString();
}

class SmallScreens : public testing::TestWithParam<Screen> {};

TEST_P(SmallScreens, EveryWindowOpensInsideTheScreenWithItsButtonsInReach) {
  for (const QString& tool : {QStringLiteral("xwininfo"), QStringLiteral("import")})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool.toStdString() << " is not installed";
  const Screen& screen = GetParam();
  DesktopSession session(screen.size);
  if (!session.problem().empty()) GTEST_SKIP() << session.problem();
  QRect work;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(work = WorkArea(session.display())).isEmpty(); }, 60000))
      << "the window manager announced no work area";

  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), session.display());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  if (screen.scale) environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(screen.scale));
  // No session bus: the desktop has none, and one launched on demand for its display
  // outlives the probe and held up the next probe's start.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + TestHome() + QStringLiteral("/no-bus"));
  // The X libraries keep caches of their own to the end.
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  probe.setProcessEnvironment(environment);
  EndWithTestProgram(probe);
  probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                        QStringLiteral("--gtest_filter=DISABLED_ScreenProbe.*")});
  ASSERT_TRUE(probe.waitForStarted());

  // Each window the probe reports is looked at; then the probe closes it and goes on.
  QStringList seen;
  QByteArray said;
  // A session takes well under a minute on a busy machine.
  const QDeadlineTimer deadline(150000);
  for (;;) {
    while (!probe.canReadLine() && probe.state() == QProcess::Running && !deadline.hasExpired())
      probe.waitForReadyRead(1000);
    if (!probe.canReadLine()) break;
    const QByteArray line = probe.readLine();
    said += line;
    if (!line.startsWith("window ")) continue;
    seen << QString::fromUtf8(line).section(u' ', 1, 1);
    LookAt(session.display(), screen, QString::fromUtf8(line.trimmed()), work);
    probe.write("next\n");
    probe.waitForBytesWritten();
  }
  if (deadline.hasExpired()) {
    // What the screen showed when the probe stopped getting on.
    const QString picture = PictureFolder() + QStringLiteral("/%1-stuck.png").arg(QLatin1String(screen.name));
    Output(QStringLiteral("import"), {QStringLiteral("-display"), session.display(), QStringLiteral("-window"),
                                      QStringLiteral("root"), picture});
    ADD_FAILURE() << "the probe got no further for minutes; the screen is in " << picture.toStdString();
  }
  if (!probe.waitForFinished(60000)) StopProcess(probe);
  said += probe.readAll() + probe.readAllStandardError();
  EXPECT_EQ(probe.exitCode(), 0) << said.toStdString();
  QStringList expected;
  for (const char* window : kWindows) expected << QLatin1String(window);
  EXPECT_EQ(seen, expected) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, SmallScreens, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
