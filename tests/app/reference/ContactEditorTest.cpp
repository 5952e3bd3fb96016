// The contact editor: new and edited contacts, the name rules, a failed write, and the
// web and e-mail buttons.
#include "ContactFixture.h"

#include "reference/ContactDlg.h"

#include "support/Screenshot.h"
#include "support/UrlRecorder.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

using ContactEditor = ContactTest;

// The plain text edit is looked up first, and a null result sends the text to the line edit with
// the same id. The second lookup is not checked, so the id must belong to one of these two kinds
// of control. Either way the text replaces what was there.
void Type(QDialog& dialog, int id, const QString& text) {
  if (auto* note = Control<QPlainTextEdit>(dialog, id))
    note->setPlainText(text);
  else
    Control<QLineEdit>(dialog, id)->setText(text);
}

// The dialog works on the record it is given, so after OK the same record must hold the new key
// and the trimmed name, and the row in the database must agree with it.
TEST_F(ContactEditor, ANewContactIsWrittenWithItsPresetRolesAndHandedBack) {
  UiScript ui;
  auto contact = std::make_unique<ContactRecord>();
  // Set before the dialog is made, as a caller would preset a role. It comes back as the 16 in the
  // stored row.
  contact->TYPE = kContactAdministeredBy;
  ContactDlg dialog(db_, *contact);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Contact (New)");
  EXPECT_EQ(Control<QLineEdit>(dialog, ContactDlg::kCity)->maxLength(), 255);
  Type(dialog, ContactDlg::kName, "  Hill Vets  ");
  Type(dialog, ContactDlg::kCity, "Ashby");
  Type(dialog, ContactDlg::kNote, "Open on Sundays\nCall first");
  Type(dialog, ContactDlg::kPerson2Email, "jo@hillvets.example");
  // 9000 characters are more than the note box takes, so 8192 must remain. The short note is typed
  // again afterwards, because the stored row is compared with it.
  Type(dialog, ContactDlg::kNote, QString(9000, 'n'));
  EXPECT_EQ(Control<QPlainTextEdit>(dialog, ContactDlg::kNote)->toPlainText().size(), 8192);
  Type(dialog, ContactDlg::kNote, "Open on Sundays\nCall first");
  SaveScreenshot(dialog, "contact-editor");
  Press(dialog, ContactDlg::kOk);

  EXPECT_EQ(dialog.result(), 1);
  // The query below is built from this key, so there is no point in going on with a zero one.
  ASSERT_NE(contact->AFID_CON, 0);
  EXPECT_EQ(QString::fromUtf16(contact->NAME), "Hill Vets");
  // The columns come back joined by '|'. The last one is the length of the timestamp, 14
  // characters as in 19990101000000, because its value depends on the clock.
  EXPECT_EQ(QueryOne(QStringLiteral("SELECT NAME, TYPE, CITY, CONNOTE, C2EMAIL, length(TIMESTAMP) FROM dbContacts "
                                    "WHERE AFID_CON = %1")
                         .arg(contact->AFID_CON)),
            "Hill Vets|16|Ashby|Open on Sundays\nCall first|jo@hillvets.example|14");
}

// Each case opens the stored contact afresh and gets its own UiScript, so boxes are counted per
// case. The accepted name has to come last, because it renames the row that the other cases start
// from.
TEST_F(ContactEditor, NamesMustBeGivenFreeOfForbiddenCharactersAndUnusedBySomeoneElse) {
  AddContact("Hill Vets");
  const RecordId mine = AddContact("Dale Farm Supply");
  struct Case {
    const char* typed;
    const char* box;  // "" when accepted
  };
  const Case cases[] = {
      {"   ", "Contact Name"},
      {"Dale: Supply", "You cannot have a ':' in the value"},
      {"Dale {Supply}", "You cannot have a '{' in the value"},
      {"HILL VETS", "This value already exists in the database"},
      {"DALE FARM SUPPLY", ""},  // its own name in other capitals
  };
  for (const Case& c : cases) {
    UiScript ui;
    // Only a refused name brings up a box, so only then is an answer planned. It must be in place
    // before OK is pressed.
    if (*c.box) ui.planAnswer(IDOK);
    auto contact = Contact(mine);
    ContactDlg dialog(db_, *contact);
    dialog.show();
    Type(dialog, ContactDlg::kName, QString::fromUtf8(c.typed));
    Press(dialog, ContactDlg::kOk);
    if (*c.box) {
      ASSERT_EQ(ui.boxes().size(), 1u) << c.typed;
      EXPECT_EQ(ui.boxes()[0].text, QString::fromUtf8(c.box)) << c.typed;
      // A refusal leaves the editor open, so the user can correct the name.
      EXPECT_TRUE(dialog.isVisible()) << c.typed;
    } else {
      EXPECT_TRUE(ui.boxes().empty()) << c.typed;
      EXPECT_EQ(dialog.result(), 1);
    }
  }
  // Only the last case was accepted. A change of capitals alone therefore counts as a change and
  // is written.
  EXPECT_EQ(QString::fromUtf16(Contact(mine)->NAME), "DALE FARM SUPPLY");
}

TEST_F(ContactEditor, AnUnchangedContactIsNotWrittenAndAChangedOneOnlyInWhatChanged) {
  const RecordId key = AddContact("Hill Vets", kContactMedicationSource);
  // An old timestamp and a cleared MODIFIED make any later write visible, since AddContact has
  // just set both.
  Exec("UPDATE dbContacts SET TIMESTAMP = '19990101000000', MODIFIED = 0");
  {
    auto contact = Contact(key);
    ContactDlg dialog(db_, *contact);
    dialog.show();
    Press(dialog, ContactDlg::kOk);
    EXPECT_EQ(dialog.result(), 1);
  }
  // OK closed the dialog with 1 although nothing was written: both marks are still as set above.
  EXPECT_EQ(QueryOne("SELECT TIMESTAMP, MODIFIED FROM dbContacts"), "19990101000000|0");

  auto contact = Contact(key);
  // Only the record in memory loses its role. The row must still show 8, the role it was added
  // with, after the save.
  contact->TYPE = 0;  // the editor never writes the roles of a contact
  ContactDlg dialog(db_, *contact);
  dialog.show();
  Type(dialog, ContactDlg::kPhone, "555 0101");
  Press(dialog, ContactDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  // The two comparisons are worked out by SQLite and give 1 when true. MODIFIED must hold exactly
  // these two bits, so marking a further field as changed would fail here.
  EXPECT_EQ(QueryOne("SELECT TYPE, PHONE, MODIFIED = (0x100 | 0x10000000), TIMESTAMP <> '19990101000000' "
                     "FROM dbContacts"),
            "8|555 0101|1|1");
  EXPECT_EQ(QString::fromUtf16(contact->PHONE), "555 0101");
}

TEST_F(ContactEditor, AFailedWriteKeepsTheDialogOpenWithWhatWasTyped) {
  const RecordId key = AddContact("Hill Vets");
  // The trigger is made after the contact was inserted and fires on updates only, so reading the
  // contact still works and just the editor's save fails.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON dbContacts BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  UiScript ui;
  ui.planAnswer(IDOK);
  auto contact = Contact(key);
  ContactDlg dialog(db_, *contact);
  dialog.show();
  Type(dialog, ContactDlg::kCity, "Ashby");
  Press(dialog, ContactDlg::kOk);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains("disk full"));
  EXPECT_EQ(Control<QLineEdit>(dialog, ContactDlg::kCity)->text(), "Ashby");
  // The caller's record must not take over a value that was never stored, so its city stays empty
  // while the box still shows Ashby.
  EXPECT_EQ(QString::fromUtf16(contact->CITY), "");
}

TEST_F(ContactEditor, WebAndMailButtonsOpenOnlyWebPagesAndNewMails) {
  // The schemes that the buttons must refuse are listed too, so opening one of them would show up
  // in the recorded addresses.
  UrlRecorder desktop({"http", "https", "mailto", "file", "javascript", "ftp"});
  UiScript ui;
  auto contact = std::make_unique<ContactRecord>();
  ContactDlg dialog(db_, *contact);
  dialog.show();

  Type(dialog, ContactDlg::kUrl, "  hillvets.example/hours ");
  Press(dialog, ContactDlg::kWebButton);
  Type(dialog, ContactDlg::kUrl, "HTTPS://hillvets.example");
  Press(dialog, ContactDlg::kWebButton);
  Type(dialog, ContactDlg::kEmail, "desk@hillvets.example");
  Press(dialog, ContactDlg::kMailButton);
  // An address that already begins with mailto: must not get it a second time.
  Type(dialog, ContactDlg::kPerson1Email, "mailto:jo@hillvets.example");
  Press(dialog, ContactDlg::kPerson1MailButton);
  Press(dialog, ContactDlg::kPerson2MailButton);  // empty: nothing
  EXPECT_EQ(desktop.opened(), (QStringList{"http://hillvets.example/hours", "https://hillvets.example",
                                         "mailto:desk@hillvets.example", "mailto:jo@hillvets.example"}));
  EXPECT_TRUE(ui.boxes().empty());

  // Each refused address brings up one box, so one answer is planned per round. The last one fails
  // because of the space in the host name.
  for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "hill vets.example"}) {
    ui.planAnswer(IDOK);
    Type(dialog, ContactDlg::kUrl, QString::fromUtf8(refused));
    Press(dialog, ContactDlg::kWebButton);
  }
  // Still the four from above, so none of the three refused addresses was opened.
  EXPECT_EQ(desktop.opened().size(), 4);
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_EQ(ui.boxes()[0].text, "Error: Invalid value");
}

}  // namespace
