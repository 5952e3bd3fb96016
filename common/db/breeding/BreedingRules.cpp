/*
 * Decides whether what was typed for a breeding or a result is acceptable, answering with the
 * first refusal met (field, title and message) or nullopt. CheckBreedingEntry fills the record as
 * it goes, so values accepted before a refusal are already in it. CheckBreedingEdits and
 * CheckBreedingResultEdits take a record that already has the edits, plus a mask of the changed
 * columns, and write nothing. CheckBreedingFeeCell may clear the fee type or rewrite the fee. The
 * order of the tests matters, as it decides which of several problems the user is told.
 */
#include "db/breeding/BreedingRules.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/quantities/DecimalAmount.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ColumnBits.h"

#include <type_traits>

namespace {

constexpr int32_t kRuleBreedingDateBit = ColumnBit(schema_tables::kBreeding, u"DATE");
constexpr int32_t kRuleBreedingRemovedBit = ColumnBit(schema_tables::kBreeding, u"RMVDATE");
constexpr int32_t kRuleBreedingFeeTypeBit = ColumnBit(schema_tables::kBreeding, u"FEETYPE");
constexpr int32_t kRuleBreedingFeeBit = ColumnBit(schema_tables::kBreeding, u"FEE");

// Taken from the field's declaration, so the length limit for fees follows the record.
constexpr int kFeeCapacity = int(std::extent_v<decltype(BreedingRecord::FEE)>);

constexpr const char16_t* kRuleHeatLabels[] = {u"1st Heat", u"2nd Heat", u"3rd Heat", u"4th Heat", u"5th Heat"};

FieldRefusal BreedingRefusal(int32_t field, TextId title, TextId message) { return {field, Text(title), Text(message)}; }
// A refusal's field number has two meanings: a BreedingField for the entry form, a column bit for
// the edit checks. The caller has to read it by the check it called.
FieldRefusal BreedingRefusal(BreedingField field, TextId title, TextId message) {
  return BreedingRefusal(static_cast<int32_t>(field), title, message);
}

// "'<later>' must be chronologically more recent than '<earlier>'".
QString ChronologyMessage(const QString& later, const QString& earlier) {
  return FillPlaceholders(Text(kTextErrorMustBeChronologicallyMoreRecent), {later, earlier});
}

// A removal on or before the breeding; on the same day only when a time is given and
// the removal's is not later.
bool BreedingRemovedTooEarly(const BreedingRecord& b) {
  // Compared as unsigned, so a key with its top bit set ranks as late instead of negative.
  // TodaySortKey's result is treated the same way in CheckDateOrder.
  const auto bred = uint32_t(StoredDateSortKey(b.DATE, 0));
  const auto removed = uint32_t(StoredDateSortKey(b.RMVDATE, 0));
  // On the same day equal times are refused, but two dates with no time at all pass.
  return bred > removed || (bred == removed && StoredTime24(b.TIME) >= StoredTime24(b.RMVTIME) && (b.TIME || b.RMVTIME));
}

// Goes through the stored form of a date, so that today's key can be compared directly with the
// keys of stored dates.
int32_t TodaySortKey() {
  char16_t today[kStoredDateCapacity] = {};
  GetTodayStoredDate(today, kStoredDateCapacity);
  return StoredDateSortKey(today, 0);
}

}  // namespace

FieldCheck CheckBreedingEntry(BreedingRecord& b, const BreedingEntry& entry) {
  if (b.AFID_SIRE == 0) return BreedingRefusal(BreedingField::kSire, kTextSire, kTextErrorMissingInformation);
  // Without a choice the record keeps the type it came with.
  if (entry.typeChosen) b.TYPE = entry.type;
  // Read as every other typed amount is (the region's marks, the user's own digits), so
  // that the fee stored is the one the details list and the event's cost read back; the
  // fee field showed b's fee, which comes back as it is while untouched.
  const DecimalAmount fee = ReadAmountField(entry.feeText, b.FEE, kFeeCapacity);
  if (fee.status == DecimalAmountStatus::kNotNumber)
    return BreedingRefusal(BreedingField::kFee, kTextFee, kTextErrorMustBeNumeric);
  if (fee.status == DecimalAmountStatus::kUnclearMarks)
    return FieldRefusal{static_cast<int32_t>(BreedingField::kFee), Text(kTextFee), UnclearAmountMessage()};
  const bool tooLong = fee.status == DecimalAmountStatus::kTooLong;
  // A fee too long to store still counts as charged, so a missing fee type is reported before the
  // length. A typed 0 counts as no fee: with a fee type it is refused as missing, without one it
  // is accepted and stored as empty text.
  const bool charged = tooLong || (fee.status == DecimalAmountStatus::kNumber && fee.value != 0);
  if (entry.feeType != 0 && !charged)
    return BreedingRefusal(BreedingField::kFee, kTextFee, kTextErrorMissingInformation);
  if (entry.feeType == 0 && charged)
    return BreedingRefusal(BreedingField::kFeeType, kTextFeeType, kTextErrorMissingInformation);
  if (tooLong) return BreedingRefusal(BreedingField::kFee, kTextFee, kTextErrorMustBeNumeric);
  b.FEETYPE = entry.feeType;
  // Only reached when fee and fee type agree: both are set or both are empty.
  CopyToField(b.FEE, charged ? fee.text : QString());
  if (!entry.locationChosen)
    return BreedingRefusal(BreedingField::kLocation, kTextLocation, kTextErrorMissingInformation);
  b.LOCATION = entry.location;
  // A time has no meaning without its day, so it is refused here and for the removal below.
  if (!b.DATE[0] && b.TIME != 0) return BreedingRefusal(BreedingField::kDate, kTextDate, kTextErrorMissingInformation);
  if (!b.RMVDATE[0] && b.RMVTIME != 0)
    return BreedingRefusal(BreedingField::kRemoved, kTextDate, kTextErrorMissingInformation);
  // Needs both dates; a breeding with only one of them has no order to check.
  if (b.DATE[0] && b.RMVDATE[0] && BreedingRemovedTooEarly(b))
    return FieldRefusal{static_cast<int32_t>(BreedingField::kRemoved), Text(kTextDate),
                        ChronologyMessage(BreedingRemovalDateLabel(entry.typeDateLabels),
                                     BreedingDateLabel(entry.typeDateLabels))};
  // Longer text is cut without a message, to 255 characters.
  CopyToField(b.BEHAVIOR, Utf16Chars(entry.behavior.left(255)));
  if (entry.damCount == 0) return BreedingRefusal(BreedingField::kDams, kTextDam, kTextErrorMissingInformation);
  return std::nullopt;
}

// Fee and fee type are kept as a pair: emptying the fee also clears the type, and a fee without a
// type is refused before its number is read. Both arguments may be changed.
FieldCheck CheckBreedingFeeCell(decltype(BreedingRecord::FEE)& fee, int16_t& feeType, bool typed) {
  if (!fee[0]) {
    feeType = 0;
    return std::nullopt;
  }
  if (feeType == 0) return BreedingRefusal(kRuleBreedingFeeTypeBit, kTextFeeType, kTextErrorMissingInformation);
  // A fee that was not typed now is left exactly as stored, even if it would not read as a number.
  if (!typed) return std::nullopt;
  const DecimalAmount amount = ReadDecimalAmount(QString::fromUtf16(fee), kFeeCapacity);
  if (amount.status == DecimalAmountStatus::kNotNumber)
    return BreedingRefusal(kRuleBreedingFeeBit, kTextFee, kTextErrorMustBeNumeric);
  if (amount.status == DecimalAmountStatus::kUnclearMarks)
    return FieldRefusal{kRuleBreedingFeeBit, Text(kTextFee), UnclearAmountMessage()};
  if (amount.status == DecimalAmountStatus::kTooLong)
    return FieldRefusal{kRuleBreedingFeeBit, Text(kTextFee), QString::fromUtf16(kAmountTooLongText)};
  // Replaces the typed text by the reader's own form of the amount. A fee of 0 keeps the text as
  // typed.
  if (amount.value != 0) CopyToField(fee, amount.text);
  return std::nullopt;
}

// Completeness is asked only of dates in `changed`, so an incomplete date stored earlier does not
// block an edit to another column. The tests on times and order look at the record as a whole.
FieldCheck CheckBreedingEdits(const BreedingRecord& b, int32_t changed) {
  if ((changed & kRuleBreedingDateBit) && !IsExactStoredDate(b.DATE))
    return BreedingRefusal(kRuleBreedingDateBit, kTextDate, kTextErrorDateMustBeAComplete);
  if ((changed & kRuleBreedingRemovedBit) && !IsExactStoredDate(b.RMVDATE))
    return BreedingRefusal(kRuleBreedingRemovedBit, kTextDate, kTextErrorDateMustBeAComplete);
  if (b.DATE[0] == 0 && b.TIME != 0) return BreedingRefusal(kRuleBreedingDateBit, kTextDate, kTextErrorMissingInformation);
  if (b.RMVDATE[0] == 0 && b.RMVTIME != 0)
    return BreedingRefusal(kRuleBreedingRemovedBit, kTextDate, kTextErrorMissingInformation);
  if (b.DATE[0] && b.RMVDATE[0] && BreedingRemovedTooEarly(b)) {
    // Called without a buffer, for its return value alone: 1 selects the bred and bred again
    // labels, so the message names the dates as that type does.
    const bool bredLabels = BreedingTypeText(b.TYPE, nullptr, 0) == 1;
    const QString later = Text(bredLabels ? kTextBredAgain : kTextRemoved).left(50);
    const QString earlier = Text(bredLabels ? kTextBred : kTextDate).left(50);
    return FieldRefusal{kRuleBreedingRemovedBit, Text(kTextDate), ChronologyMessage(later, earlier)};
  }
  return std::nullopt;
}

// Checks one pair of dates, with the refusal placed on the field to correct: the earlier one when
// it is missing, otherwise the later one. Both the heats and the conception with its delivery go
// through here.
FieldCheck CheckDateOrder(const char16_t* earlierDate, int32_t earlierTime, int32_t earlierField,
                          const QString& earlierLabel, const char16_t* laterDate, int32_t laterTime,
                          int32_t laterField, const QString& laterLabel) {
  // Without a later date there is nothing to compare, and the earlier one is not looked at.
  if (!laterDate || laterDate[0] == 0) return std::nullopt;
  if (!earlierDate || earlierDate[0] == 0)
    return FieldRefusal{earlierField, earlierLabel.left(50), Text(kTextErrorMissingInformation)};
  const auto earlier = uint32_t(StoredDateSortKey(earlierDate, 0));
  const auto later = uint32_t(StoredDateSortKey(laterDate, 0));
  // The order is strict: on the same day the later time must really be later, so two equal dates
  // without times are refused.
  const bool inOrder = earlier < later || (earlier == later && StoredTime24(earlierTime) < StoredTime24(laterTime));
  const QString laterText = laterLabel.left(50);
  if (!inOrder) return FieldRefusal{laterField, laterText, ChronologyMessage(laterText, earlierLabel.left(50))};
  // Testing the later date covers both, since the earlier one is known by now not to lie after it.
  // Only the day counts; a later hour today passes.
  if (later > uint32_t(TodaySortKey()))
    return FieldRefusal{laterField, laterText, FillPlaceholders(Text(kTextErrorMayNotBeInThe), {laterText})};
  return std::nullopt;
}

FieldCheck CheckBreedingResultEdits(const BreedingXrefRecord& c, int32_t changed) {
  // Shifting kResultHeat1Bit by the index relies on the five heat bits being consecutive and in
  // the order of this array.
  const char16_t* heats[] = {c.HEAT1, c.HEAT2, c.HEAT3, c.HEAT4, c.HEAT5};
  // Edited dates first, in the order the details list shows them.
  for (int i = 0; i < 5; ++i)
    if ((changed & (kResultHeat1Bit << i)) && !IsExactStoredDate(heats[i]))
      return BreedingRefusal(kResultHeat1Bit << i, kTextDate, kTextErrorDateMustBeAComplete);
  // An emptied conception or delivery date passes, as neither has to be known.
  for (auto [bit, date] : {std::pair{kResultConceptionBit, c.CONCPTNDATE}, std::pair{kResultDeliveredBit, c.DLVDATE}})
    if ((changed & bit) && date[0] && !IsExactStoredDate(date))
      return BreedingRefusal(bit, kTextDate, kTextErrorDateMustBeAComplete);
  // Neighbours are checked in pairs, which also rules out gaps: a third heat without a second is
  // refused on the second. The times are passed as 0, so two heats cannot share a day. This runs
  // whatever `changed` holds.
  for (int i = 0; i < 4; ++i)
    if (FieldCheck refused = CheckDateOrder(heats[i], 0, kResultHeat1Bit << i, Text(10889 + i, kRuleHeatLabels[i]),
                                            heats[i + 1], 0, kResultHeat1Bit << (i + 1),
                                            Text(10890 + i, kRuleHeatLabels[i + 1])))
      return refused;
  // Times are held against their dates only for the types listed; for another type a time without
  // a date is let through.
  if (c.TYPE >= 1 && c.TYPE <= 4 && c.CONCPTNTIME != 0 && c.CONCPTNDATE[0] == 0)
    return BreedingRefusal(kResultConceptionBit, kTextConception, kTextErrorMissingInformation);
  if (c.TYPE >= 2 && c.TYPE <= 4 && c.DLVTIME != 0 && c.DLVDATE[0] == 0)
    return BreedingRefusal(kResultDeliveredBit, kTextDelivered, kTextErrorMissingInformation);
  // A result may be delivered without a known conception: the order is checked only
  // when both dates are given.
  if (c.TYPE >= 2 && c.TYPE <= 4 && c.CONCPTNDATE[0] && c.DLVDATE[0])
    return CheckDateOrder(c.CONCPTNDATE, c.CONCPTNTIME, kResultConceptionBit, Text(kTextConception), c.DLVDATE,
                          c.DLVTIME, kResultDeliveredBit, Text(kTextDelivered));
  return std::nullopt;
}
