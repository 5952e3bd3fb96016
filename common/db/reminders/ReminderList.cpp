#include "db/reminders/ReminderList.h"

#include "core/texts/CaseFold.h"
#include "core/settings/RegionalState.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/queries/QueryIo.h"
#include "db/reminders/ReminderTargets.h"
#include "db/schema/Schema.h"

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

// Find texts and the texts they are looked for in are compared on their first 511
// characters.
constexpr size_t kFindLength = 511;

bool IsCompleted(const ReminderRecord& reminder) { return (reminder.FLAGS & kReminderCompleted) != 0; }

bool IsDue(const ReminderRecord& reminder, int overdueMode) {
  return IsReminderDue(reminder.DATE, reminder.TIME, reminder.FLAGS, static_cast<uint16_t>(reminder.REMINDER),
                       overdueMode) != 0;
}

QString PreNotifyText(const ReminderRecord& reminder) {
  if (reminder.REMINDER == 0) return Text(kTextNone);
  const int unit = PreNotifyUnitIndex(reminder.FLAGS);
  if (unit < 0) return Text(kTextUnknown);
  const PreNotifyUnitRow& row = kPreNotifyUnitRows[unit];
  return QString::number(static_cast<uint16_t>(reminder.REMINDER)) + u' ' + Text(row.text);
}

int Sign(int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

int CompareDateAndTime(const ReminderRecord& first, const ReminderRecord& second) {
  const int byDate = Sign(int64_t(StoredDateSortKey(first.DATE, 0)) - StoredDateSortKey(second.DATE, 0));
  if (byDate != 0) return byDate;
  return Sign(int64_t(StoredTime24(first.TIME)) - int64_t(StoredTime24(second.TIME)));
}

std::u16string FindForm(const char16_t* text) {
  std::u16string_view view(text ? text : u"");
  return FoldCase(view.substr(0, std::min(view.size(), kFindLength)));
}

}  // namespace

int InitialReminderFilterRow(int code) {
  switch (code) {
    case kReminderFilterDue: return 2;
    case kReminderFilterOverdue: return 3;
    case kReminderFilterCompleted: return 4;
    default: return 1;
  }
}

bool ReminderPassesFilter(const ReminderRecord& reminder, int filter) {
  switch (filter) {
    case kReminderFilterActive: return !IsCompleted(reminder);
    case kReminderFilterDue: return !IsCompleted(reminder) && IsDue(reminder, 0);
    case kReminderFilterOverdue: return !IsCompleted(reminder) && IsDue(reminder, 1);
    case kReminderFilterCompleted: return IsCompleted(reminder);
    default: return true;
  }
}

int LoadReminderList(DbHandle database, RecordId key, int16_t target, int filter, const char16_t* farmName,
                     const std::function<void(const ReminderRecord&)>& take, int* count) {
  int passed = 0;
  const int t = kTableReminders;
  const Conditions all = {};
  const Conditions ofRecord = {IntCondition(TableOrdinal(t, u"TARGET"), kValueUInt16, static_cast<uint16_t>(target)),
                               UInt32Condition(TableOrdinal(t, u"AFID_XXX"), key)};
  auto row = std::make_unique<ReminderRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  // Many reminders name the same record: its text is read once per load.
  std::map<std::pair<int16_t, RecordId>, std::u16string> targetTexts;
  const int result =
      ForEachRow(database, TableList, t, target == kReminderTypeAllListGeneral ? all : ofRecord, bindings, row.get(),
                 [&](ReminderRecord& reminder) {
                   TrimText(u'B', reminder.DATE);
                   if (!ReminderPassesFilter(reminder, filter)) return;
                   ++passed;
                   if (!take) return;
                   CopyToField(reminder.farmName, farmName ? farmName : u"");
                   const auto owner = std::make_pair(reminder.TARGET, RecordId(reminder.AFID_XXX));
                   auto known = targetTexts.find(owner);
                   if (known == targetTexts.end()) {
                     CopyToField(reminder.targetText, ReminderTargetText(database, reminder).text);
                     known = targetTexts.emplace(owner, reminder.targetText).first;
                   }
                   CopyToField(reminder.targetText, known->second.c_str());
                   take(reminder);
                 });
  if (count) *count = passed;
  return result;
}

uint32_t ReminderListDateFlags() { return IsRegionalDateDisplay() == 1 ? uint32_t(kDateNumeric) : 0u; }

QString ReminderCellText(const ReminderRecord& reminder, int column, uint32_t dateFlags) {
  switch (column) {
    case kReminderColumnFarm: return QString::fromUtf16(reminder.farmName);
    case kReminderColumnType: return ReminderTypeWord(reminder.TARGET, reminder.FLAGS);
    case kReminderColumnTarget: return QString::fromUtf16(reminder.targetText);
    case kReminderColumnDate: {
      QString text = FormatStoredDate(QString::fromUtf16(reminder.DATE), dateFlags);
      if (reminder.TIME != 0) text += u' ' + Text(kTextAt) + u' ' + FormatTime(reminder.TIME);
      return text;
    }
    case kReminderColumnStatus:
      if (IsCompleted(reminder)) return Text(kTextCompleted);
      if (IsDue(reminder, 1)) return Text(kTextOverdue);
      if (IsDue(reminder, 0)) return Text(kTextDue);
      return {};
    case kReminderColumnTask: return QString::fromUtf16(reminder.TASK);
    case kReminderColumnPreNotify: return PreNotifyText(reminder);
    case kReminderColumnResult: return QString::fromUtf16(reminder.RESULT);
    default: return {};
  }
}

int CompareReminderRows(const ReminderRecord& first, const ReminderRecord& second, int column, int direction,
                        const ReminderTextCompare& compareTexts) {
  const auto texts = [&](int textColumn) {
    if (compareTexts) return compareTexts(first, second, textColumn);
    const uint32_t flags = ReminderListDateFlags();
    return Sign(ReminderCellText(first, textColumn, flags)
                    .compare(ReminderCellText(second, textColumn, flags), Qt::CaseInsensitive));
  };
  switch (column) {
    case -1: {
      const int byDate = CompareDateAndTime(first, second);
      return byDate != 0 ? byDate : texts(kReminderColumnFarm);
    }
    case kReminderColumnDate: return CompareDateAndTime(first, second) * direction;
    case kReminderColumnPreNotify:
      return Sign(ReminderLeadDays(first.FLAGS, static_cast<uint16_t>(first.REMINDER)) -
                  ReminderLeadDays(second.FLAGS, static_cast<uint16_t>(second.REMINDER))) *
             direction;
    default: return texts(column) * direction;
  }
}

bool ReminderMatchesFind(const char16_t* text, const ReminderRecord& reminder) {
  const std::u16string wanted = FindForm(text);
  return FindForm(reminder.TASK).find(wanted) != std::u16string::npos ||
         FindForm(reminder.RESULT).find(wanted) != std::u16string::npos;
}
