// The application folder's sharing question at the first start.
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/settings/ApplicationFolderUi.h"
#include "ui/DialogLayout.h"

#include "TWACMisc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

void ConfigureSharedDocuments(const QString& folder) {
  const std::u16string subKey = std::u16string(ProductKeyPath) + u"\\" + kLocationsSubKey;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, subKey.c_str(), &key), ERROR_SUCCESS);
  RegSetValue(key, kSharedDocumentsValue, REG_SZ, folder.utf16(), uint32_t(folder.size() + 1) * 2);
  RegCloseKey(key);
}

}  // namespace

TEST(ApplicationFolderUi, SharingQuestionChoosesTheFolderOrEndsTheStart) {
  ConfigureSharedDocuments(TestHome() + "/shared");
  UiScript ui;
  ui.planDialog([](QDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(SetupApplicationFolder(), 0);

  ui.planDialog([](QDialog& dialog) {
    DialogLayout* layout = DialogLayout::Of(&dialog);
    EXPECT_TRUE(layout->control<QRadioButton>(ShareDataDlg::kAllUsers)->isChecked());
    SaveScreenshot(dialog, "share-data");
    layout->control<QRadioButton>(ShareDataDlg::kCurrentUser)->setChecked(true);
    layout->control<QPushButton>(ShareDataDlg::kOk)->click();
  });
  EXPECT_EQ(SetupApplicationFolder(), 1);
  EXPECT_EQ(ApplicationFolderPath(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/AcrefieldManager/");
}

// A sub-folder the start refuses (here a link in the Exports folder's place) is named to
// the user with what to do, and the program does not start on it.
TEST(ApplicationFolderUi, ARefusedSubFolderIsNamedAndTheStartEnds) {
  const QString folder = TestHome() + "/Farm data/AcrefieldManager/";
  ASSERT_TRUE(QDir().mkpath(folder));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, folder.toStdU16String().c_str());
  ASSERT_TRUE(QFile::link(TestHome(), folder + "Exports"));
  UiScript ui;
  ui.planAnswer(IDOK);
  EXPECT_EQ(SetupApplicationFolder(), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  const QString text = ui.boxes()[0].text;
  EXPECT_TRUE(text.contains(folder + "Exports is a symbolic link, not a folder; remove it")) << text.toStdString();
  EXPECT_TRUE(QFileInfo(folder + "Exports").isSymLink());
}

// The pictures and the backups kept through the user's own links on a disk that is not
// there (a folder that is not there stands for it): both programs start, without a box;
// the log names each link, and the links stay as they are.
TEST(ApplicationFolderUi, PartsOnADiskThatIsNotThereLetTheStartGoOn) {
  const QString folder = TestHome() + "/Farm data/AcrefieldManager/";
  ASSERT_TRUE(QDir().mkpath(folder));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, folder.toStdU16String().c_str());
  for (const char* part : {"Media", "Backups"})
    ASSERT_TRUE(QFile::link(TestHome() + "/disk/not-mounted/" + part, folder + part));
  static QStringList logged;
  logged.clear();
  fnSetMessageHandle(nullptr, [](void*, const char16_t* line) { logged << QString::fromUtf16(line); });
  const auto unhook = qScopeGuard([] { fnSetMessageHandle(nullptr, nullptr); });
  UiScript ui;
  EXPECT_EQ(SetupApplicationFolder(), 1);
  EXPECT_TRUE(ui.boxes().empty());
  for (const char* part : {"Media", "Backups"}) {
    const QString link = folder + part;
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << part;
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                            [&](const QString& line) { return line.contains(link + " is a symbolic link to "); }))
        << logged.join(u'\n').toStdString();
  }
}

TEST(ApplicationFolderUi, ASettingsFileThatCannotBeReadIsNamedToTheUser) {
  const QString hive = TestHome() + "/.config/TWK/registry.reg";
  QDir().mkpath(TestHome() + "/.config/TWK");
  QFile junk(hive);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray("\0\0\0\xff\xfe[[[ not settings", 22));
  junk.close();
  UiScript ui;
  ui.planAnswer(IDOK);
  EXPECT_EQ(SetupApplicationFolder(), 1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(hive + ".bad")) << ui.boxes()[0].text.toStdString();
  EXPECT_TRUE(QFile::exists(hive + ".bad"));
}
