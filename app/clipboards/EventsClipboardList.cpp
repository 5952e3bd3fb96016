/*
 * Sets up a generic list dialog over clipboard rows of one type and supplies the callbacks that
 * fill, draw, sort, search and change it. The list holds copies of the database rows, so adding
 * and editing run the entry dialog and then read the row back from the database. Drawing and
 * sorting by text share one cell-text function, which gets no database handle and has to find it
 * through the dialog. Changes are written to the database before the list shows them.
 */
#include "clipboards/EventsClipboardList.h"

#include "clipboards/EventsClipboardDlg.h"
#include "details/ReferenceRows.h"

#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ClipboardEntries.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace {

constexpr char16_t kEventsClipboardModule[] = u"ACFMClipboardEvents";
constexpr int kCellCapacity = 512;

const ClipboardEntryRecord* Row(const void* row) { return static_cast<const ClipboardEntryRecord*>(row); }

QString CellText(QDialog* dialog, const void* row, int column) {
  char16_t buffer[kCellCapacity] = {};
  EventsClipboardListGetText(dialog, row, column, buffer, kCellCapacity);
  return QString::fromUtf16(buffer);
}

// The farm the list dialog shows (the cell-text callback gets the dialog only).
DbHandle DatabaseOf(QDialog* dialog) {
  // The cast gives null for a null dialog or one of another class, and the handle is then 0.
  auto* manager = qobject_cast<ListManagerDlg*>(dialog);
  return manager ? manager->params().db : 0;
}

}  // namespace

int EventsClipboardListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                            int sortSlot) {
  if (!list) return 0;
  auto* owner = qobject_cast<QDialog*>(dialog);
  list->setUpdatesEnabled(false);
  list->records()->clear();
  list->records()->setTextFunction([owner](const void* row, int column) { return CellText(owner, row, column); });

  const int t = kTableClipboard;
  const int result =
      ForEachStoredRow<ClipboardEntryRecord>(database, t, Conditions{IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, kClipboardEvents)}, [&](const ClipboardEntryRecord& entry) {
                   // The callback gets the row as const, so MODIFIED is cleared on a copy; Add and
                   // Edit clear it too after reading a row back.
                   ClipboardEntryRecord copy = entry;
                   copy.MODIFIED = 0;
                   InsertListItem(list, list->records()->count(), copy);
                 });
  // The sort runs once, after the last insert and before the result is checked, so a partly filled
  // list is ordered too.
  SortFilledList(dialog, list, sortSlot, compare);
  if (!result) ReportDbError(dialog, database, kEventsClipboardModule, __LINE__);
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int EventsClipboardListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  const ClipboardEntryRecord* entry = Row(row);
  switch (column) {
    case 0: PutCellText(QString::fromUtf16(entry->NAME), buffer, capacity); break;
    case 1: PutCellText(FormatStoredDate(QString::fromUtf16(entry->DATE), RegionalDateFlags()), buffer, capacity); break;
    case 2: PutCellText(FormatStoredDate(QString::fromUtf16(entry->DATE2), RegionalDateFlags()), buffer, capacity); break;
    // The row holds just the location's key, so its name is read from the database each time this
    // cell's text is asked for, also for both rows of a comparison when sorting by location. Key 0
    // or a failed read gives an empty cell.
    case 3: {
      QString name;
      if (entry->AFID_LOC != 0) {
        auto location = std::make_unique<LocationRecord>();
        if (ReadRecordInto(DatabaseOf(dialog), entry->AFID_LOC, *location, ReadLocation))
          name = QString::fromUtf16(location->NAME);
      }
      PutCellText(name, buffer, capacity);
      break;
    }
    default: PutCellText(QString(), buffer, capacity); break;
  }
  return 1;
}

int EventsClipboardListCompare(const void* first, const void* second, QDialog* dialog) {
  const int column = SortColumn(dialog);
  // Dates are compared by their sort key, because the cell shows them in the regional format,
  // whose text need not sort by time.
  if (column == 1 || column == 2) {
    const auto key = [column](const void* row) {
      return StoredDateSortKey(column == 1 ? Row(row)->DATE : Row(row)->DATE2, 0);
    };
    // The subtraction is done in 64 bits so that two keys far apart cannot wrap and turn the sign
    // round.
    const int64_t difference = int64_t{key(first)} - key(second);
    // Without a layout the order is ascending. With direction -1 a difference of 5 becomes 1 and
    // then -1, which puts the second row first.
    const int direction = DialogLayout::Of(dialog) ? DialogLayout::Of(dialog)->sort.direction : 1;
    return (difference < 0 ? -1 : difference > 0 ? 1 : 0) * (direction < 0 ? -1 : 1);
  }
  // A negative column means that no sort column is set; the name column then decides.
  const int textColumn = column < 0 ? 0 : column;
  return CompareCellTexts(CellText(dialog, first, textColumn), CellText(dialog, second, textColumn), dialog);
}

int EventsClipboardListMatch(const char16_t* text, const void* row) {
  return RowTextContains(text, Row(row)->NAME, nullptr);
}

RecordId EventsClipboardListAdd(QWidget* dialog, DbHandle database, RecordListView* list) {
  auto entry = std::make_unique<ClipboardEntryRecord>();
  if (!CheckDbResult(dialog, InsertEventsClipboardEntry(database, *entry))) return 0;
  // The insert has filled in the key of the new row, which is kept here for reading the row back
  // or deleting it after the dialog.
  const RecordId key = entry->AFID_CLP;
  auto params = std::make_unique<EventsClipboardParams>();
  params->newEntry = 1;
  params->stored = *entry;
  params->working = *entry;
  if (RunEventsClipboardDialog(dialog, database, *params) == 1) {
    MarkDialogChanged(dialog);
    auto stored = std::make_unique<ClipboardEntryRecord>();
    if (ReadRecordInto(database, key, *stored, ReadClipboardEntry)) {
      stored->MODIFIED = 0;
      // The new entry goes to the top and is selected, not placed by the sort order. A null list
      // is accepted: the entry is then stored without being shown.
      if (list) SelectListRow(list, InsertListItem(list, 0, *stored));
    } else {
      ReportDbError(dialog, database, kEventsClipboardModule, __LINE__);
    }
  } else {
    // Never saved: the row that was written only so that the dialog could open goes.
    DeleteClipboardEntryRow(database, key);
  }
  return key;
}

int EventsClipboardListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  // This points at the list's own record, so the read after the dialog updates the row in place
  // and just a redraw of it is needed.
  ClipboardEntryRecord* entry = row < 0 ? nullptr : list->records()->recordAt<ClipboardEntryRecord>(row);
  if (!entry) {
    ShowSelectItem(dialog);
    return 0;
  }
  auto params = std::make_unique<EventsClipboardParams>();
  params->stored = *entry;
  params->working = *entry;
  // The dialog's answer is not looked at: the row is read back and the change is marked after a
  // cancel as well.
  RunEventsClipboardDialog(dialog, database, *params);
  MarkDialogChanged(dialog);
  if (ReadRecordInto(database, entry->AFID_CLP, *entry, ReadClipboardEntry)) {
    entry->MODIFIED = 0;
    list->records()->refreshRow(row);
  } else {
    ReportDbError(dialog, database, kEventsClipboardModule, __LINE__);
  }
  return 1;
}

int EventsClipboardListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  const ClipboardEntryRecord* entry = row < 0 ? nullptr : list->records()->recordAt<ClipboardEntryRecord>(row);
  if (!entry) {
    ShowSelectItem(dialog);
    return 0;
  }
  if (MessageBox(dialog,
                 Text(kTextThisWillDeleteTheSelectedItem),
                 ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // The database row goes first; if that fails, the list keeps its row. The key is taken from the
  // list's record, so the record must not be removed before this call.
  if (!CheckDbResult(dialog, DeleteEventsClipboardEntry(database, entry->AFID_CLP))) return 0;
  MarkDialogChanged(dialog);
  list->records()->removeRecordAt(row);
  return 1;
}

int ShowEventsClipboardList(QWidget* window, DbHandle database) {
  ListDialogParams params;
  // The cell-text callback reads the handle back from these parameters, through DatabaseOf, to
  // look up location names.
  params.db = database;
  params.titleId = 11541;
  CopyToField(params.title, u"Events Clipboard (List of Previous Activity)");
  params.presetId = -1;
  params.columnListId = 1440;
  params.columnSubId = 0;
  params.sortSlot = 2;
  // The lambdas adapt the dialog's longer callback signatures to the functions above and drop the
  // arguments those do not use.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot, int32_t,
                   int32_t, int32_t, uint16_t, int32_t, int32_t) {
    return EventsClipboardListFill(dialog, db, list, compare,
                                   sortSlot);
  };
  params.cellText = EventsClipboardListGetText;
  params.compare = EventsClipboardListCompare;
  params.findMatch = EventsClipboardListMatch;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t, uint16_t) {
    return static_cast<int>(EventsClipboardListAdd(dialog, db, list));
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return EventsClipboardListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return EventsClipboardListDelete(dialog, db, list);
  };
  return RunListDialog(window, params);
}
