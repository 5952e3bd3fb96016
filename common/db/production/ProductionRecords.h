// Milking and egg records: what an edit changed, the values typed into their two-part
// fields, the egg weight's valid range, and saving or deleting a milking with its
// milkers.
#pragma once

#include "db/DbError.h"
#include "db/records/MilkingAndEggRecords.h"

#include "TWACODBC.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The change bits of every column that differs between the stored and the edited record
// (texts compared exactly); 0 when nothing differs. DATE and TIME share one bit.
int32_t MilkingChangeMask(const MilkingRecord& stored, const MilkingRecord& edited);
int32_t EggChangeMask(const EggRecord& stored, const EggRecord& edited);

// The number of eggs of a record: its QUANTITY read as an unsigned 16-bit number, as
// every list, report, query and total reads it (a count is never negative: -5 written
// by another program reads 65531 everywhere).
inline uint16_t EggCount(const EggRecord& egg) { return static_cast<uint16_t>(egg.QUANTITY); }

// A cream percentage typed as whole percent and hundredths: whole * 100 + hundredths,
// each an unsigned number of at most two digits (anything else counts 0).
int16_t CreamFromTexts(const QString& whole, const QString& hundredths);
// What the two cream edits show for a stored percentage: the whole percent (empty when
// 0) and the hundredths padded to two digits ("05"; empty when 0). A negative value
// another program wrote shows its sign before the whole percent.
struct CreamTexts {
  QString whole;
  QString hundredths;
};
CreamTexts CreamTextsOf(int16_t cream);

// 1 when an egg's DecimalWeight lies in its unit's valid range (grams up to 9999.88,
// ounces up to 352.73); else 0 with the range's upper end as text ("9999.88", "352.73").
int IsEggWeightInRange(uint32_t decimalWeight, QString* maximum = nullptr);

// Deletes a milking and its milker links in one transaction; 1 when both went, else 0
// with the farm as it was (the library's error stays on the handle).
int DeleteMilkingWithMilkers(DbHandle database, RecordId milking);

// The milking editor's save: `record` (edited from `stored`, key 0 when new, then of
// `animal`) gets its key, change bits and time stamp and is written when anything
// changed, then `writeHangingRows` writes its milkers; all in one transaction.
// `writeHangingRows` answers false after a failure its writer told the user of (the
// result then has no message).
DbResult SaveMilking(DbHandle database, const MilkingRecord& stored, RecordId animal, MilkingRecord& record,
                     const std::function<bool()>& writeHangingRows);
// A new milking (the record's columns filled, key 0) with links to `milkers`, in one
// transaction: written whole or not at all.
DbResult InsertMilkingWithMilkers(DbHandle database, MilkingRecord& record, const std::vector<RecordId>& milkers);

// The egg editor's save: `record` (edited from `stored`, key 0 when new, then of `bird`)
// gets its key, change bits and time stamp and is written when anything changed. A new
// record that failed keeps key 0.
DbResult SaveEgg(DbHandle database, const EggRecord& stored, RecordId bird, EggRecord& record);
// A new egg record (the columns filled, key 0), as the eggs clipboard writes each entry.
DbResult InsertEgg(DbHandle database, EggRecord& record);
