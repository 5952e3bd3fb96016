// The general options dialog on a real application folder: defaults, the checks of OK
// and the moves of the backups and exports folders.
#include "options/GeneralOptionsDlg.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/settings/SettingsStore.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>

namespace {

// Gives each test an application folder with empty Backups and Exports folders and records its
// path in the settings store, where the dialog looks for its defaults. The dialog is built by Open
// and not by SetUp, so a test can first place files on disk. Checks read the stored values
// directly, separately from what the dialog shows.
class GeneralOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    app_ = TestHome() + "/app/";
    for (const char* folder : {"Backups", "Exports"}) QDir().mkpath(app_ + folder);
    WriteRegistryString(nullptr, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, Utf16(app_));
  }

  // The pointer leads into the string's own buffer, so it is good only while that string lives
  // unchanged; a caller must not keep it.
  static const char16_t* Utf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

  // One byte is enough, because the folder checks tested here accept or refuse a file such as
  // Hill_20210305_140709.bdb whatever it holds. A failed open ends this helper but not the calling
  // test.
  static void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }

  // Tells a value that was never written ("<missing>") from one written as an empty text, which
  // stands for the default folder.
  static QString StoredPath(const char16_t* name) {
    char16_t path[512];
    if (ReadRegistryString(nullptr, ProductKeyPath, name, kLocationsSubKey, path, 512) != 0) return "<missing>";
    return QString::fromUtf16(path);
  }

  // The value starts at -1 and keeps it when nothing is stored, so -1 in a check means the option
  // was never written.
  static int32_t Stored(const char16_t* name) {
    int32_t value = -1;
    ReadRegistryDword(nullptr, ProductKeyPath, &value, kDefaultsSubKey, name);
    return value;
  }

  // Looks the control up in the dialog's layout by its id; Open must have run first, as dialog_ is
  // null until then.
  template <class W = QWidget>
  W* Control(int id) {
    return dialog_->dialogLayout()->control<W>(id);
  }
  // Sets any line edit by id, not just a path; the update-days test uses it for its number.
  void SetPath(int id, const QString& path) { Control<QLineEdit>(id)->setText(path); }
  // The click runs the whole save before it returns, boxes included, so answers are planned before
  // calling this.
  void Ok() { Control<QAbstractButton>(GeneralOptionsDlg::kOk)->click(); }

  // May be called again in one test: the new dialog replaces the old one and reads the settings as
  // they are now stored.
  void Open() {
    dialog_ = std::make_unique<GeneralOptionsDlg>();
    dialog_->show();
    QApplication::processEvents();
  }

  QString app_;
  UiScript ui;
  // Declared after ui and so destroyed before it, which keeps the script in place until the dialog
  // is gone.
  std::unique_ptr<GeneralOptionsDlg> dialog_;
};

TEST_F(GeneralOptionsTest, WithNoSavedValuesShowsDefaultsAndOkWritesThemAll) {
  Open();
  for (int kind = 0; kind < kReminderKinds; ++kind) {
    EXPECT_EQ(Control<QLineEdit>(GeneralOptionsDlg::kReminderCount[kind])->text(), "2");
    EXPECT_EQ(Control<QComboBox>(GeneralOptionsDlg::kReminderUnit[kind])->currentText(), "Weeks");
  }
  EXPECT_EQ(Control<QComboBox>(GeneralOptionsDlg::kGroupingMilk)->currentText(), "All");
  EXPECT_EQ(Control<QComboBox>(GeneralOptionsDlg::kGroupingEggs)->currentText(), "All");
  EXPECT_FALSE(Control<QCheckBox>(GeneralOptionsDlg::kCheckUpdates)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(GeneralOptionsDlg::kUpdateDays)->text(), "30");
  EXPECT_FALSE(Control(GeneralOptionsDlg::kUpdateDays)->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(GeneralOptionsDlg::kLocationTracking)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(GeneralOptionsDlg::kBackupsPath)->text(), app_ + "Backups");
  EXPECT_EQ(Control<QLineEdit>(GeneralOptionsDlg::kExportsPath)->text(), app_ + "Exports");
  SaveScreenshot(*dialog_, "general-options");

  Control<QComboBox>(GeneralOptionsDlg::kReminderUnit[kReminderAnimal])->setCurrentIndex(kPreNotifyMonths);
  Control<QLineEdit>(GeneralOptionsDlg::kReminderCount[kReminderAnimal])->setText("3");
  Control<QComboBox>(GeneralOptionsDlg::kGroupingEggs)->setCurrentIndex(3);
  Ok();
  EXPECT_EQ(dialog_->result(), 1);
  // A reminder is stored as its count times ten plus its unit: 2 weeks gives 2 * 10 + 1 = 21, and
  // the 3 months chosen above give 3 * 10 + 2 = 32.
  EXPECT_EQ(Stored(u"ReminderGeneral"), 21);
  EXPECT_EQ(Stored(u"ReminderAnimal"), 32);
  for (const char16_t* name : {u"ReminderBrxRem", u"ReminderMinEx", u"ReminderEvtNpp"}) EXPECT_EQ(Stored(name), 21);
  EXPECT_EQ(Stored(u"GroupingMilk"), 0);
  EXPECT_EQ(Stored(u"GroupingEggs"), 3);
  EXPECT_EQ(Stored(u"UpdateDefaults"), 0);
  EXPECT_EQ(Stored(u"UpdateEveryDays"), 30);
  EXPECT_EQ(Stored(u"LocationTracking"), 1);
  // An untouched default folder is saved as an empty text and not as its path, though the edit
  // shows the full path.
  EXPECT_EQ(StoredPath(u"Backups"), "");
  EXPECT_EQ(StoredPath(u"Exports"), "");
  EXPECT_EQ(GetLocationTracking(), 1);
}

TEST_F(GeneralOptionsTest, UpdateDaysOutsideOneToThirtyAreRefusedOnTheField) {
  Open();
  Control<QCheckBox>(GeneralOptionsDlg::kCheckUpdates)->setChecked(true);
  EXPECT_TRUE(Control(GeneralOptionsDlg::kUpdateDays)->isEnabled());
  // The nearest values on either side of the range. Each refusal adds its own box, hence the look
  // at back().
  for (const char* days : {"0", "31"}) {
    SetPath(GeneralOptionsDlg::kUpdateDays, days);
    ui.planAnswer(IDOK);
    Ok();
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().text, "Value must be between 1 and 30");
    EXPECT_EQ(ui.boxes().back().title, "Check every this number of days");
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Control(GeneralOptionsDlg::kUpdateDays));
  }
  EXPECT_EQ(Stored(u"UpdateDefaults"), -1) << "nothing written";
  SetPath(GeneralOptionsDlg::kUpdateDays, "7");
  Control<QCheckBox>(GeneralOptionsDlg::kLocationTracking)->setChecked(false);
  Ok();
  EXPECT_EQ(Stored(u"UpdateDefaults"), 1);
  EXPECT_EQ(Stored(u"UpdateEveryDays"), 7);
  EXPECT_EQ(GetLocationTracking(), 0);
}

TEST_F(GeneralOptionsTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
  Open();
  Control<QCheckBox>(GeneralOptionsDlg::kLocationTracking)->setChecked(false);
  ui.planAnswer(IDOK);
  {
    // The disk takes no more bytes: the settings file cannot be rewritten.
    struct rlimit kept {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
    // Writing past the file size limit sends SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with EFBIG instead, the error the message must name.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = kept;
    // Only the soft limit drops; the hard limit stays, so the process may raise it again. The
    // limit covers every file the process writes, so it is lifted straight after OK.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    Ok();
    ::setrlimit(RLIMIT_FSIZE, &kept);
    // Put back after the limit is lifted, so that no write can meet the low limit with the default
    // handler in place.
    std::signal(SIGXFSZ, oldHandler);
  }
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().back().text,
            QStringLiteral("The settings could not be saved: '%1' cannot be written (%2).")
                .arg(QString::fromStdString(SettingsFilePath()), SystemErrorText(EFBIG)));
  EXPECT_TRUE(dialog_->isVisible()) << "closed as if saved";
  // Same dialog, now with room to write: the change made before the failure is still in the
  // controls and gets saved.
  Ok();
  EXPECT_EQ(dialog_->result(), 1);
  EXPECT_EQ(Stored(u"LocationTracking"), 0);
}

TEST_F(GeneralOptionsTest, BackupsMoveToASuitableFolderAndBackToTheDefault) {
  const QString elsewhere = TestHome() + "/elsewhere";
  QDir().mkpath(elsewhere);
  Touch(app_ + "Backups/Hill_20210305_140709.bdb");
  // This one stray file makes the test's home folder unsuitable for backups, while the empty
  // folder "elsewhere" is accepted.
  Touch(TestHome() + "/mixed.txt");

  Open();
  SetPath(GeneralOptionsDlg::kBackupsPath, TestHome());  // holds mixed.txt
  ui.planAnswer(IDOK);
  Ok();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Path not suitable for backups as it contains non-backup files.");
  EXPECT_EQ(ui.boxes()[0].title, "Backup");
  EXPECT_TRUE(QFile::exists(app_ + "Backups/Hill_20210305_140709.bdb"));

  SetPath(GeneralOptionsDlg::kBackupsPath, elsewhere);
  // Accepting the new folder also moves the existing backup there, as the two file checks below
  // show; going back to the default moves it home again.
  Ok();
  EXPECT_EQ(dialog_->result(), 1);
  EXPECT_EQ(StoredPath(u"Backups"), elsewhere);
  EXPECT_TRUE(QFile::exists(elsewhere + "/Hill_20210305_140709.bdb"));
  EXPECT_FALSE(QFile::exists(app_ + "Backups/Hill_20210305_140709.bdb"));

  Open();
  EXPECT_EQ(Control<QLineEdit>(GeneralOptionsDlg::kBackupsPath)->text(), elsewhere);
  Control<QAbstractButton>(GeneralOptionsDlg::kBackupsDefault)->click();
  Ok();
  EXPECT_EQ(StoredPath(u"Backups"), "");
  EXPECT_TRUE(QFile::exists(app_ + "Backups/Hill_20210305_140709.bdb"));
}

TEST_F(GeneralOptionsTest, ARefusedExportsFolderLeavesTheBackupsWhereTheSettingsSay) {
  const QString backups = TestHome() + "/backups";
  QDir().mkpath(backups);
  Touch(app_ + "Backups/Hill_20210305_140709.bdb");
  Touch(TestHome() + "/mixed.txt");
  Open();
  // This folder would be accepted on its own; only the exports path is refused. Both paths must be
  // checked before either folder is moved, or the backup would lie where the settings do not
  // point.
  SetPath(GeneralOptionsDlg::kBackupsPath, backups);
  SetPath(GeneralOptionsDlg::kExportsPath, TestHome());
  ui.planAnswer(IDOK);
  Ok();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Path not suitable for exports as it contains non-export files.");
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_TRUE(QFile::exists(app_ + "Backups/Hill_20210305_140709.bdb"));
  EXPECT_EQ(StoredPath(u"Backups"), "<missing>");

  Control<QAbstractButton>(GeneralOptionsDlg::kCancel)->click();
  // Cancel ends with 2 here, unlike QDialog::Rejected, which is 0.
  EXPECT_EQ(dialog_->result(), 2);
  EXPECT_EQ(Stored(u"LocationTracking"), -1) << "Cancel writes nothing";
}

TEST_F(GeneralOptionsTest, BrowsingAcceptsOnlyWritableFoldersOutsideTheApplicationFolder) {
  const QString outside = TestHome() + "/outside";
  QDir().mkpath(outside);
  Open();
  // The chosen folder lies inside the application folder, so a box refuses it and the edit keeps
  // its text. The chooser itself still ran, which is why two requests are counted at the end.
  ui.planChoice(app_ + "Exports");
  ui.planAnswer(IDOK);
  Control<QAbstractButton>(GeneralOptionsDlg::kExportsBrowse)->click();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Path not permitted for this action (Multimedia)");
  EXPECT_EQ(Control<QLineEdit>(GeneralOptionsDlg::kExportsPath)->text(), app_ + "Exports");

  ui.planChoice(outside);
  Control<QAbstractButton>(GeneralOptionsDlg::kExportsBrowse)->click();
  EXPECT_EQ(Control<QLineEdit>(GeneralOptionsDlg::kExportsPath)->text(), outside);
  ASSERT_EQ(ui.chooserRequests().size(), 2u);
  EXPECT_EQ(ui.chooserRequests()[1].kind, ChooserKind::Folder);
}

}  // namespace
