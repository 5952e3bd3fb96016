// Name types and ID types: the save rule of the type dialog and its list texts.
#include "core/texts/TextUtil.h"
#include "AnimalEditingFixture.h"

#include "animals/ValueTypeLists.h"

#include "db/queries/Queries.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Checks the rules for saving name types and identifier types, first by calling the save function
// directly and then through the dialog. Results are read back from the tables, including the low
// 16 bits of MODIFIED, which record the fields changed by a write: 1 for the name, 2 for the
// flags. The dialog edits the record it is given, so a saved type can be passed straight on to the
// list's text and search functions.
class ValueTypesTest : public AnimalEditingTest {
 protected:
  using AnimalEditingTest::Count;
  using AnimalEditingTest::One;
  int Count(const QByteArray& sql) const { return AnimalEditingTest::Count(sql.constData()); }
  QString One(const QByteArray& sql) const { return AnimalEditingTest::One(sql.constData()); }
  RecordId AddIdType(const char16_t* name, int32_t flags = 0) {
    return Add<IdTypeRecord>(kTableIdTypes, [&](IdTypeRecord& t) {
      CopyToField(t.NAME, name);
      t.FLAGS = flags;
    });
  }
  std::unique_ptr<IdTypeRecord> IdType(RecordId key) {
    auto type = std::make_unique<IdTypeRecord>();
    EXPECT_TRUE(ReadRecordInto(db_, key, *type, &ReadIdType));
    return type;
  }
};

TEST_F(ValueTypesTest, SaveRefusesBadNamesAndWritesOnlyWhatChanged) {
  const RecordId earTag = AddIdType(u"ear tag");
  AddIdType(u"Tattoo");
  struct Case {
    const char16_t* name;
    int32_t flags;
    RecordId key;         // the type being saved (0: new)
    int result;           // 0 saved, else the name box
    const char* message;  // the box shown, "" none
  };
  // The rows run against one database, so their order counts. TATTOO clashes with Tattoo because
  // case is ignored, while Ear Tag is accepted for the key that already holds "ear tag": a type is
  // not its own duplicate.
  const Case cases[] = {
      {u"", 0, 0, 1266, "Please enter a value"},
      {u"Tag?1", 0, 0, 1266, "You cannot have a '?' in the value"},
      {u"Tag{1", 0, 0, 1266, "You cannot have a '{' in the value"},
      {u"TATTOO", 0, earTag, 1266, "This value already exists in the database"},
      {u"Tag #1", 0, 0, 0, ""},
      {u"Ear Tag", 0, earTag, 0, ""},  // a change of case only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
    UiScript ui;
    if (c.message[0]) ui.planAnswer(IDOK);
    // Existing types are read again for each row, so a refused name cannot carry over into the
    // next case.
    auto type = c.key ? IdType(c.key) : std::make_unique<IdTypeRecord>();
    EXPECT_EQ(SaveIdType(nullptr, db_, *type, c.name, c.flags), c.result);
    ASSERT_EQ(ui.boxes().size(), c.message[0] ? 1u : 0u);
    if (c.message[0]) {
      EXPECT_EQ(ui.boxes()[0].text, QString::fromLatin1(c.message));
    }
  }
  // The change bits of the last write: the name only.
  EXPECT_EQ(One("SELECT NAME || '|' || (MODIFIED & 65535) FROM dbIDType WHERE AFID_IDT = " +
                QByteArray::number(earTag)),
            "Ear Tag|1");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbIDType WHERE NAME = 'Tag #1'"), 1);
  // Ear Tag, Tattoo and Tag #1: the four refused names added no row.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbIDType"), 3);
}

TEST_F(ValueTypesTest, TickingSharedWritesOnlyTheFlagsAndTheListShowsX) {
  const RecordId litter = AddIdType(u"Litter");
  auto type = IdType(litter);
  ValueTypeDlg dialog(*type, db_);
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Identifier Type (Edit)");
  // OK without a change closes with 2, which lets a caller tell it from a real save, 1.
  Press(dialog, ValueTypeDlg::kOk);
  EXPECT_EQ(dialog.result(), 2) << "nothing changed";

  ValueTypeDlg shared(*type, db_);
  shared.show();
  Control<QCheckBox>(shared, ValueTypeDlg::kShared)->setChecked(true);
  SaveScreenshot(shared, "id-type");
  Press(shared, ValueTypeDlg::kOk);
  EXPECT_EQ(shared.result(), 1);
  // The bits are 2 and not 3, so the untouched name was not marked as changed along with the
  // flags.
  EXPECT_EQ(One("SELECT FLAGS || '|' || (MODIFIED & 65535) FROM dbIDType"), QString("%1|2").arg(kSharedIdType));
  char16_t cell[8] = {};
  IdTypeListGetText(nullptr, type.get(), 1, cell, 8);
  EXPECT_EQ(QString::fromUtf16(cell), "X");
  NameTypeRecord nameType{};
  // The buffer still holds the X from the call above, so this passes only if an empty text is
  // actually written for a name type.
  NameTypeListGetText(nullptr, &nameType, 1, cell, 8);
  EXPECT_EQ(QString::fromUtf16(cell), "");
}

TEST_F(ValueTypesTest, NewNameTypeFromTheDialogAndFind) {
  NameTypeRecord type{};
  ValueTypeDlg dialog(type, db_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Name Type (New)");
  // Name types have no shared setting, so the box is absent from the dialog and not merely hidden.
  EXPECT_EQ(Control(dialog, ValueTypeDlg::kShared), nullptr);
  Control<QLineEdit>(dialog, ValueTypeDlg::kName)->setText("  Barn Name ");
  Press(dialog, ValueTypeDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_NE(type.AFID_NMT, 0);
  // Outer spaces are trimmed, while the inner space and the capitals stay as typed.
  EXPECT_EQ(One("SELECT NAME || '|' || FLAGS FROM dbNameType"), "Barn Name|0");
  // The search ignores case and matches inside the text: "name" is found in "Barn Name". The
  // record can be searched because the dialog has put the saved name into it.
  EXPECT_EQ(NameTypeListFind(u"name", &type), 1);
  EXPECT_EQ(NameTypeListFind(u"tag", &type), 0);
}

}  // namespace
