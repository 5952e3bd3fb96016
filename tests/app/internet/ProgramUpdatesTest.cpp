#include "internet/InternetProgressDlg.h"
#include "internet/ProgramUpdatesDlg.h"

#include "core/files/ApplicationFolder.h"
#include "core/dates/Clock.h"
#include "core/texts/Texts.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "support/UrlRecorder.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

#include "HttpsServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <thread>

namespace {

constexpr char kNewer[] =
    "[CONTROL]\r\nProgram=Acrefield Manager\r\nDownloadURL=https://example.org/update.htm\r\n"
    "DownloadEXE=https://example.org/setup.exe\r\n"
    "[1.15]\r\nDatabaseChanges=Yes\r\n0001=<Basic><Advanced> Faster reports\r\n0002=Fewer clicks\r\n"
    "[1.16]\r\nUpdateCost=N\r\n0001=<Desktop>New wizard\r\n";
constexpr char kGeneric[] =
    "[CONTROL]\r\nProgram=Acrefield Manager\r\nDownloadURL=https://example.org/update.htm\r\n"
    "[1.17]\r\n0001=From the generic file\r\n";
constexpr char kErrorPage[] = "<html><head><title>Page Moved</title></head><body>gone</body></html>";

class ProgramUpdatesTest : public HttpsTest {
 protected:
  void SetUp() override {
    HttpsTest::SetUp();
    if (IsSkipped()) return;
    const QString folder = TestHome() + QStringLiteral("/Acrefield Manager/");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Temp")));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, HttpsServer::U16(folder));
    server_.useForPrograms();
    SetLanguage(u"0000");
  }
  void TearDown() override { SetLanguage(u"0000"); }

  static void SetLanguage(const char16_t* code) { std::memcpy(LanguageCode, code, sizeof(LanguageCode)); }

  static int32_t LastCheck() {
    int32_t value = 0;
    ReadRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, u"UpdateLastCheck");
    return value;
  }

  // Runs the check; the list, when there is one, goes to `look` before it is closed.
  static void RunCheck(UiScript& script, const std::function<void(ProgramUpdatesDlg&)>& look = {}) {
    if (look) script.planDialog([&](QDialog& dialog) { look(static_cast<ProgramUpdatesDlg&>(dialog)); });
    EXPECT_EQ(RunProgramUpdatesDialog(nullptr), 0);
  }
};

TEST_F(ProgramUpdatesTest, TheLanguagesFileListsTheNewerVersionsAndDownloadOpensTheirPage) {
  SetLanguage(u"0407");
  server_.put(QStringLiteral("progupdt/ACRF0407_prod.ini"), kNewer);
  UrlRecorder browser({"https", "http", "file"});
  UiScript script;
  QStringList rows;
  RunCheck(script, [&](ProgramUpdatesDlg& dialog) {
    ExpectDialogWindowButtons(dialog);
    DialogLayout* layout = dialog.dialogLayout();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Program Updates - Acrefield Manager"));
    EXPECT_EQ(layout->control<QLabel>(ProgramUpdatesDlg::kCurrentVersion)->text(),
              QStringLiteral("Current Version is 1.14"));
    EXPECT_EQ(layout->control<QLabel>(ProgramUpdatesDlg::kDatabaseChanges)->text(), QStringLiteral("Yes"));
    EXPECT_EQ(layout->control<QLabel>(ProgramUpdatesDlg::kUpdateCost)->text(), QStringLiteral("No"));
    RecordListModel* model = dialog.list()->records();
    for (int row = 0; row < model->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < 6; ++column) cells << model->index(row, column).data().toString();
      rows << cells.join(u'|');
    }
    SaveScreenshot(dialog, "ProgramUpdates");
    ASSERT_TRUE(layout->control(ProgramUpdatesDlg::kDownload)->isEnabled());
    layout->control<QPushButton>(ProgramUpdatesDlg::kDownload)->click();
    EXPECT_TRUE(dialog.isVisible()) << "the list stays open";
  });
  EXPECT_EQ(rows, (QStringList{QStringLiteral("1.15|X|X|||Faster reports"), QStringLiteral("1.15|||||Fewer clicks"),
                               QStringLiteral("1.16|||X||New wizard")}));
  EXPECT_EQ(browser.opened(), QStringList{QStringLiteral("https://example.org/update.htm")});
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_EQ(LastCheck(), UpdateCheckDate(ClockToday()));
}

TEST_F(ProgramUpdatesTest, AMissingOrUnusableLanguageFileFallsBackToTheGenericOne) {
  SetLanguage(u"040c");
  server_.put(QStringLiteral("progupdt/ACRF0000_prod.ini"), kGeneric);
  for (const char* languageFile : {static_cast<const char*>(nullptr), kErrorPage, "[CONTROL]\r\n"}) {
    SCOPED_TRACE(languageFile ? languageFile : "(404)");
    QFile::remove(server_.root() + QStringLiteral("progupdt/ACRF040c_prod.ini"));
    if (languageFile) server_.put(QStringLiteral("progupdt/ACRF040c_prod.ini"), languageFile);
    UiScript script;
    QString first;
    RunCheck(script, [&](ProgramUpdatesDlg& dialog) {
      first = dialog.list()->records()->index(0, 5).data().toString();
    });
    EXPECT_EQ(first, QStringLiteral("From the generic file"));
    EXPECT_TRUE(script.boxes().empty());
  }
}

TEST_F(ProgramUpdatesTest, NoNewerVersionSaysSoAndShowsNoList) {
  server_.put(QStringLiteral("progupdt/ACRF0000_prod.ini"),
              "[CONTROL]\r\nProgram=Acrefield Manager\r\nDownloadURL=https://example.org/\r\n[1.14]\r\n0001=Ours\r\n");
  UiScript script;
  script.planAnswer(IDOK);
  RunCheck(script);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("No new updates are available"));
}

// A check that failed is no check: it is not noted as the last one, so the next start
// tries again.
TEST_F(ProgramUpdatesTest, FailuresAreShownOnceAndNoListOpens) {
  // Valid update information, but far more of it than any real file holds.
  QByteArray huge(kGeneric);
  for (int line = 2; huge.size() <= kUpdateFileLimit; ++line)
    huge += QStringLiteral("%1=A description line that goes on and on\r\n").arg(line, 4, 10, QLatin1Char('0')).toUtf8();
  const struct {
    const char* generic;  // null: the server has none
    bool refused;         // nothing listens on the server's port
    const char* box;      // the start of the one box shown
  } cases[] = {
      {nullptr, false, "Error downloading information (RC=404, MSG=Not Found)"},
      {kErrorPage, false, "Error downloading information (Page Moved)"},
      {huge.constData(), false, "Error downloading information (RC=-2, MSG=The file is larger than the 1024 KB allowed)"},
      {kGeneric, true, "Error connecting to Tarnwick Software website (RC=7, MSG="},
  };
  const ClosedLoopbackPort closed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    QFile::remove(server_.root() + QStringLiteral("progupdt/ACRF0000_prod.ini"));
    if (c.generic) server_.put(QStringLiteral("progupdt/ACRF0000_prod.ini"), c.generic);
    if (c.refused) {
      const QString address = QStringLiteral("https://127.0.0.1:%1").arg(closed.port());
      WriteRegistryString(0, ProductKeyPath, kWebServerValue, kDefaultsSubKey, HttpsServer::U16(address));
    }
    UiScript script;
    script.planAnswer(IDOK);
    RunCheck(script);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_TRUE(script.boxes()[0].text.startsWith(QString::fromLatin1(c.box))) << script.boxes()[0].text.toStdString();
    EXPECT_EQ(script.boxes()[0].flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_EQ(LastCheck(), 0);
  }
}

// The file is read by the job on its worker, not by the window afterwards.
TEST_F(ProgramUpdatesTest, TheJobReadsTheFileOnItsWorker) {
  server_.put(QStringLiteral("progupdt/ACRF0000_prod.ini"), kNewer);
  InternetJobParams params;
  params.caFile = server_.caFile();
  UpdateInfo info;
  int status = kNetConnecting;
  NetResult result;
  std::thread worker([&] {
    result = DownloadUpdateInfoJob(params, status, server_.address(), QStringLiteral("0000"), &info);
  });
  worker.join();
  EXPECT_TRUE(result.ok()) << result.message.toStdString();
  EXPECT_EQ(status, kNetDone);
  EXPECT_EQ(info.program, QStringLiteral("Acrefield Manager"));
  EXPECT_EQ(info.newerVersions, (QStringList{QStringLiteral("1.15"), QStringLiteral("1.16")}));
  EXPECT_EQ(info.rows.size(), 3u);
}

// The application folder's Temp folder shared with another user, who has put an entry
// where the update information was once written: the check keeps the file in memory and
// leaves Temp as it found it.
TEST_F(ProgramUpdatesTest, ACheckInASharedTempFolderTouchesNothingThere) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
  server_.put(QStringLiteral("progupdt/ACRF0000_prod.ini"), kNewer);
  const QString temp = TestHome() + QStringLiteral("/Acrefield Manager/Temp");
  const QString planted = temp + QStringLiteral("/CHKUPDT.INI");
  const QString own = TestHome() + QStringLiteral("/own.ini");
  {
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("[CONTROL]\r\nProgram=Mine\r\n") > 0);
  }
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const PlantCase& p : kPlants) {
      SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ", " + p.name);
      ASSERT_TRUE(QDir(temp).removeRecursively() && QDir().mkpath(temp));
      ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(temp).constData(), kind));
      ASSERT_TRUE(PlantEntry(planted, p.plant, own, "[CONTROL]\r\nProgram=Theirs\r\n[9.0]\r\n0001=Planted\r\n"));
      const EntryState ownBefore = StateOf(own);
      const EntryState plantedBefore = StateOf(planted);
      UiScript script;
      QString first;
      RunCheck(script, [&](ProgramUpdatesDlg& dialog) { first = dialog.list()->records()->index(0, 5).data().toString(); });
      EXPECT_EQ(first, QStringLiteral("Faster reports")) << "the server's file is listed";
      EXPECT_TRUE(script.boxes().empty());
      EXPECT_EQ(StateOf(own), ownBefore);
      EXPECT_EQ(StateOf(planted), plantedBefore);
      EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                QStringList{QStringLiteral("CHKUPDT.INI")});
    }
  }
}

TEST_F(ProgramUpdatesTest, AnAddressFromTheServerThatIsNoWebPageIsNeverOpened) {
  UrlRecorder browser({"https", "http", "file"});
  for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "http://example.org/update.htm", "https://"}) {
    SCOPED_TRACE(address);
    server_.put(QStringLiteral("progupdt/ACRF0000_prod.ini"),
                QByteArray("[CONTROL]\r\nProgram=P\r\nDownloadURL=") + address + "\r\n[1.15]\r\n0001=Line\r\n");
    UiScript script;
    RunCheck(script, [&](ProgramUpdatesDlg& dialog) {
      auto* download = dialog.dialogLayout()->control<QPushButton>(ProgramUpdatesDlg::kDownload);
      EXPECT_FALSE(download->isEnabled());
      download->click();
    });
  }
  EXPECT_TRUE(browser.opened().isEmpty());
}

TEST_F(ProgramUpdatesTest, CancelEndsTheJobWhenItsWorkerHasStoppedAndShowsNoError) {
  server_.put(QStringLiteral("big.bin"), QByteArray(1 << 20, 'x'));
  const QString target = TestHome() + QStringLiteral("/big.bin");
  InternetJobParams params;
  params.titleId = 11512;
  params.title = QStringLiteral("Program Updates");
  params.url = server_.address();
  params.caFile = server_.caFile();
  params.job = [&](InternetJobParams& p, int& status) {
    status = kNetDownloading;
    return HttpDownloadToFile(p, server_.address() + QStringLiteral("/slow/big.bin"), target, true, 1 << 24);
  };
  QString shownStatus;
  // Cancel once the download shows its progress.
  QTimer poll;
  QElapsedTimer waited;
  waited.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<InternetProgressDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    const QString text = dialog->messageLine()->text();
    if (!text.startsWith(QStringLiteral("Downloading Update (")) && waited.elapsed() < 10000) return;
    poll.stop();
    shownStatus = text;
    ExpectDialogWindowButtons(*dialog);
    SaveScreenshot(*dialog, "InternetProgress");
    dialog->cancelButton()->click();
    EXPECT_TRUE(dialog->isVisible()) << "the dialog waits for its worker";
  });
  poll.start(50);
  UiScript script;
  EXPECT_EQ(RunInternetJob(nullptr, params), 0);
  EXPECT_TRUE(params.cancelled());
  EXPECT_TRUE(shownStatus.startsWith(QStringLiteral("Downloading Update ("))) << shownStatus.toStdString();
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
