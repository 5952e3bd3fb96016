// The save of the finance editors (currency, account, category, financial record): the
// rules a financial record checks before it is stored, and the one write every editor's
// OK goes through.
#pragma once

#include "db/ChangeTracking.h"
#include "db/DbError.h"
#include "db/FieldRefusal.h"
#include "db/KeyCounters.h"
#include "db/RowRecords.h"

#include "TWACODBC.h"

#include <cstdint>
#include <optional>
#include <type_traits>

// A financial record as the editor read it (large: keep it on the heap), with what the record cannot hold of the
// amount: whether the typed amount was a number and whether nothing was typed.
struct FinTransactionEntry {
  FinTransactionRecord record{};
  bool amountValid = true;
  bool amountEmpty = false;
};

// Fields of the financial-record editor that a rule can refuse (its control ids).
enum FinTransactionField : int32_t {
  kFinFieldAccount = 1950,
  kFinFieldCategory = 1865,
  kFinFieldDate = 1288,
  kFinFieldAmount = 1961,
  kFinFieldCurrency = 1964,
  kFinFieldPayee = 1959,
};

// The first rule `entry` breaks, in the order the editor's fields are checked: an
// account, a category and a date are needed, the amount must be a number, an amount
// needs a currency (no amount typed needs none), and a payee (a payer for income).
std::optional<FieldRefusal> CheckFinTransaction(const FinTransactionEntry& entry);

struct [[nodiscard]] FinanceSave {
  std::optional<FieldRefusal> refused;
  DbResult result;
  bool written = false;  // false also when a stored row had no change to write

  explicit operator bool() const { return !refused && !result.failed; }
};

// OK of the financial-record editor: checks `entry` and stores its record as
// SaveEnteredRow does; an amount left empty is stored without a currency.
FinanceSave SaveFinTransaction(DbHandle database, bool isNew, FinTransactionRecord& stored, FinTransactionEntry& entry);

// The write of a finance editor's OK: a new row (`isNew`) gets its key from the table's
// counter and is inserted; a stored one is updated in the columns `changes` finds, or not
// written when there are none. `entered` gets the key, change bits and time stamp.
// After a failed write `stored` is unchanged (and a new `entered` keeps key 0) and the
// failure answered; else `stored` holds what was written and *written tells whether
// anything was.
template <class Record>
DbResult SaveEnteredRow(DbHandle database, int tableId, bool isNew, Record& stored, Record& entered,
                        int32_t (*changes)(const Record&, const Record&), int (*write)(DbHandle, Record&, bool),
                        bool* written);

// The key column, which every finance record has first.
template <class Record>
int32_t& FinanceRecordKey(Record& record) {
  static_assert(std::is_standard_layout_v<Record>);
  return *reinterpret_cast<int32_t*>(&record);
}

template <class Record>
DbResult SaveEnteredRow(DbHandle database, int tableId, bool isNew, Record& stored, Record& entered,
                        int32_t (*changes)(const Record&, const Record&), int (*write)(DbHandle, Record&, bool),
                        bool* written) {
  *written = false;
  if (isNew) {
    FinanceRecordKey(entered) = NewRecordId(database, tableId, 1);
    entered.MODIFIED = kNewRow;
  } else {
    const int32_t changed = changes(stored, entered);
    if (changed == 0) return DbSuccess();
    entered.MODIFIED = changed | kChangedTimestamp;
  }
  GetNowTimestamp(entered.TIMESTAMP);
  if (!write(database, entered, false)) {
    if (isNew) FinanceRecordKey(entered) = 0;
    return DbLastFailure(database);
  }
  stored = entered;
  *written = true;
  return DbSuccess();
}
