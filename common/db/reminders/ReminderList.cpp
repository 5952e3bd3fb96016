/*
 * Loads the reminders of one farm, filters them by status and turns them into the rows, cell
 * texts, order and find results that the lists use. LoadReminderList reads records through one
 * reused buffer, and LoadListedReminders turns each into a compact ListedReminder whose equal
 * texts are shared. The filter, the status cell and the due tests go through the same IsDue, so
 * they agree on what is due or overdue. ListedReminder::record makes a full record again from a
 * row.
 */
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
#include <string_view>
#include <memory>
#include <string>
#include <utility>

namespace {

// Find texts and the texts they are looked for in are compared on their first 511
// characters.
constexpr size_t kFindLength = 511;

bool IsCompleted(int32_t flags) { return (flags & kReminderCompleted) != 0; }

// The pre-notify count is stored signed but read as unsigned: a stored -1 counts as 65535. Mode 1
// asks whether the reminder is overdue, mode 0 whether it is due, which includes overdue.
bool IsDue(std::u16string_view date, int32_t time, int32_t flags, int16_t preNotify, int overdueMode) {
  return IsReminderDue(date, time, flags, static_cast<uint16_t>(preNotify), overdueMode) != 0;
}

// The view borrows the characters of the text, so it must not outlive the text or a change to it.
std::u16string_view View(const QString& text) { return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())}; }

bool IsDue(const ListedReminder& reminder, int overdueMode) {
  return IsDue(View(reminder.date), reminder.TIME, reminder.FLAGS, reminder.REMINDER, overdueMode);
}

QString PreNotifyText(const ListedReminder& reminder) {
  // A count of 0 means no pre-notify, whatever unit the flags hold, so it is tested before the
  // unit.
  if (reminder.REMINDER == 0) return Text(kTextNone);
  const int unit = PreNotifyUnitIndex(reminder.FLAGS);
  if (unit < 0) return Text(kTextUnknown);
  const PreNotifyUnitRow& row = kPreNotifyUnitRows[unit];
  return QString::number(static_cast<uint16_t>(reminder.REMINDER)) + u' ' + Text(row.text);
}

int Sign(int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

int CompareDateAndTime(const ListedReminder& first, const ListedReminder& second) {
  // The difference is taken in 64 bits and cut to its sign before it becomes an int, since
  // narrowing it directly could change its sign.
  const int byDate = Sign(int64_t(StoredDateSortKey(first.date, 0)) - StoredDateSortKey(second.date, 0));
  if (byDate != 0) return byDate;
  return Sign(int64_t(StoredTime24(first.TIME)) - int64_t(StoredTime24(second.TIME)));
}

// The text is cut before it is folded, so find text and searched text are both limited by their
// original length.
std::u16string FindForm(std::u16string_view view) { return FoldCaseForFind(view.substr(0, std::min(view.size(), kFindLength))); }

}  // namespace

// The result is an index into kReminderFilterRows and must follow that table's order; All, code 0,
// gives row 1 like an unknown code.
int InitialReminderFilterRow(int code) {
  switch (code) {
    case kReminderFilterDue: return 2;
    case kReminderFilterOverdue: return 3;
    case kReminderFilterCompleted: return 4;
    default: return 1;
  }
}

bool ReminderPassesFilter(const ReminderRecord& reminder, int filter) {
  const auto due = [&reminder](int overdueMode) {
    return IsDue(reminder.DATE, reminder.TIME, reminder.FLAGS, reminder.REMINDER, overdueMode);
  };
  // Completed wins over the date: a finished reminder is neither due nor overdue, however old its
  // date.
  const bool completed = IsCompleted(reminder.FLAGS);
  switch (filter) {
    case kReminderFilterActive: return !completed;
    case kReminderFilterDue: return !completed && due(0);
    case kReminderFilterOverdue: return !completed && due(1);
    case kReminderFilterCompleted: return completed;
    default: return true;
  }
}

// farmFile stays empty here, as a record does not carry it; a reader that knows the file sets it
// afterwards.
ListedReminder::ListedReminder(const ReminderRecord& reminder, TextPool* shared)
    : AFID_REM(reminder.AFID_REM),
      MODIFIED(reminder.MODIFIED),
      AFID_XXX(reminder.AFID_XXX),
      TARGET(reminder.TARGET),
      REMINDER(reminder.REMINDER),
      FLAGS(reminder.FLAGS),
      TIME(reminder.TIME),
      repeatCount(reminder.replication.repeatCount) {
  // Without a pool each text gets characters of its own, which suits a single row made from a
  // saved record.
  const auto text = [shared](QStringView field) { return shared ? shared->shared(field) : field.toString(); };
  task = text(reminder.TASK);
  date = text(reminder.DATE);
  result = text(reminder.RESULT);
  farmName = text(reminder.farmName);
  targetText = text(reminder.targetText);
  CopyToField(TIMESTAMP, reminder.TIMESTAMP);
}

ReminderRecord ListedReminder::record() const {
  // Fields the row does not keep come out as zero, and farmFile is not passed on, so a caller that
  // needs the file must take it from the row.
  ReminderRecord reminder{};
  reminder.AFID_REM = AFID_REM;
  reminder.MODIFIED = MODIFIED;
  reminder.AFID_XXX = AFID_XXX;
  reminder.TARGET = TARGET;
  reminder.REMINDER = REMINDER;
  reminder.FLAGS = FLAGS;
  reminder.TIME = TIME;
  reminder.replication.repeatCount = repeatCount;
  CopyToField(reminder.TIMESTAMP, TIMESTAMP);
  CopyToField(reminder.TASK, task);
  CopyToField(reminder.DATE, date);
  CopyToField(reminder.RESULT, result);
  CopyToField(reminder.farmName, farmName);
  CopyToField(reminder.targetText, targetText);
  return reminder;
}

int LoadReminderList(DbHandle database, RecordId key, int16_t target, int filter, const char16_t* farmName,
                     const std::function<void(const ReminderRecord&)>& take, int* count) {
  int passed = 0;
  const int t = kTableReminders;
  const Conditions all = {};
  const Conditions ofRecord = {IntCondition(TableOrdinal(t, u"TARGET"), kValueUInt16, static_cast<uint16_t>(target)),
                               UInt32Condition(TableOrdinal(t, u"AFID_XXX"), key)};
  // One buffer serves every row and is overwritten by the next, so take must copy what it wants to
  // keep.
  auto row = std::make_unique<ReminderRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  // Many reminders name the same record: its text is read once per load.
  std::map<std::pair<int16_t, RecordId>, std::u16string> targetTexts;
  const int result =
      ForEachRow(database, TableList, t, target == kReminderTypeAllListGeneral ? all : ofRecord, bindings, row.get(),
                 [&](ReminderRecord& reminder) {
                   // The trim comes before the filter because the due tests read DATE.
                   TrimText(u'B', reminder.DATE);
                   if (!ReminderPassesFilter(reminder, filter)) return;
                   ++passed;
                   // Counting alone stops here, which spares the target text reads.
                   if (!take) return;
                   CopyToField(reminder.farmName, farmName ? farmName : u"");
                   const auto owner = std::make_pair(reminder.TARGET, RecordId(reminder.AFID_XXX));
                   auto known = targetTexts.find(owner);
                   // The key is the pair of target kind and record, since the same number can
                   // occur under different kinds. Fifty reminders of one record cost one read of
                   // its text.
                   if (known == targetTexts.end()) {
                     // The text goes through the field first, so the remembered copy is already
                     // cut to the field's size and later rows get exactly the same text.
                     CopyToField(reminder.targetText, ReminderTargetText(database, reminder).text);
                     known = targetTexts.emplace(owner, reminder.targetText).first;
                   }
                   CopyToField(reminder.targetText, known->second.c_str());
                   take(reminder);
                 });
  // The count is set after a failure too and then covers only the rows that passed before it, so
  // the result must be checked first.
  if (count) *count = passed;
  return result;
}

int LoadListedReminders(DbHandle database, RecordId key, int16_t target, int filter, const char16_t* farmName,
                        const std::function<void(ListedReminder&&)>& take, int* count, TextPool* shared) {
  // The local pool ends with this call, but the rows may outlive it: a QString keeps its shared
  // characters alive by itself.
  TextPool own;
  TextPool* pool = shared ? shared : &own;
  return LoadReminderList(
      database, key, target, filter, farmName,
      [&](const ReminderRecord& reminder) { take(ListedReminder(reminder, pool)); }, count);
}

uint32_t ReminderListDateFlags() { return IsRegionalDateDisplay() == 1 ? uint32_t(kDateNumeric) : 0u; }

QString ReminderCellText(const ListedReminder& reminder, int column, uint32_t dateFlags) {
  switch (column) {
    case kReminderColumnFarm: return reminder.farmName;
    case kReminderColumnType: return ReminderTypeWord(reminder.TARGET, reminder.FLAGS);
    case kReminderColumnTarget: return reminder.targetText;
    case kReminderColumnDate: {
      QString text = FormatStoredDate(reminder.date, dateFlags);
      // A TIME of 0 stands for no time given, so the date is shown alone.
      if (reminder.TIME != 0) text += u' ' + Text(kTextAt) + u' ' + FormatTime(reminder.TIME);
      return text;
    }
    case kReminderColumnStatus:
      // The order matters: an overdue reminder also passes the due test, so Overdue is asked
      // before Due. A reminder that is none of the three has an empty status.
      if (IsCompleted(reminder.FLAGS)) return Text(kTextCompleted);
      if (IsDue(reminder, 1)) return Text(kTextOverdue);
      if (IsDue(reminder, 0)) return Text(kTextDue);
      return {};
    case kReminderColumnTask: return reminder.task;
    case kReminderColumnPreNotify: return PreNotifyText(reminder);
    case kReminderColumnResult: return reminder.result;
    default: return {};
  }
}

int CompareReminderRows(const ListedReminder& first, const ListedReminder& second, int column, int direction,
                        const ReminderTextCompare& compareTexts) {
  // Without compareTexts both cell texts are built and the date setting is read again at every
  // comparison, so a long sort does better with a comparer that keeps them.
  const auto texts = [&](int textColumn) {
    if (compareTexts) return compareTexts(first, second, textColumn);
    const uint32_t flags = ReminderListDateFlags();
    return Sign(ReminderCellText(first, textColumn, flags)
                    .compare(ReminderCellText(second, textColumn, flags), Qt::CaseInsensitive));
  };
  switch (column) {
    // The direction is ignored here, so the standing order stays earliest first; the farm decides
    // only between equal dates and times.
    case -1: {
      const int byDate = CompareDateAndTime(first, second);
      return byDate != 0 ? byDate : texts(kReminderColumnFarm);
    }
    case kReminderColumnDate: return CompareDateAndTime(first, second) * direction;
    case kReminderColumnPreNotify:
      // Lead times are compared in days, not by the number shown, so a small count of a long unit
      // can sort after a larger count of a short one.
      return Sign(ReminderLeadDays(first.FLAGS, static_cast<uint16_t>(first.REMINDER)) -
                  ReminderLeadDays(second.FLAGS, static_cast<uint16_t>(second.REMINDER))) *
             direction;
    default: return texts(column) * direction;
  }
}

bool ReminderMatchesFind(const char16_t* text, const ListedReminder& reminder) {
  // A null text is treated as empty, and an empty text is found in every row. A match that lies
  // beyond the first 511 characters of the task or result is not found.
  const std::u16string wanted = FindForm(text ? text : u"");
  return FindForm(View(reminder.task)).find(wanted) != std::u16string::npos ||
         FindForm(View(reminder.result)).find(wanted) != std::u16string::npos;
}
