/*
 * Drives two small entry dialogs through their real controls and checks what they hand back. The
 * NameDescDlg tests take their settings from a LocationCaller, whose save callback records what it
 * is given and returns the answer that closes the dialog or keeps it open. The TextEntryDlg tests
 * have no callback: that dialog writes into the caller's buffer, so they look at the buffer after
 * OK or Cancel. In both groups the parameters are filled before the dialog is built, then a button
 * is pressed and the result code is read.
 */
#include "core/texts/TextUtil.h"
#include "support/DialogDriving.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/editors/TextEntryDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Holds its own copies of the texts, because the callback gets bare pointers that need not stay
// valid once it has returned.
struct SaveCall {
  std::u16string name;
  std::u16string description;
  int checked;
};

// A location: name up to 25 characters, a description and the "Off-Site" check box.
struct LocationCaller {
  LocationCaller() {
    params.titleId = 10002;
    CopyToField(params.title, u"Locations");
    CopyToField(params.name, u"Barn");
    params.nameLimit = 25;
    params.nameLabelId = 10306;
    CopyToField(params.nameLabel, u"Name");
    CopyToField(params.description, u"Old barn");
    params.descriptionLimit = 255;
    params.descriptionLabelId = 10308;
    CopyToField(params.descriptionLabel, u"Description");
    params.checkTextId = 10385;
    CopyToField(params.checkText, u"Off-Site");
    // The callback captures this, so the LocationCaller must stay where it is and outlive the
    // dialog; a copy's callback would still record into the original.
    params.save = [this](QDialog*, NameDescParams*, const char16_t* name, const char16_t* description, int checked) {
      calls.push_back({name, description, checked});
      return answer;
    };
  }
  NameDescParams params;
  std::vector<SaveCall> calls;
  // Read at each call, so a test can refuse the first press with 0 and accept the next with 1 on
  // the same dialog.
  int answer = 1;
};

// Runs the event loop after the press, so that events it left pending are handled before the
// caller checks the dialog.
void PressAndSettle(QDialog& dialog, int id) {
  Press(dialog, id);
  QApplication::processEvents();
}

TEST(NameDescDlg, OkWithoutChangesCancelsUnlessAlwaysSave) {
  // The same unchanged entry ends as IDCANCEL with no save call for 0, and as IDOK with one call
  // for 1.
  for (int alwaysSave : {0, 1}) {
    LocationCaller caller;
    caller.params.alwaysSave = alwaysSave;
    NameDescDlg dialog(caller.params);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Locations");
    EXPECT_EQ(Control<QLabel>(dialog, NameDescDlg::kNameLabel)->text(), "Name");
    EXPECT_EQ(Control<QCheckBox>(dialog, NameDescDlg::kCheckBox)->text(), "Off-Site");
    EXPECT_FALSE(Control<QWidget>(dialog, NameDescDlg::kHelpButton)->isVisible());  // no help topic
    // A blank added at the end is no change: the name is trimmed before the comparison.
    auto* name = Control<QLineEdit>(dialog, NameDescDlg::kNameEdit);
    // End drops any selection and moves the cursor behind "Barn"; without it the typed blank could
    // replace the text or land elsewhere.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " ");
    EXPECT_EQ(name->text(), "Barn ");
    PressAndSettle(dialog, NameDescDlg::kOkButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), alwaysSave ? IDOK : IDCANCEL);
    EXPECT_EQ(caller.calls.size(), alwaysSave ? 1u : 0u);
  }
}

TEST(NameDescDlg, SaveGetsTheTrimmedEntryAndARefusalKeepsTheDialogOpen) {
  LocationCaller caller;
  caller.answer = 0;
  NameDescDlg dialog(caller.params);
  dialog.show();
  auto* name = Control<QLineEdit>(dialog, NameDescDlg::kNameEdit);
  name->setText("  North Barn ");
  Control<QCheckBox>(dialog, NameDescDlg::kCheckBox)->setChecked(true);
  PressAndSettle(dialog, NameDescDlg::kOkButton);
  ASSERT_EQ(caller.calls.size(), 1u);
  EXPECT_EQ(caller.calls[0].name, u"North Barn");
  EXPECT_EQ(caller.calls[0].description, u"Old barn");
  EXPECT_EQ(caller.calls[0].checked, 1);
  EXPECT_TRUE(dialog.isVisible());  // refused: the entered texts stay
  // Only the values handed to the callback are trimmed; the field keeps its blanks after a
  // refusal.
  EXPECT_EQ(name->text(), "  North Barn ");

  caller.answer = 1;
  PressAndSettle(dialog, NameDescDlg::kOkButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), IDOK);
}

TEST(NameDescDlg, ReadOnlyNameStillLetsTheDescriptionBeSaved) {
  LocationCaller caller;
  // A limit of 0 makes the name read-only, yet OK still passes "Barn" to the callback along with
  // the changed description.
  caller.params.nameLimit = 0;
  caller.params.checkTextId = 0;  // no check box
  caller.params.checked = 1;      // ignored without the box
  CopyToField(caller.params.helpTopic, u"::/html/AFLocations.htm");
  NameDescDlg dialog(caller.params);
  dialog.show();
  EXPECT_TRUE(Control<QLineEdit>(dialog, NameDescDlg::kNameEdit)->isReadOnly());
  EXPECT_FALSE(Control<QWidget>(dialog, NameDescDlg::kCheckBox)->isVisible());
  EXPECT_TRUE(Control<QWidget>(dialog, NameDescDlg::kHelpButton)->isVisible());
  auto* description = Control<QLineEdit>(dialog, NameDescDlg::kDescriptionEdit);
  EXPECT_EQ(description->maxLength(), 255);
  description->setText("Across the road");
  PressAndSettle(dialog, NameDescDlg::kOkButton);
  ASSERT_EQ(caller.calls.size(), 1u);
  EXPECT_EQ(caller.calls[0].name, u"Barn");
  EXPECT_EQ(caller.calls[0].description, u"Across the road");
  EXPECT_EQ(caller.calls[0].checked, 0);
  EXPECT_EQ(dialog.result(), IDOK);
}

TEST(NameDescDlg, WithoutADescriptionLabelTheFieldIsHidden) {
  LocationCaller caller;
  // The label's id decides, not its text: descriptionLabel still holds "Description" here, and the
  // field is hidden all the same.
  caller.params.descriptionLabelId = 0;
  caller.params.description[0] = 0;
  caller.params.titleId = 0;  // the title needs a number to be shown
  NameDescDlg dialog(caller.params);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager");
  EXPECT_FALSE(Control<QWidget>(dialog, NameDescDlg::kDescriptionEdit)->isVisible());
  EXPECT_FALSE(Control<QWidget>(dialog, NameDescDlg::kDescriptionLabel)->isVisible());
  PressAndSettle(dialog, NameDescDlg::kCancelButton);
  EXPECT_EQ(dialog.result(), IDCANCEL);
  EXPECT_TRUE(caller.calls.empty());
}

TEST(TextEntryDlg, OkWritesTheTrimmedTextAndCancelLeavesTheBuffer) {
  std::vector<char16_t> buffer(8193, u'\0');
  std::u16string note = u"First line\r\nsecond";
  std::copy(note.begin(), note.end(), buffer.begin());
  TextEntryParams params;
  CopyToField(params.title, u"Notes");
  // Counts the terminating zero, so it equals the buffer's size and leaves room for 8192
  // characters of text.
  params.capacity = 8193;
  params.text = buffer.data();

  TextEntryDlg cancelled(params);
  cancelled.show();
  auto* edit = Control<QPlainTextEdit>(cancelled, TextEntryDlg::kTextEdit);
  EXPECT_EQ(edit->toPlainText(), "First line\nsecond");
  edit->setPlainText("changed");
  PressAndSettle(cancelled, TextEntryDlg::kCancelButton);
  EXPECT_EQ(cancelled.result(), IDCANCEL);
  // The buffer must be unchanged here also because the second dialog is built on the same params
  // and buffer.
  EXPECT_EQ(std::u16string(buffer.data()), note);

  TextEntryDlg dialog(params);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Notes");
  Control<QPlainTextEdit>(dialog, TextEntryDlg::kTextEdit)->setPlainText("  Wormed\nand weighed  ");
  PressAndSettle(dialog, TextEntryDlg::kOkButton);
  EXPECT_EQ(dialog.result(), IDOK);
  // Only the outer blanks go; the line break inside the text is stored as "\r\n", though the edit
  // shows it as "\n".
  EXPECT_EQ(std::u16string(buffer.data()), u"Wormed\r\nand weighed");
}

TEST(TextEntryDlg, AcceptsCapacityLessOneCharacters) {
  std::vector<char16_t> buffer(8193, u'\0');
  TextEntryParams params;
  params.capacity = 8193;
  params.text = buffer.data();
  TextEntryDlg dialog(params);
  dialog.show();
  auto* edit = Control<QPlainTextEdit>(dialog, TextEntryDlg::kTextEdit);
  // Stored length is 8189 letters + 2 for the break + 1 for "b" = 8192, the capacity less one. The
  // edit holds the break as one character, hence 8191 there.
  edit->insertPlainText(QString(8189, QLatin1Char('a')));
  edit->insertPlainText("\nbcd");  // the line break counts as two: only "b" fits
  EXPECT_EQ(edit->toPlainText().size(), 8191);
  edit->insertPlainText("e");
  EXPECT_TRUE(edit->toPlainText().endsWith("\nb"));
  PressAndSettle(dialog, TextEntryDlg::kOkButton);
  const std::u16string stored(buffer.data());
  EXPECT_EQ(stored.size(), 8192u);
  // The last "a" is at index 8188, followed by "\r" at 8189, "\n" at 8190 and "b" at 8191.
  EXPECT_EQ(stored.substr(8188), u"a\r\nb");
}

}  // namespace
