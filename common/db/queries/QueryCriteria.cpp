#include "db/queries/QueryCriteria.h"

#include "db/rows/ColumnReads.h"
#include "db/DbError.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

#include "core/dates/StoredDate.h"
#include "core/texts/CaseFold.h"

#include <algorithm>
#include <QChar>
#include <QHash>

#include <bitset>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace {

bool Contains(const std::vector<int32_t>& keys, int32_t key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

TextCriterionMatcher TextMatcher(const QueryCriteria& c) {
  const char16_t* const words[4] = {c.TextWords[0], c.TextWords[1], c.TextWords[2], c.TextWords[3]};
  return TextCriterionMatcher(c.TextModifier, c.TextIgnoreCase, words);
}

bool SizePasses(const QueryCriteria& c, int16_t size) {
  if (c.EggSizes[0] == 0 && !c.EggSizeNoValue) return true;
  if (c.EggSizeNoValue && size == 0) return true;
  for (uint16_t code : c.EggSizes) {
    if (code == 0) break;
    if (size == int16_t(code)) return true;
  }
  return false;
}

bool HowPasses(const QueryCriteria& c, int16_t how) {
  if (!c.HowOn) return true;
  switch (how) {
    case kMilkingHowHand: return c.HowHand != 0;
    case kMilkingHowMachine: return c.HowMachine != 0;
    case kMilkingHowUnspecified: return c.HowUnspecified != 0;
    default: return false;
  }
}

void Bind(ColumnBinding* bindings, std::initializer_list<int16_t> ordinals) {
  int n = 0;
  for (int16_t ordinal : ordinals) bindings[n++].ordinal = ordinal;
}

// Runs a cursor to its end; a failed open or fetch is reported, whenever it comes. Every
// read selects its row's own key, so its rows are distinct without asking the database
// to sort them out.
template <class Record, class Take>
DbResult ReadRows(DbHandle database, TableDescriptor* list, int id, const Conditions& conditions,
             ColumnBinding* bindings, Record* row, const char16_t* module, int line, Take take) {
  if (!ForEachRow(database, list, id, conditions, bindings, row, take, kOpSelectCursor))
    return DbFailure(database, module, line);
  return DbSuccess();
}

// The event type from the criterion's list (a blank one when there is no list); null
// when the list does not hold it.
const EventTypeRecord* EventTypeOf(const QueryCriteria& c, int32_t eventType) {
  static const EventTypeRecord kNoType{};
  if (!c.EventTypeRecords) return &kNoType;
  for (const EventTypeRecord& candidate : *c.EventTypeRecords)
    if (candidate.AFID_ETY == eventType) return &candidate;
  return nullptr;
}

// The row tests with the text criterion made ready once for a whole read.
const EventTypeRecord* EventRowPassesWith(const QueryCriteria& c, const TextCriterionMatcher& text,
                                          const EventXrefEventJoinRecord& row) {
  const EventTypeRecord* type = EventTypeOf(c, row.event.AFID_ETY);
  if (!type) return nullptr;
  const EventRecord& e = row.event;
  if (!MatchDateCriterion(c.DateTest, e.DATE, 0) || !MatchDateCriterion(c.EndDateTest, e.DATE2, 0) ||
      !MatchModifiedCriterion(c.ModifiedTest, e.TIMESTAMP) || !LocationListPasses(c.LocationKeys, e.AFID_LOC) ||
      !text(e.COMMENT))
    return nullptr;
  return type;
}

bool FinancialRowPassesWith(const QueryCriteria& c, const TextCriterionMatcher& text, const FinTransactionRecord& f) {
  if (c.AnimalKeys && !(f.TARGET == 1 && Contains(*c.AnimalKeys, f.AFID_XXX))) return false;
  return KeyListPasses(c.AccountKeys, f.AFID_FNA) && KeyListPasses(c.CategoryKeys, f.AFID_FNC) &&
         MatchDateCriterion(c.DateTest, f.DATE, 0) && text(f.MEMO);
}

}  // namespace

bool KeyListPasses(const QueryKeyList& keys, int32_t key) { return !keys || Contains(*keys, key); }

bool LocationListPasses(const QueryKeyList& keys, int32_t location) {
  if (!keys) return true;
  return Contains(*keys, location) || (location == 0 && Contains(*keys, kNoLocationKey));
}

const EventTypeRecord* EventRowPasses(const QueryCriteria& c, const EventXrefEventJoinRecord& row) {
  return EventRowPassesWith(c, TextMatcher(c), row);
}

bool MilkingRowPasses(const QueryCriteria& c, const MilkingAnimalJoinRecord& row) {
  const MilkingRecord& m = row.milking;
  return KeyListPasses(c.AnimalKeys, row.animal.AFID_ANI) && MatchDateCriterion(c.DateTest, m.DATE, m.TIME) &&
         LocationListPasses(c.LocationKeys, m.AFID_LOC) &&
         MatchMilkQuantityCriterion(uint32_t(m.QUANTITY), c.QuantityModifier, c.Quantity1, c.Quantity2) &&
         HowPasses(c, m.HOW);
}

bool EggRowPasses(const QueryCriteria& c, const EggRecord& egg, bool byBird) {
  const bool owner = byBird ? KeyListPasses(c.AnimalKeys, egg.AFID_ANI) : KeyListPasses(c.SpeciesKeys, egg.AFID_SPE);
  return owner && MatchDateCriterion(c.DateTest, egg.DATE, egg.TIME) &&
         LocationListPasses(c.LocationKeys, egg.AFID_LOC) &&
         MatchCountCriterion(uint16_t(egg.QUANTITY), c.QuantityModifier, c.Quantity1, c.Quantity2) &&
         SizePasses(c, egg.SIZE) && MatchEggWeightCriterion(uint32_t(egg.WEIGHT), c.WeightModifier, c.Weight1, c.Weight2);
}

bool FinancialRowPasses(const QueryCriteria& c, const FinTransactionRecord& f) {
  return FinancialRowPassesWith(c, TextMatcher(c), f);
}

namespace {

// The events query's read: the event links joined to their events; the columns in the
// order of EventColumnsReader's places.
struct EventQueryRead {
  ColumnBinding bindings[12] = {};
  Conditions conditions{};

  EventQueryRead() {
    const int j = kJoinEventXrefEvent;
    const auto column = [&](const char16_t* name, const char16_t* table) { return ColumnOrdinal(JoinList, j, name, table); };
    Bind(bindings, {column(u"AFID_EVX", u"dbEventXref"), column(u"AFID_EVT", u"dbEventXref"),
                    column(u"AFID_ANI", u"dbEventXref"), column(u"AFID_EVT", u"dbEvent"), column(u"AFID_ETY", u"dbEvent"),
                    column(u"DATE", u"dbEvent"), column(u"DATE2", u"dbEvent"), column(u"AFID_LOC", u"dbEvent"),
                    column(u"COMMENT", u"dbEvent"), column(u"TIMESTAMP", u"dbEvent")});
    conditions = {JoinCondition(column(u"AFID_EVT", u"dbEventXref"), column(u"AFID_EVT", u"dbEvent"))};
  }
};

// Every event row that passes the criteria, read into the join record; reports nothing.
int ForEachEventQueryRow(DbHandle database, const QueryCriteria& criteria,
                         const std::function<void(const EventXrefEventJoinRecord&, const EventTypeRecord&)>& take) {
  EventQueryRead read;
  auto row = std::make_unique<EventXrefEventJoinRecord>();
  const TextTrimmer trimEvent(TableList, kTableEvents, TextTrimmer::kNamed, {u"DATE", u"DATE2", u"COMMENT"});
  const TextCriterionMatcher text = TextMatcher(criteria);
  return ForEachRow(
      database, JoinList, kJoinEventXrefEvent, read.conditions, read.bindings, row.get(),
      [&](EventXrefEventJoinRecord& joined) {
        trimEvent(&joined.event);
        if (const EventTypeRecord* type = EventRowPassesWith(criteria, text, joined)) take(joined, *type);
      },
      kOpSelectCursor);
}

// Hashes a text's bytes for a map that is looked up by a view of them.
struct BytesHash {
  using is_transparent = void;
  size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

// The dates of one column of a read, each tested against the column's criterion: an
// exact date is keyed from its stored bytes, any other form decoded and tested once; the
// text of a passing row is decoded once for every row that stores the same bytes, since a
// farm has far fewer distinct dates than events.
class SharedDateColumn {
 public:
  explicit SharedDateColumn(const DateCriterion& criterion) : matcher_(criterion) {}

  bool passes(const QueryColumn& column) {
    const std::string_view bytes = Bytes(column);
    const int32_t key = ExactStoredDateSortKey(bytes, 0);
    if (key >= 0) return matcher_.passesKey(uint32_t(key), 0);
    return entry(bytes).passes;
  }
  const QString& text(const QueryColumn& column) { return entry(Bytes(column)).text; }
  bool passesEverything() const { return matcher_.passesEverything(); }

  // The test the engine runs on the column while it reads.
  static int Passes(void* self, const unsigned char* text, int bytes) {
    return static_cast<SharedDateColumn*>(self)->passes(QueryColumn{text, bytes}) ? 1 : 0;
  }

 private:
  struct Date {
    QString text;
    bool passes = false;
  };

  static std::string_view Bytes(const QueryColumn& column) {
    return column.text ? std::string_view(reinterpret_cast<const char*>(column.text), size_t(column.bytes))
                       : std::string_view();
  }
  const Date& entry(std::string_view bytes) {
    // The commonest form, an exact date, is found by its eight digits as one number.
    if (ExactStoredDateSortKey(bytes, 0) >= 0) {
      uint64_t digits = 0;
      static_assert(sizeof digits == 8);
      std::memcpy(&digits, bytes.data() + 1, sizeof digits);
      auto found = exact_.find(digits);
      if (found == exact_.end()) found = exact_.insert(digits, decoded(bytes));
      return *found;
    }
    // Rows without an end date follow each other: the last other form is looked at first.
    if (last_ && last_->first == bytes) return last_->second;
    auto found = others_.find(bytes);
    if (found == others_.end()) found = others_.emplace(std::string(bytes), decoded(bytes)).first;
    last_ = &*found;  // a map's entries stay where they are as it grows
    return found->second;
  }
  Date decoded(std::string_view bytes) const {
    QueryColumn column{};
    column.text = reinterpret_cast<const unsigned char*>(bytes.data());
    column.bytes = int(bytes.size());
    Date date;
    date.text = ColumnFieldText(column, std::extent_v<decltype(EventRecord::DATE)>);
    date.passes = matcher_(reinterpret_cast<const char16_t*>(date.text.utf16()), 0);
    return date;
  }

  const DateCriterionMatcher matcher_;
  QHash<uint64_t, Date> exact_;
  std::unordered_map<std::string, Date, BytesHash, std::equal_to<>> others_;
  const std::pair<const std::string, Date>* last_ = nullptr;
};

const char16_t* Units(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// The tests of the events query on a row's columns: the keys first, then each text read
// and decoded only while the row still passes; a passing row goes to `take` whole.
struct EventColumnsReader {
  const QueryCriteria& criteria;
  const TextCriterionMatcher text;
  const std::function<void(QueriedEvent&&, const EventTypeRecord&)>& take;
  SharedDateColumn dates{criteria.DateTest};
  SharedDateColumn endDates{criteria.EndDateTest};

  // Places in the column list (EventQueryRead's bindings).
  enum : int { kLink, kLinkEvent, kAnimal, kEvent, kType, kDate, kEndDate, kLocation, kComment, kTimestamp };

  static void Read(void* context, const QueryRow* row) {
    auto& self = *static_cast<EventColumnsReader*>(context);
    // Integers as a record's 32-bit fields keep them.
    const auto number = [row](int at) { return static_cast<int32_t>(fnODBCRowNumber(row, at)); };
    const QueryCriteria& c = self.criteria;
    const EventTypeRecord* type = EventTypeOf(c, number(kType));
    if (!type) return;
    const int32_t location = number(kLocation);
    if (!LocationListPasses(c.LocationKeys, location)) return;
    const QueryColumn date = fnODBCRowText(row, kDate);
    if (!self.dates.passes(date)) return;
    const QueryColumn endDate = fnODBCRowText(row, kEndDate);
    if (!self.endDates.passes(endDate)) return;
    QueriedEvent event;
    // The record path leaves the timestamp as stored.
    const auto readTimestamp = [&] {
      event.timestamp = ColumnFieldText(fnODBCRowText(row, kTimestamp),
                                        std::extent_v<decltype(EventRecord::TIMESTAMP)>, ColumnBlanks::kKept);
    };
    const bool modifiedTested = c.ModifiedTest.Modifier != 0;
    if (modifiedTested) {
      readTimestamp();
      if (!MatchModifiedCriterion(c.ModifiedTest, Units(event.timestamp))) return;
    }
    event.comment = ColumnFieldText(fnODBCRowText(row, kComment), std::extent_v<decltype(EventRecord::COMMENT)>);
    if (!self.text(Units(event.comment))) return;
    if (!modifiedTested) readTimestamp();
    event.date = self.dates.text(date);
    event.endDate = self.endDates.text(endDate);
    event.eventXref.AFID_EVX = number(kLink);
    event.eventXref.AFID_EVT = number(kLinkEvent);
    event.eventXref.AFID_ANI = number(kAnimal);
    event.location = location;
    self.take(std::move(event), *type);
  }
};

// Whether a word can narrow the engine's reading when case is ignored. The exact test
// then folds both sides as the user's language does (FoldCaseForFind: "ß" is "SS", a
// Turkish "i" is "İ", Greek accents go), which neither LIKE nor the engine's upper()
// follows; only a word without a letter is found by LIKE wherever the exact test finds it.
bool NarrowsIgnoringCase(std::u16string_view word) {
  return std::ranges::none_of(word, [](char16_t c) { return QChar(c).isLetter() || QChar::isSurrogate(c) || QChar(c).isMark(); });
}

// The events query's conditions that let the engine drop the events that cannot pass.
// The engine runs the reader's own date tests on the two date columns before it fetches
// a row (the reader tests what it fetches again: another engine leaves them out). LIKE
// tests ask for every word the text criterion needs somewhere in the stored comment;
// they only narrow what the exact test after them sees, never decide it: a % or _ in a
// word is a wildcard that matches itself too, LIKE's own folding of ASCII case matches
// more, and the stored comment is tested whole, before it is trimmed, cut to its field
// or ended at a NUL. When case is ignored, a word with a letter narrows nothing
// (NarrowsIgnoringCase).
struct EventPreFilter {
  std::vector<std::u16string> patterns;
  std::vector<WhereCondition> conditions;
  ColumnTest dateTests[2] = {};

  EventPreFilter(const EventPreFilter&) = delete;  // its conditions point into it
  EventPreFilter& operator=(const EventPreFilter&) = delete;
  EventPreFilter(const QueryCriteria& c, const WhereCondition& join, SharedDateColumn& dates,
                 SharedDateColumn& endDates) {
    conditions.push_back(join);
    const std::pair<SharedDateColumn*, const char16_t*> dateColumns[2] = {{&dates, u"DATE"}, {&endDates, u"DATE2"}};
    for (int i = 0; i < 2; ++i) {
      if (dateColumns[i].first->passesEverything()) continue;
      dateTests[i] = ColumnTest{&SharedDateColumn::Passes, nullptr, dateColumns[i].first};
      conditions.push_back(ColumnTestCondition(
          ColumnOrdinal(JoinList, kJoinEventXrefEvent, dateColumns[i].second, u"dbEvent"), &dateTests[i]));
    }
    // The words the criterion needs (the exact and begins-with tests look at the first).
    std::vector<std::u16string_view> needed;
    switch (c.TextModifier) {
      case kTextExact:
      case kTextBeginsWith: needed.emplace_back(c.TextWords[0]); break;
      case kTextContainsAll:
      case kTextContainsAny:
        for (const char16_t* word : c.TextWords) needed.emplace_back(word);
        break;
      default: break;
    }
    std::erase_if(needed, [](std::u16string_view word) { return word.empty(); });
    const auto narrows = [&c](std::u16string_view word) { return !c.TextIgnoreCase || NarrowsIgnoringCase(word); };
    // Of words any one of which will do, each must narrow, or none can.
    if (c.TextModifier == kTextContainsAny && !std::ranges::all_of(needed, narrows)) needed.clear();
    std::erase_if(needed, [&](std::u16string_view word) { return !narrows(word); });
    // An undecodable stored byte reads as U+FFFD, which the stored text itself lacks.
    if (std::ranges::any_of(needed, [](std::u16string_view word) { return word.find(u'\uFFFD') != word.npos; }))
      needed.clear();
    const int16_t comment = ColumnOrdinal(JoinList, kJoinEventXrefEvent, u"COMMENT", u"dbEvent");
    patterns.reserve(needed.size());
    for (size_t i = 0; i < needed.size(); ++i) {
      patterns.push_back(u"%" + std::u16string(needed[i]) + u"%");
      WhereCondition like{};
      like.ordinal = comment;
      like.flags = kWhereLike;
      // Any one word will do: the words form one OR group.
      if (c.TextModifier == kTextContainsAny && needed.size() > 1) {
        if (i == 0) like.flags |= kWhereOpenGroup;
        if (i + 1 == needed.size()) like.flags |= kWhereCloseGroup;
      }
      like.valueKind = kValueText;
      like.value.text = patterns.back().c_str();
      conditions.push_back(like);
    }
    conditions.push_back(WhereCondition{});
  }
};

}  // namespace

DbResult ReadEventQueryRows(DbHandle database, const QueryCriteria& criteria,
                            const std::function<void(const EventXrefEventJoinRecord&, const EventTypeRecord&)>& take) {
  if (!ForEachEventQueryRow(database, criteria, take)) return DbFailure(database, u"ACFMEvent", __LINE__);
  return DbSuccess();
}

QueriedEvent QueriedEventOf(const EventXrefEventJoinRecord& row) {
  QueriedEvent event;
  event.eventXref = row.eventXref;
  event.location = row.event.AFID_LOC;
  event.date = QString::fromUtf16(row.event.DATE);
  event.endDate = QString::fromUtf16(row.event.DATE2);
  event.comment = QString::fromUtf16(row.event.COMMENT);
  event.timestamp = QString::fromUtf16(row.event.TIMESTAMP);
  return event;
}

int ReadQueriedEvents(DbHandle database, const QueryCriteria& criteria,
                      const std::function<void(QueriedEvent&&, const EventTypeRecord&)>& take) {
  EventQueryRead read;
  auto row = std::make_unique<EventXrefEventJoinRecord>();
  EventColumnsReader reader{criteria, TextMatcher(criteria), take};
  const EventPreFilter narrowed(criteria, read.conditions.data()[0], reader.dates, reader.endDates);
  const int result = ForEachColumnRow(database, JoinList, kJoinEventXrefEvent, narrowed.conditions.data(),
                                      read.bindings, row.get(), &EventColumnsReader::Read, &reader);
  if (result != -1) return result;
  // Another engine than SQLite: its rows are read into records.
  return ForEachEventQueryRow(database, criteria, [&](const EventXrefEventJoinRecord& row, const EventTypeRecord& type) {
    take(QueriedEventOf(row), type);
  });
}

DbResult ReadMilkingQueryRows(DbHandle database, const QueryCriteria& criteria,
                         const std::function<void(const MilkingAnimalJoinRecord&)>& take) {
  const int j = kJoinMilkingAnimal;
  const auto column = [&](const char16_t* name, const char16_t* table) { return ColumnOrdinal(JoinList, j, name, table); };
  ColumnBinding bindings[16] = {};
  Bind(bindings, {column(u"AFID_MLK", u"dbMilking"), column(u"AFID_ANI", u"dbMilking"), column(u"DATE", u"dbMilking"),
                  column(u"TIME", u"dbMilking"), column(u"AFID_LOC", u"dbMilking"), column(u"HOW", u"dbMilking"),
                  column(u"CREAM", u"dbMilking"), column(u"QUANTITY", u"dbMilking"), column(u"COMMENT", u"dbMilking"),
                  column(u"AFID_ANI", u"dbAnimals"), column(u"AFID_SPE", u"dbAnimals"),
                  column(u"AFID_BRE", u"dbAnimals"), column(u"NAME", u"dbAnimals")});
  const Conditions conditions = {JoinCondition(column(u"AFID_ANI", u"dbMilking"), column(u"AFID_ANI", u"dbAnimals"))};
  auto row = std::make_unique<MilkingAnimalJoinRecord>();
  const TextTrimmer trimMilking(TableList, kTableMilking, TextTrimmer::kNamed, {u"DATE", u"COMMENT"});
  const TextTrimmer trimAnimal(TableList, kTableAnimals, TextTrimmer::kNamed, {u"NAME"});
  return ReadRows(database, JoinList, j, conditions, bindings, row.get(), u"ACFMMilking", __LINE__,
                  [&](MilkingAnimalJoinRecord& joined) {
                    trimMilking(&joined.milking);
                    trimAnimal(&joined.animal);
                    if (MilkingRowPasses(criteria, joined)) take(joined);
                  });
}

DbResult ReadEggQueryRows(DbHandle database, const QueryCriteria& criteria, bool byBird,
                     const std::function<void(const EggAnimalJoinRecord&)>& take) {
  auto row = std::make_unique<EggAnimalJoinRecord>();
  const TextTrimmer trimEgg(TableList, kTableEggs, TextTrimmer::kNamed, {u"DATE", u"COLOR", u"COMMENT"});
  const TextTrimmer trimAnimal(TableList, kTableAnimals, TextTrimmer::kNamed, {u"NAME"});
  const auto keep = [&](EggAnimalJoinRecord& joined) {
    trimEgg(&joined.egg);
    trimAnimal(&joined.animal);
    if (EggRowPasses(criteria, joined.egg, byBird)) take(joined);
  };
  if (!byBird) {
    // Flock eggs are the records without a bird; the animal part stays zero.
    ColumnBinding bindings[kDescriptorColumnSlots + 1] = {};
    const Conditions conditions = {UInt32Condition(TableOrdinal(kTableEggs, u"AFID_ANI"), 0)};
    return ReadRows(database, TableList, kTableEggs, conditions, bindings, &row->egg, u"ACFMEggs", __LINE__,
                    [&](EggRecord&) { keep(*row); });
  }
  const int j = kJoinEggAnimal;
  const auto column = [&](const char16_t* name, const char16_t* table) { return ColumnOrdinal(JoinList, j, name, table); };
  ColumnBinding bindings[20] = {};
  Bind(bindings, {column(u"AFID_EGG", u"dbEggs"), column(u"AFID_ANI", u"dbEggs"), column(u"AFID_SPE", u"dbEggs"),
                  column(u"DATE", u"dbEggs"), column(u"TIME", u"dbEggs"), column(u"AFID_LOC", u"dbEggs"),
                  column(u"QUANTITY", u"dbEggs"), column(u"WEIGHT", u"dbEggs"), column(u"SIZE", u"dbEggs"),
                  column(u"COLOR", u"dbEggs"), column(u"COMMENT", u"dbEggs"), column(u"AFID_ANI", u"dbAnimals"),
                  column(u"AFID_SPE", u"dbAnimals"), column(u"AFID_BRE", u"dbAnimals"), column(u"NAME", u"dbAnimals")});
  const Conditions conditions = {JoinCondition(column(u"AFID_ANI", u"dbEggs"), column(u"AFID_ANI", u"dbAnimals"))};
  return ReadRows(database, JoinList, j, conditions, bindings, row.get(), u"ACFMEggs", __LINE__, keep);
}

DbResult ReadFinancialQueryRows(DbHandle database, const QueryCriteria& criteria,
                           const std::function<void(const FinTransactionRecord&)>& take) {
  ColumnBinding bindings[kDescriptorColumnSlots + 1] = {};
  auto row = std::make_unique<FinTransactionRecord>();
  const TextTrimmer trimAll(TableList, kTableFinancial, TextTrimmer::kAllBut, {});
  const TextCriterionMatcher text = TextMatcher(criteria);
  return ReadRows(database, TableList, kTableFinancial, Conditions{}, bindings, row.get(), u"ACFMFinancial",
                  __LINE__, [&](FinTransactionRecord& record) {
                    trimAll(&record);
                    if (FinancialRowPassesWith(criteria, text, record)) take(record);
                  });
}
