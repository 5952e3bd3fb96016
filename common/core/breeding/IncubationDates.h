// What an incubation's status allows, its estimated hatch date, and the checks that keep
// its dates in order (lay date, the start of each incubation method, end date).
#pragma once

#include "core/texts/TextTable.h"

#include <QString>

#include <cstdint>

// ---- Status ----
enum IncubationStatusCode : int16_t {
  kIncubationStasis = 0,
  kIncubationUnconfirmed = 1,
  kIncubationFertile = 2,
  kIncubationHatched = 3,
  kIncubationDiscarded = 4,
};

struct IncubationStatusRow {
  int16_t code;  // -1 ends the table
  TextId text;
};
// The statuses in the order a status combo lists them, ended by a row with code -1.
extern const IncubationStatusRow kIncubationStatus[];
// The status's text, empty for a code not in the table.
QString IncubationStatusText(int16_t code);

// Whether the End Date fields are shown: only for Hatched and Discarded.
bool IncubationEndDateShown(int16_t code);

// Which of the method list's Add, Edit and Remove buttons a status offers, for the row
// `selected` (-1 none) of a list of `rows` rows.
struct IncubationMethodButtons {
  bool add = false;
  bool edit = false;
  bool remove = false;
  bool operator==(const IncubationMethodButtons&) const = default;
};
IncubationMethodButtons IncubationMethodButtonsFor(int16_t code, int selected, int rows);

// ---- Estimates ----
// The hatch date a period (a GestationTriple) gives from `baseDate`, as a StoredDate in
// `output` (cleared over its whole capacity first): the whole range with `fullRange`, else
// its average alone. Empty for a period of 0, an average-only estimate of a period without
// an average, or a base that is not a date. Returns 1.
int EstimatedHatchDate(const char16_t* baseDate, int32_t triple, int fullRange, char16_t* output, int capacity);

// The estimate the Incubation dialog shows: for a status that estimates, the full range
// of `triple` from the first method's start (`firstMethodStart` when not empty) or else
// the lay date. Exactly one of `date` (a StoredDate) and `reason` is set.
struct HatchEstimate {
  QString date;
  QString reason;
};
HatchEstimate DialogHatchEstimate(int16_t status, const QString& layDate, const QString& firstMethodStart,
                                  int32_t triple);

// ---- Date chain ----
// The outcome of checking one date against the dates around it: `date` is the stored
// date to keep (the bound when the date broke one) and `message` what to tell the user
// (empty when the date passed). Later and earlier compare the dates' sort keys; equal
// dates pass; an empty bound is no bound.
struct DateChainCheck {
  QString date;
  QString message;
};
// A lay date may not lie after the first method's start; without methods not after the
// end date; else not in the future.
DateChainCheck CheckLayDate(const QString& date, const QString& firstMethodStart, const QString& endDate);
// An end date may not lie before the last method's start (without methods, before the
// lay date) and not in the future.
DateChainCheck CheckEndDate(const QString& date, const QString& lastMethodStart, const QString& layDate);
// A method's start date, the method standing between `previousStart` and `nextStart`
// (each empty when there is none; `isLast` when no method follows, `isFirst` when none
// comes before): the last may not lie after the end date (without one, in the future),
// another not after the next method's start; the first may not lie before the lay date,
// another not before the previous method's start.
DateChainCheck CheckMethodStart(const QString& date, bool isFirst, const QString& previousStart, bool isLast,
                                const QString& nextStart, const QString& layDate, const QString& endDate);
