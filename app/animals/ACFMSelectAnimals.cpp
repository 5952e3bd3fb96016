/*
 * Loads the listed animals into a checkable list, judges each tick as it happens and on OK copies
 * the ticked rows into the caller's list. The constructor fills and sorts the rows before it
 * connects the tick handler. onTickToggled takes a refused tick back at once, so accept has no
 * rule left to apply but skipping duplicates. The chosen animals leave through params.target, not
 * through the return value, and the dialog keeps a reference to params, which must outlive it.
 */
#include "animals/ACFMSelectAnimals.h"

#include "animals/ACFMAnimalList.h"

#include "core/Texts.h"
#include "db/AnimalLists.h"
#include "ui/DialogLayout.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/RunModal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <vector>

namespace {

// A null list holds nothing, so the answer is false; TickedCount below has no such test and needs
// a list.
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

}  // namespace

SelectAnimalsDlg::SelectAnimalsDlg(SelectAnimalsParams& params, DbHandle database, QWidget* parent)
    : QDialog(parent), params_(params), layout_(CreateDialogLayout(this)), list_(new RecordListView(this)) {
  setObjectName(QStringLiteral("SelectAnimalsDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(10003, u"Animals"));
  layout_->registerControl(kList, list_, kAnchorGrow);
  PrepareListView(list_, 1040, 0, true);
  UseAnimalListRows(list_, 1);
  list_->records()->setCheckable(true);
  std::vector<AnimalListRow> rows;
  AnimalListCounts counts;
  ReadListedAnimals(
      database, AnimalListFilter{},
      [&](const AnimalRecord& animal) {
        AnimalListRow row;
        row.animal = animal;
        CompleteAnimalRow(database, row.animal);
        rows.push_back(row);
      },
      &counts);
  list_->records()->insertRecords(0, std::move(rows));
  list_->records()->sortRowsByText(0, 1, ListCollator());
  auto* ok = new QPushButton(Text(10100, u"OK"), this);
  auto* cancel = new QPushButton(Text(10101, u"Cancel"), this);
  ok->setDefault(true);
  layout_->registerControl(kOk, ok, kAnchorBottomRight);
  layout_->registerControl(kCancel, cancel, kAnchorBottomRight);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(list_, 1);
  main->addLayout(buttons);
  connect(list_->records(), &RecordListModel::checkToggled, this, &SelectAnimalsDlg::onTickToggled);
  connect(ok, &QPushButton::clicked, this, &SelectAnimalsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &SelectAnimalsDlg::reject);
  layout_->restorePlacement(QStringLiteral("SelectAnimals"));
  layout_->ready = true;
}

void SelectAnimalsDlg::onTickToggled(int row, bool ticked) {
  if (!ticked) return;
  const AnimalListRow* animal = list_->records()->recordAt<AnimalListRow>(row);
  if (!animal) return;
  // The new tick already counts, so for a single-animal type a count above 1 means that another
  // row was ticked before. A target that holds an animal refuses too, unless it is the same one:
  // with 5 in the target, ticking 5 passes and ticking 8 is refused.
  QString refusal;
  if (params_.bornEvent && animal->animal.AFID_BRX != 0) {
    refusal = Text(10635, u"This animal is referenced as Offspring in a breeding record and cannot be added to this "
                          u"'Born' event.");
  } else if (params_.singleAnimal &&
             (TickedCount(list_) > 1 || (params_.target && params_.target->records()->count() > 0 &&
                                         !Listed(params_.target, animal->animal.AFID_ANI)))) {
    refusal = Text(10538, u"This item is a non-shared type so only one animal is allowed in the list");
  }
  if (refusal.isEmpty()) return;
  {
    // Blocked so that taking the tick back does not emit checkToggled again.
    const QSignalBlocker blocker(list_->records());
    list_->records()->setChecked(row, false);
  }
  MessageBox(this, refusal, ProductTitle(), MB_OK | MB_ICONERROR);
}

void SelectAnimalsDlg::accept() {
  for (int row = 0; params_.target && row < list_->records()->count(); ++row) {
    const AnimalListRow* animal = list_->records()->recordAt<AnimalListRow>(row);
    // Checked against the target as it grows, so an animal is not appended twice.
    if (!animal || !list_->records()->isChecked(row) || Listed(params_.target, animal->animal.AFID_ANI)) continue;
    InsertListItem(params_.target, params_.target->records()->count(), *animal);
  }
  done(1);
}

// Closing the window also ends here, and RunSelectAnimals turns the 2 into 0.
void SelectAnimalsDlg::reject() { done(2); }

int RunSelectAnimals(SelectAnimalsParams& params, DbHandle database) {
  SelectAnimalsDlg dialog(params, database, params.owner);
  return RunModal(dialog) == 1 ? 1 : 0;
}
