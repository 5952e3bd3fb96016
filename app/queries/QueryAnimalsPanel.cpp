/*
 * Offers animals by category and hands the checked ones to the query as a list of keys. The data
 * flows one way: fillCategories() loads the categories once, the selected category and the two
 * filter boxes drive refillAnimals(), and checkAndCopy() reads the checks from the rows then
 * listed. The checks live in the list rows and nowhere else, so what is not listed is not part of
 * the query.
 */
#include "queries/QueryAnimalsPanel.h"

#include "animals/AnimalListRows.h"

#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "ui/combos/CategoryList.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include <algorithm>

// The query type is looked at once, here: milking and eggs by bird set femalesOnly_, and each
// refill turns it into the gender to list.
QueryAnimalsPanel::QueryAnimalsPanel(QueryParams& params, QWidget* parent)
    : QueryPanel(params, &QueryParams::SkipAnimals, kTextAnimals, parent),
      femalesOnly_(params.QueryType == kQueryMilking || params.QueryType == kQueryEggsByBird) {
  categories_ = new RecordListView(this);
  animals_ = new RecordListView(this);
  layout_->registerControl(kCategories, categories_, kAnchorGrowHeight);
  layout_->registerControl(kAnimals, animals_, kAnchorGrow);
  PrepareListView(categories_, 1015, 0, false);
  PrepareListView(animals_, 1040, 3, true);
  categories_->watchColumnChanges(1015);
  animals_->watchColumnChanges(1040);
  hideNotActive_ = new QCheckBox(Text(kTextHideAnimalsNotActive), this);
  hideNotOwned_ = new QCheckBox(Text(kTextHideAnimalsNotOwnedByThis), this);
  layout_->registerControl(kHideNotActive, hideNotActive_);
  layout_->registerControl(kHideNotOwned, hideNotOwned_);
  // Both filters are set before fillCategories() below, because its first refill already reads
  // them.
  hideNotActive_->setChecked(true);
  hideNotOwned_->setChecked(true);

  // The lists share the width one to two, whatever their columns would ask for.
  for (RecordListView* list : {categories_, animals_}) {
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    list->setMinimumWidth(160);
  }
  auto* lists = new QHBoxLayout;
  lists->addWidget(categories_, 1);
  lists->addWidget(animals_, 2);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(hideNotActive_);
  boxes->addWidget(hideNotOwned_);
  boxes->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(lists, 1);
  column->addLayout(boxes);

  fillCategories();
  // A change of the chosen category by mouse or keyboard refills the animals alike.
  connect(categories_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { refillAnimals(); });
  connect(hideNotActive_, &QCheckBox::clicked, this, [this] { refillAnimals(); });
  connect(hideNotOwned_, &QCheckBox::clicked, this, [this] { refillAnimals(); });
  firstControl_ = categories_;
  finishSetup();
}

void QueryAnimalsPanel::fillCategories() {
  categories_->setEnabled(false);
  animals_->setEnabled(false);
  // Selection changes made while filling and sorting reach no listener. The one refillAnimals()
  // call at the end reads the animals for the category that is selected by then.
  const QSignalBlocker blocker(categories_->selectionModel());
  CategoryListFill(this, params_.Db, categories_, 1, {}, 1, params_.CategoryKey, 0);
  categories_->records()->sortRowsByText(0, 1, ListCollator());
  categories_->setSorting(1);
  categories_->setEnabled(true);
  refillAnimals();
}

// `any` tells a missing selection from a selected row whose key is 0; the returned key is 0 in
// both cases.
RecordId QueryAnimalsPanel::selectedCategory(bool* any) const {
  const int row = GetSelectedListItem(categories_);
  *any = row >= 0;
  const auto* category = row >= 0 ? categories_->records()->recordAt<ListedRow>(row) : nullptr;
  return category ? category->key : 0;
}

std::vector<RecordId> QueryAnimalsPanel::checkedAnimals() const {
  std::vector<RecordId> keys;
  for (int row = 0; row < animals_->records()->count(); ++row) {
    if (!animals_->records()->isChecked(row)) continue;
    if (const auto* animal = animals_->records()->recordAt<AnimalListRow>(row)) keys.push_back(animal->animal.AFID_ANI);
  }
  return keys;
}

void QueryAnimalsPanel::refillAnimals() {
  // Checks and selection are taken as keys before clear() drops the rows that hold them. With 4, 7
  // and 9 checked and a new list of 7 and 12, 7 is checked again; 4 and 9 are forgotten and do not
  // come back with their old category.
  const std::vector<RecordId> checked = checkedAnimals();
  const int selectedRow = GetSelectedListItem(animals_);
  const auto* selected = selectedRow >= 0 ? animals_->records()->recordAt<AnimalListRow>(selectedRow) : nullptr;
  const RecordId selectedAnimal = selected ? selected->animal.AFID_ANI : 0;
  bool any = false;
  const RecordId category = selectedCategory(&any);
  animals_->setEnabled(false);
  animals_->records()->clear();
  // Without a category the list stays empty and disabled, and the earlier checks are gone. A
  // failed fill below also leaves the list disabled.
  if (!any) return;
  // An empty species list, as the financial query has, is passed on as null.
  const SpecieRecord* species = params_.Species.empty() ? nullptr : params_.Species.data();
  if (!FillAnimalListBySpeciesSet(this, params_.Db, animals_, 2, category, species, selectedAnimal,
                                  hideNotOwned_->isChecked(), hideNotActive_->isChecked(),
                                  femalesOnly_ ? kGenderFemale : kAnyGender))
    return;
  for (int row = 0; row < animals_->records()->count(); ++row) {
    const auto* animal = animals_->records()->recordAt<AnimalListRow>(row);
    animals_->records()->setChecked(
        row, animal && std::find(checked.begin(), checked.end(), animal->animal.AFID_ANI) != checked.end());
  }
  animals_->setEnabled(!criterionOff());
}

void QueryAnimalsPanel::enableControls() {
  const bool on = !criterionOff();
  categories_->setEnabled(on);
  bool any = false;
  selectedCategory(&any);
  // The animals need a chosen category as well, so switching the criterion back on without one
  // leaves them disabled.
  animals_->setEnabled(on && any);
  hideNotActive_->setEnabled(on);
  hideNotOwned_->setEnabled(on);
}

void QueryAnimalsPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  // A criterion that is switched off leaves AnimalKeys untouched, and no checked animal is
  // demanded.
  if (criterionOff()) return;
  std::vector<RecordId> keys = checkedAnimals();
  if (keys.empty()) {
    block.fail(kAnimals, 2, kTextAnimals, kTextOneOrMoreItemsMustBe);
    return;
  }
  block.criteria.AnimalKeys = std::vector<int32_t>(keys.begin(), keys.end());
}

QWidget* CreateAnimalsPanel(QWidget* parent) {
  // The parameters come from the query dialog that encloses `parent`; without one there is no
  // panel and the result is null.
  QueryParams* params = QueryParamsOf(parent);
  return params ? new QueryAnimalsPanel(*params, parent) : nullptr;
}
