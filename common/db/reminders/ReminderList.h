// The reminders as a list shows them, in both programs: the status filter, the loading
// of the rows of one farm (or only their count), the cell texts, the order of the rows
// and the find test.
#pragma once

#include "core/texts/TextPool.h"
#include "core/texts/TextTable.h"
#include "db/records/ReminderRecords.h"
#include "TWACODBC.h"
#include "TWACODBCDatabaseFile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The status filter, in the order of its drop-down list. Any other code shows all rows.
enum ReminderFilter : int {
  kReminderFilterAll = 0,
  kReminderFilterActive = 1,
  kReminderFilterDue = 2,  // overdue rows too
  kReminderFilterOverdue = 3,
  kReminderFilterCompleted = 4,
};

struct ReminderFilterRow {
  TextId text;
  int code;
};
inline constexpr ReminderFilterRow kReminderFilterRows[] = {{kTextAllInList, kReminderFilterAll},
                                                            {kTextActive, kReminderFilterActive},
                                                            {kTextDue, kReminderFilterDue},
                                                            {kTextOverdue, kReminderFilterOverdue},
                                                            {kTextCompleted, kReminderFilterCompleted}};

// The row of the drop-down chosen first for an initial code: Due, Overdue and Completed
// choose their own, every other code Active ("<< All >>" is never chosen first).
int InitialReminderFilterRow(int code);

// Whether a reminder passes the filter now (ClockNow).
bool ReminderPassesFilter(const ReminderRecord& reminder, int filter);

// The columns of the reminders lists (list 1270).
enum ReminderColumn : int {
  kReminderColumnFarm = 0,
  kReminderColumnType = 1,
  kReminderColumnTarget = 2,
  kReminderColumnDate = 3,
  kReminderColumnStatus = 4,
  kReminderColumnTask = 5,
  kReminderColumnPreNotify = 6,
  kReminderColumnResult = 7,
};
// The views of ShowRemindersList, which are also their column sets.
enum ReminderListView : int { kRemindersAll = 0, kRemindersGeneral = 1, kRemindersOfRecord = 2, kRemindersProgram = 9 };

// A reminder as the lists keep it: what a row shows, orders, finds and is checked by,
// with its texts as long as what was read (rows of one load share equal texts). The
// whole record, with its fixed-capacity fields, is made again for a command on the row.
struct ListedReminder {
  ListedReminder() = default;
  // The row of a record (a list row is made from each record read or saved); with
  // `shared`, its texts are those of the pool (a load's rows repeat their farm's name,
  // targets, dates and often tasks).
  ListedReminder(const ReminderRecord& reminder, TextPool* shared = nullptr);  // NOLINT: implicit on purpose
  // The record the row stands for: its stored fields, farm name, target text and the
  // number of copies last asked for; the rest zero.
  ReminderRecord record() const;

  int32_t AFID_REM = 0;
  int32_t MODIFIED = 0;
  int32_t AFID_XXX = 0;
  int16_t TARGET = 0;
  int16_t REMINDER = 0;  // read as unsigned
  int32_t FLAGS = 0;
  int32_t TIME = 0;
  int16_t repeatCount = 0;  // the replication's, kept between edits of the row
  char16_t TIMESTAMP[15] = {};
  QString task;
  QString date;  // the stored date, trimmed
  QString result;
  QString farmName;
  QString targetText;
  // The file of the farm's database the row was read from, where the reader of many farms
  // read it (ScanFarmReminders): a change of the row opens only that file. Nothing of the
  // file is held meanwhile: its birth time, where the file system keeps one, tells it from
  // a file made later at its number (TWACODBCDatabaseFile.h).
  std::optional<DbFileIdentity> farmFile;
};

// Reads the reminders of `database` that pass `filter`: with `target` -1 every row, else
// the rows of that target kind and record `key`, in database order. Each row that passes
// is counted and, when `take` is given, handed to it with its DATE trimmed, the farm's
// name and its target text filled in (without `take` nothing but the count is read).
// Returns the library's result; `count` gets the number of rows that passed.
[[nodiscard]] int LoadReminderList(DbHandle database, RecordId key, int16_t target, int filter,
                                   const char16_t* farmName, const std::function<void(const ReminderRecord&)>& take,
                                   int* count);

// LoadReminderList's rows as the lists keep them. Their texts share the characters of
// equal texts, of this load alone or, with `shared`, of every load given it (the loads of
// many farms repeat their texts).
[[nodiscard]] int LoadListedReminders(DbHandle database, RecordId key, int16_t target, int filter,
                                      const char16_t* farmName, const std::function<void(ListedReminder&&)>& take,
                                      int* count, TextPool* shared = nullptr);

// How the list shows dates (short words; numeric when the regional display is chosen).
// Read once per fill: it comes from the settings.
uint32_t ReminderListDateFlags();

// The text of one cell of a reminder's row.
QString ReminderCellText(const ListedReminder& reminder, int column, uint32_t dateFlags);

// Orders two rows. With no sort column (-1): date, time, then the farm names, whatever
// the direction. On the date column: date then time; on the pre-notify column: the lead
// time in days; on any other column `compareTexts` (the two rows' cell texts, compared
// as the lists compare texts); each times `direction` (1 or -1).
using ReminderTextCompare = std::function<int(const ListedReminder& first, const ListedReminder& second, int column)>;
int CompareReminderRows(const ListedReminder& first, const ListedReminder& second, int column, int direction,
                        const ReminderTextCompare& compareTexts);

// The find test: the text occurs in the task or the result, upper-case letters and
// lower-case alike.
bool ReminderMatchesFind(const char16_t* text, const ListedReminder& reminder);
