#include "reference/SpeciesLists.h"

#include "reference/BreedDlg.h"
#include "reference/SpecieDlg.h"
#include "details/ReferenceRows.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/queries/QueryIo.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/reference/SpeciesWrites.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kSpeciesColumns = 1240;
constexpr int kBreedsColumns = 1130;
constexpr int kCompareTextCapacity = 256;
constexpr int kSpeciesFindCapacity = 512;

// The database of the list dialog a callback runs in (0 in other dialogs).
DbHandle ListDatabase(QDialog* dialog) {
  auto* list = qobject_cast<ListManagerDlg*>(dialog);
  return list ? list->params().db : 0;
}

QString YesNo(bool yes) { return yes ? Text(kTextYes) : Text(kTextNo); }

// One value of a day range: 0 minimum, 1 average, 2 maximum.
uint32_t RangeValue(int32_t packed, int which) {
  const uint32_t value = static_cast<uint32_t>(packed);
  return which == 0 ? value / 1000000u : which == 1 ? value / 1000u % 1000u : value % 1000u;
}

QString DaysCell(uint16_t days) {
  return days == kReminderNotApplicable ? Text(kTextNA) : QString::number(days);
}

// The name of species `key` kept in `cache` (read on first need).
QString CachedSpecieName(DbHandle database, RecordId key, char16_t (&cache)[51]) {
  if (cache[0] == 0 && key != 0) {
    auto specie = std::make_unique<SpecieRecord>();
    SpecieRecord* slot = specie.get();
    if (ReadSpecie(database, key, &slot)) CopyToField(cache, specie->NAME);
  }
  return QString::fromUtf16(cache);
}

int WriteCell(const QString& text, char16_t* buffer, int capacity) {
  if (capacity > 0) buffer[0] = 0;
  CopyToBuffer(text, buffer, capacity);
  return 1;
}

// Both lists order by the cell texts of the clicked column in the list's locale,
// ignoring case; a row without record comes first.
template <class Row>
int CompareRows(const void* first, const void* second, QDialog* dialog, QString (*text)(DbHandle, Row*, int)) {
  if (!first) return -1;
  if (!second) return 1;
  DialogLayout* layout = DialogLayout::Of(dialog);
  const int column = layout && layout->sort.column >= 0 ? layout->sort.column : 0;
  const int direction = layout && layout->sort.direction < 0 ? -1 : 1;
  const DbHandle database = ListDatabase(dialog);
  const QString a = text(database, const_cast<Row*>(static_cast<const Row*>(first)), column).left(kCompareTextCapacity - 1);
  const QString b = text(database, const_cast<Row*>(static_cast<const Row*>(second)), column).left(kCompareTextCapacity - 1);
  return CompareListTexts(a, b) * direction;
}

// The search text found in the name or description, ignoring case.
int FindInNameOrDescription(const char16_t* text, const char16_t* name, const char16_t* description) {
  const auto folded = [](const char16_t* value) {
    const std::u16string_view view(value);
    return FoldCaseForFind(view.substr(0, std::min<size_t>(view.size(), kSpeciesFindCapacity - 1)));
  };
  const std::u16string needle = folded(text);
  const bool found =
      folded(name).find(needle) != std::u16string::npos || folded(description).find(needle) != std::u16string::npos;
  return found ? 1 : 0;
}

RecordId RowKey(const SpeciesListRow& row) { return row.specie.AFID_SPE; }
RecordId RowKey(const BreedListRow& row) { return row.breed.AFID_BRE; }
const char16_t* RowName(const SpeciesListRow& row) { return row.specie.NAME; }
const char16_t* RowName(const BreedListRow& row) { return row.breed.NAME; }

template <class Row>
int SelectedKey(QDialog* dialog, RecordListView* list) {
  const Row* row = SelectedRecord<Row>(list);
  if (!row || RowKey(*row) == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  return RowKey(*row);
}

// The fills of both lists: rows in, sort state reset, sorted by name.
template <class Read>
int FillList(QDialog* dialog, RecordListView* list, const ListCompare& compare, int sortSlot, Read read) {
  if (!list) return 0;
  list->setUpdatesEnabled(false);
  list->records()->clear();
  const int result = read();
  if (result) {
    DialogLayout* layout = DialogLayout::Of(dialog);
    SetListSortFirstColumn(layout, sortSlot);
    SetListSortArrow(list, 0, 1);
    if (list->records()->count() > 0) {
      if (compare) list->records()->sortRows([&](const void* a, const void* b) { return compare(a, b, dialog); });
      list->setEnabled(true);
      const int selected = GetSelectedListItem(list);
      if (selected >= 0) list->scrollTo(list->records()->index(selected, 0));
    }
  }
  list->setUpdatesEnabled(true);
  return result;
}

// Usage of the selected row: the generic list dialog over the records that name it.
template <class Row>
int ShowUsageOf(QDialog* dialog, int32_t database, RecordListView* list, uint16_t passOn, int tableId) {
  const Row* row = SelectedRecord<Row>(list);
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, QString::fromUtf16(RowName(*row)).left(255), tableId, RowKey(*row), passOn);
  return 1;
}

// Deletes the selected row after the reference check and the user's yes.
template <class Row>
int DeleteSelected(QDialog* dialog, DbHandle database, RecordListView* list, int (*countReferences)(DbHandle, RecordId, int*),
                   int (*deleteRow)(DbHandle, RecordId)) {
  const Row* row = SelectedRecord<Row>(list);
  return DeleteUnreferencedRow(dialog, database, list, row ? RowKey(*row) : 0, countReferences, deleteRow,
                               kSpeciesModule);
}

}  // namespace

// ---- Opening ----

RecordId ShowSpeciesList(QWidget* parent, DbHandle database, RecordId select, int selectMode) {
  ListDialogParams params;
  params.db = database;
  params.titleId = kTextSpecies.number;
  CopyToField(params.title, kTextSpecies.text);
  params.context1 = select;
  params.columnListId = kSpeciesColumns;
  params.sortSlot = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  params.fill = SpeciesListFill;
  params.cellText = SpeciesListGetText;
  params.compare = SpeciesListCompare;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int select, int32_t, int32_t, int32_t, uint16_t) {
    return static_cast<int>(SpeciesListAdd(dialog, db, list, select));
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return SpeciesListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return SpeciesListDelete(dialog, db, list);
  };
  params.findMatch = SpeciesListFind;
  params.onUsage = SpeciesListUsage;
  if (selectMode) params.select1 = SpeciesListSelect;
  RunListDialog(parent, params);
  return selectMode ? params.result1 : 0;
}

RecordId ShowBreedsList(QWidget* parent, DbHandle database, RecordId select, RecordId speciesFilter, int selectMode) {
  ListDialogParams params;
  params.db = database;
  params.titleId = kTextBreeds.number;
  CopyToField(params.title, kTextBreeds.text);
  params.context1 = select;
  params.context2 = speciesFilter;
  params.columnListId = kBreedsColumns;
  params.sortSlot = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int reserved, const ListCompare& compare, int sortSlot,
                   int32_t selectKey, int32_t filter, int32_t, uint16_t, int32_t, int32_t) {
    return BreedListFill(dialog, db, list, reserved, compare, sortSlot, selectKey, filter);
  };
  params.cellText = BreedListGetText;
  params.compare = BreedListCompare;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int select, int32_t, int32_t species, int32_t,
                    uint16_t) { return static_cast<int>(BreedListAdd(dialog, db, list, select, species)); };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return BreedListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return BreedListDelete(dialog, db, list);
  };
  params.findMatch = BreedListFind;
  params.onUsage = BreedListUsage;
  if (selectMode) params.select1 = BreedListSelect;
  RunListDialog(parent, params);
  return selectMode ? params.result1 : 0;
}

// ---- Species ----

int SpeciesListFill(QDialog* dialog, int32_t database, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                    int32_t select, int32_t optionMask, int32_t, uint16_t, int32_t, int32_t checkBoxes) {
  return FillList(dialog, list, compare, sortSlot, [&] {
    auto row = std::make_unique<SpeciesListRow>();
    const int result =
        ForEachStoredRow<SpecieRecord>(database, kTableSpecies, Conditions{}, [&](SpecieRecord& specie) {
          if (optionMask != 0 && (specie.OPTIONS & optionMask) == 0) return;
          TrimRecordTexts(TableList, kTableSpecies, &specie, {});
          row->specie = specie;
          InsertListItem(list, list->records()->count(), *row, specie.AFID_SPE == select && select != 0,
                         checkBoxes != 0);
        });
    if (!result) ReportDbError(dialog, database, kSpeciesModule, __LINE__);
    return result;
  });
}

QString SpeciesListText(DbHandle database, SpeciesListRow* row, int column) {
  if (!row) return column == 0 ? Text(kTextAllInList) : QString();
  const SpecieRecord& s = row->specie;
  if (column >= 12 && column <= 21) {
    const int k = (column - 12) / 2;
    return (column % 2 == 0) ? QString::fromUtf16(ReminderLabel(s, k)) : DaysCell(ReminderDays(s, k));
  }
  switch (column) {
    case 0: return QString::fromUtf16(s.NAME);
    case 1: return QString::fromUtf16(s.DESCRIPTION);
    case 2: return QString::fromUtf16(s.DAM_LABEL);
    case 3: return QString::fromUtf16(s.SIRE_LABEL);
    case 4: return CachedSpecieName(database, s.AFID_DAM, row->damSpecieName);
    case 5: return CachedSpecieName(database, s.AFID_SIRE, row->sireSpecieName);
    case 6: case 7: case 8: return QString::number(RangeValue(s.GESTATION, column - 6));
    case 9: case 10: case 11: return QString::number(RangeValue(s.HEAT, column - 9));
    case 22: return YesNo(s.OPTIONS & kSpeciesMilking);
    case 23: return YesNo(s.OPTIONS & kSpeciesEggs);
    default: return {};
  }
}

int SpeciesListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  auto* specie = const_cast<SpeciesListRow*>(static_cast<const SpeciesListRow*>(row));
  return WriteCell(SpeciesListText(ListDatabase(dialog), specie, column), buffer, capacity);
}

int SpeciesListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareRows<SpeciesListRow>(first, second, dialog, &SpeciesListText);
}

int SpeciesListFind(const char16_t* text, const void* row) {
  const auto* specie = static_cast<const SpeciesListRow*>(row);
  return specie ? FindInNameOrDescription(text, specie->specie.NAME, specie->specie.DESCRIPTION) : 0;
}

int SpeciesListSelect(QDialog* dialog, RecordListView* list) { return SelectedKey<SpeciesListRow>(dialog, list); }

int SpeciesListDelete(QDialog* dialog, int32_t database, RecordListView* list) {
  return DeleteSelected<SpeciesListRow>(dialog, database, list, &CountReferencesToSpecie, &DeleteSpecieWithBreeds);
}

int SpeciesListUsage(QDialog* dialog, int32_t database, RecordListView* list, uint16_t passOn) {
  return ShowUsageOf<SpeciesListRow>(dialog, database, list, passOn, kTableSpecies);
}

int SpeciesPickerFill(QDialog* dialog, RecordListView* list, const ListCompare& compare, int sortSlot,
                      const SpeciesListRow* species, int count) {
  FillList(dialog, list, compare, sortSlot, [&] {
    for (int i = 0; species && i < count; ++i)
      if (species[i].listed) InsertListItem(list, list->records()->count(), species[i], species[i].selected != 0);
    return 1;
  });
  return 1;
}

// ---- Breeds ----

int BreedListFill(QDialog* dialog, int32_t database, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                  int32_t select, int32_t speciesFilter) {
  return FillList(dialog, list, compare, sortSlot, [&] {
    auto row = std::make_unique<BreedListRow>();
    const int t = kTableBreeds;
    const Conditions all{};
    const Conditions ofSpecies{Int32Condition(TableOrdinal(t, u"AFID_SPE"), speciesFilter)};
    const int result =
        ForEachStoredRow<BreedRecord>(database, t, speciesFilter != 0 ? ofSpecies : all,
                   [&](BreedRecord& breed) {
                     TrimRecordTexts(TableList, t, &breed, {});
                     row->breed = breed;
                     InsertListItem(list, list->records()->count(), *row, breed.AFID_BRE == select && select != 0);
                   });
    if (!result) ReportDbError(dialog, database, kSpeciesModule, __LINE__);
    return result;
  });
}

QString BreedListText(DbHandle database, BreedListRow* row, int column) {
  if (!row) return column == 0 ? Text(kTextAllInList) : QString();
  const BreedRecord& breed = row->breed;
  if (column >= 2 && column <= 13 && row->specie.AFID_SPE == 0 && breed.AFID_SPE != 0) {
    SpecieRecord* slot = &row->specie;
    if (!ReadSpecie(database, breed.AFID_SPE, &slot)) ClearRecord(row->specie);
  }
  const SpecieRecord& specie = row->specie;
  // The breed's own value; "-" where it takes the species' value.
  const auto range = [&](int32_t own, int32_t ofSpecies, int which) {
    if (own != 0) return QString::number(RangeValue(own, which));
    return ofSpecies != 0 ? QStringLiteral("-") : QString();
  };
  switch (column) {
    case 0: return QString::fromUtf16(breed.NAME);
    case 1: return QString::fromUtf16(breed.DESCRIPTION);
    case 2: return breed.AFID_SPE != 0 ? QString::fromUtf16(specie.NAME) : QString();
    case 3: case 4: case 5: return range(breed.GESTATION, specie.GESTATION, column - 3);
    case 6: case 7: case 8: return range(breed.HEAT, specie.HEAT, column - 6);
    case 9: case 10: case 11: case 12: case 13: {
      const uint16_t own = ReminderDays(breed, column - 9);
      if (own != 0) return DaysCell(own);
      return ReminderDays(specie, column - 9) != 0 ? QStringLiteral("-") : QString();
    }
    default: return {};
  }
}

int BreedListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  auto* breed = const_cast<BreedListRow*>(static_cast<const BreedListRow*>(row));
  return WriteCell(BreedListText(ListDatabase(dialog), breed, column), buffer, capacity);
}

int BreedListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareRows<BreedListRow>(first, second, dialog, &BreedListText);
}

int BreedListFind(const char16_t* text, const void* row) {
  const auto* breed = static_cast<const BreedListRow*>(row);
  return breed ? FindInNameOrDescription(text, breed->breed.NAME, breed->breed.DESCRIPTION) : 0;
}

int BreedListSelect(QDialog* dialog, RecordListView* list) { return SelectedKey<BreedListRow>(dialog, list); }

int BreedListDelete(QDialog* dialog, int32_t database, RecordListView* list) {
  return DeleteSelected<BreedListRow>(dialog, database, list, &CountAnimalsByBreed, &DeleteBreedRow);
}

int BreedListUsage(QDialog* dialog, int32_t database, RecordListView* list, uint16_t passOn) {
  return ShowUsageOf<BreedListRow>(dialog, database, list, passOn, kTableBreeds);
}
