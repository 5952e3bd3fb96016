// The rules a breeding passes before it is saved, from the Breeding dialog or from its
// fields edited in the details list, and those of a breeding result's dates. Each
// answers the refused field and the message, or nothing; none shows anything.
#pragma once

#include "db/records/BreedingRecords.h"
#include "db/rows/ColumnBits.h"
#include "db/FieldRefusal.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The fields of a breeding the rules name.
enum class BreedingField : int32_t { kSire, kType, kFee, kFeeType, kLocation, kDate, kRemoved, kDams };

// What the Breeding dialog's controls hold besides the record's dates and times.
struct BreedingEntry {
  bool typeChosen = false;
  int16_t type = 0;
  int32_t typeDateLabels = 0;  // the chosen type's date label flag
  QString feeText;             // as typed, trimmed
  int16_t feeType = 0;
  bool locationChosen = false;
  RecordId location = 0;
  QString behavior;
  std::size_t damCount = 0;
};

// Checks the Breeding dialog's entry in the order the dialog has always checked it and
// takes the accepted values into `breeding` as it goes (type, fee, fee type, location,
// behaviour): a sire, a numeric fee of at most 10 characters with its type (and no type
// without a fee), a location, no time without its date, a removal after the breeding,
// and at least one dam. The refused field and message, or nothing.
FieldCheck CheckBreedingEntry(BreedingRecord& breeding, const BreedingEntry& entry);

// A fee of the details list, with its type; an empty fee clears the type. A fee the
// cell holds as typed (`typed`) must be a number fitting the column, read in the
// region's way and normalised in place; any other fee is a stored one (untouched, or
// put in its stored form when it was taken) and stays exactly as it is. The refused
// field (kFee or kFeeType) and message, or nothing.
FieldCheck CheckBreedingFeeCell(decltype(BreedingRecord::FEE)& fee, int16_t& feeType, bool typed);

// The rules of a breeding whose fields were edited in the details list: dates are
// complete, no time without its date, the removal after the breeding. `changed` holds
// the column bits edited.
FieldCheck CheckBreedingEdits(const BreedingRecord& breeding, int32_t changed);

// The column bits of a breeding result the rules name as fields.
inline constexpr int32_t kResultDeliveredBit = ColumnBit(schema_tables::kBreedingXref, u"DLVDATE");
inline constexpr int32_t kResultConceptionBit = ColumnBit(schema_tables::kBreedingXref, u"CONCPTNDATE");
// The five heats follow, each the bit above the last.
inline constexpr int32_t kResultHeat1Bit = ColumnBit(schema_tables::kBreedingXref, u"HEAT1");
static_assert(ColumnBit(schema_tables::kBreedingXref, u"HEAT5") == kResultHeat1Bit << 4);

// Whether the earlier date (and time) comes before the later one and the later one is
// not after today. An empty later date is in order; an empty earlier one, dates out of
// order (the same date and time included) or a later date after today are refused. The
// labels are cut to 50 characters.
FieldCheck CheckDateOrder(const char16_t* earlierDate, int32_t earlierTime, int32_t earlierField,
                          const QString& earlierLabel, const char16_t* laterDate, int32_t laterTime,
                          int32_t laterField, const QString& laterLabel);

// The rules of a breeding result whose fields were edited in the details list: edited
// heat, conception and delivery dates are complete, the heats come in order, no time
// without its date, and the delivery after the conception when both are given. The
// fields are the column bits; `changed` holds those edited.
FieldCheck CheckBreedingResultEdits(const BreedingXrefRecord& result, int32_t changed);
