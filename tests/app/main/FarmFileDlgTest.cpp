/*
 * Drives the dialogs that name a new farm, rename a farm and report failed file work, with a
 * script in place of the user. Running a dialog blocks until it ends, so the steps are handed to a
 * UiScript first; it carries them out inside the open dialog and records the message boxes that
 * come up. The tests then compare the returned name or result code, the filled parameters and the
 * recorded box texts. The tests of the file workers check the folders on disk as well.
 */
#include "main/FarmFileDlgs.h"
#include "options/OptionsFolderMoves.h"

#include "core/files/FileNames.h"
#include "db/AppFolderFarm.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cerrno>

namespace {

class FarmFileDlgTest : public AppFolderFarmTest {
 protected:
  // Types `text` into the New farm dialog and presses OK; answers the accepted name and
  // the texts of the boxes shown.
  std::pair<QString, QStringList> TypeNewName(const QString& text) {
    // A fresh script for each call keeps the boxes of one typed name apart from those of the next.
    UiScript script;
    QStringList boxes;
    script.planDialog([&](QDialog& dialog) {
      auto* edit = DialogLayout::Of(&dialog)->control<QLineEdit>(NewAcrefieldDlg::kNameEdit);
      edit->setText(text);
      // Planned before accept(), because an error box opens inside that call and has to find its
      // answer waiting. An accepted name leaves the answer unused.
      script.planAnswer(IDOK);
      dialog.accept();
      // A refused name leaves the dialog open after accept(). It must then be rejected, or the run
      // below would never return; the caller gets an empty name.
      if (dialog.isVisible()) {
        for (const auto& box : script.boxes()) boxes << box.text;
        dialog.reject();
      }
    });
    const QString name = RunNewAcrefieldDialog(nullptr);
    for (const auto& box : script.boxes()) {
      EXPECT_EQ(box.title, QStringLiteral("Acrefield Manager"));
      EXPECT_EQ(box.flags, MB_OK | MB_ICONERROR);
    }
    return {name, boxes};
  }
};

TEST_F(FarmFileDlgTest, NewFarmNameFollowsTheNameRules) {
  struct Case {
    const char16_t* typed;
    const char16_t* accepted;
    // Null where the name is accepted and no box is expected.
    const char16_t* box;
  };
  // Outer spaces go before the other checks: "  Dale Farm  " comes back as "Dale Farm", and four
  // spaces get the same box as no text. The last name has 35 characters, the most the edit takes.
  const Case cases[] = {
      {u"", u"", u"Please enter a value"},
      {u"    ", u"", u"Please enter a value"},
      {u"  Dale Farm  ", u"Dale Farm", nullptr},
      {u"Dale.2", u"", u"You cannot have a '.' in the value"},
      {u"Dale, North", u"", u"You cannot have a ',' in the value"},
      {u"Dale~", u"", u"You cannot have a '~' in the value"},
      {u"hILL", u"", u"A Acrefield already exists by this name"},
      {u"12345678901234567890123456789012345", u"12345678901234567890123456789012345", nullptr},
  };
  for (const Case& c : cases) {
    const auto [name, boxes] = TypeNewName(QString::fromUtf16(c.typed));
    EXPECT_EQ(name, QString::fromUtf16(c.accepted)) << QString::fromUtf16(c.typed).toStdString();
    EXPECT_EQ(boxes, c.box ? QStringList{QString::fromUtf16(c.box)} : QStringList{});
  }
}

// A name whose media folder still holds pictures is refused while another can be typed:
// the new farm's first open would delete them.
TEST_F(FarmFileDlgTest, NewFarmDialogRefusesANameWhoseMediaFolderHoldsFiles) {
  WriteMedia(QStringLiteral("Vale/1.jpg"), 10, 1);
  const auto [name, boxes] = TypeNewName(QStringLiteral("Vale"));
  EXPECT_EQ(name, QString());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.front().contains(FarmMediaFolder(QStringLiteral("Vale")))) << boxes.front().toStdString();
}

TEST_F(FarmFileDlgTest, NewFarmDialogTakesNoMoreThan35Characters) {
  NewAcrefieldDlg dialog;
  dialog.show();
  auto* edit = dialog.layout()->control<QLineEdit>(NewAcrefieldDlg::kNameEdit);
  // Key events go through the edit's own length limit, so the 36th x is dropped while typing,
  // before any check on OK.
  QTest::keyClicks(edit, QString(36, u'x'));
  EXPECT_EQ(edit->text().size(), 35);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Name of Acrefield"));
  // At its first size the explanation gets all its lines and nothing overlaps it.
  auto* explanation = dialog.layout()->control<QLabel>(NewAcrefieldDlg::kExplanation);
  ASSERT_NE(explanation, nullptr);
  EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width()));
  EXPECT_LE(edit->geometry().bottom(), explanation->geometry().top());
  // Widened only after the checks above, which hold for the dialog's first size.
  dialog.resize(440, dialog.height());
  SaveScreenshot(dialog, "new-farm-dialog");
}

TEST_F(FarmFileDlgTest, RenameDialogLetsTheCaseChangeButNotTakeAnotherFarm) {
  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 0));
  struct Case {
    const char16_t* typed;
    bool untick;
    int result;
    const char16_t* newName;
    int flag;
  };
  // " hill " is trimmed and accepted, since a farm may take its own name in another case. "DALE"
  // collides with the Dale made above whatever its case; that refusal ends with an empty new name
  // and flag 0, although the backups box was still ticked.
  const Case cases[] = {
      {u" hill ", false, IDOK, u"hill", 1},
      {u"Hill", true, IDOK, u"Hill", 0},
      {u"DALE", false, IDCANCEL, u"", 0},
  };
  for (const Case& c : cases) {
    RenameAcrefieldParams params;
    CopyToField(params.currentName, QStringLiteral("Hill"));
    UiScript script;
    script.planDialog([&](QDialog& dialog) {
      DialogLayout* layout = DialogLayout::Of(&dialog);
      EXPECT_EQ(layout->control<QLineEdit>(RenameAcrefieldDlg::kCurrentName)->text(), QStringLiteral("Hill"));
      EXPECT_TRUE(layout->control<QCheckBox>(RenameAcrefieldDlg::kRenameBackups)->isChecked());
      if (c.untick) layout->control<QCheckBox>(RenameAcrefieldDlg::kRenameBackups)->setChecked(false);
      layout->control<QLineEdit>(RenameAcrefieldDlg::kNewName)->setText(QString::fromUtf16(c.typed));
      script.planAnswer(IDOK);
      dialog.accept();
      // Ends the dialog after a refusal, which gives the IDCANCEL the last case expects.
      if (dialog.isVisible()) dialog.reject();
    });
    EXPECT_EQ(RunRenameAcrefieldDialog(nullptr, params), c.result) << QString::fromUtf16(c.typed).toStdString();
    EXPECT_EQ(QString::fromUtf16(params.newName), QString::fromUtf16(c.newName));
    EXPECT_EQ(params.renameBackups, c.flag);
    EXPECT_EQ(script.boxes().size(), c.result == IDOK ? 0u : 1u);
  }
}

TEST_F(FarmFileDlgTest, ProgressDialogsReportTheWorkersErrors) {
  // Starts like a backup of Hill, but its date is not in the form of the second file's
  // 20210305_140709.
  QFile odd(app_ + QStringLiteral("Backups/Hill_2021-3-5.bdb"));
  ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
  odd.close();
  QFile good(app_ + QStringLiteral("Backups/Hill_20210305_140709.bdb"));
  ASSERT_TRUE(good.open(QIODevice::WriteOnly));
  good.close();
  RenameAcrefieldParams params;
  CopyToField(params.currentName, QStringLiteral("Hill"));
  CopyToField(params.newName, QStringLiteral("Dale"));
  // The odd file does not stop the work: the answer is 2, the error text names that file, and the
  // good backup still takes the new name.
  EXPECT_EQ(RunRenameBackups(nullptr, params), 2);
  EXPECT_EQ(params.errorText, "An error occurred renaming backups\n\n" + app_ +
                                                     "Backups/Hill_2021-3-5.bdb: not the name of a backup");
  EXPECT_TRUE(QFile::exists(app_ + QStringLiteral("Backups/Dale_20210305_140709.bdb")));

  // A move that cannot copy shows its reason and answers 0; one that can answers 1.
  QDir().mkpath(app_ + QStringLiteral("Exports"));
  QFile exported(app_ + QStringLiteral("Exports/list.csv"));
  ASSERT_TRUE(exported.open(QIODevice::WriteOnly));
  exported.close();
  // Ends in a slash because the expected error text joins the file name straight onto it.
  const QString destination = TestHome() + QStringLiteral("/elsewhere/");
  // A folder with something in it sits where list.csv should go, so the file cannot be written
  // there and the system reports EISDIR.
  QDir().mkpath(destination + QStringLiteral("list.csv/blocked"));
  UiScript script;
  script.planAnswer(IDOK);
  EXPECT_EQ(MoveExportFiles(nullptr, QString(), destination), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, "An error occurred moving files to the new location\n\n" + destination +
                                        "list.csv: " + SystemErrorText(EISDIR));
  // With the folder gone the same move succeeds, which also shows that the failed one left the
  // exported file in its place.
  QDir(destination + QStringLiteral("list.csv")).removeRecursively();
  EXPECT_EQ(MoveExportFiles(nullptr, QString(), destination), 1);
  EXPECT_TRUE(QFile::exists(destination + QStringLiteral("list.csv")));
}

}  // namespace
