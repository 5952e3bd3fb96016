// The Eggs page of the egg editor (template 1410).
#include "production/EggEditor.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/QuantityEntry.h"
#include "core/AppMessage.h"
#include "core/quantities/EggSizes.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextNumber.h"
#include "core/texts/Texts.h"
#include "db/production/ProductionRecords.h"
#include "ui/DialogLayout.h"
#include "ui/editors/DigitsValidator.h"
#include "ui/KeyFilters.h"
#include "ui/quantities/QuantityEdit.h"
#include "ui/quantities/NumberRow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

// Notes in comboIndex the row each entry got, or -1 for one left out, so table and list agree only
// until one of them is filled again.
void FillEggSizeCombo(QComboBox* combo, EggSizeNameTable& table, int16_t selectCode, const EggSettings& settings,
                      int metric) {
  combo->clear();
  combo->addItem(QString());
  int selected = 0;
  for (EggSizeNameEntry& entry : table.entries) {
    // A size code of 0 ends the used part of the table.
    if (entry.sizeCode == 0) break;
    entry.comboIndex = -1;
    if (entry.name[0] == 0) {
      // The class name is written into the table itself, so this entry counts as named in later
      // fills until the names are rebuilt.
      if (entry.sizeCode != selectCode) continue;
      CopyToField(entry.name, EggSizeClassText(settings.scheme, metric, settings.includeWeight, entry.sizeCode, 1));
    }
    // Taken before addItem, so the count is the row the item is about to get: 1 when only the
    // empty row is there.
    entry.comboIndex = combo->count();
    combo->addItem(QString::fromUtf16(entry.name));
    if (entry.sizeCode == selectCode) selected = entry.comboIndex;
  }
  combo->setCurrentIndex(selected);
}

// build must come before showRecord, which fills the controls that build creates.
EggGeneralPage::EggGeneralPage(EggEditParams& params, DbHandle database, QWidget* parent)
    : ProductionPage(database, parent), params_(params) {
  setObjectName(QStringLiteral("EggGeneralPage"));
  build();
  showRecord();
  layout_->ready = true;
}

// Lays out rows 0 to 6 of the grid and leaves the spare height to row 7. The record's values come
// later, from showRecord.
void EggGeneralPage::build() {
  auto* grid = new QGridLayout(this);
  addDateRow(grid, 0);
  addLocationRow(grid, 1);
  const auto label = [&](int id, TextId text, int row) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget);
    grid->addWidget(widget, row, 0);
  };

  label(kQuantityLabel, kTextQuantity, 2);
  auto* quantity = new QLineEdit(this);
  // Four digits reach 9999, the limit that checkAndCopy applies; showRecord raises the length for
  // a longer stored count.
  quantity->setMaxLength(4);
  // The digits of every script, as every digits field takes them: it shows the count in
  // the region's digits, whatever the language of the machine.
  quantity->setValidator(NewDigitsValidator(quantity, 4));
  quantity->setFixedWidth(quantity->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
  layout_->registerControl(kQuantity, quantity);
  quantity_ = quantity;
  grid->addWidget(quantity, 2, 1, Qt::AlignLeft);

  label(kSizeLabel, kTextSize, 3);
  auto* size = new QComboBox(this);
  size->setMinimumContentsLength(24);
  layout_->registerControl(kSize, size);
  size_ = size;
  grid->addWidget(size, 3, 1, Qt::AlignLeft);

  auto* weightGroup = new QGroupBox(Text(kTextWeight), this);
  layout_->registerControl(kWeightGroup, weightGroup);
  auto* weightLine = new QHBoxLayout(weightGroup);
  for (auto [id, unit, text] :
       {std::tuple{int(kOunces), 0, kTextOunces}, std::tuple{int(kGrams), 1, kTextGrams}}) {
    auto* radio = new QRadioButton(Text(text), weightGroup);
    layout_->registerControl(id, radio);
    (unit == 1 ? grams_ : ounces_) = radio;
    weightLine->addWidget(radio);
    // Unlike toggled, clicked is not emitted by setChecked, so showRecord can select a button
    // without starting a unit switch. `unit` is copied because the loop's variable is gone by the
    // time of a click.
    connect(radio, &QRadioButton::clicked, this, [this, unit] { switchUnit(unit); });
  }
  weightLine->addSpacing(16);
  auto* weightLabel = new QLabel(Text(kTextWeight), weightGroup);
  auto* whole = new QLineEdit(weightGroup);
  auto* point = new QLabel(PairSeparatorText(u'.'), weightGroup);
  auto* hundredths = new QLineEdit(weightGroup);
  for (QLineEdit* edit : {whole, hundredths})
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
  whole->setAlignment(Qt::AlignRight);
  layout_->registerControl(kWeightLabel, weightLabel);
  layout_->registerControl(kWeightWhole, whole);
  layout_->registerControl(kWeightPoint, point);
  layout_->registerControl(kWeightHundredths, hundredths);
  weightWhole_ = whole;
  weightPoint_ = point;
  weightHundredths_ = hundredths;
  // closePage undoes this with RestoreKeyHandling.
  SubclassNumericEdit(whole);
  weightLine->addWidget(weightLabel);
  weightLine->addWidget(NumberRow(weightGroup, {whole, point, hundredths}));
  weightLine->addStretch(1);
  grid->addWidget(weightGroup, 4, 0, 1, 2);
  // Moves from the whole part to the fraction and selects it, so that the next digit replaces what
  // stands there. The message is ignored unless the whole part has the focus.
  layout_->onMessage(kMsgDecimalSeparator, [whole, hundredths](intptr_t, intptr_t) {
    if (!whole->hasFocus()) return;
    hundredths->setFocus();
    hundredths->selectAll();
  });

  label(kColorLabel, kTextColor, 5);
  auto* color = new QLineEdit(this);
  color->setMaxLength(255);
  layout_->registerControl(kColor, color, kAnchorGrowWidth);
  color_ = color;
  grid->addWidget(color, 5, 1);
  addCommentRow(grid, 6);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(7, 1);
}

// Shows the stored record or, for key 0, the defaults from the settings: their date, time,
// location and weight unit, a count of 1, no weight and no size.
void EggGeneralPage::showRecord() {
  const EggRecord& record = params_.record;
  const EggSettings& settings = params_.settings;
  const bool stored = record.AFID_EGG != 0;
  showDateTime(stored, record.DATE, record.TIME, settings.today, settings.now);
  fillLocations(stored ? record.AFID_LOC : settings.location);
  const auto weight = static_cast<uint32_t>(record.WEIGHT);
  // The last two decimal digits of WEIGHT carry the unit: 1 is grams, and anything else is read as
  // ounces. So 6001 is shown in grams with the value 60, and 21200 in ounces with the value 212.
  const int unit = stored ? (weight % 100 == 1 ? 1 : 0) : (settings.grams == 1 ? 1 : 0);
  params_.currentUnit = unit;
  (unit == 1 ? grams_ : ounces_)->setChecked(true);
  auto* whole = weightWhole_;
  auto* hundredths = weightHundredths_;
  // One pair of fields serves both units, so the same pair is passed in both places.
  ShowDecimalWeight(unit, stored ? weight / 100 : 0, whole, hundredths, whole, hundredths);
  PrepareDecimalWeightEntry(unit, nullptr, whole, weightPoint_, hundredths);
  // A count of more digits than can be typed is shown whole, never cut.
  const QString count = DigitsFieldText(stored ? EggCount(record) : 1);
  // Has to come before setText, which would cut 12345 to 1234 at the old length.
  quantity_->setMaxLength(std::max<int>(4, int(count.size())));
  quantity_->setText(count);
  // Remembers the stored number with its text, so that checkAndCopy can write it back unchanged as
  // long as the field is untouched.
  if (stored) keptQuantity_.keep(record.QUANTITY, {count});
  FillEggSizeCombo(size_, params_.sizeNames, stored ? record.SIZE : 0, settings, unit);
  color_->setText(QString::fromUtf16(record.COLOR));
  comment_->setText(QString::fromUtf16(record.COMMENT));
}

void EggGeneralPage::switchUnit(int unit) {
  // A click on the button already selected arrives here too, and the weight must not be converted
  // a second time.
  if (unit == params_.currentUnit) return;
  if (params_.settings.includeWeight) {
    auto* size = size_;
    // The code is read before the names and the list are rebuilt, since the row numbers belong to
    // the old list. Without weights in the names the unit does not affect them, and the list
    // stays.
    const int16_t code = EggSizeCodeOfRow(params_.sizeNames, size->currentIndex());
    FillEggSizeNames(params_.sizeNames, params_.settings, unit, 0);
    FillEggSizeCombo(size, params_.sizeNames, code, params_.settings, unit);
  }
  auto* whole = weightWhole_;
  // The conversion needs the old unit, so currentUnit is replaced only by its result.
  params_.currentUnit = SwitchDecimalWeightUnit(unit == 1 ? kRadioWeightMetric : kRadioWeightImperial,
                                                params_.currentUnit, nullptr, whole,
                                                weightPoint_,
                                                weightHundredths_);
  whole->setFocus();
  whole->selectAll();
}

// Copies the controls into the block's record, not into params_, which changes only when the
// dialog saves. The first field that fails ends the copying.
void EggGeneralPage::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<EggPageBlock&>(pageBlock);
  EggRecord& record = block.record;
  if (!readDateTime(block, record.DATE, &record.TIME) || !readLocation(block, true, &record.AFID_LOC)) return;
  const QString typed = quantity_->text().trimmed();
  bool numeric = false;
  // toUInt leaves `numeric` false for an empty text. The check below lets that through, and the
  // quantity becomes 0.
  const uint32_t quantity = AsciiDigits(typed).toUInt(&numeric);
  const auto kept = keptQuantity_.untouched({quantity_->text()});
  if (!kept && !typed.isEmpty() && (!numeric || quantity > 9999)) {
    block.fail(kQuantity, 0, kTextQuantity, kTextErrorInvalidValue);
    return;
  }
  record.QUANTITY = static_cast<int16_t>(numeric ? quantity : 0);
  // The kept number wins over the text, so an untouched stored count above 9999 passes the check
  // and is written back as it was.
  if (kept) record.QUANTITY = *kept;
  auto* size = size_;
  // Row 0, the empty entry, is a valid choice; only a list without any selection is refused.
  if (size->currentIndex() < 0) {
    block.fail(kSize, 3, kTextSize, kTextErrorMissingInformation);
    return;
  }
  record.SIZE = EggSizeCodeOfRow(params_.sizeNames, size->currentIndex());
  auto* whole = weightWhole_;
  auto* hundredths = weightHundredths_;
  // Stays 0 when neither unit button is checked. ReadDecimalWeight gets the unit as its first
  // argument, 0 for ounces and 1 for grams.
  record.WEIGHT = 0;
  if (ounces_->isChecked())
    record.WEIGHT = static_cast<int32_t>(ReadDecimalWeight(0, whole, hundredths, whole, hundredths));
  else if (grams_->isChecked())
    record.WEIGHT = static_cast<int32_t>(ReadDecimalWeight(1, whole, hundredths, whole, hundredths));
  QString maximum;
  if (!IsEggWeightInRange(static_cast<uint32_t>(record.WEIGHT), &maximum)) {
    // TextId receives a bare pointer into this string, so the string needs a name and must live
    // through the call to fail.
    const std::u16string text =
        FillPlaceholders(Text(kTextValidRangeIsTo), {QStringLiteral("0"), maximum}).toStdU16String();
    block.fail(kWeightWhole, 0, kTextWeight, TextId{0, text.c_str()});
    return;
  }
  CopyToField(record.COLOR, TrimmedText(u'B', color_->text()));
  CopyToField(record.COMMENT, enteredComment());
}

// Takes back the key handling that build installed on the whole part of the weight.
void EggGeneralPage::closePage() { RestoreKeyHandling(weightWhole_); }
