#include "events/MedInventoryList.h"

#include "core/texts/TextBuffer.h"
#include "events/MedInventoryDlg.h"
#include "db/rows/StoredRows.h"
#include "db/events/MedInventoryRules.h"

#include "details/ReferenceRows.h"

#include "core/dates/StoredDate.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QComboBox>
#include <QDialog>

#include <memory>

namespace {

constexpr char16_t kMedInventoryListModule[] = u"ACFMMedicalInventory";
constexpr int kMedInventoryColumnSet = 1310;

const MedInventoryRow* AsMedInventory(const void* row) { return static_cast<const MedInventoryRow*>(row); }

QString Amount(const char16_t* amount, const QString& units) {
  return amount[0] == 0 ? QString() : Str(amount) + u' ' + units;
}

QString MedInventoryCellText(const MedInventoryRow& row, int column) {
  const MedInventoryRecord& item = row.item;
  const uint32_t display = FieldDateDisplayFlags();
  switch (column) {
    case 0: return row.medicationName;
    case 1: return item.DATE[0] ? FormatStoredDate(Str(item.DATE), display) : QString();
    case 2: return item.DATE2[0] ? FormatStoredDate(Str(item.DATE2), display) : QString();
    case 3: return IsDepleted(item) ? Text(kTextYes) : QString();
    case 4: return row.formName;
    case 5: return Str(item.LOT);
    case 6: return Amount(item.QUANTITY, row.quantityUnits);
    case 7: return Amount(item.REMAINING, row.remainingUnits);
    case 8: return row.sourceName;
    case 9: return Str(item.COST);
    case 10: return Str(item.COMMENT);
    default: return {};
  }
}

bool Passes(const MedInventoryRecord& item, int filter, RecordId preselected) {
  switch (filter) {
    case kMedInventoryAll: return true;
    case kMedInventoryActive: return !IsDepleted(item) || item.AFID_MIN == preselected;
    case kMedInventoryDepletedOnly: return IsDepleted(item) || item.AFID_MIN == preselected;
    default: return false;
  }
}

}  // namespace

int MedInventoryListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                         int sortSlot, RecordId preselected, int filter) {
  if (!list) return 0;
  list->setUpdatesEnabled(false);
  list->records()->clear();
  list->records()->setTextFunction([](const void* row, int column) { return MedInventoryCellText(*AsMedInventory(row), column); });
  std::vector<MedInventoryRecord> taken;
  const int result = ForEachStoredRow<MedInventoryRecord>(database, kTableMedicalInventory, Conditions{}, [&](MedInventoryRecord& row) {
                                  TrimRecordTexts(TableList, kTableMedicalInventory, &row, {});
                                  if (Passes(row, filter, preselected)) taken.push_back(row);
                                });
  for (const MedInventoryRecord& stored : taken) {
    MedInventoryRow row;
    row.item = stored;
    CompleteMedInventoryRow(database, row);
    InsertListItem(list, list->records()->count(), row, preselected != 0 && stored.AFID_MIN == preselected,
                   false);
  }
  if (!result) {
    ReportDbError(dialog, database, kMedInventoryListModule, __LINE__);
  } else {
    SortFilledList(dialog, list, sortSlot, compare);
  }
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int MedInventoryListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(MedInventoryCellText(*AsMedInventory(row), column), buffer, capacity);
  return 1;
}

int MedInventoryListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  const int column = SortColumn(dialog);
  return CompareCellTexts(MedInventoryCellText(*AsMedInventory(first), column), MedInventoryCellText(*AsMedInventory(second), column), dialog);
}

int MedInventoryListMatch(const char16_t* text, const void* row) {
  const MedInventoryRow* item = AsMedInventory(row);
  const std::u16string medication = item->medicationName.toStdU16String();
  const std::u16string form = item->formName.toStdU16String();
  return RowTextContains(text, medication.c_str(), form.c_str()) ||
         RowTextContains(text, item->item.LOT, item->item.COMMENT);
}

RecordId MedInventoryListSelect(QWidget* dialog, RecordListView* list) {
  const MedInventoryRow* row = list ? SelectedRecord<MedInventoryRow>(list) : nullptr;
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  return row->item.AFID_MIN;
}

RecordId MedInventoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew) {
  MedInventoryRow row;
  EditMedInventoryDlg editor(database, row, MedInventoryEditMode{}, dialog);
  if (RunModal(editor) != 1) return 0;
  MarkDialogChanged(dialog);
  if (list) {
    InsertListItem(list, list->records()->count(), row, selectNew != 0);
    list->setEnabled(true);
  }
  return row.item.AFID_MIN;
}

int MedInventoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list, int copy) {
  const int index = list ? GetSelectedListItem(list) : -1;
  MedInventoryRow* row = index < 0 ? nullptr : list->records()->recordAt<MedInventoryRow>(index);
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  MedInventoryRow edited = *row;
  MedInventoryEditMode mode;
  mode.copy = copy;
  EditMedInventoryDlg editor(database, edited, mode, dialog);
  if (RunModal(editor) != 1) return 0;
  MarkDialogChanged(dialog);
  *row = edited;
  list->records()->refreshRow(index);
  return 1;
}

int MedInventoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list, int silent) {
  const MedInventoryRow* row = list ? SelectedRecord<MedInventoryRow>(list) : nullptr;
  if (!silent)
    return DeleteUnreferencedRow(dialog, database, list, row ? row->item.AFID_MIN : 0, CountEventsUsingMedInventory,
                                 DeleteMedInventoryWithReminders, kMedInventoryListModule);
  if (!row) return 0;
  int inUse = 0;
  if (!CountEventsUsingMedInventory(database, row->item.AFID_MIN, &inUse)) {
    ReportDbError(dialog, database, kMedInventoryListModule, __LINE__);
    return 0;
  }
  if (inUse) return 0;
  MarkDialogChanged(dialog);
  if (!DeleteMedInventoryWithReminders(database, row->item.AFID_MIN)) {
    ReportDbError(dialog, database, kMedInventoryListModule, __LINE__);
    return 0;
  }
  list->records()->removeRecordAt(GetSelectedListItem(list));
  return 1;
}

int MedInventoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const MedInventoryRow* row = list ? SelectedRecord<MedInventoryRow>(list) : nullptr;
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, row->medicationName, kTableMedicalInventory, row->item.AFID_MIN, 0);
  return 1;
}

int MedInventoryListCopy(QWidget* dialog, DbHandle database, RecordListView* list) {
  const MedInventoryRow* selected = list ? SelectedRecord<MedInventoryRow>(list) : nullptr;
  if (!selected) {
    ShowSelectItem(dialog);
    return 0;
  }
  MedInventoryRow copy = *selected;
  if (!InsertMedInventoryCopy(database, copy.item)) {
    ShowDbError(dialog, DbLastFailure(database));
    return 0;
  }
  CompleteMedInventoryRow(database, copy);
  InsertListItem(list, list->records()->count(), copy, true);
  return 1;
}

int MedInventoryListAnyChecked(RecordListView* list) {
  if (!list) return 0;
  for (int n = 0; n < list->records()->count(); ++n)
    if (list->records()->isChecked(n)) return 1;
  return 0;
}

int MedInventoryListMarkDepleted(QWidget* dialog, DbHandle database, RecordListView* list) {
  if (!list) return 0;
  for (int n = 0; n < list->records()->count(); ++n) {
    if (!list->records()->isChecked(n)) continue;
    MedInventoryRow* row = list->records()->recordAt<MedInventoryRow>(n);
    if (!row) continue;
    if (!MarkMedInventoryDepleted(database, row->item)) {
      ShowDbError(dialog, DbLastFailure(database));
      return 1;
    }
    MarkDialogChanged(dialog);
    list->records()->setChecked(n, false);
    list->records()->refreshRow(n);
  }
  return 0;
}

RecordId ShowMedInventoryList(QWidget* window, DbHandle database, RecordId preselected, int filter, int picker) {
  ListDialogParams params;
  params.db = database;
  params.titleId = kTextMedicalInventory.number;
  CopyToField(params.title, kTextMedicalInventory.text);
  params.context1 = preselected;
  params.context2 = filter;
  params.columnListId = kMedInventoryColumnSet;
  params.checkBoxes = 1;
  params.sortSlot = 1;
  params.showRefresh = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  params.custom1.textId = 10135;
  CopyToField(params.custom1.text, u"Depleted");
  params.custom1.enable = [](QDialog*, int32_t, RecordListView* list, int, uint16_t) {
    return MedInventoryListAnyChecked(list);
  };
  params.custom1.action = [](QDialog* dialog, int32_t db, RecordListView* list, int, ListDialogParams*) {
    return MedInventoryListMarkDepleted(dialog, db, list);
  };
  params.filterFill = [](QDialog*, QComboBox* combo, ListDialogParams* p) {
    if (!combo) return 0;
    combo->clear();
    combo->addItem(Text(kTextAllInList), int(kMedInventoryAll));
    combo->addItem(Text(kTextActiveInventory), int(kMedInventoryActive));
    combo->addItem(Text(kTextDepletedInventory), int(kMedInventoryDepletedOnly));
    combo->setCurrentIndex(p->context2 >= 0 && p->context2 <= 2 ? p->context2 : 0);
    return 1;
  };
  params.filterChanged = [](QDialog* dialog, RecordListView* list, QComboBox* combo, ListDialogParams* p) {
    const int chosen = combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
    if (p->fill && list)
      p->fill(dialog, p->db, list, 0, p->compare, p->sortSlot, p->context1, chosen, p->context3,
              p->kind, p->presetId, p->checkBoxes);
    return chosen;
  };
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                   int32_t context1, int32_t context2, int32_t, uint16_t, int32_t, int32_t) {
    return MedInventoryListFill(dialog, db, list, compare,
                                sortSlot, context1, context2);
  };
  params.cellText = MedInventoryListGetText;
  params.compare = MedInventoryListCompare;
  params.findMatch = MedInventoryListMatch;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t, uint16_t) {
    return static_cast<int>(MedInventoryListAdd(dialog, db, list, 1));
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int afterCopy) {
    return MedInventoryListEdit(dialog, db, list, afterCopy);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int afterCopy) {
    return MedInventoryListDelete(dialog, db, list, afterCopy);
  };
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return MedInventoryListUsage(dialog, db, list);
  };
  params.onCopy = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return MedInventoryListCopy(dialog, db, list);
  };
  CopyToField(params.helpTopic, u"::/html/AFMedicalInventory.htm#List");
  if (picker)
    params.select1 = [](QDialog* dialog, RecordListView* list) {
      return static_cast<int>(MedInventoryListSelect(dialog, list));
    };
  RunListDialog(window, params);
  return picker ? params.result1 : 0;
}
