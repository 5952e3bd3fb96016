// The whole program with its application folder on a USB stick, whose file system has
// no hard links, no rename flags and does not tell case apart.
#include "MainProgramFixture.h"

#include "main/FarmFileCommands.h"
#include "main/FarmFileDlgs.h"
#include "main/MainMenuBar.h"

#include "db/FarmRows.h"
#include "support/UsbStick.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/reference/NameDescDlg.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

namespace {

class ProgramOnStickTest : public MainProgramTest, public testing::WithParamInterface<StickKind> {
 protected:
  void SetUp() override {
    const UsbStick& stick = MountedUsbStick(GetParam());
    if (!stick.mounted()) GTEST_SKIP() << stick.why.toStdString();
    home_ = std::make_unique<QTemporaryDir>(stick.folder + QStringLiteral("/home-XXXXXX"));
    ASSERT_TRUE(home_->isValid());
    MainProgramTest::SetUp();
  }
  QString Home() const override { return home_->path(); }

  QStringList Backups() const {
    return QDir(appFolder_ + QStringLiteral("Backups")).entryList(QDir::Files | QDir::Hidden);
  }

  std::unique_ptr<QTemporaryDir> home_;
};

// A user's session there: the farm opened last is backed up as it opens, a new farm is
// made and opened, backed up from the menu, restored from its backup, renamed with its
// backups, and deleted. No box but the program's questions is shown.
TEST_P(ProgramOnStickTest, TheFarmCommandsWorkThere) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  SetDefaultsDword(u"PromptBackupAtOpen", kPromptYes);
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_EQ(OpenFarmName(), QStringLiteral("Hill"));
    EXPECT_EQ(Backups().size(), 1) << "the backup at the open";

    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(NewAcrefieldDlg::kNameEdit)->setText(QStringLiteral("Dale"));
      dialog.accept();
    });
    script.planAnswer(IDNO);  // no wizard
    Run(main, 32811);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.farmCombo()->isEnabled(); }, kStateWaitMs));
    ASSERT_EQ(OpenFarmName(), QStringLiteral("Dale"));
    EXPECT_NE(AddAnimal(CurrentDatabase, 0, u"Ewe"), 0);

    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(NameDescDlg::kDescriptionEdit)->setText(QStringLiteral("one ewe"));
      dialog.accept();
    });
    Run(main, 32818);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Backups().size() == 2; }, kStateWaitMs));

    script.planDialog([&](QDialog& dialog) {
      auto* list = DialogLayout::Of(&dialog)->control<RecordListView>(ListManagerDlg::kList);
      ASSERT_TRUE(QTest::qWaitFor([&] { return list->records()->count() == 1; }, kStateWaitMs));
      SelectListRow(list, 0);
      script.planAnswer(IDYES);  // restore then open
      dialog.accept();
    });
    WaitForFill(main, [&] { Run(main, 32819); });
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Dale"));

    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(RenameAcrefieldDlg::kNewName)->setText(QStringLiteral("Dale Top"));
      dialog.accept();
    });
    script.planAnswer(IDYES);  // with its backups
    WaitForFill(main, [&] { Run(main, 32816); });
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Dale Top"));

    script.planAnswer(IDYES);
    Run(main, 32815);
    EXPECT_EQ(ComboItems(main), QStringList{"Hill"});
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  QStringList texts;
  for (const auto& box : script.boxes()) texts << box.text;
  EXPECT_EQ(texts.join(u'\n').toStdString(),
            QStringList({"Do you wish to run the wizard to help create initial data for this Acrefield?",
                         texts.value(1), "Rename Acrefield from 'Dale' to 'Dale Top' (including backups)?",
                         "Are you sure you want to delete the current database?"})
                .join(u'\n')
                .toStdString());
  EXPECT_TRUE(texts.value(1).startsWith(QStringLiteral("Restore then open Acrefield 'Dale'"))) << texts.value(1).toStdString();
  EXPECT_EQ(ListFarmNames(), QStringList{"Hill"});
  const QStringList backups = Backups();
  ASSERT_EQ(backups.size(), 2);
  EXPECT_TRUE(backups[0].startsWith(QStringLiteral("Dale Top_"))) << backups[0].toStdString();
  EXPECT_TRUE(backups[1].startsWith(QStringLiteral("Hill_"))) << backups[1].toStdString();
}

// The kernel's own file systems, where it has them, apart: a machine without them skips
// those alone.
INSTANTIATE_TEST_SUITE_P(Fuse, ProgramOnStickTest, testing::Values(StickKind::FuseExfat), StickKindCaseName);
INSTANTIATE_TEST_SUITE_P(Kernel, ProgramOnStickTest, testing::Values(StickKind::KernelExfat, StickKind::KernelVfat),
                         StickKindCaseName);

}  // namespace
