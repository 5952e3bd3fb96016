// The rules of species and breed values: day ranges, reminder lead times, inheritance
// and what a species change takes from the breeds.
#include "db/reference/SpeciesRules.h"

#include "core/texts/TextUtil.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Feeds typed texts, numbers and records held in memory to the species and breed rules, without
// opening a farm. The reminder tests expect both the problem found and the number to store, which
// is 0 whenever there is a problem. For a breed, a stored 0 also means that the species' value
// applies, so a typed 0 has to become kReminderNotApplicable to be told apart from it. The last
// test edits a copy of a species step by step and looks at the change bits and at what its breeds
// lose.
TEST(SpeciesRules, DayRangesAreCheckedInOrder) {
  struct Case {
    uint32_t minimum, average, maximum;
    RangeProblem problem;
  };
  // The limits count as inside: 30/30/30 passes, while 29 and 41 fall outside 30 to 40. An average
  // may stand alone, but a minimum or maximum needs the other two values.
  const Case cases[] = {
      {0, 0, 0, RangeProblem::None},
      {0, 12, 0, RangeProblem::None},  // an average alone
      {0, 5, 20, RangeProblem::MissingMinimum},
      {10, 12, 0, RangeProblem::MissingMaximum},
      {10, 0, 20, RangeProblem::MissingAverage},
      {30, 31, 29, RangeProblem::MinimumAboveMaximum},  // before the average is looked at
      {30, 29, 40, RangeProblem::AverageOutside},
      {30, 41, 40, RangeProblem::AverageOutside},
      {30, 30, 30, RangeProblem::None},
      {999, 999, 999, RangeProblem::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << "/" << c.average << "/" << c.maximum);
    EXPECT_EQ(CheckMinAvgMax(c.minimum, c.average, c.maximum), c.problem);
  }
  // Each value takes three decimal digits: 0, 12 and 0 give 0 * 1000000 + 12 * 1000 + 0 = 12000.
  // With 999 as the largest value, the packed number still fits 32 bits.
  EXPECT_EQ(PackDayRange(0, 12, 0), 12000);
  EXPECT_EQ(PackDayRange(999, 999, 999), 999999999);
}

TEST(SpeciesRules, SpeciesRemindersNeedDaysAndLabelTogether) {
  struct Case {
    const char16_t* days;
    const char16_t* label;
    ReminderProblem problem;
    uint16_t stored;
  };
  // An empty days text and a typed 0 differ: with a label, the first is missing days and the
  // second means not applicable. 65536 leaves 0 in 16 bits and so counts as a typed 0, whereas 366
  // is kept and refused.
  const Case cases[] = {
      {u"", u"", ReminderProblem::None, 0},
      {u"0", u"Dry off", ReminderProblem::None, kReminderNotApplicable},
      {u"1", u"Dry off", ReminderProblem::None, 1},
      {u"365", u"Dry off", ReminderProblem::None, 365},
      {u"366", u"Dry off", ReminderProblem::DaysOutOfRange, 0},
      {u"366", u"", ReminderProblem::DaysOutOfRange, 0},  // the days are looked at first
      {u"65536", u"Dry off", ReminderProblem::None, kReminderNotApplicable},  // kept in 16 bits
      {u"-1", u"Dry off", ReminderProblem::DaysOutOfRange, 0},
      {u"60", u"", ReminderProblem::MissingLabel, 0},
      {u"", u"Dry off", ReminderProblem::MissingDays, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << QString::fromUtf16(c.days).toStdString() << "/"
                                    << QString::fromUtf16(c.label).toStdString());
    const ReminderEntry entry = ReadSpeciesReminder(c.days, c.label);
    EXPECT_EQ(entry.problem, c.problem);
    EXPECT_EQ(entry.days, c.stored);
  }
}

TEST(SpeciesRules, BreedDaysEqualToTheSpeciesAreInherited) {
  struct Case {
    const char16_t* days;
    uint16_t species;
    ReminderProblem problem;
    uint16_t stored;
  };
  // The comparison uses the value to be stored, not the typed text: a typed 0 becomes
  // kReminderNotApplicable first, so it is inherited when the species has that value and kept when
  // the species has 60.
  const Case cases[] = {
      {u"45", 60, ReminderProblem::None, 45},
      {u"60", 60, ReminderProblem::None, 0},
      {u"0", 60, ReminderProblem::None, kReminderNotApplicable},
      {u"0", kReminderNotApplicable, ReminderProblem::None, 0},
      {u"", 60, ReminderProblem::MissingDays, 0},
      {u"366", 60, ReminderProblem::DaysOutOfRange, 0},
  };
  for (const Case& c : cases) {
    const ReminderEntry entry = ReadBreedReminder(c.days, c.species);
    EXPECT_EQ(entry.problem, c.problem);
    EXPECT_EQ(entry.days, c.stored);
  }
  // Packed ranges follow the same rule as a whole: 280/283/290 on both sides stores 0, while a
  // minimum of 279 alone makes the breed keep all three values.
  EXPECT_EQ(BreedOwnRange(280283290, 280283290), 0);
  EXPECT_EQ(BreedOwnRange(279283290, 280283290), 279283290);
}

// The days field takes the digits of every script: "15" in each is 15 days, never
// "not applicable".
TEST(SpeciesRules, ReminderDaysAreReadInTheDigitsOfEveryScript) {
  int scripts = 0;
  for (char32_t zero = 0x80; zero <= 0x10FFFF; ++zero) {
    // Only the zero of each script is kept. Unicode places a script's decimal digits in a row, so
    // zero + 1 and zero + 5 are its 1 and 5.
    if (QChar::category(zero) != QChar::Number_DecimalDigit || QChar::digitValue(zero) != 0) continue;
    ++scripts;
    const char32_t digits[] = {char32_t(zero + 1), char32_t(zero + 5)};
    // Some scripts lie above 0xFFFF, where each digit takes two UTF-16 units, so the digits are
    // converted from whole code points.
    const QString days = QString::fromUcs4(digits, 2);
    SCOPED_TRACE(days.toStdString());
    const std::u16string typed = days.toStdU16String();
    EXPECT_EQ(TypedDaysNumber(typed), 15);
    EXPECT_EQ(ReadSpeciesReminder(typed, u"Dry off").days, 15);
    // The species has 60 days, so 15 is the breed's own value and is not turned into the inherited
    // 0.
    EXPECT_EQ(ReadBreedReminder(typed, 60).days, 15);
  }
  EXPECT_GT(scripts, 30);  // the table of digits is there at all
}

TEST(SpeciesRules, ASpeciesChangeNamesWhatItsBreedsLose) {
  auto stored = std::make_unique<SpecieRecord>();
  CopyToField(stored->BRDREM1L, u"Dry off");
  stored->BRDREM1D = 60;
  CopyToField(stored->BRDREM2L, u"Scan");
  stored->BRDREM2D = 30;
  stored->GESTATION = 280283290;
  stored->HEAT = 18021024;
  auto edited = std::make_unique<SpecieRecord>(*stored);
  CopyToField(edited->BRDREM1L, u"DRY OFF");  // case only: no change
  BreedOverrideClears clears;
  EXPECT_EQ(SpecieChangeBits(*stored, *edited, &clears), 0);
  EXPECT_FALSE(clears.any());

  edited->HEAT = 0;
  edited->BRDREM2D = 0;
  // A zero first character empties the label, so the second reminder is removed whole, days and
  // text.
  edited->BRDREM2L[0] = 0;
  EXPECT_EQ(SpecieChangeBits(*stored, *edited, &clears), 0x100 | 0x400);
  EXPECT_FALSE(clears.gestation);
  EXPECT_TRUE(clears.heat);
  EXPECT_FALSE(clears.reminder[0]);
  EXPECT_TRUE(clears.reminder[1]);

  edited->GESTATION = 0;
  // Heat is back at its stored value, so the edit itself no longer takes it away; the missing
  // gestation has to.
  edited->HEAT = stored->HEAT;
  SpecieChangeBits(*stored, *edited, &clears);
  EXPECT_TRUE(clears.gestation);
  EXPECT_TRUE(clears.heat);  // a species without gestation has no heat either

  auto breed = std::make_unique<BreedRecord>();
  auto renamed = std::make_unique<BreedRecord>(*breed);
  CopyToField(renamed->NAME, u"angus");
  renamed->BRDREM5D = 3;
  // Both breeds start out blank, so the name and the fifth reminder's days are the only
  // differences, and no further bit may be set.
  EXPECT_EQ(BreedChangeBits(*breed, *renamed), 0x2 | 0x200);
}

}  // namespace
