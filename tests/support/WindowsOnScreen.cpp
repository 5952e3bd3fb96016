#include "support/WindowsOnScreen.h"

#include "support/ChildProcess.h"
#include "support/DesktopSession.h"
#include "support/DialogDriving.h"
#include "support/TestEnv.h"
#include "ui/DialogLayout.h"

#include <QAbstractScrollArea>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>

#include <poll.h>

namespace {

// Whether `layout`, or a layout inside it, places `widget`.
bool LaidOutIn(QLayout* layout, const QWidget* widget) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) return true;
    if (item->layout() && LaidOutIn(item->layout(), widget)) return true;
  }
  return false;
}

// Whether `widget` lies in an area of `window` that scrolls.
bool InScrollingArea(const QWidget* widget, const QWidget& window) {
  for (const QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(up)) return true;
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
  // What wraps (a label of several lines) needs the height of its lines at the width it
  // got, not the height of one word a line its smallest hint has.
  if (widget.hasHeightForWidth() && widget.width() >= need.width() && widget.heightForWidth(widget.width()) >= 0)
    need.setHeight(widget.heightForWidth(widget.width()));
  need = need.boundedTo(widget.maximumSize());
  if (widget.minimumWidth() > 0) need.setWidth(widget.minimumWidth());
  if (widget.minimumHeight() > 0) need.setHeight(widget.minimumHeight());
  return need;
}

}  // namespace

void ReportWindow(QWidget& window, const char* name, std::initializer_list<int> ids) {
  // Bounds far past what a busy machine takes: each wait ends once its state is there.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000)) << name;
  // A window may still change its place or size once its frame is known.
  if (const DialogLayout* framework = DialogLayout::Of(&window)) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !framework->awaitingFrame(); }, 60000)) << name << ": its frame never came";
  }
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
  // The buttons that finish the window's task, those not in an area that scrolls.
  int button = 0;
  for (QPushButton* push : window.findChildren<QPushButton*>()) {
    if (!push->isVisibleTo(&window) || InScrollingArea(push, window)) continue;
    line += QStringLiteral(" button%1=").arg(++button) + pixels(QRect(push->mapTo(&window, QPoint()), push->size()));
  }
  // What a window whose contents scroll asks for, to open with where the screen has room
  // (its areas that scroll ask for all they hold).
  if (QLayout* own = window.layout(); own && !window.findChildren<QScrollArea*>().isEmpty() &&
                                      !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    QSize wants = own->totalSizeHint();
    if (own->hasHeightForWidth()) wants.setHeight(own->totalHeightForWidth(window.width()));
    line += QStringLiteral(" wants=%1,%2").arg(qRound(wants.width() * ratio)).arg(qRound(wants.height() * ratio));
  }
  const int slack = ratio == qRound(ratio) ? 0 : 1;
  // A control laid out in a window smaller than its contents is squeezed over its
  // neighbours, unless it lies in an area that scrolls, or holds one (tabs whose pages
  // scroll).
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->layout() || qobject_cast<QAbstractScrollArea*>(control) ||
        !control->findChildren<QAbstractScrollArea*>().isEmpty())
      continue;
    QWidget* parent = control->parentWidget();
    if (!parent || !parent->layout() || !LaidOutIn(parent->layout(), control)) continue;
    if (InScrollingArea(control, window)) continue;
    const QSize need = Needs(*control);
    // At a fractional scale the window's size in whole device pixels comes back a part
    // of a pixel smaller: a pixel less is rounding, not a squeezed control.
    if (control->width() + slack < need.width() || control->height() + slack < need.height())
      line += QStringLiteral(" squeezed=%1:%2:%3x%4<%5x%6")
                  .arg(QLatin1String(control->metaObject()->className()),
                       control->objectName().isEmpty() ? QStringLiteral("-") : control->objectName())
                  .arg(control->width())
                  .arg(control->height())
                  .arg(need.width())
                  .arg(need.height());
  }
  // A calendar shows every row of its days whole: rows are as tall as their text needs,
  // and a calendar a pixel short cuts its last one.
  for (QCalendarWidget* calendar : window.findChildren<QCalendarWidget*>()) {
    auto* days = calendar->findChild<QTableView*>();
    if (!days || !calendar->isVisibleTo(&window) || calendar->window() != &window || !days->model()->rowCount()) continue;
    const int last = days->model()->rowCount() - 1;
    const int bottom = days->rowViewportPosition(last) + days->rowHeight(last);
    if (bottom > days->viewport()->height())
      line += QStringLiteral(" squeezed=QCalendarWidget:days:%1x%2<%1x%3")
                  .arg(days->viewport()->width())
                  .arg(days->viewport()->height())
                  .arg(bottom);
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

namespace {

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

// Whether the desktop is scaled: the program's pixels are then not the screen's.
bool Scaled(const DesktopScreen& screen) { return screen.scale && QByteArray(screen.scale).toDouble() != 1.0; }

// Looks at the window the probe reported in `line`: inside the work area, its minimum
// too, its buttons inside it and on the screen, nothing squeezed; a picture of the screen.
void LookAt(const QString& display, const DesktopScreen& screen, const QString& line, const QRect& work, bool picture) {
  const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
  const int partsBefore = result.total_part_count();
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
    if (part.startsWith(QStringLiteral("wants="))) {
      // As large as its contents ask, or, where the screen has less room, as the screen
      // allows: only what cannot fit scrolls. Scaled, the screen's room and the frame's
      // sides (a pixel wide is half a pixel of the program's at 200 %) are rounded to the
      // program's whole pixels: a window may come out a pixel or two short of the room,
      // and at a fractional scale, where the program keeps a pixel of its own from the
      // room's edge, two of the program's pixels.
      const QSize room = work.size().shrunkBy(window.frame);
      const QSize wants(value.section(u',', 0, 0).toInt(), value.section(u',', 1, 1).toInt());
      const double scale = screen.scale ? QByteArray(screen.scale).toDouble() : 1.0;
      const int rounding = !Scaled(screen) ? 0 : scale == std::floor(scale) ? 2 : int(std::ceil(2 * scale));
      const QSize least = wants.boundedTo(room) - QSize(rounding, rounding);
      EXPECT_TRUE(window.inside.width() >= least.width() && window.inside.height() >= least.height())
          << "opens at " << window.inside.width() << "x" << window.inside.height() << " though its contents ask for "
          << wants.width() << "x" << wants.height() << " and the screen has room for " << room.width() << "x"
          << room.height();
      continue;
    }
    const QStringList numbers = value.split(u',');
    const QRect control(numbers.value(0).toInt(), numbers.value(1).toInt(), numbers.value(2).toInt(),
                        numbers.value(3).toInt());
    const QRect onScreen = control.translated(window.inside.topLeft());
    EXPECT_TRUE(QRect(QPoint(), window.inside.size()).contains(control)) << part.toStdString() << " cut off";
    EXPECT_TRUE(work.contains(onScreen)) << part.toStdString() << " off the screen";
  }
  // A picture of every window, or of those that failed.
  if (!picture && result.total_part_count() == partsBefore) return;
  const QString file = PictureFolder() + QStringLiteral("/%1-%2.png").arg(QLatin1String(screen.name), name);
  Output(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"), file});
  EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

}  // namespace

ProbeRun WatchProbe(const DesktopScreen& screen, const char* probeTest, const QStringList& environmentAdded,
                    int seconds, bool pictures) {
  ProbeRun run;
  for (const QString& tool : {QStringLiteral("xwininfo"), QStringLiteral("import")})
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      [&] { GTEST_SKIP() << tool.toStdString() << " is not installed"; }();
      return run;
    }
  DesktopSession session(screen.size);
  if (!session.problem().empty()) {
    [&] { GTEST_SKIP() << session.problem(); }();
    return run;
  }
  QRect work;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !(work = WorkArea(session.display())).isEmpty(); }, 60000))
      << "the window manager announced no work area";
  if (work.isEmpty()) return run;

  QProcess probe;
  QProcessEnvironment environment = session.programEnvironment();
  if (screen.scale) environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(screen.scale));
  // No session bus: the desktop has none, and one launched on demand for its display
  // outlives the probe and held up the next probe's start.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + TestHome() + QStringLiteral("/no-bus"));
  for (const QString& variable : environmentAdded)
    environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
  probe.setProcessEnvironment(environment);
  EndWithTestProgram(probe);
  probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                        QStringLiteral("--gtest_filter=") + QLatin1String(probeTest)});
  EXPECT_TRUE(probe.waitForStarted());

  // Each window the probe reports is looked at; then the probe closes it and goes on.
  QByteArray said;
  const QDeadlineTimer deadline(seconds * 1000);
  for (;;) {
    while (!probe.canReadLine() && probe.state() == QProcess::Running && !deadline.hasExpired())
      probe.waitForReadyRead(1000);
    if (!probe.canReadLine()) break;
    const QByteArray line = probe.readLine();
    said += line;
    if (!line.startsWith("window ")) continue;
    run.seen << QString::fromUtf8(line).section(u' ', 1, 1);
    LookAt(session.display(), screen, QString::fromUtf8(line.trimmed()), work, pictures);
    probe.write("next\n");
    probe.waitForBytesWritten();
  }
  if (deadline.hasExpired()) {
    // What the screen showed when the probe stopped getting on.
    const QString picture = PictureFolder() + QStringLiteral("/%1-stuck.png").arg(QLatin1String(screen.name));
    Output(QStringLiteral("import"), {QStringLiteral("-display"), session.display(), QStringLiteral("-window"),
                                      QStringLiteral("root"), picture});
    ADD_FAILURE() << "the probe got no further in " << seconds << " s; the screen is in " << picture.toStdString();
  }
  if (!probe.waitForFinished(60000)) StopProcess(probe);
  said += probe.readAll() + probe.readAllStandardError();
  run.said = said.toStdString();
  EXPECT_EQ(probe.exitCode(), 0) << run.said;
  return run;
}

void PrintTo(const DesktopScreen& screen, std::ostream* out) { *out << screen.name; }
