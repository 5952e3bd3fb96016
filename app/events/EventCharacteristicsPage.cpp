/*
 * Lets the user enter one event's weight and compare it with the animal's weighings. The
 * constructor loads the entry from the editor's shared parameters and calls WeightListFill, which
 * joins the animal's links, their events and the weighing types into list rows. The list draws
 * them through WeightListText and orders them through WeightListCompare, which asks the page's
 * layout for column and direction. Ticking the check box runs the whole fill again. On OK
 * checkAndCopy puts the weight into the editor's block.
 */
#include "events/EventCharacteristicsPage.h"

#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityText.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/events/EventTypes.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/quantities/WeightEntry.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace {

constexpr char16_t kEventCharacteristicsModule[] = u"ACFMEvent";

// The list hands its rows over untyped and the cast checks nothing, so a list using these
// callbacks must hold WeightHistoryRow records.
const WeightHistoryRow* AsWeightHistory(const void* row) { return static_cast<const WeightHistoryRow*>(row); }

// The weighing types by key, with their names.
int ReadWeighingTypes(DbHandle database, std::map<RecordId, QString>* types) {
  return ForEachStoredRow<EventTypeRecord>(database, kTableEventTypes, Conditions{}, [&](const EventTypeRecord& type) {
                      if ((type.FLAGS & kEventWeight) != 0)
                        (*types)[type.AFID_ETY] = QString::fromUtf16(type.NAME).trimmed();
                    });
}

}  // namespace

int WeightListFill(QWidget* page, DbHandle database, RecordListView* list, int sortSlot, RecordId animal,
                   RecordId currentEvent, bool hideEmpty) {
  list->setUpdatesEnabled(false);
  list->records()->clear();
  std::map<RecordId, QString> types;
  int result = ReadWeighingTypes(database, &types);
  // The event keys are gathered first and the events read after the link walk has ended, not from
  // inside its callback. With no weighing type at all the links are not read and the list stays
  // empty.
  std::vector<RecordId> events;
  if (result && !types.empty()) {
    result = ForEachStoredRow<EventXrefRecord>(database, kTableEventXref, Conditions{Int32Condition(TableOrdinal(kTableEventXref, u"AFID_ANI"), animal)}, [&](const EventXrefRecord& x) { events.push_back(x.AFID_EVT); });
  }
  auto row = std::make_unique<WeightHistoryRow>();
  for (size_t i = 0; result && i < events.size(); ++i) {
    // The buffer is reused, so it is cleared first: a link whose event is not found must leave key
    // 0 for the test below, not the event of the round before.
    row->event = EventRecord{};
    result = ReadRecordInto(database, events[i], row->event, &ReadEvent);
    const auto type = types.find(row->event.AFID_ETY);
    // A failed read also leaves through here, and the loop condition then ends the walk. Rows
    // listed up to that point stay and are still sorted.
    if (!result || row->event.AFID_EVT == 0 || type == types.end()) continue;
    // A weighing of no amount in pounds or kilograms holds no weight; a body score does.
    if (hideEmpty && (row->event.WEIGHT == 0 || row->event.WEIGHT == 1)) continue;
    CopyToField(row->typeName, reinterpret_cast<const char16_t*>(type->second.utf16()));
    InsertListItem(list, list->records()->count(), *row, row->event.AFID_EVT == currentEvent);
  }
  if (!result) ReportDbError(page, database, kEventCharacteristicsModule, __LINE__);
  DialogLayout* layout = DialogLayout::Of(page);
  // The sort column is set before sortRows runs, because the comparator looks it up in the layout
  // at each comparison.
  SetListSortFirstColumn(layout, sortSlot);
  const auto comparator = [page](const void* a, const void* b) { return WeightListCompare(a, b, page); };
  list->setSorting(sortSlot, comparator);
  if (list->records()->count() > 0) list->records()->sortRows(comparator);
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

QString WeightListText(const WeightHistoryRow& row, int column) {
  switch (column) {
    case 0: return FormatStoredDate(QString::fromUtf16(row.event.DATE), IsRegionalDateDisplay() ? uint32_t{kDateNumeric} : 0u);
    case 1: return QString::fromUtf16(row.typeName);
    case 2: {
      char16_t text[128] = {};
      FormatQuantityText(static_cast<uint32_t>(row.event.WEIGHT), text, 128, 1);
      return QString::fromUtf16(text);
    }
    default: return {};
  }
}

int WeightListCompare(const void* first, const void* second, QWidget* page) {
  if (!first || !second) return 0;
  const DialogLayout* layout = page ? DialogLayout::Of(page) : nullptr;
  const ListSortState sort = layout ? layout->sort : ListSortState{0, 0, 1};
  const int column = sort.column < 0 ? 0 : sort.column;
  int order = 0;
  if (column == 0) {
    const int32_t a = StoredDateSortKey(AsWeightHistory(first)->event.DATE, 0);
    const int32_t b = StoredDateSortKey(AsWeightHistory(second)->event.DATE, 0);
    order = a < b ? -1 : a > b ? 1 : 0;
  } else {
    order = CompareListTexts(WeightListText(*AsWeightHistory(first), column), WeightListText(*AsWeightHistory(second), column));
  }
  // Turns the order round for a descending sort: an earlier first date gives -1, which a direction
  // of -1 makes 1, so the later date comes first.
  return order * (sort.direction < 0 ? -1 : 1);
}

EventCharacteristicsPage::EventCharacteristicsPage(EventEditParams& params, DbHandle database, QWidget* parent)
    : EditorPage(parent), params_(params), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EventCharacteristicsPage"));
  weight_ = new WeightEntry(layout_, this);
  const EventRecord& event = params_.event;
  // A stored weight brings its own unit with it. Without one the entry starts at zero in the unit
  // of the locale, kilograms or pounds and ounces.
  if (event.AFID_EVT != 0 && event.WEIGHT != 0)
    weight_->setQuantity(static_cast<uint32_t>(event.WEIGHT));
  else
    weight_->setWeight(IsMetricLocale() ? kUnitKilograms : kUnitPoundsOunces, 0);
  weight_->setEntryEnabled((params_.eventType.FLAGS & kEventWeight) != 0);
  history_ = new RecordListView(this);
  layout_->registerControl(kHistory, history_, kAnchorGrow);
  PrepareListView(history_, 1300, 0);
  history_->records()->setTextFunction(
      [](const void* row, int column) { return WeightListText(*AsWeightHistory(row), column); });
  history_->watchColumnChanges(1300);
  auto* hide = new QCheckBox(Text(kTextHideEventsWithNoWeightValue), this);
  layout_->registerControl(kHideEmpty, hide, kAnchorBottom);
  auto* column = new QVBoxLayout(this);
  column->addWidget(weight_);
  column->addWidget(history_, 1);
  column->addWidget(hide);
  WeightListFill(this, database_, history_, 1, params_.animal, event.AFID_EVT, false);
  // params_ is a reference to the editor's own parameters, so each refill uses the animal and
  // event key they hold at that moment.
  connect(hide, &QCheckBox::toggled, this, [this](bool on) {
    WeightListFill(this, database_, history_, 1, params_.animal, params_.event.AFID_EVT, on);
  });
  layout_->ready = true;
}

void EventCharacteristicsPage::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<EventPageBlock&>(pageBlock);
  // This page refuses nothing. The weight is copied whether or not the entry is enabled for the
  // event's type.
  block.ok = 1;
  block.event.WEIGHT = static_cast<int32_t>(weight_->quantity());
}
