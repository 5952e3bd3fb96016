/*
 * Lets the user enter a weight in pounds and ounces or in kilograms and grams, or choose one of
 * five body scores instead. Everything turns on unit_: setWeight() stores it, checks the matching
 * radio button, fills the boxes and has ShowWeightFields() show the right pair, while quantity()
 * reads the boxes back in that unit. A click on a radio button goes through onUnitClicked(), which
 * converts the old value and hands it to setWeight(). The controls are registered with the
 * DialogLayout and found there again by id.
 */
#include "ui/WeightEntry.h"

#include "core/AppMessage.h"
#include "core/Quantity.h"
#include "core/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/KeyFilters.h"
#include "ui/QuantityEdit.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

struct UnitButton {
  int id;
  TextId text;
  int unit;
};
// The order here is the order on screen, two buttons to a row. In the score rows id and unit rise
// together (1453 with 95 up to 1457 with 99), because ButtonOf() derives the id from the unit's
// distance to the first score.
constexpr UnitButton kUnitButtons[] = {{kWeightPoundsOunces, kTextPoundsAndOunces, kUnitPoundsOunces},
                                       {kWeightKilograms, kTextKilograms, kUnitKilograms},
                                       {1453, kTextExtremelyUnderweight, 95},
                                       {1454, kTextUnderweight, 96},
                                       {1455, kTextNormalWeight, 97},
                                       {1456, kTextOverweight, 98},
                                       {1457, kTextExtremelyOverweight, 99}};

QLineEdit* Edit(DialogLayout* layout, int id) { return layout->control<QLineEdit>(id); }

int ButtonOf(int unit) {
  if (unit == kUnitKilograms) return kWeightKilograms;
  if (IsBodyCondition(unit)) return kWeightScoreFirst + unit - kExtremelyUnderweight;
  return kWeightPoundsOunces;
}

}  // namespace

void ShowWeightFields(DialogLayout* layout, int unit, bool enable) {
  for (const UnitButton& button : kUnitButtons)
    if (QWidget* radio = layout->control(button.id)) radio->setEnabled(enable);
  const bool metric = unit == kUnitKilograms;
  for (int id : {kWeightKilogramsEdit, kWeightSeparator, kWeightGrams}) {
    QWidget* control = layout->control(id);
    control->setVisible(metric);
    control->setEnabled(metric && enable);
  }
  for (int id : {kWeightPounds, kWeightOunces}) {
    QWidget* control = layout->control(id);
    control->setVisible(!metric);
    // For a body score the pounds and ounces stay visible but cannot be typed in.
    control->setEnabled(!metric && !IsBodyCondition(unit) && enable);
  }
}

WeightEntry::WeightEntry(DialogLayout* layout, QWidget* parent)
    : QGroupBox(Text(kTextBodyScore), parent), layout_(layout) {
  setObjectName(QStringLiteral("WeightEntry"));
  layout_->registerControl(kWeightGroup, this, kAnchorFixed);
  auto* grid = new QGridLayout(this);
  int row = 0;
  for (const UnitButton& unit : kUnitButtons) {
    auto* radio = new QRadioButton(Text(unit.text), this);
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
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(length + 1, u'0')) + 12);
    edit->setAlignment(Qt::AlignRight);
    layout_->registerControl(id, edit, kAnchorNone);
    amounts->addWidget(edit);
    return edit;
  };
  amountEdit(kWeightPounds, 4);
  amountEdit(kWeightOunces, 2);
  QLineEdit* kilograms = amountEdit(kWeightKilogramsEdit, 4);
  auto* separator = new QLabel(QStringLiteral("."), this);
  layout_->registerControl(kWeightSeparator, separator, kAnchorNone);
  amounts->addWidget(separator);
  amountEdit(kWeightGrams, 3);
  amounts->addStretch(1);
  // Seven buttons fill grid rows 0 to 3, so (7 + 1) / 2 puts the amounts in row 4, across both
  // columns.
  grid->addLayout(amounts, (row + 1) / 2, 0, 1, 2);
  // A decimal point typed in the kilograms moves on to the grams.
  SubclassNumericEdit(kilograms);
  layout_->onMessage(kMsgDecimalSeparator, [this](intptr_t, intptr_t) {
    QWidget* focused = window() ? window()->focusWidget() : nullptr;
    if (focused != layout_->control(kWeightKilogramsEdit)) return;
    QLineEdit* grams = Edit(layout_, kWeightGrams);
    grams->setFocus();
    grams->selectAll();
  });
}

void WeightEntry::setWeight(int unit, uint32_t amount) {
  // A unit that is neither kilograms nor a body score is treated as pounds and ounces, the same
  // fallback that ButtonOf() has.
  if (unit != kUnitKilograms && !IsBodyCondition(unit)) unit = kUnitPoundsOunces;
  unit_ = unit;
  layout_->control<QRadioButton>(ButtonOf(unit))->setChecked(true);
  ShowWeight(unit, IsBodyCondition(unit) ? 0 : amount, Edit(layout_, kWeightPounds), Edit(layout_, kWeightOunces),
             Edit(layout_, kWeightKilogramsEdit), Edit(layout_, kWeightGrams));
  ShowWeightFields(layout_, unit, enabled_);
}

void WeightEntry::setQuantity(uint32_t quantity) { setWeight(QuantityUnitOf(quantity), QuantityAmount(quantity)); }

uint32_t WeightEntry::quantity() const {
  bool chosen = false;
  for (const UnitButton& button : kUnitButtons)
    chosen = chosen || layout_->control<QRadioButton>(button.id)->isChecked();
  // With no button checked the answer is 0, whatever unit_ and the boxes hold.
  if (!chosen) return 0;
  if (IsBodyCondition(unit_)) return static_cast<uint32_t>(unit_);
  return ReadWeight(unit_, Edit(layout_, kWeightPounds), Edit(layout_, kWeightOunces),
                    Edit(layout_, kWeightKilogramsEdit), Edit(layout_, kWeightGrams));
}

void WeightEntry::setEntryEnabled(bool enable) {
  // Kept as well as applied, because setWeight() sets the state of the fields anew and must not
  // enable a disabled group.
  enabled_ = enable;
  ShowWeightFields(layout_, unit_, enabled_);
}

// The clicked button is already checked here, but unit_ still names the unit the boxes were filled
// in, so quantity() must run before setWeight() replaces it. Rounding makes the round trip
// inexact: 1000 grams become 35 ounces, and 35 ounces become 992 grams.
void WeightEntry::onUnitClicked(int unit) {
  // The typed weight is carried over into the new unit (ounces = grams x 0.0352739,
  // grams = ounces x 28.3495231, each rounded); from a body score the new pair shows 0.
  const uint32_t typed = IsBodyCondition(unit_) ? MakeQuantity(0, unit_) : quantity();
  const uint32_t converted = IsBodyCondition(unit) ? MakeQuantity(0, unit) : ConvertWeight(typed, unit);
  setWeight(unit, QuantityAmount(converted));
}
