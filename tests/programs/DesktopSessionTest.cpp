// Dialogs on a desktop as users have it: an X server with a window manager that frames
// the windows. The dialogs are opened by this test program itself, started again on that
// display (the probe tests below are not run otherwise).
#include "core/prompts/PromptParams.h"
#include "core/texts/TextBuffer.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/WindowPlacement.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/DevicePlacement.h"
#include "ui/prompts/Prompt.h"

#include "support/ChildProcess.h"
#include "support/DesktopSession.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// How long a wait for a window's state may last before the test gives up: far longer
// than a busy machine takes; each wait ends as soon as the state is there.
constexpr int kStateLimitMs = 60000;

// The frame of `window` around the place the window system last gave it, the frame's
// sides as the window system has them now: the widget keeps the sides it saw at its last
// move or resize, none when those came before the window was framed.
QRect FrameGeometry(const QWidget& window) {
  return window.geometry() + (window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins());
}

bool Framed(const QWidget& window) { return FrameGeometry(window) != window.geometry(); }

// Framed, and placed: the window no longer waits for its frame to settle where it lies.
bool Settled(const QWidget& window) {
  const DialogLayout* layout = DialogLayout::Of(&window);
  return Framed(window) && (!layout || !layout->awaitingFrame());
}

// Runs the probe tests named by `filter` of this program on the session's display;
// answers what they printed once the probe has ended. Each wait of the probe is bounded
// by itself; a limit on the whole would cut short a probe that a busy machine slows.
QString RunProbe(const DesktopSession& session, const char* filter) {
  QProcess probe;
  probe.setProcessEnvironment(session.programEnvironment());
  EndWithTestProgram(probe);
  probe.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + QLatin1String(filter)});
  if (!probe.waitForFinished(-1)) StopProcess(probe);
  return QString::fromUtf8(probe.readAllStandardOutput()) + QString::fromUtf8(probe.readAllStandardError());
}

// A dialog of the programs' kind: a DialogLayout with a saved placement.
class PlacedDialog : public QDialog {
 public:
  explicit PlacedDialog(Qt::WindowFlags flags = {}, const char* name = "Probe") : QDialog(nullptr, flags) {
    auto* layout = new DialogLayout(this);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Where was I left?"), this));
    resize(320, 200);
    layout->restorePlacement(QLatin1String(name));
  }
};

}  // namespace

TEST(DesktopSessionTest, ADialogOpensWhereItWasLastTime) {
  DesktopSession session;
  if (!session.problem().empty()) GTEST_SKIP() << session.problem();
  const QString output = RunProbe(session, "DISABLED_DesktopProbe.OpenFourTimes");
  QList<QPoint> positions;
  const QRegularExpression line(QStringLiteral("opened at (-?\\d+),(-?\\d+)"));
  for (auto match = line.globalMatch(output); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    positions << QPoint(found.captured(1).toInt(), found.captured(2).toInt());
  }
  ASSERT_EQ(positions.size(), 4) << output.toStdString();
  // The window manager chose the first place; then the dialog comes back there, also
  // after the user moved it once.
  EXPECT_EQ(positions[1], positions[0]) << output.toStdString();
  EXPECT_EQ(positions[3], positions[2]) << output.toStdString();
  EXPECT_EQ(positions[2], QPoint(300, 240)) << output.toStdString();
}

// Run by the test above on its display: opens the dialog four times, moving it once.
TEST(DISABLED_DesktopProbe, OpenFourTimes) {
  for (int opening = 0; opening < 4; ++opening) {
    PlacedDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(dialog); }, kStateLimitMs)) << "no frame";
    std::printf("opened at %d,%d\n", dialog.geometry().x(), dialog.geometry().y());
    if (opening == 1) {
      // As a user drags it, until its inside lies at the point.
      const QPoint inside(300, 240);
      dialog.windowHandle()->setFramePosition(inside - (dialog.geometry().topLeft() - FrameGeometry(dialog).topLeft()));
      ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.geometry().topLeft() == inside; }, kStateLimitMs)) << "not dragged";
    }
    std::fflush(stdout);
    dialog.close();
    QApplication::processEvents();
  }
}

// A window closed maximized opens maximized again; restored, it has the size it had
// before it was maximized, though the window manager sends the maximized size before the
// maximized state.
TEST(DesktopSessionTest, AWindowClosedMaximizedOpensMaximizedWithItsSizeBefore) {
  DesktopSession session;
  if (!session.problem().empty()) GTEST_SKIP() << session.problem();
  const QString output = RunProbe(session, "DISABLED_DesktopProbe.MaximizeAndOpenAgain");
  const QRegularExpression line(QStringLiteral("normal (\\d+)x(\\d+) reopened maximized (\\d) restored (\\d+)x(\\d+)"));
  const QRegularExpressionMatch found = line.match(output);
  ASSERT_TRUE(found.hasMatch()) << output.toStdString();
  EXPECT_EQ(found.captured(3), "1") << output.toStdString();
  EXPECT_EQ(found.captured(4), found.captured(1)) << output.toStdString();
  EXPECT_EQ(found.captured(5), found.captured(2)) << output.toStdString();
}

// Run by the test above on its display.
TEST(DISABLED_DesktopProbe, MaximizeAndOpenAgain) {
  const Qt::WindowFlags window = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                 Qt::WindowCloseButtonHint;
  QSize normal;
  {
    PlacedDialog dialog(window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs));
    dialog.resize(420, 260);
    normal = dialog.size();
    // At once, before the window manager has answered the resize.
    dialog.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized() && dialog.width() > normal.width(); }, kStateLimitMs));
    dialog.close();
    QApplication::processEvents();
  }
  PlacedDialog again(window);
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, kStateLimitMs));
  (void)QTest::qWaitFor([&] { return again.isMaximized() && again.width() > normal.width(); }, kStateLimitMs);
  const bool maximized = again.isMaximized();
  again.showNormal();
  (void)QTest::qWaitFor([&] { return !again.isMaximized() && again.size() == normal; }, kStateLimitMs);
  std::printf("normal %dx%d reopened maximized %d restored %dx%d\n", normal.width(), normal.height(), maximized ? 1 : 0,
              again.width(), again.height());
  std::fflush(stdout);
}

// A prompt on a desktop shows its whole message: no scroll bar, nothing scrolled away.
TEST(DesktopSessionTest, PromptsShowTheirWholeMessage) {
  DesktopSession session;
  if (!session.problem().empty()) GTEST_SKIP() << session.problem();
  const QString output = RunProbe(session, "DISABLED_DesktopProbe.ShowPrompts");
  const QRegularExpression line(QStringLiteral("prompt (\\d) scrolls (\\d+) bar (\\d)"));
  int prompts = 0;
  for (auto match = line.globalMatch(output); match.hasNext(); ++prompts) {
    const QRegularExpressionMatch found = match.next();
    EXPECT_EQ(found.captured(2), "0") << "prompt " << found.captured(1).toStdString() << "\n" << output.toStdString();
    EXPECT_EQ(found.captured(3), "0") << "prompt " << found.captured(1).toStdString() << "\n" << output.toStdString();
  }
  EXPECT_EQ(prompts, 3) << output.toStdString();
}

// Run by the test above on its display: the start-up backup question, a long notice and
// a question of two paragraphs.
TEST(DISABLED_DesktopProbe, ShowPrompts) {
  const std::vector<std::vector<QString>> messages = {
      {QStringLiteral("Automatically make a backup of the Acrefield when the Acrefield is opened?")},
      {QStringLiteral("This will launch the default program for the selected file which may allow you to edit.  "
                      "Do not change the name or location of the file as unexpected results will occur in "
                      "Acrefield Manager.")},
      {QStringLiteral("Should Acrefield Manager check the Tarnwick Software website for program updates?"),
       QStringLiteral("You can set the 'Check for Update' defaults on the 'Options' dialog invoked from the 'Tools' "
                      "menu or manually check for an update using 'Tools', 'Check for Update'.")}};
  for (size_t i = 0; i < messages.size(); ++i) {
    PromptParams params{};
    params.yesNo = 1;
    for (size_t part = 0; part < messages[i].size(); ++part)
      params.parts[part].defaultText = messages[i][part].toStdU16String();
    PromptDlg dialog(nullptr, params);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(dialog); }, kStateLimitMs)) << "no frame";
    auto* message = DialogLayout::Of(&dialog)->control<QPlainTextEdit>(1246);
    ASSERT_NE(message, nullptr);
    // The message is laid out at the size the window settled at.
    (void)QTest::qWaitFor([&] { return message->verticalScrollBar()->maximum() == 0; }, kStateLimitMs);
    std::printf("prompt %zu scrolls %d bar %d\n", i, message->verticalScrollBar()->maximum(),
                message->verticalScrollBar()->isVisible() ? 1 : 0);
    std::fflush(stdout);
    dialog.close();
    QApplication::processEvents();
  }
}

namespace {

// The placement saved under `name`, its place in the program's pixels (it is saved in
// the screen's).
QRect StoredProbePlacement(const std::u16string& name = u"Probe") {
  uint32_t size = 0;
  uint32_t position = 0;
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, (name + u"Size").c_str(), &size);
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, (name + u"Pos").c_str(), &position);
  const PlacementPair where = UnpackPlacement(position);
  const PlacementPair extent = UnpackPlacement(size);
  const QPoint device(where.low, where.high);
  return {FromDevicePixels(device, ScreenAtDevicePixel(device)), QSize(extent.low, extent.high)};
}

// Saves a placement under `name`, `place` in the program's pixels of `screen`.
void SavePlacement(const std::u16string& name, const QRect& place, const QScreen* screen) {
  const QPoint device = ToDevicePixels(place.topLeft(), screen);
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, (name + u"Pos").c_str(), PackPlacement(device.x(), device.y()));
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, (name + u"Size").c_str(),
                      PackPlacement(place.width(), place.height()));
}

QMargins FrameOf(const QWidget& window) {
  const QRect frame = FrameGeometry(window);
  const QRect inside = window.geometry();
  return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
          frame.bottom() - inside.bottom()};
}

QString Numbers(const QRect& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QRect ParseRect(const QString& output, const QString& label) {
  const QRegularExpressionMatch found =
      QRegularExpression(label + QStringLiteral(" (-?\\d+) (-?\\d+) (\\d+) (\\d+)")).match(output);
  if (!found.hasMatch()) return {};
  return {found.captured(1).toInt(), found.captured(2).toInt(), found.captured(3).toInt(), found.captured(4).toInt()};
}

const Qt::WindowFlags kResizableWindow = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

}  // namespace

// A window the user made fill the screen opens filling it again, also as the program's
// first window, before any frame of the window manager is known to it.
TEST(DesktopSessionTest, AWindowSavedFillingTheScreenReopensWhereItWas) {
  DesktopSession session;
  if (!session.problem().empty()) GTEST_SKIP() << session.problem();
  const QString saving = RunProbe(session, "DISABLED_DesktopProbe.FillTheScreen");
  const QRect saved = ParseRect(saving, QStringLiteral("saved"));
  const QRect area = ParseRect(saving, QStringLiteral("area"));
  const QRect frame = ParseRect(saving, QStringLiteral("framed"));
  ASSERT_TRUE(saved.isValid()) << saving.toStdString();
  EXPECT_EQ(frame, area) << "the frame fills the screen\n" << saving.toStdString();

  qputenv("ACRE_PROBE_PLACEMENT", Numbers(saved).toUtf8());
  const QString opening = RunProbe(session, "DISABLED_DesktopProbe.OpenSavedPlacement");
  qunsetenv("ACRE_PROBE_PLACEMENT");
  EXPECT_EQ(ParseRect(opening, QStringLiteral("opened")), saved) << opening.toStdString();
}

// Run by the test above: makes the window's frame fill the screen's work area and says
// what was saved.
TEST(DISABLED_DesktopProbe, FillTheScreen) {
  PlacedDialog dialog(kResizableWindow);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(dialog); }, kStateLimitMs)) << "no frame";
  const QRect area = dialog.screen()->availableGeometry();
  const QRect inside = area - FrameOf(dialog);
  dialog.setGeometry(inside);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.geometry() == inside && FrameGeometry(dialog) == area; }, kStateLimitMs))
      << Numbers(dialog.geometry()).toStdString();
  const QRect framed = FrameGeometry(dialog);
  dialog.close();
  QApplication::processEvents();
  std::printf("area %s\nframed %s\nsaved %s\n", qPrintable(Numbers(area)), qPrintable(Numbers(framed)),
              qPrintable(Numbers(StoredProbePlacement())));
  std::fflush(stdout);
}

// Run by the test above: stores the placement it is given, opens the window as the
// program's first and says where it is once its frame is known.
TEST(DISABLED_DesktopProbe, OpenSavedPlacement) {
  const QStringList numbers = qEnvironmentVariable("ACRE_PROBE_PLACEMENT").split(u' ');
  ASSERT_EQ(numbers.size(), 4);
  SavePlacement(u"Probe", QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt()),
                QGuiApplication::primaryScreen());
  PlacedDialog dialog(kResizableWindow);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(dialog); }, kStateLimitMs)) << "no frame";
  // Settled: a window that reached past the screen's area would be brought back once its
  // frame is known, and the window system then moves it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(dialog); }, kStateLimitMs)) << "never settled";
  const QRect area = dialog.screen()->availableGeometry();
  (void)QTest::qWaitFor([&] { return area.contains(FrameGeometry(dialog)); }, kStateLimitMs);
  std::printf("opened %s\n", qPrintable(Numbers(dialog.geometry())));
  std::fflush(stdout);
}

// A window maximized and restored by the window manager comes back to the size and place
// the user gave it, to the pixel at fractional scales: one as wide as its screen, restored
// and closed, opens where it was; one the user made as large as the screen's area, closed
// maximized, is restored to that size.
TEST(DesktopSessionTest, AWindowMaximizedByTheWindowManagerKeepsTheUsersPlacement) {
  for (const char* scale : {"1.75", "1", "1.25"}) {
    SCOPED_TRACE(std::string("scale ") + scale);
    DesktopSession session(QSize(1280, 720));
    if (!session.problem().empty()) GTEST_SKIP() << session.problem();
    qputenv("QT_SCALE_FACTOR", scale);
    const QString output = RunProbe(session, "DISABLED_DesktopProbe.MaximizeByTheWindowManager");
    qunsetenv("QT_SCALE_FACTOR");
    // A window as wide as its screen, and one as large as the screen's whole area.
    for (const QString& name : {QStringLiteral("Wide"), QStringLiteral("Whole")}) {
      SCOPED_TRACE(name.toStdString());
      const QRect normal = ParseRect(output, name + QStringLiteral(" normal"));
      ASSERT_TRUE(normal.isValid()) << output.toStdString();
      EXPECT_EQ(ParseRect(output, name + QStringLiteral(" stored")), normal) << output.toStdString();
      EXPECT_EQ(ParseRect(output, name + QStringLiteral(" reopened")), normal) << output.toStdString();
    }
  }
}

// Run by the test above on its display.
TEST(DISABLED_DesktopProbe, MaximizeByTheWindowManager) {
  const auto stored = [](const char* name) { return StoredProbePlacement(QString::fromLatin1(name).toStdU16String()); };
  const auto say = [](const char* name, const char* what, const QRect& r) {
    std::printf("%s %s %s\n", name, what, qPrintable(Numbers(r)));
    std::fflush(stdout);
  };
  for (const char* name : {"Wide", "Whole"}) {
    const bool whole = name == std::string("Whole");
    QRect normal;
    {
      PlacedDialog dialog(kResizableWindow, name);
      dialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs));
      ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(dialog); }, kStateLimitMs)) << "no frame";
      const QRect room = dialog.screen()->availableGeometry() - FrameOf(dialog);
      const QRect wanted = whole ? room : QRect(room.x(), room.y() + 90, room.width(), room.height() - 120);
      dialog.setGeometry(wanted);
      // Once the window manager answered (a pixel may go at a fractional scale) and the
      // size was saved as the user's.
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            return dialog.geometry().topLeft() == wanted.topLeft() &&
                   std::abs(dialog.width() - wanted.width()) <= 1 && std::abs(dialog.height() - wanted.height()) <= 1 &&
                   stored(name) == dialog.geometry();
          },
          kStateLimitMs))
          << Numbers(dialog.geometry()).toStdString() << " stored " << Numbers(stored(name)).toStdString();
      normal = dialog.geometry();
      say(name, "normal", normal);
      // As the window's maximize button does.
      dialog.windowHandle()->setWindowStates(Qt::WindowMaximized);
      ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized() && dialog.geometry() != normal; }, kStateLimitMs));
      if (!whole) {
        dialog.windowHandle()->setWindowStates(Qt::WindowNoState);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isMaximized() && dialog.geometry() == normal; }, kStateLimitMs))
            << Numbers(dialog.geometry()).toStdString();
      }
      dialog.close();
      QApplication::processEvents();
    }
    say(name, "stored", stored(name));
    PlacedDialog again(kResizableWindow, name);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, kStateLimitMs));
    if (whole) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return again.isMaximized(); }, kStateLimitMs)) << "not maximized";
      again.windowHandle()->setWindowStates(Qt::WindowNoState);
      (void)QTest::qWaitFor([&] { return !again.isMaximized() && again.geometry() == normal; }, kStateLimitMs);
    } else {
      (void)QTest::qWaitFor([&] { return Settled(again) && again.geometry() == normal; }, kStateLimitMs);
    }
    say(name, "reopened", again.geometry());
  }
}

// A window opens on the very pixel it was left at, at every scale users have, however
// often it is opened: left by the user with its frame at the screen's corner or a few
// pixels in from it, and left maximized at the corner and restored. At a fractional
// scale the program's pixels are rounded to the screen's: a place kept in them opened
// the corner's window a pixel off the screen's top.
TEST(DesktopSessionTest, AWindowOpensOnThePixelItWasLeftAtAtEveryScale) {
  if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) GTEST_SKIP() << "xwininfo is not installed";
  DesktopSession session(QSize(2560, 1440));
  if (!session.problem().empty()) GTEST_SKIP() << session.problem();
  for (const char* scale : {"1.75", "1.25", "1.5", "2", "1"}) {
    SCOPED_TRACE(std::string("scale ") + scale);
    qputenv("QT_SCALE_FACTOR", scale);
    const QString output = RunProbe(session, "DISABLED_DesktopProbe.LeaveAndOpenAgain");
    qunsetenv("QT_SCALE_FACTOR");
    const QRegularExpression line(QStringLiteral("(left|opened) (\\S+) at (-?\\d+),(-?\\d+)"));
    std::map<QString, QPoint> left;
    int opened = 0;
    for (auto match = line.globalMatch(output); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      const QPoint at(found.captured(3).toInt(), found.captured(4).toInt());
      if (found.captured(1) == QLatin1String("left")) {
        left[found.captured(2)] = at;
        continue;
      }
      ++opened;
      EXPECT_EQ(at, left[found.captured(2)]) << found.captured(0).toStdString() << "\n" << output.toStdString();
    }
    EXPECT_EQ(opened, 12) << output.toStdString();
  }
}

namespace {

// Where the X server has the inside of `window`, in the screen's pixels.
QPoint ServerPosition(const QWidget& window) {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
  if (!info.waitForFinished(kStateLimitMs)) StopProcess(info);
  const QString said = QString::fromUtf8(info.readAllStandardOutput());
  const auto number = [&](const QString& label) {
    const QRegularExpressionMatch found = QRegularExpression(label + QStringLiteral(":\\s*(-?\\d+)")).match(said);
    return found.hasMatch() ? found.captured(1).toInt() : INT_MIN;
  };
  return {number(QStringLiteral("Absolute upper-left X")), number(QStringLiteral("Absolute upper-left Y"))};
}

}  // namespace

// Run by the test above on its display: leaves the window at each place and opens it
// three times; says where the X server had it each time.
TEST(DISABLED_DesktopProbe, LeaveAndOpenAgain) {
  const struct {
    const char* name;
    QPoint frame;  // where the user drags the frame
    bool maximized;
  } places[] = {
      {"corner", {0, 0}, false},
      {"in-from-the-corner", {3, 5}, false},
      {"further-in", {7, 2}, false},
      {"corner-maximized", {0, 0}, true},
  };
  const auto maximize = [](QWidget& window, bool maximized) {
    window.windowHandle()->setWindowStates(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    return QTest::qWaitFor([&] { return window.isMaximized() == maximized; }, kStateLimitMs);
  };
  for (const auto& place : places) {
    QPoint left;
    {
      PlacedDialog dialog(kResizableWindow, "Pixel");
      dialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs));
      ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(dialog); }, kStateLimitMs)) << "no frame";
      // As the user drags it: the window manager puts it there to its own pixel, which
      // at a fractional scale may lie between two of the program's.
      dialog.windowHandle()->setFramePosition(place.frame);
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            const QPoint off = FrameGeometry(dialog).topLeft() - place.frame;
            return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
          },
          kStateLimitMs))
          << "not dragged";
      left = ServerPosition(dialog);
      if (place.maximized) {
        ASSERT_TRUE(maximize(dialog, true)) << "not maximized";
      }
      dialog.close();
      QApplication::processEvents();
    }
    std::printf("left %s at %d,%d\n", place.name, left.x(), left.y());
    std::fflush(stdout);
    for (int opening = 0; opening < 3; ++opening) {
      PlacedDialog again(kResizableWindow, "Pixel");
      again.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, kStateLimitMs));
      if (place.maximized) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return again.isMaximized(); }, kStateLimitMs)) << "not maximized";
        ASSERT_TRUE(maximize(again, false)) << "not restored";
      }
      ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(again); }, kStateLimitMs)) << "never settled";
      // There, as the program has heard too: the user acts on the window only after that.
      (void)QTest::qWaitFor(
          [&] {
            return ServerPosition(again) == left &&
                   again.geometry().topLeft() == FromDevicePixels(left, again.screen());
          },
          kStateLimitMs);
      const QPoint at = ServerPosition(again);
      std::printf("opened %s at %d,%d\n", place.name, at.x(), at.y());
      std::fflush(stdout);
      if (place.maximized) {
        ASSERT_TRUE(maximize(again, true)) << "not maximized again";
      }
      again.close();
      QApplication::processEvents();
    }
  }
  std::fflush(stdout);
}

// A window taller than the screen opens with its whole frame inside the screen's area,
// also while a window that cannot be resized is open: the window manager gives that one
// a smaller frame (no edge to drag it by), which must not pass for the taller window's.
TEST(DesktopSessionTest, ATallWindowFitsTheScreenBesideAWindowWithASmallerFrame) {
  DesktopSession session(QSize(1024, 600));
  if (!session.problem().empty()) GTEST_SKIP() << session.problem();
  const QString output = RunProbe(session, "DISABLED_DesktopProbe.TallBesideFixed");
  const QRect area = ParseRect(output, QStringLiteral("area"));
  const QRect tall = ParseRect(output, QStringLiteral("tall"));
  ASSERT_TRUE(tall.isValid()) << output.toStdString();
  EXPECT_TRUE(area.contains(tall)) << output.toStdString();
}

// Run by the test above: a program window and a window of fixed size over it, whose
// frame lacks the bottom edge; with only that one left, a resizable window over it whose
// contents ask for more than the screen's height. Says where its frame lies.
TEST(DISABLED_DesktopProbe, TallBesideFixed) {
  PlacedDialog main(kResizableWindow);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, kStateLimitMs));
  QDialog fixed(&main);
  auto* fixedLayout = new DialogLayout(&fixed);
  auto* fixedColumn = new QVBoxLayout(&fixed);
  fixedColumn->addWidget(new QLabel(QStringLiteral("Fixed"), &fixed));
  fixedLayout->setResizable(false, false);
  fixed.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixed, kStateLimitMs));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Framed(fixed) && Framed(main) && FrameOf(fixed).bottom() < FrameOf(main).bottom(); }, kStateLimitMs))
      << "the same frame for both " << FrameOf(fixed).bottom() << " " << FrameOf(main).bottom();
  main.hide();
  QDialog tall(&fixed, kResizableWindow);
  auto* tallLayout = new DialogLayout(&tall);
  auto* column = new QVBoxLayout(&tall);
  for (int line = 0; line < 60; ++line) column->addWidget(new QLabel(QStringLiteral("Line %1").arg(line), &tall));
  tallLayout->restorePlacement(QStringLiteral("Tall"));
  tall.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall, kStateLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(tall); }, kStateLimitMs)) << "no frame";
  ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(tall); }, kStateLimitMs)) << "never settled";
  const QRect area = tall.screen()->availableGeometry();
  (void)QTest::qWaitFor([&] { return area.contains(FrameGeometry(tall)); }, kStateLimitMs);
  std::printf("area %s\ntall %s\n", qPrintable(Numbers(area)), qPrintable(Numbers(FrameGeometry(tall))));
  std::fflush(stdout);
}

// A dialog saved on the other monitor than its parent's opens there again, on every way
// the framework brings a window into its screen: as the program's first window (its
// frame not yet known), over a parent, pinned to contents that then grow (past that
// monitor's edge too), and wider than that monitor has room for. Two monitors of unlike
// widths, unscaled and at 150 %.
TEST(DesktopSessionTest, ADialogSavedOnTheOtherMonitorOpensThere) {
  for (const char* scale : {"1", "1.5"}) {
    SCOPED_TRACE(std::string("scale ") + scale);
    DesktopSession session({QRect(0, 0, 1366, 768), QRect(1366, 0, 1024, 768)});
    if (!session.problem().empty()) GTEST_SKIP() << session.problem();
    qputenv("QT_SCALE_FACTOR", scale);
    const QString output = RunProbe(session, "DISABLED_DesktopProbe.OpenOnTheOtherMonitor");
    qunsetenv("QT_SCALE_FACTOR");
    const QRegularExpression line(QStringLiteral("case (\\S+) frame (-?\\d+) (-?\\d+) (\\d+) (\\d+) monitor "
                                                 "(-?\\d+) (-?\\d+) (\\d+) (\\d+)"));
    QStringList cases;
    for (auto match = line.globalMatch(output); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      const auto rect = [&](int first) {
        return QRect(found.captured(first).toInt(), found.captured(first + 1).toInt(), found.captured(first + 2).toInt(),
                     found.captured(first + 3).toInt());
      };
      cases << found.captured(1);
      EXPECT_TRUE(rect(6).contains(rect(2))) << found.captured(0).toStdString() << "\n" << output.toStdString();
    }
    EXPECT_EQ(cases, QStringList({QStringLiteral("first-window"), QStringLiteral("over-its-parent"),
                                  QStringLiteral("pinned-contents-grown"), QStringLiteral("pinned-grown-past-the-edge"),
                                  QStringLiteral("wider-than-that-monitor")}))
        << output.toStdString();
  }
}

namespace {

// A dialog whose placement was saved on `monitor`, a little in from its corner.
void SaveOn(const QScreen& monitor, const char16_t* name, QSize size) {
  const QRect area = monitor.availableGeometry();
  SavePlacement(name, QRect(area.topLeft() + QPoint(40, 60), size), &monitor);
}

// Says where the frame of `dialog` lies once the window manager framed it and it came
// within `monitor`, or did not, and the area of `monitor`.
void SayWhere(const char* name, QWidget& dialog, const QScreen& monitor) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs)) << name;
  ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(dialog); }, kStateLimitMs)) << name << ": no frame";
  ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(dialog); }, kStateLimitMs)) << name << ": never settled";
  (void)QTest::qWaitFor([&] { return monitor.availableGeometry().contains(FrameGeometry(dialog)); }, kStateLimitMs);
  std::printf("case %s frame %s monitor %s\n", name, qPrintable(Numbers(FrameGeometry(dialog))),
              qPrintable(Numbers(monitor.availableGeometry())));
  std::fflush(stdout);
}

// Waits until the window manager has put `dialog` on `monitor`, as the X server tells:
// the toolkit takes a move it asked for as done before the window manager has acted.
bool MovedOnto(const QWidget& dialog, const QScreen& monitor) {
  const QRect area = monitor.availableGeometry();
  const auto on = [&](const ServerWindow& at) {
    return at.viewable && area.contains(FromDevicePixels(at.inside, &monitor));
  };
  return on(WaitOnServer(dialog, on));
}

}  // namespace

// Run by the test above on its display of two monitors.
TEST(DISABLED_DesktopProbe, OpenOnTheOtherMonitor) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  QScreen& left = *QGuiApplication::primaryScreen();
  QScreen& right = *(screens[0] == &left ? screens[1] : screens[0]);
  ASSERT_GT(right.geometry().x(), left.geometry().x());
  {
    SaveOn(right, u"First", QSize(300, 200));
    PlacedDialog first(kResizableWindow, "First");
    first.show();
    SayWhere("first-window", first, right);
  }
  // The program's window, on the left monitor.
  PlacedDialog main(kResizableWindow);
  main.setGeometry(QRect(left.availableGeometry().topLeft() + QPoint(30, 60), QSize(400, 300)));
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, kStateLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(main); }, kStateLimitMs)) << "no frame";
  {
    SaveOn(right, u"Over", QSize(320, 220));
    QDialog over(&main, kResizableWindow);
    auto* layout = new DialogLayout(&over);
    auto* column = new QVBoxLayout(&over);
    column->addWidget(new QLabel(QStringLiteral("Over its parent"), &over));
    layout->restorePlacement(QStringLiteral("Over"));
    over.show();
    SayWhere("over-its-parent", over, right);
  }
  {
    // Opened over its parent, then dragged onto the other monitor.
    QDialog pinned(&main);
    new DialogLayout(&pinned);
    auto* column = new QVBoxLayout(&pinned);
    auto* grows = new QLabel(QStringLiteral("Grows"), &pinned);
    column->addWidget(grows);
    column->setSizeConstraint(QLayout::SetFixedSize);
    pinned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pinned, kStateLimitMs));
    const QPoint there = right.availableGeometry().topLeft() + QPoint(40, 60);
    pinned.windowHandle()->setFramePosition(there);
    ASSERT_TRUE(MovedOnto(pinned, right)) << "not dragged";
    ASSERT_TRUE(QTest::qWaitFor([&] { return right.availableGeometry().contains(FrameGeometry(pinned)); }, kStateLimitMs))
        << "not dragged";
    const int before = pinned.height();
    grows->setMinimumHeight(before + 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinned.height() > before + 40; }, kStateLimitMs)) << "never followed its contents";
    SayWhere("pinned-contents-grown", pinned, right);
  }
  {
    // Dragged onto the other monitor near its bottom edge, then its contents grow past
    // that edge: the window moves up on that monitor, not back onto its parent's.
    QDialog pinned(&main);
    new DialogLayout(&pinned);
    auto* column = new QVBoxLayout(&pinned);
    auto* grows = new QLabel(QStringLiteral("Grows past the edge"), &pinned);
    column->addWidget(grows);
    column->setSizeConstraint(QLayout::SetFixedSize);
    pinned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pinned, kStateLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(pinned); }, kStateLimitMs)) << "no frame";
    const QRect area = right.availableGeometry();
    pinned.windowHandle()->setFramePosition(
        QPoint(area.x() + 40, area.bottom() - FrameGeometry(pinned).height() - 20));
    ASSERT_TRUE(MovedOnto(pinned, right)) << "not dragged";
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.contains(FrameGeometry(pinned)); }, kStateLimitMs)) << "not dragged";
    const int before = pinned.height();
    grows->setMinimumHeight(before + 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinned.height() > before + 150; }, kStateLimitMs)) << "never followed its contents";
    SayWhere("pinned-grown-past-the-edge", pinned, right);
  }
  {
    // Narrower than the left monitor, wider than the right one.
    const int width = (left.availableGeometry().width() + right.availableGeometry().width()) / 2;
    SaveOn(right, u"Wide", QSize(width, 200));
    QDialog wide(&main, kResizableWindow);
    auto* layout = new DialogLayout(&wide);
    auto* column = new QVBoxLayout(&wide);
    auto* label = new QLabel(QStringLiteral("Wide"), &wide);
    label->setMinimumWidth(width);
    column->addWidget(label);
    layout->restorePlacement(QStringLiteral("Wide"));
    wide.show();
    SayWhere("wider-than-that-monitor", wide, right);
  }
}

namespace {

// The pixel from `near` on, along a diagonal, that the toolkit never puts a window's
// corner on at the scale of `screen`: a place the user can leave a window at, which the
// program reaches only by asking the window system for it. At a whole scale, `near`.
QPoint PixelBetweenPoints(QPoint near, const QScreen* screen) {
  for (int step = 0; step < 8; ++step) {
    const QPoint pixel = near + QPoint(step, step);
    if (ToDevicePixels(FromDevicePixels(pixel, screen), screen) != pixel) return pixel;
  }
  return near;
}

QString Pixel(QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

// The place saved under `name`, in the screen's pixels, as it is saved.
QPoint StoredDevicePlace(const std::u16string& name) {
  uint32_t position = 0;
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, (name + u"Pos").c_str(), &position);
  const PlacementPair where = UnpackPlacement(position);
  return {where.low, where.high};
}

}  // namespace

// A window the user drags stays where it is dropped, and that place is saved: dragged as
// soon as it shows, while the program is still busy; restored from maximized by the
// window manager and dragged at once, while the program is busy and while it is not. Its
// saved place lies between two of the program's pixels, which the program asks the
// window system for: that request is no reason to put back a window the user moved.
TEST(DesktopSessionTest, AWindowTheUserDragsStaysWhereItIsDropped) {
  for (const char* tool : {"xwininfo", "xprop", "xdotool"})
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  DesktopSession session(QSize(2560, 1440));
  if (!session.problem().empty()) GTEST_SKIP() << session.problem();
  for (const char* scale : {"1.75", "1.25", "1.5", "1"}) {
    SCOPED_TRACE(std::string("scale ") + scale);
    qputenv("QT_SCALE_FACTOR", scale);
    const QString output = RunProbe(session, "DISABLED_DesktopProbe.DragAsSoonAsItShows");
    qunsetenv("QT_SCALE_FACTOR");
    const QRegularExpression line(
        QStringLiteral("case (\\S+) dropped (-?\\d+),(-?\\d+) lies (-?\\d+),(-?\\d+) saved (-?\\d+),(-?\\d+)"));
    QStringList cases;
    for (auto match = line.globalMatch(output); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      const auto point = [&](int first) { return QPoint(found.captured(first).toInt(), found.captured(first + 1).toInt()); };
      cases << found.captured(1);
      EXPECT_EQ(point(4), point(2)) << "put back: " << found.captured(0).toStdString() << "\n" << output.toStdString();
      EXPECT_EQ(point(6), point(2)) << "not saved: " << found.captured(0).toStdString() << "\n" << output.toStdString();
    }
    EXPECT_EQ(cases.size(), 9) << output.toStdString();
  }
}

// Run by the test above on its display.
TEST(DISABLED_DesktopProbe, DragAsSoonAsItShows) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint saved = PixelBetweenPoints(ToDevicePixels(QPoint(300, 200), screen), screen);
  enum class Way { kAsItShows, kRestoredWhileBusy, kRestored };
  const struct {
    Way way;
    const char* name;
  } ways[] = {{Way::kAsItShows, "as-it-shows"},
              {Way::kRestoredWhileBusy, "restored-while-busy"},
              {Way::kRestored, "restored"}};
  for (int round = 0; round < 3; ++round) {
    for (const auto& w : ways) {
      const bool maximized = w.way != Way::kAsItShows;
      WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"DragPos", PackPlacement(saved.x(), saved.y()));
      WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"DragSize", PackPlacement(420, 260));
      WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"DragMaximized", maximized ? 1 : 0);
      const auto notViewable = [](const ServerWindow& s) { return !s.viewable; };
      {
        PlacedDialog dialog(kResizableWindow, "Drag");
        dialog.show();
        // What the program asked of the X server goes there now, though the program
        // handles nothing more for a while.
        xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
        ServerWindow at;
        if (maximized) {
          ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized() && Framed(dialog); }, kStateLimitMs))
              << w.name << ": not maximized";
          at = WaitOnServer(dialog, [](const ServerWindow& s) { return s.viewable && s.maximized && !s.frame.isNull(); });
          ASSERT_TRUE(DoubleClickTitleBar(at)) << w.name;
          const QSize maximizedSize = at.size;
          at = WaitOnServer(dialog, [&](const ServerWindow& s) { return !s.maximized && s.size != maximizedSize; });
          ASSERT_FALSE(at.maximized) << w.name << ": not restored";
          // The program hears of it before the user drags.
          if (w.way == Way::kRestored) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isMaximized(); }, kStateLimitMs)) << w.name;
            at = AskServer(dialog);
          }
        } else {
          // Shown and framed; the program has handled none of its events since.
          at = WaitOnServer(dialog, [](const ServerWindow& s) { return s.viewable && !s.frame.isNull(); });
          ASSERT_TRUE(at.viewable && !at.frame.isNull()) << w.name << ": never shown";
        }
        // Dropped where the pointer took it from where the window was when the user took
        // it (the program may have asked for its saved pixel a moment before).
        const QPoint by(160 + 20 * round, 110);
        const auto movedBy = [&](QPoint inside) { return inside - by == at.inside || inside - by == saved; };
        ASSERT_TRUE(DragByTitleBar(dialog, at, by, movedBy)) << w.name << ": not dragged";
        const QPoint dropped = WaitOnServer(dialog, [&](const ServerWindow& s) { return movedBy(s.inside); }).inside;
        // Once the program has heard of the drop and asks nothing more.
        const DialogLayout* layout = DialogLayout::Of(&dialog);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              return !layout->askingForPlace() && !layout->awaitingFrame() &&
                     dialog.geometry().topLeft() == FromDevicePixels(AskServer(dialog).inside, dialog.screen());
            },
            kStateLimitMs))
            << w.name << ": never settled";
        const QPoint lies = AskServer(dialog).inside;
        dialog.close();
        QApplication::processEvents();
        std::printf("case %s dropped %s lies %s saved %s\n", w.name, qPrintable(Pixel(dropped)), qPrintable(Pixel(lies)),
                    qPrintable(Pixel(StoredDevicePlace(u"Drag"))));
        std::fflush(stdout);
        (void)WaitOnServer(dialog, notViewable);
      }
    }
  }
}

// A window saved on a larger screen, or at a place and size its screen has no room for,
// opens with its whole frame on the screen, and so does its normal place when it opened
// maximized and the user restores it: the title bar is never out of reach.
TEST(DesktopSessionTest, AWindowComesBackWithItsFrameOnTheScreen) {
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  const struct {
    const char* what;
    QSize screen;
    const char* scale;
    QPoint place;  // saved, in the screen's pixels
    QSize size;
  } cases[] = {
      {"saved on a 2560x1440 screen, opened on 1280x720", {1280, 720}, "1", {1900, 1100}, {2400, 1300}},
      {"saved past the screen's corner at 175 %", {2560, 1440}, "1.75", {2300, 1300}, {1500, 1000}},
  };
  for (const auto& c : cases) {
    for (const bool maximized : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (maximized ? ", maximized" : ", not maximized"));
      DesktopSession session(c.screen);
      if (!session.problem().empty()) GTEST_SKIP() << session.problem();
      qputenv("QT_SCALE_FACTOR", c.scale);
      qputenv("ACRE_PROBE_PLACEMENT", QStringLiteral("%1 %2 %3 %4 %5")
                                          .arg(c.place.x())
                                          .arg(c.place.y())
                                          .arg(c.size.width())
                                          .arg(c.size.height())
                                          .arg(maximized ? 1 : 0)
                                          .toUtf8());
      const QString output = RunProbe(session, "DISABLED_DesktopProbe.OpenAndRestore");
      qunsetenv("ACRE_PROBE_PLACEMENT");
      qunsetenv("QT_SCALE_FACTOR");
      const QRect frame = ParseRect(output, QStringLiteral("frame"));
      const QRect screen = ParseRect(output, QStringLiteral("screen"));
      ASSERT_TRUE(frame.isValid()) << output.toStdString();
      EXPECT_TRUE(screen.contains(frame)) << output.toStdString();
    }
  }
}

// Run by the test above: stores the placement it is given, opens the window as the
// program's first, restores it when it opened maximized, and says where its frame lies
// once the window has settled, in the screen's pixels.
TEST(DISABLED_DesktopProbe, OpenAndRestore) {
  const QStringList numbers = qEnvironmentVariable("ACRE_PROBE_PLACEMENT").split(u' ');
  ASSERT_EQ(numbers.size(), 5);
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"ComeBackPos", PackPlacement(numbers[0].toInt(), numbers[1].toInt()));
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"ComeBackSize", PackPlacement(numbers[2].toInt(), numbers[3].toInt()));
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"ComeBackMaximized", numbers[4].toUInt());
  PlacedDialog dialog(kResizableWindow, "ComeBack");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kStateLimitMs));
  if (numbers[4] == QLatin1String("1")) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized() && Framed(dialog); }, kStateLimitMs)) << "not maximized";
    const ServerWindow at =
        WaitOnServer(dialog, [](const ServerWindow& s) { return s.viewable && s.maximized && !s.frame.isNull(); });
    ASSERT_TRUE(DoubleClickTitleBar(at));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isMaximized(); }, kStateLimitMs)) << "not restored";
  }
  // Settled: framed, the frame checked, and the window where the program has it.
  ServerWindow server;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (!Settled(dialog)) return false;
        server = AskServer(dialog);
        return !server.maximized && !server.frame.isNull() &&
               dialog.geometry().topLeft() == FromDevicePixels(server.inside, dialog.screen());
      },
      kStateLimitMs))
      << "never settled";
  const QRect frame(server.inside - QPoint(server.frame.left(), server.frame.top()),
                    server.size.grownBy(server.frame));
  const QScreen* screen = dialog.screen();
  const QRect area(ToDevicePixels(screen->availableGeometry().topLeft(), screen),
                   (QSizeF(screen->availableGeometry().size()) * screen->devicePixelRatio()).toSize());
  std::printf("frame %s\nscreen %s\n", qPrintable(Numbers(frame)), qPrintable(Numbers(area)));
  std::fflush(stdout);
}

// A window saved maximized, with a normal place its screen has no room for, is restored
// by the user and at once moved or resized: by its title bar, or with the window
// manager's keys. The program had just asked to bring the restored window onto the
// screen; the window stays where the user leaves it, at the size the user gives it, and
// that is what is saved.
TEST(DesktopSessionTest, AWindowTheUserMovesAtOnceAfterARestoreStaysThere) {
  for (const char* tool : {"xwininfo", "xprop", "xdotool"})
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  const struct {
    QSize screen;
    bool rightToLeft;
  } desktops[] = {{{1280, 720}, false}, {{1366, 768}, true}};
  for (const auto& d : desktops) {
    SCOPED_TRACE(d.rightToLeft ? "right to left at 1366x768" : "1280x720");
    DesktopSession session(d.screen);
    if (!session.problem().empty()) GTEST_SKIP() << session.problem();
    if (d.rightToLeft) qputenv("ACRE_PROBE_RIGHT_TO_LEFT", "1");
    const QString output = RunProbe(session, "DISABLED_DesktopProbe.RestoreAndMoveAtOnce");
    qunsetenv("ACRE_PROBE_RIGHT_TO_LEFT");
    const QRegularExpression line(QStringLiteral("case (\\S+) left (-?\\d+ -?\\d+ \\d+ \\d+) lies (-?\\d+ -?\\d+ \\d+ \\d+) "
                                                 "saved (-?\\d+ -?\\d+ \\d+ \\d+)"));
    QStringList cases;
    for (auto match = line.globalMatch(output); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      cases << found.captured(1);
      EXPECT_EQ(found.captured(3), found.captured(2)) << "put back: " << found.captured(0).toStdString() << "\n"
                                                      << output.toStdString();
      EXPECT_EQ(found.captured(4), found.captured(2)) << "not saved: " << found.captured(0).toStdString() << "\n"
                                                      << output.toStdString();
    }
    EXPECT_EQ(cases, QStringList({QStringLiteral("dragged"), QStringLiteral("moved-with-keys"),
                                  QStringLiteral("resized-with-keys")}))
        << output.toStdString();
  }
}

// Run by the test above on its display.
TEST(DISABLED_DesktopProbe, RestoreAndMoveAtOnce) {
  enum class Way { kDrag, kMoveKeys, kResizeKeys };
  const struct {
    Way way;
    const char* name;
  } ways[] = {{Way::kDrag, "dragged"}, {Way::kMoveKeys, "moved-with-keys"}, {Way::kResizeKeys, "resized-with-keys"}};
  if (qEnvironmentVariableIsSet("ACRE_PROBE_RIGHT_TO_LEFT")) QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  for (const auto& w : ways) {
    WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"AtOncePos", PackPlacement(1900, 1100));
    WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"AtOnceSize", PackPlacement(2400, 1300));
    WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"AtOnceMaximized", 1);
    PlacedDialog dialog(kResizableWindow, "AtOnce");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized() && Framed(dialog); }, kStateLimitMs))
        << w.name << ": not maximized";
    ServerWindow at =
        WaitOnServer(dialog, [](const ServerWindow& s) { return s.viewable && s.maximized && !s.frame.isNull(); });
    ASSERT_TRUE(DoubleClickTitleBar(at)) << w.name;
    // Restored where its frame reaches past the screen, the program brings it onto the
    // screen; the user acts as soon as the window manager has done so, before the program
    // has looked whether it did.
    const QRect area = dialog.screen()->availableGeometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isMaximized() && area.contains(FrameGeometry(dialog)); },
                                kStateLimitMs))
        << w.name << ": not brought onto the screen";
    const QRect asked = dialog.geometry();
    at = WaitOnServer(dialog, [&](const ServerWindow& s) { return QRect(s.inside, s.size) == asked; });
    ASSERT_EQ(QRect(at.inside, at.size), asked) << w.name << ": the window manager never brought it";
    // Where the user leaves it: dragged by 120,90; moved right with the keys; grown past
    // the screen's right edge with the keys (the first arrow picks the edge).
    const QRect from(at.inside, at.size);
    ServerWindow moved;
    switch (w.way) {
      case Way::kDrag: {
        const QPoint to = at.inside + QPoint(120, 90);
        ASSERT_TRUE(DragByTitleBar(dialog, at, QPoint(120, 90), [&](QPoint inside) { return inside == to; })) << w.name;
        moved = WaitOnServer(dialog, [&](const ServerWindow& s) { return s.inside == to; });
        ASSERT_EQ(moved.inside, to) << w.name;
        break;
      }
      case Way::kMoveKeys:
      case Way::kResizeKeys: {
        const bool resize = w.way == Way::kResizeKeys;
        bool ok = false;
        moved = MoveWithKeys(
            dialog, resize, QStringLiteral("Right"),
            [&](const ServerWindow& s) {
              return resize ? s.inside == from.topLeft() && s.size.width() > from.width()
                            : s.inside.x() > from.x() && s.size == from.size();
            },
            &ok);
        ASSERT_TRUE(ok) << w.name << ": the window manager never moved it from " << qPrintable(Numbers(from));
        break;
      }
    }
    // Once the program has heard of the move and asks nothing more.
    const DialogLayout* layout = DialogLayout::Of(&dialog);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const ServerWindow now = AskServer(dialog);
          return !layout->askingForPlace() && !layout->awaitingFrame() &&
                 dialog.geometry() == QRect(FromDevicePixels(now.inside, dialog.screen()), now.size);
        },
        kStateLimitMs))
        << w.name << ": never settled";
    const ServerWindow lies = AskServer(dialog);
    dialog.close();
    QApplication::processEvents();
    uint32_t size = 0;
    ReadPlacementValue(ProductKeyPath, kWindowsSubKey, u"AtOnceSize", &size);
    const PlacementPair savedSize = UnpackPlacement(size);
    std::printf("case %s left %s lies %s saved %s\n", w.name, qPrintable(Numbers(QRect(moved.inside, moved.size))),
                qPrintable(Numbers(QRect(lies.inside, lies.size))),
                qPrintable(Numbers(QRect(StoredDevicePlace(u"AtOnce"), QSize(savedSize.low, savedSize.high)))));
    std::fflush(stdout);
    (void)WaitOnServer(dialog, [](const ServerWindow& s) { return !s.viewable; });
  }
}
