/*
 * Loads reminders for a filter into a list view, sorts and searches them, and carries out New,
 * Edit, Delete and Completed. Edit, Delete and Completed work on a copy of the selected record and
 * touch the row only after the database write has succeeded. The filter then decides whether the
 * reminder stays listed, and the user is warned when a saved reminder or a copy is not shown.
 * SetUpRemindersList ties these functions to the generic list dialog, where context2 carries the
 * chosen filter between the drop-down, the fill and the commands.
 */
#include "ui/reminders/RemindersList.h"

#include "core/reminders/ReminderVocabulary.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/reminders/ReminderReplication.h"
#include "db/reminders/ReminderSave.h"
#include "ui/DialogLayout.h"
#include "ui/reminders/EditReminderDlg.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListSortTexts.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/reminders/ReminderReplicationDlg.h"

#include <QComboBox>
#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr char16_t kModule[] = u"ACFMCommon";

const ListedReminder* Row(const void* row) { return static_cast<const ListedReminder*>(row); }

void ShowNotShownWarning(QWidget* dialog) {
  MessageBox(dialog,
             Text(kTextOneOrMoreRemindersNotShown),
             ProductTitle(), MB_OK | MB_ICONWARNING);
}

// Two cells compared as the lists compare texts; the texts a sort keeps are used when
// there are any.
int CompareCellTexts(const ListedReminder& first, const ListedReminder& second, int column) {
  const auto text = [column](const ListedReminder& reminder) {
    // The kept text is looked up by the row's address, so the lambda must take the row by
    // reference; a copy would have another address.
    const QString* kept = KeptTextWhileSorting(&reminder, column);
    return kept ? *kept : ReminderCellText(reminder, column, ReminderListDateFlags());
  };
  const QString a = text(first);
  const QString b = text(second);
  return a == b ? 0 : CompareListTexts(a, b);
}

// The row of `reminder`, read from the farm's database file `farmFile` (a row of the
// list it replaces, or of the reminder it was copied from, keeps the file of that row).
ListedReminder Listed(const ReminderRecord& reminder, const std::optional<DbFileIdentity>& farmFile) {
  ListedReminder row(reminder);
  row.farmFile = farmFile;
  return row;
}

// Writes the copies of `reminder`; with a list, each copy that the list's `filter` takes
// is appended to it, as of the farm's file `farmFile`. True when a copy was left out of
// the list. A failure (nothing written) is shown.
bool Replicate(QWidget* dialog, DbHandle database, RecordListView* list, int filter, const ReminderRecord& reminder,
               const std::optional<DbFileIdentity>& farmFile = std::nullopt) {
  QString error;
  bool leftOut = false;
  const auto append = [list, filter, &leftOut, &farmFile](const ReminderRecord& copy) {
    if (ReminderPassesFilter(copy, filter))
      InsertListItem(list, list->records()->count(), Listed(copy, farmFile));
    else
      leftOut = true;
  };
  // Without a list no callback is passed: the copies are written but not tested against the
  // filter, and the result stays false. Such callers must decide on the warning themselves.
  if (!ReplicateReminder(database, reminder, list ? std::function<void(const ReminderRecord&)>(append) : nullptr,
                         &error))
    ShowErrorBox(dialog, error);
  if (list && list->records()->count() > 0) list->setEnabled(true);
  return leftOut;
}

// Both parts are needed: kind 2 with a count of 3 gives true, the same kind with a count of 0
// gives false.
bool CopiesWillBeMade(const ReminderRecord& reminder) {
  return reminder.replication.kind != 0 && reminder.replication.repeatCount > 0;
}

}  // namespace

// Each row keeps its filter code as item data, which ChosenReminderFilter reads back, so row order
// and codes may differ.
int FillReminderFilterCombo(QComboBox* combo, int initialFilter) {
  if (!combo) return 0;
  combo->clear();
  for (const ReminderFilterRow& row : kReminderFilterRows) combo->addItem(Text(row.text), row.code);
  combo->setCurrentIndex(InitialReminderFilterRow(initialFilter));
  return 1;
}

int ChosenReminderFilter(const QComboBox* combo) {
  return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : int(kReminderFilterActive);
}

// The rows are gathered first and appended in one step while the view's updates are off. Rows that
// arrived before a load failed are still appended. Without `compare` they keep their load order,
// and the list's sorting and enabled state are left alone.
int RemindersListFill(QWidget* dialog, DbHandle database, RecordListView* list, RecordId key, int16_t target,
                      int filter, const char16_t* farmName, const ListCompare& compare, int sortSlot) {
  if (!list) return 0;
  list->setUpdatesEnabled(false);
  list->records()->clear();
  const uint32_t dateFlags = ReminderListDateFlags();
  list->records()->setTextFunction(
      [dateFlags](const void* row, int column) { return ReminderCellText(*Row(row), column, dateFlags); });
  list->records()->setTextsOnDemand(true);
  std::vector<std::unique_ptr<ListedReminder>> rows;
  int count = 0;
  const int result = LoadListedReminders(
      database, key, target, filter, farmName,
      [&rows](ListedReminder&& reminder) { rows.push_back(std::make_unique<ListedReminder>(std::move(reminder))); },
      &count);
  list->records()->appendRecords(std::move(rows));
  if (!result) {
    // A missing reminders table is passed over without a message, but the caller still gets the
    // failed result.
    if (fnODBCGetLastError(database, nullptr, 0, nullptr) != kDbErrNoSuchTable)
      ReportDbError(dialog, database, kModule, __LINE__);
  } else if (compare) {
    // A fill always shows the rows in date, time and farm order.
    ResetListSort(DialogLayout::Of(dialog), sortSlot);
    // Column -1 means no sort column. The sort state must be reset before sortRows, because
    // RemindersListCompare reads it and would otherwise order the rows by an earlier header click.
    SetListSortArrow(list, -1, 1);
    if (list->records()->count() > 0) {
      auto* owner = qobject_cast<QDialog*>(dialog);
      // `compare` is captured by value because the list keeps this comparator after the call, when
      // the reference may be gone.
      const auto comparator = [compare, owner](const void* first, const void* second) {
        return compare(first, second, owner);
      };
      list->setSorting(sortSlot, comparator);
      list->records()->sortRows(comparator);
      list->setEnabled(true);
    }
  }
  list->setUpdatesEnabled(true);
  return result;
}

int RemindersListText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  if (!row || !buffer || capacity <= 0) return 0;
  CopyToBuffer(ReminderCellText(*Row(row), column, ReminderListDateFlags()), buffer, capacity);
  return 1;
}

// The sort state is read at each comparison, so a new column or direction takes effect without a
// new comparator. With no dialog or layout, column -1 and direction 1 apply. A null row compares
// equal.
int RemindersListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  const DialogLayout* layout = dialog ? DialogLayout::Of(dialog) : nullptr;
  const int column = layout ? layout->sort.column : -1;
  const int direction = layout ? layout->sort.direction : 1;
  return CompareReminderRows(*Row(first), *Row(second), column, direction, CompareCellTexts);
}

int RemindersListSearch(const char16_t* text, const void* row) {
  return row && ReminderMatchesFind(text, *Row(row)) ? 1 : 0;
}

RecordId RemindersListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId key,
                          int16_t target, int filter) {
  auto reminder = std::make_unique<ReminderRecord>();
  reminder->database = database;
  reminder->AFID_XXX = key;
  reminder->TARGET = target;
  // A result of 1 is not enough: with no key in AFID_REM there is nothing to list or copy, so 0 is
  // returned as for a cancel.
  if (EditReminder(dialog, *reminder, ReminderReplicationEditing()) != 1 || reminder->AFID_REM == 0) return 0;
  MarkDialogChanged(dialog);
  if (!list) {
    Replicate(dialog, database, nullptr, filter, *reminder);
    return reminder->AFID_REM;
  }
  // The copies are written without the list, so none is listed even if it would pass the filter;
  // one warning covers them all.
  if (!ReminderPassesFilter(*reminder, filter)) {
    Replicate(dialog, database, nullptr, filter, *reminder);
    ShowNotShownWarning(dialog);
    return reminder->AFID_REM;
  }
  const int row = InsertListItem(list, list->records()->count(), ListedReminder(*reminder), selectNew != 0);
  list->setEnabled(true);
  list->scrollTo(list->records()->index(row, 0));
  // Copies fall later: under Due or Overdue they may not be due yet.
  if (Replicate(dialog, database, list, filter, *reminder)) ShowNotShownWarning(dialog);
  return reminder->AFID_REM;
}

// The editor works on a copy, so a cancel leaves the row as it was. After a save the warning is
// shown at most once, for any of three reasons: the reminder no longer passes the filter, copies
// are made under a filter that does not list them, or a copy meant for the list fails the filter.
int RemindersListEdit(QWidget* dialog, DbHandle database, RecordListView* list, int filter) {
  const int index = list ? GetSelectedListItem(list) : -1;
  ListedReminder* row = index < 0 ? nullptr : list->records()->recordAt<ListedReminder>(index);
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  auto edited = std::make_unique<ReminderRecord>(row->record());
  edited->database = database;
  const int16_t repeats = edited->replication.repeatCount;
  // Only the repeat count is carried into the editor. If the earlier kind stayed set, saving an
  // unrelated change would make copies again.
  edited->replication = ReminderReplication{};
  edited->replication.repeatCount = repeats;
  if (EditReminder(dialog, *edited, ReminderReplicationEditing()) != 1) return 0;
  MarkDialogChanged(dialog);

  bool notShown = false;
  const bool stays = ReminderPassesFilter(*edited, filter);
  // Copied before the row can be removed: removeRecordAt ends the life of `row`, but Replicate
  // still needs the file.
  const std::optional<DbFileIdentity> farmFile = row->farmFile;
  if (stays) {
    *row = Listed(*edited, farmFile);
    list->records()->refreshRow(index);
  } else {
    list->records()->removeRecordAt(index);
    notShown = true;
  }
  // Under All and Active the copies (never completed) are listed; the other filters
  // leave them out.
  const bool copiesListed = filter != kReminderFilterDue && filter != kReminderFilterOverdue &&
                            filter != kReminderFilterCompleted;
  // Replicate gets no list in this case and cannot report copies left out. Under Due, for example,
  // a kind other than 0 with a count of 3 sets `notShown` even when the edited reminder itself
  // stays listed.
  if (!copiesListed && CopiesWillBeMade(*edited)) notShown = true;
  if (Replicate(dialog, database, copiesListed ? list : nullptr, filter, *edited, farmFile)) notShown = true;
  if (notShown) ShowNotShownWarning(dialog);
  return 1;
}

// A row without a key, or one reported as kNotHere, ends with 0 before anything is asked and
// without a message. A declined question or a failed delete keeps the row.
int RemindersListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int index = list ? GetSelectedListItem(list) : -1;
  const ListedReminder* listed = index < 0 ? nullptr : list->records()->recordAt<ListedReminder>(index);
  if (!listed) {
    ShowSelectItem(dialog);
    return 0;
  }
  if (listed->AFID_REM == 0) return 0;
  const auto row = std::make_unique<ReminderRecord>(listed->record());
  const ReminderDeletion deletion = ReminderDeletionOf(*row);
  if (deletion == ReminderDeletion::kNotHere) return 0;
  const QString question =
      deletion == ReminderDeletion::kClearsEventDate
          ? Text(kTextDeletingThisReminderWillClearThe)
          : Text(kTextAreYouSureYouWantToDeleteThis);
  if (MessageBox(dialog, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  MarkDialogChanged(dialog);
  QString error;
  if (!DeleteListedReminder(database, *row, &error)) {
    ShowErrorBox(dialog, error);
    return 0;
  }
  list->records()->removeRecordAt(index);
  return 1;
}

int RemindersListCanComplete(RecordListView* list) {
  const ListedReminder* row = list ? SelectedRecord<ListedReminder>(list) : nullptr;
  return row && !(row->FLAGS & kReminderCompleted) ? 1 : 0;
}

// The result does not tell whether the write worked: 0 stands for no selection, a failed write and
// a row refreshed in place. Unlike Edit and Delete, it shows no message when nothing is selected.
int RemindersListComplete(QWidget* dialog, DbHandle database, RecordListView* list, int filter) {
  const int index = list ? GetSelectedListItem(list) : -1;
  ListedReminder* row = index < 0 ? nullptr : list->records()->recordAt<ListedReminder>(index);
  if (!row) return 0;
  auto completed = std::make_unique<ReminderRecord>(row->record());
  QString error;
  if (!CompleteReminder(database, *completed, &error)) {
    ShowErrorBox(dialog, error);
    return 0;
  }
  MarkDialogChanged(dialog);
  // A completed reminder no longer belongs under these three filters; under All and Completed its
  // row stays and is refreshed.
  if (filter == kReminderFilterActive || filter == kReminderFilterDue || filter == kReminderFilterOverdue) {
    list->records()->removeRecordAt(index);
    return 1;
  }
  *row = Listed(*completed, row->farmFile);
  list->records()->refreshRow(index);
  return 0;
}

// The callbacks capture nothing, so what they need travels in the block: context1 is the record
// key, context2 the filter and `kind` the target.
void SetUpRemindersList(ListDialogParams& params, DbHandle database, int view, RecordId key, int16_t target,
                        int initialFilter) {
  params.db = database;
  params.titleId = kTextReminders.number;
  CopyToField(params.title, kTextReminders.text);
  params.columnListId = 1270;
  params.columnSubId = view;
  params.sortSlot = 1;
  params.context1 = key;
  // `kind` is unsigned, so a target of -1 is stored as 65535; the callbacks cast it back to
  // int16_t, which gives -1 again.
  params.kind = static_cast<uint16_t>(target);
  // context2 holds the filter chosen now, so that a refresh keeps it.
  params.context2 = initialFilter;
  params.filterFill = [](QDialog*, QComboBox* filter, ListDialogParams* p) {
    return FillReminderFilterCombo(filter, p->context2);
  };
  // The new choice must be stored before the refill, because the fill takes its filter from
  // context2.
  params.filterChanged = [](QDialog* dialog, RecordListView* list, QComboBox* filter, ListDialogParams* p) {
    p->context2 = ChosenReminderFilter(filter);
    if (p->fill && list)
      p->fill(dialog, p->db, list, 0, p->compare, p->sortSlot, p->context1, p->context2,
              p->context3, p->kind, p->presetId, p->checkBoxes);
    return p->context2;
  };
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                   int32_t context1, int32_t context2, int32_t, uint16_t kind, int32_t, int32_t) {
    return RemindersListFill(dialog, db, list, context1,
                             static_cast<int16_t>(kind), context2, u"", compare, sortSlot);
  };
  params.cellText = RemindersListText;
  params.compare = RemindersListCompare;
  params.findMatch = RemindersListSearch;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int selectNew, int32_t context1,
                    int32_t context2, int32_t, uint16_t kind) {
    return static_cast<int>(
        RemindersListAdd(dialog, db, list, selectNew, context1, static_cast<int16_t>(kind), context2));
  };
  // This callback is not handed the filter, so it reads the dialog's own block; a dialog that is
  // not a ListManagerDlg is treated as showing All.
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    auto* manager = qobject_cast<ListManagerDlg*>(dialog);
    return RemindersListEdit(dialog, db, list, manager ? manager->params().context2 : int(kReminderFilterAll));
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return RemindersListDelete(dialog, db, list);
  };
  params.custom1.textId = 10134;
  CopyToField(params.custom1.text, u"Completed");
  params.custom1.enable = [](QDialog*, int32_t, RecordListView* list, int, uint16_t) {
    return RemindersListCanComplete(list);
  };
  params.custom1.action = [](QDialog* dialog, int32_t db, RecordListView* list, int, ListDialogParams* p) {
    return RemindersListComplete(dialog, db, list, p->context2);
  };
  params.hideExport = 1;
  params.hideEmail = 1;
  CopyToField(params.helpTopic, u"::/html/AFReminders.htm#RemindersList");
}
