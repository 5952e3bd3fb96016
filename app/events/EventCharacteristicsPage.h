// The event editor's Characteristics page (dialog 1375): the event's weight, or a body
// score instead, and the animal's weight history, every event of a weighing type that
// is linked to the animal.
#pragma once

#include "events/EventEditBlock.h"

#include "ui/editors/EditorPage.h"
#include "db/records/EventRecords.h"

#include "TWACODBC.h"

#include <QString>

class DialogLayout;
class QWidget;
class RecordListView;
class WeightEntry;

// A row of the weight history: the event and its type's name.
struct WeightHistoryRow {
  EventRecord event{};
  char16_t typeName[51] = {};
};

// Fills `list` with the events of weighing types (FLAGS 0x100000) linked to `animal`,
// the row of `currentEvent` selected; with `hideEmpty` the weighings of 0 pounds or 0
// kilograms are left out. 1, or 0 after a database failure (reported).
int WeightListFill(QWidget* page, DbHandle database, RecordListView* list, int sortSlot, RecordId animal,
                   RecordId currentEvent, bool hideEmpty);
// Column 0 the date, 1 the event type, 2 the weight with its long unit names.
QString WeightListText(const WeightHistoryRow& row, int column);
// By the page's sort column: dates by their sort keys, the others by their texts.
int WeightListCompare(const void* first, const void* second, QWidget* page);

class EventCharacteristicsPage : public EditorPage {
  Q_OBJECT

 public:
  enum ControlId : int { kHistory = 1464, kHideEmpty = 1465 };

  EventCharacteristicsPage(EventEditParams& params, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  WeightEntry* weightEntry() const { return weight_; }
  RecordListView* history() const { return history_; }

 protected:
  void checkAndCopy(PageBlock& block) override;

 private:
  EventEditParams& params_;
  DbHandle database_;
  DialogLayout* layout_;
  WeightEntry* weight_;
  RecordListView* history_;
};
