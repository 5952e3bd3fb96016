/*
 * Checks which ODBC drivers the installer detects and what its wizard page then shows. OdbcDrivers
 * writes a driver list to a temporary folder and points the driver manager there through an
 * environment variable, so it has to stay alive while the check runs. CheckOdbcDrivers turns that
 * list into a report, and OutcomeOf and DriverOutcomeText turn the report into a verdict and a
 * message. The page test follows the same path inside a real wizard frame. The folder and the
 * variable belong to the whole process, so two driver lists cannot be in force at once.
 */
#include "install/DriverCheck.h"
#include "install/DriverPage.h"
#include "install/WizardFrameDlg.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "tests/install/WizardFixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Points the driver manager at an odbcinst.ini that registers `drivers`. The folder is
// one for the whole test program: the driver manager keeps the path it first found.
class OdbcDrivers {
 public:
  explicit OdbcDrivers(const QStringList& drivers) {
    static QTemporaryDir odbcFolder;
    const QString folder = odbcFolder.path();
    QByteArray ini;
    for (const QString& name : drivers)
      ini += "[" + name.toUtf8() + "]\nDescription=test\nDriver=" + folder.toUtf8() + "/driver.so\n\n";
    // With no drivers this writes an empty file, which clears the list the case before left in the
    // shared folder.
    WriteBytes(folder + QStringLiteral("/odbcinst.ini"), ini);
    WriteBytes(folder + QStringLiteral("/odbc.ini"), "");
    ::setenv("ODBCSYSINI", folder.toLocal8Bit().constData(), 1);
  }
  ~OdbcDrivers() { ::unsetenv("ODBCSYSINI"); }
};

TEST(DriverCheck, ReportsTheDriversTheFarmsCanUse) {
  struct Case {
    QStringList drivers;
    bool sqlite;
    bool postgres;
    DriverOutcome outcome;
  };
  // Either PostgreSQL name counts, while Other is listed in the report but satisfies neither
  // check. SQLite is judged first, so with no drivers the outcome is kFirstMissing.
  const Case cases[] = {
      {{"SQLite3", "PostgreSQL Unicode", "Other"}, true, true, DriverOutcome::kInstalled},
      {{"SQLite3"}, true, false, DriverOutcome::kSecondMissing},
      {{"PostgreSQL ANSI"}, false, true, DriverOutcome::kFirstMissing},
      {{}, false, false, DriverOutcome::kFirstMissing},
  };
  for (const Case& c : cases) {
    OdbcDrivers registered(c.drivers);
    const OdbcDriverReport report = CheckOdbcDrivers();
    EXPECT_TRUE(report.managerLoaded) << report.managerError.toStdString();
    EXPECT_EQ(report.drivers, c.drivers);
    EXPECT_EQ(report.sqlite, c.sqlite) << c.drivers.join(",").toStdString();
    EXPECT_EQ(report.postgres, c.postgres) << c.drivers.join(",").toStdString();
    EXPECT_EQ(OutcomeOf(report), c.outcome) << c.drivers.join(",").toStdString();
  }
}

TEST(DriverCheck, MissingDriverManagerFailsAtOnce) {
  const OdbcDriverReport report = CheckOdbcDrivers("libnot-a-driver-manager.so.9");
  EXPECT_FALSE(report.managerLoaded);
  EXPECT_FALSE(report.managerError.isEmpty());
  EXPECT_EQ(OutcomeOf(report), DriverOutcome::kFirstMissing);
  WizardContext context;
  context.translation = IniFile::Parse(kTestTranslation);
  context.language = "0000";
  context.product = "P";
  // Compares only the start, because the manager's own error text follows.
  EXPECT_TRUE(DriverOutcomeText(context, report).startsWith("No SQLite.\n\nProduct P.\n\nNo manager: "));
}

// The page in the wizard: the worker's outcome, the Web button on a failure, and the
// frame buttons back once it is done.
TEST(DriverCheck, PageShowsTheOutcome) {
  struct Case {
    QStringList drivers;
    const char* name;
    const char* text;
    bool web;
  };
  const Case cases[] = {
      {{"SQLite3", "PostgreSQL Unicode"}, "install-driver-page",
       "Both installed.\n\nDrivers: SQLite3, PostgreSQL Unicode\nAccess and FoxPro: not applicable.", false},
      {{}, "install-driver-page-none", "No SQLite.\n\nProduct Acrefield Manager.\n\nNo drivers.\nAccess and FoxPro: not applicable.", true},
  };
  for (const Case& c : cases) {
    // Declared before the frame, so it is destroyed after it and the driver list stays registered
    // for as long as the page exists.
    OdbcDrivers registered(c.drivers);
    WizardFolder wizard;
    wizard.writeFiles("MDAC=Y\n");
    WizardContext context;
    wizard.prepare(context);
    context.currentPage = kPageDriver;
    WizardFrameDlg frame(context);
    frame.show();
    auto* page = frame.currentPage();
    ASSERT_NE(dynamic_cast<DriverPage*>(page), nullptr);
    // Waits at most about two seconds (200 times 10 ms) for Next to be enabled. qWait keeps events
    // running, so the page can finish meanwhile; after a timeout the checks below fail.
    for (int i = 0; i < 200 && !Control<QPushButton>(frame, WizardFrameDlg::kNextId)->isEnabled(); ++i) {
      QTest::qWait(10);
    }
    Settle();
    auto* outcome = DialogLayout::Of(page)->control<QPlainTextEdit>(DriverPage::kOutcomeId);
    EXPECT_EQ(outcome->toPlainText(), QString::fromUtf8(c.text));
    auto* web = DialogLayout::Of(page)->control<QPushButton>(DriverPage::kWebId);
    EXPECT_EQ(web->isVisible(), c.web);
    EXPECT_TRUE(Control<QPushButton>(frame, WizardFrameDlg::kBackId)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(frame, WizardFrameDlg::kCancelId)->isEnabled());
    EXPECT_EQ(context.accessDriverOk.load(), c.drivers.isEmpty() ? 0 : 1);
    SaveScreenshot(frame, c.name);
  }
}

}  // namespace
