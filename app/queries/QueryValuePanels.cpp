/*
 * Builds two criterion panels of a query dialog, one for words to look for and one for a weight or
 * range of weights, and turns what is entered into fields of QueryCriteria. Each constructor lays
 * out its controls and registers them under their ids. After that the chosen modifier drives the
 * panel: enableControls decides which entry fields show and accept input, and checkAndCopy reads
 * the same modifier to decide which of them count. Both methods ask criterionOff first, so a
 * switched-off criterion leaves the criteria untouched. The weight panel also keeps its unit in
 * the shared QueryParams.
 */
#include "queries/QueryValuePanels.h"

#include "core/AppMessage.h"
#include "core/quantities/Quantity.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/quantities/QuantityEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr QueryRadioRow kTextModifiers[] = {
    {QueryTextPanel::kExact, kTextExactWord},
    {QueryTextPanel::kBeginsWith, kTextBeginsWithWord},
    {QueryTextPanel::kContainsAny, kTextContainsAnyWord},
    {QueryTextPanel::kContainsAll, kTextContainsAllWord},
    {QueryTextPanel::kDoesNotContain, kTextDoesNotContainWord},
};
// Indexed in step with words_, so the edit at index i is registered under the id at index i.
constexpr int kWordIds[QueryTextPanel::kWordCount] = {QueryTextPanel::kWord1, QueryTextPanel::kWord2,
                                                      QueryTextPanel::kWord3, QueryTextPanel::kWord4};

constexpr QueryRadioRow kWeightModifiers[] = {
    {QueryWeightPanel::kEqual, kTextEqual},
    {QueryWeightPanel::kNotEqual, kTextNotEqual},
    {QueryWeightPanel::kLess, kTextLessThan},
    {QueryWeightPanel::kLessOrEqual, kTextLessThanOrEqual},
    {QueryWeightPanel::kBetween, kTextBetween},
    {QueryWeightPanel::kFromTo, kTextFromTo},
    {QueryWeightPanel::kGreater, kTextGreaterThan},
    {QueryWeightPanel::kGreaterOrEqual, kTextGreaterThanOrEqual},
};
constexpr QueryRadioRow kWeightUnits[] = {
    {QueryWeightPanel::kOunces, kTextOunces},
    {QueryWeightPanel::kGrams, kTextGrams},
};

}  // namespace

// ---- Text ----

QueryTextPanel::QueryTextPanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipText, kTextComment, parent) {
  modifiers_ = MakeRadioGroup(layout_, this, kModifierGroup, kTextModifier, kTextModifiers,
                              int(std::size(kTextModifiers)), 1, [this](int) { enableControls(); });
  auto* words = new QGroupBox(Text(0, u"Text"), this);
  layout_->registerControl(kTextGroup, words);
  auto* wordColumn = new QVBoxLayout(words);
  for (int i = 0; i < kWordCount; ++i) {
    auto* edit = new QLineEdit(words);
    // The same limit of 255 as the cut in checkAndCopy, so a typed word reaches the criteria
    // whole.
    edit->setMaxLength(255);
    layout_->registerControl(kWordIds[i], edit, kAnchorGrowWidth);
    wordColumn->addWidget(edit);
    words_[i] = edit;
  }
  wordColumn->addStretch(1);
  auto* ignoreCase = new QCheckBox(Text(0, u"Ignore Case"), this);
  ignoreCase->setChecked(true);
  layout_->registerControl(kIgnoreCase, ignoreCase);
  ignoreCase_ = ignoreCase;

  auto* row = new QHBoxLayout;
  row->addWidget(modifiers_.box);
  row->addWidget(words, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(ignoreCase);
  column->addStretch(1);
  firstControl_ = modifiers_.button(kExact);
  finishSetup();
}

// A title set in the parameters takes the place of the base class's title. checkAndCopy makes the
// same choice for its message, so the two must change together.
QString QueryTextPanel::criterionTitle() const {
  if (params_.TextTitleId != 0) return Text(params_.TextTitleId, params_.TextTitle);
  return QueryPanel::criterionTitle();
}

int QueryTextPanel::checkedModifier() const {
  return modifiers_.checkedId(kExact);
}

// The first word stays visible for every modifier, and the other three show only for the two
// modifiers that take several words. Hiding a field does not clear it: words typed under Contains
// Any are there again when the user returns to it from Exact.
void QueryTextPanel::enableControls() {
  const bool on = !criterionOff();
  modifiers_.setEnabled(on);
  ignoreCase_->setEnabled(on);
  words_[0]->setEnabled(on);
  const int modifier = checkedModifier();
  const bool fourWords = modifier == kContainsAny || modifier == kContainsAll;
  for (int i = 1; i < kWordCount; ++i) {
    words_[i]->setVisible(fourWords);
    words_[i]->setEnabled(fourWords && on);
  }
}

// The words are copied first and the modifier last, after the check for missing words has passed.
// A failed check therefore leaves TextModifier and TextIgnoreCase as they were.
void QueryTextPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  QueryCriteria& c = block.criteria;
  if (criterionOff()) return;
  const int modifier = checkedModifier();
  const bool fourWords = modifier == kContainsAny || modifier == kContainsAll;
  bool anyWord = false;
  // Hidden fields may still hold text, so they must not be read: with Exact checked only words_[0]
  // is copied, even if the other three were filled in earlier.
  for (int i = 0; i < (fourWords ? 4 : 1); ++i) {
    const QString word = LeftWhole(words_[i]->text().trimmed(), 255);
    CopyToField(c.TextWords[i], reinterpret_cast<const char16_t*>(word.utf16()));
    anyWord = anyWord || !word.isEmpty();
  }
  // One filled field is enough, whichever it is: with Contains Any and just the third word
  // entered, anyWord is true and the check passes. Exact and Does Not Contain accept an empty
  // word, since neither is part of this condition.
  if (!anyWord && (modifier == kBeginsWith || fourWords)) {
    const QString title = criterionTitle();
    const int titleNumber = params_.TextTitleId != 0 ? params_.TextTitleId : kTextComment.number;
    // The TextId points into the buffer of `title`, which is why the string is a named local that
    // lives through the call.
    block.fail(kWord1, 0, TextId{titleNumber, reinterpret_cast<const char16_t*>(title.utf16())}, kTextErrorMissingInformation);
    return;
  }
  c.TextModifier = modifier;
  c.TextIgnoreCase = ignoreCase_->isChecked() ? 1 : 0;
}

// ---- Weight ----

QueryWeightPanel::QueryWeightPanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipWeight, kTextWeight, parent) {
  modifiers_ = MakeRadioGroup(layout_, this, kModifierGroup, kTextModifier, kWeightModifiers,
                              int(std::size(kWeightModifiers)), 2, [this](int) { enableControls(); });
  units_ = MakeRadioGroup(layout_, this, kUnitGroup, kTextType, kWeightUnits,
                          int(std::size(kWeightUnits)), 1, [this](int id) { switchUnit(id); });
  // Whatever value comes in, the unit is grams or ounces from here on. The radio button, the entry
  // fields and switchUnit all rely on that.
  if (params_.UnitChoice != kDecimalGrams) params_.UnitChoice = kDecimalOunces;
  units_.button(params_.UnitChoice == kDecimalGrams ? kGrams : kOunces)->setChecked(true);

  auto* amount = new QGroupBox(Text(kTextAmount), this);
  layout_->registerControl(kAmountGroup, amount);
  auto* label = new QLabel(Text(kTextWeight), amount);
  layout_->registerControl(kLabel, label);
  label_ = label;
  auto* pairs = new QGridLayout(amount);
  pairs->addWidget(label, 0, 0);
  first_ = AddAmountPair(layout_, pairs, amount, 0, kWhole1, kSeparator1, kFraction1);
  second_ = AddAmountPair(layout_, pairs, amount, 1, kWhole2, kSeparator2, kFraction2);
  // The pairs are copied in the list, but they hold pointers, so the calls prepare the real
  // controls.
  for (const AmountPair& pair : {first_, second_})
    PrepareDecimalWeightEntry(params_.UnitChoice, nullptr, pair.whole, pair.separator, pair.fraction);
  pairs->setColumnStretch(4, 1);

  auto* row = new QHBoxLayout;
  row->addWidget(modifiers_.box);
  row->addWidget(units_.box);
  row->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(amount);
  column->addStretch(1);
  firstControl_ = modifiers_.button(kEqual);
  finishSetup();
}

int QueryWeightPanel::checkedModifier() const {
  return modifiers_.checkedId(kEqual);
}

// The second weight depends on both the criterion and the modifier, so switching the criterion off
// hides it, while the first weight is just disabled and stays in view.
void QueryWeightPanel::enableControls() {
  const bool on = !criterionOff();
  modifiers_.setEnabled(on);
  units_.setEnabled(on);
  first_.whole->setEnabled(on);
  first_.fraction->setEnabled(on);
  const int modifier = checkedModifier();
  const bool second = on && (modifier == kBetween || modifier == kFromTo);
  for (QWidget* control : std::initializer_list<QWidget*>{second_.whole, second_.separator, second_.fraction}) {
    control->setVisible(second);
    control->setEnabled(second);
  }
}

// Converts both weights to the unit of the clicked radio button. Both calls need the old unit in
// params_.UnitChoice, so the second weight goes first and the new unit is stored from the last
// call. Storing it earlier would make the other pair convert from the wrong unit.
void QueryWeightPanel::switchUnit(int radioId) {
  // The unit switch converts only an enabled pair; the second weight is disabled while
  // its modifier hides it, yet it must be in the new unit when Between shows it again.
  QLineEdit* whole2 = second_.whole;
  const bool secondEnabled = whole2->isEnabled();
  whole2->setEnabled(true);
  SwitchDecimalWeightUnit(radioId, params_.UnitChoice, label_, whole2, second_.separator, second_.fraction);
  // Put back to what it was, so that a weight hidden by its modifier does not stay enabled.
  whole2->setEnabled(secondEnabled);
  params_.UnitChoice = SwitchDecimalWeightUnit(radioId, params_.UnitChoice, label_, first_.whole, first_.separator,
                                               first_.fraction);
  first_.whole->setFocus();
  first_.whole->selectAll();
}

// The decimal separator arrives as an application message, and the focus then moves to the
// fraction field of a pair. Returning true marks the event as handled; other events go to the base
// class.
bool QueryWeightPanel::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type() &&
      static_cast<AppMessageEvent*>(event)->number() == kMsgDecimalSeparator) {
    MoveToFraction(first_, second_);
    return true;
  }
  return QueryPanel::event(event);
}

// Both weights are read in the unit of the checked radio button and stored together at the end, so
// a refused entry changes none of the weight criteria.
void QueryWeightPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  if (criterionOff()) return;
  QueryCriteria& c = block.criteria;
  const int modifier = checkedModifier();
  const int unit = units_.button(kGrams)->isChecked() ? kDecimalGrams : kDecimalOunces;
  const uint32_t first = ReadDecimalWeight(unit, first_.whole, first_.fraction, first_.whole, first_.fraction);
  // Stays 0 for the modifiers that compare with one weight, whatever the hidden second pair still
  // holds.
  uint32_t second = 0;
  if (modifier == kBetween || modifier == kFromTo) {
    second = ReadDecimalWeight(unit, second_.whole, second_.fraction, second_.whole, second_.fraction);
    // Two equal weights give no range and are refused, with the first whole-number field named as
    // the one at fault. The comparison uses the weights as read, not their texts, so different
    // spellings of one weight count as equal.
    if (first == second) {
      block.fail(kWhole1, 0, kTextWeight, kTextErrorQuantitiesMustNotBeThe);
      return;
    }
  }
  c.WeightModifier = modifier;
  c.Weight1 = first;
  c.Weight2 = second;
}

namespace {
// Makes no panel when no query parameters are found for the parent, because the panels keep a
// reference to them; callers get null then.
template <class Panel>
QWidget* CreateValuePanel(QWidget* parent) {
  QueryParams* params = QueryParamsOf(parent);
  return params ? new Panel(*params, parent) : nullptr;
}
}  // namespace

QWidget* CreateTextPanel(QWidget* parent) { return CreateValuePanel<QueryTextPanel>(parent); }
QWidget* CreateWeightPanel(QWidget* parent) { return CreateValuePanel<QueryWeightPanel>(parent); }
