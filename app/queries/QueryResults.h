// The rows of the query dialog's result list: one row per record that passed, with the
// texts it shows read once when it goes in (names by key through one look-up per fill)
// and kept once per fill however many rows show them,
// the cell texts of each query type, their order, and the fillers that read the farm
// for each type and put the passing rows into the list.
#pragma once

#include "queries/QueryParams.h"

#include "db/records/JoinRecords.h"
#include "db/queries/QueryCriteria.h"
#include "db/records/EventRecords.h"
#include "db/records/FinanceRecords.h"
#include "core/texts/TextPool.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class QWidget;
class RecordListView;

// The texts a result row holds, by the field they come from.
enum class QueryText : uint8_t {
  Date,          // StoredDate
  EndDate,       // events
  Comment,       // events, milking, eggs
  Timestamp,     // the event's TIMESTAMP
  EventTypeName,
  SecondParty,   // the event type's PARTY2 label
  Color,         // eggs
  Number,        // financial
  Payee,
  Memo,
  // Display texts, filled once (QueryNames).
  AnimalName,
  SpeciesName,
  BreedName,
  LocationName,
  Contacts,
  SizeName,
  AccountName,
  CategoryName,
  AmountText,
  Count
};

// One row of the result list: the values of the record it stands for that the list
// shows, sorts by or acts on, and the numbers of its texts in the pool of its fill, so
// that a long result costs little more per row than these values. Members are ordered
// by size, so that a million rows leave no padding between them.
struct QueryResultRow {
  TextPool* texts = nullptr;  // the pool of its fill, which its text numbers are of
  // The numbers of the texts its type holds, each type's in an order of its own (no
  // type holds every text).
  static constexpr size_t kTextSlots = 10;
  std::array<uint32_t, kTextSlots> textIds{};

  RecordId key = 0;      // the row's own record: AFID_EVX, AFID_MLK, AFID_EGG or AFID_FIN
  RecordId animal = 0;   // its animal; for a financial record AFID_XXX
  RecordId event = 0;    // events: the linked event (AFID_EVT)
  RecordId species = 0;  // the animal's species (flock eggs: the record's own)
  RecordId breed = 0;
  RecordId location = 0;
  int32_t time = 0;
  uint32_t quantity = 0;  // milk Quantity, or egg count
  uint32_t weight = 0;    // eggs
  // Financial.
  RecordId account = 0;
  RecordId category = 0;
  RecordId currency = 0;
  int32_t amount = 0;
  int16_t target = 0;
  int16_t financialType = 0;
  int16_t how = 0;   // milking
  int16_t size = 0;  // eggs
  uint16_t rowType = 0;  // the query type that made it

  // A text its type does not hold is empty, and is not set.
  const QString& text(QueryText field) const;
  void setText(QueryText field, const QString& value);
  void setText(QueryText field, QStringView value);
  // The same for a text that many rows are given as copies of one QString (TextPool::addShared).
  void setSharedText(QueryText field, const QString& value);
  // A text by its number in the pool of the row's fill.
  void setTextNumber(QueryText field, uint32_t number);
};

// The event link an events row stands for: its keys (the link's other fields are not
// read for the list, and stay zero), and the keys of an edited link taken back.
EventXrefRecord QueryEventLink(const QueryResultRow& row);
void SetQueryEventLink(QueryResultRow& row, const EventXrefRecord& link);

// The names a fill looks up by key, each table read once on first need.
class QueryNames {
 public:
  QueryNames(QWidget* window, const QueryParams& params);
  ~QueryNames();
  QueryNames(const QueryNames&) = delete;
  QueryNames& operator=(const QueryNames&) = delete;

  // Fills the row's display fields.
  void resolve(QueryResultRow& row);
  // Fills the display fields of every row of a fill, reading only the animals they name.
  void resolveAll(const std::vector<QueryResultRow*>& rows);

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
  QWidget* window_;
  const QueryParams& params_;
};

// How cells show what the user set outside the dialog (dates in the regional order or
// not); read once per fill, not once per cell.
struct QueryCellStyle {
  bool regionalDates = false;
};
QueryCellStyle CurrentQueryCellStyle();

// The text of one cell (column index in the type's column set); empty outside 1 to 5.
QString QueryResultItemText(const QueryResultRow& row, int column, const QueryCellStyle& style);
QString QueryResultItemText(const QueryResultRow& row, int column);  // in the current style
// Negative, 0 or positive; `column` -1 is the default order (ranks, dates, times...),
// `direction` 1 or -1 turns the whole order round.
int QueryResultCompare(const QueryResultRow& first, const QueryResultRow& second, int column, int direction);

// The texts an event row shows of its event type, by their numbers in the pool of the
// fill, which adds them once per type rather than once per row.
struct QueryEventTypeTexts {
  uint32_t name = 0;
  uint32_t secondParty = 0;  // PARTY2, trimmed
};
QueryEventTypeTexts QueryEventTypeTextsOf(TextPool& texts, const EventTypeRecord& type);

// The rows a filler made from a database row (display fields not yet resolved), their
// texts in `texts`. An event's texts are moved in.
QueryResultRow EventResultRow(TextPool& texts, const QueryParams& params, QueriedEvent&& event,
                              const QueryEventTypeTexts& type);
QueryResultRow MilkingResultRow(TextPool& texts, const QueryParams& params, const MilkingAnimalJoinRecord& row);
QueryResultRow EggResultRow(TextPool& texts, const QueryParams& params, const EggAnimalJoinRecord& row);
QueryResultRow FinancialResultRow(TextPool& texts, const QueryParams& params, const FinTransactionRecord& record);

// Reads the farm for the query type, resolves the names of the rows that pass, sorts
// them in the default order and puts them into `list` (which the dialog emptied). 1
// when the read ran to its end; 0 after a reported failure, with the rows read before
// it listed.
int FillQueryResults(QWidget* dialog, const QueryParams& params, const QueryCriteria& criteria, RecordListView* list);

// Sets the list's text function to the query rows' cell texts.
void UseQueryResultRows(RecordListView* list);
