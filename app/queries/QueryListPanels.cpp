/*
 * One panel class serves five kinds of list: locations, event types, laying species, accounts and
 * categories. ListKindInfoOf supplies what differs in title, skip flag, columns and message, while
 * switches on the kind choose how rows are loaded and where the answer goes. The constructor
 * builds the controls and fills the list with unchecked rows; the user or the buttons then set the
 * check marks. When results are wanted, checkAndCopy turns the checked rows into keys, or into
 * whole records for event types, and puts them in the criteria block.
 */
#include "queries/QueryListPanels.h"

#include "events/EventTypeDlg.h"
#include "events/EventTypeLists.h"
#include "finance/FinAccountDlg.h"
#include "finance/FinCategoryDlg.h"
#include "finance/FinanceLists.h"
#include "reference/LocationsList.h"
#include "reference/SpeciesLists.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "db/reference/SpeciesRules.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/lists/ListedRow.h"
#include "ui/lists/ListedRowFill.h"
#include "ui/RunModal.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <memory>
#include <unordered_set>

namespace {

struct ListKindInfo {
  TextId title;
  // A pointer to member, so the table can name a flag without having a QueryParams object; the
  // constructor passes it to the base panel together with the block.
  int32_t QueryParams::*skip;
  int columnSet;
  TextId message;
};

// The entries are static, so the returned reference stays valid for the rest of the run.
// Categories leaves the switch by break, which gives the function a return on every path.
const ListKindInfo& ListKindInfoOf(QueryListKind kind) {
  static const ListKindInfo kLocations{kTextLocations, &QueryParams::SkipLocations, 1000, kTextOneOrMoreItemsMustBe};
  static const ListKindInfo kEventTypes{kTextEventTypes, &QueryParams::SkipEventTypes, 1060, kTextOneOrMoreItemsMustBe};
  static const ListKindInfo kSpecies{
      kTextSpecies, &QueryParams::SkipSpecies, 1240, kTextOneOrMoreSpeciesMustBe};
  static const ListKindInfo kAccounts{kTextAccount, &QueryParams::SkipAccount, 1400, kTextOneOrMoreItemsMustBe};
  static const ListKindInfo kCategories{kTextCategory, &QueryParams::SkipCategory, 1410, kTextOneOrMoreItemsMustBe};
  switch (kind) {
    case QueryListKind::Locations: return kLocations;
    case QueryListKind::EventTypes: return kEventTypes;
    case QueryListKind::Species: return kSpecies;
    case QueryListKind::Accounts: return kAccounts;
    case QueryListKind::Categories: break;
  }
  return kCategories;
}

// The laying species, with the species list's texts.
int FillLayingSpecies(QWidget* panel, DbHandle database, RecordListView* list) {
  const int result = FillListedRows<SpecieRecord>(
      list, database, kTableSpecies, Conditions{},
      [database](SpecieRecord& specie) -> std::unique_ptr<ListedRow> {
        // Only the egg bit counts, whatever other options the species has; a null row keeps the
        // species out of the list.
        if ((specie.OPTIONS & kSpeciesEggs) == 0) return nullptr;
        TrimRecordTexts(TableList, kTableSpecies, &specie, {});
        return std::make_unique<ListedRow>(ListedSpecie(database, specie));
      },
      ListedRowText);
  // The error is shown here because fill() doesn't look at the result; the panel still opens, with
  // the rows it has.
  if (!result) ReportDbError(panel, database, u"ACFMSpecie", __LINE__);
  return result;
}

}  // namespace

// Choosing 2 also takes 3, and choosing 4 also takes 5, but not the other way round: 3 chosen
// against a type of 2 gives false.
bool ClassificationMatches(int16_t chosen, int16_t classification) {
  if (classification == chosen) return true;
  return (chosen == 2 && classification == 3) || (chosen == 4 && classification == 5);
}

QueryListPanel::QueryListPanel(QueryListKind kind, QueryParams& params, QWidget* parent)
    : QueryPanel(params, ListKindInfoOf(kind).skip, ListKindInfoOf(kind).title, parent), kind_(kind) {
  list_ = new RecordListView(this);
  layout_->registerControl(kList, list_, kAnchorGrow);
  selectAll_ = layout_->addBitmapButton(kSelectAll, 374, 375, kAnchorBottom);
  deselectAll_ = layout_->addBitmapButton(kDeselectAll, 376, 377, kAnchorBottom);
  filter_ = layout_->addBitmapButton(kFilter, 332, 333, kAnchorBottom);
  layout_->setTip(kSelectAll, kTextSelectAllItemsInList, kTextList);
  layout_->setTip(kDeselectAll, kTextDeselectAllItemsInList, kTextList);
  layout_->setTip(kFilter, kTextSelectMultipleItemsFromListUsing, kTextList);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(selectAll_);
  buttons->addWidget(deselectAll_);
  buttons->addWidget(filter_);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addWidget(list_, 1);
  column->addLayout(buttons);

  connect(selectAll_, &QToolButton::clicked, this, [this] { setAllChecked(true); });
  connect(deselectAll_, &QToolButton::clicked, this, [this] { setAllChecked(false); });
  connect(filter_, &QToolButton::clicked, this, [this] {
    // The button is created for every kind, though enableControls shows it for event types only.
    if (kind_ == QueryListKind::EventTypes) selectByClassification();
  });

  // Columns come before rows: fill() adds to this list and sorts it by its first column, and it
  // also needs layout_ and kind_ to be set.
  PrepareListView(list_, ListKindInfoOf(kind).columnSet, 0, true);
  list_->watchColumnChanges(ListKindInfoOf(kind).columnSet);
  fill();
  firstControl_ = list_;
  finishSetup();
}

void QueryListPanel::fill() {
  const BusyCursorScope busy(this);
  const DbHandle db = params_.Db;
  switch (kind_) {
    case QueryListKind::Locations: LocationListFill(this, db, list_, 1, {}, 1, 0); break;
    case QueryListKind::EventTypes: EventTypeListFill(this, db, list_, {}, 1, 0, true); break;
    case QueryListKind::Species: FillLayingSpecies(this, db, list_); break;
    case QueryListKind::Accounts:
      FinAccountListFill(this, db, list_, {}, 1, 0, 0);
      break;
    case QueryListKind::Categories:
      FinCategoryListFill(this, db, list_, {}, 1, 0, 0);
      break;
  }
  // Every row unchecked, in the order of the first column.
  for (int row = 0; row < list_->records()->count(); ++row) list_->records()->setChecked(row, false);
  list_->records()->sortRowsByText(0, 1, ListCollator());
  SetListSortFirstColumn(layout_, 1);
  SetListSortArrow(list_, 0, 1);
  list_->setSorting(1);
  // No row starts out selected. Selection plays no part in the criteria, which go by the check
  // marks.
  SelectListRow(list_, -1);
}

// Rows come in two forms: a ListedRow carries its key in a field, while a raw record must begin
// with a 32-bit key, copied out bytewise. Key 57 comes back as 57; key 0, or a row with neither
// form, comes back as kNoLocationKey.
int32_t QueryListPanel::rowKey(int row) const {
  int32_t key = 0;
  if (const ListedRow* listed = list_->records()->recordAt<ListedRow>(row))
    key = listed->key;
  else if (const void* record = list_->records()->rawRecordAt(row))
    std::memcpy(&key, record, sizeof key);
  return key == 0 ? kNoLocationKey : key;
}

void QueryListPanel::setAllChecked(bool checked) {
  for (int row = 0; row < list_->records()->count(); ++row) list_->records()->setChecked(row, checked);
}

void QueryListPanel::selectByClassification() {
  EventTypeRecord chosen{};
  SelectEventClassificationDlg dialog(chosen, this);
  const int result = RunModal(dialog);
  // Any other way of closing the dialog leaves the check marks alone.
  if (result != SelectEventClassificationDlg::kSelected && result != SelectEventClassificationDlg::kDeselected) return;
  for (int row = 0; row < list_->records()->count(); ++row) {
    const auto* type = list_->records()->recordAt<ListedRow>(row);
    // Rows that don't match keep their marks, so runs add up: selecting 2 and then 4 on an
    // unchecked list leaves types 2, 3, 4 and 5 checked, and deselecting 3 then clears just the
    // 3s.
    if (type && ClassificationMatches(chosen.TYPE, int16_t(type->orderValue(kEventTypeClassificationValue))))
      list_->records()->setChecked(row, result == SelectEventClassificationDlg::kSelected);
  }
}

void QueryListPanel::enableControls() {
  const bool on = !criterionOff();
  list_->setEnabled(on);
  for (QToolButton* button : {selectAll_, deselectAll_}) {
    button->setEnabled(on);
    button->setVisible(on);
  }
  // The filter needs both the right kind and an active criterion; otherwise it is hidden as well
  // as disabled.
  const bool withFilter = kind_ == QueryListKind::EventTypes && on;
  filter_->setEnabled(withFilter);
  filter_->setVisible(withFilter);
}

// The block passed in must be a QueryBlock, since the cast isn't checked at run time.
void QueryListPanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  const ListKindInfo& info = ListKindInfoOf(kind_);
  // With the criterion off, event types still hand over every listed type, whatever is checked;
  // the other kinds return and leave their criteria untouched.
  const bool takeAll = kind_ == QueryListKind::EventTypes && criterionOff();
  if (criterionOff() && !takeAll) return;
  std::vector<int> taken;
  for (int row = 0; row < list_->records()->count(); ++row)
    if (takeAll || list_->records()->isChecked(row)) taken.push_back(row);
  if (taken.empty()) {
    // An active criterion with nothing checked fails on the list control, with the kind's own
    // title and message, and writes no criteria.
    block.fail(kList, 2, info.title, info.message);
    return;
  }
  QueryCriteria& c = block.criteria;
  if (kind_ == QueryListKind::EventTypes) {
    // The query takes the chosen types whole, as stored now.
    std::unordered_set<int32_t> keys;
    // The whole table is read and matched against this set, so a type deleted since the list was
    // filled drops out, and a renamed one arrives with its new name.
    for (int row : taken) keys.insert(rowKey(row));
    std::vector<EventTypeRecord> types;
    const int read = ForEachStoredRow<EventTypeRecord>(params_.Db, kTableEventTypes, Conditions{}, [&](EventTypeRecord& type) {
      if (!keys.contains(type.AFID_ETY)) return;
      TrimText(u'B', type.NAME);
      TrimText(u'B', type.PARTY2);
      TrimText(u'B', type.TIMESTAMP);
      types.push_back(type);
    });
    if (!read) {
      ReportDbError(this, params_.Db, u"ACFMEventType", __LINE__);
      // Types gathered before the failure are dropped with the local vector; the criteria receive
      // the list only after a complete read.
      block.ok = 0;
      return;
    }
    c.EventTypeRecords = std::move(types);
    return;
  }
  std::vector<int32_t> keys;
  for (int row : taken) keys.push_back(rowKey(row));
  // Each list replaces what the block held, with keys in row order. Event types have already
  // returned above; their case just completes the switch.
  switch (kind_) {
    case QueryListKind::Locations: c.LocationKeys = std::move(keys); break;
    case QueryListKind::Species: c.SpeciesKeys = std::move(keys); break;
    case QueryListKind::Accounts: c.AccountKeys = std::move(keys); break;
    case QueryListKind::Categories: c.CategoryKeys = std::move(keys); break;
    case QueryListKind::EventTypes: break;
  }
}

namespace {
// The parent serves twice: the parameters are looked up through it, and as Qt parent it owns the
// new panel. Without parameters no panel is made and the caller gets null.
QWidget* CreateListPanel(QueryListKind kind, QWidget* parent) {
  QueryParams* params = QueryParamsOf(parent);
  return params ? new QueryListPanel(kind, *params, parent) : nullptr;
}
}  // namespace

QWidget* CreateLocationsPanel(QWidget* parent) { return CreateListPanel(QueryListKind::Locations, parent); }
QWidget* CreateEventTypesPanel(QWidget* parent) { return CreateListPanel(QueryListKind::EventTypes, parent); }
QWidget* CreateSpeciesPanel(QWidget* parent) { return CreateListPanel(QueryListKind::Species, parent); }
QWidget* CreateAccountPanel(QWidget* parent) { return CreateListPanel(QueryListKind::Accounts, parent); }
QWidget* CreateCategoryPanel(QWidget* parent) { return CreateListPanel(QueryListKind::Categories, parent); }
