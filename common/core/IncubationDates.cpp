/*
 * Estimates hatch dates and keeps the dates of an incubation in order: lay date, method starts,
 * end date. An estimate adds a day range to a base date and comes back either as a date or as a
 * text saying why there is none. The order checks share helpers that compare the entered date with
 * a neighbouring one and, if it is out of order, replace it with that neighbour and set a message.
 * Where a neighbour on the later side is missing, today can take its place.
 */
#include "core/IncubationDates.h"

#include "core/DateArithmetic.h"
#include "core/StoredDate.h"
#include "core/Texts.h"

#include <algorithm>

const IncubationStatusRow kIncubationStatus[] = {
    {kIncubationStasis, 10966, u"Stasis"},
    {kIncubationUnconfirmed, 10799, u"Unconfirmed"},
    {kIncubationFertile, 10967, u"Fertile"},
    {kIncubationHatched, 10968, u"Hatched"},
    {kIncubationDiscarded, 10969, u"Discarded"},
    {-1, 0, u""},
};

QString IncubationStatusText(int16_t code) {
  for (const IncubationStatusRow* row = kIncubationStatus; row->code != -1; ++row)
    if (row->code == code) return Text(row->textId, row->text);
  return {};
}

// Relies on the numeric order of the status codes: whatever lies above kIncubationFertile shows
// the end date.
bool IncubationEndDateShown(int16_t code) { return code > kIncubationFertile; }

IncubationMethodButtons IncubationMethodButtonsFor(int16_t code, int selected, int rows) {
  // A selection outside the list, such as -1 or one left over from a longer list, counts as none.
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
  // Clears the whole buffer, so the early returns below leave an empty text.
  std::fill(output, output + capacity, u'\0');
  if (triple == 0) return 1;
  GestationTriple days = GestationTriple::Unpack(triple);
  if (!fullRange) {
    // An average of 0 would put the hatch on the base date itself.
    if (days.average == 0) return 1;
    days = {0, days.average, 0};
  }
  AddDayRangeToDate(baseDate, nullptr, days.pack(), 0, output, capacity);
  return 1;
}

// The status is judged before the dates, so a discarded egg gets its own message even when dates
// are missing. The first method's start is preferred to the lay date as the base.
HatchEstimate DialogHatchEstimate(int16_t status, const QString& layDate, const QString& firstMethodStart,
                                  int32_t triple) {
  if (status == kIncubationStasis)
    return {{}, Text(11956, u"Not in the process of Incubation, no Estimated Hatch Date calculated.")};
  if (status == kIncubationDiscarded)
    return {{}, Text(11955, u"Egg has been discarded, no Estimated Hatch Date calculated.")};
  const QString base = firstMethodStart.isEmpty() ? layDate : firstMethodStart;
  if (base.isEmpty())
    return {{}, Text(11954, u"No Lay Date or Start Date available, no Estimated Hatch Date calculated")};
  char16_t estimate[256];
  // Held in a variable so that the pointer passed below stays valid during the call.
  const std::u16string baseText = base.toStdU16String();
  EstimatedHatchDate(baseText.c_str(), triple, 1, estimate, 256);
  // An empty buffer is the only sign of failure, as EstimatedHatchDate returns 1 in any case; a
  // triple of 0 ends here.
  if (!estimate[0]) return {{}, Text(11953, u"Unable to calculate Estimated Hatch Date")};
  return {QString::fromUtf16(estimate), {}};
}

namespace {

// Dates are compared through this unsigned key, not as text.
uint32_t SortKey(const QString& date) { return uint32_t(StoredDateSortKey(date, 0)); }

QString TodayDate() {
  char16_t today[16];
  GetTodayStoredDate(today, 16);
  return QString::fromUtf16(today);
}

// "Error: '<field>' may not be ... '<bound>' (Set to '<bound>')".
QString BoundMessage(int number, const char16_t* text, const QString& field, const QString& bound) {
  // The bound is passed twice because the pattern names it once as the limit and once as the value
  // that was set.
  return FillPlaceholders(Text(number, text), {field, bound, bound});
}

QString FutureMessage(const QString& field) {
  return FillPlaceholders(Text(11992, u"Error: '%s' may not be in the future."), {field}) + QStringLiteral(" (") +
         Text(11961, u"Set to current date") + QStringLiteral(")");
}

// Keeps the date unless it lies after the bound.
void NotAfter(DateChainCheck& check, const QString& original, const QString& bound, const QString& message) {
  // An empty bound means there is nothing to compare with. Equal keys pass, so two neighbours may
  // share a day.
  if (bound.isEmpty() || SortKey(original) <= SortKey(bound)) return;
  // The comparison uses the original, but the result goes into check, so a later helper that fails
  // replaces both the date and the message of an earlier one.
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

constexpr char16_t kNewerThan[] = u"Error: '%s' may not be newer than '%s' (Set to '%s')";

QString LayDateLabel() { return Text(10492, u"Lay Date"); }
QString EndDateLabel() { return Text(10335, u"End Date"); }
QString StartDateLabel() { return Text(11782, u"Start Date"); }

}  // namespace

// Only the nearest later date is used: the first method's start, else the end date, else today.
// With a start on the 8th, a lay date on the 10th is set back to the 8th.
DateChainCheck CheckLayDate(const QString& date, const QString& firstMethodStart, const QString& endDate) {
  DateChainCheck check{date, {}};
  if (!firstMethodStart.isEmpty())
    NotAfter(check, date, firstMethodStart, BoundMessage(11958, kNewerThan, LayDateLabel(), StartDateLabel()));
  else if (!endDate.isEmpty())
    NotAfter(check, date, endDate, BoundMessage(11958, kNewerThan, LayDateLabel(), EndDateLabel()));
  else
    NotInFuture(check, date, LayDateLabel());
  return check;
}

DateChainCheck CheckEndDate(const QString& date, const QString& lastMethodStart, const QString& layDate) {
  DateChainCheck check{date, {}};
  if (!lastMethodStart.isEmpty())
    NotBefore(check, date, lastMethodStart,
              BoundMessage(11958, kNewerThan, EndDateLabel(), Text(11786, u"Last Method Start Date")));
  else if (!layDate.isEmpty())
    NotBefore(check, date, layDate, BoundMessage(11958, kNewerThan, EndDateLabel(), LayDateLabel()));
  // This test would overwrite the result of the one above, so it runs only if that one found
  // nothing to correct.
  if (check.message.isEmpty()) NotInFuture(check, date, EndDateLabel());
  return check;
}

// The upper bound is the next start, or for the last method the end date or else today. The lower
// bound is the previous start, or for the first method the lay date. A sole method is both first
// and last and so lies between lay date and end date.
DateChainCheck CheckMethodStart(const QString& date, bool isFirst, const QString& previousStart, bool isLast,
                                const QString& nextStart, const QString& layDate, const QString& endDate) {
  DateChainCheck check{date, {}};
  if (isLast) {
    if (!endDate.isEmpty())
      NotAfter(check, date, endDate,
               BoundMessage(11957, u"Error: '%s' may not be after '%s' (Set to '%s')", StartDateLabel(),
                            EndDateLabel()));
    else
      NotInFuture(check, date, StartDateLabel());
  } else {
    NotAfter(check, date, nextStart,
             BoundMessage(11958, u"Error: '%s' may not be after '%s' (Set to '%s')", StartDateLabel(),
                          Text(11785, u"Next Start Date")));
  }
  // Both stages test the date as it was entered; the earlier bound has the last word.
  if (!isFirst)
    NotBefore(check, date, previousStart,
              BoundMessage(11958, kNewerThan, StartDateLabel(), Text(11784, u"Previous Start Date")));
  else
    NotBefore(check, date, layDate, BoundMessage(11958, kNewerThan, StartDateLabel(), LayDateLabel()));
  // Both bounds can fail together only if the upper one lies before the lower: with a next start
  // on the 4th and a previous start on the 8th, an entry on the 6th ends as the 8th.
  return check;
}
