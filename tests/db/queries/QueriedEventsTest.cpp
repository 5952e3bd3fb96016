// The events query reads its rows straight into the form the result list keeps; for
// every criterion, and whatever the stored texts hold, it must pass the rows the record
// path passes, in the same order, with the same values.
#include "db/queries/QueryCriteria.h"

#include "db/FarmFixture.h"
#include "db/FarmRows.h"

#include "core/texts/TextBuffer.h"
#include "support/LanguageCases.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// One passed row in a form that compares field by field. type comes from the EventTypeRecord
// handed over beside the event, so a row paired with the wrong type shows up as a difference.
struct EventRowValues {
  RecordId link, event, animal, type, location;
  QString date, endDate, comment, timestamp;
  bool operator==(const EventRowValues&) const = default;
};

// GoogleTest finds this by its name and argument type, and a failed comparison then lists readable
// rows instead of raw bytes.
void PrintTo(const EventRowValues& v, std::ostream* out) {
  *out << "link " << v.link << " event " << v.event << " animal " << v.animal << " type " << v.type << " location "
       << v.location << " date '" << v.date.toStdString() << "' end '" << v.endDate.toStdString() << "' comment '"
       << v.comment.toStdString() << "' stamp '" << v.timestamp.toStdString() << "'";
}

EventRowValues ValuesOf(const QueriedEvent& e, const EventTypeRecord& type) {
  return {e.eventXref.AFID_EVX, e.eventXref.AFID_EVT, e.eventXref.AFID_ANI, type.AFID_ETY, e.location,
          e.date,               e.endDate,            e.comment,            e.timestamp};
}

EventTypeRecord EventType(RecordId key) {
  EventTypeRecord type{};
  type.AFID_ETY = key;
  return type;
}

// FromRecords is the yardstick and Direct the path under test; both flatten their rows through
// ValuesOf, so two lists can be compared whole, order and repeated rows included.
class QueriedEventsTest : public FarmDbTest {
 protected:
  std::vector<EventRowValues> FromRecords(const QueryCriteria& c) {
    std::vector<EventRowValues> rows;
    // EXPECT, since an ASSERT returns without a value and does not compile in a function that
    // returns a vector.
    EXPECT_TRUE(ReadEventQueryRows(db_, c, [&](const EventXrefEventJoinRecord& row, const EventTypeRecord& type) {
      rows.push_back(ValuesOf(QueriedEventOf(row), type));
    }));
    return rows;
  }
  std::vector<EventRowValues> Direct(const QueryCriteria& c) {
    std::vector<EventRowValues> rows;
    EXPECT_EQ(ReadQueriedEvents(db_, c, [&](QueriedEvent&& e, const EventTypeRecord& type) {
                rows.push_back(ValuesOf(e, type));
              }),
              1);
    return rows;
  }
};

}  // namespace

TEST_F(QueriedEventsTest, PassWhatTheRecordPathPassesForEveryCriterionAndText) {
  const RecordId ewe = AddAnimal(db_, 1, u"Ewe");
  const RecordId ram = AddAnimal(db_, 1, u"Ram");
  // Texts as other programs or damaged files may leave them, in the four text columns.
  const std::string longComment = std::string(300, 'x') + " blue";
  // Each entry is the SET list of one UPDATE, raw SQL because the fixed fields of a record can
  // hold neither NULL nor an overlong text. %2 stands for the long comment, whose "blue" comes
  // after 300 letters and so lies past the 255 characters a comment keeps: a search in the raw
  // column would find it, one in the cut text does not.
  const char* updates[] = {
      "DATE = '  a20240105  ', COMMENT = '  Blue tag  ', TIMESTAMP = ' 20240105101010 ', AFID_ETY = 7",
      "DATE = 'a20231231', COMMENT = '%2', AFID_ETY = 7, AFID_LOC = 5",
      "DATE = 'a20240210', DATE2 = 'a20240301', COMMENT = 'Müller 牛 🐄 BLUE', AFID_ETY = 8",
      "DATE = 'a2024' || char(0) || '0105', COMMENT = 'before' || char(0) || 'blue', AFID_ETY = 7",
      "DATE = CAST(X'61C3' AS TEXT), COMMENT = CAST(X'41C328FF42' AS TEXT), TIMESTAMP = CAST(X'32C3' AS TEXT), AFID_ETY = 7",
      "DATE = NULL, DATE2 = NULL, COMMENT = NULL, TIMESTAMP = NULL, AFID_ETY = 7",
      "DATE = 'spring lambing', COMMENT = '%3🐄🐄', AFID_ETY = 9, AFID_LOC = 6",
      "DATE = 'a20240620', DATE2 = '   ', COMMENT = '   ', TIMESTAMP = '2023', AFID_ETY = 8, AFID_LOC = 4294967301",
      "DATE = '', COMMENT = 'red and blue', TIMESTAMP = '20231101000000', AFID_ETY = 7",
      "DATE = 'a20240105', COMMENT = ' 50% off_road ſheep ', AFID_ETY = 7",
      "DATE = 'a20240106', COMMENT = '50 of fır', AFID_ETY = 7",
      // Exact dates the engine keys without decoding them, and forms it leaves to the
      // decoding: a year 0000 sorts last, a date a digit short or long, a range.
      "DATE = 'a00000105', DATE2 = 'a20240101', AFID_ETY = 7",
      "DATE = 'a2024010', DATE2 = 'a202401019', AFID_ETY = 8",
      "DATE = 'e2023120120240110', DATE2 = 'a0000', AFID_ETY = 7",
      "DATE = 'a2O240105', DATE2 = 'A', AFID_ETY = 7",
  };
  std::vector<RecordId> events;
  for (size_t i = 0; i < std::size(updates); ++i) {
    const RecordId event = AddEvent(db_);
    events.push_back(event);
    // Odd entries go to the ram and even ones to the ewe; together with the second link of the
    // first event, the 15 entries make 16 rows before the orphan.
    LinkEvent(db_, event, i % 2 ? ram : ewe);
    if (i == 0) LinkEvent(db_, event, ram);  // one event of two animals: a row each
    QString sql = QStringLiteral("UPDATE dbEvent SET ") + QString::fromUtf8(updates[i]) +
                  QStringLiteral(" WHERE AFID_EVT = ") + QString::number(event);
    // %3 becomes 253 letters. The first cow after them takes two UTF-16 units and ends exactly at
    // the limit of 255, and the second lies beyond it.
    sql.replace(QStringLiteral("%2"), QString::fromStdString(longComment)).replace(QStringLiteral("%3"), QString(253, u'y'));
    Exec(sql.toUtf8().constData());
  }
  const RecordId orphan = AddEvent(db_, [](EventRecord& e) { e.AFID_ETY = 7; });  // linked to no animal still listed
  // No animal has the key 999, yet the event has to be passed: the count of events further down
  // includes it.
  LinkEvent(db_, orphan, 999);

  const auto date = [](DateCriterion& d, int32_t modifier, const char16_t* first, const char16_t* second = u"") {
    d.Modifier = modifier;
    CopyToField(d.Date1, first);
    CopyToField(d.Date2, second);
    d.IgnoreTime = 1;
  };
  // Words fill the slots from the first on; an empty list sets the modifier and leaves the
  // criterion without a word.
  const auto words = [](QueryCriteria& c, int32_t modifier, int32_t ignoreCase, std::initializer_list<const char16_t*> list) {
    c.TextModifier = modifier;
    c.TextIgnoreCase = ignoreCase;
    int n = 0;
    for (const char16_t* word : list) CopyToField(c.TextWords[n++], word);
  };
  struct Case {
    const char* name;
    std::function<void(QueryCriteria&)> set;
  };
  // A few cases are chosen for their traps. An empty type list is a criterion of its own, unlike a
  // list never set. "between dates" gives the later date first. Read as LIKE patterns, "50%" and
  // "f_r" would also match "50 of fır", which holds neither as plain text.
  const Case cases[] = {
      {"no criterion", [](QueryCriteria&) {}},
      {"two of the types", [](QueryCriteria& c) { c.EventTypeRecords = std::vector{EventType(7), EventType(9)}; }},
      {"no type", [](QueryCriteria& c) { c.EventTypeRecords = std::vector<EventTypeRecord>{}; }},
      {"on or after a date", [&](QueryCriteria& c) { date(c.DateTest, kDateModOnOrAfter, u"a20240101"); }},
      {"between dates", [&](QueryCriteria& c) { date(c.DateTest, kDateModBetween, u"a20240301", u"a20231201"); }},
      {"not on a date", [&](QueryCriteria& c) { date(c.DateTest, kDateModNotEqual, u"a20240105"); }},
      {"no date or free text only",
       [](QueryCriteria& c) {
         // No date is given, so the two flags alone choose the rows, such as the one with a NULL
         // date and the one dated "spring lambing".
         c.DateTest.NoDate = 1;
         c.DateTest.FreeForm = 1;
       }},
      {"end date", [&](QueryCriteria& c) { date(c.EndDateTest, kDateModBefore, u"a20250101"); }},
      {"end date or none",
       [&](QueryCriteria& c) {
         date(c.EndDateTest, kDateModEqual, u"a20240101");
         // Widens the test: events without an end date are let in beside the one that ends on
         // a20240101.
         c.EndDateTest.NoDate = 1;
       }},
      {"modified after", [&](QueryCriteria& c) { date(c.ModifiedTest, kDateModAfter, u"a20231231"); }},
      {"modified before", [&](QueryCriteria& c) { date(c.ModifiedTest, kDateModOnOrBefore, u"a20240105"); }},
      {"locations and none", [](QueryCriteria& c) { c.LocationKeys = std::vector<int32_t>{5, kNoLocationKey}; }},
      {"a location beyond 32 bits", [](QueryCriteria& c) { c.LocationKeys = std::vector<int32_t>{5}; }},
      {"exact comment", [&](QueryCriteria& c) { words(c, kTextExact, 0, {u"Blue tag"}); }},
      {"comment begins, any case", [&](QueryCriteria& c) { words(c, kTextBeginsWith, 1, {u"müller"}); }},
      {"comment contains any", [&](QueryCriteria& c) { words(c, kTextContainsAny, 1, {u"blue", u"🐄"}); }},
      {"comment contains all", [&](QueryCriteria& c) { words(c, kTextContainsAll, 0, {u"red", u"blue"}); }},
      {"comment does not contain", [&](QueryCriteria& c) { words(c, kTextDoesNotContain, 1, {u"BLUE"}); }},
      {"comment empty: does not contain nothing", [&](QueryCriteria& c) { words(c, kTextDoesNotContain, 0, {}); }},
      // Words with LIKE's wildcards, a letter whose upper case is ASCII, ASCII case
      // where case counts, the whole text exact in any case, a word in a broken text.
      {"comment with % and _", [&](QueryCriteria& c) { words(c, kTextContainsAny, 0, {u"50%", u"f_r"}); }},
      {"comment contains all, any case", [&](QueryCriteria& c) { words(c, kTextContainsAll, 1, {u"SHEEP", u"_R"}); }},
      {"comment contains a dotless i, any case", [&](QueryCriteria& c) { words(c, kTextContainsAny, 1, {u"FIR"}); }},
      {"comment contains, case counts", [&](QueryCriteria& c) { words(c, kTextContainsAll, 0, {u"Blue"}); }},
      {"comment exact, any case", [&](QueryCriteria& c) { words(c, kTextExact, 1, {u"müller 牛 🐄 blue"}); }},
      {"comment begins with a wildcard", [&](QueryCriteria& c) { words(c, kTextBeginsWith, 0, {u"50_"}); }},
      {"comment in a broken text", [&](QueryCriteria& c) { words(c, kTextContainsAny, 0, {u"B", u"(\uFFFD"}); }},
      {"comment contains a broken word only", [&](QueryCriteria& c) { words(c, kTextContainsAny, 0, {u"(\uFFFDB"}); }},
      {"all at once",
       [&](QueryCriteria& c) {
         // The criteria have to hold together. The event with the long comment fits by type and
         // location, but its "blue" lies past the cut.
         c.EventTypeRecords = std::vector{EventType(7), EventType(8)};
         date(c.DateTest, kDateModFromTo, u"a20231231", u"a20240620");
         c.LocationKeys = std::vector<int32_t>{5, 6, kNoLocationKey};
         words(c, kTextContainsAny, 1, {u"blue"});
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QueryCriteria criteria;
    test.set(criteria);
    const std::vector<EventRowValues> expected = FromRecords(criteria);
    EXPECT_EQ(Direct(criteria), expected);
    if (test.name != std::string("no criterion")) {
      // Two paths that both ignored a criterion would agree as well; each one therefore has to
      // drop at least one row.
      EXPECT_LT(expected.size(), FromRecords({}).size()) << "the criterion passed every row";
    }
  }

  // The texts came as the record path cuts and trims them: the dates and the comment
  // trimmed, the timestamp as stored, a text ended at its NUL and cut to its field.
  std::map<RecordId, QueriedEvent> byEvent;
  ASSERT_EQ(ReadQueriedEvents(db_, {}, [&](QueriedEvent&& e, const EventTypeRecord&) { byEvent[e.eventXref.AFID_EVT] = e; }), 1);
  // The map folds the first event's two rows into one entry, and the orphan adds one: 15 + 1 = 16.
  EXPECT_EQ(byEvent.size(), std::size(updates) + 1);
  EXPECT_EQ(byEvent[events[0]].date, QStringLiteral("a20240105"));
  EXPECT_EQ(byEvent[events[0]].comment, QStringLiteral("Blue tag"));
  // The field holds 14 characters; the leading blank takes one of them, so the last of the 14
  // digits is lost.
  EXPECT_EQ(byEvent[events[0]].timestamp, QStringLiteral(" 2024010510101"));  // kept, cut to its field
  EXPECT_EQ(byEvent[events[1]].comment, QString(255, u'x'));
  EXPECT_EQ(byEvent[events[2]].comment, QStringLiteral("Müller 牛 🐄 BLUE"));
  EXPECT_EQ(byEvent[events[3]].date, QStringLiteral("a2024"));
  EXPECT_EQ(byEvent[events[3]].comment, QStringLiteral("before"));
  // A NULL column reads as an empty text.
  EXPECT_TRUE(byEvent[events[5]].date.isEmpty());
  EXPECT_TRUE(byEvent[events[7]].comment.isEmpty());
  // 4294967301 is 2^32 + 5, and the location keeps the low 32 bits, 5.
  EXPECT_EQ(byEvent[events[7]].location, 5);
}

// A query's text, case ignored, finds the comments the user's language finds: the engine
// never drops one before the test that follows the language.
TEST_F(QueriedEventsTest, ACommentIsFoundAsTheUsersLanguageWritesItsCapitals) {
  const RecordId ewe = AddAnimal(db_, 1, u"Ewe");
  // Ties each event to the search it was stored for, by address in the shared table, so the
  // callback can tell its own row from those of other languages.
  std::map<RecordId, const LanguageCaseSearch*> byEvent;
  for (const LanguageCaseSearch& c : kLanguageCaseSearches) {
    const RecordId event = AddEvent(db_, [&](EventRecord& e) {
      e.AFID_ETY = 7;
      CopyToField(e.COMMENT, QStringLiteral("note ") + QString::fromUtf16(c.stored));
    });
    LinkEvent(db_, event, ewe);
    byEvent[event] = &c;
  }
  for (const LanguageCaseSearch& c : kLanguageCaseSearches) {
    // Has to stay alive through the reads below, as their comparison follows the language set at
    // that time.
    const ScopedRegionLanguage language(c.locale);
    for (const int32_t modifier : {kTextContainsAny, kTextContainsAll}) {
      SCOPED_TRACE(testing::Message() << c.locale << ": " << QString::fromUtf16(c.typed).toStdString() << " " << modifier);
      QueryCriteria criteria;
      criteria.TextModifier = modifier;
      criteria.TextIgnoreCase = 1;
      CopyToField(criteria.TextWords[0], c.typed);
      // Every comment stored by this test begins with "note", so this word always matches. Under
      // contains-all the result hangs on the typed word, which is c.found; under contains-any this
      // word is enough, hence true for each search.
      CopyToField(criteria.TextWords[1], u"note");
      bool found = false;
      EXPECT_EQ(ReadQueriedEvents(db_, criteria, [&](QueriedEvent&& e, const EventTypeRecord&) {
                  if (byEvent[e.eventXref.AFID_EVT] == &c) found = true;
                }),
                1);
      EXPECT_EQ(found, c.found || modifier == kTextContainsAny);
    }
  }
}
