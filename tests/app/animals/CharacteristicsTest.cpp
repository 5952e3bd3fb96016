// Characteristics: the editor's weight and dimension units, its writes, and the details
// pane's delete.
#include "core/texts/TextUtil.h"
#include "AnimalEditingFixture.h"

#include "animals/Characteristics.h"

#include "core/quantities/DimensionValue.h"
#include "core/settings/RegionalState.h"
#include "support/DialogDriving.h"
#include "support/ReadingOrder.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/quantities/WeightEntry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

namespace {

// Drives the characteristic editor by control id and compares what its controls show with what the
// database rows hold. A quantity travels as one number, the amount times 100 plus a unit code, so
// 31401 is the amount 314 in unit 1. The page tests work on a block built in memory, while the
// dialog tests press OK and read the row back with SQL. The last two tests skip the editor and
// call the details pane's delete and in-place save directly. Regional settings outlive a test, so
// SetUp keeps a copy and TearDown puts it back.
class CharacteristicsTest : public AnimalEditingTest {
 protected:
  // The base runs first because the animal and the list entry below are written to the database it
  // provides.
  void SetUp() override {
    AnimalEditingTest::SetUp();
    saved_ = CurrentRegionalState();
    animal_ = AddAnimal(u"Bess");
    // The dimension type combo offers this entry as "Length"; records point to it by key, through
    // AFID_DIM1 for the first row and AFID_DIM4 for the fourth.
    length_ = Add<ListEntryRecord>(kTableLists, [](ListEntryRecord& e) {
      CopyToField(e.NAME, u"Length");
      e.TYPE = 6;
    });
  }
  // The settings go back before the base is torn down, so a metric flag changed by SetMetric does
  // not reach the next test.
  void TearDown() override {
    SetRegionalState(saved_);
    AnimalEditingTest::TearDown();
  }
  // Changes the metric flag alone and carries the other settings over. A page picks its opening
  // units when it is built, so call this before constructing one.
  void SetMetric(int metric) {
    RegionalState state = CurrentRegionalState();
    state.metric = metric;
    SetRegionalState(state);
  }
  static QLineEdit* Edit(CharacteristicPage& page, int id) { return page.dialogLayout()->control<QLineEdit>(id); }
  // Reads a weight as shown: two line edits, pounds and ounces or kilograms and grams. Dimensions
  // need Row instead, because their fraction is a combo box.
  static std::pair<QString, QString> Pair(CharacteristicPage& page, int whole, int fraction) {
    return {Edit(page, whole)->text(), Edit(page, fraction)->text()};
  }
  // Uses click() and not setChecked(), because only a click emits the button's clicked signal as a
  // user's press would.
  static void Click(CharacteristicPage& page, int id) { page.dialogLayout()->control<QRadioButton>(id)->click(); }
  // Rows count from 0, so row 3 shows DIMENSION4.
  static std::pair<QString, QString> Row(CharacteristicPage& page, int row) {
    return {Edit(page, CharacteristicPage::kDimensionWhole[row])->text(),
            page.dialogLayout()->control<QComboBox>(CharacteristicPage::kDimensionFraction[row])->currentText()};
  }

  RegionalState saved_;
  RecordId animal_ = 0;
  RecordId length_ = 0;
};

TEST_F(CharacteristicsTest, WeightUnitsConvertWhatIsTyped) {
  struct Case {
    int unit;  // what the page opens with
    // Counted in the smaller unit of the pair: grams for kilograms, ounces for pounds.
    uint32_t amount;
    int click;
    int whole, fraction;  // the pair shown afterwards
    const char* shown[2];
  };
  // Conversions round to the nearest gram or ounce. 1500 g is 52.9 oz, so 53 oz, shown as 3 lb 5
  // oz; 53 oz is 1502.5 g, shown as 1 kg 503 g. The way back therefore need not give the first
  // number. The rows with units 97 and 98 start from a body score, which has no amount to convert,
  // so the entry begins at zero.
  const Case cases[] = {
      {kUnitKilograms, 1500, kWeightPoundsOunces, kWeightPounds, kWeightOunces, {"3", "5"}},
      {kUnitPoundsOunces, 53, kWeightKilograms, kWeightKilogramsEdit, kWeightGrams, {"1", "503"}},
      {kUnitPoundsOunces, 17, kWeightKilograms, kWeightKilogramsEdit, kWeightGrams, {"0", "482"}},
      {kUnitKilograms, 1000, kWeightPoundsOunces, kWeightPounds, kWeightOunces, {"2", "3"}},
      {97, 0, kWeightPoundsOunces, kWeightPounds, kWeightOunces, {"0", "0"}},
      {98, 0, kWeightKilograms, kWeightKilogramsEdit, kWeightGrams, {"0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    CharacteristicEditBlock block;
    block.animal = animal_;
    // A key other than 0 marks a stored record, so the page opens in the record's own unit and not
    // in the locale's.
    block.record.AFID_CHR = 1;
    block.record.WEIGHT = static_cast<int32_t>(MakeQuantity(c.amount, c.unit));
    CharacteristicPage page(block, db_, nullptr);
    Click(page, c.click);
    EXPECT_EQ(Pair(page, c.whole, c.fraction), std::make_pair(QString(c.shown[0]), QString(c.shown[1])));
  }
  // A body score is stored as its code and disables the entry.
  CharacteristicEditBlock block;
  CharacteristicPage page(block, db_, nullptr);
  Click(page, kWeightScoreFirst + 2);
  // The third score button leaves an amount of 0 and the code 97, and 0 * 100 + 97 is 97.
  EXPECT_EQ(page.weightEntry()->quantity(), 97u);
  EXPECT_FALSE(Edit(page, kWeightPounds)->isEnabled());
}

TEST_F(CharacteristicsTest, RightToLeftWeightsAndLengthsStillReadLeftToRight) {
  // Must exist before the page is built, so that the page takes on the right-to-left direction;
  // the assertion below confirms that it did.
  const RightToLeftApplication rightToLeft;
  CharacteristicEditBlock block;
  block.record.AFID_CHR = 1;
  block.record.WEIGHT = static_cast<int32_t>(MakeQuantity(1500, kUnitKilograms));
  block.record.AFID_DIM1 = length_;
  block.record.DIMENSION1 = static_cast<int32_t>(MakeQuantity(314, 1));
  CharacteristicPage page(block, db_, nullptr);
  // The positions compared below mean something only once the page is shown and laid out.
  page.show();
  ASSERT_EQ(page.layoutDirection(), Qt::RightToLeft);
  DialogLayout* layout = page.dialogLayout();
  const struct {
    const char* what;
    std::vector<int> parts;  // whole part first
    const char* reads;
  } rows[] = {{"weight", {kWeightKilogramsEdit, kWeightSeparator, kWeightGrams}, "1.500"},
              {"length", {CharacteristicPage::kDimensionWhole[0], CharacteristicPage::kDimensionFraction[0]}, "31.40"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<QWidget*> parts;
    for (int id : row.parts) parts.push_back(layout->control(id));
    // Mirroring would put the whole part to the right of its fraction. Global coordinates are
    // compared because the parts need not share a parent widget.
    EXPECT_LT(parts.front()->mapToGlobal(QPoint(0, 0)).x(), parts.back()->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_EQ(TextReadLeftToRight(parts), row.reads);
  }
}

TEST_F(CharacteristicsTest, DimensionsSwitchUnitsRowByRow) {
  struct Case {
    uint32_t stored;
    int click;
    const char* shown[2];
  };
  // Centimetre lengths are stored in tenths and inch lengths in sixteenths. 314 is 31.4 cm, or
  // 12.36 in, which is nearest to 198 sixteenths: 12 and 6/16, shown as 12 3/8. In the same way
  // 100 is 10 cm, or 62.99 sixteenths, so 63: 3 15/16.
  const Case cases[] = {
      {MakeQuantity(314, 1), CharacteristicPage::kInches, {"12", "3/8"}},
      {MakeQuantity(12 * 16 + 6, 0), CharacteristicPage::kCentimeters, {"31", ".40"}},
      {MakeQuantity(100, 1), CharacteristicPage::kInches, {"3", "15/16"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    CharacteristicEditBlock block;
    block.record.AFID_CHR = 1;
    block.record.AFID_DIM1 = length_;
    block.record.DIMENSION1 = static_cast<int32_t>(c.stored);
    CharacteristicPage page(block, db_, nullptr);
    EXPECT_FALSE(Edit(page, CharacteristicPage::kDimensionWhole[1])->isEnabled()) << "a row without a type";
    Click(page, c.click);
    EXPECT_EQ(Row(page, 0), std::make_pair(QString(c.shown[0]), QString(c.shown[1])));
  }
  // There and back: 31.4 cm, 12 3/8 in, 31.4 cm.
  CharacteristicEditBlock block;
  block.record.AFID_CHR = 1;
  block.record.AFID_DIM4 = length_;
  block.record.DIMENSION4 = static_cast<int32_t>(MakeQuantity(314, 1));
  CharacteristicPage page(block, db_, nullptr);
  EXPECT_EQ(page.centimetres(), 1) << "the only dimension is in centimetres";
  EXPECT_EQ(Row(page, 3), std::make_pair(QString("31"), QString(".40")));
  Click(page, CharacteristicPage::kInches);
  Click(page, CharacteristicPage::kCentimeters);
  // Holds although 12 3/8 in is 31.43 cm, since tenths of a centimetre round that back to 31.4.
  EXPECT_EQ(Row(page, 3), std::make_pair(QString("31"), QString(".40")));
}

// A record with one length in inches and one in centimetres opens in centimetres; an
// edit of another field, with the units switched or not, writes each untouched length
// back as stored, not converted (10 1/16 in is shown as 25.60 cm).
TEST_F(CharacteristicsTest, AnUntouchedLengthIsWrittenBackInItsOwnUnit) {
  struct Case {
    uint32_t inches;
    std::vector<int> clicks;
  };
  // The cases leave the units alone, switch them there and back, and stop in inches. In the last
  // one it is the centimetre length that is on show converted when OK is pressed, and it too must
  // keep its unit.
  const Case cases[] = {
      {MakeQuantity(10 * 16 + 1, kDimensionInches), {}},
      {MakeQuantity(3 * 16 + 15, kDimensionInches), {CharacteristicPage::kInches, CharacteristicPage::kCentimeters}},
      {MakeQuantity(7 * 16 + 5, kDimensionInches), {CharacteristicPage::kInches}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inches);
    const RecordId key = Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& r) {
      r.AFID_ANI = animal_;
      r.AFID_DIM1 = length_;
      r.DIMENSION1 = static_cast<int32_t>(c.inches);
      r.AFID_DIM2 = length_;
      r.DIMENSION2 = static_cast<int32_t>(MakeQuantity(314, kDimensionCentimetres));
    });
    // The dialog works on this block by reference, so the block is declared first and outlives it.
    auto block = std::make_unique<CharacteristicEditBlock>();
    block->animal = animal_;
    ASSERT_TRUE(ReadRecordInto(db_, key, block->record, &ReadCharacteristic));
    EditCharacteristicDlg dialog(*block, db_);
    dialog.show();
    CharacteristicPage& page = *dialog.page();
    EXPECT_EQ(page.centimetres(), 1);
    for (int click : c.clicks) Click(page, click);
    // Gives OK a real change to write; without one the row would not be touched and the check
    // below would prove nothing about the lengths.
    Edit(page, CharacteristicPage::kComment)->setText("Measured");
    Press(dialog, EditCharacteristicDlg::kOk);
    EXPECT_EQ(dialog.result(), 1);
    // Selects by key because the rows of earlier cases are still in the table. For the first case
    // the inch length is 161 sixteenths and must read 16100; a converted one would read 25601.
    EXPECT_EQ(One(QStringLiteral("SELECT DIMENSION1 || '|' || DIMENSION2 || '|' || COMMENT FROM dbCharacteristics "
                                 "WHERE AFID_CHR = %1")
                      .arg(key)
                      .toUtf8()
                      .constData()),
              QString("%1|31401|Measured").arg(c.inches));
  }
}

TEST_F(CharacteristicsTest, ANewCharacteristicOpensInTheLocalesUnitsAndIsWrittenOnce) {
  // Neither the key nor the weight is set in this block, so the units can come only from the
  // metric flag.
  for (int metric : {0, 1}) {
    SetMetric(metric);
    CharacteristicEditBlock block;
    CharacteristicPage page(block, db_, nullptr);
    EXPECT_EQ(page.weightEntry()->unit(), metric ? kUnitKilograms : kUnitPoundsOunces);
    EXPECT_EQ(page.centimetres(), metric);
    for (int row = 0; row < 4; ++row) EXPECT_FALSE(Edit(page, CharacteristicPage::kDimensionWhole[row])->isEnabled());
  }
  SetMetric(1);
  auto block = std::make_unique<CharacteristicEditBlock>();
  block->animal = animal_;
  EditCharacteristicDlg dialog(*block, db_);
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Characteristics (New)");
  CharacteristicPage& page = *dialog.page();
  // The blanks around the word are there to be trimmed: the row must hold "Shorn".
  Edit(page, CharacteristicPage::kComment)->setText("  Shorn  ");
  Edit(page, kWeightKilogramsEdit)->setText("3");
  Edit(page, kWeightGrams)->setText("025");
  auto* type = page.dialogLayout()->control<QComboBox>(CharacteristicPage::kDimensionType[0]);
  type->setCurrentIndex(type->findText("Length"));
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent by
  // hand to let the page react to the new type.
  Q_EMIT type->activated(type->currentIndex());
  Edit(page, CharacteristicPage::kDimensionWhole[0])->setText("31");
  // Entry 4 of the fraction list is .40, which with the whole part 31 makes 314 tenths.
  page.dialogLayout()->control<QComboBox>(CharacteristicPage::kDimensionFraction[0])->setCurrentIndex(4);
  Edit(page, CharacteristicPage::kColor)->setText("Roan");
  Settle();
  SaveScreenshot(dialog, "characteristics-editor");
  Press(dialog, EditCharacteristicDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_NE(block->record.AFID_CHR, 0);
  // 3 kg and 025 g are 3025 g, stored as 302501 with the kilogram code 1; 31.40 cm is stored as
  // 31401.
  EXPECT_EQ(One("SELECT AFID_ANI || '|' || COMMENT || '|' || WEIGHT || '|' || AFID_DIM1 || '|' || DIMENSION1 || '|' || "
                "COLOR FROM dbCharacteristics"),
            QString("%1|Shorn|302501|%2|31401|Roan").arg(animal_).arg(length_));

  // OK without a change writes nothing and still ends with OK.
  const QString stamp = One("SELECT TIMESTAMP FROM dbCharacteristics");
  const QString before = One("SELECT MODIFIED FROM dbCharacteristics");
  // The first save left the new key in the block, so this dialog opens the stored row and not
  // another new one.
  EditCharacteristicDlg again(*block, db_);
  again.show();
  Press(again, EditCharacteristicDlg::kOk);
  EXPECT_EQ(again.result(), 1);
  EXPECT_EQ(One("SELECT MODIFIED FROM dbCharacteristics"), before);
  EXPECT_EQ(One("SELECT TIMESTAMP FROM dbCharacteristics"), stamp);
}

TEST_F(CharacteristicsTest, AFailedWriteKeepsTheEditorOpenAndTheKeyUntilItIsWritten) {
  // The trigger makes SQLite refuse the insert, which stands in for a write that fails.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbCharacteristics BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  auto block = std::make_unique<CharacteristicEditBlock>();
  block->animal = animal_;
  EditCharacteristicDlg dialog(*block, db_);
  dialog.show();
  UiScript ui;
  // The error box is answered from this plan while Press is still running, so the answer has to be
  // queued beforehand.
  ui.planAnswer(IDOK);
  Press(dialog, EditCharacteristicDlg::kOk);
  EXPECT_TRUE(dialog.isVisible());
  // The key must stay 0 after the failure. With a key set, the next OK would take the record for a
  // stored one and look for a row that was never inserted.
  EXPECT_EQ(block->record.AFID_CHR, 0);
  Exec("DROP TRIGGER refuse");
  Press(dialog, EditCharacteristicDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbCharacteristics"), 1);
}

TEST_F(CharacteristicsTest, DeletingFromTheDetailsPaneAsksOnce) {
  const RecordId key = Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) {
    c.AFID_ANI = animal_;
    CopyToField(c.COMMENT, u"Shorn");
  });
  auto record = std::make_unique<CharacteristicRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, key, *record, &ReadCharacteristic));
  ListNode node;
  node.kind = kRowCharacteristic;
  node.record = MakeRecordBlock(*record);
  // The delete works on the pane's row, so the stored record is put there first.
  InsertDetailRow(&details1_, 0, node, true);
  UiScript ui;
  // Answering No must answer 0 and leave both the pane's row and the database row in place.
  ui.planAnswer(IDNO);
  EXPECT_EQ(DetailsCharacteristicDelete(nullptr, db_, &details1_), 0);
  EXPECT_EQ(details1_.records()->count(), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbCharacteristics"), 1);
  ui.planAnswer(IDYES);
  EXPECT_EQ(DetailsCharacteristicDelete(nullptr, db_, &details1_), 1);
  // Two deletes were tried, so two boxes in total means one question per attempt.
  EXPECT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(details1_.records()->count(), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbCharacteristics"), 0);
}

TEST_F(CharacteristicsTest, InPlaceEditsWriteTheChangedFieldsAndAFailedWriteAnswersZero) {
  const RecordId key = Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) {
    c.AFID_ANI = animal_;
    CopyToField(c.COLOR, u"Roan");
    c.AFID_DIM1 = length_;
    c.DIMENSION1 = static_cast<int32_t>(MakeQuantity(314, 1));
  });
  auto record = std::make_unique<CharacteristicRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, key, *record, &ReadCharacteristic));
  // Holds the values as they were read; the save compares the pane's rows with this record to find
  // what has changed.
  ListNode first;
  first.kind = kRowCharacteristic;
  first.record = MakeRecordBlock(*record);
  // A separate block from the one in first. The two field rows share it, so an edit made through
  // shown further down is seen by both.
  auto shown = MakeRecordBlock(*record);
  // Gives each editable field its own row, marked with its bit. The same two bits must turn up in
  // MODIFIED after the save.
  for (int32_t bit : {0x1000, 0x20}) {
    ListNode field;
    field.kind = kRowCharacteristic;
    field.field = bit;
    field.record = shown;
    InsertDetailRow(&details2_, details2_.records()->count(), field);
  }
  EXPECT_EQ(SaveCharacteristicCellEdits(nullptr, db_, &details2_, first), 1);
  // The low 16 bits of MODIFIED collect the bits of changed fields, so zero means that no field
  // was saved.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbCharacteristics WHERE (MODIFIED & 65535) <> 0"), 0) << "nothing written";

  CopyToField(shown->value.COLOR, u"Bay");
  shown->value.DIMENSION1 = static_cast<int32_t>(MakeQuantity(320, 1));
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON dbCharacteristics BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  UiScript ui;
  ui.planAnswer(IDOK);
  // The failure is reported in one box and answered with 0. Neither first nor the pane's rows are
  // changed here, so the same call can simply be repeated.
  EXPECT_EQ(SaveCharacteristicCellEdits(nullptr, db_, &details2_, first), 0);
  EXPECT_EQ(ui.boxes().size(), 1u);
  Exec("DROP TRIGGER refuse");
  EXPECT_EQ(SaveCharacteristicCellEdits(nullptr, db_, &details2_, first), 1);
  // Both edits arrive in one save: 320 tenths of a centimetre is stored as 32001, and 0x1000 |
  // 0x20 is 4128.
  EXPECT_EQ(One("SELECT COLOR || '|' || DIMENSION1 || '|' || (MODIFIED & 65535) FROM dbCharacteristics"),
            QString("Bay|32001|%1").arg(0x1000 | 0x20));
}

}  // namespace
