// The save of the finance editors (currency, account, category, financial record): the
// rules a financial record checks before it is stored, and the one write every editor's
// OK goes through.
#pragma once

#include "db/DbError.h"
#include "db/rows/EnteredRowSave.h"
#include "db/FieldRefusal.h"
#include "db/records/FinanceRecords.h"
#include "TWACODBC.h"

#include <cstdint>
#include <optional>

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
// SaveEnteredRow does (EnteredRowSave.h); an amount left empty is stored without a currency.
FinanceSave SaveFinTransaction(DbHandle database, bool isNew, FinTransactionRecord& stored, FinTransactionEntry& entry);
