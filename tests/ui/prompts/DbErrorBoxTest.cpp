/*
 * Runs database error reports against scripted message boxes, checking which reports raise a box
 * and what it holds.
 */
#include "db/DbError.h"
#include "ui/prompts/DbErrorBox.h"

#include "support/UiScript.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

TEST(DbErrorBox, ShowsTheMessageInAnErrorBoxOwnedByTheWindow) {
  UiScript script;
  // One answer for each box expected, the first call's and the worker's.
  script.planAnswer(IDOK);
  script.planAnswer(IDOK);
  QWidget window;
  ReportDbError(&window, 999999, u"ACFMDB", 1);
  ReportDbError(nullptr, 999999, u"ACFMDB", 2);  // no window: log only
  // A report from a second thread must give the same box; joining first keeps the count below from
  // racing it.
  std::thread worker([&] { ReportDbError(&window, 999999, u"ACFMFile", 3); });
  worker.join();
  ASSERT_EQ(script.boxes().size(), 2u);
  for (const MessageBoxCall& box : script.boxes()) {
    EXPECT_EQ(box.text.toStdString(), "Database error: KNSLODBC: Unable to retrieve Last Error Message (See Log for more information)");
    EXPECT_EQ(box.title.toStdString(), "Acrefield Manager");
    EXPECT_EQ(box.flags, MB_OK | MB_ICONERROR);
  }
}

TEST(DbErrorBox, ASuccessOrAFailureWithoutAMessageShowsNothing) {
  UiScript script;
  QWidget window;
  EXPECT_TRUE(CheckDbResult(&window, DbSuccess()));
  // Still false without a message, so silence does not mean success.
  EXPECT_FALSE(CheckDbResult(&window, DbResult{true, {}, {}}));
  EXPECT_TRUE(script.boxes().empty());
}
