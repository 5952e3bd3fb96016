#include "animals/SelectAnimalsDlg.h"

#include "animals/AnimalListRows.h"

#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "ui/combos/CategoryList.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/RunModal.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace {

bool Listed(const RecordListView* list, RecordId animal) {
  for (int row = 0; list && row < list->records()->count(); ++row) {
    const AnimalListRow* listed = list->records()->recordAt<AnimalListRow>(row);
    if (listed && listed->animal.AFID_ANI == animal) return true;
  }
  return false;
}

int TickedCount(const RecordListView* list) {
  int ticked = 0;
  for (int row = 0; row < list->records()->count(); ++row) ticked += list->records()->isChecked(row) ? 1 : 0;
  return ticked;
}

// The animals of a list, as a flat open-addressed table of keys: one block twice the
// size of the keys, where a node-based set would scatter an allocation per animal over
// the memory of a large farm.
class AnimalKeySet {
 public:
  explicit AnimalKeySet(size_t keys) {
    size_t capacity = 16;
    while (capacity < keys * 2) capacity *= 2;
    slots_.assign(capacity, 0);
  }
  void insert(RecordId key) {
    if (key == 0) {
      hasZero_ = true;
      return;
    }
    size_t slot = firstSlot(key);
    while (slots_[slot] != 0 && slots_[slot] != key) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = key;
  }
  bool contains(RecordId key) const {
    if (key == 0) return hasZero_;
    for (size_t slot = firstSlot(key);; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot] == key) return true;
      if (slots_[slot] == 0) return false;
    }
  }

 private:
  size_t firstSlot(RecordId key) const { return (static_cast<uint32_t>(key) * 0x9E3779B1u) & (slots_.size() - 1); }

  std::vector<RecordId> slots_;
  bool hasZero_ = false;
};

}  // namespace

SelectAnimalsDlg::SelectAnimalsDlg(SelectAnimalsParams& params, DbHandle database, QWidget* parent)
    : QDialog(parent),
      params_(params),
      database_(database),
      layout_(CreateDialogLayout(this)),
      categories_(new RecordListView(this)),
      list_(new RecordListView(this)),
      selectAll_(new QCheckBox(Text(kTextSelectAll), this)) {
  setObjectName(QStringLiteral("SelectAnimalsDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextAnimals));
  setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
  layout_->registerControl(kCategories, categories_, kAnchorGrowHeight);
  layout_->registerControl(kList, list_, kAnchorGrow);
  layout_->registerControl(kSelectAll, selectAll_, kAnchorBottom);
  PrepareListView(categories_, 1015, 0);
  categories_->watchColumnChanges(1015);
  PrepareListView(list_, 1040, 0, true);
  UseAnimalListRows(list_, 2);
  list_->watchColumnChanges(1040);
  list_->records()->setCheckable(true);
  selectAll_->setEnabled(params_.singleAnimal == 0);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  buttons->insertWidget(0, selectAll_);
  auto* lists = new QHBoxLayout;
  // The category list keeps its width; the animal list takes what the dialog grows by.
  categories_->setFixedWidth(220);
  list_->setMinimumWidth(480);
  lists->addWidget(categories_);
  lists->addWidget(list_, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(lists, 1);
  main->addLayout(buttons);
  connect(list_->records(), &RecordListModel::checkToggled, this, &SelectAnimalsDlg::onTickToggled);
  connect(categories_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &SelectAnimalsDlg::onCategoryChosen);
  connect(selectAll_, &QCheckBox::clicked, this, &SelectAnimalsDlg::onSelectAll);
  connect(ok, &QPushButton::clicked, this, &SelectAnimalsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &SelectAnimalsDlg::reject);
  layout_->restorePlacement(QStringLiteral("SelAniSize"), QStringLiteral("SelAniPos"));
  refill(true, 0);
  layout_->ready = true;
}

void SelectAnimalsDlg::refill(bool categoriesToo, RecordId category) {
  list_->setEnabled(false);
  if (categoriesToo) {
    const QSignalBlocker blocker(categories_->selectionModel());
    if (!CategoryListFill(this, database_, categories_, 1, CategoryListCompare, 1, 0, 0)) return;
  }
  {
    const QSignalBlocker blocker(list_->records());
    AnimalListFill(this, database_, list_, 2, category, 0, 0, kAnyGender);
    for (int row = 0; row < list_->records()->count(); ++row) list_->records()->setChecked(row, false);
  }
  list_->setEnabled(list_->records()->count() > 0);
  selectAll_->setChecked(false);
}

void SelectAnimalsDlg::onCategoryChosen() {
  if (!layout_->ready) return;
  const auto* category = SelectedRecord<ListedRow>(categories_);
  refill(false, category ? category->key : 0);
}

void SelectAnimalsDlg::onTickToggled(int row, bool ticked) {
  if (!ticked || untickingItself_) return;
  const AnimalListRow* animal = list_->records()->recordAt<AnimalListRow>(row);
  if (!animal) return;
  QString refusal;
  if (params_.bornEvent && animal->animal.AFID_BRX != 0) {
    refusal = Text(kTextThisAnimalIsReferencedAsOffspring);
  } else if (params_.singleAnimal &&
             (TickedCount(list_) > 1 || (params_.target && params_.target->records()->count() > 0 &&
                                         !Listed(params_.target, animal->animal.AFID_ANI)))) {
    refusal = Text(kTextThisItemIsANonShared);
  }
  if (refusal.isEmpty()) return;
  untickingItself_ = true;
  list_->records()->setData(list_->records()->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
  untickingItself_ = false;
  MessageBox(this, refusal, ProductTitle(), MB_OK | MB_ICONERROR);
}

void SelectAnimalsDlg::onSelectAll(bool checked) {
  // The marks change with one notice to the list: a notice per row went through the
  // view and every slot once for each animal of a large farm. Select All is offered only
  // where one tick does not depend on another, so a tick is refused for what its animal
  // is alone, and only in a born event: there every row passes the checks of a tick by
  // hand again (a row ticked before passes them as it did then).
  if (list_->records()->setAllChecked(checked) > 0 && checked && params_.bornEvent)
    for (int row = 0; row < list_->records()->count(); ++row)
      if (list_->records()->isChecked(row)) onTickToggled(row, true);
}

void SelectAnimalsDlg::accept() {
  if (RecordListModel* target = params_.target ? params_.target->records() : nullptr) {
    // The keys listed already, gathered once: looking each ticked animal up in the
    // caller's list made Select All on a large farm take the square of its animals. The
    // chooser lists each animal once, so its own rows need no such set.
    const RecordListModel* rows = list_->records();
    AnimalKeySet listed(static_cast<size_t>(target->count()));
    for (int row = 0; row < target->count(); ++row)
      if (const AnimalListRow* animal = target->recordAt<AnimalListRow>(row))
        listed.insert(target->keepsKeys() ? target->keyAt(row) : animal->animal.AFID_ANI);
    // One insertion; choosing most of a long list shares its rows instead of copying them.
    // Its own rows keep their animals' keys: the ticked ones are found without reading
    // each animal, whose records lie all over memory on a large farm.
    target->appendRecordsOf<AnimalListRow>(*rows, [&](int row) {
      return rows->isChecked(row) && !listed.contains(rows->keyAt(row));
    });
  }
  done(1);
}

void SelectAnimalsDlg::reject() { done(2); }

int RunSelectAnimals(SelectAnimalsParams& params, DbHandle database) {
  SelectAnimalsDlg dialog(params, database, params.owner);
  return RunModal(dialog) == 1 ? 1 : 0;
}
