/*
 * Reads the farm's default currency code, finds which columns of an edited finance row changed,
 * and clears stored currency rates. The change functions hand the entered and the stored row to
 * ChangedColumns with their table's description; those for currencies and transactions also mask
 * out columns an edit must not write. Clearing the rates of all currencies first gathers the rows
 * concerned, then passes them one by one to the function that clears a single row.
 */
#include "db/finance/FinanceRows.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/ColumnChanges.h"
#include "db/options/FarmOptions.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <memory>
#include <string_view>
#include <vector>

QString ReadDefaultCurrencyCode(DbHandle database) {
  // Room for three characters and the terminator.
  char16_t code[4] = {};
  ReadOptionText(database, kOptionDefaultCurrency, code, 4);
  return QString::fromUtf16(code);
}

bool SameCurrencyCode(const QString& first, const QString& second) {
  return EqualsIgnoringCase(first.toStdU16String(), second.toStdU16String());
}

// A currency's code is what names it; the editor never changes a stored one.
int32_t CurrencyChanges(const CurrencyRecord& stored, const CurrencyRecord& entered) {
  return ChangedColumns(schema_tables::kCurrency, entered, stored) & ~ColumnBit(schema_tables::kCurrency, u"CODE");
}

int32_t FinAccountChanges(const FinAccountRecord& stored, const FinAccountRecord& entered) {
  return ChangedColumns(schema_tables::kFinAccounts, entered, stored);
}

int32_t FinCategoryChanges(const FinCategoryRecord& stored, const FinCategoryRecord& entered) {
  return ChangedColumns(schema_tables::kFinCategories, entered, stored);
}

// What a transaction belongs to (AFID_XXX, TARGET) is set where it is made, not edited.
int32_t FinTransactionChanges(const FinTransactionRecord& stored, const FinTransactionRecord& entered) {
  constexpr int32_t kOwnerBits =
      ColumnBit(schema_tables::kFinancial, u"AFID_XXX") | ColumnBit(schema_tables::kFinancial, u"TARGET");
  return ChangedColumns(schema_tables::kFinancial, entered, stored) & ~kOwnerBits;
}

void BlankCurrencyRate(DbHandle database, CurrencyRecord& currency) {
  if (currency.XRATE == 0 && currency.XDATE[0] == 0) return;
  CurrencyRecord blanked = currency;
  blanked.XRATE = 0;
  blanked.XDATE[0] = 0;
  blanked.MODIFIED = ColumnBit(schema_tables::kCurrency, u"XRATE") | kChangedTimestamp;
  GetNowTimestamp(blanked.TIMESTAMP);
  if (WriteCurrency(database, blanked, false)) currency = blanked;
}

int BlankCurrencyRates(DbHandle database) {
  std::vector<CurrencyRecord> withRates;
  CurrencyRecord row{};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  // The rows are copied out because each fetch fills the same `row`, and they are written only
  // after the reading has ended.
  const int read = ForEachRow(database, TableList, kTableCurrency, Conditions{}, bindings, &row,
                              [&](const CurrencyRecord& currency) {
                                if (currency.XRATE != 0 || currency.XDATE[0] != 0) withRates.push_back(currency);
                              });
  if (!read) return -1;
  int blanked = 0;
  for (CurrencyRecord& currency : withRates) {
    BlankCurrencyRate(database, currency);
    // BlankCurrencyRate returns nothing, so the record itself tells whether its write succeeded:
    // of three rows with one failed write, two are clear and the result is 2.
    if (currency.XRATE == 0 && currency.XDATE[0] == 0) ++blanked;
  }
  return blanked;
}
