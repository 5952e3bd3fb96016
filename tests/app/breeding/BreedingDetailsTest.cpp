// Breeding results edited in place in the second details list: the date checks and the
// save with its born-event moves, unlinks and reminders.
#include "core/texts/TextUtil.h"
#include "app/details/DetailsFixture.h"

#include "breeding/BreedingDetailEdits.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/dates/Clock.h"
#include "support/UiScript.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Packs three day counts into one integer with three decimal digits for each of the lower two:
// Triple(280, 283, 290) gives 280283290. Average and maximum must stay below 1000, or they carry
// into the part above them, and a minimum above 2147 overflows the int32_t.
constexpr int32_t Triple(int minimum, int average, int maximum) { return minimum * 1000000 + average * 1000 + maximum; }
// As plain integers 205003 is smaller than 1400001, yet the date table below wants 14:00 to come
// before 2:05 PM. A time check that compared these packed values directly would fail there.
constexpr int32_t kEight = 800001, kNine = 900001, kTwoPm = 205003, kFourteen = 1400001;

// A cattle farm on 1 June 2024: a species with a gestation and one breeding reminder, a
// bull, a cow and a breeding of them.
class BreedingDetailsTest : public DetailsTest {
 protected:
  void SetUp() override {
    DetailsTest::SetUp();
    // A fatal failure in the base SetUp returns from that method only, so without this check the
    // inserts below would run on a fixture that was never set up.
    if (HasFatalFailure()) return;
    // The clock is fixed so that the tests do not depend on the day they run: a20240601 is today
    // and a20240602 is the first day in the future.
    SetClockForTests(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    species_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      CopyToField(s.NAME, u"Cattle");
      s.GESTATION = Triple(280, 283, 290);
      s.HEAT = Triple(18, 21, 24);
      s.BRDREM1D = 14;
      CopyToField(s.BRDREM1L, u"Move to calving pen");
    });
    const RecordId bull = AddAnimal({.name = u"Bull", .species = species_, .gender = 1});
    cow_ = AddAnimal({.name = u"Daisy", .species = species_, .gender = 2});
    breeding_ = AddBreeding(bull, u"a20230801");
    barn_ = AddLocation(u"Barn");
    born_ = AddEventType(u"Born", 3);
  }
  void TearDown() override {
    // Drops the fixed clock again, so that a test run later in the same process does not inherit
    // it.
    SetClockForTests(std::nullopt);
    DetailsTest::TearDown();
  }

  // Shows the cow's first result in the details lists; its edited copy in Details 2.
  BreedingXrefRecord* Show() {
    // Rebuilds both lists and returns a pointer into the record carried by the Details 2 row, or
    // null when either list has no result row. The next call clears that list, so a pointer from
    // an earlier call must not be used after it.
    FillDetails1(cow_);
    // The save takes the Details 1 row as a mutable node, because it brings that row up to date
    // after a successful write, while the lookup hands it out as const.
    node_ = const_cast<ListNode*>(Details1Row(kRowBreedingResult));
    if (!node_) return nullptr;
    // Without this, a second call in one test would leave the earlier result rows in place, and
    // RowOfKind could find the old copy instead of the new one.
    details2_.records()->clear();
    FillDetails2List(context_, &details2_, node_);
    const ListNode* field = RowOfKind(details2_, kRowBreedingResult);
    return field ? &field->recordAs<BreedingResultBlock>()->result : nullptr;
  }
  // Gives 1 when the result was written and 0 when it was refused, declined or failed. It
  // dereferences node_, so Show must have succeeded first.
  int Save() { return SaveBreedingXrefFromDetails(&details2_, db_, &details2_, *node_); }
  // The field argument is a single bit that names a line of the result: the tests use 0x1000,
  // 0x2000 and 0x8000 for the 1st, 2nd and 4th heat and 0x8 for the delivery.
  int Row(int32_t field) const { return FindDetailRow(&details2_, kRowBreedingResult, field); }
  // A calf born of the result, with its born event on `date` in the barn.
  RecordId AddCalf(const char16_t* name, RecordId result, const char16_t* date) {
    const RecordId calf = AddAnimal({.name = name, .species = species_, .breedingResult = result});
    LinkEvent(AddEvent(born_, date, barn_), calf);
    return calf;
  }
  // Joins the columns with '|', as in "2||a20240301|...". TIMESTAMP is among them, so even a save
  // that rewrote the same values under a new stamp would show up as a difference.
  QString StoredResult(RecordId result) {
    return QueryOne(("SELECT TYPE, TRIM(CONCPTNDATE), TRIM(DLVDATE), LOCATION, TRIM(HEAT1), TRIM(HEAT4), TIMESTAMP "
                     "FROM dbBreedingXref WHERE AFID_BRX = " + std::to_string(result)).c_str());
  }

  RecordId species_ = 0, cow_ = 0, breeding_ = 0, barn_ = 0, born_ = 0;
  // Set by Show and null before it; it stays owned by the Details 1 list.
  ListNode* node_ = nullptr;
};

}  // namespace

TEST_F(BreedingDetailsTest, DatesMustComeInOrderAndNotInTheFuture) {
  // The result is stored only so that the details list has heat rows to select. The dates under
  // test are passed to the check directly and never come from this record.
  AddResult(breeding_, cow_, kResultUnconfirmed);
  ASSERT_NE(Show(), nullptr);
  const int first = Row(0x1000), second = Row(0x2000);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const QString order = u"Error: '2nd Heat' must be chronologically more recent than '1st Heat'"_s;
  // Each case feeds one pair of dates and times to the check. The range e2024010120240110 runs
  // from 1 to 10 January but counts as 1 January, so 5 January is accepted as later although it
  // lies inside the range. Equal dates are decided by their times, and without times, or with
  // equal ones, the later date is refused.
  struct Case {
    const char* what;
    const char16_t* earlier;
    int32_t earlierTime;
    const char16_t* later;
    int32_t laterTime;
    int row;  // the row reopened, -1 when in order
    QString title, text;
  } cases[] = {
      {"no later date", u"a20240101", 0, u"", 0, -1, {}, {}},
      {"in order", u"a20240101", 0, u"a20240122", 0, -1, {}, {}},
      {"later today", u"a20240101", 0, u"a20240601", 0, -1, {}, {}},
      {"a range counts from its first day", u"e2024010120240110", 0, u"a20240105", 0, -1, {}, {}},
      {"same day, earlier time", u"a20240101", kEight, u"a20240101", kNine, -1, {}, {}},
      {"2:05 PM after 14:00", u"a20240101", kFourteen, u"a20240101", kTwoPm, -1, {}, {}},
      {"no earlier date", u"", 0, u"a20240101", 0, first, u"1st Heat"_s, u"Error: Missing information"_s},
      {"same day without times", u"a20240101", 0, u"a20240101", 0, second, u"2nd Heat"_s, order},
      {"same day and time", u"a20240101", kNine, u"a20240101", kNine, second, u"2nd Heat"_s, order},
      {"same day, later time first", u"a20240101", kNine, u"a20240101", kEight, second, u"2nd Heat"_s, order},
      {"14:00 after 2:05 PM", u"a20240101", kTwoPm, u"a20240101", kFourteen, second, u"2nd Heat"_s, order},
      {"out of order", u"a20240122", 0, u"a20240101", 0, second, u"2nd Heat"_s, order},
      {"in the future", u"a20240101", 0, u"a20240602", 0, second, u"2nd Heat"_s,
       u"Error: '2nd Heat' may not be in the future."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiScript script;
    // Clears the selection left by the case before, so that the selected row checked at the end
    // can only come from this call.
    SelectListRow(&details2_, -1);
    // An answer is planned only where a box is expected; the cases that are in order then prove
    // that no box was shown at all.
    if (c.row >= 0) script.planAnswer(IDOK);
    const int inOrder = ValidateDateOrder(&details2_, &details2_, c.earlier, c.earlierTime, first, 10889, u"1st Heat",
                                          c.later, c.laterTime, second, 10890, u"2nd Heat");
    EXPECT_EQ(inOrder, c.row < 0 ? 1 : 0);
    if (c.row < 0) {
      EXPECT_TRUE(script.boxes().empty());
      continue;
    }
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].title, c.title);
    EXPECT_EQ(script.boxes()[0].text, c.text);
    EXPECT_EQ(GetSelectedListItem(&details2_), c.row) << "the offending row";
  }
}

TEST_F(BreedingDetailsTest, RefusedFieldsLeaveTheResultAsStored) {
  const RecordId result = AddResult(breeding_, cow_, kResultDelivered, u"a20230901", u"a20240301");
  // Heats 1 to 3 are stored 21 days apart and the 4th stays empty. That gives the table its
  // baseline: a 4th heat on 1 August falls before the 3rd on 12 August, and a delivery on 15
  // August before the conception on 1 September.
  Exec(("UPDATE dbBreedingXref SET HEAT1 = 'a20230701', HEAT2 = 'a20230722', HEAT3 = 'a20230812' WHERE AFID_BRX = " +
        std::to_string(result)).c_str());
  const QString stored = StoredResult(result);
  // Each edit breaks one rule on an otherwise acceptable result, so the box and the reopened row
  // can be traced to that field. In the last case the time 800001 stays without a date, which is
  // refused as missing information and not ignored.
  struct Case {
    const char* what;
    std::function<void(BreedingXrefRecord&)> edit;
    int32_t row;  // field of the row reopened
    QString title, text;
  } cases[] = {
      {"an emptied heat", [](BreedingXrefRecord& r) { r.HEAT1[0] = 0; }, 0x1000, u"Date"_s,
       u"Error: Date must be a complete date with month, day and year only"_s},
      {"a heat on a day the calendar has not", [](BreedingXrefRecord& r) { CopyToField(r.HEAT2, u"a20230230"); }, 0x2000,
       u"Date"_s, u"Error: Date must be a complete date with month, day and year only"_s},
      {"a 4th heat before the 3rd", [](BreedingXrefRecord& r) { CopyToField(r.HEAT4, u"a20230801"); }, 0x8000,
       u"4th Heat"_s, u"Error: '4th Heat' must be chronologically more recent than '3rd Heat'"_s},
      {"a delivery before the conception", [](BreedingXrefRecord& r) { CopyToField(r.DLVDATE, u"a20230815"); }, 0x8,
       u"Delivered"_s, u"Error: 'Delivered' must be chronologically more recent than 'Conception'"_s},
      {"a delivery time without its date",
       [](BreedingXrefRecord& r) {
         r.DLVDATE[0] = 0;
         r.DLVTIME = kEight;
       },
       0x8, u"Delivered"_s, u"Error: Missing information"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Shown anew for each case, so that the edit of the case before does not add a second refusal.
    BreedingXrefRecord* copy = Show();
    ASSERT_NE(copy, nullptr);
    c.edit(*copy);
    // A snapshot by value, because copy points at the live row: comparing copy with itself after
    // the save would prove nothing.
    const BreedingXrefRecord edited = *copy;
    UiScript script;
    script.planAnswer(IDOK);
    EXPECT_EQ(Save(), 0);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].title, c.title);
    EXPECT_EQ(script.boxes()[0].text, c.text);
    EXPECT_EQ(GetSelectedListItem(&details2_), Row(c.row));
    EXPECT_EQ(StoredResult(result), stored);
    EXPECT_EQ(QString::fromUtf16(copy->DLVDATE), QString::fromUtf16(edited.DLVDATE)) << "the edits stay pending";
  }

  // An emptied conception date is no refusal.
  BreedingXrefRecord* copy = Show();
  // The result starts with type 2 for delivered, then an empty conception and the unchanged
  // delivery, which is the expected "2||a20240301|".
  copy->CONCPTNDATE[0] = 0;
  EXPECT_EQ(Save(), 1);
  EXPECT_TRUE(StoredResult(result).startsWith(u"2||a20240301|"_s));
}

TEST_F(BreedingDetailsTest, ANewDeliveryDateAndLocationMoveTheOffspringsBornEvents) {
  const RecordId paddock = AddLocation(u"Paddock");
  const RecordId result = AddResult(breeding_, cow_, kResultDelivered, u"a20230901", u"a20240301");
  // The result starts in the barn like the born events of its calves, so both the date and the
  // place have to move: from 1 March in the barn to 5 March in the paddock.
  Exec(("UPDATE dbBreedingXref SET LOCATION = " + std::to_string(barn_) + " WHERE AFID_BRX = " +
        std::to_string(result)).c_str());
  AddCalf(u"Calf 1", result, u"a20240301");
  AddCalf(u"Calf 2", result, u"a20240301");
  BreedingXrefRecord* copy = Show();
  ASSERT_NE(copy, nullptr);
  CopyToField(copy->DLVDATE, u"a20240305");
  copy->LOCATION = paddock;
  copy->STILLBORN = 1;

  ASSERT_EQ(Save(), 1);
  EXPECT_EQ(QueryOne(("SELECT TRIM(DLVDATE), LOCATION, STILLBORN FROM dbBreedingXref WHERE AFID_BRX = " +
                      std::to_string(result)).c_str()),
            QString("a20240305|%1|1").arg(paddock));
  EXPECT_EQ(Query("SELECT TRIM(DATE), AFID_LOC FROM dbEvent ORDER BY AFID_EVT"),
            (std::vector<QString>(2, QString("a20240305|%1").arg(paddock))));
  EXPECT_EQ(QString::fromUtf16(node_->recordAs<BreedingResultBlock>()->result.DLVDATE), u"a20240305"_s)
      << "the Details-1 row shows what was written";
  // The type stays delivered, so moving the born events must not cost either calf its link to the
  // result.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbAnimals WHERE AFID_BRX <> 0"), "2");
}

TEST_F(BreedingDetailsTest, ATypeChangeUnlinksTheOffspringAndWritesTheRemindersOrNothingAtAll) {
  const RecordId result = AddResult(breeding_, cow_, kResultDelivered, u"a20240101", u"a20240520");
  const RecordId calf = AddCalf(u"Calf", result, u"a20240520");
  const QString stored = StoredResult(result);
  const auto linked = [&] {
    return QueryOne(("SELECT AFID_BRX FROM dbAnimals WHERE AFID_ANI = " + std::to_string(calf)).c_str()).toInt();
  };
  const auto reminders = [&] { return QueryOne("SELECT COUNT(*) FROM dbReminder").toInt(); };
  // Back to Confirmed: the delivery goes, the calf is unlinked and the due-date reminders come.
  const auto edit = [&] {
    BreedingXrefRecord* copy = Show();
    copy->TYPE = kResultConfirmed;
    copy->DLVDATE[0] = 0;
    return copy;
  };

  // First attempt: the question about the changed type is answered with No, which has to stop the
  // save before anything is written.
  edit();
  UiScript script;
  script.planAnswer(IDNO);
  EXPECT_EQ(Save(), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_TRUE(script.boxes()[0].text.startsWith(u"You have changed the type field"_s));
  EXPECT_EQ(StoredResult(result), stored);

  // A failed write of the result undoes the unlink and the reminders written before it.
  BreedingXrefRecord* copy = edit();
  // RAISE(ABORT) makes SQLite fail the update of the result with this text. Unless the whole save
  // is one transaction, the calf would stay unlinked and the reminders would remain.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON dbBreedingXref BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  script.planAnswer(IDYES);
  script.planAnswer(IDOK);
  EXPECT_EQ(Save(), 0);
  // The script keeps its boxes for the whole test: one from the declined save, then the question
  // and the error of this one, so the error is at index 2.
  ASSERT_EQ(script.boxes().size(), 3u);
  EXPECT_TRUE(script.boxes()[2].text.startsWith(u"Database error: "_s)) << script.boxes()[2].text.toStdString();
  EXPECT_TRUE(script.boxes()[2].text.contains(u"disk says no"_s)) << script.boxes()[2].text.toStdString();
  EXPECT_EQ(StoredResult(result), stored);
  EXPECT_EQ(linked(), result);
  EXPECT_EQ(reminders(), 0);
  EXPECT_EQ(copy->TYPE, kResultConfirmed) << "the edits stay pending";
  EXPECT_EQ(node_->recordAs<BreedingResultBlock>()->result.TYPE, kResultDelivered);

  // The same pending copy is saved again without another Show, which proves that a failed save can
  // simply be retried once its cause is gone.
  Exec("DROP TRIGGER refuse");
  script.planAnswer(IDYES);
  EXPECT_EQ(Save(), 1);
  // Type 1 is confirmed, the conception is kept and the delivery is empty.
  EXPECT_TRUE(StoredResult(result).startsWith(u"1|a20240101||"_s));
  EXPECT_EQ(linked(), 0);
  EXPECT_EQ(reminders(), 2) << "the due date and one breeding reminder";
  EXPECT_EQ(node_->recordAs<BreedingResultBlock>()->result.TYPE, kResultConfirmed);
}

// The unlink of the offspring is a step inside the result's save: its refusal is shown
// once, by the details list, and nothing of the save stays.
TEST_F(BreedingDetailsTest, ARefusedUnlinkInsideTheSaveShowsOneBoxAndWritesNothing) {
  const RecordId result = AddResult(breeding_, cow_, kResultDelivered, u"a20240101", u"a20240520");
  const RecordId calf = AddCalf(u"Calf", result, u"a20240520");
  const QString stored = StoredResult(result);
  BreedingXrefRecord* copy = Show();
  ASSERT_NE(copy, nullptr);
  copy->TYPE = kResultConfirmed;
  copy->DLVDATE[0] = 0;
  // Limited to updates of AFID_BRX, so that just the unlink fails, after the question has been
  // answered and inside the running save.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE OF AFID_BRX ON dbAnimals BEGIN SELECT RAISE(ABORT, 'calf held'); END");

  UiScript script;
  script.planAnswer(IDYES);
  script.planAnswer(IDOK);
  EXPECT_EQ(Save(), 0);
  ASSERT_EQ(script.boxes().size(), 2u) << "the question, then one error box";
  EXPECT_TRUE(script.boxes()[1].text.startsWith(u"Database error: "_s)) << script.boxes()[1].text.toStdString();
  EXPECT_TRUE(script.boxes()[1].text.contains(u"calf held"_s)) << script.boxes()[1].text.toStdString();
  EXPECT_EQ(StoredResult(result), stored);
  EXPECT_EQ(QueryOne(("SELECT AFID_BRX FROM dbAnimals WHERE AFID_ANI = " + std::to_string(calf)).c_str()).toInt(), result);
  // Zero reminders and an unchanged result show that the refusal of the inner step ended the whole
  // save, whatever had been written before it.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbReminder"), "0");
  EXPECT_EQ(node_->recordAs<BreedingResultBlock>()->result.TYPE, kResultDelivered);
}
