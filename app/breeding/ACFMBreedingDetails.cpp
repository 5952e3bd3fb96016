/*
 * Checks and writes what the user changed in the detail rows of a breeding or of one breeding
 * result. Both save functions work on a copy of the stored record, gather the changed field bits
 * in a mask, point at the row of an invalid value, write, and only then put the copy back into the
 * list node. A refusal or failed write therefore leaves the node's record as it was. A breeding
 * needs a single write, while a result can also affect offspring, birth events and reminders, so
 * its writes share one transaction.
 */
#include "breeding/ACFMBreedingDetails.h"

#include "details/ACFMDetailNodes.h"
#include "details/DetailCellEditors.h"

#include "core/BreedingVocabulary.h"
#include "core/DecimalAmount.h"
#include "core/StoredDate.h"
#include "core/StoredTime.h"
#include "core/TextUtil.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"
#include "db/BreedingResults.h"
#include "db/BreedingSave.h"
#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/Queries.h"
#include "db/RecordReminders.h"
#include "db/RowAccess.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/ReferenceEditing.h"
#include "ui/DbErrorBox.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Fallback labels for text numbers 10889 to 10893, in the same order, so index i goes with number
// 10889 + i.
constexpr const char16_t* kHeatLabels[] = {u"1st Heat", u"2nd Heat", u"3rd Heat", u"4th Heat", u"5th Heat"};

// A textNumber of 0 means `text` is shown as it stands, without a lookup. A negative row is
// allowed and tells RefuseDetailField that there is no row to point at.
int Refuse(QWidget* window, RecordListView* details2, int row, bool combo, int titleNumber, const char16_t* title,
           int textNumber, const char16_t* text) {
  return RefuseDetailField(window, details2, row, row >= 0, combo, Text(titleNumber, title),
                           textNumber ? Text(textNumber, text) : QString::fromUtf16(text));
}

// The label of a text number, at most 50 characters.
QString LabelText(int number, const char16_t* text) { return Text(number, text).left(50); }

// Today as the same kind of sort key that the field dates are turned into, so they can be compared
// as numbers.
int32_t Today() {
  char16_t today[kStoredDateCapacity] = {};
  GetTodayStoredDate(today, kStoredDateCapacity);
  return StoredDateSortKey(today, 0);
}

// The rows of one record's fields in the list, by field bit (the first row of each).
struct FieldRows {
  // Rows are added from top to bottom, so the first match is the topmost row of the field. -1
  // means the field is not on display, and Refuse then reports without a row.
  int rowOf(int32_t field) const {
    for (const auto& [f, row] : rows)
      if (f == field) return row;
    return -1;
  }
  std::vector<std::pair<int32_t, int>> rows;
};

}  // namespace

// Returns 1 when the pair is acceptable. An empty later date ends the check at once, but a later
// date with an empty earlier one is refused at the earlier row. The later date may also not lie
// after today, which is tested only once the order is right.
int ValidateDateOrder(QWidget* window, RecordListView* details2, const char16_t* earlierDate, int32_t earlierTime,
                      int earlierRow, int earlierLabel, const char16_t* earlierDefault, const char16_t* laterDate,
                      int32_t laterTime, int laterRow, int laterLabel, const char16_t* laterDefault) {
  if (!laterDate || laterDate[0] == 0) return 1;
  if (!earlierDate || earlierDate[0] == 0)
    return RefuseDetailField(window, details2, earlierRow, earlierRow >= 0, false, LabelText(earlierLabel, earlierDefault),
                             Text(kTextErrorMissingInformation));
  const auto earlier = uint32_t(StoredDateSortKey(earlierDate, 0));
  const auto later = uint32_t(StoredDateSortKey(laterDate, 0));
  // Equal dates need a strictly later time. Two entries on the same day that both pass time 0 are
  // therefore refused.
  const bool inOrder = earlier < later || (earlier == later && StoredTime24(earlierTime) < StoredTime24(laterTime));
  const QString laterText = LabelText(laterLabel, laterDefault);
  if (!inOrder) {
    QString text = Text(kTextErrorMustBeChronologicallyMoreRecent);
    // The later label fills the first placeholder and the earlier label the second. Each is looked
    // up separately, so a text with fewer placeholders is still shown.
    const int first = text.indexOf(QStringLiteral("%s"));
    if (first >= 0) text.replace(first, 2, laterText);
    const int second = text.indexOf(QStringLiteral("%s"));
    if (second >= 0) text.replace(second, 2, LabelText(earlierLabel, earlierDefault));
    return RefuseDetailField(window, details2, laterRow, laterRow >= 0, false, laterText, text);
  }
  if (later > uint32_t(Today()))
    return RefuseDetailField(window, details2, laterRow, laterRow >= 0, false, laterText,
                             Text(kTextErrorMayNotBeInThe).replace(QStringLiteral("%s"), laterText));
  return 1;
}

int SaveBreedingFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& breedingNode) {
  auto* stored = breedingNode.recordAs<BreedingRecord>();
  if (!stored || !details2) return 1;
  // Edits are collected in this copy; `stored` keeps the old values until the write has succeeded.
  auto copy = std::make_unique<BreedingRecord>(*stored);
  BreedingRecord& c = *copy;
  int32_t mask = 0;
  FieldRows rows;
  for (int row = 0; row < details2->records()->count(); ++row) {
    ListNode* node = DetailNodeAt(details2, row);
    auto* v = node && node->kind == kRowBreeding ? node->recordAs<BreedingRecord>() : nullptr;
    if (!v) continue;
    rows.rows.emplace_back(node->field, row);
    switch (node->field) {
      case 0x2: case 0x4: case 0x10: case 0x40: case 0x200: case 0x400:
        if (!DetailFieldEquals(kRowBreeding, node->field, v, &c)) {
          CopyDetailField(kRowBreeding, node->field, v, &c);
          mask |= node->field;
        }
        break;
      case 0x8:
      case 0x20: {
        // Only a changed date is checked, so an incomplete date that is already stored does not
        // block saving other fields.
        if (DetailFieldEquals(kRowBreeding, node->field, v, &c)) break;
        const char16_t* date = node->field == 0x8 ? v->DATE : v->RMVDATE;
        if (!IsExactStoredDate(date)) return Refuse(window, details2, row, false, kTextDate.number, kTextDate.text, kTextErrorDateMustBeAComplete.number, kTextErrorDateMustBeAComplete.text);
        CopyDetailField(kRowBreeding, node->field, v, &c);
        mask |= node->field;
        break;
      }
      case 0x100: {
        // A fee and its type belong together: an amount without a type is refused, and clearing
        // the amount clears the type too. The one row of field 0x100 thus can set two bits, 0x100
        // for the amount and 0x80 for the type.
        if (v->FEE[0]) {
          if (v->FEETYPE == 0) return Refuse(window, details2, row, true, kTextFeeType.number, kTextFeeType.text, kTextErrorMissingInformation.number, kTextErrorMissingInformation.text);
          const DecimalAmount amount = ReadDecimalAmount(QString::fromUtf16(v->FEE), 11);
          if (amount.status == DecimalAmountStatus::kNotNumber)
            return Refuse(window, details2, row, false, kTextFee.number, kTextFee.text, kTextErrorMustBeNumeric.number, kTextErrorMustBeNumeric.text);
          if (amount.status == DecimalAmountStatus::kTooLong)
            return Refuse(window, details2, row, false, kTextFee.number, kTextFee.text, 0, kAmountTooLongText);
          // The amount is replaced by its normalised text, except that a zero amount keeps what
          // was typed.
          if (amount.value != 0) CopyToField(v->FEE, reinterpret_cast<const char16_t*>(amount.text.utf16()));
        } else {
          v->FEETYPE = 0;
        }
        if (!SameText(v->FEE, c.FEE)) CopyToField(c.FEE, v->FEE), mask |= 0x100;
        if (v->FEETYPE != c.FEETYPE) c.FEETYPE = v->FEETYPE, mask |= 0x80;
        break;
      }
      default: break;  // the sire is not edited here
    }
  }
  // Unchanged records leave here, before the checks across fields, so old data is not complained
  // about when nothing was edited.
  if (mask == 0) return 1;
  if (c.DATE[0] == 0 && c.TIME != 0)
    return Refuse(window, details2, rows.rowOf(0x8), false, kTextDate.number, kTextDate.text, kTextErrorMissingInformation.number, kTextErrorMissingInformation.text);
  if (c.RMVDATE[0] == 0 && c.RMVTIME != 0)
    return Refuse(window, details2, rows.rowOf(0x20), false, kTextDate.number, kTextDate.text, kTextErrorMissingInformation.number, kTextErrorMissingInformation.text);
  if (c.DATE[0] && c.RMVDATE[0]) {
    const int32_t bred = StoredDateSortKey(c.DATE, 0);
    const int32_t removed = StoredDateSortKey(c.RMVDATE, 0);
    const bool timed = c.TIME != 0 || c.RMVTIME != 0;
    // A same-day pair is accepted when neither time is given. Once either time is set, the removal
    // must be strictly later: bred at 14:00 and removed at 09:00 or 14:00 on one day is refused.
    if (bred >= removed && (bred != removed || (StoredTime24(c.TIME) >= StoredTime24(c.RMVTIME) && timed))) {
      const bool bredLabels = BreedingTypeText(c.TYPE, nullptr, 0) == 1;
      const QString later = bredLabels ? LabelText(kTextBredAgain.number, kTextBredAgain.text) : LabelText(kTextRemoved.number, kTextRemoved.text);
      const QString earlier = bredLabels ? LabelText(kTextBred.number, kTextBred.text) : LabelText(kTextDate.number, kTextDate.text);
      QString text = Text(kTextErrorMustBeChronologicallyMoreRecent);
      text.replace(text.indexOf(QStringLiteral("%s")), 2, later);
      text.replace(text.indexOf(QStringLiteral("%s")), 2, earlier);
      return RefuseDetailField(window, details2, rows.rowOf(0x20), rows.rowOf(0x20) >= 0, false, Text(kTextDate),
                               text);
    }
  }
  c.MODIFIED = mask | kChangedTimestamp;
  GetNowTimestamp(c.TIMESTAMP);
  // The write gets its own copy, so whatever it does to the record does not reach `c`, which
  // becomes the stored record below.
  auto written = std::make_unique<BreedingRecord>(c);
  if (!WriteBreeding(database, *written, false)) {
    ShowLastDbError(window, database);
    return 0;
  }
  c.MODIFIED = 0;
  *stored = c;
  return 1;
}

int SaveBreedingXrefFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& resultNode) {
  auto* storedBlock = resultNode.recordAs<BreedingResultBlock>();
  if (!storedBlock || !details2) return 1;
  const BreedingXrefRecord& stored = storedBlock->result;
  FieldRows rows;
  const BreedingXrefRecord* edited = nullptr;
  constexpr std::array<int32_t, 5> kHeats = {0x1000, 0x2000, 0x4000, 0x8000, 0x10000};
  for (int row = 0; row < details2->records()->count(); ++row) {
    ListNode* node = DetailNodeAt(details2, row);
    const auto* block = node && node->kind == kRowBreedingResult ? node->recordAs<BreedingResultBlock>() : nullptr;
    // The list can show several results, so rows are matched by key and those of other results are
    // skipped.
    if (!block || block->result.AFID_BRX != stored.AFID_BRX) continue;
    // The comparison after the loop reads this first block only, so the edits of a result have to
    // be in the block its first row refers to.
    if (!edited) edited = &block->result;
    rows.rows.emplace_back(node->field, row);
    int capacity = 0;
    const char16_t* text = DetailTextColumn(kRowBreedingResult, node->field, const_cast<BreedingXrefRecord*>(&block->result), &capacity);
    if (!text || DetailFieldEquals(kRowBreedingResult, node->field, &block->result, &stored)) continue;
    const bool heat = std::find(kHeats.begin(), kHeats.end(), node->field) != kHeats.end();
    const bool dated = node->field == 0x400 || node->field == 0x8;
    // A changed heat is checked even when it is empty, while conception and delivery may be
    // cleared.
    if ((heat && !IsExactStoredDate(text)) || (dated && text[0] && !IsExactStoredDate(text)))
      return Refuse(window, details2, row, false, kTextDate.number, kTextDate.text, kTextErrorDateMustBeAComplete.number, kTextErrorDateMustBeAComplete.text);
  }
  if (!edited) return 1;
  auto entry = std::make_unique<BreedingResultEntry>();
  entry->result = stored;
  BreedingXrefRecord& c = entry->result;
  int32_t mask = 0;
  for (int32_t field : {0x2, 0x200, 0x4, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x400, 0x800, 0x8, 0x10, 0x40, 0x20,
                        0x80, 0x100}) {
    if (DetailFieldEquals(kRowBreedingResult, field, edited, &c)) continue;
    CopyDetailField(kRowBreedingResult, field, edited, &c);
    mask |= field;
  }
  if (mask == 0) return 1;
  const char16_t* heats[] = {c.HEAT1, c.HEAT2, c.HEAT3, c.HEAT4, c.HEAT5};
  // Checks the four neighbouring pairs. A third heat without a second fails in the pair (2nd, 3rd)
  // and is reported as missing at the row of the second heat.
  for (int i = 0; i < 4; ++i) {
    if (!ValidateDateOrder(window, details2, heats[i], 0, rows.rowOf(kHeats[i]), 10889 + i, kHeatLabels[i],
                           heats[i + 1], 0, rows.rowOf(kHeats[i + 1]), 10890 + i, kHeatLabels[i + 1]))
      return 0;
  }
  // A time needs its date, but only for types that use the field: conception for types 1 to 4,
  // delivery for types 2 to 4.
  if (c.TYPE >= 1 && c.TYPE <= 4 && c.CONCPTNTIME != 0 && c.CONCPTNDATE[0] == 0)
    return Refuse(window, details2, rows.rowOf(0x400), false, kTextConception.number, kTextConception.text, kTextErrorMissingInformation.number, kTextErrorMissingInformation.text);
  if (c.TYPE >= 2 && c.TYPE <= 4 && c.DLVTIME != 0 && c.DLVDATE[0] == 0)
    return Refuse(window, details2, rows.rowOf(0x8), false, kTextDelivered.number, kTextDelivered.text, kTextErrorMissingInformation.number, kTextErrorMissingInformation.text);
  // A result may be delivered without a known conception: the order is checked only
  // when both dates are given.
  if (c.TYPE >= 2 && c.TYPE <= 4 && c.CONCPTNDATE[0] && c.DLVDATE[0] &&
      !ValidateDateOrder(window, details2, c.CONCPTNDATE, c.CONCPTNTIME, rows.rowOf(0x400), kTextConception.number, kTextConception.text,
                         c.DLVDATE, c.DLVTIME, rows.rowOf(0x8), kTextDelivered.number, kTextDelivered.text))
    return 0;
  if (!CheckDbResult(window, LoadOffspringWithBirthEvents(database, *entry))) return 0;
  const bool keepsOffspring = ResultKeepsOffspring(c.TYPE);
  // Changing to a type that keeps no offspring would detach the linked animals, so the user is
  // asked first. Any answer but Yes stops before something is written, and the question comes
  // before the transaction is opened.
  if (!keepsOffspring && !entry->offspring.empty() &&
      MessageBox(window,
                 Text(kTextYouHaveChangedTheTypeField),
                 ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;

  // Every failure below returns before Commit(), which is reached only after the last write.
  DbTransaction transaction(database);
  if (keepsOffspring && entry->bornEventsDiffer) {
    // Translates result bits into event bits: 0x8 becomes 0x2 and 0x20 becomes 0x8, so a mask of
    // 0x28 gives 0xA. With neither bit set, no birth event is written, and a child without an
    // event is skipped.
    const int32_t eventBits = ((mask & 0x8) ? 0x2 : 0) | ((mask & 0x20) ? 0x8 : 0);
    for (BreedingOffspring& child : entry->offspring) {
      if (eventBits == 0 || child.bornEvent.AFID_EVT == 0) continue;
      child.bornEvent.MODIFIED = eventBits | kChangedTimestamp;
      GetNowTimestamp(child.bornEvent.TIMESTAMP);
      if (!WriteEvent(database, child.bornEvent, false)) {
        ShowLastDbError(window, database);
        return 0;
      }
    }
  }
  if (!keepsOffspring && !entry->offspring.empty() && !UnlinkAnimalsFromBreedingXref(database, c.AFID_BRX)) {
    ShowLastDbError(window, database);
    return 0;
  }
  // The reminder update needs the breeding this result belongs to, so it is read by key into a
  // buffer owned here.
  auto breeding = std::make_unique<BreedingRecord>();
  BreedingRecord* breedingSlot = breeding.get();
  if (!ReadBreeding(database, c.AFID_BRD, &breedingSlot)) return 0;
  const BreedingResultDam dam{storedBlock->animal, storedBlock->species, storedBlock->breed};
  if (!UpdateBreedingReminders(database, c, dam, *breeding, 1)) {
    ShowLastDbError(window, database);
    return 0;
  }
  c.MODIFIED = mask | kChangedTimestamp;
  GetNowTimestamp(c.TIMESTAMP);
  auto written = std::make_unique<BreedingXrefRecord>(c);
  // Commit() runs only if the result itself was written.
  if (!WriteBreedingXref(database, *written, false) || !transaction.Commit()) {
    ShowLastDbError(window, database);
    return 0;
  }
  c.MODIFIED = 0;
  // Only the result part is replaced; the animal, species and breed in the block stay as they
  // were.
  storedBlock->result = c;
  return 1;
}
