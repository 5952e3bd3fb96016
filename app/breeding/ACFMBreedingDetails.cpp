#include "breeding/ACFMBreedingDetails.h"

#include "details/ACFMDetailNodes.h"

#include "core/BreedingVocabulary.h"
#include "core/StoredDate.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/BreedingSave.h"
#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/Queries.h"
#include "db/RecordReminders.h"
#include "db/RowAccess.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"
#include "ui/ReferenceEditing.h"

#include <QWidget>

#include <memory>
#include <string_view>

namespace {

// Change bits of a breeding's columns.
enum : int32_t {
  kType = 0x2,
  kLocation = 0x4,
  kDate = 0x8,
  kTime = 0x10,
  kRemovedDate = 0x20,
  kRemovedTime = 0x40,
  kFeeType = 0x80,
  kFee = 0x100,
  kBehavior = 0x200,
  kComments = 0x400,
};

// Change bits of a breeding result's columns.
enum : int32_t {
  kResultAnimal = 0x2,
  kResultFlags = 0x4,
  kDelivery = 0x8,
  kDeliveryTime = 0x10,
  kResultLocation = 0x20,
  kGestation = 0x40,
  kStillborn = 0x80,
  kResultComments = 0x100,
  kResultType = 0x200,
  kConception = 0x400,
  kConceptionTime = 0x800,
  kHeat1 = 0x1000,
};

constexpr int kHeatLabelNumbers[5] = {10889, 10890, 10891, 10892, 10893};
constexpr const char16_t* kHeatLabels[5] = {u"1st Heat", u"2nd Heat", u"3rd Heat", u"4th Heat", u"5th Heat"};

bool Same(const char16_t* a, const char16_t* b) { return std::u16string_view(a) == std::u16string_view(b); }

// Reopens the editor over `row` (or selects it) and shows the message there.
int Refuse(QWidget* window, RecordListView* details2, const ReopenDetailRow& reopen, int row, int kind,
           const QString& title, const QString& message) {
  QWidget* editor = reopen && row >= 0 ? reopen(row) : nullptr;
  if (!editor) {
    if (row >= 0) SelectListRow(details2, row);
    editor = details2;
  }
  ShowFieldError(window, editor, kind, title, message);
  return 0;
}

int RefuseIncompleteDate(QWidget* window, RecordListView* details2, const ReopenDetailRow& reopen, int row) {
  return Refuse(window, details2, reopen, row, kFieldPlain, Text(10317, u"Date"),
                Text(10500, u"Error: Date must be a complete date with month, day and year only"));
}

int RefuseMissing(QWidget* window, RecordListView* details2, const ReopenDetailRow& reopen, int row, int titleNumber,
                  const char16_t* title, int kind = kFieldPlain) {
  return Refuse(window, details2, reopen, row, kind, Text(titleNumber, title),
                Text(10534, u"Error: Missing information"));
}

QString OrderMessage(const QString& later, const QString& earlier) {
  return FillPlaceholders(Text(10615, u"Error: '%s' must be chronologically more recent than '%s'"),
                          {later.left(50), earlier.left(50)});
}

template <size_t N>
void Take(char16_t (&to)[N], const char16_t* from) {
  CopyText(from, to, int(N), 0);
}

}  // namespace

int ValidateDateOrder(QWidget* window, RecordListView* details2, const ReopenDetailRow& reopen,
                      const char16_t* earlierDate, int32_t earlierTime, int earlierRow, int earlierLabelNumber,
                      const char16_t* earlierLabel, const char16_t* laterDate, int32_t laterTime, int laterRow,
                      int laterLabelNumber, const char16_t* laterLabel) {
  if (!laterDate[0]) return 1;
  const QString earlier = Text(earlierLabelNumber, earlierLabel);
  const QString later = Text(laterLabelNumber, laterLabel);
  if (!earlierDate[0])
    return Refuse(window, details2, reopen, earlierRow, kFieldPlain, earlier,
                  Text(10534, u"Error: Missing information"));
  const uint32_t first = uint32_t(StoredDateSortKey(earlierDate, 0));
  const uint32_t second = uint32_t(StoredDateSortKey(laterDate, 0));
  const bool inOrder = first < second || (first == second && uint32_t(earlierTime) < uint32_t(laterTime));
  if (!inOrder) return Refuse(window, details2, reopen, laterRow, kFieldPlain, later, OrderMessage(later, earlier));
  char16_t today[kStoredDateCapacity] = {};
  GetTodayStoredDate(today, kStoredDateCapacity);
  if (second > uint32_t(StoredDateSortKey(today, 0)))
    return Refuse(window, details2, reopen, laterRow, kFieldPlain, later,
                  FillPlaceholders(Text(11992, u"Error: '%s' may not be in the future."), {later.left(50)}));
  return 1;
}

int SaveBreedingFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& breedingNode,
                            const ReopenDetailRow& reopen) {
  BreedingRecord* stored = breedingNode.recordAs<BreedingRecord>();
  if (!stored || !details2) return 1;
  auto copy = std::make_unique<BreedingRecord>(*stored);
  BreedingRecord& b = *copy;
  int32_t mask = 0;
  int dateRow = FindDetailRow(details2, kRowBreeding, kDate);
  int removedRow = FindDetailRow(details2, kRowBreeding, kRemovedDate);
  for (int row = 0; row < details2->records()->count(); ++row) {
    const ListNode* node = DetailNodeAt(details2, row);
    const BreedingRecord* edited = node && node->kind == kRowBreeding ? node->recordAs<BreedingRecord>() : nullptr;
    if (!edited) continue;
    const auto takeText = [&](auto& to, const char16_t* from, int32_t bit) {
      if (Same(to, from)) return;
      Take(to, from);
      mask |= bit;
    };
    const auto takeNumber = [&](auto& to, auto from, int32_t bit) {
      if (to == from) return;
      to = from;
      mask |= bit;
    };
    switch (node->field) {
      case kType: takeNumber(b.TYPE, edited->TYPE, kType); break;
      case kLocation: takeNumber(b.LOCATION, edited->LOCATION, kLocation); break;
      case kTime: takeNumber(b.TIME, edited->TIME, kTime); break;
      case kRemovedTime: takeNumber(b.RMVTIME, edited->RMVTIME, kRemovedTime); break;
      case kBehavior: takeText(b.BEHAVIOR, edited->BEHAVIOR, kBehavior); break;
      case kComments: takeText(b.COMMENTS, edited->COMMENTS, kComments); break;
      case kDate:
      case kRemovedDate: {
        const bool removal = node->field == kRemovedDate;
        (removal ? removedRow : dateRow) = row;
        auto& to = removal ? b.RMVDATE : b.DATE;
        const char16_t* from = removal ? edited->RMVDATE : edited->DATE;
        if (Same(to, from)) break;
        if (!IsExactStoredDate(from)) return RefuseIncompleteDate(window, details2, reopen, row);
        takeText(to, from, node->field);
        break;
      }
      case kFee: {
        const QString fee = QString::fromUtf16(edited->FEE).trimmed();
        int16_t feeType = edited->FEETYPE;
        QString stored = fee;
        if (fee.isEmpty()) {
          feeType = 0;
        } else {
          if (feeType == 0) {
            const int typeRow = FindDetailRow(details2, kRowBreeding, kFeeType);
            return RefuseMissing(window, details2, reopen, typeRow, 10789, u"Fee Type", kFieldDropDownList);
          }
          const std::u16string text = fee.toStdU16String();
          const double value = IsNumberText(text.c_str(), 1) ? fee.toDouble() : 0;
          if (value != 0) stored = QString::asprintf("%1.3f", value);
          // A number too long for the column is no fee either.
          if (!IsNumberText(text.c_str(), 1) || stored.size() > 10)
            return Refuse(window, details2, reopen, row, kFieldPlain, Text(10788, u"Fee"),
                          Text(10544, u"Error: Must be numeric"));
        }
        takeText(b.FEE, reinterpret_cast<const char16_t*>(stored.utf16()), kFee);
        takeNumber(b.FEETYPE, feeType, kFeeType);
        break;
      }
      default: break;  // the sire is not edited here
    }
  }
  if (mask == 0) return 1;
  if (!b.DATE[0] && b.TIME != 0) return RefuseMissing(window, details2, reopen, dateRow, 10317, u"Date");
  if (!b.RMVDATE[0] && b.RMVTIME != 0) return RefuseMissing(window, details2, reopen, removedRow, 10317, u"Date");
  if (b.DATE[0] && b.RMVDATE[0]) {
    const uint32_t first = uint32_t(StoredDateSortKey(b.DATE, 0));
    const uint32_t second = uint32_t(StoredDateSortKey(b.RMVDATE, 0));
    const bool sameDayOutOfOrder = uint32_t(b.TIME) >= uint32_t(b.RMVTIME) && (b.TIME != 0 || b.RMVTIME != 0);
    if (first >= second && (first != second || sameDayOutOfOrder)) {
      const int flag = BreedingTypeText(b.TYPE, nullptr, 0);
      return Refuse(window, details2, reopen, removedRow, kFieldPlain, Text(10317, u"Date"),
                    OrderMessage(BreedingRemovalDateLabel(flag), BreedingDateLabel(flag)));
    }
  }
  b.MODIFIED = mask | kChangedTimestamp;
  GetNowTimestamp(b.TIMESTAMP);
  auto written = std::make_unique<BreedingRecord>(b);
  if (!WriteBreeding(database, *written, false)) {
    ShowLastDbError(window, database);
    return 0;
  }
  *stored = b;
  return 1;
}

int SaveBreedingXrefFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& resultNode,
                                const ReopenDetailRow& reopen) {
  BreedingResultBlock* block = resultNode.recordAs<BreedingResultBlock>();
  if (!block || !details2) return 1;
  auto entry = std::make_unique<BreedingResultEntry>();
  BreedingXrefRecord& r = entry->result;
  r = block->result;
  entry->dam = BreedingResultDam{block->animal, block->species, block->breed};

  // First walk: the rows of the fields, and their dates complete.
  int heatRows[5] = {-1, -1, -1, -1, -1};
  int conceptionRow = -1, deliveryRow = -1;
  const BreedingXrefRecord* edited = nullptr;
  for (int row = 0; row < details2->records()->count(); ++row) {
    const ListNode* node = DetailNodeAt(details2, row);
    const auto* editedBlock = node && node->kind == kRowBreedingResult ? node->recordAs<BreedingResultBlock>() : nullptr;
    if (!editedBlock) continue;
    const BreedingXrefRecord& e = editedBlock->result;
    if (!edited) edited = &e;
    const char16_t* heats[5] = {r.HEAT1, r.HEAT2, r.HEAT3, r.HEAT4, r.HEAT5};
    const char16_t* editedHeats[5] = {e.HEAT1, e.HEAT2, e.HEAT3, e.HEAT4, e.HEAT5};
    for (int n = 0; n < 5; ++n) {
      if (node->field != (kHeat1 << n)) continue;
      heatRows[n] = row;
      // A recorded heat can be moved but not emptied.
      if (!Same(heats[n], editedHeats[n]) && !IsExactStoredDate(editedHeats[n]))
        return RefuseIncompleteDate(window, details2, reopen, row);
    }
    if (node->field == kConception || node->field == kDelivery) {
      const bool delivery = node->field == kDelivery;
      (delivery ? deliveryRow : conceptionRow) = row;
      const char16_t* before = delivery ? r.DLVDATE : r.CONCPTNDATE;
      const char16_t* after = delivery ? e.DLVDATE : e.CONCPTNDATE;
      if (!Same(before, after) && after[0] && !IsExactStoredDate(after))
        return RefuseIncompleteDate(window, details2, reopen, row);
    }
  }
  if (!edited) return 1;

  // Second walk: every field of the edited copy that differs.
  int32_t mask = 0;
  const auto number = [&](auto& to, auto from, int32_t bit) {
    if (to == from) return;
    to = from;
    mask |= bit;
  };
  const auto text = [&](auto& to, const char16_t* from, int32_t bit) {
    if (Same(to, from)) return;
    Take(to, from);
    mask |= bit;
  };
  const BreedingXrefRecord& e = *edited;
  number(r.AFID_ANI, e.AFID_ANI, kResultAnimal);
  number(r.TYPE, e.TYPE, kResultType);
  number(r.FLAGS, e.FLAGS, kResultFlags);
  text(r.HEAT1, e.HEAT1, kHeat1);
  text(r.HEAT2, e.HEAT2, kHeat1 << 1);
  text(r.HEAT3, e.HEAT3, kHeat1 << 2);
  text(r.HEAT4, e.HEAT4, kHeat1 << 3);
  text(r.HEAT5, e.HEAT5, kHeat1 << 4);
  text(r.CONCPTNDATE, e.CONCPTNDATE, kConception);
  number(r.CONCPTNTIME, e.CONCPTNTIME, kConceptionTime);
  text(r.DLVDATE, e.DLVDATE, kDelivery);
  number(r.DLVTIME, e.DLVTIME, kDeliveryTime);
  number(r.GESTATION, e.GESTATION, kGestation);
  number(r.LOCATION, e.LOCATION, kResultLocation);
  number(r.STILLBORN, e.STILLBORN, kStillborn);
  text(r.COMMENTS, e.COMMENTS, kResultComments);
  if (mask == 0) return 1;

  const char16_t* heats[5] = {r.HEAT1, r.HEAT2, r.HEAT3, r.HEAT4, r.HEAT5};
  for (int n = 0; n < 4; ++n)
    if (!ValidateDateOrder(window, details2, reopen, heats[n], 0, heatRows[n], kHeatLabelNumbers[n], kHeatLabels[n],
                           heats[n + 1], 0, heatRows[n + 1], kHeatLabelNumbers[n + 1], kHeatLabels[n + 1]))
      return 0;
  const bool conceived = r.TYPE >= kResultConfirmed && r.TYPE <= kResultAborted;
  const bool delivered = r.TYPE >= kResultDelivered && r.TYPE <= kResultAborted;
  if (conceived && r.CONCPTNTIME != 0 && !r.CONCPTNDATE[0])
    return RefuseMissing(window, details2, reopen, conceptionRow, 10804, u"Conception");
  if (delivered && r.DLVTIME != 0 && !r.DLVDATE[0])
    return RefuseMissing(window, details2, reopen, deliveryRow, 10800, u"Delivered");
  if (delivered && r.CONCPTNDATE[0] && r.DLVDATE[0] &&
      !ValidateDateOrder(window, details2, reopen, r.CONCPTNDATE, r.CONCPTNTIME, conceptionRow, 10804, u"Conception",
                         r.DLVDATE, r.DLVTIME, deliveryRow, 10800, u"Delivered"))
    return 0;
  if (!LoadOffspringWithBirthEvents(window, database, *entry)) return 0;
  const bool keepsOffspring = r.TYPE == kResultDelivered;
  if (!keepsOffspring && !entry->offspring.empty() &&
      MessageBox(window,
                 Text(11991, u"You have changed the type field which will cause offspring currently associated with "
                             u"this breeding record to be unlinked.  Are you sure you want to continue?"),
                 ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;

  DbTransaction transaction(database);
  const auto failed = [&] {
    ShowLastDbError(window, database);
    return 0;
  };
  if (keepsOffspring && entry->bornEventsDiffer) {
    const int32_t eventBits = ((mask & kDelivery) ? 0x2 : 0) | ((mask & kResultLocation) ? 0x8 : 0);
    for (BreedingOffspring& offspring : entry->offspring) {
      if (offspring.bornEvent.AFID_EVT == 0 || eventBits == 0) continue;
      auto event = std::make_unique<EventRecord>(offspring.bornEvent);
      event->MODIFIED = eventBits | kChangedTimestamp;
      GetNowTimestamp(event->TIMESTAMP);
      if (!WriteEvent(database, *event, false)) return failed();
    }
  }
  if (!keepsOffspring && !entry->offspring.empty() && !UnlinkAnimalsFromBreedingXref(database, r.AFID_BRX))
    return failed();
  auto breeding = std::make_unique<BreedingRecord>();
  if (!ReadRecordInto(database, r.AFID_BRD, *breeding, ReadBreeding)) return failed();
  if (!UpdateBreedingReminders(database, r, entry->dam, *breeding, 1)) return failed();
  r.MODIFIED = mask | kChangedTimestamp;
  GetNowTimestamp(r.TIMESTAMP);
  auto written = std::make_unique<BreedingXrefRecord>(r);
  if (!WriteBreedingXref(database, *written, false) || !transaction.Commit()) return failed();
  block->result = r;
  return 1;
}
