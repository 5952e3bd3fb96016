// The rows of the events query: every event link with its event that passes the query's
// criteria, each with the contact links of the farm's events that the result list shows
// beside it.
#pragma once

#include "db/JoinRecords.h"

#include "TWACODBC.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// How the comment test reads its words (the text panel's modes).
enum EventCommentMode : int32_t {
  kCommentExact = 1893,
  kCommentBeginsWith = 1894,
  kCommentContainsAny = 1895,
  kCommentDoesNotContain = 1896,
  kCommentContainsAll = 1900,
};

// What the events filler tests, in the order it tests it.
struct EventQueryTests {
  // The types an event must have, ended by a record with key 0; null: any type.
  const EventTypeRecord* eventTypes = nullptr;
  // The query's tests of the event's date, end date and last update; null: all pass.
  std::function<bool(const EventRecord&)> dates;
  // The locations an event must have, ended by 0, -1 standing for none; null: any.
  const int32_t* locationKeys = nullptr;
  // The comment test: a mode above (any other value tests nothing), whether case is
  // ignored, and up to four words.
  int32_t textMode = 0;
  int32_t textIgnoreCase = 0;
  char16_t textWords[4][256] = {};
};

// One contact link of an event (TARGET 2) with its contact, texts trimmed; the list ends
// with one zeroed row.
using EventContactLinks = std::vector<ContactXrefContactJoinRecord>;

struct EventQueryResult {
  EventXrefEventJoinRecord row;
  // Shared by every row of one fill; null when no event has a contact link.
  std::shared_ptr<const EventContactLinks> contactLinks;
};

// Every contact link of an event, or null when there is none or the read failed.
std::shared_ptr<const EventContactLinks> LoadEventContactLinks(DbHandle database);

// 1 when `comment` passes the comment test of `tests`.
int EventCommentPasses(const char16_t* comment, const EventQueryTests& tests);

// Reads every event link with its event (each pair once, texts trimmed) and hands each
// that passes `tests` to `keep` in the database's order; the contact links are read at
// the first kept row. A failed read is reported with `window` (the rows kept before it
// stay). Always 1; the caller orders the rows it kept.
int FillEventQueryResults(QWidget* window, DbHandle database, const EventQueryTests& tests,
                          const std::function<void(const EventQueryResult&)>& keep);
