#include "queries/QueryValuePanels.h"

#include "core/AppMessage.h"
#include "core/Quantity.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/KeyFilters.h"
#include "ui/QuantityEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

QGroupBox* MakeRadioGroup(DialogLayout* layout, QWidget* parent, int groupId, int titleNumber, const char16_t* title,
                          const QueryRadioRow* rows, int count, int columns, const std::function<void(int)>& clicked) {
  auto* box = new QGroupBox(Text(titleNumber, title), parent);
  layout->registerControl(groupId, box, kAnchorFixed);
  auto* grid = new QGridLayout(box);
  auto* group = new QButtonGroup(box);
  const int perColumn = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    auto* radio = new QRadioButton(Text(rows[i].textNumber, rows[i].text), box);
    layout->registerControl(rows[i].id, radio);
    group->addButton(radio, rows[i].id);
    grid->addWidget(radio, i % perColumn, i / perColumn);
  }
  if (count > 0) layout->control<QRadioButton>(rows[0].id)->setChecked(true);
  if (clicked) QObject::connect(group, &QButtonGroup::idClicked, box, clicked);
  return box;
}

int CheckedRadio(const DialogLayout* layout, const QueryRadioRow* rows, int count, int fallback) {
  for (int i = 0; i < count; ++i)
    if (auto* radio = layout->control<QRadioButton>(rows[i].id); radio && radio->isChecked()) return rows[i].id;
  return fallback;
}

void AddAmountPair(DialogLayout* layout, QGridLayout* grid, QWidget* parent, int row, int wholeId, int separatorId,
                   int fractionId) {
  auto* whole = new QLineEdit(parent);
  auto* separator = new QLabel(QStringLiteral("."), parent);
  auto* fraction = new QLineEdit(parent);
  for (QLineEdit* e : {whole, fraction}) e->setMaximumWidth(70);
  layout->registerControl(wholeId, whole);
  layout->registerControl(separatorId, separator);
  layout->registerControl(fractionId, fraction);
  SubclassNumericEdit(whole);
  grid->addWidget(whole, row, 1);
  grid->addWidget(separator, row, 2);
  grid->addWidget(fraction, row, 3);
}

void MoveToFraction(const DialogLayout* layout, int whole2Id, int fraction1Id, int fraction2Id) {
  const bool second = QApplication::focusWidget() == layout->control(whole2Id);
  auto* fraction = layout->control<QLineEdit>(second ? fraction2Id : fraction1Id);
  fraction->setFocus();
  fraction->selectAll();
}

namespace {

constexpr QueryRadioRow kTextModifiers[] = {
    {QueryTextPanel::kExact, kTextExactWord.number, kTextExactWord.text},
    {QueryTextPanel::kBeginsWith, kTextBeginsWithWord.number, kTextBeginsWithWord.text},
    {QueryTextPanel::kContainsAny, kTextContainsAnyWord.number, kTextContainsAnyWord.text},
    {QueryTextPanel::kContainsAll, kTextContainsAllWord.number, kTextContainsAllWord.text},
    {QueryTextPanel::kDoesNotContain, kTextDoesNotContainWord.number, kTextDoesNotContainWord.text},
};
constexpr int kWordIds[] = {QueryTextPanel::kWord1, QueryTextPanel::kWord2, QueryTextPanel::kWord3,
                            QueryTextPanel::kWord4};

constexpr QueryRadioRow kWeightModifiers[] = {
    {QueryWeightPanel::kEqual, kTextEqual.number, kTextEqual.text},
    {QueryWeightPanel::kNotEqual, kTextNotEqual.number, kTextNotEqual.text},
    {QueryWeightPanel::kLess, kTextLessThan.number, kTextLessThan.text},
    {QueryWeightPanel::kLessOrEqual, kTextLessThanOrEqual.number, kTextLessThanOrEqual.text},
    {QueryWeightPanel::kBetween, kTextBetween.number, kTextBetween.text},
    {QueryWeightPanel::kFromTo, kTextFromTo.number, kTextFromTo.text},
    {QueryWeightPanel::kGreater, kTextGreaterThan.number, kTextGreaterThan.text},
    {QueryWeightPanel::kGreaterOrEqual, kTextGreaterThanOrEqual.number, kTextGreaterThanOrEqual.text},
};
constexpr QueryRadioRow kWeightUnits[] = {
    {QueryWeightPanel::kOunces, kTextOunces.number, kTextOunces.text},
    {QueryWeightPanel::kGrams, kTextGrams.number, kTextGrams.text},
};

}  // namespace

// ---- Text ----

QueryTextPanel::QueryTextPanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipText, kTextComment.number, kTextComment.text, parent) {
  QGroupBox* modifiers = MakeRadioGroup(layout_, this, kModifierGroup, kTextModifier.number, kTextModifier.text, kTextModifiers,
                                        int(std::size(kTextModifiers)), 1, [this](int) { enableControls(); });
  auto* words = new QGroupBox(Text(0, u"Text"), this);
  layout_->registerControl(kTextGroup, words);
  auto* wordColumn = new QVBoxLayout(words);
  for (int id : kWordIds) {
    auto* edit = new QLineEdit(words);
    edit->setMaxLength(255);
    layout_->registerControl(id, edit, kAnchorGrowWidth);
    wordColumn->addWidget(edit);
  }
  wordColumn->addStretch(1);
  auto* ignoreCase = new QCheckBox(Text(0, u"Ignore Case"), this);
  ignoreCase->setChecked(true);
  layout_->registerControl(kIgnoreCase, ignoreCase);

  auto* row = new QHBoxLayout;
  row->addWidget(modifiers);
  row->addWidget(words, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(ignoreCase);
  column->addStretch(1);
  firstControl_ = layout_->control(kExact);
  finishSetup();
}

QString QueryTextPanel::criterionTitle() const {
  if (params_.TextTitleId != 0) return Text(params_.TextTitleId, params_.TextTitle);
  return QueryPanel::criterionTitle();
}

int QueryTextPanel::checkedModifier() const {
  return CheckedRadio(layout_, kTextModifiers, int(std::size(kTextModifiers)), kExact);
}

void QueryTextPanel::enableControls() {
  const bool on = !criterionOff();
  for (const QueryRadioRow& row : kTextModifiers) layout_->control(row.id)->setEnabled(on);
  layout_->control(kIgnoreCase)->setEnabled(on);
  layout_->control(kWord1)->setEnabled(on);
  const int modifier = checkedModifier();
  const bool fourWords = modifier == kContainsAny || modifier == kContainsAll;
  for (int id : {int(kWord2), int(kWord3), int(kWord4)}) {
    layout_->control(id)->setVisible(fourWords);
    layout_->control(id)->setEnabled(fourWords && on);
  }
}

void QueryTextPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  QueryCriteria& c = block.criteria;
  if (criterionOff()) return;
  const int modifier = checkedModifier();
  const bool fourWords = modifier == kContainsAny || modifier == kContainsAll;
  bool anyWord = false;
  for (int i = 0; i < (fourWords ? 4 : 1); ++i) {
    const QString word = layout_->control<QLineEdit>(kWordIds[i])->text().trimmed().left(255);
    CopyText(reinterpret_cast<const char16_t*>(word.utf16()), c.TextWords[i], 256, 0);
    anyWord = anyWord || !word.isEmpty();
  }
  if (!anyWord && (modifier == kBeginsWith || fourWords)) {
    const QString title = criterionTitle();
    const int titleNumber = params_.TextTitleId != 0 ? params_.TextTitleId : 10336;
    block.fail(kWord1, 0, titleNumber, reinterpret_cast<const char16_t*>(title.utf16()), kTextErrorMissingInformation.number, kTextErrorMissingInformation.text);
    return;
  }
  c.TextModifier = modifier;
  c.TextIgnoreCase = layout_->control<QCheckBox>(kIgnoreCase)->isChecked() ? 1 : 0;
}

// ---- Weight ----

QueryWeightPanel::QueryWeightPanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipWeight, kTextWeight.number, kTextWeight.text, parent) {
  QGroupBox* modifiers = MakeRadioGroup(layout_, this, kModifierGroup, kTextModifier.number, kTextModifier.text, kWeightModifiers,
                                        int(std::size(kWeightModifiers)), 2, [this](int) { enableControls(); });
  QGroupBox* units = MakeRadioGroup(layout_, this, kUnitGroup, kTextType.number, kTextType.text, kWeightUnits,
                                    int(std::size(kWeightUnits)), 1, [this](int id) { switchUnit(id); });
  if (params_.UnitChoice != kDecimalGrams) params_.UnitChoice = kDecimalOunces;
  layout_->control<QRadioButton>(params_.UnitChoice == kDecimalGrams ? kGrams : kOunces)->setChecked(true);

  auto* amount = new QGroupBox(Text(kTextAmount), this);
  layout_->registerControl(kAmountGroup, amount);
  auto* label = new QLabel(Text(kTextWeight), amount);
  layout_->registerControl(kLabel, label);
  auto* pairs = new QGridLayout(amount);
  pairs->addWidget(label, 0, 0);
  AddAmountPair(layout_, pairs, amount, 0, kWhole1, kSeparator1, kFraction1);
  AddAmountPair(layout_, pairs, amount, 1, kWhole2, kSeparator2, kFraction2);
  PrepareDecimalWeightEntry(params_.UnitChoice, nullptr, edit(kWhole1), layout_->control<QLabel>(kSeparator1),
                            edit(kFraction1));
  PrepareDecimalWeightEntry(params_.UnitChoice, nullptr, edit(kWhole2), layout_->control<QLabel>(kSeparator2),
                            edit(kFraction2));
  pairs->setColumnStretch(4, 1);

  auto* row = new QHBoxLayout;
  row->addWidget(modifiers);
  row->addWidget(units);
  row->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(amount);
  column->addStretch(1);
  firstControl_ = layout_->control(kEqual);
  finishSetup();
}

QLineEdit* QueryWeightPanel::edit(int id) const { return layout_->control<QLineEdit>(id); }

int QueryWeightPanel::checkedModifier() const {
  return CheckedRadio(layout_, kWeightModifiers, int(std::size(kWeightModifiers)), kEqual);
}

void QueryWeightPanel::enableControls() {
  const bool on = !criterionOff();
  for (const QueryRadioRow& row : kWeightModifiers) layout_->control(row.id)->setEnabled(on);
  for (int id : {int(kOunces), int(kGrams), int(kWhole1), int(kFraction1)}) layout_->control(id)->setEnabled(on);
  const int modifier = checkedModifier();
  const bool second = on && (modifier == kBetween || modifier == kFromTo);
  for (int id : {int(kWhole2), int(kSeparator2), int(kFraction2)}) {
    layout_->control(id)->setVisible(second);
    layout_->control(id)->setEnabled(second);
  }
}

void QueryWeightPanel::switchUnit(int radioId) {
  auto* label = layout_->control<QLabel>(kLabel);
  // The unit switch converts only an enabled pair; the second weight is disabled while
  // its modifier hides it, yet it must be in the new unit when Between shows it again.
  QLineEdit* whole2 = edit(kWhole2);
  const bool secondEnabled = whole2->isEnabled();
  whole2->setEnabled(true);
  SwitchDecimalWeightUnit(radioId, params_.UnitChoice, label, whole2, layout_->control<QLabel>(kSeparator2),
                          edit(kFraction2));
  whole2->setEnabled(secondEnabled);
  params_.UnitChoice = SwitchDecimalWeightUnit(radioId, params_.UnitChoice, label, edit(kWhole1),
                                               layout_->control<QLabel>(kSeparator1), edit(kFraction1));
  edit(kWhole1)->setFocus();
  edit(kWhole1)->selectAll();
}

bool QueryWeightPanel::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type() &&
      static_cast<AppMessageEvent*>(event)->number() == kMsgDecimalSeparator) {
    MoveToFraction(layout_, kWhole2, kFraction1, kFraction2);
    return true;
  }
  return QueryPanel::event(event);
}

void QueryWeightPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  if (criterionOff()) return;
  QueryCriteria& c = block.criteria;
  const int modifier = checkedModifier();
  const int unit = layout_->control<QRadioButton>(kGrams)->isChecked() ? kDecimalGrams : kDecimalOunces;
  const uint32_t first = ReadDecimalWeight(unit, edit(kWhole1), edit(kFraction1), edit(kWhole1), edit(kFraction1));
  uint32_t second = 0;
  if (modifier == kBetween || modifier == kFromTo) {
    second = ReadDecimalWeight(unit, edit(kWhole2), edit(kFraction2), edit(kWhole2), edit(kFraction2));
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
template <class Panel>
QWidget* CreateValuePanel(QWidget* parent) {
  QueryParams* params = QueryParamsOf(parent);
  return params ? new Panel(*params, parent) : nullptr;
}
}  // namespace

QWidget* CreateTextPanel(QWidget* parent) { return CreateValuePanel<QueryTextPanel>(parent); }
QWidget* CreateWeightPanel(QWidget* parent) { return CreateValuePanel<QueryWeightPanel>(parent); }
