// Alternate names and identifiers: the editor in write and check mode, shared
// identifiers, the details pane and the Edit Animal lists.
#include "core/texts/TextUtil.h"
#include "AnimalEditingFixture.h"

#include "animals/AnimalListRows.h"
#include "animals/AnimalValueLists.h"
#include "animals/SelectAnimalsDlg.h"
#include "animals/ValueTypeLists.h"
#include "animals/AnimalValueDetails.h"
#include "animals/AnimalValueEditor.h"

#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {

// Checks how names and identifiers are stored as two records, a value and a link from it to an
// animal, and how the editor, the details list and the animal's own list change them. A test adds
// rows, loads them into a parameter block, drives a dialog with scripted answers, and then reads
// the tables with SQL. The block is also an output: after OK it carries the new keys, or zeros
// where the link was removed. Several tests reopen a dialog on the same block, so what one save
// leaves there is the input of the next.
class ValueEditorTest : public AnimalEditingTest {
 protected:
  using AnimalEditingTest::Count;
  using AnimalEditingTest::One;
  // Declaring this overload would hide the inherited ones, hence the using lines above. It lets
  // SQL joined with QByteArray::number be passed directly; the temporary string lives until the
  // call has finished.
  int Count(const QByteArray& sql) const { return AnimalEditingTest::Count(sql.constData()); }
  QString One(const QByteArray& sql) const { return AnimalEditingTest::One(sql.constData()); }
  void SetUp() override {
    AnimalEditingTest::SetUp();
    herd_ = AddCategory(u"Herd");
    for (const char16_t* name : {u"Ann", u"Bea", u"Cal"}) {
      animals_.push_back(AddAnimal(name));
      LinkCategory(animals_.back(), herd_);
    }
    // The shared flag is what separates this type from Tag below: a Litter value may link several
    // animals, a Tag value one.
    litter_ = Add<IdTypeRecord>(kTableIdTypes, [](IdTypeRecord& t) {
      CopyToField(t.NAME, u"Litter");
      t.FLAGS = kSharedIdType;
    });
    tag_ = Add<IdTypeRecord>(kTableIdTypes, [](IdTypeRecord& t) { CopyToField(t.NAME, u"Tag"); });
    barnName_ = Add<NameTypeRecord>(kTableNameTypes, [](NameTypeRecord& t) { CopyToField(t.NAME, u"Barn"); });
  }
  RecordId AddId(RecordId type, const char16_t* value) {
    return Add<IdentifierRecord>(kTableIds, [&](IdentifierRecord& v) {
      v.AFID_IDT = type;
      CopyToField(v.IDVVALUE, value);
    });
  }
  // Builds the block as if the editor were opened on an existing link. The value has to be read
  // before the type, because the type key comes out of it. Key 0 stands for a record not yet
  // saved, and reading it is expected to succeed; without a value the type falls back to Litter,
  // which a caller may then replace.
  std::unique_ptr<IdEditParams> IdParams(RecordId animal, RecordId value, RecordId link) {
    auto params = std::make_unique<IdEditParams>();
    params->animal = animal;
    EXPECT_TRUE(ReadRecordInto(db_, value, params->value, &ReadIdentifier));
    EXPECT_TRUE(ReadRecordInto(db_, link, params->link, &ReadIdXref));
    EXPECT_TRUE(ReadRecordInto(db_, value ? params->value.AFID_IDT : litter_, params->type, &ReadIdType));
    return params;
  }
  static QStringList Listed(EditValueDlg& dialog) {
    QStringList names;
    for (int row = 0; row < dialog.animals()->records()->count(); ++row)
      names << dialog.animals()->records()->recordAt<AnimalListRow>(row)->animal.NAME;
    return names;
  }
  // The text box belongs to the page inside the dialog, so it is looked up through the page's
  // layout and not through the dialog's own controls.
  static void TypeValue(EditValueDlg& dialog, const QString& text) {
    DialogLayout::Of(dialog.page())->control<QPlainTextEdit>(ValuePage::kValue)->setPlainText(text);
  }
  // Joins through the animals table and sorts by name in the inner query, so an expected text such
  // as "Ann,Bea,Cal" does not depend on the order in which the links were made.
  QString Links(RecordId value) {
    const QByteArray sql =
        "SELECT group_concat(a.NAME, ',') FROM (SELECT a.NAME FROM dbIDXref x JOIN dbAnimals a ON a.AFID_ANI = "
        "x.AFID_ANI WHERE x.AFID_IDV = " + QByteArray::number(value) + " ORDER BY a.NAME) a";
    return One(sql.constData());
  }

  RecordId herd_ = 0, litter_ = 0, tag_ = 0, barnName_ = 0;
  std::vector<RecordId> animals_;
};

TEST_F(ValueEditorTest, NewNameShowsItsAnimalAndRefusesAnEmptyValue) {
  auto params = std::make_unique<NameEditParams>();
  params->animal = animals_[0];
  EXPECT_TRUE(ReadRecordInto(db_, barnName_, params->type, &ReadNameType));
  EditValueDlg dialog(*params, db_);
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Alternate Name (New)");
  EXPECT_EQ(Listed(dialog), QStringList{"Ann"});
  EXPECT_EQ(GetSelectedListItem(dialog.animals()), 0);
  EXPECT_FALSE(Control(dialog, EditValueDlg::kAdd)->isVisibleTo(&dialog));
  UiScript ui;
  // The answer is queued before the press, because the box opens while Press is still running. An
  // empty value must leave the dialog open for another try.
  ui.planAnswer(IDOK);
  Press(dialog, EditValueDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, "Value");
  EXPECT_TRUE(dialog.isVisible());

  TypeValue(dialog, "  Daisy  ");
  Settle();
  SaveScreenshot(dialog, "alternate-name-editor");
  Press(dialog, EditValueDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  // The spaces around Daisy are gone in the table, and the joins find a row only if the value, the
  // link and Ann all fit together.
  EXPECT_EQ(One("SELECT v.NMVVALUE || '|' || a.NAME FROM dbName v JOIN dbNameXref x ON x.AFID_NMV = v.AFID_NMV "
                "JOIN dbAnimals a ON a.AFID_ANI = x.AFID_ANI"),
            "Daisy|Ann");
  // Both keys were zero when the dialog opened; the save hands them back through the block.
  EXPECT_NE(params->value.AFID_NMV, 0);
  EXPECT_NE(params->link.AFID_NMX, 0);
}

TEST_F(ValueEditorTest, SharedIdentifierLinksAreAddedAndRemovedOneByOne) {
  const RecordId value = AddId(litter_, u"L-7");
  const RecordId annLink = LinkIdentifier(animals_[0], value);
  auto params = IdParams(animals_[0], value, annLink);
  {
    EditValueDlg dialog(*params, db_);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Identifier (Edit)");
    ASSERT_TRUE(Control(dialog, EditValueDlg::kAdd)->isVisibleTo(&dialog));
    UiScript ui;
    // The selector opens inside the press on Add, so its script must be in place first. It ticks
    // every row, Ann included, to show that an animal already in the editor's list is skipped:
    // three rows result, not four.
    ui.planDialog([](QDialog& select) {
      auto& picker = static_cast<SelectAnimalsDlg&>(select);
      for (int row = 0; row < picker.list()->records()->count(); ++row) picker.list()->records()->setChecked(row, true);
      picker.accept();
    });
    Press(dialog, EditValueDlg::kAdd);
    EXPECT_EQ(Listed(dialog).size(), 3) << "Ann is not listed twice";
    Press(dialog, EditValueDlg::kOk);
    EXPECT_EQ(dialog.result(), 1);
  }
  EXPECT_EQ(Links(value), "Ann,Bea,Cal");
  // Looks for the old link key, not just for a link to Ann. A save that deleted all links and
  // inserted them again would pass the check on names but fail here.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbIDXref WHERE AFID_IDX = " + QByteArray::number(annLink)), 1)
      << "the kept link stays as it was";

  // Bea is taken off again: exactly her link goes.
  {
    // Opened on the block as the last save left it, so the animals listed here come from the links
    // now stored.
    EditValueDlg dialog(*params, db_);
    dialog.show();
    const int bea = static_cast<int>(Listed(dialog).indexOf("Bea"));
    SelectListRow(dialog.animals(), bea);
    UiScript ui;
    ui.planAnswer(IDYES);
    Press(dialog, EditValueDlg::kDelete);
    Press(dialog, EditValueDlg::kOk);
    EXPECT_EQ(dialog.result(), 1);
  }
  EXPECT_EQ(Links(value), "Ann,Cal");

  // Ann takes herself off: her link is deleted and the block says so.
  {
    EditValueDlg dialog(*params, db_);
    dialog.show();
    SelectListRow(dialog.animals(), static_cast<int>(Listed(dialog).indexOf("Ann")));
    UiScript ui;
    ui.planAnswer(IDYES);
    Press(dialog, EditValueDlg::kDelete);
    Press(dialog, EditValueDlg::kOk);
    EXPECT_EQ(dialog.result(), 1);
  }
  EXPECT_EQ(Links(value), "Cal");
  // The block was opened for Ann through her link. With that link deleted, both keys are set to
  // zero so that the caller does not go on using a row that no longer exists.
  EXPECT_EQ(params->animal, 0);
  EXPECT_EQ(params->link.AFID_IDX, 0);
}

TEST_F(ValueEditorTest, AnAnimalThatHasTheTypeAlreadyIsNotLinkedAndNothingIsWritten) {
  const RecordId value = AddId(litter_, u"L-7");
  LinkIdentifier(animals_[0], value);
  LinkIdentifier(animals_[1], AddId(litter_, u"L-8"));  // Bea has a litter number of her own
  auto params = IdParams(animals_[0], value, 0);
  // Ann is linked first in this test, which is why her link has key 1. The block was read with
  // link key 0, so the two fields are filled by hand.
  params->link.AFID_IDX = 1;  // opened on Ann's link
  params->link.AFID_IDV = value;
  // Taken after the test's own rows are in place, so any difference later comes from the dialog.
  const QString before = Snapshot();
  EditValueDlg dialog(*params, db_);
  dialog.show();
  UiScript ui;
  ui.planDialog([](QDialog& select) {
    auto& picker = static_cast<SelectAnimalsDlg&>(select);
    for (int row = 0; row < picker.list()->records()->count(); ++row) picker.list()->records()->setChecked(row, true);
    picker.accept();
  });
  Press(dialog, EditValueDlg::kAdd);
  // Changes the value as well, so that there is something to undo. Bea already has L-8 of the same
  // type, so her link is refused; neither the text L-7b nor a link for Cal may remain.
  TypeValue(dialog, "L-7b");
  ui.planAnswer(IDOK);
  Press(dialog, EditValueDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "The animal already has this type and duplicates are not allowed");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Snapshot(), before) << "the changed value was rolled back with the links";
}

TEST_F(ValueEditorTest, ANonSharedIdentifierWithTwoAnimalsIsRefusedUntilOneIsRemoved) {
  const RecordId value = AddId(tag_, u"T-1");
  const RecordId annLink = LinkIdentifier(animals_[0], value);
  // The second link is written straight to the table, since the editor would not accept it for a
  // type without the shared flag.
  LinkIdentifier(animals_[1], value);
  auto params = IdParams(animals_[0], value, annLink);
  EditValueDlg dialog(*params, db_);
  dialog.show();
  // Add is hidden for a non-shared type, so the list can shrink here but not grow.
  EXPECT_FALSE(Control(dialog, EditValueDlg::kAdd)->isVisibleTo(&dialog));
  UiScript ui;
  ui.planAnswer(IDOK);
  Press(dialog, EditValueDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "This item is a non-shared type so only one animal is allowed in the list");
  EXPECT_TRUE(dialog.isVisible());
  SelectListRow(dialog.animals(), static_cast<int>(Listed(dialog).indexOf("Bea")));
  // Delete asks for confirmation and needs its own Yes. The second OK has no answer queued, as one
  // remaining animal raises no refusal.
  ui.planAnswer(IDYES);
  Press(dialog, EditValueDlg::kDelete);
  Press(dialog, EditValueDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(Links(value), "Ann");
}

TEST_F(ValueEditorTest, AFailedInsertKeepsTheNewValueUnsavedSoASecondOkInsertsIt) {
  // Blocks the link insert and leaves the value table writable, so the save fails halfway through
  // its two records.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbIDXref BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  auto params = IdParams(animals_[0], 0, 0);
  // With no value to take a type from, IdParams chose Litter; this replaces it with the non-shared
  // Tag.
  EXPECT_TRUE(ReadRecordInto(db_, tag_, params->type, &ReadIdType));
  EditValueDlg dialog(*params, db_);
  dialog.show();
  TypeValue(dialog, "T-9");
  UiScript ui;
  ui.planAnswer(IDOK);
  Press(dialog, EditValueDlg::kOk);
  EXPECT_TRUE(dialog.isVisible());
  // The key must be back at zero along with the empty table. If it kept a number from the undone
  // insert, the next OK would try to update a row that is not there.
  EXPECT_EQ(params->value.AFID_IDV, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbID"), 0);
  Exec("DROP TRIGGER refuse");
  Press(dialog, EditValueDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  // One row after two presses: the first attempt left nothing behind and the second inserted the
  // value with its link.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbID"), 1);
  EXPECT_EQ(Links(params->value.AFID_IDV), "Ann");
}

TEST_F(ValueEditorTest, DetailsDeleteRemovesOnlyTheLinkAndTheAnimalListRemovesBoth) {
  const RecordId shared = AddId(litter_, u"L-1");
  const RecordId annShared = LinkIdentifier(animals_[0], shared);
  LinkIdentifier(animals_[1], shared);
  const RecordId own = AddId(tag_, u"T-1");
  LinkIdentifier(animals_[0], own);

  // Details pane: Ann's link to the shared identifier goes, the value stays for Bea.
  auto link = std::make_unique<IdXrefRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, annShared, *link, &ReadIdXref));
  ListNode node;
  node.kind = kRowIdLink;
  node.record = MakeRecordBlock(*link);
  InsertDetailRow(&details1_, 0, node, true);
  UiScript ui;
  ui.planAnswer(IDYES);
  EXPECT_EQ(DetailsIdDelete(nullptr, db_, &details1_), 1);
  EXPECT_EQ(details1_.records()->count(), 0);
  EXPECT_EQ(Links(shared), "Bea");
  // Both values, L-1 and T-1, are still stored; only Ann's link to L-1 has gone.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbID"), 2);

  // Edit Animal's list: Ann's own tag goes with its value.
  ui.planDialog([&](QDialog& list) {
    auto* view = Control<RecordListView>(list, 1147);
    // Waits up to five seconds for the list to fill. One row is expected because the first half of
    // the test removed Ann's link to L-1, leaving her tag.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->records()->count() == 1; }, 5000));
    SelectListRow(view, 0);
    // Queued from within the dialog's script, just before the press that asks the question.
    ui.planAnswer(IDYES);
    Press(list, 1054);
    EXPECT_EQ(view->records()->count(), 0);
    list.reject();
  });
  ShowAnimalIdsList(nullptr, db_, animals_[0]);
  // No other animal uses the tag, and here both the value and its link are deleted, unlike in the
  // details list above.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbID WHERE AFID_IDV = " + QByteArray::number(own)), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbIDXref WHERE AFID_IDV = " + QByteArray::number(own)), 0);
}

TEST_F(ValueEditorTest, CellEditsWriteAChangedValueAndReportAFailedWrite) {
  const RecordId value = AddId(tag_, u"T-1");
  auto link = std::make_unique<IdXrefRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, LinkIdentifier(animals_[0], value), *link, &ReadIdXref));
  ListNode linkNode;
  linkNode.kind = kRowIdLink;
  linkNode.record = MakeRecordBlock(*link);
  auto edited = std::make_unique<IdentifierRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, value, *edited, &ReadIdentifier));
  ListNode field;
  field.kind = kRowIdentifier;
  // The same number comes back at the end as the change bit in MODIFIED.
  field.field = 0x2;
  field.record = MakeRecordBlock(*edited);
  InsertDetailRow(&details2_, 0, field);
  const QString stamp = One("SELECT TIMESTAMP FROM dbID");
  // An unchanged value counts as success and returns 1, but the equal timestamp shows that the row
  // was not written. Zero is kept for a failed write.
  EXPECT_EQ(SaveIdCellEdits(nullptr, db_, &details2_, linkNode), 1);
  EXPECT_EQ(One("SELECT TIMESTAMP FROM dbID"), stamp) << "nothing changed, nothing written";

  // Edits the record after its row was put in the list. The saves below see the new text, so the
  // node and the row must share one record block.
  CopyToField(field.recordAs<IdentifierRecord>()->IDVVALUE, u"T-2");
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON dbID BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  UiScript ui;
  ui.planAnswer(IDOK);
  EXPECT_EQ(SaveIdCellEdits(nullptr, db_, &details2_, linkNode), 0);
  EXPECT_EQ(ui.boxes().size(), 1u);
  Exec("DROP TRIGGER refuse");
  // The failed write must not mark the edit as saved. Were the new text taken for the stored one,
  // this retry would find nothing to do and return 1 with T-1 still in the table.
  EXPECT_EQ(SaveIdCellEdits(nullptr, db_, &details2_, linkNode), 1);
  EXPECT_EQ(One("SELECT IDVVALUE || '|' || (MODIFIED & 65535) FROM dbID"), "T-2|2");
}

}  // namespace
