// What the finance dialogs and lists share: filling a list with the rows of a finance
// table, ordering rows by a number, finding a text in long fields, the amount and rate
// edits typed in two parts, and the key of a combo box's chosen name.
#pragma once

#include "core/texts/TextTable.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ChangeTracking.h"
#include "db/queries/QueryIo.h"
#include "db/records/RecordBasics.h"
#include "db/records/RecordTables.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListedRow.h"
#include "ui/lists/ListedRowFill.h"
#include "ui/lists/ListView.h"

#include "TWACODBC.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

// The cell text of a row into `buffer` (the list dialog's cell-text callback).
using CellTextFunction = int (*)(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);

// `first` against `second` as numbers, times the direction of the dialog's current sort.
int CompareSortNumbers(int64_t first, int64_t second, QDialog* dialog);
// 1 when one of `texts` contains `find` (both upper-cased; the texts whole, up to 65536
// characters); a null text is skipped.
int TextsContain(const char16_t* find, std::initializer_list<const char16_t*> texts);

// The text a finance list shows of a cell of a ListedRow row: at most the first 511
// characters (of a long memo or comment), as the texts made by `cellText` below.
QString FinanceListedText(const void* row, int column);

// The cell text of a finance list row, made by `cellText`.
QString FinanceCellText(CellTextFunction cellText, QDialog* dialog, const void* row,
                        int column);

// Empties `list` and fills it with the rows of `tableId` that meet `conditions`, each
// prepared by `prepare` (trims its texts) and selected when `select` says so, ticked with
// `checkState`. The sort of `sortSlot` starts on the first column ascending and, when
// rows came, `compare` orders them. A failure is reported with `module`; 1, else 0.
template <class Record, class Prepare, class Select>
int FillFinanceList(QWidget* dialog, DbHandle database, RecordListView* list, int tableId, const Conditions& conditions,
                    CellTextFunction cellText, const ListCompare& compare, int sortSlot,
                    int checkState, Prepare prepare, Select select, const char16_t* module);

// The same over ListedRow rows, each made of a stored record by `makeRow` (which answers
// a ListedRow), the row of `preselected` selected.
template <class Record, class MakeRow>
int FillFinanceListedRows(QWidget* dialog, DbHandle database, RecordListView* list, int tableId, MakeRow makeRow,
                          const ListCompare& compare, int sortSlot, RecordId preselected, int checkState);

// A two-part number: the whole-part edit, the "." between, the fraction edit, in a row
// that reads left to right in every language. Digits only; the region's decimal mark
// typed in the whole part moves the focus to the fraction, all of it selected, and its
// group mark is not typed (SubclassNumericEdit).
struct TwoPartEdits {
  QWidget* row = nullptr;  // the three side by side: the dialog places this
  QLineEdit* whole = nullptr;
  QLabel* point = nullptr;
  QLineEdit* fraction = nullptr;
  int wholeDigits = 0;
  int fractionDigits = 0;
  // The edits hold an exchange rate in ten-thousandths, whose decimals are read as
  // decimal places ("08" is .08); other edits read the fraction as a number.
  bool holdsExchangeRate = false;
  // The stored value last shown and the texts it showed as. A stored value may be one
  // the edits could not take (another program wrote it, or it is negative): while both
  // edits still hold these texts it is written back exactly as it was.
  std::optional<int32_t> shownValue;
  QString shownWhole;
  QString shownFraction;

  // Both edits empty (blanks do not count).
  bool empty() const;
  // The shown value while the edits are untouched, else whole * scale + fraction (an
  // empty edit reads 0); nothing when the edits hold what could not be typed into them
  // (a sign, more digits than they take).
  std::optional<int32_t> value(int scale) const;
  void show(int32_t value, int scale, int fractionDigits);
  void clear();
  void setShown(bool shown);
  void setEnabled(bool enabled);
};
TwoPartEdits MakeTwoPartEdits(DialogLayout* layout, int wholeId, int pointId, int fractionId, int wholeDigits,
                              int fractionDigits);

// The key of the row whose name (or code) the combo box shows, found by `find`; 0 for
// the empty entry, no selection or a name no row has.
template <class Record>
RecordId KeyOfComboText(DbHandle database, const QComboBox* combo,
                        int (*find)(DbHandle, const char16_t*, Record*));

// Fills the combo with the NAME of every row of
// `tableId` in name order, after an empty entry with `withEmpty`; selects the row of
// `key`, else the empty entry. 1, or 0 after a database failure (reported only when a
// dialog is given).
template <class Record>
int FillNameCombo(QWidget* dialog, QComboBox* combo, DbHandle database, int tableId, RecordId key,
                  int withEmpty);

// The name checks of an account or category: not empty, and no other row (`ownKey` is
// the edited row's) of that name without regard to case. On failure the field error is
// shown on `field` and false returned.
template <class Record>
bool AcceptUniqueName(QWidget* dialog, QWidget* field, DbHandle database, const QString& name, RecordId ownKey,
                      int (*find)(DbHandle, const char16_t*, Record*));

// The callbacks of one finance list, for RunFinanceList.
struct FinanceListCallbacks {
  int (*fill)(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot,
              RecordId preselected, int checkState);
  CellTextFunction cellText;
  int (*compare)(const void* first, const void* second, QDialog* dialog);
  RecordId (*add)(QWidget* dialog, DbHandle database, RecordListView* list, int select);
  int (*edit)(QWidget* dialog, DbHandle database, RecordListView* list);
  int (*remove)(QWidget* dialog, DbHandle database, RecordListView* list);
  int (*usage)(QWidget* dialog, DbHandle database, RecordListView* list);
  int (*match)(const char16_t* text, const void* row);
  int (*select)(QWidget* dialog, RecordListView* list);
};
// The generic list dialog over a list of currencies, accounts or categories: titled by
// text `titleId`, column set `columnSet`, `preselected` handed to the fill; with
// `select` it picks (buttons "Select" and "Cancel") and the picked key is answered,
// else 0.
RecordId RunFinanceList(QWidget* window, DbHandle database, TextId title, int columnSet,
                        RecordId preselected, int select, const FinanceListCallbacks& callbacks);

// The key of the selected row's record (its first member); 0 with the "select an item"
// box when no row is selected.
template <class Record>
RecordId SelectedKeyOrAsk(QWidget* dialog, RecordListView* list);

// Runs `Editor` (a dialog taking (database, record, parent) that ends with 1 after OK)
// on a copy of the selected row's record and puts the result back into the row. 1 when
// it ended with 1 (the list dialog is then marked changed), -1 when cancelled, 0 with
// the "select an item" box when no row is selected.
template <class Editor, class Record>
int EditSelectedRow(QWidget* dialog, DbHandle database, RecordListView* list);
// Runs `Editor` on `record` (a new one); on 1 the list dialog is marked changed and,
// with a list, a stored record becomes its last row (selected with `select`). The new
// key; 0 when nothing was stored.
template <class Editor, class Record>
RecordId AddNewRow(QWidget* dialog, DbHandle database, RecordListView* list, int select, std::unique_ptr<Record> record);

// The same over a list of ListedRow rows: `read` reads the selected row's record as
// stored now (true when read; it reports a failure), `rowOf` makes a record's row. A
// failed read answers 0.
template <class Editor, class Record, class Read, class RowOf>
int EditListedRow(QWidget* dialog, DbHandle database, RecordListView* list, Read read, RowOf rowOf);
template <class Editor, class Record, class RowOf>
RecordId AddListedRow(QWidget* dialog, DbHandle database, RecordListView* list, int select,
                      std::unique_ptr<Record> record, RowOf rowOf);

// A read-only date edit with its calendar and calculator buttons (tips set), which put
// the date they give into the edit.
struct DateField {
  QLineEdit* edit = nullptr;
  QToolButton* calendar = nullptr;
  QToolButton* calculator = nullptr;
};
DateField MakeDateField(DialogLayout* layout, int editId, int calendarId, int calculatorId);
// Lays out a finance dialog: its fields above, then the help button (topic
// `helpTopic`) and OK and Cancel, registered as 6, 1 and 2 and wired to accept() and
// reject(). The dialog keeps the size this gives it.
void FinishFinanceDialog(QDialog* dialog, DialogLayout* layout, QGridLayout* fields, const QString& helpTopic);
// Today in the form a date field shows.
QString TodayFieldText();

// The database whose rows a finance list shows (set by its fill); 0 before the fill.
DbHandle ListDatabase(const QWidget* dialog);

// ---- Templates ----

// Field errors of the name checks (title 10306 "Name").
void ShowNameMissing(QWidget* dialog, QWidget* field);
void ShowNameLookupFailed(QWidget* dialog, QWidget* field, DbHandle database);
void ShowNameExists(QWidget* dialog, QWidget* field);
// Fills a combo box from names read by `walk`, which calls its argument with each name
// and whether that row is the one to select.
int FillComboFromNames(QWidget* dialog, QComboBox* combo, DbHandle database, int withEmpty,
                       const std::function<int(const std::function<void(const QString&, bool)>&)>& walk);

void RememberListDatabase(QWidget* dialog, DbHandle database);
void MarkListChanged(QWidget* dialog);
void ShowSelectItemBox(QWidget* dialog);
int RunEditor(QDialog& editor);
void ReportFinanceDbError(QWidget* dialog, DbHandle database, const char16_t* module, int line);
QString ComboText(const QComboBox* combo);

template <class Record, class Prepare, class Select>
int FillFinanceList(QWidget* dialog, DbHandle database, RecordListView* list, int tableId, const Conditions& conditions,
                    CellTextFunction cellText, const ListCompare& compare, int sortSlot,
                    int checkState, Prepare prepare, Select select, const char16_t* module) {
  if (!list) return 0;
  auto* owner = qobject_cast<QDialog*>(dialog);
  RememberListDatabase(dialog, database);
  list->setUpdatesEnabled(false);
  list->records()->clear();
  list->records()->setTextFunction(
      [cellText, owner](const void* row, int column) { return FinanceCellText(cellText, owner, row, column); });
  const int result = ForEachStoredRow<Record>(database, tableId, conditions, [&](Record& record) {
    prepare(record);
    InsertListItem(list, list->records()->count(), record, select(record), checkState != 0);
  });
  if (result) {
    SortFilledList(dialog, list, sortSlot, compare);
    if (list->currentIndex().isValid()) list->scrollTo(list->currentIndex());
  } else {
    ReportFinanceDbError(dialog, database, module, __LINE__);
  }
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

template <class Record, class MakeRow>
int FillFinanceListedRows(QWidget* dialog, DbHandle database, RecordListView* list, int tableId, MakeRow makeRow,
                          const ListCompare& compare, int sortSlot, RecordId preselected, int checkState) {
  if (!list) return 0;
  const BusyCursorScope busy(list);
  RememberListDatabase(dialog, database);
  list->setUpdatesEnabled(false);
  const int result = FillListedRows<Record>(
      list, database, tableId, Conditions{},
      [&makeRow](const Record& record) { return std::make_unique<ListedRow>(makeRow(record)); }, FinanceListedText,
      preselected, checkState != 0);
  if (result) {
    SortFilledList(dialog, list, sortSlot, compare);
    if (list->currentIndex().isValid()) list->scrollTo(list->currentIndex());
  } else {
    ReportFinanceDbError(dialog, database, u"ACFMFinancial", __LINE__);
  }
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

template <class Record>
RecordId KeyOfComboText(DbHandle database, const QComboBox* combo,
                        int (*find)(DbHandle, const char16_t*, Record*)) {
  const QString text = ComboText(combo);
  if (text.isEmpty()) return 0;
  auto record = std::make_unique<Record>();
  const std::u16string name = text.toStdU16String();
  if (!find(database, name.c_str(), record.get())) return 0;
  return KeyOfRecord(*record);
}

template <class Record>
int FillNameCombo(QWidget* dialog, QComboBox* combo, DbHandle database, int tableId, RecordId key,
                  int withEmpty) {
  return FillComboFromNames(dialog, combo, database, withEmpty,
                            [&](const std::function<void(const QString&, bool)>& add) {
                              return ForEachStoredRow<Record>(
                                  database, tableId, Conditions{},
                                  [&](Record& record) {
                                    const QString name = QString::fromUtf16(record.NAME).trimmed();
                                    add(name, key != 0 && KeyOfRecord(record) == key);
                                  },
                                  TableOrdinal(tableId, u"NAME"));
                            });
}

template <class Record>
bool AcceptUniqueName(QWidget* dialog, QWidget* field, DbHandle database, const QString& name, RecordId ownKey,
                      int (*find)(DbHandle, const char16_t*, Record*)) {
  if (name.isEmpty()) {
    ShowNameMissing(dialog, field);
    return false;
  }
  auto found = std::make_unique<Record>();
  const std::u16string wanted = name.toStdU16String();
  if (!find(database, wanted.c_str(), found.get())) {
    ShowNameLookupFailed(dialog, field, database);
    return false;
  }
  const RecordId foundKey = KeyOfRecord(*found);
  if (foundKey != 0 && foundKey != ownKey) {
    ShowNameExists(dialog, field);
    return false;
  }
  return true;
}

template <class Record>
RecordId SelectedKeyOrAsk(QWidget* dialog, RecordListView* list) {
  const Record* record = SelectedRecord<Record>(list);
  const RecordId key = record ? KeyOfRecord(*record) : 0;
  if (key == 0) ShowSelectItemBox(dialog);
  return key;
}

template <class Editor, class Record>
int EditSelectedRow(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  Record* record = row < 0 ? nullptr : list->records()->recordAt<Record>(row);
  if (!record || KeyOfRecord(*record) == 0) {
    ShowSelectItemBox(dialog);
    return 0;
  }
  auto edited = std::make_unique<Record>(*record);
  Editor editor(database, *edited, dialog);
  if (RunEditor(editor) != 1) return -1;
  MarkListChanged(dialog);
  *record = *edited;
  list->records()->refreshRow(row);
  return 1;
}

template <class Editor, class Record>
RecordId AddNewRow(QWidget* dialog, DbHandle database, RecordListView* list, int select, std::unique_ptr<Record> record) {
  Editor editor(database, *record, dialog);
  if (RunEditor(editor) != 1) return 0;
  MarkListChanged(dialog);
  // The editor ends with 1 without a stored record when the user cancelled after
  // creating an item through one of its New buttons: no row for that.
  const RecordId key = KeyOfRecord(*record);
  if (key != 0 && list) InsertListItem(list, list->records()->count(), *record, select != 0);
  return key;
}


template <class Editor, class Record, class Read, class RowOf>
int EditListedRow(QWidget* dialog, DbHandle database, RecordListView* list, Read read, RowOf rowOf) {
  const int index = list ? GetSelectedListItem(list) : -1;
  ListedRow* row = index < 0 ? nullptr : list->records()->recordAt<ListedRow>(index);
  if (!row || row->key == 0) {
    ShowSelectItemBox(dialog);
    return 0;
  }
  auto record = std::make_unique<Record>();
  if (!read(row->key, *record)) return 0;
  Editor editor(database, *record, dialog);
  if (RunEditor(editor) != 1) return -1;
  MarkListChanged(dialog);
  *row = rowOf(*record);
  list->records()->refreshRow(index);
  return 1;
}

template <class Editor, class Record, class RowOf>
RecordId AddListedRow(QWidget* dialog, DbHandle database, RecordListView* list, int select,
                      std::unique_ptr<Record> record, RowOf rowOf) {
  Editor editor(database, *record, dialog);
  if (RunEditor(editor) != 1) return 0;
  MarkListChanged(dialog);
  // As AddNewRow: no row without a stored record.
  const RecordId key = KeyOfRecord(*record);
  if (key != 0 && list) InsertListItem(list, list->records()->count(), rowOf(*record), select != 0);
  return key;
}
