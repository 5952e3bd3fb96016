/*
 * Runs the species list and the breeds list on the generic list dialog and fills species pickers
 * from an array. The two Show functions hand the dialog a set of callbacks. A fill turns records
 * into rows of ready texts, after which FillList resets the sort state and sorts. Order, find and
 * cell text work from those stored texts alone, while select, usage and delete start from the key
 * of the selected row. Names, species records and shared texts are cached for one fill at most, so
 * the next fill reads the database afresh.
 */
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
#include "ui/lists/ListedRowFill.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kSpeciesColumns = 1240;
constexpr int kBreedsColumns = 1130;
// Both capacities count the closing zero, so order looks at no more than 255 characters of a cell
// and find at no more than 511 of a name or description.
constexpr int kCompareTextCapacity = 256;
constexpr int kSpeciesFindCapacity = 512;

// The database of the list dialog a callback runs in (0 in other dialogs).
DbHandle ListDatabase(QDialog* dialog) {
  // The cast gives null for a null dialog as well as for one of another class, and both end in
  // handle 0.
  auto* list = qobject_cast<ListManagerDlg*>(dialog);
  return list ? list->params().db : 0;
}

QString YesNo(bool yes) { return yes ? Text(kTextYes) : Text(kTextNo); }

// One value of a day range: 0 minimum, 1 average, 2 maximum.
uint32_t RangeValue(int32_t packed, int which) {
  // The three values share one decimal number, minimum * 1000000 + average * 1000 + maximum:
  // 280283290 gives 280, 283 and 290. Average and maximum therefore have to stay below 1000. The
  // unsigned cast keeps a minimum above 2147, which would make the signed number negative,
  // readable.
  const uint32_t value = static_cast<uint32_t>(packed);
  return which == 0 ? value / 1000000u : which == 1 ? value / 1000u % 1000u : value % 1000u;
}

QString DaysCell(uint16_t days) {
  // The marker value is tested before the number is formatted, otherwise it would show as a count
  // of days. A plain 0 shows as "0" here; the breeds list handles its own 0 before it calls this.
  return days == kReminderNotApplicable ? Text(kTextNA) : QString::number(days);
}

QString SpecieName(DbHandle database, RecordId key) {
  // Key 0 means no parent species and costs no read. A species that can't be read gives an empty
  // name too, so the cell stays blank and the fill goes on.
  if (key == 0) return {};
  auto specie = std::make_unique<SpecieRecord>();
  SpecieRecord* slot = specie.get();
  return ReadSpecie(database, key, &slot) ? QString::fromUtf16(specie->NAME) : QString();
}

int WriteCell(const QString& text, char16_t* buffer, int capacity) {
  // The buffer is ended first, so that it holds an empty text before the copy; with capacity 0 not
  // even the zero may be written.
  if (capacity > 0) buffer[0] = 0;
  CopyToBuffer(text, buffer, capacity);
  return 1;
}

// Both lists order by the cell texts of the clicked column (the first before any click)
// in the list's locale, ignoring case; a row without record comes first.
int CompareRows(const void* first, const void* second, QDialog* dialog) {
  // The null row is placed before the direction is applied, so it stays on top in a descending
  // sort as well.
  if (!first) return -1;
  if (!second) return 1;
  DialogLayout* layout = DialogLayout::Of(dialog);
  // A column below 0 means that no header was clicked yet. The layout is asked on each call, so
  // the sort state must be set before the rows are sorted.
  const int column = layout && layout->sort.column >= 0 ? layout->sort.column : 0;
  const int direction = layout && layout->sort.direction < 0 ? -1 : 1;
  // Texts that differ only after their first 255 characters compare as the same text.
  const QString a = AsListedRow(first).text(column).left(kCompareTextCapacity - 1);
  const QString b = AsListedRow(second).text(column).left(kCompareTextCapacity - 1);
  return CompareListTexts(a, b) * direction;
}

constexpr int kSpeciesListColumns = 24;
constexpr int kBreedsListColumns = 14;

// The texts of a species' columns; the names of its dam and sire species from `names`.
QString SpecieColumnText(const SpecieRecord& s, int column, NamesByKey& names) {
  // Columns 12 to 21 are five pairs of label and days, the label on the even column. Column 15
  // gives k = 1 and is odd: the days of the second reminder.
  if (column >= 12 && column <= 21) {
    const int k = (column - 12) / 2;
    return (column % 2 == 0) ? QString::fromUtf16(ReminderLabel(s, k)) : DaysCell(ReminderDays(s, k));
  }
  switch (column) {
    case 0: return QString::fromUtf16(s.NAME);
    case 1: return QString::fromUtf16(s.DESCRIPTION);
    case 2: return QString::fromUtf16(s.DAM_LABEL);
    case 3: return QString::fromUtf16(s.SIRE_LABEL);
    case 4: return names(s.AFID_DAM);
    case 5: return names(s.AFID_SIRE);
    // The subtraction turns the column into the part of the range: column 7 is part 1, the
    // average. The heat columns below do the same from 9.
    case 6: case 7: case 8: return QString::number(RangeValue(s.GESTATION, column - 6));
    case 9: case 10: case 11: return QString::number(RangeValue(s.HEAT, column - 9));
    case 22: return YesNo(s.OPTIONS & kSpeciesMilking);
    case 23: return YesNo(s.OPTIONS & kSpeciesEggs);
    default: return {};
  }
}

// The texts of a breed's columns beside those of its species (`specie`, cleared when the
// breed has none).
QString BreedColumnText(const BreedRecord& breed, const SpecieRecord& specie, int column) {
  // The breed's own value; "-" where it takes the species' value.
  const auto range = [&](int32_t own, int32_t ofSpecies, int which) {
    // The packed number decides for all three columns at once: a breed with any part of its own
    // range shows its own three values, even a part that is 0. With 0 for the breed and 280283290
    // for the species, each of the three cells shows "-"; with 0 for both they stay blank.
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
      // Here 0 means that the breed sets nothing itself, whereas the not-applicable marker is a
      // value of its own and is shown as such. Columns 9 to 13 are reminders 0 to 4.
      const uint16_t own = ReminderDays(breed, column - 9);
      if (own != 0) return DaysCell(own);
      return ReminderDays(specie, column - 9) != 0 ? QStringLiteral("-") : QString();
    }
    default: return {};
  }
}

using SpeciesByKey = ReadOncePerKey<std::shared_ptr<const SpecieRecord>>;

// The columns past the name and the description repeat from row to row: the rows share
// them through `shared`.
ListedRow ListedBreedOf(const BreedRecord& breed, SpeciesByKey& species, SharedTexts& shared) {
  // Stands in when the species could not be read: its zeros and empty texts make the species' part
  // of the columns blank, and no "-" appears.
  static const SpecieRecord kNoSpecie{};
  const std::shared_ptr<const SpecieRecord>& specie = species(breed.AFID_SPE);
  ListedRow row;
  row.key = breed.AFID_BRE;
  // Empty texts are not stored. The name and the description, columns 0 and 1, bypass `shared`
  // because they seldom repeat.
  for (int column = kBreedsListColumns - 1; column >= 0; --column)
    if (QString text = BreedColumnText(breed, specie ? *specie : kNoSpecie, column); !text.isEmpty())
      row.setText(column, column >= 2 ? shared(std::move(text)) : std::move(text));
  return row;
}

SpeciesByKey SpeciesReader(DbHandle database) {
  // The handle is captured by value, so the connection must stay open as long as the reader is in
  // use. A failed read gives null, which ListedBreedOf accepts. The shared pointer lets several
  // rows use one record without copying it.
  return SpeciesByKey([database](RecordId key) -> std::shared_ptr<const SpecieRecord> {
    auto specie = std::make_shared<SpecieRecord>();
    SpecieRecord* slot = specie.get();
    if (!ReadSpecie(database, key, &slot)) return nullptr;
    return specie;
  });
}

ListedRow ListedSpecieOf(const SpecieRecord& specie, NamesByKey& names, SharedTexts& shared) {
  ListedRow row;
  row.key = specie.AFID_SPE;
  // Same scheme as ListedBreedOf. Columns 4 and 5 may read the database through `names`, so
  // building a row is not free of queries.
  for (int column = kSpeciesListColumns - 1; column >= 0; --column)
    if (QString text = SpecieColumnText(specie, column, names); !text.isEmpty())
      row.setText(column, column >= 2 ? shared(std::move(text)) : std::move(text));
  return row;
}

// The search text found in the name or description, ignoring case.
int FindInNameOrDescription(const char16_t* text, const QString& name, const QString& description) {
  const auto folded = [](std::u16string_view view) {
    // The cut comes before the folding and applies to the search text too. A match that begins or
    // ends past the 511th character is not found.
    return FoldCaseForFind(view.substr(0, std::min<size_t>(view.size(), kSpeciesFindCapacity - 1)));
  };
  const auto view = [](const QString& value) {
    // The view only borrows the string's characters, so `value` must outlive it; here both strings
    // live until the function returns.
    return std::u16string_view(reinterpret_cast<const char16_t*>(value.utf16()), size_t(value.size()));
  };
  // `text` must be a zero-terminated string, not null. An empty one is found in every row, since
  // an empty needle matches at position 0.
  const std::u16string needle = folded(std::u16string_view(text));
  const bool found = folded(view(name)).find(needle) != std::u16string::npos ||
                     folded(view(description)).find(needle) != std::u16string::npos;
  return found ? 1 : 0;
}

int SelectedKey(QDialog* dialog, RecordListView* list) {
  const ListedRow* row = SelectedRecord<ListedRow>(list);
  // A row with key 0 counts as no choice, because 0 is what the callers take for "nothing
  // selected".
  if (!row || row->key == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  return row->key;
}

// The fills of both lists: rows in, sort state reset, sorted by name.
template <class Read>
int FillList(QDialog* dialog, RecordListView* list, const ListCompare& compare, int sortSlot, Read read) {
  if (!list) return 0;
  list->setUpdatesEnabled(false);
  list->records()->clear();
  // The text function and the on-demand mode are set while the list is empty, before `read`
  // inserts the first row.
  list->records()->setTextFunction(ListedRowText);
  list->records()->setTextsOnDemand(true);
  const int result = read();
  if (result) {
    DialogLayout* layout = DialogLayout::Of(dialog);
    // This must come before sortRows: CompareRows takes column and direction from the layout, and
    // a click left over from the previous contents would otherwise decide the order.
    SetListSortFirstColumn(layout, sortSlot);
    SetListSortArrow(list, 0, 1);
    if (list->records()->count() > 0) {
      if (compare) list->records()->sortRows([&](const void* a, const void* b) { return compare(a, b, dialog); });
      list->setEnabled(true);
      // Looked up only after the sort, which may have moved the selected row; a negative index
      // means that none is selected.
      const int selected = GetSelectedListItem(list);
      if (selected >= 0) list->scrollTo(list->records()->index(selected, 0));
    }
  }
  // Reached after a failed read as well, so the list never stays frozen; in that case sort state
  // and order are left alone.
  list->setUpdatesEnabled(true);
  return result;
}

// Usage of the selected row: the generic list dialog over the records that name it.
int ShowUsageOf(QDialog* dialog, int32_t database, RecordListView* list, uint16_t passOn, int tableId) {
  const ListedRow* row = SelectedRecord<ListedRow>(list);
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  // The name in column 0 is cut to 255 characters. `tableId` tells which table the key belongs to,
  // so one function serves both lists.
  RunReferenceUsage(dialog, database, row->text(0).left(255), tableId, row->key, passOn);
  return 1;
}

// Deletes the selected row after the reference check and the user's yes.
int DeleteSelected(QDialog* dialog, DbHandle database, RecordListView* list, int (*countReferences)(DbHandle, RecordId, int*),
                   int (*deleteRow)(DbHandle, RecordId)) {
  // Without a selection, key 0 is passed on and DeleteUnreferencedRow deals with it. The two
  // function arguments are all that differs between deleting a species and deleting a breed.
  const ListedRow* row = SelectedRecord<ListedRow>(list);
  return DeleteUnreferencedRow(dialog, database, list, row ? row->key : 0, countReferences, deleteRow, kSpeciesModule);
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
  // The adapter drops the arguments that SpeciesListAdd has no use for and narrows the new key to
  // the callback's int.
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
  // The select callback is set only in select mode, and only then is result1 read below; otherwise
  // the function returns 0 whatever the dialog left there.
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
  // The filter comes back to the callbacks: the fill limits the rows to that species, and onNew
  // hands it to BreedListAdd for the new breed.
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

ListedRow ListedSpecie(DbHandle database, const SpecieRecord& specie) {
  // Both caches serve this one row and end with the call, so the names are those now in the
  // database.
  NamesByKey names([database](RecordId key) { return SpecieName(database, key); });
  SharedTexts shared;
  return ListedSpecieOf(specie, names, shared);
}

int SpeciesListFill(QDialog* dialog, int32_t database, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                    int32_t select, int32_t optionMask, int32_t, uint16_t, int32_t, int32_t checkBoxes) {
  return FillList(dialog, list, compare, sortSlot, [&] {
    NamesByKey names([database](RecordId key) { return SpecieName(database, key); });
    SharedTexts shared;
    const int result = FillListedRows<SpecieRecord>(
        list, database, kTableSpecies, Conditions{},
        [&](SpecieRecord& specie) -> std::unique_ptr<ListedRow> {
          // The whole table is read and the filter applied here; a null result leaves the species
          // out. One common bit is enough: mask 3 keeps options 1, 2 and 3 and drops 4.
          if (optionMask != 0 && (specie.OPTIONS & optionMask) == 0) return nullptr;
          // Trimming has to precede ListedSpecieOf, which copies the texts into the row.
          TrimRecordTexts(TableList, kTableSpecies, &specie, {});
          return std::make_unique<ListedRow>(ListedSpecieOf(specie, names, shared));
        },
        ListedRowText, select, checkBoxes != 0);
    if (!result) ReportDbError(dialog, database, kSpeciesModule, __LINE__);
    return result;
  });
}

int SpeciesListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  if (!row) return WriteCell(column == 0 ? Text(kTextAllInList) : QString(), buffer, capacity);
  return WriteCell(AsListedRow(row).text(column), buffer, capacity);
}

int SpeciesListCompare(const void* first, const void* second, QDialog* dialog) { return CompareRows(first, second, dialog); }

int SpeciesListFind(const char16_t* text, const void* row) {
  // The null row, "all", is never a match. Columns 0 and 1 are name and description in both lists,
  // which is why they share the search.
  return row ? FindInNameOrDescription(text, AsListedRow(row).text(0), AsListedRow(row).text(1)) : 0;
}

int SpeciesListSelect(QDialog* dialog, RecordListView* list) { return SelectedKey(dialog, list); }

int SpeciesListDelete(QDialog* dialog, int32_t database, RecordListView* list) {
  return DeleteSelected(dialog, database, list, &CountReferencesToSpecie, &DeleteSpecieWithBreeds);
}

int SpeciesListUsage(QDialog* dialog, int32_t database, RecordListView* list, uint16_t passOn) {
  return ShowUsageOf(dialog, database, list, passOn, kTableSpecies);
}

int SpeciesPickerFill(QDialog* dialog, RecordListView* list, const ListCompare& compare, int sortSlot,
                      const SpeciesListRow* species, int count) {
  FillList(dialog, list, compare, sortSlot, [&] {
    // The handle is needed only for the names of dam and sire species; the species themselves come
    // from the caller's array.
    const DbHandle database = ListDatabase(dialog);
    NamesByKey names([database](RecordId key) { return SpecieName(database, key); });
    SharedTexts shared;
    // A null array gives an empty list. Rows are appended in array order and sorted afterwards by
    // FillList.
    for (int i = 0; species && i < count; ++i)
      if (species[i].listed)
        InsertListItem(list, list->records()->count(), ListedSpecieOf(species[i].specie, names, shared),
                       species[i].selected != 0);
    return 1;
  });
  return 1;
}

// ---- Breeds ----

ListedRow ListedBreed(DbHandle database, const BreedRecord& breed) {
  SpeciesByKey species = SpeciesReader(database);
  SharedTexts shared;
  return ListedBreedOf(breed, species, shared);
}

int BreedListFill(QDialog* dialog, int32_t database, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                  int32_t select, int32_t speciesFilter) {
  return FillList(dialog, list, compare, sortSlot, [&] {
    // Many breeds belong to the same species: each is read once a fill.
    SpeciesByKey species = SpeciesReader(database);
    SharedTexts shared;
    const int t = kTableBreeds;
    const Conditions all{};
    // Unlike the option mask of the species, this filter goes into the query, so breeds of other
    // species are not read at all.
    const Conditions ofSpecies{Int32Condition(TableOrdinal(t, u"AFID_SPE"), speciesFilter)};
    const int result = FillListedRows<BreedRecord>(
        list, database, t, speciesFilter != 0 ? ofSpecies : all,
        [&](BreedRecord& breed) {
          TrimRecordTexts(TableList, t, &breed, {});
          return std::make_unique<ListedRow>(ListedBreedOf(breed, species, shared));
        },
        ListedRowText, select);
    if (!result) ReportDbError(dialog, database, kSpeciesModule, __LINE__);
    return result;
  });
}

int BreedListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  if (!row) return WriteCell(column == 0 ? Text(kTextAllInList) : QString(), buffer, capacity);
  return WriteCell(AsListedRow(row).text(column), buffer, capacity);
}

int BreedListCompare(const void* first, const void* second, QDialog* dialog) { return CompareRows(first, second, dialog); }

int BreedListFind(const char16_t* text, const void* row) {
  return row ? FindInNameOrDescription(text, AsListedRow(row).text(0), AsListedRow(row).text(1)) : 0;
}

int BreedListSelect(QDialog* dialog, RecordListView* list) { return SelectedKey(dialog, list); }

int BreedListDelete(QDialog* dialog, int32_t database, RecordListView* list) {
  // A breed is checked against the animals that use it, where a species is checked against its own
  // kinds of reference.
  return DeleteSelected(dialog, database, list, &CountAnimalsByBreed, &DeleteBreedRow);
}

int BreedListUsage(QDialog* dialog, int32_t database, RecordListView* list, uint16_t passOn) {
  return ShowUsageOf(dialog, database, list, passOn, kTableBreeds);
}
