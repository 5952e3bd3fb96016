// The finance tables' values and the changes between a stored row and the row a dialog
// made of the user's input: what a currency, an account, a category and a financial
// record write when they are saved, and the rates blanked when the default currency
// moves. No user interface here.
#pragma once

#include "db/records/FinanceRecords.h"
#include "TWACODBC.h"

#include <QString>

#include <cstdint>

// Bits of OPTIONS.
constexpr int32_t kCurrencySymbolTrails = 0x1;
constexpr int32_t kAccountRunningBalance = 0x1;
constexpr int32_t kCategoryTaxes = 0x1;

enum FinAccountType : int16_t { kAccountCash = 1, kAccountChecking = 2, kAccountSavings = 3, kAccountCreditDebit = 4 };
// TYPE of a category and of a financial record.
enum FinancialType : int16_t { kFinancialExpense = 1, kFinancialIncome = 2 };
// TARGET of a financial record: whose income or expense it is.
enum FinancialRecordTarget : int16_t { kFinancialTargetFarm = 0, kFinancialTargetAnimal = 1 };

// The farm's default currency code (option 2030): at most three characters, empty when
// the farm has none yet.
QString ReadDefaultCurrencyCode(DbHandle database);
// Codes compare without regard to case.
bool SameCurrencyCode(const QString& first, const QString& second);

// The change bits of the columns in which `entered` differs from `stored` (texts
// compared exactly); 0 when nothing differs.
int32_t CurrencyChanges(const CurrencyRecord& stored, const CurrencyRecord& entered);
int32_t FinAccountChanges(const FinAccountRecord& stored, const FinAccountRecord& entered);
int32_t FinCategoryChanges(const FinCategoryRecord& stored, const FinCategoryRecord& entered);
int32_t FinTransactionChanges(const FinTransactionRecord& stored, const FinTransactionRecord& entered);

// Gives every stored currency that has a rate or a rate date neither, after the default
// currency changed. A row whose write fails keeps its rate; the others are written.
// Returns the number of rows blanked, -1 when the currencies could not be read.
int BlankCurrencyRates(DbHandle database);
// The same for rows a list shows (they are the rows to write); each blanked row stays
// blanked in memory only when its write succeeded.
void BlankCurrencyRate(DbHandle database, CurrencyRecord& currency);
