/*
 * Checks a financial record against an ordered table of rules and, when none refuses it, stores it
 * through the shared row save. A refusal returns before anything is written, with only `refused`
 * set.
 */
#include "db/finance/FinanceSave.h"

#include "core/texts/Texts.h"
#include "db/finance/FinanceRows.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

namespace {

// The order matters for the payee: an income without one meets the payer rule first, and the last
// rule then catches the other types.
const FieldRule<FinTransactionEntry> kFinTransactionRules[] = {
    {[](const FinTransactionEntry& e) { return e.record.AFID_FNA == 0; },
     {kFinFieldAccount, kTextAccount, kTextErrorMissingInformation}},
    {[](const FinTransactionEntry& e) { return e.record.AFID_FNC == 0; },
     {kFinFieldCategory, kTextCategory, kTextErrorMissingInformation}},
    {[](const FinTransactionEntry& e) { return e.record.DATE[0] == 0; },
     {kFinFieldDate, kTextDate, kTextErrorMissingInformation}},
    {[](const FinTransactionEntry& e) { return !e.amountValid; },
     {kFinFieldAmount, kTextAmount, kTextErrorInvalidValue}},
    {[](const FinTransactionEntry& e) {
       // A typed 0 still needs a currency, since amountEmpty is false then; only a field left
       // blank goes without one.
       const bool noAmount = e.record.AMOUNT == 0 && e.amountEmpty;
       return !noAmount && e.record.AFID_CUR == 0;
     },
     {kFinFieldCurrency, kTextCurrency, kTextErrorMissingInformation}},
    {[](const FinTransactionEntry& e) { return e.record.PAYEE[0] == 0 && e.record.TYPE == kFinancialIncome; },
     {kFinFieldPayee, kTextPayer, kTextErrorMissingInformation}},
    {[](const FinTransactionEntry& e) { return e.record.PAYEE[0] == 0; },
     {kFinFieldPayee, kTextPayee, kTextErrorMissingInformation}},
};

}  // namespace

std::optional<FieldRefusal> CheckFinTransaction(const FinTransactionEntry& entry) {
  return FirstRefusal(kFinTransactionRules, entry);
}

FinanceSave SaveFinTransaction(DbHandle database, bool isNew, FinTransactionRecord& stored, FinTransactionEntry& entry) {
  FinanceSave save;
  save.refused = CheckFinTransaction(entry);
  if (save.refused) return save;
  // This follows the check and changes the caller's entry, so a currency chosen beside a blank
  // amount is not stored.
  if (entry.record.AMOUNT == 0 && entry.amountEmpty) entry.record.AFID_CUR = 0;
  save.result = SaveEnteredRow(database, kTableFinancial, isNew, stored, entry.record, FinTransactionChanges,
                               WriteFinTransaction, &save.written);
  return save;
}
