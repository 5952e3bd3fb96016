/*
 * Walks the event links joined to their events, drops the pairs that fail the type, date, location
 * or comment test, and hands the others to a callback one at a time. Texts are trimmed before the
 * tests run, so the comment test sees the trimmed text. The contact links come from a second read,
 * started inside the first when a pair first passes, and later pairs share its result by pointer.
 * When no pair passes, that second read does not happen.
 */
#include "events/ACFMEventQuery.h"

#include "core/CaseFold.h"
#include "db/DbError.h"
#include "db/QueryIo.h"
#include "db/Schema.h"

#include <string>
#include <string_view>

namespace {

constexpr char16_t kModule[] = u"ACFMEvent";
constexpr int16_t kContactTargetEvent = 2;

std::u16string Comparable(const char16_t* text, bool ignoreCase) {
  std::u16string_view view(text);
  return ignoreCase ? FoldCase(view) : std::u16string(view);
}

bool TypePasses(const EventTypeRecord* types, RecordId type) {
  if (!types) return true;
  // A list that holds just its end record lets no type pass, unlike a null list, which lets every
  // type pass.
  for (const EventTypeRecord* t = types; t->AFID_ETY != 0; ++t)
    if (t->AFID_ETY == type) return true;
  return false;
}

bool LocationPasses(const int32_t* keys, RecordId location) {
  if (!keys) return true;
  // Since 0 ends the list it cannot be a key in it, so -1 matches an event without a location.
  // With the keys 7, -1, 0 the locations 7 and 0 pass and 8 fails.
  for (const int32_t* key = keys; *key != 0; ++key) {
    if (*key == location) return true;
    if (*key == -1 && location == 0) return true;
  }
  return false;
}

}  // namespace

int EventCommentPasses(const char16_t* comment, const EventQueryTests& tests) {
  const bool ignoreCase = tests.textIgnoreCase != 0;
  const std::u16string text = Comparable(comment, ignoreCase);
  std::u16string words[4];
  for (int i = 0; i < 4; ++i) words[i] = Comparable(tests.textWords[i], ignoreCase);
  const std::u16string& first = words[0];
  switch (tests.textMode) {
    case kCommentExact: return text == first;  // no word: the comment must be empty
    case kCommentBeginsWith: return text.starts_with(first);
    // Empty words are skipped, so without a single word this mode passes nothing, while the
    // contains-all mode passes everything.
    case kCommentContainsAny:
      for (const std::u16string& word : words)
        if (!word.empty() && text.find(word) != std::u16string::npos) return 1;
      return 0;
    case kCommentDoesNotContain:
      // Searching for an empty word succeeds at position 0, which would reject every comment;
      // without a word the test passes the comments that have text instead.
      if (first.empty()) return !text.empty();
      return text.find(first) == std::u16string::npos;
    case kCommentContainsAll:
      for (const std::u16string& word : words)
        if (!word.empty() && text.find(word) == std::u16string::npos) return 0;
      return 1;
    default: return 1;
  }
}

std::shared_ptr<const EventContactLinks> LoadEventContactLinks(DbHandle database) {
  const int j = kJoinContactXrefContact;
  const Conditions conditions = {JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_CON", u"dbContactXref"),
                                               ColumnOrdinal(JoinList, j, u"AFID_CON", u"dbContacts")),
                                 IntCondition(ColumnOrdinal(JoinList, j, u"TARGET", u"dbContactXref"), kValueInt16,
                                              kContactTargetEvent)};
  auto links = std::make_shared<EventContactLinks>();
  auto row = std::make_unique<ContactXrefContactJoinRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots + 1] = {};
  const int result = ForEachRow(
      database, JoinList, j, conditions, bindings, row.get(),
      [&](ContactXrefContactJoinRecord& link) {
        TrimRecordTexts(TableList, kTableContactXref, &link.contactXref, {});
        TrimRecordTexts(TableList, kTableContacts, &link.contact, {});
        links->push_back(link);
      },
      kOpSelectDistinctCursor);
  if (!result || links->empty()) return nullptr;
  // The end row makes the vector one longer than the number of links, so it is added after the
  // test for an empty list.
  links->emplace_back();
  return links;
}

int FillEventQueryResults(QWidget* window, DbHandle database, const EventQueryTests& tests,
                          const std::function<void(const EventQueryResult&)>& keep) {
  const int j = kJoinEventXrefEvent;
  const Conditions conditions = {JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref"),
                                               ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEvent"))};
  auto joined = std::make_unique<EventXrefEventJoinRecord>();
  auto kept = std::make_unique<EventQueryResult>();
  // A flag of its own is needed because null is also a valid outcome of the load; testing the
  // pointer would repeat the read for each passing row.
  bool linksLoaded = false;
  ColumnBinding bindings[kDescriptorColumnSlots + 1] = {};
  const int result = ForEachRow(
      database, JoinList, j, conditions, bindings, joined.get(),
      [&](EventXrefEventJoinRecord& row) {
        TrimRecordTexts(TableList, kTableEventXref, &row.eventXref, {});
        TrimRecordTexts(TableList, kTableEvents, &row.event, {});
        const EventRecord& event = row.event;
        if (!TypePasses(tests.eventTypes, event.AFID_ETY)) return;
        if (tests.dates && !tests.dates(event)) return;
        if (!LocationPasses(tests.locationKeys, event.AFID_LOC)) return;
        if (!EventCommentPasses(event.COMMENT, tests)) return;
        if (!linksLoaded) {
          kept->contactLinks = LoadEventContactLinks(database);
          linksLoaded = true;
        }
        // One result object is reused for all rows, so the callback must copy what it wants to
        // keep.
        kept->row = row;
        keep(*kept);
      },
      kOpSelectDistinctCursor);
  if (!result) ReportDbError(window, database, kModule, __LINE__);
  return 1;
}
