// A report from the options dialog to the user: shown with the desktop and kept, or
// handed to the e-mail editor and deleted, and a failure shown once with nothing opened.
#include "reports/ReportOptionsDlg.h"
#include "reports/ReportRun.h"

#include "core/settings/SettingsStore.h"
#include "db/FarmFixture.h"
#include "db/FarmRows.h"
#include "support/DialogDriving.h"
#include "support/ProcessLimits.h"
#include "support/UiScript.h"
#include "support/UrlRecorder.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListExport.h"
#include "ui/prompts/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QWidget>

namespace {

using Id = ReportOptionsDlg::ControlId;

// What the e-mail editor was handed. fileThere and mode are taken during the call, since the
// report file is deleted once the editor returns.
struct Composed {
  QString to, subject, body, path;
  bool fileThere = false;
  int mode = -1;
};

class ReportRunTest : public FarmDbTest {
 protected:
  void SetUp() override {
    FarmDbTest::SetUp();
    // The folder keeps its trailing slash because tests join it directly with a file name. The
    // farm's name becomes part of that file name.
    place_ = {db_, QStringLiteral("Hill Farm"), TestHome() + QStringLiteral("/Reports/")};
  }
  void TearDown() override {
    // The composer is set globally and captures the fixture or a test's locals, so it must not
    // stay installed after the test.
    SetEmailComposer(nullptr);
    FarmDbTest::TearDown();
  }

  static void SetSmtpStatus(uint32_t status) {
    WriteRegistryDword(0, ProductKeyPath, &status, u"Options\\Defaults", u"SMTPStatus");
  }

  // A composer that keeps what it was handed and answers `answer`.
  void InstallComposer(int answer) {
    // The answer is what the editor reports back: 1 for a queued message, 0 for a cancelled one.
    SetEmailComposer([this, answer](QWidget*, const QString& to, const QString& subject, const QString& body,
                                    const QString& path, const WrittenFileProof&) {
      composed_.push_back({to, subject, body, path, QFile::exists(path), ModeOf(path)});
      return answer;
    });
  }

  // Runs the All Data report with a callback that supplies the title, used for the file name and
  // the mail subject, and an empty list of animals. Returning true lets the report go on. The
  // options dialog opens inside this call, so its answer has to be planned beforehand.
  void RunAllData(QWidget* owner) {
    RunFarmReport(owner, place_, DefaultReportOptions(kReportAllData),
                  [](const ReportOptions&, QString* title, std::vector<RecordId>* keys) {
                    *title = QStringLiteral("All Data");
                    keys->clear();
                    return true;
                  });
  }

  // Gives bare file names without the folder, and an empty list when the folder does not exist.
  QStringList ReportFiles() const { return QDir(place_.reportsFolder).entryList(QDir::Files); }

  ReportPlace place_;
  std::vector<Composed> composed_;
};

TEST_F(ReportRunTest, EmailIsOfferedOnlyWithTestedSettingsAndAnEditor) {
  // Only status 2 together with an installed editor offers e-mail; status 1 is not enough even
  // with an editor.
  struct Case {
    uint32_t status;
    bool editor, offered;
  } const cases[] = {{2, true, true}, {1, true, false}, {2, false, false}, {0, false, false}};
  for (const Case& c : cases) {
    SetSmtpStatus(c.status);
    if (c.editor)
      InstallComposer(1);
    else
      SetEmailComposer(nullptr);
    EXPECT_EQ(ReportEmailOffered(), c.offered) << c.status << " " << c.editor;
  }
}

TEST_F(ReportRunTest, DisplayOpensTheFileAndKeepsIt) {
  // Fixes the mode a new file gets whatever the umask of the user running the tests: 0666 without
  // the bits of 022 is 0644.
  const ScopedUmask mask(022);
  QWidget owner;
  UiScript script;
  UrlRecorder desktop({"file"});
  script.planDialog([](QDialog& dialog) { Press(dialog, Id::kOk); });
  RunAllData(&owner);
  ASSERT_EQ(ReportFiles().size(), 1);
  // Spaces in the farm's name and in the title become underscores.
  EXPECT_TRUE(ReportFiles()[0].startsWith(QStringLiteral("ACRF_Hill_Farm_All_Data_")));
  ASSERT_EQ(desktop.urls.size(), 1);
  EXPECT_EQ(desktop.urls[0].toLocalFile(), place_.reportsFolder + ReportFiles()[0]);
  EXPECT_EQ(ModeOf(place_.reportsFolder + ReportFiles()[0]), 0644) << "a report to show is an ordinary file";
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(ReportRunTest, EmailHandsTheFileToTheEditorAndDeletesItQueuedOrNot) {
  SetSmtpStatus(2);
  // "See Attachment" with its two line breaks takes 18 characters and "Jo Hill" with its line
  // break 9, so a body cut to 255 holds 228 of the 300 letters.
  const QString signature = QStringLiteral("Jo Hill\r\n") + QString(300, u's');
  WriteRegistryString(0, ProductKeyPath, u"SMTPSignature", u"Options\\Defaults",
                      reinterpret_cast<const char16_t*>(signature.utf16()));
  const RecordId species = StoreNewRow<SpecieRecord>(db_, kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId nanny = AddAnimal(db_, species, u"Nanny");
  // This umask would leave a file readable by others, so the 0600 checked below has to come from
  // the report code itself.
  const ScopedUmask mask(022);
  QWidget owner;
  for (int answer : {1, 0}) {  // queued, then the editor cancelled
    composed_.clear();
    InstallComposer(answer);
    UiScript script;
    UrlRecorder desktop({"file"});
    // Each of the two reports opens its own options dialog, so two answers are planned, used in
    // the order of the runs.
    script.planDialog([](QDialog& dialog) {
      Control<QRadioButton>(dialog, Id::kEmail)->click();
      Press(dialog, Id::kOk);
    });
    script.planDialog([](QDialog& dialog) {
      Control<QRadioButton>(dialog, Id::kEmail)->click();
      Press(dialog, Id::kOk);
    });
    RunAllData(&owner);
    RunPedigreeReport(&owner, place_, QStringLiteral("Pedigree for Nanny"), nanny);
    ASSERT_EQ(composed_.size(), 2u);
    const QStringList subjects = {QStringLiteral("All Data"), QStringLiteral("Pedigree for Nanny")};
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(composed_[i].subject, subjects[int(i)]);
      EXPECT_TRUE(composed_[i].to.isEmpty());
      EXPECT_TRUE(composed_[i].fileThere) << "the editor gets the whole file";
      EXPECT_EQ(composed_[i].mode, 0600) << "the attachment-to-be is the user's alone, as the message will be";
      EXPECT_TRUE(composed_[i].body.startsWith(QStringLiteral("See Attachment\r\n\r\nJo Hill\r\n")));
      EXPECT_EQ(composed_[i].body.size(), 255) << "the signature is cut to fit";
      // Gone after either answer, though it existed while the editor was called.
      EXPECT_FALSE(QFile::exists(composed_[i].path));
    }
    EXPECT_TRUE(ReportFiles().isEmpty());
    EXPECT_TRUE(desktop.urls.isEmpty());
  }
}

// An animal of a long name still gets its pedigree: the file name is shortened, the
// mail's subject keeps the title's first 255 characters.
TEST_F(ReportRunTest, LongTitleIsStillWrittenAndMailedUnderItsTitle) {
  SetSmtpStatus(2);
  InstallComposer(1);
  // Each of these letters takes two bytes in UTF-8, so the name alone is 380 bytes, well over the
  // 255 that common file systems allow for a file name.
  const QString name = QString(190, u'ä');
  const RecordId species = StoreNewRow<SpecieRecord>(db_, kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId animal = AddAnimal(db_, species, reinterpret_cast<const char16_t*>(name.utf16()));
  // The prefix has 13 characters and the name 190, so the first 255 characters keep 52 of the 100
  // letters added at the end.
  const QString title = (QStringLiteral("Pedigree for ") + name + QString(100, u'x')).left(255);
  QWidget owner;
  UiScript script;
  script.planDialog([](QDialog& dialog) {
    Control<QRadioButton>(dialog, Id::kEmail)->click();
    Press(dialog, Id::kOk);
  });
  RunPedigreeReport(&owner, place_, QStringLiteral("Pedigree for ") + name + QString(100, u'x'), animal);
  // The streamed text is evaluated only when the check fails, and then there is a first box to
  // read.
  EXPECT_TRUE(script.boxes().empty()) << script.boxes()[0].text.toStdString();
  ASSERT_EQ(composed_.size(), 1u);
  EXPECT_EQ(composed_[0].subject, title);
  EXPECT_TRUE(composed_[0].fileThere);
  // Measured in encoded bytes, not characters, because the file system's limit counts bytes.
  EXPECT_LE(QFile::encodeName(QFileInfo(composed_[0].path).fileName()).size(), 255);
}

TEST_F(ReportRunTest, FailureIsShownOnceAndNothingIsOpenedOrMailed) {
  SetSmtpStatus(2);
  InstallComposer(1);
  // Makes the report's reading of locations fail after the file has been started, which is why a
  // file is left behind at the end.
  Exec("ALTER TABLE dbLocations RENAME COLUMN DESCRIPTION TO GONE");
  QWidget owner;
  for (int32_t output : {kReportDisplay, kReportEmail}) {
    UiScript script;
    UrlRecorder desktop({"file"});
    script.planDialog([output](QDialog& dialog) {
      if (output == kReportEmail) Control<QRadioButton>(dialog, Id::kEmail)->click();
      Press(dialog, Id::kOk);
    });
    // Answers the error box; exactly one is expected for each run, whichever output was chosen.
    script.planAnswer(IDOK);
    RunAllData(&owner);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_TRUE(script.boxes()[0].text.startsWith(QStringLiteral("Database error: ")))
        << script.boxes()[0].text.toStdString();
    EXPECT_TRUE(desktop.urls.isEmpty());
    EXPECT_TRUE(composed_.empty());
  }
  EXPECT_FALSE(ReportFiles().isEmpty()) << "the unfinished file stays for a look";
}

TEST_F(ReportRunTest, CancelledOptionsWriteNothing) {
  QWidget owner;
  UiScript script;
  script.planDialog([](QDialog& dialog) { Press(dialog, Id::kCancel); });
  // Set by the callback that gathers the animals. It has to stay false, as that work may begin
  // only after the options are confirmed.
  bool asked = false;
  RunFarmReport(&owner, place_, DefaultReportOptions(kReportAllData),
                [&](const ReportOptions&, QString*, std::vector<RecordId>*) { return asked = true; });
  EXPECT_FALSE(asked);
  EXPECT_TRUE(ReportFiles().isEmpty());
}

// Gathering the animals and writing take minutes on a large farm: the wait cursor is up
// from the options' OK until the file is written (the owner's dialog counts as busy
// meanwhile), and down for the options dialog, the e-mail editor and an error box.
TEST_F(ReportRunTest, TheWaitCursorIsUpFromTheOptionsOkUntilTheFileIsWritten) {
  SetSmtpStatus(2);
  const RecordId species = StoreNewRow<SpecieRecord>(db_, kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId nanny = AddAnimal(db_, species, u"Nanny");
  QDialog dialog;
  const DialogLayout* layout = CreateDialogLayout(&dialog);
  QWidget plain;  // a window without a dialog layout
  std::vector<std::string> seen;
  const QWidget* owner = nullptr;
  // Records a moment with the cursor's state. "busy" means the wait cursor is up and, when the
  // owner is the dialog, that its layout knows of it too; "half" means the cursor is up but the
  // layout was not told; "idle" means no wait cursor.
  const auto note = [&](const std::string& moment) {
    const bool cursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    const bool busy = cursor && (owner != &dialog || layout->waitCursorShown());
    seen.push_back(moment + (busy ? " busy" : cursor ? " half" : " idle"));
  };
  // Called with true as writing begins and with false when it ends, both while the cursor is still
  // up.
  SetReportWritingObserver([&](bool writing) { note(writing ? "writing" : "written"); });
  SetEmailComposer([&](QWidget*, const QString&, const QString&, const QString&, const QString&,
                       const WrittenFileProof&) {
    note("editor");
    return 1;
  });
  // Builds the callback that names the animals. The keys are copied into it because it outlives
  // this call's argument.
  const auto subject = [&](std::vector<RecordId> keys) {
    return [&note, keys](const ReportOptions&, QString* title, std::vector<RecordId>* animals) {
      note("subject");
      *title = QStringLiteral("Report");
      *animals = keys;
      return true;
    };
  };
  enum Report { kAllData, kByCategory, kByAnimal, kPedigree };
  const std::vector<std::string> farm = {"options idle", "subject busy", "writing busy", "written busy"};
  // No subject step here: a pedigree is given its animal and title directly, so there is nothing
  // to gather.
  const std::vector<std::string> pedigree = {"options idle", "writing busy", "written busy"};
  // Two windows, four reports and two outputs make 16 runs, each with its own script and an
  // emptied record of moments.
  for (QWidget* window : {static_cast<QWidget*>(&dialog), &plain}) {
    owner = window;
    for (Report report : {kAllData, kByCategory, kByAnimal, kPedigree}) {
      for (bool email : {false, true}) {
        SCOPED_TRACE(testing::Message() << (window == &plain ? "plain " : "dialog ") << report << " " << email);
        seen.clear();
        UiScript script;
        UrlRecorder desktop({"file"});
        script.planDialog([&](QDialog& options) {
          note("options");
          if (email) Control<QRadioButton>(options, Id::kEmail)->click();
          Press(options, Id::kOk);
        });
        if (report == kPedigree)
          RunPedigreeReport(window, place_, QStringLiteral("Pedigree for Nanny"), nanny);
        else
          RunFarmReport(window, place_,
                        DefaultReportOptions(report == kAllData     ? kReportAllData
                                             : report == kByAnimal ? kReportByAnimal
                                                                   : kReportByCategory),
                        subject(report == kAllData ? std::vector<RecordId>{} : std::vector<RecordId>{nanny}));
        std::vector<std::string> expected = report == kPedigree ? pedigree : farm;
        // The editor comes after "written", with the cursor already down, so the user can work in
        // it.
        if (email) expected.push_back("editor idle");
        EXPECT_EQ(seen, expected);
        // Qt keeps override cursors on a stack, so null here shows that each one set during the
        // run was also restored.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(layout->waitCursorShown());
        EXPECT_TRUE(script.boxes().empty());
      }
    }
  }
  // A report that failed says so once the cursor is down.
  Exec("ALTER TABLE dbLocations RENAME COLUMN DESCRIPTION TO GONE");
  // With the dialog as owner, "busy" again asks for the layout's own flag as well as the cursor.
  owner = &dialog;
  seen.clear();
  UiScript script;
  script.planDialog([&](QDialog& options) { Press(options, Id::kOk); });
  SetMessageBoxHook([&](const MessageBoxCall&) {
    note("box");
    return IDOK;
  });
  RunFarmReport(&dialog, place_, DefaultReportOptions(kReportAllData), subject({}));
  // The planned dialog does not call note this time, so the list starts at the subject. "written"
  // is reported even though writing failed, and the box appears only after the cursor is down.
  EXPECT_EQ(seen, (std::vector<std::string>{"subject busy", "writing busy", "written busy", "box idle"}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The observer refers to this test's locals and is not reset by TearDown, so it has to be
  // removed before they go out of scope.
  SetReportWritingObserver(nullptr);
}

}  // namespace
