// Every page of the install wizard on the most scaled desktops users have: 200 % on a
// 1920 x 1080 screen and 150 % on a 1366 x 768 one. A probe, this program started again on
// a desktop with a window manager, opens the wizard at each page of its page table; the
// test reads where the window lies from the window system (support/WindowsOnScreen.h).
#include "install/PageTable.h"
#include "install/WizardFrameDlg.h"
#include "support/WindowsOnScreen.h"
#include "tests/install/WizardFixture.h"
#include "ui/prompts/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QByteArray Utf16Le(const QString& text) {
  QByteArray bytes("\xFF\xFE");
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// Run by the test below on its desktop: every page, each switched on, with two licences
// side by side (the widest agreement page).
TEST(DISABLED_WizardScreenProbe, EveryPage) {
  SetMessageBoxHook([](const MessageBoxCall&) { return 1; });
  WizardFolder wizard;
  wizard.writeFiles("Agreement=Y\nLocation=Y\nActiveSync=Y\nMDAC=Y\nInstall=Y\nUninstall=Y\n");
  wizard.write(QStringLiteral("AF_License.0000"), Utf16Le(QStringLiteral("English terms.")));
  wizard.write(QStringLiteral("AF_License.0700"), Utf16Le(QStringLiteral("Deutsche Bedingungen.")));
  for (const WizardPageEntry* page = WizardPageTable(); page->dialogId != 0; ++page) {
    WizardContext context;
    wizard.prepare(context, QLocale(QLocale::German, QLocale::Germany));
    context.currentPage = page->dialogId;
    WizardFrameDlg frame(context);
    frame.show();
    ReportWindow(frame, qPrintable(QStringLiteral("page-%1").arg(page->dialogId)),
                 {WizardFrameDlg::kBackId, WizardFrameDlg::kNextId, WizardFrameDlg::kCancelId, WizardFrameDlg::kHelpId});
    frame.done(0);
  }
  SetMessageBoxHook(nullptr);
}

const DesktopScreen kScaledScreens[] = {
    {"1920x1080_200", {1920, 1080}, "2"},
    {"1366x768_150", {1366, 768}, "1.5"},
};

class WizardScreens : public testing::TestWithParam<DesktopScreen> {};

TEST_P(WizardScreens, EveryPageOpensInsideTheScreenWithItsButtonsInReach) {
  const ProbeRun run = WatchProbe(GetParam(), "DISABLED_WizardScreenProbe.EveryPage", {}, 200, true);
  if (IsSkipped()) return;
  QStringList expected;
  for (const WizardPageEntry* page = WizardPageTable(); page->dialogId != 0; ++page)
    expected << QStringLiteral("page-%1").arg(page->dialogId);
  EXPECT_EQ(run.seen, expected) << run.said;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WizardScreens, testing::ValuesIn(kScaledScreens),
                         [](const testing::TestParamInfo<DesktopScreen>& info) { return std::string(info.param.name); });

}  // namespace
