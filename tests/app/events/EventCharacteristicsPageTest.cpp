// The event editor's Characteristics page: the weight it stores and the weight history.
#include "core/texts/TextUtil.h"
#include "EventsFixture.h"

#include "events/EventCharacteristicsPage.h"

#include "core/quantities/Quantity.h"
#include "db/events/EventTypes.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListView.h"
#include "ui/quantities/WeightEntry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The page is built straight from an EventEditParams and driven through its controls, without the
// event editor around it. One test types weights and reads the number PageCheck puts into the
// event; the other stores weighings and reads the history list back as text. SetUp provides the
// animal and three event types, two of which carry the weight flag, and the history depends on
// that flag.
class EventCharacteristicsPageTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    animal_ = AddAnimal(u"Bess");
    weighing_ = AddEventType(u"Weighing", 0, kEventWeight);
    checkUp_ = AddEventType(u"Check-up", 0, kEventWeight);
    vaccination_ = AddEventType(u"Vaccination", 0);
  }
  RecordId Weighed(RecordId type, const char16_t* date, uint32_t weight, RecordId animal) {
    const RecordId event = AddEvent(type, [&](EventRecord& e) {
      CopyToField(e.DATE, date);
      e.WEIGHT = static_cast<int32_t>(weight);
    });
    Link(event, animal);
    return event;
  }
  // The event type is the weighing type whatever the event. The page is given a reference to the
  // result, so callers declare it before the page and it outlives the page. Key 0 serves for a new
  // event, and reading it must succeed too.
  std::unique_ptr<EventEditParams> Params(RecordId event) {
    auto params = std::make_unique<EventEditParams>();
    params->animal = animal_;
    EXPECT_TRUE(ReadRecordInto(db_, weighing_, params->eventType, &ReadEventType));
    EXPECT_TRUE(ReadRecordInto(db_, event, params->event, &ReadEvent));
    return params;
  }
  // Only columns 1 and 2 are joined; the first of them begins with the event type's name, which
  // the tests look for.
  static QStringList History(EventCharacteristicsPage& page) {
    QStringList rows;
    RecordListModel* model = page.history()->records();
    for (int row = 0; row < model->count(); ++row) rows << model->cellText(row, 1) + u'|' + model->cellText(row, 2);
    return rows;
  }
  static QLineEdit* Edit(EventCharacteristicsPage& page, int id) { return page.dialogLayout()->control<QLineEdit>(id); }

  RecordId animal_ = 0, weighing_ = 0, checkUp_ = 0, vaccination_ = 0;
};

TEST_F(EventCharacteristicsPageTest, TypedWeightsAreStoredInTheirUnitAndABodyScoreAsItsCode) {
  struct Case {
    int radio;
    const char* whole;
    const char* fraction;
    int32_t stored;
  };
  // The stored number is the weight in the small unit times 100, plus a unit number. 12 lb 5 oz is
  // 197 oz, giving 19700; 3.025 kg is 3025 g, giving 302501. The second edit is a decimal
  // fraction, so "25" means 250 g and gives 325001, while "025" means 25 g.
  const Case cases[] = {
      {kWeightPoundsOunces, "12", "5", 19700},
      {kWeightKilograms, "3", "025", 302501},
      {kWeightKilograms, "3", "25", 325001},
      {kWeightScoreFirst + 3, "", "", 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto params = Params(0);
    EventCharacteristicsPage page(*params, db_);
    // The unit is chosen before anything is typed, because it decides which pair of edits is used.
    // A click also emits clicked, which setChecked would not.
    page.dialogLayout()->control<QRadioButton>(c.radio)->click();
    const bool metric = c.radio == kWeightKilograms;
    // A body score has no number to type, so the radio button alone must produce the stored code.
    if (c.whole[0]) {
      Edit(page, metric ? kWeightKilogramsEdit : kWeightPounds)->setText(c.whole);
      Edit(page, metric ? kWeightGrams : kWeightOunces)->setText(c.fraction);
    }
    auto block = std::make_unique<EventPageBlock>();
    EXPECT_EQ(PageCheck(&page, *block), 1);
    EXPECT_EQ(block->event.WEIGHT, c.stored);
  }
}

TEST_F(EventCharacteristicsPageTest, TheHistoryListsTheAnimalsWeighingsAndCanHideEmptyOnes) {
  // The newest event is added first, so its place at index 2 shows that the list sorts by date.
  const RecordId current = Weighed(weighing_, u"a20240301", MakeQuantity(500, kUnitKilograms), animal_);
  // A quantity of 0 is what the check box treats as empty; the row is listed until the box is
  // checked.
  Weighed(checkUp_, u"a20240101", MakeQuantity(0, kUnitKilograms), animal_);
  Weighed(checkUp_, u"a20240201", 98, animal_);
  Weighed(vaccination_, u"a20240115", MakeQuantity(9, kUnitKilograms), animal_);  // not a weighing type
  Weighed(weighing_, u"a20240115", MakeQuantity(9, kUnitKilograms), AddAnimal(u"Other"));
  auto params = Params(current);
  EventCharacteristicsPage page(*params, db_);
  // The page opens with the event's own weight: 500 g is under a kilogram, so it appears whole in
  // the grams edit.
  EXPECT_EQ(page.weightEntry()->unit(), kUnitKilograms);
  EXPECT_EQ(Edit(page, kWeightGrams)->text(), "500");
  ASSERT_EQ(History(page).size(), 3);
  EXPECT_TRUE(History(page)[0].startsWith("Check-up|")) << "oldest first";
  EXPECT_TRUE(History(page)[2].startsWith("Weighing|"));
  EXPECT_EQ(GetSelectedListItem(page.history()), 2) << "the current event";
  page.resize(560, 460);
  page.show();
  Settle();
  SaveScreenshot(page, "event-characteristics-page");
  // Checking the box refills the history at once. Of the three rows only the zero weight goes; the
  // score and the current event remain.
  page.dialogLayout()->control<QCheckBox>(EventCharacteristicsPage::kHideEmpty)->setChecked(true);
  ASSERT_EQ(History(page).size(), 2) << "the body score stays";
  EXPECT_TRUE(History(page)[0].startsWith("Check-up|"));
}

}  // namespace
