// What one query run asks for, gathered from every criterion panel, and the reads that
// hand the result fillers the rows of each query type that pass it. A criterion that
// is switched off leaves its fields zero (its key list absent) and tests nothing.
#pragma once

#include "core/dates/QueryMatching.h"
#include "db/DbError.h"
#include "db/records/JoinRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/FinanceRecords.h"
#include "db/records/MilkingAndEggRecords.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Record keys of one criterion; absent: no test. The location list's -1 stands for
// records without a location.
using QueryKeyList = std::optional<std::vector<int32_t>>;

inline constexpr int32_t kNoLocationKey = -1;

enum MilkingHow : int16_t { kMilkingHowUnspecified = 0, kMilkingHowHand = 1, kMilkingHowMachine = 2 };

struct QueryCriteria {
  QueryKeyList AnimalKeys;
  // The event types an event must have, whole; the events query always has them.
  std::optional<std::vector<EventTypeRecord>> EventTypeRecords;
  QueryKeyList LocationKeys;
  QueryKeyList SpeciesKeys;
  QueryKeyList AccountKeys;
  QueryKeyList CategoryKeys;
  DateCriterion DateTest;
  DateCriterion EndDateTest;
  DateCriterion ModifiedTest;  // NoDate and FreeForm stay 0
  uint16_t EggSizes[9] = {};   // size codes, ended by 0
  int32_t EggSizeNoValue = 0;
  int32_t QuantityModifier = 0;
  uint32_t Quantity1 = 0;  // milking: a Quantity; eggs: a count
  uint32_t Quantity2 = 0;
  int32_t WeightModifier = 0;
  uint32_t Weight1 = 0;  // DecimalWeight
  uint32_t Weight2 = 0;
  int32_t HowOn = 0;
  int32_t HowHand = 0;
  int32_t HowMachine = 0;
  int32_t HowUnspecified = 0;
  int32_t TextModifier = 0;
  int32_t TextIgnoreCase = 0;
  char16_t TextWords[4][256] = {};
};

// Key tests: an absent list passes every key.
bool KeyListPasses(const QueryKeyList& keys, int32_t key);
// A location list passes the location, or a record without one (0) when it holds -1.
bool LocationListPasses(const QueryKeyList& keys, int32_t location);

// The row tests of each query type, in the order the fillers make them. The event test
// answers the event's type from the criterion's list (null when it fails).
const EventTypeRecord* EventRowPasses(const QueryCriteria& criteria, const EventXrefEventJoinRecord& row);
bool MilkingRowPasses(const QueryCriteria& criteria, const MilkingAnimalJoinRecord& row);
// byBird: the row's bird must be listed; else its species.
bool EggRowPasses(const QueryCriteria& criteria, const EggRecord& egg, bool byBird);
bool FinancialRowPasses(const QueryCriteria& criteria, const FinTransactionRecord& record);

// The reads: each passing row, texts trimmed, goes to `take`. Only the columns the
// results show are read (the rest of the record stays zero): events the link and the
// event's type, dates, location, comment and timestamp; milkings all their columns and
// the animal's key, name, species and breed; egg records all theirs (by bird with the
// same of the bird, which must exist; by flock only records without a bird); financial
// records whole.
// Success when the read ran to its end; else the database failure, logged under the
// query's source module (rows handed on before it stay).
DbResult ReadEventQueryRows(DbHandle database, const QueryCriteria& criteria,
                       const std::function<void(const EventXrefEventJoinRecord&, const EventTypeRecord&)>& take);
DbResult ReadMilkingQueryRows(DbHandle database, const QueryCriteria& criteria,
                         const std::function<void(const MilkingAnimalJoinRecord&)>& take);
DbResult ReadEggQueryRows(DbHandle database, const QueryCriteria& criteria, bool byBird,
                     const std::function<void(const EggAnimalJoinRecord&)>& take);
DbResult ReadFinancialQueryRows(DbHandle database, const QueryCriteria& criteria,
                           const std::function<void(const FinTransactionRecord&)>& take);

// An event row of the events query as the result list keeps it: the link's keys (the
// rest of the link zero), the event's location and its texts, trimmed but for the
// timestamp, as the record path reads them.
struct QueriedEvent {
  EventXrefRecord eventXref{};
  RecordId location = 0;
  QString date;
  QString endDate;
  QString comment;
  QString timestamp;
};
QueriedEvent QueriedEventOf(const EventXrefEventJoinRecord& row);

// The rows of ReadEventQueryRows, in the same order, read straight into the form the
// result list keeps: the keys first, the type and location tests on them, then each
// text decoded once and only while the row still passes (a date shared by many rows
// once per read). Reports nothing: the library's result (0 after a failed open or fetch,
// the rows handed on so far stay).
int ReadQueriedEvents(DbHandle database, const QueryCriteria& criteria,
                      const std::function<void(QueriedEvent&&, const EventTypeRecord&)>& take);
