// The person pickers (a contact and its contact persons as rows of their own) and the
// contact combo with its summary.
#include "ContactFixture.h"

#include "reference/ContactDlg.h"
#include "reference/ContactCombo.h"
#include "reference/ContactPersonPickers.h"
#include "reference/ContactsManager.h"

#include "support/Screenshot.h"

#include "core/texts/Texts.h"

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

// One contact with two persons goes through both pickers. The e-mail picker has a row for each
// that has an address; the other has a row for each that has a name, so person 1 is in the first
// only.
TEST_F(ContactPickers, ThePersonsOfAContactGetRowsByEachPickersRuleAndCheckedAddressesAreJoined) {
  AddContact("Hill Vets", 0, [](ContactRecord& c) {
    CopyToField(c.EMAIL, u"desk@hillvets.example");
    CopyToField(c.CITY, u"Ashby");
    CopyToField(c.COUNTRY, u"Leics");
    CopyToField(c.C1EMAIL, u"desk@hillvets.example");  // person 1: an e-mail, no name
    CopyToField(c.C2NAME, u"Jo Hill");
    CopyToField(c.C2TITLE, u"Vet");
    // The line break inside the address is there for the joined text below, which must come out as
    // a single line.
    CopyToField(c.C2EMAIL, u"jo@hillvets.example\r\nBcc: all@example.org");
  });
  UiScript ui;
  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    // The last column differs by row: the contact shows its city and country, a person shows the
    // title.
    EXPECT_EQ(Rows(list), (QStringList{"Hill Vets/Hill Vets/desk@hillvets.example/Ashby, Leics",
                                       "Hill Vets//desk@hillvets.example/",
                                       "Hill Vets/Jo Hill/jo@hillvets.example\r\nBcc: all@example.org/Vet"}));
    EXPECT_FALSE(Control(picker, ListManagerDlg::kOkButton)->isVisible()) << "nothing ticked yet";
    // The ticks go through the model's setData, the way a click in the view arrives, and OK must
    // then appear.
    for (int row = 0; row < 3; ++row) list->records()->setData(list->records()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    Settle();
    EXPECT_TRUE(Control(picker, ListManagerDlg::kOkButton)->isVisible());
    SaveScreenshot(picker, "contacts-email-picker");
    Press(picker, ListManagerDlg::kOkButton);
    Settle();
  });
  // All three ticked addresses are joined with "; ". The same address on two rows is kept twice,
  // and the carriage return and line feed are dropped, which joins "example" and "Bcc" directly.
  EXPECT_EQ(PickEmailContacts(nullptr, db_),
            "desk@hillvets.example; desk@hillvets.example; jo@hillvets.exampleBcc: all@example.org");

  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    EXPECT_EQ(Column(list, 1), (QStringList{"Hill Vets", "Jo Hill"}));
    EXPECT_EQ(Control(picker, ListManagerDlg::kOkButton)->property("text").toString(), "Select");
    // Row -1 clears the selection. This picker shows OK from the start, so the press itself has to
    // do nothing when no row is selected.
    SelectListRow(list, -1);
    Press(picker, ListManagerDlg::kOkButton);  // nothing selected: stays open
    Settle();
    EXPECT_TRUE(picker.isVisible());
    SelectListRow(list, 1);
    Press(picker, ListManagerDlg::kOkButton);
    Settle();
  });
  // The text returned is the name on the chosen row, here the person's and not the contact's. A
  // rejected picker returns no value, unlike an empty name.
  EXPECT_EQ(PickContact(nullptr, db_), "Jo Hill");
  ui.planDialog([](QDialog& picker) { picker.reject(); });
  EXPECT_FALSE(PickContact(nullptr, db_).has_value());
}

// Several rows stand for one stored contact, so an edit has to add and remove person rows, and a
// delete has to take them all away.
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
      // Person 1 loses the name and person 2 gets one. The row of Sam Hill must go and one for Jo
      // Hill must come directly under Hill Vets.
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
    // The delete was started on Jo's row but removes the whole contact, so the Hill Vets row goes
    // with it.
    EXPECT_EQ(Column(list, 1), (QStringList{"Ann Baker"}));
    picker.reject();
  });
  PickContact(nullptr, db_);
  // The count is taken from the table, to show that the contact was deleted there and not just in
  // the list.
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbContacts"), "1");
}

// The summary is filled from the contact chosen in the combo at the moment of the call. Each
// change of the combo is therefore followed by a new call before the labels are read.
TEST_F(ContactPickers, TheComboListsTheRoleAndTheSummaryShowsWhatTheContactHas) {
  AddContact("Hill Vets", kContactMedicationSource, [](ContactRecord& c) {
    // This contact has no telephone number of its own, only one for person 1.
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
  // Ann is an owner and does not have the role asked for. She is listed and selected because hers
  // is the key passed as the current contact.
  ASSERT_EQ(FillContactCombo(&dialog, combo, db_, kContactMedicationSource, ann, 1), 1);
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  // An empty entry comes first, so that a user can choose no contact. Bo has neither the role nor
  // the selection and is left out.
  EXPECT_EQ(items, (QStringList{"", "Ann Baker", "Hill Vets"}));
  EXPECT_EQ(combo->currentText(), "Ann Baker");

  ShowContactSummary(&dialog, db_, nullptr, combo, phone, email, mail, web, browse);
  EXPECT_EQ(phone->text(), "555 0202");
  // Ann has no address of her own, so the one of person 2 is shown, and that is enough for the
  // mail button. Without a web address the other button stays hidden.
  EXPECT_EQ(email->text(), "ann@example.org");
  EXPECT_FALSE(mail->isHidden());
  EXPECT_TRUE(browse->isHidden());

  combo->setCurrentIndex(2);
  ShowContactSummary(&dialog, db_, nullptr, combo, phone, email, mail, web, browse);
  // The number is taken from person 1, and the name in brackets tells whose it is.
  EXPECT_EQ(phone->text(), "555 0101 (Sam)");
  EXPECT_TRUE(mail->isHidden());
  EXPECT_FALSE(browse->isHidden());

  combo->setCurrentIndex(0);
  ShowContactSummary(&dialog, db_, nullptr, combo, phone, email, mail, web, browse);
  // With the empty entry chosen, the label is both hidden and cleared, so the number of the
  // contact shown before does not linger.
  EXPECT_TRUE(phone->isHidden());
  EXPECT_EQ(phone->text(), "");
  EXPECT_TRUE(mail->isHidden() && browse->isHidden());
}

}  // namespace

namespace {

// Both kinds of contact list, the manager and a person picker: Find looks in the texts
// each names (the name, address, note and persons' names, titles and comments; the
// picker's four columns) (a note past its first 511 characters and a telephone number are not among
// them), a click on a column orders the rows by it, and Edit opens the contact as stored
// now, so that a change made behind the open list is what the editor shows and what the
// rows show after OK.
TEST_F(ContactPickers, EachContactListFindsSortsAndEditsTheStoredContact) {
  AddContact("Hill Vets", 0, [](ContactRecord& c) {
    CopyToField(c.CITY, u"Ashby");
    CopyToField(c.PHONE, u"555-0101");
    // The word starts at character 512, just past the part of the note that Find reads, so
    // searching for "hidden" must select nothing.
    CopyToField(c.CONNOTE, QString(511, u'x') + QStringLiteral("hidden"));
    CopyToField(c.C1NAME, u"Sam Hill");
  });
  const RecordId ann = AddContact("Ann Baker", 0, [](ContactRecord& c) {
    CopyToField(c.CITY, u"Derby");
    CopyToField(c.C2NAME, u"Jo Baker");
    CopyToField(c.C2TITLE, u"Shepherd");
  });
  struct Case {
    const char* list;
    std::function<void()> open;
    // Also decides whether sorting and the city cell are checked at all.
    int cityColumn;  // -1: the picker shows no city column of its own
  };
  const Case cases[] = {
      {"manager", [&] { ShowContactsList(nullptr, db_, 0, 0, kTextContacts, 0); }, 3},
      {"picker", [&] { PickContact(nullptr, db_); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // The first pass ends with Ann renamed and moved to Leek. Without this reset the second pass
    // would look for "Ann Baker" in vain.
    Exec(QStringLiteral("UPDATE dbContacts SET NAME = 'Ann Baker', CITY = 'Derby' WHERE AFID_CON = %1")
             .arg(ann)
             .toUtf8()
             .constData());
    UiScript ui;
    ui.planDialog([&](QDialog& d) {
      // Both lists are built on ListManagerDlg, which the cast relies on. It gives access to the
      // layout and parameters that sorting needs.
      auto& dialog = static_cast<ListManagerDlg&>(d);
      Settle();
      RecordListView* list = List(dialog);
      auto* find = Control<QLineEdit>(dialog, ListManagerDlg::kFindEdit);
      for (auto [typed, found] : {std::pair{"shepHERD", "Ann Baker"}, std::pair{"ashby", "Hill Vets"},
                                  std::pair{"hidden", ""}, std::pair{"555-0101", ""}}) {
        find->clear();
        find->setText(QString::fromUtf8(typed));
        const int row = GetSelectedListItem(list);
        // A negative row means that nothing is selected, which is compared as an empty text.
        // Column 0 holds the contact's name in both lists, so a match on the row of Jo Baker in
        // the picker also reads "Ann Baker".
        EXPECT_EQ(row < 0 ? QString() : list->records()->cellText(row, 0), QString::fromUtf8(found)) << typed;
      }
      find->clear();
      if (c.cityColumn >= 0) {
        const ListDialogParams& params = dialog.params();
        // The comparison is the dialog's own, with the dialog passed along. The first call sorts
        // by city upwards, Ashby then Derby, and the same call again turns the order round.
        SortListByColumn(dialog.dialogLayout(), list, c.cityColumn, params.sortSlot,
                         [&](const void* a, const void* b) { return params.compare(a, b, &dialog); });
        SortListByColumn(dialog.dialogLayout(), list, c.cityColumn, params.sortSlot,
                         [&](const void* a, const void* b) { return params.compare(a, b, &dialog); });
        EXPECT_EQ(Column(list, c.cityColumn), (QStringList{"Derby", "Ashby"})) << "descending on the second click";
      }

      // The row is looked up by name, because sorting has moved the rows.
      SelectListRow(list, RowOf(list, "Ann Baker"));
      // The list was filled earlier and still says Derby. The editor must read the contact again
      // and show Leek.
      Exec(QStringLiteral("UPDATE dbContacts SET CITY = 'Leek' WHERE AFID_CON = %1").arg(ann).toUtf8().constData());
      ui.planDialog([](QDialog& editor) {
        EXPECT_EQ(Control<QLineEdit>(editor, ContactDlg::kCity)->text(), "Leek");
        Control<QLineEdit>(editor, ContactDlg::kName)->setText("Ann Baker-Jones");
        Press(editor, ContactDlg::kOk);
      });
      Press(dialog, ListManagerDlg::kEditButton);
      // Looked up anew, since the new name may have given the contact another place.
      const int edited = RowOf(list, "Ann Baker-Jones");
      ASSERT_GE(edited, 0);
      if (c.cityColumn >= 0) {
        EXPECT_EQ(list->records()->cellText(edited, c.cityColumn), "Leek");
      }
      dialog.reject();
    });
    // Returns only once the planned steps have rejected the list, so the database can be checked
    // afterwards.
    c.open();
    // Leek is still stored although only the name was typed, so saving did not bring back the city
    // that the list had loaded.
    EXPECT_EQ(QueryOne(QStringLiteral("SELECT NAME, CITY FROM dbContacts WHERE AFID_CON = %1").arg(ann)),
              "Ann Baker-Jones|Leek");
  }
}

}  // namespace
