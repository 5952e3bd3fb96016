/*
 * Builds the four panels and turns their input into the query's criteria. Each constructor lays
 * out its controls and ends with finishSetup; after that enableControls follows the off switch
 * and, on the quantity panels, the chosen comparison. On Get Results checkAndCopy leaves the
 * criteria alone when the criterion is off, otherwise it reads the controls and either fills the
 * fields or reports a failure on the block. The unit of the milk amounts lives in the shared query
 * block, not in the panel.
 */
#include "queries/QueryProductionPanels.h"

#include "queries/QueryPanelControls.h"

#include "core/AppMessage.h"
#include "core/quantities/EggSizes.h"
#include "core/quantities/Quantity.h"
#include "core/texts/Texts.h"
#include "db/options/FarmOptions.h"
#include "ui/DialogLayout.h"
#include "ui/quantities/QuantityEdit.h"
#include "core/texts/TextNumber.h"
#include "ui/editors/DigitsValidator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shared by the milk and egg quantity panels. The order sets the places on screen: the first four
// fill the left column, the rest the right one, and the first entry is the one checked at the
// start.
constexpr QueryRadioRow kQuantityModifiers[] = {
    {kQuantityEqual, kTextEqual},
    {kQuantityNotEqual, kTextNotEqual},
    {kQuantityLess, kTextLessThan},
    {kQuantityLessOrEqual, kTextLessThanOrEqual},
    {kQuantityBetween, kTextBetween},
    {kQuantityFromTo, kTextFromTo},
    {kQuantityGreater, kTextGreaterThan},
    {kQuantityGreaterOrEqual, kTextGreaterThanOrEqual},
};
constexpr int kQuantityModifierCount = int(std::size(kQuantityModifiers));

// The place in this table is the unit number kept in UnitChoice, so the order must stay in step
// with the units: UnitChoice 3 checks Quarts.
constexpr QueryRadioRow kMilkUnits[] = {
    {kRadioMilkPoundsOunces, kTextPoundsAndOunces},
    {kRadioMilkKilograms, kTextKilograms},
    {kRadioMilkGallons, kTextGallons},
    {kRadioMilkQuarts, kTextQuarts},
    {kRadioMilkLiters, kTextLiters},
};

// These two comparisons need both ends of a range; for the others the second field is hidden and
// Quantity2 stays 0.
bool TwoAmounts(int modifier) { return modifier == kQuantityBetween || modifier == kQuantityFromTo; }

// Gives nullptr when no query block is found for the parent. The panel keeps a reference to the
// block, so the block must outlive it.
template <class Panel>
QWidget* CreateProductionPanel(QWidget* parent) {
  QueryParams* params = QueryParamsOf(parent);
  return params ? new Panel(*params, parent) : nullptr;
}

}  // namespace

// ---- Milk quantity ----

QueryMilkQuantityPanel::QueryMilkQuantityPanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipQuantity, kTextQuantity, parent) {
  // A new comparison can show or hide the second amount, so each click runs enableControls again.
  modifiers_ = MakeRadioGroup(layout_, this, kModifierGroup, kTextModifier, kQuantityModifiers,
                              kQuantityModifierCount, 2, [this](int) { enableControls(); });
  units_ = MakeRadioGroup(layout_, this, kUnitGroup, kTextType, kMilkUnits, int(std::size(kMilkUnits)),
                          1, [this](int id) { switchUnit(id); });
  // UnitChoice indexes kMilkUnits just below, so a value outside the table is first set back to
  // pounds and ounces, and the block keeps that correction.
  if (params_.UnitChoice < kUnitPoundsOunces || params_.UnitChoice > kUnitLiters) params_.UnitChoice = kUnitPoundsOunces;
  units_.button(kMilkUnits[params_.UnitChoice].id)->setChecked(true);

  auto* amount = new QGroupBox(Text(kTextAmount), this);
  layout_->registerControl(kAmountGroup, amount);
  auto* label = new QLabel(amount);
  layout_->registerControl(kLabel, label);
  label_ = label;
  auto* pairs = new QGridLayout(amount);
  pairs->addWidget(label, 0, 0);
  first_ = AddAmountPair(layout_, pairs, amount, 0, kWhole1, kSeparator1, kFraction1);
  second_ = AddAmountPair(layout_, pairs, amount, 1, kWhole2, kSeparator2, kFraction2);
  // Both pairs are prepared for the same unit, but only the first has the label; the second passes
  // nullptr for it.
  PrepareQuantityEntry(params_.UnitChoice, label, first_.whole, first_.separator, first_.fraction);
  PrepareQuantityEntry(params_.UnitChoice, nullptr, second_.whole, second_.separator, second_.fraction);
  pairs->setColumnStretch(4, 1);

  auto* row = new QHBoxLayout;
  row->addWidget(modifiers_.box);
  row->addWidget(units_.box);
  row->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(amount);
  column->addStretch(1);
  // The focus starts on the first radio button. finishSetup must stay last, since enableControls
  // uses both groups and both pairs.
  firstControl_ = modifiers_.button(kQuantityEqual);
  finishSetup();
}

void QueryMilkQuantityPanel::enableControls() {
  const bool on = !criterionOff();
  modifiers_.setEnabled(on);
  units_.setEnabled(on);
  first_.whole->setEnabled(on);
  first_.fraction->setEnabled(on);
  // The second amount needs the criterion on as well as a two-amount comparison. Hiding it does
  // not clear its text, which checkAndCopy then leaves unread.
  const bool second = on && TwoAmounts(modifiers_.checkedId(kQuantityEqual));
  for (QWidget* control : std::initializer_list<QWidget*>{second_.whole, second_.separator, second_.fraction}) {
    control->setVisible(second);
    control->setEnabled(second);
  }
}

void QueryMilkQuantityPanel::switchUnit(int radioId) {
  // Both calls must be given the unit the amounts are still in. The second pair therefore goes
  // first with its result dropped, and UnitChoice takes the new unit only from the call for the
  // first pair. Storing it earlier would tell the other call that its amount is already in the new
  // unit.
  SwitchMilkQuantityUnit(radioId, params_.UnitChoice, nullptr, second_.whole, second_.separator, second_.fraction);
  params_.UnitChoice = SwitchMilkQuantityUnit(radioId, params_.UnitChoice, label_, first_.whole, first_.separator,
                                              first_.fraction);
  first_.whole->setFocus();
  first_.whole->selectAll();
}

// Takes the decimal separator message here and passes everything else on, since QueryPanel::event
// answers the dialog's switch and shown messages.
bool QueryMilkQuantityPanel::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type() &&
      static_cast<AppMessageEvent*>(event)->number() == kMsgDecimalSeparator) {
    MoveToFraction(first_, second_);
    return true;
  }
  return QueryPanel::event(event);
}

// The block must really be a QueryBlock, as the cast is unchecked. Both amounts are read in the
// current unit, and the three quantity fields are written together at the end, so a refused input
// leaves them as they were.
void QueryMilkQuantityPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  if (criterionOff()) return;
  QueryCriteria& c = block.criteria;
  const int modifier = modifiers_.checkedId(kQuantityEqual);
  const int unit = params_.UnitChoice;
  const uint32_t first = ReadQuantity(unit, first_.whole, first_.fraction);
  uint32_t second = 0;
  if (TwoAmounts(modifier)) {
    second = ReadQuantity(unit, second_.whole, second_.fraction);
    // The comparison is made on the values read, not on the text, so two different spellings of
    // one amount count as equal.
    if (first == second) {
      block.fail(kWhole1, 0, kTextQuantity, kTextErrorQuantitiesMustNotBeThe);
      return;
    }
  }
  c.QuantityModifier = modifier;
  c.Quantity1 = first;
  c.Quantity2 = second;
}

// ---- How ----

QueryMilkHowPanel::QueryMilkHowPanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipHow, kTextHow, parent) {
  auto* group = new QGroupBox(Text(kTextHow), this);
  layout_->registerControl(kGroup, group, kAnchorFixed);
  auto* boxes = new QVBoxLayout(group);
  const auto add = [&](int id, TextId text) {
    auto* box = new QCheckBox(Text(text), group);
    layout_->registerControl(id, box);
    boxes->addWidget(box);
    return box;
  };
  hand_ = add(kHand, kTextHand);
  machine_ = add(kMachine, kTextMachine);
  unspecified_ = add(kUnspecified, kTextUnspecified);
  auto* column = new QVBoxLayout(this);
  column->addWidget(group);
  column->addStretch(1);
  firstControl_ = hand_;
  finishSetup();
}

// Nothing here depends on the other boxes, so the off switch alone decides.
void QueryMilkHowPanel::enableControls() {
  for (QCheckBox* box : {hand_, machine_, unspecified_}) box->setEnabled(!criterionOff());
}

void QueryMilkHowPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  if (criterionOff()) return;
  QueryCriteria& c = block.criteria;
  const auto ticked = [](const QCheckBox* box) { return box->isChecked() ? 1 : 0; };
  c.HowHand = ticked(hand_);
  c.HowMachine = ticked(machine_);
  c.HowUnspecified = ticked(unspecified_);
  // HowOn sums up the three flags: with only Machine ticked they are 0, 1, 0 and HowOn is set.
  // With none ticked the criterion could match nothing, so the page fails and points to the Hand
  // box.
  c.HowOn = c.HowHand || c.HowMachine || c.HowUnspecified;
  if (!c.HowOn)
    block.fail(kHand, 4, kTextHow, kTextOneOrMoreItemsMustBe);
}

// ---- Egg count ----

QueryEggQuantityPanel::QueryEggQuantityPanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipQuantity, kTextQuantity, parent) {
  modifiers_ = MakeRadioGroup(layout_, this, kModifierGroup, kTextModifier, kQuantityModifiers,
                              kQuantityModifierCount, 2, [this](int) { enableControls(); });
  auto* amount = new QGroupBox(Text(kTextAmount), this);
  layout_->registerControl(kAmountGroup, amount);
  auto* label = new QLabel(Text(kTextQuantity), amount);
  layout_->registerControl(kLabel, label);
  auto* row = new QHBoxLayout(amount);
  row->addWidget(label);
  // Builds both count fields alike and stores each through its member pointer. Length limit and
  // validator both allow four digits, so a count goes up to 9999.
  for (auto [id, member] : {std::pair{int(kCount1), &count1_}, std::pair{int(kCount2), &count2_}}) {
    auto* edit = new QLineEdit(amount);
    edit->setMaxLength(4);
    edit->setMaximumWidth(70);
    edit->setValidator(NewDigitsValidator(edit, 4));
    layout_->registerControl(id, edit);
    row->addWidget(edit);
    *member = edit;
  }
  row->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addWidget(modifiers_.box);
  column->addWidget(amount);
  column->addStretch(1);
  firstControl_ = modifiers_.button(kQuantityEqual);
  finishSetup();
}

void QueryEggQuantityPanel::enableControls() {
  const bool on = !criterionOff();
  modifiers_.setEnabled(on);
  count1_->setEnabled(on);
  // As on the milk panel, the second field shows only for a range and keeps its text while hidden.
  const bool second = on && TwoAmounts(modifiers_.checkedId(kQuantityEqual));
  count2_->setVisible(second);
  count2_->setEnabled(second);
}

void QueryEggQuantityPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  if (criterionOff()) return;
  QueryCriteria& c = block.criteria;
  const int modifier = modifiers_.checkedId(kQuantityEqual);
  const auto count = [](const QLineEdit* edit) { return static_cast<uint32_t>(DigitsFieldNumber(edit->text())); };
  const uint32_t first = count(count1_);
  uint32_t second = 0;
  // A range must run upwards. With 12 and 12 the first check refuses it at the first field; with
  // 12 and 5 the second check refuses it at the second field; 5 and 12 passes. Equal counts are
  // tested first so that they get their own message.
  if (TwoAmounts(modifier)) {
    second = count(count2_);
    if (first == second) {
      block.fail(kCount1, 0, kTextQuantity, kTextErrorQuantitiesMustNotBeThe);
      return;
    }
    if (second < first) {
      block.fail(kCount2, 0, kTextQuantity, kTextErrorQuantity2MustBeGreater);
      return;
    }
  }
  c.QuantityModifier = modifier;
  c.Quantity1 = first;
  c.Quantity2 = second;
}

// ---- Egg size ----

int QueryEggSizePanel::BoxOfCode(int code) { return code == 1 ? 1891 : 1882 + code; }

// Needs the database handle in the block, because the farm's egg settings decide how the sizes are
// worded. Each size code gets one grid row at code - 1, and the No Value box follows in the row
// after the last size.
QueryEggSizePanel::QueryEggSizePanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipSize, kTextSize, parent) {
  EggSettings settings;
  LoadEggSettings(params_.Db, settings);
  auto* group = new QGroupBox(Text(kTextSize), this);
  layout_->registerControl(kGroup, group, kAnchorFixed);
  auto* grid = new QGridLayout(group);
  for (int code = 1; code <= kEggSizeClasses; ++code) {
    // The box is worded in scheme 2 whatever the settings say, while the read-only field beside it
    // words the same code in the farm's own scheme. Both follow the farm's choice of grams.
    auto* box = new QCheckBox(EggSizeClassText(2, settings.grams, 1, code, 0), group);
    auto* name = new QLineEdit(EggSizeClassText(settings.scheme, settings.grams, settings.includeWeight, code, 0), group);
    name->setReadOnly(true);
    layout_->registerControl(BoxOfCode(code), box);
    sizeBoxes_[code - 1] = box;
    layout_->registerControl(NameOfCode(code), name, kAnchorGrowWidth);
    grid->addWidget(box, code - 1, 0);
    grid->addWidget(name, code - 1, 1);
  }
  auto* noValue = new QCheckBox(Text(kTextNoValue), group);
  layout_->registerControl(kNoValue, noValue);
  noValue_ = noValue;
  grid->addWidget(noValue, kEggSizeClasses, 0);
  auto* column = new QVBoxLayout(this);
  column->addWidget(group);
  column->addStretch(1);
  firstControl_ = sizeBoxes_[0];
  finishSetup();
}

void QueryEggSizePanel::enableControls() {
  for (QCheckBox* box : sizeBoxes_) box->setEnabled(!criterionOff());
  noValue_->setEnabled(!criterionOff());
}

void QueryEggSizePanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  if (criterionOff()) return;
  QueryCriteria& c = block.criteria;
  int n = 0;
  // Packs the ticked codes to the front in rising order: ticking sizes 2 and 5 gives EggSizes[0] =
  // 2 and EggSizes[1] = 5. Entries after the last ticked one are not written.
  for (int code = 1; code <= kEggSizeClasses; ++code)
    if (sizeBoxes_[code - 1]->isChecked()) c.EggSizes[n++] = uint16_t(code);
  c.EggSizeNoValue = noValue_->isChecked() ? 1 : 0;
  // No Value alone is a valid choice; only a panel with nothing ticked at all fails.
  if (n == 0 && !c.EggSizeNoValue)
    block.fail(BoxOfCode(1), 4, kTextSize, kTextAtLeastOneItemMustBe);
}

// The four factories differ only in the panel class; each takes the query block from the parent it
// is given.
QWidget* CreateMilkQuantityPanel(QWidget* parent) { return CreateProductionPanel<QueryMilkQuantityPanel>(parent); }
QWidget* CreateMilkHowPanel(QWidget* parent) { return CreateProductionPanel<QueryMilkHowPanel>(parent); }
QWidget* CreateEggQuantityPanel(QWidget* parent) { return CreateProductionPanel<QueryEggQuantityPanel>(parent); }
QWidget* CreateEggSizePanel(QWidget* parent) { return CreateProductionPanel<QueryEggSizePanel>(parent); }
