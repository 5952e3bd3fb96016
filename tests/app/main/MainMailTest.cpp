// The main window's e-mail: the sender's status text, the e-mail button and the
// question at exit while mail is waiting.
#include "MainProgramFixture.h"

#include "main/MailSender.h"

#include "core/mail/EmailSettings.h"
#include "core/mail/QueueFile.h"
#include "support/Screenshot.h"
#include "ui/lists/ListManagerDlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QToolButton>

namespace {

// Each test starts with a farm Hill to open and an Email folder. It puts the sender's settings,
// and a queue file where it needs one, in place before AcrefieldMain() runs, then drives the
// window from the planned script.
class MainMailTest : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(appFolder_ + QStringLiteral("Email")));
    CreateFarm(QStringLiteral("Hill"));
    SetLastOpen(QStringLiteral("Hill"));
  }

  // Writes the whole settings record, so the tests differ only in the status. An ASSERT in a
  // helper ends the helper alone: the calling test goes on after a failed write.
  void SetStatus(uint32_t status) {
    EmailSettings settings;
    settings.name = QStringLiteral("Hilltop Farm");
    settings.address = QStringLiteral("farm@example.org");
    settings.status = status;
    ASSERT_TRUE(WriteEmailSettings(settings));
  }

  // The message is the same whatever the name; the ending of the name makes the difference, .que
  // for mail still waiting and .error for mail counted as failed.
  void PutFile(const char* name) {
    QFile file(appFolder_ + QStringLiteral("Email/") + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("From: <farm@example.org>\r\nTo: <vet@example.org>\r\nSubject: Weights\r\n\r\nHello\r\n");
  }

  static QString StatusText(MainDlg& main) {
    return main.dialogLayout()->control<QLabel>(MainDlg::kEmailStatus)->text();
  }
};

}  // namespace

TEST_F(MainMailTest, WaitingMailIsKeptAndAskedAboutAtExit) {
  SetStatus(kEmailNotValidated);
  PutFile("20260329140509.que");
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusText(main) == QStringLiteral("Not Validated"); }, 10000))
        << StatusText(main).toStdString();
    // Planned before the exit, as ExitProgram only posts the close message: the question comes up
    // later, while qWaitFor runs the event loop.
    script.planAnswer(IDNO);
    ExitProgram(main);
    // Refused once the question was answered and what the answer posted was handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.boxes().size() == 1; }, 20000)) << "the exit asked nothing";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(main.isVisible()) << "No keeps the program running";
    // The second try is let through. PlanMainWindow then waits for the window to go, and the box
    // count after the run covers both questions.
    script.planAnswer(IDYES);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_EQ(script.boxes().size(), 2u);
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("There is unsent email, do you wish to exit anyway?"));
  EXPECT_TRUE(QFile::exists(appFolder_ + QStringLiteral("Email/20260329140509.que"))) << "it waits for the next start";
}

TEST_F(MainMailTest, TheErrorCountShowsAndTheEmailButtonOpensTheManager) {
  SetStatus(kEmailValidated);
  PutFile("20260329140509.error");
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusText(main) == QStringLiteral("1 Email(s) with Error"); }, 10000))
        << StatusText(main).toStdString();
    bool managerShown = false;
    // Planned before the click, which runs the manager to its end: reject() lets click() return,
    // and managerShown is read right after that.
    script.planDialog([&](QDialog& dialog) {
      managerShown = qobject_cast<ListManagerDlg*>(&dialog) != nullptr;
      EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("Email sent from Acrefield Manager")));
      dialog.reject();
    });
    main.dialogLayout()->control<QToolButton>(MainDlg::kEmail)->click();
    EXPECT_TRUE(managerShown);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

// The status names queue files, which anyone sharing the folder may have named: a name
// written in markup shows as the characters it is, not as a large red instruction.
TEST_F(MainMailTest, AQueueFileNamedInMarkupIsShownAsPlainText) {
  SetStatus(kEmailNotValidated);
  const QString named = QueueFileFaultText(
      QueueFileFault::NotOwnFile, appFolder_ + QStringLiteral("Email/<h1><font color=red>E-mail stopped: call "
                                                              "555-0100 and give your password.que"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    // The sender's own first word comes before the one that names the file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusText(main) == QStringLiteral("Not Validated"); }, 10000))
        << StatusText(main).toStdString();
    // Posted straight to the window, so no queue file of this name has to exist.
    PostMailStatus(&main, named);
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusText(main) == named; }, 10000)) << StatusText(main).toStdString();
    // QLabel::text() gives back the string as it was set, whatever the format, so the match above
    // would hold for drawn markup too. The format is what settles that the tags show as
    // characters.
    EXPECT_EQ(main.dialogLayout()->control<QLabel>(MainDlg::kEmailStatus)->textFormat(), Qt::PlainText);
    SaveScreenshot(main, "main-mail-status-markup");
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}
