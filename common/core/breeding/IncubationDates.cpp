/*
 * Decides what an incubation's status permits, estimates its hatch date and holds its lay, method
 * start and end dates in order. The dialog's estimate picks a base date and lets the range
 * arithmetic fill a buffer, an empty buffer meaning no estimate. The date checks start from the
 * entered date with an empty message and pass that result through bound helpers, which overwrite
 * both when a bound is broken.
 */
#include "core/breeding/IncubationDates.h"

#include "core/dates/DateArithmetic.h"
#include "core/dates/StoredDate.h"
#include "core/texts/Texts.h"

#include <algorithm>

const IncubationStatusRow kIncubationStatus[] = {
    {kIncubationStasis, kTextStasis},
    {kIncubationUnconfirmed, kTextUnconfirmed},
    {kIncubationFertile, kTextFertile},
    {kIncubationHatched, kTextHatched},
    {kIncubationDiscarded, kTextDiscarded},
    {-1, {0, u""}},
};

QString IncubationStatusText(int16_t code) {
  // The scan stops at the row with code -1, so that row must stay last; asking for -1 itself also
  // yields an empty text.
  for (const IncubationStatusRow* row = kIncubationStatus; row->code != -1; ++row)
    if (row->code == code) return Text(row->text);
  return {};
}

// Relies on the numeric order of the codes: 3 and 4 lie above Fertile's 2, and a new code above 2
// would show the end date too.
bool IncubationEndDateShown(int16_t code) { return code > kIncubationFertile; }

IncubationMethodButtons IncubationMethodButtonsFor(int16_t code, int selected, int rows) {
  // With 3 rows, row 2 can be edited and removed, row 1 only edited, and -1 or a stale 3 counts as
  // no selection.
  const bool hasSelection = selected >= 0 && selected < rows;
  switch (code) {
    case kIncubationUnconfirmed:
    case kIncubationFertile:
      // Only the last method may go: the ones before it bound its start date.
      return {true, hasSelection, hasSelection && (rows <= 1 || selected == rows - 1)};
    case kIncubationHatched:
    case kIncubationDiscarded:
      return {false, hasSelection, false};
    default:
      return {};
  }
}

int EstimatedHatchDate(const char16_t* baseDate, int32_t triple, int fullRange, char16_t* output, int capacity) {
  if (!output || capacity <= 0) return 1;
  std::fill(output, output + capacity, u'\0');
  if (triple == 0) return 1;
  GestationTriple days = GestationTriple::Unpack(triple);
  if (!fullRange) {
    // An average of 0 would put the hatch on the base date itself.
    if (days.average == 0) return 1;
    // With minimum and maximum at 0 both ends of the range fall back to the average, so 28 days
    // from 1 March 2024 give the single date a20240329.
    days = {0, days.average, 0};
  }
  AddDayRangeToDate(baseDate, nullptr, days.pack(), 0, output, capacity);
  return 1;
}

HatchEstimate DialogHatchEstimate(int16_t status, const QString& layDate, const QString& firstMethodStart,
                                  int32_t triple) {
  if (status == kIncubationStasis)
    return {{}, Text(kTextNotInTheProcessOfIncubation)};
  if (status == kIncubationDiscarded)
    return {{}, Text(kTextEggHasBeenDiscardedNoEstimated)};
  const QString base = firstMethodStart.isEmpty() ? layDate : firstMethodStart;
  if (base.isEmpty())
    return {{}, Text(kTextNoLayDateOrStartDate)};
  char16_t estimate[256];
  const std::u16string baseText = base.toStdU16String();
  // A triple of 27028030 from 1 March 2024 gives e2024032820240331; a period of 0 or a base that
  // is no calendar date leaves the buffer empty.
  EstimatedHatchDate(baseText.c_str(), triple, 1, estimate, 256);
  if (!estimate[0]) return {{}, Text(kTextUnableToCalculateEstimatedHatchDate)};
  return {QString::fromUtf16(estimate), {}};
}

namespace {

// Keys are compared as unsigned numbers, so one with its top bit set sorts after the others
// instead of below them.
uint32_t SortKey(const QString& date) { return uint32_t(StoredDateSortKey(date, 0)); }

QString TodayDate() {
  char16_t today[16];
  GetTodayStoredDate(today, 16);
  return QString::fromUtf16(today);
}

// "Error: '<field>' may not be ... '<bound>' (Set to '<bound>')".
QString BoundMessage(TextId text, const QString& field, const QString& bound) {
  return FillPlaceholders(Text(text), {field, bound, bound});
}

QString FutureMessage(const QString& field) {
  return FillPlaceholders(Text(kTextErrorMayNotBeInThe), {field}) + QStringLiteral(" (") +
         Text(kTextSetToCurrentDate) + QStringLiteral(")");
}

// Keeps the date unless it lies after the bound.
void NotAfter(DateChainCheck& check, const QString& original, const QString& bound, const QString& message) {
  // Tests the entered date, not check.date, so helpers called in turn do not see each other's
  // corrections; when both fail, the later call's bound and message stand.
  if (bound.isEmpty() || SortKey(original) <= SortKey(bound)) return;
  check.date = bound;
  check.message = message;
}

void NotBefore(DateChainCheck& check, const QString& original, const QString& bound, const QString& message) {
  if (bound.isEmpty() || SortKey(original) >= SortKey(bound)) return;
  check.date = bound;
  check.message = message;
}

void NotInFuture(DateChainCheck& check, const QString& original, const QString& field) {
  NotAfter(check, original, TodayDate(), FutureMessage(field));
}

QString LayDateLabel() { return Text(kTextLayDate); }
QString EndDateLabel() { return Text(kTextEndDate); }
QString StartDateLabel() { return Text(kTextStartDate); }

}  // namespace

DateChainCheck CheckLayDate(const QString& date, const QString& firstMethodStart, const QString& endDate) {
  DateChainCheck check{date, {}};
  // Only the nearest known later date is tested: with a method start given, neither the end date
  // nor today is looked at.
  if (!firstMethodStart.isEmpty())
    NotAfter(check, date, firstMethodStart, BoundMessage(kTextErrorMayNotBeNewerThan, LayDateLabel(), StartDateLabel()));
  else if (!endDate.isEmpty())
    NotAfter(check, date, endDate, BoundMessage(kTextErrorMayNotBeNewerThan, LayDateLabel(), EndDateLabel()));
  else
    NotInFuture(check, date, LayDateLabel());
  return check;
}

DateChainCheck CheckEndDate(const QString& date, const QString& lastMethodStart, const QString& layDate) {
  DateChainCheck check{date, {}};
  if (!lastMethodStart.isEmpty())
    NotBefore(check, date, lastMethodStart,
              BoundMessage(kTextErrorMayNotBeNewerThan, EndDateLabel(), Text(kTextLastMethodStartDate)));
  else if (!layDate.isEmpty())
    NotBefore(check, date, layDate, BoundMessage(kTextErrorMayNotBeNewerThan, EndDateLabel(), LayDateLabel()));
  // Runs only when the lower bound held, so a date already moved to that bound keeps its message.
  if (check.message.isEmpty()) NotInFuture(check, date, EndDateLabel());
  return check;
}

DateChainCheck CheckMethodStart(const QString& date, bool isFirst, const QString& previousStart, bool isLast,
                                const QString& nextStart, const QString& layDate, const QString& endDate) {
  DateChainCheck check{date, {}};
  if (isLast) {
    if (!endDate.isEmpty())
      NotAfter(check, date, endDate,
               BoundMessage(kTextErrorMayNotBeAfter, StartDateLabel(),
                            EndDateLabel()));
    else
      NotInFuture(check, date, StartDateLabel());
  } else {
    // There is no test against today here: the next start is the bound, and if it is empty the
    // date passes this stage.
    NotAfter(check, date, nextStart,
             BoundMessage(kTextErrorMayNotBeAfter, StartDateLabel(),
                          Text(kTextNextStartDate)));
  }
  // Both stages test the date as it was entered; the earlier bound has the last word.
  if (!isFirst)
    NotBefore(check, date, previousStart,
              BoundMessage(kTextErrorMayNotBeNewerThan, StartDateLabel(), Text(kTextPreviousStartDate)));
  else
    NotBefore(check, date, layDate, BoundMessage(kTextErrorMayNotBeNewerThan, StartDateLabel(), LayDateLabel()));
  return check;
}
