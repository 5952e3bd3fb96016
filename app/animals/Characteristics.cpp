/*
 * Edits one characteristic in a tabbed dialog and carries the result to the database and the
 * details lists. The caller's block supplies the record the page shows; on OK checkAndCopy gathers
 * the fields into a page block, from which the dialog builds the record to save. The caller's
 * block is updated only after the write succeeded, and the list functions then copy it into their
 * rows. Lengths the user left alone are remembered in keptDimensions_, so that neither a unit
 * change nor saving rounds them. In-place edits bypass the dialog and are merged column by column
 * into a freshly read record.
 */
#include "animals/Characteristics.h"

#include "animals/AnimalListRows.h"
#include "animals/AnimalEditorFrame.h"
#include "animals/AnimalEditorServices.h"
#include "details/DetailNodes.h"

#include "core/AppMessage.h"
#include "core/quantities/DimensionValue.h"
#include "core/quantities/Quantity.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/CharacteristicWrites.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/ColumnChanges.h"
#include "db/queries/Queries.h"
#include "db/records/ReferenceRecords.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DateCueBanner.h"
#include "ui/DialogLayout.h"
#include "ui/quantities/DimensionEntry.h"
#include "ui/quantities/NumberRow.h"
#include "ui/icons/Icons.h"
#include "ui/combos/ListEntryCombo.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"
#include "ui/quantities/WeightEntry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <string_view>

namespace {

constexpr char16_t kCharacteristicsModule[] = u"ACFMCharacteristics";
// Counts the closing zero: the copies use all 26, while the edits accept 25 characters.
constexpr int kCharacteristicTextCapacity = 26;

// The record has four separate columns instead of an array, so the row number is mapped to one
// here. `row` must be 0 to 3; it is not checked.
int32_t DimensionType(const CharacteristicRecord& r, int row) {
  const int32_t types[] = {r.AFID_DIM1, r.AFID_DIM2, r.AFID_DIM3, r.AFID_DIM4};
  return types[row];
}
// The column is signed but the length is handled as unsigned. The cast keeps the bits, and
// SetDimension casts back the same way.
uint32_t DimensionValueOf(const CharacteristicRecord& r, int row) {
  const int32_t values[] = {r.DIMENSION1, r.DIMENSION2, r.DIMENSION3, r.DIMENSION4};
  return static_cast<uint32_t>(values[row]);
}
// Writes type and length as a pair, so a row cannot keep the length of a type it no longer has.
// Passing 0 for both clears the row.
void SetDimension(CharacteristicRecord& r, int row, int32_t type, uint32_t value) {
  int32_t* types[] = {&r.AFID_DIM1, &r.AFID_DIM2, &r.AFID_DIM3, &r.AFID_DIM4};
  int32_t* values[] = {&r.DIMENSION1, &r.DIMENSION2, &r.DIMENSION3, &r.DIMENSION4};
  *types[row] = type;
  *values[row] = static_cast<int32_t>(value);
}

}  // namespace

// The editor uses the result as the set of columns to write, while SaveCharacteristicCellEdits
// masks it down to the one column a row edits.
int32_t CharacteristicChanges(const CharacteristicRecord& a, const CharacteristicRecord& b) {
  // The animal a characteristic belongs to is set where it is made, not edited.
  return ChangedColumns(schema_tables::kCharacteristics, b, a) & ~ColumnBit(schema_tables::kCharacteristics, u"AFID_ANI");
}

// ---- The page ----

CharacteristicPage::CharacteristicPage(const CharacteristicEditBlock& block, DbHandle database, QWidget* parent)
    : EditorPage(parent), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("CharacteristicPage"));
  const CharacteristicRecord& record = block.record;
  const bool isNew = record.AFID_CHR == 0;
  auto* grid = new QGridLayout(this);
  // Creates a label and registers it with the layout under its control number.
  const auto label = [&](int id, TextId text) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget);
    return widget;
  };
  // `length` is the number of characters that can be typed, without the closing zero, so it is one
  // less than the capacity used when the text is copied back.
  const auto lineEdit = [&](int id, int length, const char16_t* text) {
    auto* edit = new QLineEdit(QString::fromUtf16(text), this);
    edit->setMaxLength(length);
    layout_->registerControl(id, edit, kAnchorGrowWidth);
    return edit;
  };

  // Date with its calendar and calculator, comment.
  grid->addWidget(label(kDateLabel, kTextDate), 0, 0);
  date_ = lineEdit(kDate, 255, u"");
  SetDateCueBanner(date_);
  uint32_t dateFlags = kDateLongWords;
  if (IsRegionalDateDisplay()) dateFlags |= kDateNumeric;
  // An empty stored date leaves the edit empty, so the cue banner set above stays visible.
  if (record.DATE[0] != 0) date_->setText(FormatStoredDate(QString::fromUtf16(record.DATE), dateFlags));
  QToolButton* calendar = layout_->addBitmapButton(kCalendar, kBitmapCalendar, kBitmapCalendarPressed, kAnchorRight);
  layout_->setTip(kCalendar, kTextSelectTheDateFromACalendar, kTextCalendar);
  QToolButton* calculator =
      layout_->addBitmapButton(kCalculator, kBitmapCalculator, kBitmapCalculatorPressed, kAnchorRight);
  layout_->setTip(kCalculator, kTextCalculateDateByAddingOrSubtracting, kTextCalculator);
  auto* dateLine = new QHBoxLayout;
  dateLine->addWidget(date_, 1);
  dateLine->addWidget(calendar);
  dateLine->addWidget(calculator);
  grid->addLayout(dateLine, 0, 1, 1, 3);
  connect(calendar, &QToolButton::clicked, this, [this] { pickDate(false); });
  connect(calculator, &QToolButton::clicked, this, [this] { pickDate(true); });
  grid->addWidget(label(kCommentLabel, kTextComment), 1, 0);
  comment_ = lineEdit(kComment, 255, record.COMMENT);
  grid->addWidget(comment_, 1, 1, 1, 3);

  // Weight: a stored one as it is, else 0 in the locale's unit.
  weight_ = new WeightEntry(layout_, this);
  grid->addWidget(weight_, 2, 0, 1, 4);
  // A stored weight of 0 is treated like none at all: it carries no unit worth keeping, so the
  // locale picks kilograms or pounds and ounces.
  if (!isNew && record.WEIGHT != 0)
    weight_->setQuantity(static_cast<uint32_t>(record.WEIGHT));
  else
    weight_->setWeight(IsMetricLocale() ? kUnitKilograms : kUnitPoundsOunces, 0);

  // Dimensions.
  auto* dimensions = new QGroupBox(Text(kTextDimensions), this);
  layout_->registerControl(kDimensionsGroup, dimensions, kAnchorGrowWidth);
  auto* dimensionGrid = new QGridLayout(dimensions);
  auto* inches = inches_ = new QRadioButton(Text(kTextInches), dimensions);
  auto* centimetres = centimetres_ = new QRadioButton(Text(kTextCentimeters), dimensions);
  layout_->registerControl(kInches, inches);
  layout_->registerControl(kCentimeters, centimetres);
  auto* units = new QHBoxLayout;
  units->addWidget(inches);
  units->addWidget(centimetres);
  units->addStretch(1);
  dimensionGrid->addLayout(units, 0, 0, 1, 4);
  // Builds the four rows alike. The lambdas capture `row` by value, because the loop variable is
  // gone by the time a button is clicked.
  for (int row = 0; row < 4; ++row) {
    auto* type = dimensionTypes_[row] = new QComboBox(dimensions);
    type->setMinimumContentsLength(16);
    layout_->registerControl(kDimensionType[row], type, kAnchorGrowWidth);
    QToolButton* add = layout_->addBitmapButton(kDimensionNew[row], kBitmapNew, kBitmapNewPressed, kAnchorNone);
    layout_->setTip(kDimensionNew[row], kTextCreateNewItemInList, kTextNew);
    // Without an installed addListEntry service there is nothing the "+" button could open, so it
    // stays disabled.
    add->setEnabled(bool(GetAnimalEditorServices().addListEntry));
    auto* whole = dimensionWholes_[row] = new QLineEdit(dimensions);
    whole->setMaxLength(4);
    whole->setFixedWidth(whole->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    whole->setAlignment(Qt::AlignRight);
    layout_->registerControl(kDimensionWhole[row], whole);
    auto* fraction = dimensionFractions_[row] = new QComboBox(dimensions);
    fraction->setMinimumContentsLength(5);
    layout_->registerControl(kDimensionFraction[row], fraction);
    dimensionGrid->addWidget(type, row + 1, 0);
    dimensionGrid->addWidget(add, row + 1, 1);
    dimensionGrid->addWidget(NumberRow(dimensions, {whole, fraction}), row + 1, 2, 1, 2);
    FillListEntryCombo(nullptr, type, database_, DimensionType(record, row), kListDimensions, 1);
    // `activated` is sent only for a choice by the user. Filling the combo from code does not run
    // onTypeChosen, so code that does so must set the enabled state of the row itself.
    connect(type, qOverload<int>(&QComboBox::activated), this, [this, row] { onTypeChosen(row); });
    connect(add, &QToolButton::clicked, this, [this, row] { onNewType(row); });
  }
  dimensionGrid->setColumnStretch(0, 1);
  grid->addWidget(dimensions, 3, 0, 1, 4);
  // Needs the radio buttons and all four rows to exist already. Its setChecked call sends no
  // `clicked`, so it never starts a unit conversion.
  fillDimensionRows(record, isNew);
  connect(inches, &QRadioButton::clicked, this, [this] { onUnitClicked(0); });
  connect(centimetres, &QRadioButton::clicked, this, [this] { onUnitClicked(1); });

  // Colour, eye colour, coat, fibre.
  grid->addWidget(label(kColorLabel, kTextColor), 4, 0);
  color_ = lineEdit(kColor, kCharacteristicTextCapacity - 1, record.COLOR);
  grid->addWidget(color_, 4, 1);
  grid->addWidget(label(kEyeLabel, kTextEyeColor), 4, 2);
  eye_ = lineEdit(kEye, kCharacteristicTextCapacity - 1, record.EYE);
  grid->addWidget(eye_, 4, 3);
  grid->addWidget(label(kCoatLabel, kTextCoat), 5, 0);
  coat_ = lineEdit(kCoat, kCharacteristicTextCapacity - 1, record.COAT);
  grid->addWidget(coat_, 5, 1);
  grid->addWidget(label(kFiberLabel, kTextFiber), 5, 2);
  fiber_ = lineEdit(kFiber, kCharacteristicTextCapacity - 1, record.FIBER);
  grid->addWidget(fiber_, 5, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // Set last: focusFirstField does nothing until the page is complete.
  layout_->ready = true;
}

// Reads the radio button, which inside a click handler already has the new state. onUnitClicked
// therefore cannot use it to learn which unit the rows still show.
int CharacteristicPage::centimetres() const { return centimetres_->isChecked() ? 1 : 0; }

// The unit is part of the state because the same entries mean another length in the other unit:
// "12" with fraction item 0 is one length in inches and a different one in centimetres.
QStringList CharacteristicPage::dimensionState(int row, int cm) const {
  return {QString::number(cm), dimensionWholes_[row]->text(), QString::number(dimensionFractions_[row]->currentIndex())};
}

void CharacteristicPage::fillDimensionRows(const CharacteristicRecord& record, bool isNew) {
  const uint32_t v1 = DimensionValueOf(record, 0), v2 = DimensionValueOf(record, 1), v3 = DimensionValueOf(record, 2),
                 v4 = DimensionValueOf(record, 3);
  // A record with no lengths gives no hint of its unit. With four zeros in a metric locale it is
  // therefore shown as a new one would be, in centimetres.
  const bool asNew = isNew || (v1 == 0 && v2 == 0 && v3 == 0 && v4 == 0 && IsMetricLocale());
  // All rows share one unit, so a mixed record is shown in a single one. For a new record the
  // locale decides, otherwise the stored lengths do.
  const int cm = asNew ? (IsMetricLocale() ? 1 : 0) : AnyMetricDimension(v1, v2, v3, v4);
  (cm ? centimetres_ : inches_)->setChecked(true);
  for (int row = 0; row < 4; ++row) {
    const bool typed = !asNew && DimensionType(record, row) != 0;
    FillFractionCombo(wholeEdit(row), fractionCombo(row), cm, typed ? DimensionValueOf(record, row) : 0);
    // Any value remembered earlier is dropped first. The new one is kept only after
    // FillFractionCombo has run, since dimensionState reads the controls and would otherwise
    // record what they showed before.
    keptDimensions_[row].forget();
    if (typed) keptDimensions_[row].keep(DimensionValueOf(record, row), dimensionState(row, cm));
    wholeEdit(row)->setEnabled(typed);
    fractionCombo(row)->setEnabled(typed);
  }
}

// A length has meaning only with a type. Choosing the blank type empties the row and disables it;
// choosing a named one enables it and moves the focus to the whole number, leaving an entered
// length in place.
void CharacteristicPage::onTypeChosen(int row) {
  const bool named = !typeCombo(row)->currentText().trimmed().isEmpty();
  if (!named) {
    wholeEdit(row)->clear();
    fractionCombo(row)->setCurrentIndex(0);
  }
  wholeEdit(row)->setEnabled(named);
  fractionCombo(row)->setEnabled(named);
  if (named) wholeEdit(row)->setFocus();
}

void CharacteristicPage::onNewType(int row) {
  const auto& addListEntry = GetAnimalEditorServices().addListEntry;
  const RecordId added = addListEntry ? addListEntry(this, database_, kListDimensions, kTextDimensions) : 0;
  // 0 means that no entry was added, or that there is no service to add one; the combos then stay
  // as they are.
  if (added == 0) return;
  // All four combos offer the same list, so each is refilled to contain the new entry, but only
  // the row whose "+" was clicked selects it. With "+" in row 2, rows 0, 1 and 3 look up their own
  // names again.
  for (int other = 0; other < 4; ++other) {
    QComboBox* combo = typeCombo(other);
    // The other rows keep their choice, found again by name.
    RecordId keep = 0;
    if (other == row) {
      keep = added;
    } else if (!combo->currentText().isEmpty()) {
      auto entry = std::make_unique<ListEntryRecord>();
      if (FindListEntryByName(database_, Utf16Chars(combo->currentText()), kListDimensions, entry.get()))
        keep = entry->AFID_LST;
    }
    FillListEntryCombo(nullptr, combo, database_, keep, kListDimensions, 1);
  }
  // Refilling the combo does not run onTypeChosen, so the row that has just got a type is enabled
  // here.
  wholeEdit(row)->setEnabled(true);
  fractionCombo(row)->setEnabled(true);
}

// Converts all four rows to the clicked unit. Each length is read in the unit the row still shows
// and then shown again in the new one.
void CharacteristicPage::onUnitClicked(int cm) {
  // The rows hold the other unit until the conversion below: item 1 tells which.
  const bool showsCentimetres = fractionCombo(0)->count() > 1 && fractionCombo(0)->itemText(1) == QStringLiteral(".10");
  // Clicking the unit already shown must not convert again. With ".10" as item 1, a click on
  // Centimeters compares true with true and returns, while a click on Inches compares false with
  // true and goes on.
  if ((cm != 0) == showsCentimetres) return;
  for (int row = 0; row < 4; ++row) {
    const bool typed = !typeCombo(row)->currentText().trimmed().isEmpty();
    // An untouched stored length is converted from itself, not from its rounded parts,
    // and stays untouched.
    const auto kept = keptDimensions_[row].untouched(dimensionState(row, showsCentimetres ? 1 : 0));
    // Must be worked out before FillFractionCombo replaces the row's contents. A row without a
    // type gives 0, an untouched one its stored length, and any other what its two fields say in
    // the old unit.
    const uint32_t value = !typed ? 0
                           : kept ? *kept
                                  : ReadDimensionValue(wholeEdit(row), fractionCombo(row), showsCentimetres ? 1 : 0);
    FillFractionCombo(wholeEdit(row), fractionCombo(row), cm, value);
    // The stored length is kept again under what the row shows now. With the old state the row
    // would look edited at the next click or on OK, and its rounded parts would be read instead.
    if (typed && kept)
      keptDimensions_[row].keep(*kept, dimensionState(row, cm));
    else
      keptDimensions_[row].forget();
  }
}

// `text` goes in as the current entry and comes back as the chosen date. It is put into the edit
// only when the dialog reports a choice, so cancelling leaves the entry alone.
void CharacteristicPage::pickDate(bool calculator) {
  QString text = date_->text();
  const int chosen = calculator ? ShowDateCalculator(this, text) : ShowCalendar(this, text, nullptr);
  if (chosen) date_->setText(text);
}

void CharacteristicPage::focusFirstField() {
  if (layout_->ready) date_->setFocus();
}

void CharacteristicPage::checkAndCopy(PageBlock& base) {
  // Relies on the caller passing a CharacteristicPageBlock, as the dialog's accept does; the cast
  // itself checks nothing.
  auto& block = static_cast<CharacteristicPageBlock&>(base);
  if (!block.ok) return;
  CharacteristicRecord& record = block.record;
  const QString date = TrimmedText(u'B', date_->text());
  // Cleared first, so an emptied date edit is saved as no date.
  record.DATE[0] = 0;
  if (!date.isEmpty()) ParseDateText(Utf16Chars(date), record.DATE, 256);
  const auto take = [](const QLineEdit* edit, char16_t* into, int capacity) {
    CopyToBuffer(TrimmedText(u'B', edit->text()), into, capacity);
  };
  take(comment_, record.COMMENT, 256);
  record.WEIGHT = static_cast<int32_t>(weight_->quantity());
  const int cm = centimetres();
  for (int row = 0; row < 4; ++row) {
    // Clearing comes before the name test, so a row whose type is blank is stored as type 0 and
    // length 0.
    SetDimension(record, row, 0, 0);
    const QString name = typeCombo(row)->currentText().trimmed();
    if (name.isEmpty()) continue;
    auto entry = std::make_unique<ListEntryRecord>();
    if (!FindListEntryByName(database_, Utf16Chars(name), kListDimensions, entry.get())) {
      // A failed look-up is no "not found": the user is told and nothing is saved.
      ShowDbError(this, DbLastFailure(database_));
      block.fail(kDimensionType[row], 3, kTextDimensions, kTextErrorMissingInformation);
      return;
    }
    // A length left as it was shown is written back as stored: an inch value shown in
    // centimetres beside another row's is not converted.
    const auto kept = keptDimensions_[row].untouched(dimensionState(row, cm));
    // Key 0 after a successful look-up means the name is not in the list; the row then stays
    // cleared.
    if (entry->AFID_LST != 0)
      SetDimension(record, row, entry->AFID_LST,
                   kept ? *kept : ReadDimensionValue(wholeEdit(row), fractionCombo(row), cm));
  }
  take(color_, record.COLOR, kCharacteristicTextCapacity);
  take(eye_, record.EYE, kCharacteristicTextCapacity);
  take(coat_, record.COAT, kCharacteristicTextCapacity);
  take(fiber_, record.FIBER, kCharacteristicTextCapacity);
}

// ---- The editor ----

EditCharacteristicDlg::EditCharacteristicDlg(CharacteristicEditBlock& block, DbHandle database, QWidget* parent)
    : QDialog(parent), block_(block), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EditCharacteristicDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextCharacteristics) + QStringLiteral(" (") +
                 (block.record.AFID_CHR != 0 ? Text(kTextEdit) : Text(kTextNew)) + u')');
  setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
  AnimalEditorFrameShape shape;
  shape.tabsStretch = 1;
  shape.animalsStretch = 0;
  shape.animalsMinimumHeight = 60;
  shape.animalButtons = false;  // the list shows the one animal
  const AnimalEditorFrame frame = BuildAnimalEditorFrame(this, layout_, shape);
  tabs_ = frame.tabs;
  page_ = new CharacteristicPage(block, database, tabs_);
  tabs_->addTab(page_, Text(kTextCharacteristics));
  // The list is there only to show which animal is being edited. If its row cannot be read the
  // list stays empty and the editor still opens.
  if (block.animal != 0) {
    auto row = std::make_unique<AnimalListRow>();
    if (ReadAnimalListRow(database, block.animal, row.get())) {
      InsertListItem(frame.animals, 0, *row, true);
    }
  }
  layout_->setHelpTopic(QStringLiteral("::/html/AFCharacteristics.htm#Characteristics"));
  connect(frame.ok, &QPushButton::clicked, this, &EditCharacteristicDlg::accept);
  connect(frame.cancel, &QPushButton::clicked, this, &EditCharacteristicDlg::reject);
  layout_->restorePlacement(QStringLiteral("EditNmvSize"), QStringLiteral("EditNmvPos"));
  PostAppMessage(page_, kMsgPageShown, 0);
  layout_->ready = true;
}

// Checks the page, builds the record, saves it and only then closes. A failure in the check or the
// save returns early with the page in front, so the entries are still there to correct or to try
// again.
void EditCharacteristicDlg::accept() {
  auto pageBlock = std::make_unique<CharacteristicPageBlock>();
  if (!PageCheck(page_, *pageBlock)) {
    tabs_->setCurrentWidget(page_);
    PageShowError(page_, *pageBlock);
    return;
  }
  // Built on a copy: a new characteristic keeps key 0 until its insert succeeded.
  auto record = std::make_unique<CharacteristicRecord>(pageBlock->record);
  int32_t changes = 0;
  // The page fills in only what it shows, so key, animal and timestamp must come from the record
  // that was opened. They are copied before the comparison, which then sees the complete record.
  if (block_.record.AFID_CHR != 0) {
    record->AFID_CHR = block_.record.AFID_CHR;
    record->AFID_ANI = block_.record.AFID_ANI;
    CopyToField(record->TIMESTAMP, block_.record.TIMESTAMP);
    changes = CharacteristicChanges(block_.record, *record);
  } else {
    // A new record has no stored row to compare with; `changes` stays 0 and the key 0 marks it as
    // new.
    record->AFID_ANI = block_.animal;
  }
  if (!CheckDbResult(this, SaveCharacteristic(database_, *record, changes))) {
    tabs_->setCurrentWidget(page_);
    return;
  }
  // block_ refers to the caller's own block, so this is how the saved record, with its key, gets
  // back to the caller. After a cancel or a failed save the caller's record is unchanged.
  block_.record = *record;
  PageRowsWritten(page_, *pageBlock);
  PageClose(page_);
  done(1);
}

void EditCharacteristicDlg::reject() {
  auto pageBlock = std::make_unique<CharacteristicPageBlock>();
  PageMayCancel(page_, *pageBlock);
  PageClose(page_);
  done(2);
}

// Any result other than 1 is turned into 2, so callers need only compare with 1.
int RunEditCharacteristicDialog(QWidget* parent, DbHandle database, CharacteristicEditBlock& block) {
  EditCharacteristicDlg dialog(block, database, parent);
  return RunModal(dialog) == 1 ? 1 : 2;
}

// ---- The details pane ----

int AddCharacteristicForAnimal(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal) {
  // Without an animal there is nothing to attach the characteristic to, and the editor is not
  // opened.
  if (animal == 0) return 0;
  // The block's record is left at its defaults; its key 0 makes the editor treat it as new.
  auto block = std::make_unique<CharacteristicEditBlock>();
  block->animal = animal;
  if (RunEditCharacteristicDialog(window, database, *block) != 1) return 0;
  if (block->record.AFID_CHR != 0 && details1) {
    ListNode node;
    node.kind = kRowCharacteristic;
    node.record = MakeRecordBlock(block->record);
    InsertDetailRow(details1, 0, node, true);
    // Now that the list has a row it must be usable, even if it was disabled before.
    details1->setEnabled(true);
  }
  return 1;
}

int DetailsCharacteristicEdit(QWidget* window, DbHandle database, RecordListView* details1, int row, RecordId animal) {
  // Rows of other kinds hold other record types, so the kind is tested before recordAs is used. A
  // row that does not fit is passed over and still gives 1.
  ListNode* node = DetailNodeAt(details1, row);
  auto* record = node && node->kind == kRowCharacteristic ? node->recordAs<CharacteristicRecord>() : nullptr;
  if (!record) return 1;
  auto block = std::make_unique<CharacteristicEditBlock>();
  block->animal = animal;
  block->record = *record;
  // `record` points into the list's own node, so the saved values are assigned in place and only a
  // redraw is needed. The node has to stay in the list while the dialog is open.
  if (RunEditCharacteristicDialog(window, database, *block) == 1) {
    *record = block->record;
    details1->records()->refreshRow(row);
  }
  return 1;
}

int DetailsCharacteristicDelete(QWidget* window, DbHandle database, RecordListView* details1) {
  const int row = GetSelectedListItem(details1);
  // No selection is -1, for which the user is asked to select an item; row 0 is valid.
  if (row < 0) {
    ShowSelectItem(window);
    return 0;
  }
  const ListNode* node = DetailNodeAt(details1, row);
  const auto* record = node && node->kind == kRowCharacteristic ? node->recordAs<CharacteristicRecord>() : nullptr;
  if (!record || record->AFID_CHR == 0) return 0;
  if (MessageBox(window, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // The database comes first: the row leaves the list only after the delete succeeded, so after a
  // failure the list still shows what is stored.
  if (!DeleteCharacteristicRow(database, record->AFID_CHR)) {
    ReportDbError(window, database, kCharacteristicsModule, __LINE__);
    return 0;
  }
  MarkDialogChanged(window);
  details1->records()->removeRecordAt(row);
  return 1;
}

// Each row of `details2` carries its own copy of the record and, in `field`, the bit of the column
// it edits. The edits are gathered from those copies into one record and written with a single
// save.
int SaveCharacteristicCellEdits(QWidget* window, DbHandle database, RecordListView* details2, const ListNode& node) {
  const auto* shown = node.kind == kRowCharacteristic ? node.recordAs<CharacteristicRecord>() : nullptr;
  if (!shown) return 1;
  // Read afresh from the database, so the edits are compared with the stored values and not with
  // the copy in the list.
  auto stored = std::make_unique<CharacteristicRecord>();
  if (!ReadRecordInto(database, shown->AFID_CHR, *stored, &ReadCharacteristic)) {
    ShowDbError(window, DbLastFailure(database));
    return 0;
  }
  // Only the texts and the lengths are edited in place.
  constexpr const CharacteristicColumnBits& column = kCharacteristicBits;
  constexpr int32_t kDimensions[] = {column.DIMENSION1, column.DIMENSION2, column.DIMENSION3, column.DIMENSION4};
  constexpr int32_t kEditable = column.DATE | column.COMMENT | kDimensions[0] | kDimensions[1] | kDimensions[2] |
                                kDimensions[3] | column.COLOR | column.EYE | column.COAT | column.FIBER;
  int32_t changes = 0;
  for (int i = 0; details2 && i < details2->records()->count(); ++i) {
    const ListNode* field = DetailNodeAt(details2, i);
    const auto* edited =
        field && field->kind == kRowCharacteristic ? field->recordAs<CharacteristicRecord>() : nullptr;
    if (!edited || (field->field & kEditable) == 0) continue;
    // Only the row's own column counts. If the COLOR row was edited, the COMMENT in its copy may
    // be out of date; masking with the COLOR bit keeps it from overwriting the comment taken from
    // another row.
    const int32_t bit = field->field & CharacteristicChanges(*stored, *edited);
    if (bit == 0) continue;
    switch (bit) {
      case column.DATE: CopyToField(stored->DATE, edited->DATE); break;
      case column.COMMENT: CopyToField(stored->COMMENT, edited->COMMENT); break;
      case column.COLOR: CopyToField(stored->COLOR, edited->COLOR); break;
      case column.EYE: CopyToField(stored->EYE, edited->EYE); break;
      case column.COAT: CopyToField(stored->COAT, edited->COAT); break;
      case column.FIBER: CopyToField(stored->FIBER, edited->FIBER); break;
      default:
        // Finds the dimension whose bit this is and takes over its length alone; the type stays as
        // stored. An edited DIMENSION3 matches at row 2, so AFID_DIM3 is written back unchanged
        // beside the new length.
        for (int row = 0; row < 4; ++row)
          if (bit == kDimensions[row])
            SetDimension(*stored, row, DimensionType(*stored, row), DimensionValueOf(*edited, row));
        break;
    }
    changes |= bit;
  }
  // With no differences the database is not written, and this counts as success.
  if (changes == 0) return 1;
  return CheckDbResult(window, SaveCharacteristic(database, *stored, changes)) ? 1 : 0;
}
