/*
 * Works out which gestation and heat cycle a dam is measured against, how many days a gestation
 * lasted or has run so far, and which recorded fields a new result type drops.
 * ElapsedGestationDays does the counting; ElapsedGestation packs its three parts, and
 * StoreElapsedGestation writes them to the result's GESTATION. EstimateGestation depends on that
 * last step: with a delivery date it reads the stored GESTATION, so this must be up to date first,
 * while a running gestation is counted afresh. No state is kept between calls.
 */
#include "db/breeding/BreedingResults.h"

#include "core/breeding/BreedingDates.h"
#include "core/breeding/BreedingVocabulary.h"
#include "core/dates/Clock.h"
#include "core/dates/DateArithmetic.h"
#include "core/texts/Texts.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/RowAccess.h"

#include <QDate>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// The calendar date of a stored date's first date; invalid when there is none.
QDate FirstDateOf(const char16_t* storedDate) {
  // A stored date has one character ahead of its eight digits, so at least nine are needed and the
  // digits start at index 1. Digits that form no real day also give an invalid date.
  const QString text = QString::fromUtf16(storedDate).trimmed();
  if (text.size() < 9) return {};
  return QDate::fromString(text.mid(1, 8), u"yyyyMMdd");
}

// Empties a text by its first character alone; what follows the terminator stays in the buffer. As
// the field is now empty, it differs from the stored one exactly when that one is not, and this
// alone decides the change bit.
template <size_t N>
void ClearDate(char16_t (&field)[N], const char16_t (&stored)[N], int32_t bit, int32_t* mask) {
  field[0] = 0;
  const bool differs = stored[0] != 0;
  *mask = differs ? (*mask | bit) : (*mask & ~bit);
}

// The same rule for numbers, where 0 counts as empty: a stored 5 sets the bit, a stored 0 removes
// it even if an earlier edit had set it.
template <class T>
void ClearValue(T& field, T stored, int32_t bit, int32_t* mask) {
  field = 0;
  *mask = stored != 0 ? (*mask | bit) : (*mask & ~bit);
}

}  // namespace

// Must copy the same fields as PutBornEvent: one missing from either is lost on the way through a
// breeding.
BornEvent KeptBornEvent(const EventRecord& event) {
  BornEvent born;
  born.AFID_EVT = event.AFID_EVT;
  born.MODIFIED = event.MODIFIED;
  born.AFID_ETY = event.AFID_ETY;
  std::copy(std::begin(event.DATE), std::end(event.DATE), born.DATE);
  born.AFID_LOC = event.AFID_LOC;
  std::copy(std::begin(event.COMMENT), std::end(event.COMMENT), born.COMMENT);
  born.WEIGHT = event.WEIGHT;
  std::copy(std::begin(event.TIMESTAMP), std::end(event.TIMESTAMP), born.TIMESTAMP);
  return born;
}

void PutBornEvent(const BornEvent& born, EventRecord& event) {
  // Clearing first keeps values of an earlier event in a reused record from mixing with the fields
  // set below.
  ClearRecord(event);
  event.AFID_EVT = born.AFID_EVT;
  event.MODIFIED = born.MODIFIED;
  event.AFID_ETY = born.AFID_ETY;
  std::copy(std::begin(born.DATE), std::end(born.DATE), event.DATE);
  event.AFID_LOC = born.AFID_LOC;
  std::copy(std::begin(born.COMMENT), std::end(born.COMMENT), event.COMMENT);
  event.WEIGHT = born.WEIGHT;
  std::copy(std::begin(born.TIMESTAMP), std::end(born.TIMESTAMP), event.TIMESTAMP);
}

// The full record is only a temporary on the heap; the caller keeps the short form. After a failed
// read `animal` is left as it was.
int ReadBreedingAnimal(DbHandle database, RecordId key, ListedAnimal& animal) {
  auto record = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database, key, *record, ReadAnimal)) return 0;
  animal = ListAnimal(*record);
  return 1;
}

int32_t DamGestationTriple(const BreedingResultDam& dam) {
  // The species decides first: when it has no gestation, even a value of the dam's own is ignored.
  if (dam.species.GESTATION == 0) return 0;
  if (dam.dam.GESTATION != 0) return dam.dam.GESTATION;
  if (dam.breed.GESTATION != 0) return dam.breed.GESTATION;
  return dam.species.GESTATION;
}

int32_t DamHeatTriple(const BreedingResultDam& dam) {
  // Unlike the gestation, this also tests the dam's species key, so a species record left filled
  // for a dam without a species has no effect.
  if (dam.dam.AFID_SPE == 0 || dam.species.HEAT == 0) return 0;
  if (dam.dam.HEAT != 0) return dam.dam.HEAT;
  if (dam.breed.HEAT != 0) return dam.breed.HEAT;
  return dam.species.HEAT;
}

GestationTriple ElapsedGestationDays(const BreedingRecord& breeding, const BreedingXrefRecord& result,
                                     int deliveryRequired) {
  // Copies: the day count trims its texts in place.
  BreedingRecord starts = breeding;
  BreedingXrefRecord ends = result;
  // Without a delivery date the count runs to today, so the outcome depends on the day of the
  // call.
  const QDate end = ends.DLVDATE[0] ? FirstDateOf(ends.DLVDATE) : ClockToday();
  if (deliveryRequired && !ends.DLVDATE[0]) return {};
  // A start after the end (a breeding in the future) has no gestation to count.
  const bool conceived = ends.CONCPTNDATE[0] != 0;
  // A conception date replaces both breeding dates as the start. The empty text in the second
  // place parses to an invalid date, which the loop below passes over.
  const char16_t* const startDates[2] = {conceived ? ends.CONCPTNDATE : starts.DATE,
                                         conceived ? u"" : starts.RMVDATE};
  for (const char16_t* start : startDates) {
    const QDate date = FirstDateOf(start);
    // One start past the end is enough: bred on 1 March, removed on 20 March and delivered on 10
    // March gives an empty triple. Dates that cannot be parsed are not compared here and go on to
    // the day count.
    if (date.isValid() && end.isValid() && date > end) return {};
  }
  return CountDaysBetween(starts.DATE, starts.TIME, starts.RMVDATE, starts.RMVTIME, ends.CONCPTNDATE,
                          ends.CONCPTNTIME, ends.DLVDATE, ends.DLVTIME, deliveryRequired);
}

int32_t ElapsedGestation(const BreedingRecord& breeding, const BreedingXrefRecord& result, int deliveryRequired) {
  return ElapsedGestationDays(breeding, result, deliveryRequired).pack();
}

// The check is made on the unpacked counts, because packing caps each part and would hide that a
// count was too large. GESTATION is written in either case, so a caller that refuses the date has
// to restore it.
bool StoreElapsedGestation(const BreedingRecord& breeding, BreedingXrefRecord& result) {
  const GestationTriple days =
      result.TYPE == kResultDelivered ? ElapsedGestationDays(breeding, result, 1) : GestationTriple{};
  result.GESTATION = days.pack();
  return days.fits();
}

QString ElapsedGestationTooLongText() {
  return FillPlaceholders(Text(kTextDeliveryTooLongAfterBreeding), {QString::number(kMaxPackedDays)});
}

// Expects result.TYPE to hold the new type already; only the old one is passed. Each field is
// compared with `stored`, not with its value before the call, so the mask stays right after
// several type changes in a row.
int ApplyBreedingResultType(int16_t oldType, BreedingXrefRecord& result, const BreedingXrefRecord& stored,
                            int32_t* changeMask) {
  // The Results page clears by the same rule, so both ways of changing a type agree.
  const ResultTypeChange clears = ResultTypeChangeClears(oldType, result.TYPE);
  if (clears.conception) {
    ClearDate(result.CONCPTNDATE, stored.CONCPTNDATE, kBreedingResultConceptionDateBit, changeMask);
    ClearValue(result.CONCPTNTIME, stored.CONCPTNTIME, kBreedingResultConceptionTimeBit, changeMask);
  }
  if (clears.delivery) {
    ClearDate(result.DLVDATE, stored.DLVDATE, kBreedingResultDeliveryDateBit, changeMask);
    ClearValue(result.DLVTIME, stored.DLVTIME, kBreedingResultDeliveryTimeBit, changeMask);
    ClearValue(result.LOCATION, stored.LOCATION, kBreedingResultLocationBit, changeMask);
  }
  if (clears.offspring) ClearValue(result.STILLBORN, stored.STILLBORN, kBreedingResultStillbornBit, changeMask);
  return 1;
}

ResultTypeChange ResultTypeChangeClears(int16_t oldType, int16_t newType) {
  ResultTypeChange clears;
  // An old type outside the range from confirmed to aborted has nothing to drop, whatever the new
  // type is.
  if (oldType < kResultConfirmed || oldType > kResultAborted) return clears;
  clears.conception = !ResultKeepsConception(newType);
  // Coming from a confirmed result only the conception can be dropped; delivery and offspring stay
  // unflagged.
  if (oldType != kResultConfirmed) {
    clears.delivery = !ResultKeepsDelivery(newType);
    // Offspring go only if the new type does not keep them and either the old result was delivered
    // or the delivery is dropped as well.
    clears.offspring = !ResultKeepsOffspring(newType) && (oldType == kResultDelivered || clears.delivery);
  }
  return clears;
}

GestationEstimate EstimateGestation(const BreedingRecord& breeding, const BreedingXrefRecord& result,
                                    uint16_t expectedMinimum, uint16_t expectedAverage, uint16_t expectedMaximum) {
  GestationEstimate estimate;
  // Held as int so that the steps of one below and above cannot wrap: a maximum of 65535 gives a
  // last band from 65536.
  int minimum = expectedMinimum, average = expectedAverage, maximum = expectedMaximum;
  // With only an average given, it stands for all three: 283 gives the bands 0-282, 283, 283, 283
  // and 284-.
  if (minimum == 0 && maximum == 0) minimum = maximum = average;
  // The values must rise from minimum to average to maximum, and a minimum above 1 keeps the first
  // band from shrinking to 0-0.
  if (average >= minimum && maximum >= average && minimum > 1 && average != 0 && maximum != 0) {
    estimate.bandsValid = true;
    estimate.bands[0] = QStringLiteral("0-%1").arg(minimum - 1);
    estimate.bands[1] = average == minimum ? QString::number(minimum)
                                           : QStringLiteral("%1-%2").arg(minimum).arg(average - 1);
    estimate.bands[2] = QString::number(average);
    estimate.bands[3] = maximum == average ? QString::number(maximum)
                                           : QStringLiteral("%1-%2").arg(average + 1).arg(maximum);
    estimate.bands[4] = QStringLiteral("%1-").arg(maximum + 1);
  }
  // The bands are still returned, but without a text or progress.
  if (result.TYPE == kResultNotPregnant) return estimate;
  if (result.DLVDATE[0]) {
    // An ended gestation gets its text from the stored value and leaves `valid` at 0, so no
    // progress applies to it.
    const GestationTriple took = GestationTriple::Unpack(result.GESTATION);
    if (took.minimum && took.maximum)
      estimate.text = WithNumbers(Text(kTextGestationEndedBetweenAndDays), {took.minimum, took.maximum});
    else if (took.minimum)
      estimate.text = WithNumbers(Text(kTextGestationEndedWithAMinimumOf), {took.minimum});
    else if (took.maximum)
      estimate.text = WithNumbers(Text(kTextGestationEndedWithAMaximumOf), {took.maximum});
    else if (took.average)
      estimate.text = WithNumbers(Text(kTextGestationEndedAtDays), {took.average});
    else
      estimate.text =
          Text(kTextGestationEndedButNotEnoughInformation);
    return estimate;
  }
  const GestationTriple elapsed = GestationTriple::Unpack(ElapsedGestation(breeding, result, 0));
  uint16_t chosen = 0;
  int textResult = 0;
  if (elapsed.minimum && elapsed.maximum) {
    // When both ends are known, progress is measured from the shorter count, while the text is
    // given all three.
    chosen = uint16_t(elapsed.minimum);
    textResult = GestationEstimateText(uint16_t(minimum), uint16_t(maximum), uint16_t(elapsed.minimum),
                                       uint16_t(elapsed.average), uint16_t(elapsed.maximum), &estimate.text);
  } else if (elapsed.minimum || elapsed.maximum || elapsed.average) {
    // With a single known count, or none but the average, the first that is not 0 serves as
    // minimum, average and maximum alike.
    chosen = uint16_t(elapsed.minimum ? elapsed.minimum : elapsed.maximum ? elapsed.maximum : elapsed.average);
    textResult = GestationEstimateText(uint16_t(minimum), uint16_t(maximum), chosen, chosen, chosen, &estimate.text);
  } else {
    // Reached when every part is 0, which is also what a start in the future gives.
    estimate.text = Text(kTextNotEnoughInformationToCalculateThe);
    return estimate;
  }
  // The text is kept here even when the expected values allow no progress.
  if (!textResult || !estimate.bandsValid) return estimate;
  estimate.progress = ComputeGestationProgress(uint16_t(minimum), uint16_t(average), uint16_t(maximum), chosen);
  estimate.valid = 1;
  return estimate;
}
