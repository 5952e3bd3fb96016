/*
 * Keeps one weight in whichever unit the radio buttons choose, with unit_ and enabled_ as the
 * state behind what is shown. After construction unit_ changes in setWeight alone, which checks
 * the radio button, fills the edits and lets showFields pick the visible pair. A click goes
 * through onUnitClicked, which reads the old weight back with quantity(), converts it and hands it
 * to setWeight. The typed numbers live in the edits themselves, so quantity() reads them afresh.
 */
#include "ui/quantities/WeightEntry.h"

#include "core/quantities/QuantityEntry.h"
#include "core/AppMessage.h"
#include "core/quantities/Quantity.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/quantities/NumberRow.h"
#include "ui/KeyFilters.h"
#include "ui/quantities/QuantityEdit.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

struct UnitButton {
  int id;
  TextId text;
  int unit;
};
// The order matters: the constructor fills unitButtons_ in this order and buttonOf finds the
// buttons by index, so the two weight units come first and the body scores follow in ascending
// code order.
constexpr UnitButton kUnitButtons[] = {{kWeightPoundsOunces, kTextPoundsAndOunces, kUnitPoundsOunces},
                                       {kWeightKilograms, kTextKilograms, kUnitKilograms},
                                       {1453, kTextExtremelyUnderweight, 95},
                                       {1454, kTextUnderweight, 96},
                                       {1455, kTextNormalWeight, 97},
                                       {1456, kTextOverweight, 98},
                                       {1457, kTextExtremelyOverweight, 99}};

}  // namespace

QRadioButton* WeightEntry::buttonOf(int unit) const {
  if (unit == kUnitKilograms) return unitButtons_[1];
  // Score 97 gives 2 + 97 - 95 = 4, the fifth button.
  if (IsBodyCondition(unit)) return unitButtons_[2 + unit - kExtremelyUnderweight];
  return unitButtons_[0];
}

void WeightEntry::showFields() {
  for (QRadioButton* radio : unitButtons_) radio->setEnabled(enabled_);
  const bool metric = unit_ == kUnitKilograms;
  for (QWidget* control : std::initializer_list<QWidget*>{kilograms_, separator_, grams_}) {
    control->setVisible(metric);
    control->setEnabled(metric && enabled_);
  }
  for (QWidget* control : {pounds_, ounces_}) {
    control->setVisible(!metric);
    control->setEnabled(!metric && !IsBodyCondition(unit_) && enabled_);
  }
}

WeightEntry::WeightEntry(DialogLayout* layout, QWidget* parent)
    : QGroupBox(Text(kTextBodyScore), parent), layout_(layout) {
  setObjectName(QStringLiteral("WeightEntry"));
  layout_->registerControl(kWeightGroup, this, kAnchorFixed);
  auto* grid = new QGridLayout(this);
  int row = 0;
  // The loop writes unitButtons_ without a bounds check, so the array must be exactly as long as
  // the table.
  static_assert(std::size(kUnitButtons) == std::extent_v<decltype(unitButtons_)>);
  for (const UnitButton& unit : kUnitButtons) {
    auto* radio = unitButtons_[row] = new QRadioButton(Text(unit.text), this);
    layout_->registerControl(unit.id, radio, kAnchorNone);
    grid->addWidget(radio, row / 2, row % 2);
    ++row;
    // Only a click acts; a radio checked from code changes nothing.
    connect(radio, &QAbstractButton::clicked, this, [this, code = unit.unit] { onUnitClicked(code); });
  }
  auto* amounts = new QHBoxLayout;
  auto* label = new QLabel(Text(kTextWeight), this);
  layout_->registerControl(kWeightLabel, label, kAnchorNone);
  amounts->addWidget(label);
  const auto amountEdit = [&](int id, int length) {
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(length);
    // Room for one digit more than the limit, plus 12 pixels: an edit of four digits is five zeros
    // wide.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(length + 1, u'0')) + 12);
    edit->setAlignment(Qt::AlignRight);
    layout_->registerControl(id, edit, kAnchorNone);
    return edit;
  };
  pounds_ = amountEdit(kWeightPounds, 4);
  ounces_ = amountEdit(kWeightOunces, 2);
  kilograms_ = amountEdit(kWeightKilogramsEdit, 4);
  separator_ = new QLabel(PairSeparatorText(u'.'), this);
  layout_->registerControl(kWeightSeparator, separator_, kAnchorNone);
  grams_ = amountEdit(kWeightGrams, 3);
  amounts->addWidget(NumberRow(this, {pounds_, ounces_, kilograms_, separator_, grams_}));
  amounts->addStretch(1);
  // row is 7 here and the buttons fill grid rows 0 to 3, so (7 + 1) / 2 = 4 is the first free row.
  grid->addLayout(amounts, (row + 1) / 2, 0, 1, 2);
  // A decimal point typed in the kilograms moves on to the grams.
  SubclassNumericEdit(kilograms_);
  // The handler takes nothing from the message's arguments, so the window's focus decides whether
  // the mark belongs to the kilograms. Selecting the grams lets the next digits replace them.
  layout_->onMessage(kMsgDecimalSeparator, [this](intptr_t, intptr_t) {
    QWidget* focused = window() ? window()->focusWidget() : nullptr;
    if (focused != kilograms_) return;
    grams_->setFocus();
    grams_->selectAll();
  });
}

void WeightEntry::setWeight(int unit, uint32_t amount) {
  if (unit != kUnitKilograms && !IsBodyCondition(unit)) unit = kUnitPoundsOunces;
  unit_ = unit;
  buttonOf(unit)->setChecked(true);
  ShowWeight(unit, IsBodyCondition(unit) ? 0 : amount, pounds_, ounces_, kilograms_, grams_);
  showFields();
}

void WeightEntry::setQuantity(uint32_t quantity) { setWeight(QuantityUnitOf(quantity), QuantityAmount(quantity)); }

uint32_t WeightEntry::quantity() const {
  // Before the first setWeight or click no button is checked, and the initial unit_ of 0 must not
  // pass for a choice of pounds and ounces.
  const bool chosen = std::any_of(std::begin(unitButtons_), std::end(unitButtons_),
                                  [](const QRadioButton* radio) { return radio->isChecked(); });
  if (!chosen) return 0;
  if (IsBodyCondition(unit_)) return static_cast<uint32_t>(unit_);
  return ReadWeight(unit_, pounds_, ounces_, kilograms_, grams_);
}

void WeightEntry::setEntryEnabled(bool enable) {
  enabled_ = enable;
  showFields();
}

// Qt has already checked the clicked button when this runs, but unit_ names the old unit until
// setWeight, so quantity() reads the pair the weight was typed in.
void WeightEntry::onUnitClicked(int unit) {
  // The typed weight is carried over into the new unit (ounces = grams x 0.0352739,
  // grams = ounces x 28.3495231, each rounded); from a body score the new pair shows 0.
  const uint32_t typed = IsBodyCondition(unit_) ? MakeQuantity(0, unit_) : quantity();
  const uint32_t converted = IsBodyCondition(unit) ? MakeQuantity(0, unit) : ConvertWeight(typed, unit);
  setWeight(unit, QuantityAmount(converted));
}
