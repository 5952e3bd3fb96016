// The rules the breeding, animal and events clipboard saves check before anything is
// written: each refused input answers its field and the box's title and message.
#include "db/animals/AnimalRules.h"
#include "support/LanguageCases.h"
#include "core/quantities/DecimalAmount.h"
#include "db/breeding/BreedingRules.h"
#include "db/rows/ClipboardEntries.h"

#include "FarmRows.h"
#include "RuleAnswer.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/dates/Clock.h"

#include <QDateTime>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// These texts are spelled out here instead of being asked of the rules, so a changed wording fails
// the tables.
const QString kRuleMissing = u"Error: Missing information"_s;
const QString kRuleNumeric = u"Error: Must be numeric"_s;
const QString kRuleIncomplete = u"Error: Date must be a complete date with month, day and year only"_s;
// The date that has to be later is named first: Removed and Date give "Error: 'Removed' must be
// chronologically more recent than 'Date'".
QString ChronologyText(const char16_t* later, const char16_t* earlier) {
  return u"Error: '%1' must be chronologically more recent than '%2'"_s.arg(QString::fromUtf16(later),
                                                                           QString::fromUtf16(earlier));
}

constexpr int32_t RuleField(BreedingField field) { return static_cast<int32_t>(field); }
constexpr int32_t RuleField(AnimalField field) { return static_cast<int32_t>(field); }
constexpr int32_t RuleField(EventsClipboardField field) { return static_cast<int32_t>(field); }

// 1 June 2024 at noon, for the rules that refuse a date in the future.
class RulesOnAFixedDay : public ::testing::Test {
 protected:
  void SetUp() override { SetClockForTests(QDateTime(QDate(2024, 6, 1), QTime(12, 0))); }
  // Clears the fixed day, which would otherwise stay set for the tests that run after these.
  void TearDown() override { SetClockForTests(std::nullopt); }
};

}  // namespace

// Each case starts from one acceptable entry and changes it. An answer names only the first field
// at fault, so no sire and no dam together answer the sire. A fee and its type need each other: 12
// without a type is refused at the type, a type without a fee at the fee, and 0 counts as no fee.
// 1234567.5 is refused because three decimals make it 1234567.500, eleven characters.
TEST(BreedingSaveRules, TheDialogsEntryIsRefusedAtItsFirstWrongField) {
  using B = BreedingField;
  struct Case {
    const char* what;
    std::function<void(BreedingRecord&, BreedingEntry&)> change;
    RuleAnswer expected;
  } cases[] = {
      {"a complete entry", [](BreedingRecord&, BreedingEntry&) {}, {}},
      {"no sire", [](BreedingRecord& b, BreedingEntry&) { b.AFID_SIRE = 0; }, {RuleField(B::kSire), u"Sire"_s, kRuleMissing}},
      {"a fee that is no number", [](BreedingRecord&, BreedingEntry& e) { e.feeText = u"ten"_s; },
       {RuleField(B::kFee), u"Fee"_s, kRuleNumeric}},
      {"a fee without its type", [](BreedingRecord&, BreedingEntry& e) { e.feeText = u"12"_s; },
       {RuleField(B::kFeeType), u"Fee Type"_s, kRuleMissing}},
      {"a fee type without a fee", [](BreedingRecord&, BreedingEntry& e) { e.feeType = 1; },
       {RuleField(B::kFee), u"Fee"_s, kRuleMissing}},
      {"a fee of nought is no fee", [](BreedingRecord&, BreedingEntry& e) { e.feeText = u"0"_s, e.feeType = 1; },
       {RuleField(B::kFee), u"Fee"_s, kRuleMissing}},
      {"a fee too long with its decimals", [](BreedingRecord&, BreedingEntry& e) { e.feeText = u"1234567.5"_s, e.feeType = 1; },
       {RuleField(B::kFee), u"Fee"_s, kRuleNumeric}},
      {"no location", [](BreedingRecord&, BreedingEntry& e) { e.locationChosen = false; },
       {RuleField(B::kLocation), u"Location"_s, kRuleMissing}},
      {"a time without its date", [](BreedingRecord& b, BreedingEntry&) { b.DATE[0] = 0, b.TIME = 900001; },
       {RuleField(B::kDate), u"Date"_s, kRuleMissing}},
      {"a removal time without its date", [](BreedingRecord& b, BreedingEntry&) { b.RMVTIME = 900001; },
       {RuleField(B::kRemoved), u"Date"_s, kRuleMissing}},
      {"removed before the breeding", [](BreedingRecord& b, BreedingEntry&) { CopyToField(b.RMVDATE, u"a20231231"); },
       {RuleField(B::kRemoved), u"Date"_s, ChronologyText(u"Removed", u"Date")}},
      {"bred again before bred, in the type's words",
       [](BreedingRecord& b, BreedingEntry& e) { CopyToField(b.RMVDATE, u"a20231231"), e.typeDateLabels = 1; },
       {RuleField(B::kRemoved), u"Date"_s, ChronologyText(u"Bred Again", u"Bred")}},
      {"removed the same day without times", [](BreedingRecord& b, BreedingEntry&) { CopyToField(b.RMVDATE, u"a20240101"); }, {}},
      {"removed the same day at the same time",
       [](BreedingRecord& b, BreedingEntry&) { CopyToField(b.RMVDATE, u"a20240101"), b.TIME = b.RMVTIME = 900001; },
       {RuleField(B::kRemoved), u"Date"_s, ChronologyText(u"Removed", u"Date")}},
      {"no dam", [](BreedingRecord&, BreedingEntry& e) { e.damCount = 0; }, {RuleField(B::kDams), u"Dam"_s, kRuleMissing}},
      {"no sire and no dam: the sire comes first",
       [](BreedingRecord& b, BreedingEntry& e) { b.AFID_SIRE = 0, e.damCount = 0; },
       {RuleField(B::kSire), u"Sire"_s, kRuleMissing}},
  };
  for (const Case& c : cases) {
    auto breeding = std::make_unique<BreedingRecord>();
    breeding->AFID_SIRE = 7;
    // The removal cases are measured against this day: a20231231 is a day too early, a20240101
    // passes while no times are set, and with both times at 900001 it is refused because equal is
    // not later.
    CopyToField(breeding->DATE, u"a20240101");
    BreedingEntry entry;
    entry.locationChosen = true;
    entry.location = 3;
    entry.damCount = 1;
    // Comes after the defaults so that a case can take them away again, as the one with damCount 0
    // does.
    c.change(*breeding, entry);
    ExpectRuleAnswer(CheckBreedingEntry(*breeding, entry), c.expected, c.what);
  }
}

TEST(BreedingSaveRules, AnAcceptedEntryIsTakenIntoTheBreeding) {
  auto breeding = std::make_unique<BreedingRecord>();
  breeding->AFID_SIRE = 7;
  // The values go in by position, so a member moved within BreedingEntry changes what this test
  // sets; the expectations below show where 3, 12.5, 2, 4 and Calm have to arrive.
  BreedingEntry entry{true, 3, 0, u"12.5"_s, 2, true, 4, u"Calm"_s, 1};
  // The check also does the copying: on acceptance it writes the entry's values into the breeding,
  // so the expectations need no further call.
  ASSERT_FALSE(CheckBreedingEntry(*breeding, entry).has_value());
  EXPECT_EQ(breeding->TYPE, 3);
  // The fee is kept as text with three decimals, whatever number of them was typed.
  EXPECT_EQ(QString::fromUtf16(breeding->FEE), u"12.500"_s);
  EXPECT_EQ(breeding->FEETYPE, 2);
  EXPECT_EQ(breeding->LOCATION, 4);
  EXPECT_EQ(QString::fromUtf16(breeding->BEHAVIOR), u"Calm"_s);
}

// The dialog's fee and the details list's fee cell read a typed fee alike: a decimal
// comma, the digits of another script and the Arabic decimal separator give the same
// stored fee in both, never an empty one.
TEST(BreedingSaveRules, TheDialogAndTheFeeCellStoreATypedFeeAlike) {
  const ScopedRegionLanguage region("de_DE");  // a decimal comma
  // Each spelling is twelve and a half: western digits with a comma, Arabic-Indic and Persian
  // digits with U+066B, Devanagari digits with a comma. Under de_DE 12,500 is also 12.5, because
  // the comma is the decimal mark there and not a thousands mark.
  for (const char16_t* typed : {u"12,5", u"12,50", u"\u0661\u0662\u066B\u0665\u0660", u"\u06F1\u06F2\u066B\u06F5",
                                u"\u0967\u0968,\u096B", u"12,500"}) {
    const QString text = QString::fromUtf16(typed);
    SCOPED_TRACE(text.toStdString());
    auto breeding = std::make_unique<BreedingRecord>();
    breeding->AFID_SIRE = 7;
    BreedingEntry entry{true, 3, 0, text, 2, true, 4, QString(), 1};
    ASSERT_FALSE(CheckBreedingEntry(*breeding, entry).has_value());
    EXPECT_EQ(QString::fromUtf16(breeding->FEE), u"12.500"_s);
    EXPECT_EQ(breeding->FEETYPE, 2);
    // Room for ten characters and the terminator; the check rewrites the buffer in place with the
    // stored form.
    char16_t fee[11] = {};
    CopyToField(fee, typed);
    int16_t type = 2;
    ASSERT_FALSE(CheckBreedingFeeCell(fee, type, true).has_value());
    EXPECT_EQ(QString::fromUtf16(fee), u"12.500"_s);
  }
}

// A fee's marks are read as the region writes numbers: "1,234" in English is a thousand
// and more, never 1.234; a mark that could be read two ways is refused, saying how to
// type the fee, in the dialog and in the fee cell alike.
TEST(BreedingSaveRules, AFeesMarksAreReadAsTheRegionWritesNumbers) {
  // A grouping mark counts only where it sets off three digits. Under de_DE 1.234 is 1234.000,
  // while 1.5 and 1234.500 are refused, since the dot is no decimal mark there and does not group
  // the digits properly. en_US mirrors this with the comma: 1,234 is 1234.000, but 1,5 and 12,34
  // are refused.
  const struct {
    const char* locale;
    const char16_t* typed;
    const char16_t* stored;  // nullptr: refused
  } cases[] = {
      {"en_US", u"1,234", u"1234.000"},   {"en_US", u"1,234.5", u"1234.500"}, {"en_US", u"1,5", nullptr},
      {"en_US", u"12,34", nullptr},        {"en_US", u"1.234,5", nullptr},    {"de_DE", u"1.234,5", u"1234.500"},
      {"de_DE", u"1,5", u"1.500"},         {"de_DE", u"1.234", u"1234.000"},  {"de_DE", u"12.345,5", u"12345.500"},
      {"de_DE", u"1.5", nullptr},          {"de_DE", u"12.5", nullptr},       {"de_DE", u"1234.500", nullptr},
      {"vi_VN", u"1.234", u"1234.000"},    {"vi_VN", u"2.5", nullptr},        {"fr_FR", u"1 234,5", u"1234.500"},
      {"fr_FR", u"1,234.5", nullptr},      {"fr_FR", u"1.5", nullptr},        {"de_CH", u"1\u2019234.5", u"1234.500"},
      {"ar_EG", u"\u0661\u066C\u0662\u0663\u0664\u066B\u0665", u"1234.500"},
      {"ar_EG", u"1.5", u"1.500"},         {"ar_EG", u"1,5", nullptr},        {"th_TH", u"1,234.5", u"1234.500"},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so each case reads its fee under its own region alone.
    const ScopedRegionLanguage region(c.locale);
    SCOPED_TRACE(testing::Message() << c.locale << " " << QString::fromUtf16(c.typed).toStdString());
    auto breeding = std::make_unique<BreedingRecord>();
    breeding->AFID_SIRE = 7;
    BreedingEntry entry{true, 3, 0, QString::fromUtf16(c.typed), 2, true, 4, QString(), 1};
    const FieldCheck dialog = CheckBreedingEntry(*breeding, entry);
    char16_t fee[11] = {};
    CopyToField(fee, c.typed);
    int16_t type = 2;
    const FieldCheck cell = CheckBreedingFeeCell(fee, type, true);
    if (c.stored) {
      EXPECT_FALSE(dialog.has_value());
      EXPECT_EQ(QString::fromUtf16(breeding->FEE), QString::fromUtf16(c.stored));
      EXPECT_FALSE(cell.has_value());
      EXPECT_EQ(QString::fromUtf16(fee), QString::fromUtf16(c.stored));
    } else {
      // An ASSERT, because the messages below are read through both optionals.
      ASSERT_TRUE(dialog.has_value() && cell.has_value());
      EXPECT_EQ(dialog->message, UnclearAmountMessage());
      EXPECT_EQ(cell->message, UnclearAmountMessage());
      // A refused fee must leave the breeding's own FEE empty, not half converted.
      EXPECT_EQ(breeding->FEE[0], 0);
    }
  }
}

// Unlike the dialog, the cell refuses with 0x80 for the type and 0x100 for the fee, and it has its
// own message for an amount that is too large: 9999999 becomes 9999999.000, eleven characters
// where ten fit. An empty fee is accepted and sets the type from 1 to 0, so no type is left
// without a fee.
TEST(BreedingSaveRules, AFeeCellNeedsANumberThatFitsAndItsType) {
  struct Case {
    const char* what;
    const char16_t* fee;
    int16_t type;
    RuleAnswer expected;
    const char16_t* stored;  // the fee kept, when accepted
    int16_t storedType;
  } cases[] = {
      {"a fee with its type", u"5", 1, {}, u"5.000", 1},
      {"no fee clears the type", u"", 1, {}, u"", 0},
      {"a fee without its type", u"5", 0, {0x80, u"Fee Type"_s, kRuleMissing}, nullptr, 0},
      {"no number", u"five", 1, {0x100, u"Fee"_s, kRuleNumeric}, nullptr, 0},
      {"too long with its decimals", u"9999999", 1, {0x100, u"Fee"_s, u"Error: The amount is too large for this field"_s},
       nullptr, 0},
  };
  for (const Case& c : cases) {
    char16_t fee[11] = {};
    CopyToField(fee, c.fee);
    int16_t type = c.type;
    ExpectRuleAnswer(CheckBreedingFeeCell(fee, type, true), c.expected, c.what);
    if (c.stored) {
      EXPECT_EQ(QString::fromUtf16(fee), QString::fromUtf16(c.stored)) << c.what;
      EXPECT_EQ(type, c.storedType) << c.what;
    }
  }
}

// The bits in changed say which cells were edited: 0x8 goes with DATE, 0x20 with RMVDATE, 0x28
// with both. Completeness is asked only of an edited date, so the range e2024010120240110 is
// refused with 0x8 and let through with 0; a range already stored does not block the row.
TEST_F(RulesOnAFixedDay, ABreedingsEditedDatesAreCompleteAndTheRemovalComesAfter) {
  struct Case {
    const char* what;
    const char16_t* date;
    const char16_t* removed;
    int32_t changed;
    int16_t type;
    RuleAnswer expected;
  } cases[] = {
      {"in order", u"a20240101", u"a20240105", 0x28, 0, {}},
      {"an edited date that is a range", u"e2024010120240110", u"", 0x8, 0, {0x8, u"Date"_s, kRuleIncomplete}},
      {"a range left as it was", u"e2024010120240110", u"", 0, 0, {}},
      {"an edited removal emptied", u"a20240101", u"", 0x20, 0, {0x20, u"Date"_s, kRuleIncomplete}},
      {"removed before", u"a20240105", u"a20240101", 0x20, 0, {0x20, u"Date"_s, ChronologyText(u"Removed", u"Date")}},
      {"bred again before, in the type's words", u"a20240105", u"a20240101", 0x20, 1,
       {0x20, u"Date"_s, ChronologyText(u"Bred Again", u"Bred")}},
  };
  for (const Case& c : cases) {
    auto breeding = std::make_unique<BreedingRecord>();
    // Type 1 changes only the wording, from Removed and Date to Bred Again and Bred; the field and
    // title stay the same.
    breeding->TYPE = c.type;
    CopyToField(breeding->DATE, c.date);
    CopyToField(breeding->RMVDATE, c.removed);
    ExpectRuleAnswer(CheckBreedingEdits(*breeding, c.changed), c.expected, c.what);
  }
}

// 0x1000 and 0x2000 stand for the first two heats, 0x400 for the conception and 0x8 for the
// delivery, together 0x3408. Some rules look at the row even when changed is 0: a fourth heat
// without a third is refused at 0x4000 under the third's title, and a time needs its date. When
// the first two heats are out of order the second is named, although the edit was to the first.
TEST_F(RulesOnAFixedDay, AResultsEditedDatesAreCompleteInOrderAndNotInTheFuture) {
  struct Case {
    const char* what;
    std::function<void(BreedingXrefRecord&)> fill;
    int32_t changed;
    RuleAnswer expected;
  } cases[] = {
      {"heats in order, delivered after conception",
       [](BreedingXrefRecord& r) {
         CopyToField(r.HEAT1, u"a20230701"), CopyToField(r.HEAT2, u"a20230722"), CopyToField(r.CONCPTNDATE, u"a20230801");
         CopyToField(r.DLVDATE, u"a20240510"), r.TYPE = kResultDelivered;
       },
       0x3408, {}},
      {"an edited heat that is no complete date", [](BreedingXrefRecord& r) { CopyToField(r.HEAT2, u"c2023"); }, 0x2000,
       {0x2000, u"Date"_s, kRuleIncomplete}},
      {"an edited heat left empty", [](BreedingXrefRecord&) {}, 0x1000, {0x1000, u"Date"_s, kRuleIncomplete}},
      {"the second heat before the first",
       [](BreedingXrefRecord& r) { CopyToField(r.HEAT1, u"a20230722"), CopyToField(r.HEAT2, u"a20230701"); }, 0x1000,
       {0x2000, u"2nd Heat"_s, ChronologyText(u"2nd Heat", u"1st Heat")}},
      {"a fourth heat without the third", [](BreedingXrefRecord& r) { CopyToField(r.HEAT4, u"a20230701"); }, 0,
       {0x4000, u"3rd Heat"_s, kRuleMissing}},
      {"a conception time without its date",
       [](BreedingXrefRecord& r) { r.CONCPTNTIME = 900001, r.TYPE = kResultConfirmed; }, 0,
       {0x400, u"Conception"_s, kRuleMissing}},
      {"a delivery time without its date",
       [](BreedingXrefRecord& r) { r.DLVTIME = 900001, r.TYPE = kResultDelivered; }, 0,
       {0x8, u"Delivered"_s, kRuleMissing}},
      {"delivered without a known conception",
       [](BreedingXrefRecord& r) { CopyToField(r.DLVDATE, u"a20240510"), r.TYPE = kResultDelivered; }, 0x8, {}},
      {"delivered before conception",
       [](BreedingXrefRecord& r) {
         // The two dates of the first case swapped, so their order is the reason for the refusal.
         CopyToField(r.CONCPTNDATE, u"a20240510"), CopyToField(r.DLVDATE, u"a20230801"), r.TYPE = kResultDelivered;
       },
       0x8, {0x8, u"Delivered"_s, ChronologyText(u"Delivered", u"Conception")}},
      {"delivered tomorrow",
       [](BreedingXrefRecord& r) {
         // The order is right here; the delivery is refused because 2 June is one day past the
         // fixture's 1 June.
         CopyToField(r.CONCPTNDATE, u"a20230801"), CopyToField(r.DLVDATE, u"a20240602"), r.TYPE = kResultDelivered;
       },
       0x8, {0x8, u"Delivered"_s, u"Error: 'Delivered' may not be in the future."_s}},
      {"the order of a type that keeps no delivery is not checked",
       [](BreedingXrefRecord& r) {
         // The swapped dates again, now with kResultConfirmed, for which the delivery is not
         // compared.
         CopyToField(r.CONCPTNDATE, u"a20240510"), CopyToField(r.DLVDATE, u"a20230801"), r.TYPE = kResultConfirmed;
       },
       0, {}},
  };
  for (const Case& c : cases) {
    auto result = std::make_unique<BreedingXrefRecord>();
    c.fill(*result);
    ExpectRuleAnswer(CheckBreedingResultEdits(*result, c.changed), c.expected, c.what);
  }
}

// The name is checked before species and category, and blanks alone count as no name. The number
// of categories is passed beside the record, and one is enough.
TEST(AnimalSaveRules, AnAnimalNeedsANameASpeciesAndACategory) {
  using A = AnimalField;
  const QString nameTitle = u"Name most commonly used for animal"_s;
  struct Case {
    const char* what;
    const char16_t* name;
    RecordId species;
    size_t categories;
    RuleAnswer expected;
  } cases[] = {
      {"a complete animal", u"Daisy", 1, 1, {}},
      {"no name", u"", 1, 1, {RuleField(A::kName), nameTitle, kRuleMissing}},
      {"a name of blanks", u"   ", 1, 1, {RuleField(A::kName), nameTitle, kRuleMissing}},
      {"no species", u"Daisy", 0, 1, {RuleField(A::kSpecie), u"Specie"_s, kRuleMissing}},
      {"no category", u"Daisy", 1, 0, {RuleField(A::kCategories), u"Categories"_s, u"At least one category must be checked"_s}},
      {"nothing: the name comes first", u"", 0, 0, {RuleField(A::kName), nameTitle, kRuleMissing}},
  };
  for (const Case& c : cases) {
    auto animal = std::make_unique<AnimalRecord>();
    CopyToField(animal->NAME, c.name);
    animal->AFID_SPE = c.species;
    ExpectRuleAnswer(CheckAnimalEntry(*animal, c.categories), c.expected, c.what);
  }
}

// A location of 0 is refused only when tracked is true, so the same entry passes where locations
// are not tracked. With everything missing the name is answered first.
TEST(EventsClipboardRules, AnEntryNeedsANameAStartDateAndWhereLocationsAreTrackedALocation) {
  using E = EventsClipboardField;
  struct Case {
    const char* what;
    const char16_t* name;
    const char16_t* start;
    RecordId location;
    bool tracked;
    RuleAnswer expected;
  } cases[] = {
      {"a complete entry", u"Spring shots", u"20240301", 4, true, {}},
      {"no location where none is tracked", u"Spring shots", u"20240301", 0, false, {}},
      {"no name", u"", u"20240301", 4, true, {RuleField(E::kName), u"Name"_s, kRuleMissing}},
      {"no start date", u"Spring shots", u"", 4, true, {RuleField(E::kStartDate), u"Start Date"_s, kRuleMissing}},
      {"no tracked location", u"Spring shots", u"20240301", 0, true, {RuleField(E::kLocation), u"Location"_s, kRuleMissing}},
      {"nothing: the name comes first", u"", u"", 0, true, {RuleField(E::kName), u"Name"_s, kRuleMissing}},
  };
  for (const Case& c : cases) {
    auto entry = std::make_unique<ClipboardEntryRecord>();
    CopyToField(entry->NAME, c.name);
    // This date has no leading letter, unlike the a20240101 form in the breeding tables.
    CopyToField(entry->DATE, c.start);
    entry->AFID_LOC = c.location;
    ExpectRuleAnswer(CheckEventsClipboardEntry({*entry, c.tracked}), c.expected, c.what);
  }
}
