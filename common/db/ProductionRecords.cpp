/*
 * Works out which columns an edit changed, turns typed or packed numbers into values and checks
 * them, and deletes a milking together with its links. Apart from the delete, the functions touch
 * no database.
 */
#include "db/ProductionRecords.h"

#include "db/ColumnBits.h"
#include "db/ColumnChanges.h"
#include "db/ContactLinks.h"
#include "db/DbTransaction.h"
#include "db/QueryIo.h"
#include "db/Queries.h"
#include "db/Schema.h"

#include <algorithm>
#include <cstring>

namespace {

// Blanks around the number are allowed; "100", "-1" and "abc" all give 0.
int TwoDigits(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok && value >= 0 && value <= 99 ? value : 0;
}

}  // namespace

// The animal of a milking or an egg count is never changed by an edit.
int32_t MilkingChangeMask(const MilkingRecord& stored, const MilkingRecord& edited) {
  return ChangedColumns(FarmTable(kTableMilking), edited, stored) & ~kMilkingAnimalBit;
}

int32_t EggChangeMask(const EggRecord& stored, const EggRecord& edited) {
  return ChangedColumns(FarmTable(kTableEggs), edited, stored) & ~(kEggAnimalBit | kEggSpecieBit);
}

// "3" and "5" give 305, as the second field counts hundredths and not tenths. The largest result,
// 9999, fits int16_t.
int16_t CreamFromTexts(const QString& whole, const QString& hundredths) {
  return static_cast<int16_t>(TwoDigits(whole) * 100 + TwoDigits(hundredths));
}

int IsEggWeightInRange(uint32_t decimalWeight, QString* maximum) {
  // The weight is packed as whole * 10000 + hundredths * 100 + unit: 99998801 is 9999.88 in unit
  // 1, grams, and just passes. Any other unit is held to the ounce limits.
  const uint32_t unit = decimalWeight % 100;
  const uint32_t whole = decimalWeight / 10000;
  const uint32_t hundredths = (decimalWeight / 100) % 100;
  const bool grams = unit == 1;
  const uint32_t wholeLimit = grams ? 9999 : 352;
  const uint32_t hundredthsLimit = grams ? 88 : 73;
  const bool inRange = whole < wholeLimit || (whole == wholeLimit && hundredths <= hundredthsLimit);
  if (!inRange && maximum) *maximum = grams ? QStringLiteral("9999.88") : QStringLiteral("352.73");
  return inRange ? 1 : 0;
}

int DeleteMilkingWithMilkers(DbHandle database, RecordId milking) {
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  const int t = kTableContactXref;
  const int links = DeleteRows(database, t,
                               {UInt32Condition(TableOrdinal(t, u"AFID_XXX"), milking),
                                IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, kLinkMilking)});
  // Returning here skips Commit, so links already deleted are not lost when the milking itself
  // cannot be deleted.
  if (!links || !DeleteMilkingRow(database, milking)) return 0;
  return transaction.Commit();
}
