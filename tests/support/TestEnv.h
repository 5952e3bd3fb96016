// Every test runs in a fresh temporary home: HOME and the XDG folders point into it,
// so no test reads or writes the user's files or another test's.
#pragma once

#include <QString>

// The temporary home of the running test (created when the test starts).
QString TestHome();
// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR at a
// fresh folder; called before each test.
void StartFreshTestHome();
// The folder the fresh homes are made in; the system's temporary folder unless set.
void SetTestHomesFolder(const QString& folder);
// Removes the folder of the last test.
void RemoveTestHome();
// A file from tests/data.
QString TestDataPath(const QString& relative);
// A program of this build: the build puts every program beside the test programs.
QString BuiltProgramPath(const QString& program);

// How long a test waits for a state that an idle machine reaches at once (a worker's
// result shown, a window painted) before it calls the state lost: long enough for a
// machine running four test programs on two busy cores, which is not a time any test
// relies on.
inline constexpr int kStateWaitMs = 120000;
