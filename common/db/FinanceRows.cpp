/*
 * Compares finance records column by column and clears exchange rates. The ...Changes functions
 * return a bit mask, 0 when nothing differs, in the form SaveEnteredRow takes as its `changes`
 * argument and stores in MODIFIED. The two rate functions work as a pair: one clears a single
 * currency, the other finds the currencies that need it and counts the successes.
 */
#include "db/FinanceRows.h"

#include "core/CaseFold.h"
#include "core/TextBuffer.h"
#include "db/ChangeTracking.h"
#include "db/FarmOptions.h"
#include "db/QueryIo.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include <memory>
#include <string_view>
#include <vector>

QString ReadDefaultCurrencyCode(DbHandle database) {
  // Room for three characters and the terminator; zeroed, so the code is empty when the option
  // gives no text.
  char16_t code[4] = {};
  ReadOptionText(database, kOptionDefaultCurrency, code, 4);
  return QString::fromUtf16(code);
}

bool SameCurrencyCode(const QString& first, const QString& second) {
  return EqualsIgnoringCase(first.toStdU16String(), second.toStdU16String());
}

// The rate and its date share bit 0x10, so a change of either marks both. BlankCurrencyRate sets
// the same bit when it clears them.
int32_t CurrencyChanges(const CurrencyRecord& stored, const CurrencyRecord& entered) {
  int32_t changes = 0;
  if (!SameText(stored.DESCRIPTION, entered.DESCRIPTION)) changes |= 0x2;
  if (stored.OPTIONS != entered.OPTIONS) changes |= 0x4;
  if (!SameText(stored.SYMBOL, entered.SYMBOL)) changes |= 0x8;
  if (stored.XRATE != entered.XRATE || !SameText(stored.XDATE, entered.XDATE)) changes |= 0x10;
  return changes;
}

// Balance and currency share bit 0x10: a new currency counts as a change even when the amount is
// the same. A changed name and type give 0x1 | 0x4 = 0x5.
int32_t FinAccountChanges(const FinAccountRecord& stored, const FinAccountRecord& entered) {
  int32_t changes = 0;
  if (!SameText(stored.NAME, entered.NAME)) changes |= 0x1;
  if (!SameText(stored.NUMBER, entered.NUMBER)) changes |= 0x2;
  if (stored.TYPE != entered.TYPE) changes |= 0x4;
  if (stored.OPTIONS != entered.OPTIONS) changes |= 0x8;
  if (stored.BALANCE != entered.BALANCE || stored.AFID_CUR != entered.AFID_CUR) changes |= 0x10;
  if (!SameText(stored.COMMENTS, entered.COMMENTS)) changes |= 0x20;
  return changes;
}

int32_t FinCategoryChanges(const FinCategoryRecord& stored, const FinCategoryRecord& entered) {
  int32_t changes = 0;
  if (!SameText(stored.NAME, entered.NAME)) changes |= 0x1;
  if (!SameText(stored.DESCRIPTION, entered.DESCRIPTION)) changes |= 0x2;
  if (stored.TYPE != entered.TYPE) changes |= 0x4;
  if (stored.OPTIONS != entered.OPTIONS) changes |= 0x8;
  return changes;
}

// The bits here start at 0x4 and are numbered apart from the other records' bits, so masks of
// different records must not be mixed. A changed amount and memo give 0x200 | 0x400 = 0x600.
int32_t FinTransactionChanges(const FinTransactionRecord& stored, const FinTransactionRecord& entered) {
  int32_t changes = 0;
  if (stored.AFID_FNA != entered.AFID_FNA) changes |= 0x4;
  if (stored.AFID_FNC != entered.AFID_FNC) changes |= 0x8;
  if (!SameText(stored.NUMBER, entered.NUMBER)) changes |= 0x10;
  if (!SameText(stored.DATE, entered.DATE)) changes |= 0x20;
  if (stored.TYPE != entered.TYPE) changes |= 0x40;
  if (!SameText(stored.PAYEE, entered.PAYEE)) changes |= 0x80;
  if (stored.AFID_CUR != entered.AFID_CUR) changes |= 0x100;
  if (stored.AMOUNT != entered.AMOUNT) changes |= 0x200;
  if (!SameText(stored.MEMO, entered.MEMO)) changes |= 0x400;
  return changes;
}

void BlankCurrencyRate(DbHandle database, CurrencyRecord& currency) {
  // A currency with neither rate nor date is not written, so its time stamp stays as it was.
  if (currency.XRATE == 0 && currency.XDATE[0] == 0) return;
  // The work is done on a copy, so after a failed write `currency` still shows its old rate.
  // BlankCurrencyRates tells success from failure by that.
  CurrencyRecord blanked = currency;
  blanked.XRATE = 0;
  blanked.XDATE[0] = 0;
  blanked.MODIFIED = 0x10 | kChangedTimestamp;
  GetNowTimestamp(blanked.TIMESTAMP);
  if (WriteCurrency(database, blanked, false)) currency = blanked;
}

// Returns the number of currencies cleared, or -1 when they could not be read. If three have rates
// and one write fails, the answer is 2.
int BlankCurrencyRates(DbHandle database) {
  // The rows are collected first and written afterwards, so no update runs on the handle while the
  // list is still being read.
  std::vector<CurrencyRecord> withRates;
  CurrencyRecord row{};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  const int read = ForEachRow(database, TableList, kTableCurrency, Conditions{}, bindings, &row,
                              [&](const CurrencyRecord& currency) {
                                if (currency.XRATE != 0 || currency.XDATE[0] != 0) withRates.push_back(currency);
                              });
  if (!read) return -1;
  int blanked = 0;
  for (CurrencyRecord& currency : withRates) {
    BlankCurrencyRate(database, currency);
    if (currency.XRATE == 0 && currency.XDATE[0] == 0) ++blanked;
  }
  return blanked;
}
