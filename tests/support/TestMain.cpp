// The main of every test program: a QApplication on the offscreen platform, and a
// fresh temporary home and a free clock for each test.
#include "core/Clock.h"
#include "support/TestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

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
  return result;
}
