/*
 * Checks the choice of the install folder on two levels. The first tests call the location
 * functions directly, with a canned free-space answer in place of the real disk, and compare error
 * codes, text keys and sums. The LocationPageTest cases drive the wizard's location page instead:
 * they lay out a control file and sometimes an install manifest, show the frame, press its buttons
 * and read the outcome from the controls and the shared WizardContext. The manifest has to be on
 * disk before the frame is built, as the page shows the state it found there.
 */
#include "install/InstallLocation.h"
#include "install/LocationPage.h"
#include "install/WizardFrameDlg.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "tests/install/WizardFixture.h"
#include "ui/desktop/FileChooser.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr uint64_t kGigabyte = 1000ull * 1000 * 1000;

// Builds a probe that ignores the folder it is asked about. An empty optional stands for a system
// that cannot tell the free space.
FreeSpaceProbe FreeSpace(std::optional<uint64_t> bytes) {
  return [bytes](const QString&) { return bytes; };
}

// The notice compares an installed database version with 25, by value: "1" sorts after "0025" as
// text, yet it counts as an upgrade. Zero, a sign, trailing letters or no digits at all give the
// generic notice rather than a guess.
TEST(InstallLocation, DatabaseVersionsCompareAsNumbers) {
  struct Case {
    const char* version;
    DbVersionNotice notice;
  };
  const Case cases[] = {
      {"0025", DbVersionNotice::kNone},        {"25", DbVersionNotice::kNone},
      {" 0025 ", DbVersionNotice::kNone},      {"0030", DbVersionNotice::kInstallOlder},
      {"100", DbVersionNotice::kInstallOlder}, {"0024", DbVersionNotice::kUpgrade},
      {"1", DbVersionNotice::kUpgrade},        {"0000", DbVersionNotice::kGeneric},
      {"", DbVersionNotice::kGeneric},         {"abc", DbVersionNotice::kGeneric},
      {"-30", DbVersionNotice::kGeneric},      {"0025a", DbVersionNotice::kGeneric},
  };
  for (const Case& c : cases) EXPECT_EQ(DbVersionNoticeFor(c.version), c.notice) << c.version;

  WizardContext context;
  context.translation = IniFile::Parse(kTestTranslation);
  context.language = "0000";
  context.product = "P";
  EXPECT_EQ(DbVersionNoticeText(context, DbVersionNotice::kNone, true), "");
  EXPECT_EQ(DbVersionNoticeText(context, DbVersionNotice::kInstallOlder, true), "Older: P  Sync first.");
  // The last argument picks between two upgrade texts; the notice itself stays the same.
  EXPECT_EQ(DbVersionNoticeText(context, DbVersionNotice::kUpgrade, true), "Upgrade: P");
  EXPECT_EQ(DbVersionNoticeText(context, DbVersionNotice::kUpgrade, false), "UpgradeNoSync: P");
  EXPECT_EQ(DbVersionNoticeText(context, DbVersionNotice::kGeneric, false), "Generic: P/P");
}

TEST(InstallLocation, FolderChecksGiveTheFirstFailure) {
  WizardFolder wizard;
  wizard.writeFiles({});
  // A plain file, so that a path below it can never become a folder.
  wizard.write("a-file", "x");
  const QString home = TestHome();
  struct Case {
    QString folder;
    const char* key;
  };
  // An empty key means the folder is accepted. Blanks alone count as no value, and a Windows path
  // is refused here as not absolute.
  const Case cases[] = {
      {"", "MissingValue"},
      {"   ", "MissingValue"},
      {"/a", "InvInstPathErr1"},
      {home + "/a<b", "InvInstPathErr2"},
      {home + "/a|b", "InvInstPathErr2"},
      {home + "/a\nb", "InvInstPathErr2"},
      {"relative/folder", "InvInstPathErr3"},
      {"C:\\Program Files", "InvInstPathErr3"},
      {"/proc/acrefield-test/x", "InvInstPathErr8"},
      {wizard.path("a-file") + "/below", "InvInstPathErr9"},
      {home + "/new/deeper/folder", ""},
      {home + "/", ""},
  };
  // Each case gets its own context, so nothing one check leaves there reaches the next. The 10 GB
  // answer keeps free space from being the reason for a refusal.
  for (const Case& c : cases) {
    WizardContext context;
    wizard.prepare(context);
    EXPECT_EQ(CheckLocationText(context, c.folder, FreeSpace(10 * kGigabyte)), c.key) << c.folder.toStdString();
  }
  // Checking a folder that can be made does not leave it behind.
  EXPECT_FALSE(QFileInfo::exists(home + "/new"));
}

TEST(InstallLocation, FreeSpaceIsCountedIn64Bits) {
  const QString folder = TestHome();
  // Catches a cut to 32 bits: 5,000,000,000 would become 705,032,704, less than the 1,500,000,000
  // needed, and the folder would be refused.
  EXPECT_EQ(CheckInstallFolder(folder, 1'500'000'000ull, FreeSpace(5 * kGigabyte)), 0);
  // Too little space is code 5 here, but the key InvInstPathErr7 in CheckLocationText; the two
  // numberings differ.
  EXPECT_EQ(CheckInstallFolder(folder, 6 * kGigabyte, FreeSpace(5 * kGigabyte)), 5);
  EXPECT_EQ(CheckInstallFolder(folder, 1'500'000'000ull, FreeSpace(1'499'999'999ull)), 5);
  // Even with nothing required, a full disk is refused; a single free byte is enough.
  EXPECT_EQ(CheckInstallFolder(folder, 0, FreeSpace(0)), 5);
  EXPECT_EQ(CheckInstallFolder(folder, 0, FreeSpace(1)), 0);
  // Unknown free space has a code of its own, apart from too little.
  EXPECT_EQ(CheckInstallFolder(folder, 1, FreeSpace(std::nullopt)), 4);
  // The real probe has to answer for a folder that does not exist yet, since a new install usually
  // names one.
  EXPECT_TRUE(FreeBytesFor(folder + "/not/there/yet").has_value());
}

// The missing file and the name leading out of the folder add nothing, so Desktop_Files comes to 5
// GB + 10 bytes.
TEST(InstallLocation, RequiredBytesAddTheListedFiles) {
  WizardFolder wizard;
  wizard.writeFiles({}, "[Desktop_Files]\nbig\nsmall\nmissing\n../outside\n[Device_Files]\nsmall\n");
  wizard.write("small", QByteArray(10, 'x'));
  WriteBytes(TestHome() + "/outside", QByteArray(1000, 'x'));
  QFile big(wizard.path("big"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(qint64(5) * kGigabyte));  // sparse: no disk used
  big.close();
  WizardContext context;
  wizard.prepare(context);
  EXPECT_EQ(AddSectionFileSizes(context, "Desktop_Files"), 5 * kGigabyte + 10);
  EXPECT_EQ(CheckLocationText(context, TestHome() + "/dest", FreeSpace(4 * kGigabyte)), "InvInstPathErr7");
  // Both sections count: "small" is listed in each and adds its 10 bytes twice.
  EXPECT_EQ(context.requiredBytes, 5 * kGigabyte + 20);
}

TEST(InstallLocation, SameFolderIgnoresFinalSlashAndLinks) {
  const QString home = TestHome();
  QDir().mkpath(home + "/real");
  QFile::link(home + "/real", home + "/link");
  EXPECT_TRUE(SameFolder(home + "/real", home + "/real/"));
  EXPECT_TRUE(SameFolder(home + "/link/", home + "/real"));
  // Upper and lower case are different folders.
  EXPECT_FALSE(SameFolder(home + "/real", home + "/REAL"));
  EXPECT_FALSE(SameFolder(home + "/real", home + "/other"));
}

TEST(InstallLocation, ManifestTellsWhatIsInstalled) {
  const QString manifest = InstallManifestPath("Acrefield Manager");
  EXPECT_TRUE(manifest.startsWith(TestHome()));
  // No manifest means nothing is installed; one that cannot be decoded is kUnreadable, which the
  // page treats as a dead end instead of a new install.
  EXPECT_EQ(ReadExistingInstall(manifest).state, ExistingInstall::kNone);
  WriteBytes(manifest, "[Uninstall]\nInstallLocation= /opt/af \nDBVersion=0024\n");
  ExistingInstall found = ReadExistingInstall(manifest);
  EXPECT_EQ(found.state, ExistingInstall::kFound);
  EXPECT_EQ(found.folder, "/opt/af");
  EXPECT_EQ(found.dbVersion, "0024");
  WriteBytes(manifest, "[Uninstall]\nInstallLocation=\xff\xfe\xfd\n");  // not UTF-8
  EXPECT_EQ(ReadExistingInstall(manifest).state, ExistingInstall::kUnreadable);
}

class LocationPageTest : public testing::Test {
 protected:
  // `control` follows Location=Y directly, so it can add keys such as LocReq=Y or start a section.
  // The page number is set before the frame is built, so the frame opens on the location page.
  void open(const QByteArray& control) {
    wizard_.writeFiles("Location=Y\n" + control);
    wizard_.prepare(context_);
    context_.currentPage = kPageLocation;
    frame_ = std::make_unique<WizardFrameDlg>(context_);
    frame_->show();
    Settle();
  }
  template <class W = QWidget>
  W* control(int id) {
    // Looks on the page showing now, so a control must be fetched again once the wizard has moved
    // on.
    return DialogLayout::Of(frame_->currentPage())->control<W>(id);
  }
  QPushButton* button(int id) { return Control<QPushButton>(*frame_, id); }

  WizardFolder wizard_;
  WizardContext context_;
  // Declared last and so destroyed first, before the context it works on.
  std::unique_ptr<WizardFrameDlg> frame_;
};

TEST_F(LocationPageTest, NewInstallationOffersTheDefaultFolderAndChecksIt) {
  open({});
  auto* folder = control<QLineEdit>(LocationPage::kFolderId);
  EXPECT_EQ(folder->text(), DefaultInstallFolder());
  EXPECT_FALSE(folder->isReadOnly());
  EXPECT_TRUE(control(LocationPage::kBrowseId)->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(LocationPage::kDesktopId)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(LocationPage::kMenuId)->isChecked());
  EXPECT_FALSE(control(LocationPage::kStateId)->isVisible());
  SaveScreenshot(*frame_, "install-location-page");

  // A refused folder keeps the wizard on the page and shows the translated reason.
  folder->setText("relative");
  Press(*frame_, WizardFrameDlg::kNextId);
  EXPECT_EQ(context_.currentPage, kPageLocation);
  EXPECT_TRUE(control(LocationPage::kStateId)->isVisible());
  EXPECT_EQ(control<QPlainTextEdit>(LocationPage::kStateId)->toPlainText(), "Err3");
  SaveScreenshot(*frame_, "install-location-page-error");

  // Stands in for the folder dialog, which starts from the typed text even when that was just
  // refused.
  SetChooserHook([&](const ChooserRequest& request) {
    EXPECT_EQ(request.kind, ChooserKind::Folder);
    EXPECT_EQ(request.startPath, "relative");
    return TestHome() + "/chosen";
  });
  control<QPushButton>(LocationPage::kBrowseId)->click();
  SetChooserHook(nullptr);
  EXPECT_EQ(folder->text(), TestHome() + "/chosen");
  control<QCheckBox>(LocationPage::kMenuId)->setChecked(true);
  Press(*frame_, WizardFrameDlg::kNextId);
  EXPECT_EQ(context_.currentPage, kPageFinish);
  EXPECT_EQ(context_.installFolder, TestHome() + "/chosen");
  EXPECT_EQ(context_.desktopShortcut, 1);
  EXPECT_EQ(context_.startMenuShortcut, 1);
  // The chosen folder is not the wizard's own, so the sources may be cleaned up at the end.
  EXPECT_EQ(context_.cleanSourceOnExit.load(), 1);
}

TEST_F(LocationPageTest, AFolderCutAtTheFieldsLengthKeepsWholeCharacters) {
  open({});
  auto* folder = control<QLineEdit>(LocationPage::kFolderId);
  // The field takes a path as long as the system takes; a cow at that limit is dropped whole.
  const QString path = u'/' + QString(PATH_MAX - 3, u'a') + QString::fromUtf16(u"\U0001F404");
  // With PATH_MAX at 4096, the slash and 4093 letters fill 4094 units and the cow needs two more.
  // A cut at 4095 would leave half of its surrogate pair, so 4094 units must remain.
  folder->setText(path);
  EXPECT_EQ(folder->text(), path.left(PATH_MAX - 2)) << "the half of the pair is dropped, the rest kept";
  EXPECT_FALSE(folder->text().back().isHighSurrogate());
}

TEST_F(LocationPageTest, InstallingIntoTheWizardFolderKeepsTheSources) {
  open("[Desktop_Files]\nAFInstall.INS\n");
  control<QLineEdit>(LocationPage::kFolderId)->setText(wizard_.folder());
  Press(*frame_, WizardFrameDlg::kNextId);
  ASSERT_EQ(context_.currentPage, kPageFinish);
  // Here the sources are the installed files, and cleaning up would delete the installation.
  EXPECT_EQ(context_.cleanSourceOnExit.load(), 0);
  Press(*frame_, WizardFrameDlg::kCancelId);
  EXPECT_TRUE(QFile::exists(wizard_.path("AFInstall.INS")));
}

// The flag is already 1 after the location page, but it does not delete anything by itself: no
// install has run when the wizard is cancelled.
TEST_F(LocationPageTest, CancelBeforeInstallingKeepsTheSources) {
  open("[Desktop_Files]\nAFInstall.INS\n");
  control<QLineEdit>(LocationPage::kFolderId)->setText(TestHome() + "/elsewhere");
  Press(*frame_, WizardFrameDlg::kNextId);
  ASSERT_EQ(context_.cleanSourceOnExit.load(), 1);
  Press(*frame_, WizardFrameDlg::kCancelId);
  EXPECT_TRUE(QFile::exists(wizard_.path("AFInstall.INS")));
}

// Version 0024 is below 25, hence the upgrade notice. The recorded folder is shown but locked, so
// an update cannot move the installation.
TEST_F(LocationPageTest, ExistingInstallationIsUpdatedInPlaceWithTheDatabaseNotice) {
  WriteBytes(InstallManifestPath("Acrefield Manager"), "[Uninstall]\nInstallLocation=/opt/old\nDBVersion=0024\n");
  open({});
  auto* folder = control<QLineEdit>(LocationPage::kFolderId);
  EXPECT_EQ(folder->text(), "/opt/old");
  EXPECT_TRUE(folder->isReadOnly());
  EXPECT_FALSE(control(LocationPage::kBrowseId)->isEnabled());
  EXPECT_EQ(control<QPlainTextEdit>(LocationPage::kStateId)->toPlainText(), "Found an installed version.");
  EXPECT_TRUE(control(LocationPage::kDbNoticeId)->isVisible());
  EXPECT_EQ(control<QPlainTextEdit>(LocationPage::kDbNoticeId)->toPlainText(), "UpgradeNoSync: Acrefield Manager");
  // No desktop entries yet: the choices follow what exists.
  EXPECT_FALSE(control<QCheckBox>(LocationPage::kDesktopId)->isChecked());
  SaveScreenshot(*frame_, "install-location-page-update");
}

// LocReq=Y turns a missing installation from the normal start of a new one into a stop.
TEST_F(LocationPageTest, RequiredInstallationMissingLeavesOnlyCancel) {
  open("LocReq=Y\n");
  EXPECT_EQ(control<QPlainTextEdit>(LocationPage::kStateId)->toPlainText(),
            "Acrefield Manager is not installed.  Install Acrefield Manager first.");
  EXPECT_FALSE(button(WizardFrameDlg::kBackId)->isEnabled());
  EXPECT_FALSE(button(WizardFrameDlg::kNextId)->isEnabled());
  EXPECT_TRUE(button(WizardFrameDlg::kCancelId)->isEnabled());
  EXPECT_FALSE(control(LocationPage::kDesktopId)->isVisible());
}

TEST_F(LocationPageTest, UnreadableManifestSaysSo) {
  // The UTF-16 mark is followed by a single byte, half a unit.
  WriteBytes(InstallManifestPath("Acrefield Manager"), "\xff\xfe\x41");  // broken UTF-16
  open({});
  EXPECT_EQ(control<QPlainTextEdit>(LocationPage::kStateId)->toPlainText(), "Cannot read the record of Acrefield Manager.");
  EXPECT_FALSE(button(WizardFrameDlg::kNextId)->isEnabled());
  // Disabled altogether, not just read-only as for an update, because no folder is known.
  EXPECT_FALSE(control(LocationPage::kFolderId)->isEnabled());
}

TEST_F(LocationPageTest, NoMainProgramMeansNoDesktopEntries) {
  wizard_.writeFiles("Location=Y\n");
  // Replaces the control file with one that names no main program. This must come before prepare,
  // and open would write the usual file again, so its steps are repeated here.
  wizard_.write("AFInstall.INS", "[Desktop_Control]\nProduct=P\nTranslate=AFInstall.LNG\nLocation=Y\n");
  wizard_.prepare(context_);
  context_.currentPage = kPageLocation;
  frame_ = std::make_unique<WizardFrameDlg>(context_);
  frame_->show();
  Settle();
  EXPECT_FALSE(control(LocationPage::kDesktopId)->isVisible());
  EXPECT_FALSE(control(LocationPage::kMenuId)->isVisible());
  EXPECT_EQ(context_.desktopShortcut, 0);
}

}  // namespace
