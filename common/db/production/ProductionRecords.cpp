/*
 * Prepares milking and egg rows for writing and converts their cream and weight values. In both
 * editor saves a stored key of 0 selects the insert path; otherwise the keys come from the stored
 * row and a change mask decides whether anything is written. Milking changes share a transaction
 * with their contact links, and each early return leaves before Commit. Egg saves write a single
 * row and open no transaction.
 */
#include "db/production/ProductionRecords.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextNumber.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/ColumnChanges.h"
#include "db/reference/ContactLinks.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <cstring>

namespace {

// Empty, non-numeric or out-of-range text gives 0 and is never cut to fit: "123" yields 0, not 12.
// A single digit counts as units, so "5" in the hundredths field means 5 hundredths, not 50.
int TwoDigits(const QString& text) {
  bool ok = false;
  const int value = AsciiDigits(text).trimmed().toInt(&ok);
  return ok && value >= 0 && value <= 99 ? value : 0;
}

}  // namespace

// The animal of a milking or an egg count is never changed by an edit.
int32_t MilkingChangeMask(const MilkingRecord& stored, const MilkingRecord& edited) {
  return ChangedColumns(FarmTable(kTableMilking), edited, stored) & ~kMilkingAnimalBit;
}

int32_t EggChangeMask(const EggRecord& stored, const EggRecord& edited) {
  // The species is masked along with the animal, because SaveEgg copies both from the stored row.
  return ChangedColumns(FarmTable(kTableEggs), edited, stored) & ~(kEggAnimalBit | kEggSpecieBit);
}

int16_t CreamFromTexts(const QString& whole, const QString& hundredths) {
  // "4" and "5" give 405; the largest result, 9999, fits the 16-bit column.
  return static_cast<int16_t>(TwoDigits(whole) * 100 + TwoDigits(hundredths));
}

CreamTexts CreamTextsOf(int16_t cream) {
  // Widened to int before negating, so that -32768 has a magnitude.
  const int magnitude = cream < 0 ? -int{cream} : int{cream};
  CreamTexts texts;
  // The sign needs a whole part to stand in: -5 shows "-0" and "05", while 5 leaves the whole part
  // empty.
  if (magnitude / 100 != 0 || cream < 0)
    texts.whole = (cream < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
  if (magnitude % 100 != 0) texts.hundredths = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar(u'0'));
  return texts;
}

int IsEggWeightInRange(uint32_t decimalWeight, QString* maximum) {
  // The last two decimal digits hold the unit, the two before them the hundredths, the rest the
  // whole part: 99998801 is 9999.88 with unit 1, grams. Any other unit is held to the ounce limit.
  const uint32_t unit = decimalWeight % 100;
  const uint32_t whole = decimalWeight / 10000;
  const uint32_t hundredths = (decimalWeight / 100) % 100;
  const bool grams = unit == 1;
  const uint32_t wholeLimit = grams ? 9999 : 352;
  const uint32_t hundredthsLimit = grams ? 88 : 73;
  // Hundredths count only at the whole limit: 351.99 ounces passes, 352.74 does not.
  const bool inRange = whole < wholeLimit || (whole == wholeLimit && hundredths <= hundredthsLimit);
  if (!inRange && maximum) *maximum = grams ? QStringLiteral("9999.88") : QStringLiteral("352.73");
  return inRange ? 1 : 0;
}

int DeleteMilkingWithMilkers(DbHandle database, RecordId milking) {
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  const int t = kTableContactXref;
  // The links go by owner key and kind together, so links of another kind with the same key value
  // stay.
  const int links = DeleteRows(database, t,
                               {UInt32Condition(TableOrdinal(t, u"AFID_XXX"), milking),
                                IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, kLinkMilking)});
  if (!links || !DeleteMilkingRow(database, milking)) return 0;
  return transaction.Commit();
}

DbResult SaveMilking(DbHandle database, const MilkingRecord& stored, RecordId animal, MilkingRecord& record,
                     const std::function<bool()>& writeHangingRows) {
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return DbLastFailure(database);
  if (stored.AFID_MLK == 0) {
    record.AFID_ANI = animal;
    record.AFID_MLK = NewRecordId(database, kTableMilking, 1);
    record.MODIFIED = kNewRow;
    GetNowTimestamp(record.TIMESTAMP);
  } else {
    // Keys are restored before the comparison, so the edited record need not carry them.
    record.AFID_MLK = stored.AFID_MLK;
    record.AFID_ANI = stored.AFID_ANI;
    const int32_t changes = MilkingChangeMask(stored, record);
    // The time stamp bit is added only to a real change; 0 means that the row is not written.
    record.MODIFIED = changes == 0 ? 0 : changes | kChangedTimestamp;
    if (changes == 0)
      CopyToField(record.TIMESTAMP, stored.TIMESTAMP);
    else
      GetNowTimestamp(record.TIMESTAMP);
  }
  if (record.MODIFIED != 0 && !WriteMilking(database, record, false)) return DbLastFailure(database);
  // Runs even when the milking row itself is unchanged, so an edit of the milkers alone is still
  // saved. A new milking already has its key and row by now.
  if (writeHangingRows && !writeHangingRows()) {
    DbResult toldAlready;
    toldAlready.failed = true;
    return toldAlready;
  }
  if (!transaction.Commit()) return DbLastFailure(database);
  return DbSuccess();
}

DbResult InsertMilkingWithMilkers(DbHandle database, MilkingRecord& record, const std::vector<RecordId>& milkers) {
  // Set before the transaction opens, so the record keeps this key even when the insert fails.
  record.AFID_MLK = NewRecordId(database, kTableMilking, 1);
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  DbTransaction transaction(database);
  if (!transaction.IsOpen() || !WriteMilking(database, record, false)) return DbLastFailure(database);
  if (!milkers.empty()) {
    if (DbResult linked = WriteContactLinks(database, milkers, record.AFID_MLK, kLinkMilking, kContactMilker); !linked)
      return linked;
  }
  if (!transaction.Commit()) return DbLastFailure(database);
  return DbSuccess();
}

DbResult SaveEgg(DbHandle database, const EggRecord& stored, RecordId bird, EggRecord& record) {
  if (stored.AFID_EGG == 0) {
    record.AFID_ANI = bird;
    record.AFID_SPE = 0;
    record.AFID_EGG = NewRecordId(database, kTableEggs, 1);
    record.MODIFIED = kNewRow;
    GetNowTimestamp(record.TIMESTAMP);
  } else {
    record.AFID_EGG = stored.AFID_EGG;
    record.AFID_ANI = stored.AFID_ANI;
    record.AFID_SPE = stored.AFID_SPE;
    const int32_t changes = EggChangeMask(stored, record);
    record.MODIFIED = changes == 0 ? 0 : changes | kChangedTimestamp;
    if (changes == 0)
      CopyToField(record.TIMESTAMP, stored.TIMESTAMP);
    else
      GetNowTimestamp(record.TIMESTAMP);
  }
  if (record.MODIFIED != 0 && !WriteEgg(database, record, false)) {
    // Only a new record loses its key; an existing one still names its stored row.
    if (stored.AFID_EGG == 0) record.AFID_EGG = 0;
    return DbLastFailure(database);
  }
  return DbSuccess();
}

// Unlike SaveEgg, this leaves AFID_ANI and AFID_SPE as the caller filled them.
DbResult InsertEgg(DbHandle database, EggRecord& record) {
  record.AFID_EGG = NewRecordId(database, kTableEggs, 1);
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  if (!WriteEgg(database, record, false)) return DbLastFailure(database);
  return DbSuccess();
}
