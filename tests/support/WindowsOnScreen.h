// Windows on a desktop as users have it, looked at from outside: a probe (the test
// program started again on a DesktopSession, with a screen size and scale) opens windows
// and reports each (ReportWindow); the test reads where each lies from the window system
// and checks it (WatchProbe): inside the work area and able to fit in it, its buttons on
// the screen, no control squeezed below what it needs unless it scrolls.
#pragma once

#include <QSize>
#include <QStringList>

#include <initializer_list>
#include <ostream>
#include <string>

class QWidget;

struct DesktopScreen {
  const char* name;
  QSize size;
  const char* scale;  // QT_SCALE_FACTOR, or none
};

void PrintTo(const DesktopScreen& screen, std::ostream* out);

// The screens users have: a 768-pixel laptop screen, a 1024 x 768 one, at 150 % scaling
// (1280 x 720 of a 1920 x 1080 screen, 910 x 512 of a 1366 x 768 one), at 200 % and at
// the fractional 175 % of a 2560 x 1440 screen.
inline const DesktopScreen kUsersScreens[] = {
    {"1366x768", {1366, 768}, nullptr},
    {"1024x768", {1024, 768}, nullptr},
    {"1920x1080_150", {1920, 1080}, "1.5"},
    {"1366x768_150", {1366, 768}, "1.5"},
    {"1920x1080_200", {1920, 1080}, "2"},
    {"2560x1440_175", {2560, 1440}, "1.75"},
};

// ---- In the probe ----

// Says where `window`, its registered controls `ids` and its push buttons outside areas
// that scroll are (in the window, in the screen's pixels), and which controls outside a
// scrolling area got less room than they need; then waits until the test has looked at
// the window. `name` has no blanks.
void ReportWindow(QWidget& window, const char* name, std::initializer_list<int> ids);

// ---- In the test ----

// Starts a desktop of `screen` and on it the probe `probeTest` with `environment` added;
// looks at every window the probe reports as it reports it. Answers the names of the
// windows in their order, and what the probe said; skips the test where there is no
// desktop.
struct ProbeRun {
  QStringList seen;
  std::string said;
};

ProbeRun WatchProbe(const DesktopScreen& screen, const char* probeTest, const QStringList& environmentAdded,
                    int seconds, bool pictures);
