/*
 * Shows event types in the generic list dialog, lets them be edited there, and fills a combo with
 * their names. Each entry point puts callbacks into a ListDialogParams and runs the dialog, which
 * calls them to fill, compare, match and edit. A fill reads the event type table and turns the
 * types of the wanted classification into ListedRow objects with ready texts, so that sorting and
 * finding work on the texts without reading the table again. The classification travels in the
 * kind member of the params; the filter combo rewrites it before each refill.
 */
#include "events/EventTypeLists.h"

#include "events/EventTypeDlg.h"
#include "ui/combos/ComboNames.h"

#include "details/ReferenceRows.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/events/EventTypes.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/lists/ListedRow.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QComboBox>
#include <QDialog>

#include <memory>

namespace {

constexpr char16_t kEventTypeListModule[] = u"ACFMEventType";
constexpr int kEventTypeColumnSet = 1060;

// Key 0 (no default location), no database and a failed read all give an empty text, so a row can
// be built even when its location cannot be named.
QString LocationName(DbHandle database, RecordId key) {
  if (key == 0 || database == 0) return {};
  auto location = std::make_unique<LocationRecord>();
  if (!ReadRecordInto(database, key, *location, ReadLocation)) return {};
  return QString::fromUtf16(location->NAME);
}

// Has to match the cases of EventTypeCellText: ListedEventType asks for columns 4 down to 0, and a
// sixth column would stay blank until this count is raised.
constexpr int kEventTypeColumns = 5;

QString EventTypeCellText(const EventTypeRecord& type, int column, const QString& location) {
  switch (column) {
    case 0: return QString::fromUtf16(type.NAME);
    case 1: return EventClassificationGroupText(type.TYPE);
    case 2: return EventClassificationText(type.TYPE);
    case 3: return location;
    case 4: return (type.FLAGS & kEventShared) != 0 ? QStringLiteral("X") : QString();
    default: return {};
  }
}

// The callbacks every list dialog over event types has.
void SetCommonCallbacks(ListDialogParams& params) {
  params.titleId = kTextEventTypes.number;
  CopyToField(params.title, kTextEventTypes.text);
  params.columnListId = kEventTypeColumnSet;
  params.sortSlot = 1;
  // Narrows the dialog's general signature to what the fill needs. The classification arrives as
  // kind: 3 lists the types whose TYPE is 3, and 0 lists them all.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot, int32_t,
                   int32_t, int32_t, uint16_t kind, int32_t, int32_t checkBoxes) {
    return EventTypeListFill(dialog, db, list, compare, sortSlot,
                             static_cast<int16_t>(kind), checkBoxes != 0);
  };
  params.cellText = EventTypeListGetText;
  params.compare = EventTypeListCompare;
  params.findMatch = EventTypeListMatch;
}

// The picker for a single classification runs without these callbacks; the manager and the full
// picker set them.
void SetEditingCallbacks(ListDialogParams& params) {
  // The answer is the new type's key, so 0 tells the dialog that nothing was added.
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t, uint16_t) {
    return static_cast<int>(EventTypeListAdd(dialog, db, list, 1));
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return EventTypeListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return EventTypeListDelete(dialog, db, list);
  };
}

}  // namespace

namespace {

// The columns past the name repeat from row to row: the rows share them through
// `shared`.
ListedRow ListedEventType(const EventTypeRecord& type, const QString& location, SharedTexts& shared) {
  // The name goes in as it stands in the record, so a record read from the table has to be trimmed
  // before it comes here.
  ListedRow row;
  row.key = type.AFID_ETY;
  row.setOrderValue(kEventTypeClassificationValue, type.TYPE);
  // Empty texts are not stored: a type with no default location and no shared flag gets nothing in
  // columns 3 and 4.
  for (int column = kEventTypeColumns - 1; column >= 0; --column)
    if (QString text = EventTypeCellText(type, column, location); !text.isEmpty())
      row.setText(column, column > 0 ? shared(std::move(text)) : std::move(text));
  return row;
}

}  // namespace

// For a single row after an add or an edit. A fill uses the other overload, handing it a location
// name already looked up and texts shared by all its rows.
ListedRow ListedEventType(DbHandle database, const EventTypeRecord& type) {
  SharedTexts shared;
  return ListedEventType(type, LocationName(database, type.AFID_LOC), shared);
}

int EventTypeListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                      int sortSlot, int16_t classification, bool checkBoxes) {
  if (!list) return 0;
  auto* owner = qobject_cast<QDialog*>(dialog);
  // Updates stay off until the end of the function. A return added in between would have to switch
  // them on again, or the list would stop repainting.
  list->setUpdatesEnabled(false);
  RecordListModel* model = list->records();
  model->clear();
  model->setTextFunction(ListedRowText);
  model->setTextsOnDemand(true);
  // Many types name the same location: each is read once a fill.
  NamesByKey locations([database](RecordId key) { return LocationName(database, key); });
  SharedTexts shared;
  std::vector<std::unique_ptr<ListedRow>> rows;
  const int result = ForEachStoredRow<EventTypeRecord>(database, kTableEventTypes, Conditions{}, [&](EventTypeRecord& type) {
                                  // The table is read without conditions, so this test alone
                                  // applies the classification.
                                  if (classification != 0 && type.TYPE != classification) return;
                                  TrimText(u'B', type.NAME);
                                  rows.push_back(std::make_unique<ListedRow>(ListedEventType(type, locations(type.AFID_LOC), shared)));
                                });
  // Noted before the rows are moved into the model, because the vector cannot be asked afterwards.
  const bool any = !rows.empty();
  model->appendRecords(std::move(rows));
  if (checkBoxes)
    for (int n = 0; n < model->count(); ++n) model->setChecked(n, false);
  // After a failed read the rows gathered so far stay in reading order, since the sorting is set
  // up only on success.
  if (!result) {
    ReportDbError(dialog, database, kEventTypeListModule, __LINE__);
  } else {
    // The sort column has to be set before sortRows() runs: EventTypeListCompare asks the dialog
    // for it at each comparison.
    SetListSortFirstColumn(DialogLayout::Of(dialog), sortSlot);
    SetListSortArrow(list, 0, 1);
    if (any && compare) {
      // The callback is copied into the comparator, because the list keeps the comparator for
      // sorts after this function has returned.
      const auto comparator = [compare, owner](const void* first, const void* second) {
        return compare(first, second, owner);
      };
      list->setSorting(sortSlot, comparator);
      model->sortRows(comparator);
      // Reached only with at least one row. An empty list keeps its enabled state, and
      // EventTypeListAdd enables it once a first row goes in.
      list->setEnabled(true);
    }
  }
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int EventTypeListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(AsListedRow(row).text(column), buffer, capacity);
  return 1;
}

int EventTypeListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  // By what the list shows: the classification column too is ordered by its text.
  const int column = SortColumn(dialog);
  return CompareCellTexts(AsListedRow(first).text(column), AsListedRow(second).text(column), dialog);
}

// Searches column 0 only, so a find text never matches a classification or a location.
int EventTypeListMatch(const char16_t* text, const void* row) { return ListedRowTextContains(text, row, 0); }

int32_t EventTypeListSelect(QWidget* dialog, RecordListView* list) {
  const ListedRow* type = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!type) {
    ShowSelectItem(dialog);
    return 0;
  }
  return type->key;
}

RecordId EventTypeListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew) {
  // The editor takes a record of zeros as a new type and works on it by reference, which is how
  // the new key gets back here.
  auto record = std::make_unique<EventTypeRecord>();
  EditEventTypeDlg editor(*record, database, dialog);
  if (RunModal(editor) != 1) return 0;
  // Marked even when there is no list, since the type is already written at this point.
  MarkDialogChanged(dialog);
  if (list) {
    InsertListItem(list, 0, ListedEventType(database, *record), selectNew != 0);
    list->setEnabled(true);
  }
  return record->AFID_ETY;
}

int EventTypeListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  // The editor opens the type as stored now.
  auto type = std::make_unique<EventTypeRecord>();
  int row = -1;
  ListedRow* listed = ReadSelectedListedRecord(dialog, database, list, *type, &EventTypeRecord::AFID_ETY, &ReadEventType,
                                               kEventTypeListModule, &row);
  if (!listed) return 0;
  // The row's texts are taken from this same record after the edit, so the trimming serves both
  // the editor's fields and the list.
  TrimText(u'B', type->NAME);
  TrimText(u'B', type->PARTY2);
  TrimText(u'B', type->TIMESTAMP);
  EditEventTypeDlg editor(*type, database, dialog);
  if (RunModal(editor) != 1) return 0;
  MarkDialogChanged(dialog);
  *listed = ListedEventType(database, *type);
  // The row object was overwritten in place, so the model only has to be told which row to show
  // anew.
  list->records()->refreshRow(row);
  return 1;
}

int EventTypeListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  // No message of its own without a selection: key 0 is handed on instead.
  const ListedRow* type = list ? SelectedRecord<ListedRow>(list) : nullptr;
  return DeleteUnreferencedRow(dialog, database, list, type ? type->key : 0, CountEventsByEventType,
                               DeleteEventTypeRow, kEventTypeListModule);
}

int EventTypeListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* type = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!type) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, type->text(0), kTableEventTypes, type->key, 0);
  return 1;
}

int EventTypeListFilterFill(QDialog*, QComboBox* combo, ListDialogParams*) {
  if (!combo) return 0;
  combo->clear();
  // Makes 11 entries, 0 to 10, in order. EventTypeListFilterChanged reads the index and not the
  // item data, so an entry left out or moved would filter on the wrong classification.
  for (int classification = 0; classification <= 10; ++classification)
    combo->addItem(EventClassificationFilterText(classification), classification);
  combo->setCurrentIndex(0);
  return 1;
}

int EventTypeListFilterChanged(QDialog* dialog, RecordListView* list, QComboBox* combo, ListDialogParams* params) {
  // No combo, no selection (index -1) and the first entry all mean every type. Index 4 gives kind
  // 4, which the fill callback receives as the classification.
  const int classification = combo && combo->currentIndex() > 0 ? combo->currentIndex() : 0;
  params->kind = static_cast<uint16_t>(classification);
  if (params->fill && list) {
    params->fill(dialog, params->db, list, 0, params->compare, params->sortSlot, params->context1,
                 params->context2, params->context3, params->kind, params->presetId, params->checkBoxes);
  }
  return classification;
}

int FillEventTypeCombo(QWidget* dialog, QComboBox* combo, DbHandle database, int16_t classification,
                       RecordId selected, int withEmpty) {
  if (!combo) return 0;
  combo->clear();
  if (withEmpty) combo->addItem(QString(), 0);
  QString chosen;
  const bool every = classification == 0 || classification == -1;
  const int result = ForEachStoredRow<EventTypeRecord>(database, kTableEventTypes, Conditions{}, [&](EventTypeRecord& type) {
        if (!every && type.TYPE != classification) return;
        TrimText(u'B', type.NAME);
        combo->addItem(QString::fromUtf16(type.NAME), type.AFID_ETY);
        // The name is remembered and not the index, because the sorting below may move the
        // entries.
        if (selected != 0 && type.AFID_ETY == selected) chosen = QString::fromUtf16(type.NAME);
      }, TableOrdinal(kTableEventTypes, u"NAME"));
  if (!result) ReportDbError(dialog, database, kEventTypeListModule, __LINE__);
  // Starts at 1 when there is an empty entry, so that it stays on top.
  SortComboNames(combo, withEmpty ? 1 : 0);
  // When the wanted type was not listed, nothing is selected, not even the empty entry.
  combo->setCurrentIndex(chosen.isNull() ? -1 : combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive));
  return result ? 1 : 0;
}

int ShowEventTypesList(QWidget* window, DbHandle database) {
  ListDialogParams params;
  params.db = database;
  SetCommonCallbacks(params);
  SetEditingCallbacks(params);
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return EventTypeListUsage(dialog, db, list);
  };
  CopyToField(params.helpTopic, u"::/html/AFEventTypes.htm");
  return RunListDialog(window, params);
}

RecordId PickEventType(QWidget* window, DbHandle database, int16_t classification, bool fullList) {
  ListDialogParams params;
  params.db = database;
  SetCommonCallbacks(params);
  params.select1 = [](QDialog* dialog, RecordListView* list) { return EventTypeListSelect(dialog, list); };
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  if (fullList) {
    SetEditingCallbacks(params);
    params.filterFill = EventTypeListFilterFill;
    params.filterChanged = EventTypeListFilterChanged;
    CopyToField(params.helpTopic, u"::/html/AFEvent.htm#Add");
  } else {
    // The full picker does not use the classification argument; there the filter combo sets the
    // kind.
    params.kind = static_cast<uint16_t>(classification);
  }
  RunListDialog(window, params);
  return params.result1;
}
