/*
 * Checks that message boxes and modal dialogs get their answers from a UiScript, in the order
 * planned and from a worker thread too, and that the boxes shown can be read back.
 */
#include "support/UiScript.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <thread>

TEST(Seams, MessageBoxesFromTheUiThreadAndAWorkerAreScripted) {
  UiScript ui;
  ui.planAnswer(IDYES);
  ui.planAnswer(IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Delete?", "", MB_YESNO | MB_ICONQUESTION), IDYES);
  int workerAnswer = 0;
  std::thread worker([&] { workerAnswer = MessageBox(nullptr, "Again?", "", MB_YESNO); });
  // Joined before the answer is read, so the plain int needs no lock.
  worker.join();
  EXPECT_EQ(workerAnswer, IDNO);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].title, "Acrefield Manager");
  EXPECT_EQ(ui.boxes()[0].flags, MB_YESNO | MB_ICONQUESTION);
}

TEST(Seams, RunModalHandsTheShownDialogToTheTest) {
  UiScript ui;
  ui.planDialog([](QDialog& dialog) {
    EXPECT_TRUE(dialog.isVisible());
    dialog.done(4);
  });
  QDialog dialog;
  EXPECT_EQ(RunModal(dialog), 4);
  ui.planDialog([](QDialog&) {});
  EXPECT_EQ(RunModal(dialog), 0);
}
