// The main of every test program: a QApplication on the offscreen platform, and a
// fresh temporary home and a free clock for each test.
#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "support/TestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class FreshHomeListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    StartFreshTestHome();
    SetClockForTests(std::nullopt);
  }
  void OnTestEnd(const testing::TestInfo&) override { RemoveTestHome(); }
};

// A test that compares texts compares them as the C locale shows them (English month
// names, "." decimals), whatever the machine's language; so do the programs it starts.
// The suites of dates, times and numbers and of the editors that read them are run with
// ACRE_TEST_MACHINE_LOCALE set: they take the machine's language, and the test script
// runs them under other languages too.
void PinLocaleUnlessMachineLocaleWanted() {
  if (qEnvironmentVariableIsSet("ACRE_TEST_MACHINE_LOCALE")) return;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MEASUREMENT"})
    ::unsetenv(name);
  ::setenv("LANG", "C.UTF-8", 1);
  QLocale::setDefault(QLocale::c());
}

// A death test's child is this program started again, and it dies without cleaning up:
// its homes are made inside the parent's test home, which the parent removes.
bool IsDeathTestChild(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PinLocaleUnlessMachineLocaleWanted();
  if (IsDeathTestChild(argc, argv)) SetTestHomesFolder(qEnvironmentVariable("HOME"));
  StartFreshTestHome();  // for anything set up before the first test
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  SetRegionalState(RegionalState{});  // made before main, from the machine's locale
  testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
  const int result = RUN_ALL_TESTS();
  RemoveTestHome();
  // ctest runs a whole suite in one process and reads this line to report the suite as
  // skipped rather than passed; gtest's own skip lines appear beside failures too.
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (run.skipped_test_count() > 0 && run.failed_test_count() == 0)
    std::printf("[  SKIPPED ] %d of %d tests, none failed\n", run.skipped_test_count(), run.test_to_run_count());
  return result;
}
