// The rows of the events query, without its dialog.
#include "EventsFixture.h"

#include "events/ACFMEventQuery.h"

#include <algorithm>
#include <vector>

namespace {

// Run feeds one set of criteria to the filler and hands back the comments of the kept rows, which
// serve as short names for the events; the full rows stay in results_ for closer checks.
class EventQueryTest : public EventsTest {
 protected:
  // The comments of the kept rows, in the order kept.
  std::vector<QString> Run(const EventQueryTests& tests) {
    // A test may run several queries, so the rows of the one before have to go first.
    results_.clear();
    EXPECT_EQ(FillEventQueryResults(nullptr, db_, tests, [&](const EventQueryResult& r) { results_.push_back(r); }), 1);
    std::vector<QString> comments;
    for (const EventQueryResult& r : results_) comments.push_back(QString::fromUtf16(r.row.event.COMMENT));
    // Sorted, so an expected list is written in text order whatever order the rows came in;
    // results_ keeps the filler's order.
    std::sort(comments.begin(), comments.end());
    return comments;
  }
  RecordId AddCommented(RecordId type, const char16_t* comment, RecordId location = 0) {
    const RecordId event = AddEvent(type, [&](EventRecord& e) {
      SetText(e.DATE, u"a20230410");
      SetText(e.COMMENT, comment);
      e.AFID_LOC = location;
    });
    // Ties the event to cow_, which the test must have set beforehand, and answers the key of this
    // link, not that of the event.
    return Add<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& x) {
      x.AFID_EVT = event;
      x.AFID_ANI = cow_;
    });
  }
  static EventQueryTests Text(int mode, std::initializer_list<const char16_t*> words, bool ignoreCase = false) {
    EventQueryTests tests;
    tests.textMode = mode;
    tests.textIgnoreCase = ignoreCase;
    int i = 0;
    // Words fill the slots from 0 upward and the other slots stay as built. The list must not hold
    // more words than textWords has slots.
    for (const char16_t* word : words) SetText(tests.textWords[i++], word);
    return tests;
  }

  RecordId cow_ = 0;
  std::vector<EventQueryResult> results_;
};

TEST_F(EventQueryTest, CommentModes) {
  struct Case {
    int mode;
    std::initializer_list<const char16_t*> words;
    bool ignoreCase;
    const char16_t* comment;
    int passes;
  };
  // An empty word among others is passed over: x, empty, y against Lame answers 0, although any
  // text contains the empty one. With no word at all, each mode has its own answer, and an unknown
  // mode applies no test.
  const Case cases[] = {
      {kCommentExact, {u"Lame"}, false, u"Lame", 1},
      {kCommentExact, {u"lame"}, false, u"Lame", 0},
      {kCommentExact, {u"lame"}, true, u"Lame", 1},
      {kCommentExact, {}, false, u"", 1},  // no word: only an empty comment
      {kCommentExact, {}, false, u"Lame", 0},
      {kCommentBeginsWith, {u"La"}, false, u"Lame", 1},
      {kCommentBeginsWith, {u"me"}, false, u"Lame", 0},
      {kCommentBeginsWith, {}, false, u"Lame", 1},
      {kCommentContainsAny, {u"x", u"am"}, false, u"Lame", 1},
      {kCommentContainsAny, {u"x", u"", u"y"}, false, u"Lame", 0},
      {kCommentContainsAny, {}, false, u"Lame", 0},  // no word: nothing passes
      {kCommentDoesNotContain, {u"am"}, false, u"Lame", 0},
      {kCommentDoesNotContain, {u"AM"}, false, u"Lame", 1},
      {kCommentDoesNotContain, {u"AM"}, true, u"Lame", 0},
      {kCommentDoesNotContain, {}, false, u"", 0},  // no word: the comment must not be empty
      {kCommentDoesNotContain, {}, false, u"Lame", 1},
      {kCommentContainsAll, {u"La", u"", u"me"}, false, u"Lame", 1},
      {kCommentContainsAll, {u"La", u"x"}, false, u"Lame", 0},
      {1897, {u"x"}, false, u"Lame", 1},  // not a mode: no test
  };
  for (const Case& c : cases) {
    const EventQueryTests tests = Text(c.mode, c.words, c.ignoreCase);
    EXPECT_EQ(EventCommentPasses(c.comment, tests), c.passes)
        << c.mode << " " << QString::fromUtf16(c.comment).toStdString() << " " << c.words.size();
  }
}

TEST_F(EventQueryTest, RowsPassEveryCriterionInTurn) {
  cow_ = AddAnimal(u"Cow");
  const RecordId check = AddEventType(u"Check", 7);
  const RecordId dose = AddEventType(u"Dose", 8);
  const RecordId barn = AddLocation(u"Barn");
  AddCommented(check, u"in barn", barn);
  AddCommented(check, u"outside");
  AddCommented(dose, u"", barn);
  AddCommented(dose, u"no place");

  EXPECT_EQ(Run({}), (std::vector<QString>{"", "in barn", "no place", "outside"}));
  // Without a contact link of any event the rows hold none.
  for (const EventQueryResult& r : results_) EXPECT_EQ(r.contactLinks, nullptr);

  // The second, zeroed element ends the list of types, so only Dose is selected.
  EventTypeRecord types[2] = {};
  types[0].AFID_ETY = dose;
  EventQueryTests byType;
  byType.eventTypes = types;
  EXPECT_EQ(Run(byType), (std::vector<QString>{"", "no place"}));

  // Here -1 selects events without a location and 0 ends the list, so 0 cannot be used to mean no
  // location.
  const int32_t noLocation[] = {-1, 0};
  EventQueryTests unplaced;
  unplaced.locationKeys = noLocation;
  EXPECT_EQ(Run(unplaced), (std::vector<QString>{"no place", "outside"}));
  const int32_t inBarn[] = {static_cast<int32_t>(barn), 0};
  unplaced.locationKeys = inBarn;
  EXPECT_EQ(Run(unplaced), (std::vector<QString>{"", "in barn"}));

  EXPECT_EQ(Run(Text(kCommentExact, {})), std::vector<QString>{""});
  EXPECT_TRUE(Run(Text(kCommentContainsAny, {})).empty());

  // The date tests are the query's: the filler asks them for each event of the right
  // type and location.
  EventQueryTests dated = Text(kCommentContainsAny, {u"o"});
  dated.eventTypes = types;
  std::vector<QString> asked;
  // The word o accepts only "no place" and this test only the empty comment, so the two together
  // keep nothing, while asked shows that the date test saw both Dose events regardless of their
  // text.
  dated.dates = [&](const EventRecord& e) {
    asked.push_back(QString::fromUtf16(e.COMMENT));
    return QString::fromUtf16(e.COMMENT).isEmpty();
  };
  EXPECT_TRUE(Run(dated).empty());
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<QString>{"", "no place"}));
}

TEST_F(EventQueryTest, RowsShareTheEventsContactLinks) {
  cow_ = AddAnimal(u"Cow");
  const RecordId sale = AddEventType(u"Sale", 6);
  const RecordId first = AddCommented(sale, u"one");
  AddCommented(sale, u"two");
  const auto contact = [&](const char16_t* name) {
    return Add<ContactRecord>(kTableContacts, [&](ContactRecord& c) { SetText(c.NAME, name); });
  };
  const auto link = [&](RecordId record, int16_t target, RecordId person) {
    Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
      x.AFID_XXX = record;
      x.TARGET = target;
      x.TYPE = 4;
      x.AFID_CON = person;
    });
  };
  const RecordId buyer = contact(u"  J. Smith  ");
  link(first, 2, buyer);
  link(cow_, 1, contact(u"Owner"));  // an animal's link: not an event's

  ASSERT_EQ(Run({}).size(), 2u);
  ASSERT_NE(results_[0].contactLinks, nullptr);
  // One list serves both rows of the run: the second event was given no contact link and still
  // points to it, so a pointer that is set does not mean that the row's own event has a contact.
  EXPECT_EQ(results_[0].contactLinks, results_[1].contactLinks);
  // The next Run clears results_, so links is not used after it.
  const EventContactLinks& links = *results_[0].contactLinks;
  ASSERT_EQ(links.size(), 2u);  // the link and the zeroed end row
  EXPECT_EQ(links[0].contact.AFID_CON, buyer);
  // The blanks around the stored name are gone in the link's copy of the contact.
  EXPECT_EQ(QString::fromUtf16(links[0].contact.NAME), "J. Smith");
  EXPECT_EQ(links[1].contactXref.AFID_CNX, 0);

  // Nothing kept: the links are never read.
  EXPECT_TRUE(Run(Text(kCommentExact, {u"none"})).empty());
}

}  // namespace
