// The Reports menu and the lists' Report items: each is offered, asks for its options
// and writes its report into the Reports folder of the application folder.
#include "MainProgramFixture.h"

#include "main/MainCommands.h"
#include "main/ReportCommands.h"
#include "reports/ReportOptionsDlg.h"

#include "support/DialogDriving.h"
#include "support/LongPaths.h"
#include "support/UrlRecorder.h"

namespace {

class ReportCommandsTest : public MainProgramTest {};

TEST_F(ReportCommandsTest, EachReportCommandAsksItsOptionsAndShowsItsFile) {
  CreateFarm(QStringLiteral("Hill Top"));
  SetLastOpen(QStringLiteral("Hill Top"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    struct Case {
      int command;
      ReportKind kind;
      const char* file;  // the start of the file's name; null: nothing is written
    } const cases[] = {
        {kCmdReportAllData, kReportAllData, "ACRF_Hill_Top_All_Data_"},
        {kCmdReportPedigree, kReportPedigree, "ACRF_Hill_Top_Pedigree_for_"},
        {kCmdReportByAnimal, kReportByAnimal, nullptr},  // no animal is selected
        {kCmdListReportByAnimal, kReportByAnimal, nullptr},
    };
    const QString reports = appFolder_ + QStringLiteral("Reports/");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.command);
      EXPECT_TRUE(IsMainCommandAvailable(c.command));
      QDir(reports).removeRecursively();
      UrlRecorder desktop({"file"});
      int kind = -1;
      script.planDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("ReportOptionsDlg"));
        kind = Control(dialog, ReportOptionsDlg::kSummary) ? 0 : int(kReportPedigree);
        Press(dialog, ReportOptionsDlg::kOk);
      });
      RunMainCommand(&main, c.command, 0);
      EXPECT_EQ(kind == int(kReportPedigree), c.kind == kReportPedigree);
      const QStringList files = QDir(reports).entryList(QDir::Files);
      if (!c.file) {
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(desktop.urls.isEmpty());
        continue;
      }
      ASSERT_EQ(files.size(), 1);
      EXPECT_TRUE(files[0].startsWith(QString::fromLatin1(c.file))) << files[0].toStdString();
      ASSERT_EQ(desktop.urls.size(), 1);
      EXPECT_EQ(desktop.urls[0].toLocalFile(), reports + files[0]);
    }
    for (int command : {int(kCmdReportByCategory), int(kCmdListReportByCategory)})
      EXPECT_TRUE(IsMainCommandAvailable(command));
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

// The application folder below a home whose path passes 300 characters.
class LongPathReportCommandsTest : public ReportCommandsTest {
 protected:
  QString Home() const override { return DeepFolder(TestHome(), 300); }
};

// A report is written into the deep Reports folder and shown from there; Reports > Open
// and the log viewer start at the newest report and at the log, each under its whole path.
TEST_F(LongPathReportCommandsTest, AReportAndTheLogAreFoundUnderTheirWholePaths) {
  CreateFarm(QStringLiteral("Hill Top"));
  SetLastOpen(QStringLiteral("Hill Top"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const QString reports = appFolder_ + QStringLiteral("Reports/");
    UrlRecorder desktop({"file"});
    script.planDialog([&](QDialog& dialog) { Press(dialog, ReportOptionsDlg::kOk); });
    RunMainCommand(&main, kCmdReportAllData, 0);
    const QStringList files = QDir(reports).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_GT(QString(reports + files[0]).size(), 300);
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls[0].toLocalFile(), reports + files[0]);

    script.planChoice(QString());  // both choosers cancelled
    script.planChoice(QString());
    RunMainCommand(&main, 32889, 0);  // Reports > Open...
    Press(main, MainDlg::kLogs);
    ASSERT_EQ(script.chooserRequests().size(), 2u);
    EXPECT_EQ(script.chooserRequests()[0].startPath, reports + files[0]);
    EXPECT_TRUE(script.chooserRequests()[1].startPath.startsWith(appFolder_ + QStringLiteral("Logs/ACRF")))
        << script.chooserRequests()[1].startPath.toStdString();
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

}  // namespace
