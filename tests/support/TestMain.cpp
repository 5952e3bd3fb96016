// The main of every test program: a QApplication on the offscreen platform, and a
// fresh temporary home and a free clock for each test.
#include "core/dates/Clock.h"
#include "support/TestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class FreshHomeListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    StartFreshTestHome();
    SetClockForTests(std::nullopt);
  }
  void OnTestEnd(const testing::TestInfo&) override { RemoveTestHome(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  StartFreshTestHome();  // for anything set up before the first test
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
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
