// The person pickers (a contact and its contact persons as rows of their own) and the
// contact combo with its summary.
#include "ContactFixture.h"

#include "reference/ContactDlg.h"
#include "reference/ContactCombo.h"
#include "reference/ContactPersonPickers.h"

#include "support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

using ContactPickers = ContactTest;

// "<contact>/<person name>/<e-mail>/<other>" of every row.
QStringList Rows(const RecordListView* list) {
  QStringList rows;
  for (int row = 0; row < list->records()->count(); ++row) {
    QStringList cells;
    for (int column = 0; column < 4; ++column) cells << list->records()->cellText(row, column);
    rows << cells.join(u'/');
  }
  return rows;
}

TEST_F(ContactPickers, ThePersonsOfAContactGetRowsByEachPickersRuleAndCheckedAddressesAreJoined) {
  AddContact("Hill Vets", 0, [](ContactRecord& c) {
    CopyToField(c.EMAIL, u"desk@hillvets.example");
    CopyToField(c.CITY, u"Ashby");
    CopyToField(c.COUNTRY, u"Leics");
    CopyToField(c.C1EMAIL, u"desk@hillvets.example");  // person 1: an e-mail, no name
    CopyToField(c.C2NAME, u"Jo Hill");
    CopyToField(c.C2TITLE, u"Vet");
    CopyToField(c.C2EMAIL, u"jo@hillvets.example\r\nBcc: all@example.org");
  });
  UiScript ui;
  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    EXPECT_EQ(Rows(list), (QStringList{"Hill Vets/Hill Vets/desk@hillvets.example/Ashby, Leics",
                                       "Hill Vets//desk@hillvets.example/",
                                       "Hill Vets/Jo Hill/jo@hillvets.example\r\nBcc: all@example.org/Vet"}));
    EXPECT_FALSE(Control(picker, ListManagerDlg::kOkButton)->isVisible()) << "nothing ticked yet";
    for (int row = 0; row < 3; ++row) list->records()->setData(list->records()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    Settle();
    EXPECT_TRUE(Control(picker, ListManagerDlg::kOkButton)->isVisible());
    SaveScreenshot(picker, "contacts-email-picker");
    Press(picker, ListManagerDlg::kOkButton);
    Settle();
  });
  EXPECT_EQ(PickEmailContacts(nullptr, db_),
            "desk@hillvets.example; desk@hillvets.example; jo@hillvets.exampleBcc: all@example.org");

  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    EXPECT_EQ(Column(list, 1), (QStringList{"Hill Vets", "Jo Hill"}));
    EXPECT_EQ(Control(picker, ListManagerDlg::kOkButton)->property("text").toString(), "Select");
    SelectListRow(list, -1);
    Press(picker, ListManagerDlg::kOkButton);  // nothing selected: stays open
    Settle();
    EXPECT_TRUE(picker.isVisible());
    SelectListRow(list, 1);
    Press(picker, ListManagerDlg::kOkButton);
    Settle();
  });
  EXPECT_EQ(PickContact(nullptr, db_), "Jo Hill");
  ui.planDialog([](QDialog& picker) { picker.reject(); });
  EXPECT_FALSE(PickContact(nullptr, db_).has_value());
}

TEST_F(ContactPickers, EditingAContactKeepsItsPersonRowsInLineAndDeletingRemovesThemAll) {
  AddContact("Hill Vets", 0, [](ContactRecord& c) { CopyToField(c.C1NAME, u"Sam Hill"); });
  AddContact("Ann Baker");
  UiScript ui;
  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    EXPECT_EQ(Column(list, 1), (QStringList{"Ann Baker", "Hill Vets", "Sam Hill"}));
    SelectListRow(list, 1);
    ui.planDialog([](QDialog& editor) {
      Control<QLineEdit>(editor, ContactDlg::kPerson1Name)->clear();
      Control<QLineEdit>(editor, ContactDlg::kPerson2Name)->setText("Jo Hill");
      Control<QLineEdit>(editor, ContactDlg::kPerson2Title)->setText("Vet");
      Press(editor, ContactDlg::kOk);
    });
    Press(picker, ListManagerDlg::kEditButton);
    EXPECT_EQ(Column(list, 1), (QStringList{"Ann Baker", "Hill Vets", "Jo Hill"}));
    EXPECT_EQ(Column(list, 3), (QStringList{"", "", "Vet"}));

    SelectListRow(list, 2);  // delete from a person's row
    ui.planAnswer(IDYES);
    Press(picker, ListManagerDlg::kDeleteButton);
    EXPECT_EQ(Column(list, 1), (QStringList{"Ann Baker"}));
    picker.reject();
  });
  PickContact(nullptr, db_);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbContacts"), "1");
}

TEST_F(ContactPickers, TheComboListsTheRoleAndTheSummaryShowsWhatTheContactHas) {
  AddContact("Hill Vets", kContactMedicationSource, [](ContactRecord& c) {
    CopyToField(c.C1PHONE, u"555 0101");
    CopyToField(c.C1NAME, u"Sam");
    CopyToField(c.URL, u"hillvets.example");
  });
  const RecordId ann = AddContact("Ann Baker", kContactOwner, [](ContactRecord& c) {
    CopyToField(c.PHONE, u"555 0202");
    CopyToField(c.C2EMAIL, u"ann@example.org");
  });
  AddContact("Bo Carter", kContactOwner);
  QWidget dialog;
  auto* combo = new QComboBox(&dialog);
  auto* phone = new QLabel(&dialog);
  auto* email = new QLabel(&dialog);
  auto* web = new QLabel(&dialog);
  auto* mail = new QToolButton(&dialog);
  auto* browse = new QToolButton(&dialog);
  ASSERT_EQ(FillContactCombo(&dialog, combo, db_, kContactMedicationSource, ann, 1), 1);
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  EXPECT_EQ(items, (QStringList{"", "Ann Baker", "Hill Vets"}));
  EXPECT_EQ(combo->currentText(), "Ann Baker");

  ShowContactSummary(&dialog, db_, nullptr, combo, phone, email, mail, web, browse);
  EXPECT_EQ(phone->text(), "555 0202");
  EXPECT_EQ(email->text(), "ann@example.org");
  EXPECT_FALSE(mail->isHidden());
  EXPECT_TRUE(browse->isHidden());

  combo->setCurrentIndex(2);
  ShowContactSummary(&dialog, db_, nullptr, combo, phone, email, mail, web, browse);
  EXPECT_EQ(phone->text(), "555 0101 (Sam)");
  EXPECT_TRUE(mail->isHidden());
  EXPECT_FALSE(browse->isHidden());

  combo->setCurrentIndex(0);
  ShowContactSummary(&dialog, db_, nullptr, combo, phone, email, mail, web, browse);
  EXPECT_TRUE(phone->isHidden());
  EXPECT_EQ(phone->text(), "");
  EXPECT_TRUE(mail->isHidden() && browse->isHidden());
}

}  // namespace
