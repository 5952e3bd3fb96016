// Milking and egg records: what an edit changed, the values typed into their two-part
// fields, the egg weight's valid range, and deleting a milking with its milkers.
#pragma once

#include "db/MilkingAndEggRecords.h"
#include "TWACODBC.h"

#include <QString>

#include <cstdint>

// The change bits of every column that differs between the stored and the edited record
// (texts compared exactly); 0 when nothing differs. DATE and TIME share one bit.
int32_t MilkingChangeMask(const MilkingRecord& stored, const MilkingRecord& edited);
int32_t EggChangeMask(const EggRecord& stored, const EggRecord& edited);

// A cream percentage typed as whole percent and hundredths: whole * 100 + hundredths,
// each an unsigned number of at most two digits (anything else counts 0).
int16_t CreamFromTexts(const QString& whole, const QString& hundredths);

// 1 when an egg's DecimalWeight lies in its unit's valid range (grams up to 9999.88,
// ounces up to 352.73); else 0 with the range's upper end as text ("9999.88", "352.73").
int IsEggWeightInRange(uint32_t decimalWeight, QString* maximum = nullptr);

// Deletes a milking and its milker links in one transaction; 1 when both went, else 0
// with the farm as it was (the library's error stays on the handle).
int DeleteMilkingWithMilkers(DbHandle database, RecordId milking);
