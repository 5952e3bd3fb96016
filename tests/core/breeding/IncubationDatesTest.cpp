/*
 * These tests cover egg incubation: the estimated hatch date, what each status offers, and the
 * checks that keep the lay date, method starts and end date in order. The estimate is tested first
 * as a bare date calculation and then as the dialog uses it, where a missing date comes with a
 * reason. The order checks return a date and a message: a bad date is replaced by the limit it
 * broke, a good one comes back with an empty message. They compare with today, so their fixture
 * fixes the clock.
 */
#include "core/dates/Clock.h"
#include "core/breeding/IncubationDates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three digits for each part: 19, 21, 23 becomes 19021023, and 0 stands for a part that is not
// given.
constexpr int32_t DayTriple(int minimum, int average, int maximum) { return minimum * 1000000 + average * 1000 + maximum; }

std::u16string Hatch(const char16_t* base, int32_t triple, int fullRange) {
  char16_t out[32];
  // The buffer is filled without any terminator, so the function has to write its own, even for an
  // empty result. Otherwise the returned string would read past the array.
  std::fill(std::begin(out), std::end(out), u'x');
  EstimatedHatchDate(base, triple, fullRange, out, 32);
  return out;
}

TEST(IncubationEstimate, HatchDatesFromABaseDateAndAPeriod) {
  struct Case {
    const char16_t* base;
    int32_t triple;
    int fullRange;
    const char16_t* expected;
  };
  // From 1 May, 19 and 23 days give 20 and 24 May, and the average of 21 gives 22 May. The full
  // range falls back to one exact date when only the average is known, but the average is not made
  // up from the other two.
  const Case cases[] = {
      {u"a20260501", DayTriple(19, 21, 23), 1, u"e2026052020260524"},  // the full range: between
      {u"a20260501", DayTriple(19, 21, 23), 0, u"a20260522"},          // the average only
      {u"a20260501", DayTriple(0, 21, 0), 1, u"a20260522"},            // no min or max: exact
      {u"a20260501", DayTriple(0, 21, 0), 0, u"a20260522"},
      {u"a20260501", DayTriple(19, 0, 23), 1, u"e2026052020260524"},
      {u"a20260501", DayTriple(19, 0, 23), 0, u""},  // no average: no estimate on the lay date itself
      {u"a20260501", 0, 1, u""},
      {u"", DayTriple(19, 21, 23), 1, u""},
      {u"a20261220", DayTriple(0, 21, 0), 1, u"a20270110"},  // into the next year
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hatch(c.base, c.triple, c.fullRange), std::u16string(c.expected))
        << std::string(QString::fromUtf16(c.base).toUtf8()) << " " << c.triple << " full " << c.fullRange;
}

TEST(IncubationEstimate, TheDialogCountsFromTheFirstMethodAndSaysWhyThereIsNone) {
  const int32_t period = DayTriple(19, 21, 23);
  EXPECT_EQ(DialogHatchEstimate(kIncubationFertile, "a20260501", "", period).date, "e2026052020260524");
  // Once a method has a start date, the days count from it and not from the lay date: 3 May + 19
  // is 22 May and + 23 is 26 May.
  EXPECT_EQ(DialogHatchEstimate(kIncubationUnconfirmed, "a20260501", "a20260503", period).date, "e2026052220260526");
  // Hatched still estimates; Stasis and Discarded do not.
  EXPECT_EQ(DialogHatchEstimate(kIncubationHatched, "a20260501", "", period).date, "e2026052020260524");
  // Each row must give no date and its own reason. The first two have a usable date and period, so
  // the status alone stops the estimate.
  const struct {
    int16_t status;
    const char* layDate;
    int32_t triple;
    const char* reason;
  } none[] = {
      {kIncubationStasis, "a20260501", period, "Not in the process of Incubation, no Estimated Hatch Date calculated."},
      {kIncubationDiscarded, "a20260501", period, "Egg has been discarded, no Estimated Hatch Date calculated."},
      {kIncubationFertile, "", period, "No Lay Date or Start Date available, no Estimated Hatch Date calculated"},
      {kIncubationFertile, "a20260501", 0, "Unable to calculate Estimated Hatch Date"},
  };
  for (const auto& c : none) {
    const HatchEstimate estimate = DialogHatchEstimate(c.status, c.layDate, "", c.triple);
    EXPECT_TRUE(estimate.date.isEmpty()) << c.reason;
    EXPECT_EQ(estimate.reason, c.reason);
  }
}

TEST(IncubationStatus, WhatEachStatusOffers) {
  EXPECT_EQ(IncubationStatusText(kIncubationFertile), "Fertile");
  EXPECT_TRUE(IncubationStatusText(7).isEmpty());
  // The plain codes are used here, so renumbering the statuses would break this test even if the
  // named constants moved with them.
  for (int16_t code : {0, 1, 2}) EXPECT_FALSE(IncubationEndDateShown(code));
  for (int16_t code : {3, 4}) EXPECT_TRUE(IncubationEndDateShown(code));

  using B = IncubationMethodButtons;
  const struct {
    int16_t status;
    // The row counts from 0, and -1 means that none is selected.
    int selected;
    // The number of methods decides whether the selected row is the last: row 0 of 2 is not, row 1
    // of 2 and row 0 of 1 are. For Fertile only the third flag depends on this.
    int rows;
    B expected;
  } cases[] = {
      {kIncubationStasis, 0, 2, {false, false, false}},
      {kIncubationUnconfirmed, -1, 2, {true, false, false}},
      {kIncubationFertile, 0, 2, {true, true, false}},  // only the last method may go
      {kIncubationFertile, 1, 2, {true, true, true}},
      {kIncubationFertile, 0, 1, {true, true, true}},
      {kIncubationHatched, 1, 2, {false, true, false}},
      {kIncubationDiscarded, -1, 2, {false, false, false}},
  };
  for (const auto& c : cases) {
    const B buttons = IncubationMethodButtonsFor(c.status, c.selected, c.rows);
    EXPECT_EQ(buttons, c.expected) << "status " << c.status << " row " << c.selected << " of " << c.rows;
  }
}

// Fixes today at 15 June 2026, so dates in the future can be tested with constant texts.
class DateChain : public testing::Test {
 protected:
  void SetUp() override { SetClockForTests(QDateTime(QDate(2026, 6, 15), QTime(10, 0))); }
  // The clock override lives outside the fixture, so it has to be taken back or it would carry
  // over into later tests.
  void TearDown() override { SetClockForTests(std::nullopt); }
};

TEST_F(DateChain, TheLayDateStaysBeforeTheMethodsTheEndAndToday) {
  // The arguments are the lay date, the first method start and the end date. An empty text means
  // that this limit does not apply.
  DateChainCheck check = CheckLayDate("a20260505", "a20260503", "");
  EXPECT_EQ(check.date, "a20260503");
  EXPECT_EQ(check.message, "Error: 'Lay Date' may not be newer than 'Start Date' (Set to 'Start Date')");
  check = CheckLayDate("a20260505", "", "a20260504");
  EXPECT_EQ(check.date, "a20260504");
  EXPECT_EQ(check.message, "Error: 'Lay Date' may not be newer than 'End Date' (Set to 'End Date')");
  // With no other date to compare, today is the only limit, so 1 July falls back to 15 June.
  check = CheckLayDate("a20260701", "", "");
  EXPECT_EQ(check.date, "a20260615");
  EXPECT_EQ(check.message, "Error: 'Lay Date' may not be in the future. (Set to current date)");
  // Equal dates pass.
  check = CheckLayDate("a20260503", "a20260503", "");
  EXPECT_EQ(check.date, "a20260503");
  EXPECT_TRUE(check.message.isEmpty());
}

TEST_F(DateChain, TheEndDateStaysAfterTheLastMethodOrTheLayDateAndNotInTheFuture) {
  // The arguments are the end date, the last method start and the lay date. An end on 2 May lies
  // after the lay date but before the method start of 10 May, so it is moved to 10 May.
  DateChainCheck check = CheckEndDate("a20260502", "a20260510", "a20260501");
  EXPECT_EQ(check.date, "a20260510");
  EXPECT_EQ(check.message,
            "Error: 'End Date' may not be newer than 'Last Method Start Date' (Set to 'Last Method Start Date')");
  // Without any method the lay date becomes the lower limit.
  check = CheckEndDate("a20260430", "", "a20260501");
  EXPECT_EQ(check.date, "a20260501");
  EXPECT_EQ(check.message, "Error: 'End Date' may not be newer than 'Lay Date' (Set to 'Lay Date')");
  check = CheckEndDate("a20260620", "a20260510", "");
  EXPECT_EQ(check.date, "a20260615");
  EXPECT_EQ(check.message, "Error: 'End Date' may not be in the future. (Set to current date)");
  EXPECT_TRUE(CheckEndDate("a20260612", "a20260510", "a20260501").message.isEmpty());
}

TEST_F(DateChain, AMethodStartStaysBetweenItsNeighbours) {
  // The last method: not after the end date, without one not in the future.
  DateChainCheck check = CheckMethodStart("a20260512", false, "a20260501", true, "", "", "a20260511");
  EXPECT_EQ(check.date, "a20260511");
  EXPECT_EQ(check.message, "Error: 'Start Date' may not be after 'End Date' (Set to 'End Date')");
  // Without an end date the last method is limited by today instead.
  check = CheckMethodStart("a20260620", false, "a20260501", true, "", "", "");
  EXPECT_EQ(check.date, "a20260615");
  EXPECT_EQ(check.message, "Error: 'Start Date' may not be in the future. (Set to current date)");
  // A middle method: not after the next start, not before the previous one.
  check = CheckMethodStart("a20260512", false, "a20260501", false, "a20260510", "", "");
  EXPECT_EQ(check.date, "a20260510");
  EXPECT_EQ(check.message, "Error: 'Start Date' may not be after 'Next Start Date' (Set to 'Next Start Date')");
  // 30 April is later than the lay date of 1 April, but a method that is not the first is held to
  // the previous start, so it moves to 1 May.
  check = CheckMethodStart("a20260430", false, "a20260501", false, "a20260510", "a20260401", "");
  EXPECT_EQ(check.date, "a20260501");
  EXPECT_EQ(check.message,
            "Error: 'Start Date' may not be newer than 'Previous Start Date' (Set to 'Previous Start Date')");
  // The first method: not before the lay date.
  check = CheckMethodStart("a20260428", true, "", false, "a20260510", "a20260501", "");
  EXPECT_EQ(check.date, "a20260501");
  EXPECT_EQ(check.message, "Error: 'Start Date' may not be newer than 'Lay Date' (Set to 'Lay Date')");
  check = CheckMethodStart("a20260505", true, "", false, "a20260510", "a20260501", "");
  EXPECT_EQ(check.date, "a20260505");
  EXPECT_TRUE(check.message.isEmpty());
}

}  // namespace
