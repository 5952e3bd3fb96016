#include "core/ProgressJob.h"
#include "ui/ProgressDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A worker that reports a status and a percent, then waits for Cancel (giving up only
// after half a minute, so that a slow machine cannot end it early) and ends with `result`.
ProgressDlg::Work Worker(int result, std::atomic<bool>* ended) {
  return [result, ended](QObject* window) {
    JobProgress progress(window);
    progress.Status(QStringLiteral("Hill.db"));
    progress.Percent(40);
    for (int i = 0; i < 15000 && !progress.Cancelled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    *ended = true;
    PostAppMessage(window, kMsgWorkEnd, result, 0);
  };
}

TEST(ProgressDlgTest, CancelWaitsForTheWorkerAndEndsWithTwo) {
  std::atomic<bool> ended{false};
  ProgressDlg dialog(QStringLiteral("Backup"), QStringLiteral("Hill"), true, Worker(kJobSucceeded, &ended));
  QString seenStatus;
  int seenPercent = -1;
  // Cancel once the worker's reports have arrived, however long the machine takes.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
    if (dialog.bar()->value() != 40) return;
    poll.stop();
    seenStatus = dialog.messageLine()->text();
    seenPercent = dialog.bar()->value();
    dialog.cancelButton()->click();
    // Cancel only asks: the dialog stays until the worker has ended.
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
  });
  poll.start();
  EXPECT_EQ(dialog.exec(), 2);
  EXPECT_TRUE(ended);
  EXPECT_EQ(seenStatus, QStringLiteral("Hill.db"));
  EXPECT_EQ(seenPercent, 40);
  EXPECT_EQ(dialog.bar()->value(), 100);
  ProgressCancelled = 0;
}

TEST(ProgressDlgTest, TheWorkersResultDecides) {
  for (const auto& [workerResult, expected] : {std::pair{kJobSucceeded, 1}, std::pair{kJobFailed, 2}}) {
    std::atomic<bool> ended{false};
    // Without Cancel the worker runs its course; hidden dialogs end the same way.
    ProgressDlg dialog(QStringLiteral("Backup"), QStringLiteral("Hill"), false, [&, result = workerResult](QObject* w) {
      ended = true;
      PostAppMessage(w, kMsgZipProgress, result, 0);
    });
    EXPECT_EQ(dialog.runHidden(), expected);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace
