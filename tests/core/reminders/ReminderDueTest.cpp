// When a reminder is due or overdue, and the words that name its kind.
#include "core/dates/Clock.h"
#include "core/reminders/ReminderVocabulary.h"

#include <gtest/gtest.h>

namespace {

class ReminderDue : public testing::Test {
 protected:
  void TearDown() override { SetClockForTests(std::nullopt); }
  static void Now(int year, int month, int day, QTime time = QTime(12, 0)) {
    SetClockForTests(QDateTime(QDate(year, month, day), time));
  }
};

constexpr int32_t kDays = kReminderUnitDays, kWeeks = kReminderUnitWeeks, kMonths = kReminderUnitMonths,
                  kYears = kReminderUnitYears;

TEST_F(ReminderDue, DueAndOverdueByDateLeadTimeAndUnit) {
  Now(2024, 3, 10);
  struct Case {
    const char16_t* date;
    int32_t flags;
    uint16_t count;
    int due;
    int overdue;
  };
  const Case cases[] = {
      {u"a20240320", kWeeks, 2, 1, 0},       // 2 weeks ahead of a date 10 days away
      {u"a20240410", kMonths, 1, 0, 0},      // a month counts 30 days: 31 days away is not due
      {u"a20240409", kMonths, 1, 1, 0},      // 30 days away is
      {u"a20250309", kYears, 1, 1, 0},       // a year counts 365 days
      {u"a20240315", kDays, 4, 0, 0},        // lead time ends tomorrow
      {u"a20240314", kDays, 4, 1, 0},        // lead time began at today's 00:00
      {u"a20240310", kYears | kReminderCompleted, 0, 1, 1},  // the completed bit plays no part
      {u"a20240310", 0, 5, 1, 1},            // no unit: due once the day has begun
      {u"a20240311", 0, 5, 0, 0},            // ... not the day before
      {u"a20240301", kDays, 0, 1, 1},        // past dates are due and overdue
      {u"a20240300", kDays, 0, 1, 1},        // a missing day counts as the 1st
      {u"e2024031120240320", kDays, 0, 0, 0},  // a range counts from its first date
      {u"c20240309", kDays, 0, 1, 1},        // any dated qualifier
      {u"", kDays, 30, 0, 0},
      {u"0next spring", kDays, 30, 0, 0},
      {u"A", kDays, 30, 0, 0},
      {u"B20240101", kDays, 30, 0, 0},
      {u"a00000101", kDays, 30, 0, 0},        // no year
      {u"a20240001", kDays, 30, 0, 0},        // no month
  };
  for (const Case& c : cases) {
    const QString date = QString::fromUtf16(c.date);
    EXPECT_EQ(IsReminderDue(c.date, 0, c.flags, c.count, 0), c.due) << date.toStdString();
    EXPECT_EQ(IsReminderDue(c.date, 0, c.flags, c.count, 1), c.overdue) << date.toStdString();
  }
}

TEST_F(ReminderDue, ADayIsOverdueFromItsFirstMomentWhateverTheTime) {
  const int32_t tenInTheEvening = 22 * 100000 + 1;
  Now(2024, 3, 10, QTime(0, 0));
  EXPECT_EQ(IsReminderDue(u"a20240310", tenInTheEvening, kDays, 0, 1), 0);
  Now(2024, 3, 10, QTime(0, 0, 0, 1));
  EXPECT_EQ(IsReminderDue(u"a20240310", tenInTheEvening, kDays, 0, 1), 1);
  EXPECT_EQ(IsReminderDue(u"a20240311", 1, kDays, 0, 1), 0);
  // A lead time that reaches back over the change to summer time counts calendar days.
  Now(2024, 3, 25, QTime(0, 30));
  EXPECT_EQ(IsReminderDue(u"a20240401", 0, kWeeks, 1, 0), 1);
  Now(2024, 3, 24, QTime(23, 59));
  EXPECT_EQ(IsReminderDue(u"a20240401", 0, kWeeks, 1, 0), 0);
}

TEST(ReminderWords, EachTargetHasItsWordAndItsPreNotifyDefault) {
  struct Case {
    int16_t target;
    int32_t flags;
    const char* word;
    const char16_t* defaultValue;
  };
  const Case cases[] = {
      {kReminderTypeAnimal, 0, "Animal", u"ReminderAnimal"},
      {kReminderTypeEvent, kReminderNextPlanned, "Next Planned Procedure", u"ReminderEvtNpp"},
      {kReminderTypeEvent, 0, "Event", u""},
      {kReminderTypeBreeding, kReminderDueDate, "Breeding", u"ReminderBrxRem"},
      {kReminderTypeMedInventory, kReminderExpiry, "Medical Inventory", u"ReminderMinEx"},
      {kReminderTypeGeneral, 0, "General", u"ReminderGeneral"},
      {kReminderTypeAllListGeneral, 0, "General", u"ReminderGeneral"},
      {3, 0, "General", u"ReminderGeneral"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReminderTypeWord(c.target, c.flags), c.word) << c.target;
    EXPECT_EQ(QString::fromUtf16(ReminderDefaultValueName(c.target, c.flags)), QString::fromUtf16(c.defaultValue))
        << c.target;
  }
  EXPECT_EQ(PreNotifyUnitIndex(kReminderNextPlanned | kMonths), 2);
  EXPECT_EQ(PreNotifyUnitIndex(kDays | kWeeks), -1);
}

}  // namespace
