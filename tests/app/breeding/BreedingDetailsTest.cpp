#include "app/events/EventsFixture.h"
#include "breeding/ACFMBreedingDetails.h"
#include "details/ACFMDetailNodes.h"

#include "core/BreedingVocabulary.h"
#include "core/Clock.h"
#include "db/RowAccess.h"
#include "ui/ListView.h"

#include <QDateTime>

#include <climits>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t kNine = 900001;   // 9:00
constexpr int32_t kEight = 800001;  // 8:00

// The details pane as the saves see it: the stored record in the first list's node,
// one second-list row per field pointing at one edited copy.
class BreedingDetailsTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    SetClockForTests(QDateTime(QDate(2020, 6, 1), QTime(12, 0)));
    details2_ = std::make_unique<RecordListView>();
  }
  void TearDown() override {
    details2_.reset();
    SetClockForTests(std::nullopt);
    EventsTest::TearDown();
  }

  template <class Record>
  ListNode NodeOf(int kind, const Record& stored, std::initializer_list<int32_t> fields) {
    ListNode node;
    node.kind = int16_t(kind);
    node.record = MakeRecordBlock(stored);
    auto edited = MakeRecordBlock(stored);
    for (int32_t field : fields) {
      ListNode row;
      row.kind = int16_t(kind);
      row.field = field;
      row.record = edited;
      InsertDetailRow(details2_.get(), INT_MAX, row);
    }
    return node;
  }
  template <class Record>
  Record& Edited() {
    return *DetailNodeAt(details2_.get(), 0)->recordAs<Record>();
  }
  // Reopens by remembering the row.
  ReopenDetailRow Reopen() {
    return [this](int row) -> QWidget* {
      reopened_.push_back(row);
      return nullptr;
    };
  }

  std::unique_ptr<RecordListView> details2_;
  std::vector<int> reopened_;
};

struct BreedingCase {
  const char* name;
  std::function<void(BreedingRecord&)> edit;
  int result;
  const char16_t* message;   // the box shown, empty for none
  const char16_t* storedFee;  // what the row holds afterwards
};

}  // namespace

TEST_F(BreedingDetailsTest, BreedingFieldsAreCheckedBeforeTheyAreWritten) {
  const BreedingCase cases[] = {
      {"date cleared", [](BreedingRecord& b) { b.DATE[0] = 0; }, 0,
       u"Error: Date must be a complete date with month, day and year only", u""},
      {"fee with a type", [](BreedingRecord& b) { SetText(b.FEE, u"12.5"), b.FEETYPE = 1; }, 1, u"", u"12.500"},
      {"fee of nought keeps its text", [](BreedingRecord& b) { SetText(b.FEE, u"0"), b.FEETYPE = 1; }, 1, u"", u"0"},
      {"fee with a letter", [](BreedingRecord& b) { SetText(b.FEE, u"1x"), b.FEETYPE = 1; }, 0,
       u"Error: Must be numeric", u""},
      {"fee too long once formatted", [](BreedingRecord& b) { SetText(b.FEE, u"1234567"), b.FEETYPE = 1; }, 0,
       u"Error: Must be numeric", u""},
      {"fee without a type", [](BreedingRecord& b) { SetText(b.FEE, u"5"); }, 0, u"Error: Missing information", u""},
      {"same day without times", [](BreedingRecord& b) { SetText(b.RMVDATE, u"a20200110"); }, 1, u"", u""},
      {"removed before the date on the same day",
       [](BreedingRecord& b) {
         SetText(b.RMVDATE, u"a20200110");
         b.TIME = kNine;
         b.RMVTIME = kEight;
       },
       0, u"Error: 'Bred Again' must be chronologically more recent than 'Bred'", u""},
  };
  for (const BreedingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordId key = Add<BreedingRecord>(kTableBreeding, [](BreedingRecord& b) {
      b.TYPE = 3;  // Hand: "Bred" and "Bred Again"
      SetText(b.DATE, u"a20200110");
    });
    auto stored = std::make_unique<BreedingRecord>();
    ASSERT_EQ(ReadRecordInto(db_, key, *stored, ReadBreeding), 1);
    details2_->records()->clear();
    ListNode node = NodeOf(kRowBreeding, *stored, {0x8, 0x10, 0x20, 0x40, 0x80, 0x100});
    c.edit(Edited<BreedingRecord>());
    const size_t boxes = ui.boxes().size();
    if (c.message[0]) ui.planAnswer(IDOK);
    EXPECT_EQ(SaveBreedingFromDetails(nullptr, db_, details2_.get(), node, Reopen()), c.result);
    if (c.message[0]) {
      ASSERT_EQ(ui.boxes().size(), boxes + 1);
      EXPECT_EQ(ui.boxes().back().text, QString::fromUtf16(c.message));
    } else {
      EXPECT_EQ(ui.boxes().size(), boxes);
    }
    const QString fee = StoredOne(QStringLiteral("SELECT TRIM(FEE) FROM dbBreeding WHERE AFID_BRD = %1").arg(key));
    EXPECT_EQ(fee, QString::fromUtf16(c.storedFee));
    if (c.result == 0) {
      EXPECT_EQ(reopened_.empty(), false) << "the refused field is reopened";
      EXPECT_EQ(StoredOne(QStringLiteral("SELECT TRIM(RMVDATE), TIME FROM dbBreeding WHERE AFID_BRD = %1").arg(key)),
                u"|0"_s);
    }
    reopened_.clear();
  }
}

TEST_F(BreedingDetailsTest, HeatsMustBeCompleteInOrderAndNotInTheFuture) {
  const RecordId dam = AddAnimal(u"Daisy");
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [](BreedingRecord&) {});
  const RecordId key = Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = breeding;
    r.AFID_ANI = dam;
    SetText(r.HEAT1, u"a20200101");
    SetText(r.HEAT2, u"a20200122");
    SetText(r.HEAT3, u"a20200212");
  });
  struct HeatCase {
    const char* name;
    std::function<void(BreedingXrefRecord&)> edit;
    const char16_t* message;
    int reopenedRow;  // rows: heats 1 to 5, conception, delivery
  };
  const HeatCase cases[] = {
      {"a heat emptied", [](BreedingXrefRecord& r) { r.HEAT2[0] = 0; },
       u"Error: Date must be a complete date with month, day and year only", 1},
      {"a note alone is saved", [](BreedingXrefRecord& r) { SetText(r.COMMENTS, u"noted"); },
       u"", -1},
      {"heats on the same day", [](BreedingXrefRecord& r) { SetText(r.HEAT2, u"a20200101"); },
       u"Error: '2nd Heat' must be chronologically more recent than '1st Heat'", 1},
      {"a 4th heat before the 3rd", [](BreedingXrefRecord& r) { SetText(r.HEAT4, u"a20200201"); },
       u"Error: '4th Heat' must be chronologically more recent than '3rd Heat'", 3},
      {"a 5th heat in the future",
       [](BreedingXrefRecord& r) {
         SetText(r.HEAT4, u"a20200301");
         SetText(r.HEAT5, u"a20200701");
       },
       u"Error: '5th Heat' may not be in the future.", 4},
  };
  for (const HeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto block = std::make_unique<BreedingResultBlock>();
    ASSERT_EQ(ReadRecordInto(db_, key, block->result, ReadBreedingXref), 1);
    details2_->records()->clear();
    ListNode node = NodeOf(kRowBreedingResult, *block, {0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x400, 0x8});
    c.edit(Edited<BreedingResultBlock>().result);
    const size_t boxes = ui.boxes().size();
    if (c.message[0]) ui.planAnswer(IDOK);
    const int saved = SaveBreedingXrefFromDetails(nullptr, db_, details2_.get(), node, Reopen());
    if (c.message[0]) {
      EXPECT_EQ(saved, 0);
      ASSERT_EQ(ui.boxes().size(), boxes + 1);
      EXPECT_EQ(ui.boxes().back().text, QString::fromUtf16(c.message));
      EXPECT_EQ(reopened_, std::vector<int>{c.reopenedRow});
    } else {
      EXPECT_EQ(saved, 1);
      EXPECT_EQ(ui.boxes().size(), boxes);
    }
    reopened_.clear();
  }
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT TRIM(HEAT2), TRIM(COMMENTS) FROM dbBreedingXref WHERE AFID_BRX = %1")
                          .arg(key)),
            u"a20200122|noted"_s)
      << "only the accepted edit was written";
}

TEST_F(BreedingDetailsTest, ADeliveredResultMovesItsBornEventsOrUnlinksItsOffspring) {
  const RecordId born = AddEventType(u"Born", 3);
  const RecordId dam = AddAnimal(u"Daisy");
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [](BreedingRecord& b) { SetText(b.DATE, u"a20190801"); });
  const RecordId key = Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = breeding;
    r.AFID_ANI = dam;
    r.TYPE = kResultDelivered;
    SetText(r.DLVDATE, u"a20200510");
  });
  const RecordId calf = AddAnimal(u"Calf", key);
  const RecordId event = AddEvent(born, u"a20200510");
  Link(event, calf);

  const auto save = [&](std::function<void(BreedingXrefRecord&)> edit) {
    auto block = std::make_unique<BreedingResultBlock>();
    EXPECT_EQ(ReadRecordInto(db_, key, block->result, ReadBreedingXref), 1);
    details2_->records()->clear();
    ListNode node = NodeOf(kRowBreedingResult, *block, {0x200, 0x8});
    edit(Edited<BreedingResultBlock>().result);
    return SaveBreedingXrefFromDetails(nullptr, db_, details2_.get(), node, Reopen());
  };

  EXPECT_EQ(save([](BreedingXrefRecord& r) { SetText(r.DLVDATE, u"a20200512"); }), 1);
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT TRIM(DATE) FROM dbEvent WHERE AFID_EVT = %1").arg(event)), u"a20200512"_s);

  Add<ReminderRecord>(kTableReminders, [&](ReminderRecord& r) {
    r.AFID_XXX = key;
    r.TARGET = 4;
    r.FLAGS = 0x40;
    SetText(r.DATE, u"a20200510");
  });
  ui.planAnswer(IDNO);
  EXPECT_EQ(save([](BreedingXrefRecord& r) { r.TYPE = kResultAborted; }), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(u"You have changed the type field"_s));
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT TYPE FROM dbBreedingXref WHERE AFID_BRX = %1").arg(key)), u"2"_s);

  ui.planAnswer(IDYES);
  EXPECT_EQ(save([](BreedingXrefRecord& r) { r.TYPE = kResultAborted; }), 1);
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT AFID_BRX FROM dbAnimals WHERE AFID_ANI = %1").arg(calf)), u"0"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbReminder"_s), u"0"_s) << "the result's reminders went";
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT TYPE FROM dbBreedingXref WHERE AFID_BRX = %1").arg(key)), u"4"_s);
}
