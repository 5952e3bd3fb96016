// Repeating a reminder: the dates of the copies for every kind of rule, the description
// of a rule, and the copies written all together or not at all.
#include "db/FarmFixture.h"

#include "core/reminders/ReminderVocabulary.h"
#include "db/reminders/ReminderReplication.h"

#include <QStringList>

namespace {

// The meaning of dayValue and monthValue depends on the kind. Kind 1 steps by dayValue days. Kind
// 2 takes dayValue as a mask of weekdays (0x1 Sunday, 0x2 Monday, 0x10 Thursday) and steps by
// weeks. Kind 3 takes a day of the month and kind 4 an ordinal with a day mask, both stepping by
// monthValue months. Kinds 5 and 6 are their yearly forms, where monthValue names the month
// itself.
ReminderReplication Rule(int16_t kind, int16_t ordinal, int16_t dayValue, int16_t weeks, int16_t monthValue,
                         int16_t years, int16_t repeats) {
  return ReminderReplication{kind, ordinal, dayValue, weeks, monthValue, years, repeats};
}

// Completed and with a result on purpose, so that a copy which took over either of them would show
// in the stored row.
std::unique_ptr<ReminderRecord> Reminder(const char16_t* date, int32_t time, const ReminderReplication& rule) {
  auto reminder = std::make_unique<ReminderRecord>();
  reminder->TARGET = kReminderTypeGeneral;
  reminder->FLAGS = kReminderUnitDays | kReminderCompleted;
  reminder->REMINDER = 2;
  CopyToField(reminder->TASK, u"Trim hooves");
  CopyToField(reminder->RESULT, u"done");
  CopyToField(reminder->DATE, date);
  reminder->TIME = time;
  reminder->replication = rule;
  return reminder;
}

// Midnight is stored as 1 because 0 stands for a reminder without a time; the first daily case
// passes 0 and expects 1 in its copies.
constexpr int32_t kMidnight = 1;       // 00:00 as a stored time
constexpr int32_t kHalfPastOne = 130001;  // 01:30

class ReminderReplicationTest : public FarmDbTest {
 protected:
  // The copies as "DATE TIME", in the order they were written; the stored rows must agree.
  QStringList Copies(const ReminderRecord& reminder) {
    // The callback gathers the copies while the query reads them back by ascending key, so the
    // comparison checks the order of the inserts as well as their content. The checks are EXPECT
    // because a method that returns a value cannot use ASSERT.
    QStringList written;
    QString error;
    EXPECT_EQ(ReplicateReminder(db_, reminder, [&](const ReminderRecord& copy) {
      written << QString::fromUtf16(copy.DATE) + u' ' + QString::number(copy.TIME);
    }, &error), 1) << error.toStdString();
    EXPECT_EQ(Stored("SELECT DATE || ' ' || TIME FROM dbReminder ORDER BY AFID_REM"), written);
    return written;
  }
};

TEST_F(ReminderReplicationTest, EveryKindStepsFromTheCopyBefore) {
  struct Case {
    const char* name;
    const char16_t* date;
    int32_t time;
    ReminderReplication rule;
    QStringList copies;
  };
  const QString midnight = QString::number(kMidnight);
  const auto at = [](const char* date, int32_t time) { return QString(date) + ' ' + QString::number(time); };
  // Weekly repeats count weeks, not copies: two repeats of Monday and Thursday give four rows, and
  // the rest of the starting week is passed over (Wednesday January 6 goes to Monday 11, not
  // Thursday 7). Clamping does not carry over: day 31 gives February 28, then March 31 again.
  // Monthly rules begin in a later month even if the starting month still has a matching day, and
  // June 2, 2010 is the second weekday because June 1 was a Tuesday.
  const Case cases[] = {
      {"daily, no time gives 00:00", u"a20100130", 0, Rule(1, 0, 1, 0, 0, 0, 3),
       {at("a20100131", kMidnight), at("a20100201", kMidnight), at("a20100202", kMidnight)}},
      {"daily over a daylight-saving change keeps the time", u"a20100313", kHalfPastOne, Rule(1, 0, 1, 0, 0, 0, 2),
       {at("a20100314", kHalfPastOne), at("a20100315", kHalfPastOne)}},
      {"every 2 days over a year end", u"a20101230", kHalfPastOne, Rule(1, 0, 2, 0, 0, 0, 2),
       {at("a20110101", kHalfPastOne), at("a20110103", kHalfPastOne)}},
      {"weekly Monday and Thursday from a Wednesday", u"a20100106", 0, Rule(2, 0, 0x2 | 0x10, 1, 0, 0, 2),
       {at("a20100111", kMidnight), at("a20100114", kMidnight), at("a20100118", kMidnight),
        at("a20100121", kMidnight)}},
      {"every 2 weeks on Sunday over a year end", u"a20101229", 0, Rule(2, 0, 0x1, 2, 0, 0, 2),
       {at("a20110109", kMidnight), at("a20110123", kMidnight)}},
      {"monthly on day 31 clamps to the month", u"a20100115", 0, Rule(3, 0, 31, 0, 1, 0, 3),
       {at("a20100228", kMidnight), at("a20100331", kMidnight), at("a20100430", kMidnight)}},
      {"monthly on the last weekend day", u"a20100110", 0, Rule(4, 5, 0x200, 0, 1, 0, 1),
       {at("a20100228", kMidnight)}},
      {"monthly on the second weekday", u"a20100510", 0, Rule(4, 2, 0x100, 0, 1, 0, 1), {at("a20100602", kMidnight)}},
      {"monthly over a year end", u"a20101115", 0, Rule(3, 0, 15, 0, 2, 0, 1), {at("a20110115", kMidnight)}},
      {"yearly on February 29", u"a20110301", 0, Rule(5, 0, 29, 0, 2, 1, 2),
       {at("a20120229", kMidnight), at("a20130228", kMidnight)}},
      {"yearly on the fourth Thursday of November", u"a20101201", 0, Rule(6, 4, 0x10, 0, 11, 1, 2),
       {at("a20111124", kMidnight), at("a20121122", kMidnight)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies compares the whole table with what one call wrote, so rows of the previous case would
    // make it fail.
    Exec("DELETE FROM dbReminder");
    EXPECT_EQ(Copies(*Reminder(c.date, c.time, c.rule)), c.copies);
  }
}

TEST_F(ReminderReplicationTest, CopiesAreNeverCompletedAndKeepTheRest) {
  auto reminder = Reminder(u"a20100130", 0, Rule(1, 0, 1, 0, 0, 0, 2));
  reminder->AFID_XXX = 0;
  Copies(*reminder);
  // The expected FLAGS hold the unit bit alone, so the completed bit is gone, and RESULT is empty.
  // TARGET, TASK and the REMINDER count of 2 come over unchanged, and each copy is marked as a new
  // row.
  EXPECT_EQ(Stored("SELECT TARGET, FLAGS, TASK, trim(RESULT), REMINDER, MODIFIED FROM dbReminder"),
            QStringList(2, QString("0|%1|Trim hooves||2|%2").arg(kReminderUnitDays).arg(kNewRow)));
  // The caller's record is left as it was.
  EXPECT_EQ(QString::fromUtf16(reminder->DATE), "a20100130");
  EXPECT_NE(reminder->FLAGS & kReminderCompleted, 0);
}

TEST_F(ReminderReplicationTest, NoKindOrNoRepeatsWritesNothing) {
  // Kind 0, zero repeats and the unknown kind 7 are successes with nothing to do: Copies still
  // expects a return value of 1, with no callback and no row.
  for (const ReminderReplication& rule : {Rule(0, 0, 0, 0, 0, 0, 5), Rule(1, 0, 1, 0, 0, 0, 0), Rule(7, 0, 1, 0, 0, 0, 3)})
    EXPECT_TRUE(Copies(*Reminder(u"a20100130", 0, rule)).isEmpty());
}

TEST_F(ReminderReplicationTest, AllCopiesOrNone) {
  // The third copy cannot be written: neither are the first two.
  Exec("CREATE TRIGGER Refuse BEFORE INSERT ON dbReminder WHEN (SELECT count(*) FROM dbReminder) >= 2 "
       "BEGIN SELECT RAISE(ABORT, 'reminders full'); END");
  // Counts the callback's calls. It must stay 0 although two inserts succeed before the trigger
  // fires, so the callback may run only once the whole set is written; otherwise a caller would be
  // shown copies that have no row.
  int shown = 0;
  QString error;
  EXPECT_EQ(ReplicateReminder(db_, *Reminder(u"a20100130", 0, Rule(1, 0, 1, 0, 0, 0, 3)),
                              [&](const ReminderRecord&) { ++shown; }, &error),
            0);
  EXPECT_TRUE(error.contains("reminders full")) << error.toStdString();
  EXPECT_TRUE(error.contains("None of the copies")) << error.toStdString();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "0");
}

TEST_F(ReminderReplicationTest, RefusedWithoutAnExactDateOrPastTheYear9999) {
  const ReminderReplication daily = Rule(1, 0, 1, 0, 0, 0, 3);
  // An exact date is the letter a followed by eight digits. The list tries an empty text, another
  // first letter, a date cut after the month, free text and a lone capital A.
  for (const char16_t* date : {u"", u"b20100130", u"a201001", u"0next spring", u"A"}) {
    QString error;
    EXPECT_EQ(ReplicateReminder(db_, *Reminder(date, 0, daily), {}, &error), 0);
    EXPECT_TRUE(error.contains("exact date")) << error.toStdString();
  }
  QString error;
  // Steps of 99 years from 2010 reach 9930 with the 80th copy, and the 81st would fall in 10029.
  // The call is refused as a whole, so the 80 copies that would still fit are not kept either.
  EXPECT_EQ(ReplicateReminder(db_, *Reminder(u"a20100130", 0, Rule(5, 0, 1, 0, 1, 99, 999)), {}, &error), 0);
  EXPECT_TRUE(error.contains("9999")) << error.toStdString();
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "0");
}

TEST(ReminderReplicationText, DescribesEachKind) {
  // Kind 0 reads "None" whatever its repeats. In the monthly mask 0x4 | 0x100 the named day wins
  // over the weekday bit, giving Tuesday. Values out of range (ordinal 9, month 13, an empty mask)
  // leave their names blank but keep the words and spaces around them.
  const std::pair<ReminderReplication, const char*> cases[] = {
      {Rule(0, 0, 0, 0, 0, 0, 4), "None"},
      {Rule(1, 0, 3, 0, 0, 0, 3), "Every 3 day(s), Repeats 3 Times"},
      {Rule(2, 0, 0x2 | 0x10, 2, 0, 0, 5), "Every 2 week(s) on Monday, Thursday, Repeats 5 Times"},
      {Rule(3, 0, 31, 0, 1, 0, 3), "Every 1 month(s) On day 31, Repeats 3 Times"},
      {Rule(4, 5, 0x200, 0, 1, 0, 1), "Every 1 month(s) On the Last Weekend day, Repeats 1 Times"},
      {Rule(4, 1, 0x4 | 0x100, 0, 2, 0, 1), "Every 2 month(s) On the First Tuesday, Repeats 1 Times"},
      {Rule(5, 0, 29, 0, 2, 1, 2), "Every 1 year(s) On February 29, Repeats 2 Times"},
      {Rule(6, 4, 0x10, 0, 11, 1, 2), "Every 1 year(s) On the Fourth Thursday of November, Repeats 2 Times"},
      {Rule(6, 9, 0, 0, 13, 1, 2), "Every 1 year(s) On the   of , Repeats 2 Times"},
  };
  for (const auto& [rule, text] : cases) EXPECT_EQ(FormatReminderReplication(rule), QString(text));
}

}  // namespace
