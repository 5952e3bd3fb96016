// The wake-up hour chosen at Snooze, with a settings file that cannot be written.
#include "core/files/FileNames.h"
#include "core/reminders/WakeupTime.h"
#include "core/settings/Registry.h"
#include "reminders/SnoozeDlg.h"
#include "support/DialogDriving.h"
#include "support/ProcessLimits.h"
#include "support/UiScript.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The hour is kept for the next snooze: a write that fails says which file and why, and
// the dialog stays with the hour chosen until it is stored.
TEST(Snooze, AnHourThatCannotBeStoredIsSaidAndTheDialogStays) {
  UiScript ui;
  ui.planAnswer(IDOK);
  int hour = ReadWakeupHour();
  SnoozeDlg dialog(&hour);
  dialog.show();
  Control<QRadioButton>(dialog, SnoozeDlg::kRadio20)->setChecked(true);
  {
    const ScopedFileSizeLimit full(1);
    ASSERT_TRUE(full.ok());
    Press(dialog, SnoozeDlg::kSnooze);
  }
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(QString::fromStdString(SettingsFilePath()))) << ui.boxes()[0].text.toStdString();
  EXPECT_TRUE(ui.boxes()[0].text.contains(SystemErrorText(EFBIG))) << ui.boxes()[0].text.toStdString();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(ReadWakeupHour(), kDefaultWakeupHour);
  Press(dialog, SnoozeDlg::kSnooze);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(hour, 20);
  EXPECT_EQ(ReadWakeupHour(), 20);
}

}  // namespace
