// The Contacts manager with its role filter, deleting, the check-list picker of linked
// contacts, the lists of linked contacts that editors keep, and the milkers of the
// milking options, which borrow these dialogs.
#include "ContactFixture.h"

#include "reference/ContactDlg.h"
#include "reference/ContactLinkLists.h"
#include "reference/ContactsManager.h"

#include "options/FarmOptionsDlgs.h"
#include "support/Screenshot.h"
#include "ui/DialogLayout.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using ContactList = ContactTest;

// Plans the contact editor: types a name and presses OK.
void PlanNewContact(UiScript& ui, const QString& name) {
  // The plan is carried out when the editor opens, which is after this function has returned. That
  // is why the name is captured by value.
  ui.planDialog([name](QDialog& editor) {
    Control<QLineEdit>(editor, ContactDlg::kName)->setText(name);
    Press(editor, ContactDlg::kOk);
  });
}

// The list is opened for one role with a contact selected that lacks it. The plan below drives the
// manager while ShowContactsList is running, and the checks after the call look at what it
// returned and stored.
TEST_F(ContactList, TheRoleFilterListsTheRoleAndTheSelectedContactAndNewContactsGetTheRole) {
  // Roles are bits that can be combined. This contact has two and must still appear under a filter
  // for one of them.
  const RecordId vet = AddContact("Hill Vets", kContactMedicationSource | kContactAdministeredBy);
  const RecordId shop = AddContact("Dale Supply", kContactMedicationSource);
  const RecordId ann = AddContact("Ann Baker", kContactOwner);
  UiScript ui;
  RecordId chosen = 0;
  ui.planDialog([&](QDialog& manager) {
    Settle();
    auto* combo = Control<QComboBox>(manager, ListManagerDlg::kFilterCombo);
    EXPECT_EQ(manager.windowTitle(), "Acrefield Manager - Source of Medication");
    // With a role given, the combo offers just that role and, at index 0, the entry that lists all
    // contacts.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "Source of Medication");
    EXPECT_EQ(Column(List(manager), 0), (QStringList{"Ann Baker", "Dale Supply", "Hill Vets"}));  // Ann: selected

    // Planned before New is pressed, because the press opens the editor and has to find the plan
    // waiting.
    PlanNewContact(ui, "Eve Chemist");
    Press(manager, ListManagerDlg::kNewButton);
    // The new row goes to the top and not to its place by name, which would be after Dale Supply.
    // It takes that place once the filter below fills the list again.
    EXPECT_EQ(Column(List(manager), 0).first(), "Eve Chemist");
    // The new contact is also the selected one, so this gives its key for the checks after the
    // manager has closed.
    chosen = ContactListSelect(&manager, List(manager));
    EXPECT_NE(chosen, 0);

    combo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. It is
    // emitted by hand so that the manager reacts to the new filter.
    Q_EMIT combo->activated(0);
    EXPECT_EQ(Column(List(manager), 0), (QStringList{"Ann Baker", "Dale Supply", "Eve Chemist", "Hill Vets"}));
    SaveScreenshot(manager, "contacts-manager");
    SelectListRow(List(manager), RowOf(List(manager), "Dale Supply"));
    Press(manager, ListManagerDlg::kOkButton);
    Settle();
  });
  // The result is the contact selected when OK was pressed, Dale Supply, and not Ann, who was
  // passed in.
  EXPECT_EQ(ShowContactsList(nullptr, db_, ann, kContactMedicationSource, kTextSourceOfMedication, 1), shop);
  EXPECT_EQ(Contact(chosen)->TYPE, kContactMedicationSource);
  EXPECT_EQ(QString::fromUtf16(Contact(chosen)->NAME), "Eve Chemist");
  (void)vet;
}

// Opened with no contact and no role, the manager only maintains contacts: it has no visible OK
// button and returns 0.
TEST_F(ContactList, TheUnfilteredManagerOffersEveryRoleAndNewContactsGetNone) {
  AddContact("Ann Baker", kContactOwner);
  UiScript ui;
  ui.planDialog([&](QDialog& manager) {
    Settle();
    auto* combo = Control<QComboBox>(manager, ListManagerDlg::kFilterCombo);
    QStringList roles;
    for (int i = 0; i < combo->count(); ++i) roles << combo->itemText(i);
    EXPECT_EQ(roles, (QStringList{"<< All >>", "Owner", "Breeder", "2nd Party", "Milker", "Source of Medication",
                                  "Administered by"}));
    EXPECT_FALSE(Control(manager, ListManagerDlg::kOkButton)->isVisible());
    PlanNewContact(ui, "Bo Carter");
    Press(manager, ListManagerDlg::kNewButton);
    // The find box searches names, addresses, notes and the persons' names.
    Control<QLineEdit>(manager, ListManagerDlg::kFindEdit)->setText("bak");
    // Find selects the matching row and leaves the others in the list. "bak" is found inside "Ann
    // Baker", whatever the capitals.
    EXPECT_EQ(List(manager)->records()->cellText(GetSelectedListItem(List(manager)), 0), "Ann Baker");
  });
  EXPECT_EQ(ShowContactsList(nullptr, db_, 0, 0, kTextContacts, 0), 0);
  // No role was filtered for, so the new contact is stored without one.
  EXPECT_EQ(QueryOne("SELECT TYPE FROM dbContacts WHERE NAME = 'Bo Carter'"), "0");
}

// A contact can be in use in two ways, and both must block deleting: through a row of the link
// table, as Ann is, or through a field of another record, as Hill Vets is in an event.
TEST_F(ContactList, AReferencedContactCannotBeDeletedAndAnotherOnlyAfterYes) {
  const RecordId linked = AddContact("Ann Baker");
  const RecordId named = AddContact("Hill Vets");
  AddContact("Bo Carter");
  // The test adds no animal with key 4. The link alone has to be enough to protect the contact.
  ASSERT_TRUE(WriteContactLinks(db_, std::vector<RecordId>{linked}, 4, kLinkAnimal, kContactOwner));
  auto event = std::make_unique<EventRecord>();
  event->AFID_EVT = NewRecordId(db_, kTableEvents, 1);
  event->MODIFIED = kNewRow;
  event->AFID_AB = named;  // administered by
  ASSERT_EQ(WriteEvent(db_, *event, false), 1);
  UiScript ui;
  ui.planDialog([&](QDialog& manager) {
    Settle();
    RecordListView* list = List(manager);
    for (const char* name : {"Ann Baker", "Hill Vets"}) {
      // The refusal is a plain message with OK. For a contact that is free, the question below
      // takes No or Yes instead.
      ui.planAnswer(IDOK);
      SelectListRow(list, RowOf(list, name));
      Press(manager, ListManagerDlg::kDeleteButton);
      EXPECT_EQ(ui.boxes().back().text, "Cannot delete this item as it is referenced by this Acrefield.");
    }
    SelectListRow(list, RowOf(list, "Bo Carter"));
    // After No the row is still there and still selected, so the second press asks about the same
    // contact again.
    ui.planAnswer(IDNO);
    Press(manager, ListManagerDlg::kDeleteButton);
    ui.planAnswer(IDYES);
    Press(manager, ListManagerDlg::kDeleteButton);
    EXPECT_EQ(Column(list, 0), (QStringList{"Ann Baker", "Hill Vets"}));
  });
  ShowContactsList(nullptr, db_, 0, 0, kTextContacts, 0);
  // The inner query puts the names in order before they are joined, so the expected text does not
  // depend on the order of the rows.
  EXPECT_EQ(QueryOne("SELECT group_concat(NAME, ',') FROM (SELECT NAME FROM dbContacts ORDER BY NAME)"),
            "Ann Baker,Hill Vets");
}

// The picker is opened twice with the same preset. The first run is cancelled and must return
// nothing at all, which differs from an empty choice; the second changes ticks under two filters
// and returns what is ticked at OK.
TEST_F(ContactList, PickingLinkedContactsTicksThePresetKeepsTicksAcrossRolesAndCancelChangesNothing) {
  const RecordId ann = AddContact("Ann Baker", kContactBreeder);  // linked as owner, lacks the role
  const RecordId bo = AddContact("Bo Carter", kContactOwner);
  AddContact("Cy Dunn", kContactMilker);
  UiScript ui;
  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    // Ann is only a breeder, yet she is listed among the owners because she is in the preset.
    // Otherwise OK could drop her without the user having seen her.
    EXPECT_EQ(Column(list, 0), (QStringList{"Ann Baker", "Bo Carter"}));
    EXPECT_TRUE(list->records()->isChecked(RowOf(list, "Ann Baker")));
    EXPECT_FALSE(list->records()->isChecked(RowOf(list, "Bo Carter")));
    EXPECT_EQ(picker.windowTitle(), "Acrefield Manager - Owner(s) of Animal");
    Press(picker, ListManagerDlg::kCancelButton);
    Settle();
  });
  EXPECT_FALSE(PickLinkedContacts(nullptr, db_, {ann}, kContactOwner, kTextOwnerSOfAnimal).has_value());

  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    list->records()->setChecked(RowOf(list, "Bo Carter"), true);
    PlanNewContact(ui, "Di Evans");
    Press(picker, ListManagerDlg::kNewButton);
    // A new contact is selected but not ticked, so creating one does not link it by itself.
    const int added = RowOf(list, "Di Evans");
    EXPECT_EQ(GetSelectedListItem(list), added);
    EXPECT_FALSE(list->records()->isChecked(added));

    auto* combo = Control<QComboBox>(picker, ListManagerDlg::kFilterCombo);
    // Changing the filter fills the list anew. Bo's tick was set under the old filter and must be
    // carried over.
    combo->setCurrentIndex(0);
    Q_EMIT combo->activated(0);
    EXPECT_EQ(Column(list, 0), (QStringList{"Ann Baker", "Bo Carter", "Cy Dunn", "Di Evans"}));
    EXPECT_TRUE(list->records()->isChecked(RowOf(list, "Bo Carter")));
    list->records()->setChecked(RowOf(list, "Ann Baker"), false);
    SaveScreenshot(picker, "contacts-linked-picker");
    Press(picker, ListManagerDlg::kOkButton);
    Settle();
  });
  const auto chosen = PickLinkedContacts(nullptr, db_, {ann}, kContactOwner, kTextOwnerSOfAnimal);
  ASSERT_TRUE(chosen.has_value());
  // Ann was unticked and Di never ticked, so Bo alone is left.
  EXPECT_EQ(*chosen, std::vector<RecordId>{bo});
  // Di was created while the picker showed owners and is stored with that role, 1, although she
  // was not chosen.
  EXPECT_EQ(QueryOne("SELECT TYPE FROM dbContacts WHERE NAME = 'Di Evans'"), "1");
}

// The list is filled from the stored links, changed, and written back as links. Key 12 stands for
// the milking session in all these calls, and no such record is added, since only the link rows
// matter.
TEST_F(ContactList, AnEditorsListOfLinkedContactsIsWrittenBackAsTheLinks) {
  const RecordId ann = AddContact("Ann Baker");
  const RecordId bo = AddContact("Bo Carter");
  const RecordId cy = AddContact("Cy Dunn");
  // No contact has key 999. Its link must survive the round trip, even though there is no name to
  // show for it.
  ASSERT_TRUE(WriteContactLinks(db_, std::vector<RecordId>{bo, 999}, 12, kLinkMilking, kContactMilker));
  QDialog editor;
  new DialogLayout(&editor);
  auto* list = new RecordListView(&editor);
  (new QVBoxLayout(&editor))->addWidget(list);
  list->records()->setTextFunction(ListedRowText);
  PrepareListView(list, 1090, 2, true);
  // The comparison needs the dialog besides the two rows, so it is wrapped to supply it. It holds
  // the editor by reference and must not be used after the editor is gone.
  const auto byName = [&](const void* a, const void* b) { return ContactListCompare(a, b, &editor); };

  ASSERT_EQ(FillLinkedContactList(&editor, db_, list, byName, 1, 12, kLinkMilking, kContactMilker), 1);
  EXPECT_EQ(Column(list, 0), (QStringList{"", "Bo Carter"}));  // 999 no longer exists, its link stays
  AddContactToCheckList(&editor, db_, list, ann, 0, 1);
  AddContactToCheckList(&editor, db_, list, bo, 0, 1);  // already there: only ticked
  // Ann goes to the top of the list, above the nameless row of 999. Bo is not added a second time.
  EXPECT_EQ(Column(list, 0), (QStringList{"Ann Baker", "", "Bo Carter"}));
  EXPECT_TRUE(list->records()->isChecked(0));
  EXPECT_TRUE(list->records()->isChecked(2));
  // The name changes in the database only, so the open list still shows the old one.
  Exec(QStringLiteral("UPDATE dbContacts SET NAME = 'Bo Carter-Smith' WHERE AFID_CON = %1").arg(bo).toUtf8().constData());
  // Key 0 names no contact to add. Called this way, the function brings the stored name into the
  // list.
  AddContactToCheckList(&editor, db_, list, 0, 1, 0);
  EXPECT_EQ(Column(list, 0).last(), "Bo Carter-Smith");

  ASSERT_TRUE(WriteContactLinks(&editor, db_, list, 12, kLinkMilking, kContactMilker));
  // The links that were there keep their order and the new one follows, so the result is Bo, 999,
  // Ann although the list shows Ann first.
  EXPECT_EQ(GetLinkedContactIds(db_, 12, kLinkMilking, kContactMilker), (std::vector<RecordId>{bo, 999, ann}));
  // Ann was added without a role. Linking her as a milker gives her that role as well.
  EXPECT_EQ(Contact(ann)->TYPE, kContactMilker);

  // Filling from keys replaces the earlier rows and sorts by name: Cy is passed first but shown
  // second.
  ASSERT_EQ(FillContactListFromIds(&editor, db_, list, byName, 1, 0, {cy, ann}, 0), 1);
  EXPECT_EQ(Column(list, 0), (QStringList{"Ann Baker", "Cy Dunn"}));
}

// The options dialog reaches the contact dialogs only through the three functions in `actions`, so
// each button is pressed here with the real dialog behind it and the list of milkers is checked
// after every step.
TEST_F(ContactList, TheMilkingOptionsCreateEditAndPickTheirMilkersThroughTheContactDialogs) {
  const RecordId ann = AddContact("Ann Baker", kContactMilker);
  const RecordId bo = AddContact("Bo Carter", kContactMilker);
  MilkingSettings settings;
  settings.fromOptionsMenu = 1;
  // The setting holds the chosen milkers as keys in text form. Bo has the role but is not in it,
  // so he must not appear until he is picked.
  CopyToField(settings.milkers, QString::number(ann).toStdU16String().c_str());
  MilkerContactActions actions;
  // ContactListAdd takes a list and a further value that the options dialog does not have, so this
  // lambda passes null and 0 for them.
  actions.add = [](QWidget* parent, DbHandle database, int type) {
    return ContactListAdd(parent, database, nullptr, 0, type);
  };
  actions.edit = &EditContact;
  actions.pick = &PickLinkedContacts;
  MilkingOptionsDlg dialog(db_, settings, actions);
  dialog.show();
  auto* milkers = Control<RecordListView>(dialog, MilkingOptionsDlg::kMilkers);
  for (int id : {MilkingOptionsDlg::kAddMilker, MilkingOptionsDlg::kPickMilkers})
    EXPECT_TRUE(Control(dialog, id)->isVisibleTo(&dialog)) << id;

  UiScript ui;
  PlanNewContact(ui, "Cy Dunn");
  Press(dialog, MilkingOptionsDlg::kAddMilker);
  EXPECT_EQ(Column(milkers, 0), (QStringList{"Ann Baker", "Cy Dunn"}));
  // The role comes from the options dialog through `type`, and is stored as 32 for the new milker.
  EXPECT_EQ(QueryOne("SELECT TYPE FROM dbContacts WHERE NAME = 'Cy Dunn'"), "32");

  SelectListRow(milkers, 0);
  // Checked after a row is selected, since editing needs a milker to work on.
  EXPECT_TRUE(Control(dialog, MilkingOptionsDlg::kEditMilker)->isVisibleTo(&dialog));
  ui.planDialog([](QDialog& editor) {
    Control<QLineEdit>(editor, ContactDlg::kName)->setText("Ann Baker-Jones");
    Press(editor, ContactDlg::kOk);
  });
  Press(dialog, MilkingOptionsDlg::kEditMilker);
  EXPECT_EQ(Column(milkers, 0), (QStringList{"Ann Baker-Jones", "Cy Dunn"}));

  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    // Bo is in the picker through his role, not through the setting. Ticking him and unticking Cy
    // must replace the list behind the picker, not add to it.
    list->records()->setChecked(RowOf(list, "Bo Carter"), true);
    list->records()->setChecked(RowOf(list, "Cy Dunn"), false);
    Press(picker, ListManagerDlg::kOkButton);
    Settle();
  });
  Press(dialog, MilkingOptionsDlg::kPickMilkers);
  EXPECT_EQ(Column(milkers, 0), (QStringList{"Ann Baker-Jones", "Bo Carter"}));
  // Closing the picker without OK returns no choice, and the milkers must stay as they were.
  ui.planDialog([](QDialog& picker) { picker.reject(); });
  Press(dialog, MilkingOptionsDlg::kPickMilkers);
  EXPECT_EQ(Column(milkers, 0), (QStringList{"Ann Baker-Jones", "Bo Carter"}));
  (void)bo;
}

}  // namespace
