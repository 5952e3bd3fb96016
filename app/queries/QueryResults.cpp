/*
 * Turns the records a query reads into rows for the result list and puts them in order. A row
 * holds its texts as numbers into a TextPool shared by the whole fill, and its type decides which
 * slot holds which text. FillQueryResults drives it: the read callbacks build rows from records,
 * QueryNames then fills in the names behind their keys, and the rows are sorted and handed to the
 * list with the store that owns them. Cell texts and comparisons need those names in place, so
 * resolving comes before sorting or showing. The default order exists twice, as comparisons in
 * CompareByColumn and as number keys in SortInDefaultOrder, and the two must agree.
 */
#include "queries/QueryResults.h"

#include "core/lists/BlockStore.h"
#include "core/finance/MoneyText.h"
#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityText.h"
#include "core/settings/RegionalState.h"
#include "core/StartupHeap.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/NameOrder.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/ColumnReads.h"
#include "db/DbError.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListSortTexts.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/records/ReferenceRecords.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Column indexes of each type's column set.
enum EventColumn { kEvAnimal, kEvSpecie, kEvEvent, kEvDate, kEvEndDate, kEvLocation, kEvComment, kEvModified, kEvContacts };
enum MilkingColumn { kMkAnimal, kMkSpecie, kMkBreed, kMkDate, kMkQuantity, kMkLocation, kMkHow };
enum EggColumn { kEgAnimal, kEgSpecie, kEgBreed, kEgDate, kEgCount, kEgSize, kEgWeight, kEgColor, kEgLocation, kEgComment };
enum FinancialColumn {
  kFnAnimal, kFnAssociation, kFnAccount, kFnCategory, kFnType, kFnNumber, kFnDate, kFnAmount, kFnPayee, kFnMemo
};

// An empty date gives an empty text even when a time is set. A time of 0 means that none is shown;
// any other is added after a space.
QString DateText(const QueryCellStyle& style, const QString& date, int32_t time, bool longWords = false) {
  if (date.isEmpty()) return {};
  const uint32_t flags = (style.regionalDates ? kDateNumeric : 0u) | (longWords ? kDateLongWords : 0u);
  QString text = FormatStoredDate(date, flags);
  if (time != 0) text += QLatin1Char(' ') + FormatTime(time);
  return text;
}

// "YYYY-MM-DD hh:mm:ss" of a TIMESTAMP.
QString TimestampText(const QString& stamp) {
  // Anything shorter than 14 characters is shown as it was stored, since the loop below reads
  // exactly 14; characters after the 14th are dropped.
  if (stamp.size() < 14) return stamp;
  // 14 digits, two dashes, two colons and one space make 19. The text starts as all spaces, so the
  // place skipped between date and time needs no write: "20240315093005" becomes "2024-03-15
  // 09:30:05".
  QString text(19, u' ');
  const QChar* from = stamp.constData();
  QChar* to = text.data();
  int at = 0;
  for (int i = 0; i < 14; ++i) {
    if (i == 4 || i == 6) to[at++] = u'-';
    if (i == 10 || i == 12) to[at++] = u':';
    if (i == 8) ++at;  // the space between date and time
    to[at++] = from[i];
  }
  return text;
}

QString QuantityText(uint32_t quantity) {
  char16_t text[64] = {};
  FormatQuantity(quantity, text, 64, 0);
  return Str(text);
}

QString WeightText(uint32_t weight) {
  char16_t text[64] = {};
  FormatDecimalWeight(weight, text, 64, 1);
  return Str(text);
}

// Any value other than 1 and 2 reads as unspecified, so the cell is never left blank.
QString HowText(int16_t how) {
  if (how == 1) return Text(kTextHand);
  if (how == 2) return Text(kTextMachine);
  return Text(kTextUnspecified);
}

QString FinancialTypeText(int16_t type) {
  return type == 2 ? Text(kTextIncome) : Text(kTextExpense);
}

QString AssociationText(int16_t target) {
  if (target == 0) return Text(kTextGeneral);
  if (target == 1) return Text(kTextAnimal);
  return Text(kTextNA);
}

// Sort key of a stored date: its earlier end.
uint32_t DateKey(const QString& date) { return uint32_t(StoredDateSortKey(date, 0)); }

// Sort key of a stored time, by the 24-hour clock; 0 stands for no time. The hour is replaced by
// its 24-hour value and the last decimal digit is dropped. The 1 added at the end keeps a time
// whose other parts are all zero above a row without a time. With hour 14 and a time ending in
// 30452 the key is 1400000 + 30450 + 1 = 1430451.
uint32_t Time24(int32_t time) {
  if (time <= 0) return 0;
  return uint32_t(StoredTimeHour24(time)) * 100000 + uint32_t(time % 100000 - time % 10) + 1;
}

// Takes a 64-bit difference so that callers can subtract two 32-bit values, signed or unsigned,
// without overflow or wrap-around. They widen the first operand for this.
int Sign(int64_t difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

int CompareTexts(const QString& a, const QString& b) { return CompareListTexts(a, b); }

}  // namespace

// ---- Rows ----

namespace {

using TextSlots = std::array<int8_t, size_t(QueryText::Count)>;

// The slot of each text a type holds, in the order given; -1 for the others.
template <size_t N>
constexpr TextSlots SlotsOf(const QueryText (&fields)[N]) {
  // A type with more texts than a row has room for stops the build here instead of writing past
  // textIds.
  static_assert(N <= QueryResultRow::kTextSlots);
  TextSlots slots{};
  // Slot 0 is a real slot, so the unused ones need -1 rather than the zero they start with.
  for (int8_t& slot : slots) slot = -1;
  // The place in the list becomes the slot: Comment is third in kEventTexts, so its slot is 2 in
  // event rows, but second in kMilkingTexts, so 1 there.
  for (size_t i = 0; i < N; ++i) slots[size_t(fields[i])] = int8_t(i);
  return slots;
}

using T = QueryText;
// Position in these four lists is the slot number, so a number in textIds means something only
// together with the row's type. Reordering a list is harmless as long as all access goes through
// SlotOf.
constexpr QueryText kEventTexts[] = {T::Date,        T::EndDate,    T::Comment,     T::Timestamp,    T::EventTypeName,
                                     T::SecondParty, T::AnimalName, T::SpeciesName, T::LocationName, T::Contacts};
constexpr QueryText kMilkingTexts[] = {T::Date,        T::Comment,   T::AnimalName,
                                       T::SpeciesName, T::BreedName, T::LocationName};
constexpr QueryText kEggTexts[] = {T::Date,        T::Comment,   T::Color,        T::AnimalName,
                                   T::SpeciesName, T::BreedName, T::LocationName, T::SizeName};
constexpr QueryText kFinancialTexts[] = {T::Date,       T::Number,      T::Payee,        T::Memo,
                                         T::AnimalName, T::AccountName, T::CategoryName, T::AmountText};
constexpr TextSlots kEventSlots = SlotsOf(kEventTexts);
constexpr TextSlots kMilkingSlots = SlotsOf(kMilkingTexts);
constexpr TextSlots kEggSlots = SlotsOf(kEggTexts);
constexpr TextSlots kFinancialSlots = SlotsOf(kFinancialTexts);

// Gives -1 both for an unknown row type and for a text the type does not hold. The accessors below
// test for it; the sorting code does not, and relies on asking only for texts that its query types
// have.
int SlotOf(uint16_t rowType, QueryText field) {
  switch (rowType) {
    case kQueryEvents: return kEventSlots[size_t(field)];
    case kQueryMilking: return kMilkingSlots[size_t(field)];
    case kQueryEggsByBird:
    case kQueryEggsByFlock: return kEggSlots[size_t(field)];
    case kQueryFinancial: return kFinancialSlots[size_t(field)];
    default: return -1;
  }
}

}  // namespace

// Returns a reference, so the empty result has to be a static that outlives the call. A row
// without a pool, or a text its type does not hold, reads as empty.
const QString& QueryResultRow::text(QueryText field) const {
  static const QString empty;
  const int slot = SlotOf(rowType, field);
  return texts && slot >= 0 ? texts->text(textIds[size_t(slot)]) : empty;
}

// A text the row's type has no slot for is dropped silently, as is any text while the row has no
// pool.
void QueryResultRow::setText(QueryText field, const QString& value) {
  const int slot = SlotOf(rowType, field);
  if (texts && slot >= 0) textIds[size_t(slot)] = texts->add(value);
}

void QueryResultRow::setText(QueryText field, QStringView value) {
  const int slot = SlotOf(rowType, field);
  if (texts && slot >= 0) textIds[size_t(slot)] = texts->add(value);
}

void QueryResultRow::setSharedText(QueryText field, const QString& value) {
  const int slot = SlotOf(rowType, field);
  if (texts && slot >= 0) textIds[size_t(slot)] = texts->addShared(value);
}

// The number must come from the row's own pool, as it is only an index into it. resolve passes 0
// for a name that is not there.
void QueryResultRow::setTextNumber(QueryText field, uint32_t number) {
  const int slot = SlotOf(rowType, field);
  if (texts && slot >= 0) textIds[size_t(slot)] = number;
}

// Only the three keys are filled in; the other fields of the link stay zero.
EventXrefRecord QueryEventLink(const QueryResultRow& row) {
  EventXrefRecord link{};
  link.AFID_EVX = row.key;
  link.AFID_EVT = row.event;
  link.AFID_ANI = row.animal;
  return link;
}

// Changes the keys only. The names and species shown still belong to the old keys until the row is
// resolved again.
void SetQueryEventLink(QueryResultRow& row, const EventXrefRecord& link) {
  row.key = link.AFID_EVX;
  row.event = link.AFID_EVT;
  row.animal = link.AFID_ANI;
}

namespace {

// Every row starts here because the setText methods look up the slot by rowType and do nothing
// without a pool: both must be set before the first text.
QueryResultRow RowOf(TextPool& texts, const QueryParams& params) {
  QueryResultRow row;
  row.rowType = params.QueryType;
  row.texts = &texts;
  return row;
}

}  // namespace

// The row gets no animal name or species here, only the animal's key; QueryNames::resolve takes
// both from the animal. The type's texts arrive as numbers already in the same pool.
QueryResultRow EventResultRow(TextPool& texts, const QueryParams& params, QueriedEvent&& event,
                              const QueryEventTypeTexts& type) {
  QueryResultRow row = RowOf(texts, params);
  SetQueryEventLink(row, event.eventXref);
  row.location = event.location;
  // A read decodes each distinct date once and hands the same text to all its rows.
  row.setSharedText(QueryText::Date, event.date);
  row.setSharedText(QueryText::EndDate, event.endDate);
  row.setText(QueryText::Comment, event.comment);
  row.setText(QueryText::Timestamp, event.timestamp);
  row.setTextNumber(QueryText::EventTypeName, type.name);
  row.setTextNumber(QueryText::SecondParty, type.secondParty);
  return row;
}

// The second party is trimmed so that a blank one becomes empty, which is how resolve tells that
// an event has no contacts to show.
QueryEventTypeTexts QueryEventTypeTextsOf(TextPool& texts, const EventTypeRecord& type) {
  return QueryEventTypeTexts{texts.add(Str(type.NAME)), texts.add(Str(type.PARTY2).trimmed())};
}

// The animal's name, species key and breed key come with the join, so resolve has no need of the
// animals table for these rows.
QueryResultRow MilkingResultRow(TextPool& texts, const QueryParams& params, const MilkingAnimalJoinRecord& joined) {
  QueryResultRow row = RowOf(texts, params);
  const MilkingRecord& m = joined.milking;
  row.key = m.AFID_MLK;
  row.animal = joined.animal.AFID_ANI;
  row.setText(QueryText::AnimalName, QStringView(joined.animal.NAME));
  row.species = joined.animal.AFID_SPE;
  row.breed = joined.animal.AFID_BRE;
  row.location = m.AFID_LOC;
  row.setText(QueryText::Date, QStringView(m.DATE));
  row.time = m.TIME;
  row.how = m.HOW;
  row.quantity = uint32_t(m.QUANTITY);
  row.setText(QueryText::Comment, QStringView(m.COMMENT));
  return row;
}

QueryResultRow EggResultRow(TextPool& texts, const QueryParams& params, const EggAnimalJoinRecord& joined) {
  QueryResultRow row = RowOf(texts, params);
  const EggRecord& e = joined.egg;
  row.key = e.AFID_EGG;
  row.animal = joined.animal.AFID_ANI;
  row.setText(QueryText::AnimalName, QStringView(joined.animal.NAME));
  // A bird's species and breed; flock eggs carry their own species.
  row.species = joined.animal.AFID_ANI != 0 && joined.animal.AFID_SPE != 0 ? joined.animal.AFID_SPE : e.AFID_SPE;
  row.breed = joined.animal.AFID_BRE;
  row.location = e.AFID_LOC;
  row.setText(QueryText::Date, QStringView(e.DATE));
  row.time = e.TIME;
  // Going through 16 bits unsigned keeps a negative stored value from turning into a huge count:
  // -1 becomes 65535, not 4294967295.
  row.quantity = uint16_t(e.QUANTITY);
  row.size = e.SIZE;
  row.weight = uint32_t(e.WEIGHT);
  row.setText(QueryText::Color, QStringView(e.COLOR));
  row.setText(QueryText::Comment, QStringView(e.COMMENT));
  return row;
}

QueryResultRow FinancialResultRow(TextPool& texts, const QueryParams& params, const FinTransactionRecord& f) {
  QueryResultRow row = RowOf(texts, params);
  row.key = f.AFID_FIN;
  // Copied whatever the target is. Only with target 1 does resolve use it as the key of an animal.
  row.animal = f.AFID_XXX;
  row.target = f.TARGET;
  row.account = f.AFID_FNA;
  row.category = f.AFID_FNC;
  row.setText(QueryText::Number, QStringView(f.NUMBER));
  row.setText(QueryText::Date, QStringView(f.DATE));
  row.financialType = f.TYPE;
  row.setText(QueryText::Payee, QStringView(f.PAYEE));
  row.currency = f.AFID_CUR;
  row.amount = f.AMOUNT;
  row.setText(QueryText::Memo, QStringView(f.MEMO));
  return row;
}

// ---- Names ----

struct QueryNames::Tables {
  // A name as rows show it: read once, and added to the pool of the rows once, after
  // which the rows of that pool take its number.
  struct Name {
    QString text;
    const TextPool* pool = nullptr;  // the pool `number` is of
    // Holds only while `pool` is the pool of the row being resolved; for a row of another pool the
    // text is added there and the number replaced.
    uint32_t number = 0;
  };
  struct Animal {
    Name name;
    RecordId species = 0;
    RecordId breed = 0;
  };
  struct Currency {
    QString symbol;
    int32_t options = 0;
  };
  // Separate flags, since an empty map does not show whether a table was read: an empty table
  // would be read again for every row. Once a table is read its names stay as they were for the
  // life of the object.
  bool animalsRead = false, speciesRead = false, breedsRead = false, locationsRead = false, accountsRead = false,
       categoriesRead = false, currenciesRead = false, contactsRead = false;
  std::unordered_map<RecordId, Animal> animals;
  // When not empty, the only animals read: those the rows of a fill name.
  std::unordered_set<RecordId> wantedAnimals;
  std::unordered_map<RecordId, Name> species, breeds, locations, accounts, categories;
  std::unordered_map<RecordId, Currency> currencies;
  // Contact names by event key, in the order they were read.
  std::unordered_map<RecordId, QStringList> eventContacts;
};

// Reads nothing yet. Each table is read when the first row that needs it is resolved.
QueryNames::QueryNames(QWidget* window, const QueryParams& params)
    : tables_(std::make_unique<Tables>()), window_(window), params_(params) {}

// Defined here, after Tables, because unique_ptr can destroy it only where the type is complete.
QueryNames::~QueryNames() = default;

namespace {

// Reads the key and one text column of every row of a table into `names`, trimmed.
template <class Record, class Names>
void ReadNames(DbHandle database, int tableId, const char16_t* keyColumn, const char16_t* nameColumn,
               char16_t* (*nameOf)(Record&), Names& names) {
  // Only the key and the name are asked for, so the callback must not use other fields of the
  // record.
  ForEachStoredRow<Record>(
      database, tableId, Conditions{},
      [&](Record& record) { names[RecordKey(FarmTable(tableId), record)] = {Str(nameOf(record)).trimmed()}; }, 0,
      {TableOrdinal(tableId, keyColumn), TableOrdinal(tableId, nameColumn)});
}

}  // namespace

// Financial rows take their own branch and return early, as they show no species, breed or
// location. The others share the location lookup, then events and finally milking and eggs add
// what is theirs.
void QueryNames::resolve(QueryResultRow& row) {
  Tables& t = *tables_;
  const DbHandle db = params_.Db;
  // Sets a row's text to a name (empty for none).
  const auto setName = [&row](QueryText field, Tables::Name* name) {
    if (!name || !row.texts) {
      row.setTextNumber(field, 0);
      return;
    }
    // The first row that shows a name adds it to the pool and the later ones copy its number: 5000
    // rows in one location cost one add.
    if (name->pool != row.texts) {
      name->number = row.texts->add(name->text);
      name->pool = row.texts;
    }
    row.setTextNumber(field, name->number);
  };
  // Key 0 means that the row names no record. It and a key not found both give null, which setName
  // shows as empty. The pointer is not const because setName stores the pool number in the entry.
  const auto lookup = [](std::unordered_map<RecordId, Tables::Name>& names, RecordId key) -> Tables::Name* {
    if (key == 0) return nullptr;
    const auto found = names.find(key);
    return found == names.end() ? nullptr : &found->second;
  };
  const auto needAnimals = [&] {
    if (t.animalsRead) return;
    // Set before the read and whatever its outcome, so that a table that cannot be read is not
    // tried again for every row.
    t.animalsRead = true;
    auto record = std::make_unique<AnimalRecord>();
    ColumnBinding bindings[5] = {};
    // readAnimal picks the columns by their place in this list: 0 the key, 1 the species, 2 the
    // breed, 3 the name. Change both together.
    const std::vector<int16_t> columns = {TableOrdinal(kTableAnimals, u"AFID_ANI"), TableOrdinal(kTableAnimals, u"AFID_SPE"),
                                          TableOrdinal(kTableAnimals, u"AFID_BRE"), TableOrdinal(kTableAnimals, u"NAME")};
    BindStoredColumns(bindings, columns);
    // Each name decoded once, straight from its column; another engine reads records.
    const ODBCRowReader readAnimal = [](void* context, const QueryRow* row) {
      const auto number = [row](int at) { return static_cast<int32_t>(fnODBCRowNumber(row, at)); };
      // The reader captures nothing, so the tables reach it through the context pointer given to
      // ForEachColumnRow.
      auto& tables = *static_cast<Tables*>(context);
      // Still needed although the read may be narrowed: with more than kFewAnimals wanted the
      // whole table comes through here, and the unwanted ones are dropped before their names are
      // decoded.
      if (!tables.wantedAnimals.empty() && !tables.wantedAnimals.contains(number(0))) return;
      tables.animals[number(0)] = Tables::Animal{
          {ColumnFieldText(fnODBCRowText(row, 3), std::extent_v<decltype(AnimalRecord::NAME)>, ColumnBlanks::kKept)
               .trimmed()},
          number(1), number(2)};
    };
    // When the rows name a few animals of what may be a big farm, only those are fetched:
    // the engine leaves out the others before they are read. When they name many, the
    // test would cost every row more than it saves.
    constexpr size_t kFewAnimals = 2000;
    // Passed on by address and itself pointing at the tables, so it is a local of this scope that
    // lasts until the read is over.
    const ColumnTest wanted{nullptr,
                            [](void* context, int64_t key) {
                              return static_cast<const Tables*>(context)->wantedAnimals.contains(int32_t(key)) ? 1 : 0;
                            },
                            &t};
    // 40 wanted animals give a condition and only those 40 are fetched. 2001, or an empty set,
    // give none and every animal is read.
    const Conditions narrowed = t.wantedAnimals.empty() || t.wantedAnimals.size() > kFewAnimals
                                    ? Conditions{}
                                    : Conditions{ColumnTestCondition(TableOrdinal(kTableAnimals, u"AFID_ANI"), &wanted)};
    // Only -1 leads on to the record read below; any other result, a failed read included, ends
    // here. Both ways apply the same wanted test and trimming, so the names come out alike.
    if (ForEachColumnRow(db, TableList, kTableAnimals, narrowed.data(), bindings, record.get(), readAnimal, &t) != -1)
      return;
    ForEachStoredRow<AnimalRecord>(
        db, kTableAnimals, Conditions{},
        [&](AnimalRecord& a) {
          if (t.wantedAnimals.empty() || t.wantedAnimals.contains(a.AFID_ANI))
            t.animals[a.AFID_ANI] = Tables::Animal{{Str(a.NAME).trimmed()}, a.AFID_SPE, a.AFID_BRE};
        },
        0, columns);
  };
  const auto needSpecies = [&] {
    if (!t.speciesRead) ReadNames<SpecieRecord>(db, kTableSpecies, u"AFID_SPE", u"NAME", [](SpecieRecord& r) { return r.NAME; }, t.species);
    t.speciesRead = true;
  };
  const auto needBreeds = [&] {
    if (!t.breedsRead) ReadNames<BreedRecord>(db, kTableBreeds, u"AFID_BRE", u"NAME", [](BreedRecord& r) { return r.NAME; }, t.breeds);
    t.breedsRead = true;
  };
  const auto needLocations = [&] {
    if (!t.locationsRead)
      ReadNames<LocationRecord>(db, kTableLocations, u"AFID_LOC", u"NAME", [](LocationRecord& r) { return r.NAME; }, t.locations);
    t.locationsRead = true;
  };

  if (row.rowType == kQueryFinancial) {
    if (!t.accountsRead)
      ReadNames<FinAccountRecord>(db, kTableFinAccounts, u"AFID_FNA", u"NAME", [](FinAccountRecord& r) { return r.NAME; }, t.accounts);
    if (!t.categoriesRead)
      ReadNames<FinCategoryRecord>(db, kTableFinCategories, u"AFID_FNC", u"NAME", [](FinCategoryRecord& r) { return r.NAME; }, t.categories);
    t.accountsRead = t.categoriesRead = true;
    // With any other target the key in row.animal is not looked up, and the cell shows the
    // not-applicable text.
    if (row.target == 1) {
      needAnimals();
      const auto found = t.animals.find(row.animal);
      setName(QueryText::AnimalName, found == t.animals.end() ? nullptr : &found->second.name);
    } else {
      row.setText(QueryText::AnimalName, Text(kTextNA));
    }
    setName(QueryText::AccountName, lookup(t.accounts, row.account));
    setName(QueryText::CategoryName, lookup(t.categories, row.category));
    // Cleared first, so that a row resolved again after its amount became 0 does not keep the old
    // text. A zero amount shows as a blank cell.
    row.setText(QueryText::AmountText, QString());
    if (row.amount != 0) {
      if (!t.currenciesRead) {
        ForEachStoredRow<CurrencyRecord>(
            db, kTableCurrency, Conditions{},
            [&](CurrencyRecord& c) { t.currencies[c.AFID_CUR] = Tables::Currency{Str(c.SYMBOL).trimmed(), c.OPTIONS}; },
            0,
            {TableOrdinal(kTableCurrency, u"AFID_CUR"), TableOrdinal(kTableCurrency, u"OPTIONS"),
             TableOrdinal(kTableCurrency, u"SYMBOL")});
        t.currenciesRead = true;
      }
      const auto found = t.currencies.find(row.currency);
      // A currency that is not found gives an empty symbol and no options; the amount is still
      // shown.
      const Tables::Currency currency = found == t.currencies.end() ? Tables::Currency{} : found->second;
      row.setText(QueryText::AmountText, FormatMoneyAmount(row.amount, currency.symbol, (currency.options & 0x1) != 0));
    }
    return;
  }

  needSpecies();
  needLocations();
  setName(QueryText::LocationName, lookup(t.locations, row.location));
  if (row.rowType == kQueryEvents) {
    needAnimals();
    const auto found = t.animals.find(row.animal);
    // The event's species is that of its animal, so this has to run before the species name is
    // looked up below.
    if (found != t.animals.end()) {
      setName(QueryText::AnimalName, &found->second.name);
      row.species = found->second.species;
    }
    setName(QueryText::SpeciesName, lookup(t.species, row.species));
    // Cleared first for the same reason as the amount: an edited event may have lost its second
    // party or its contacts.
    row.setText(QueryText::Contacts, QString());
    // The join of links and contacts is read only once some event has a second party; a result
    // without one never pays for it.
    if (!row.text(QueryText::SecondParty).isEmpty()) {
      if (!t.contactsRead) {
        t.contactsRead = true;
        const int j = kJoinContactXrefContact;
        // Target 2 keeps the links whose AFID_XXX is an event key; without the test, links of
        // other targets with the same number would show up as contacts of an event.
        const Conditions conditions = {
            JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_CON", u"dbContactXref"),
                          ColumnOrdinal(JoinList, j, u"AFID_CON", u"dbContacts")),
            IntCondition(ColumnOrdinal(JoinList, j, u"TARGET", u"dbContactXref"), kValueInt16, 2)};
        ForEachStoredJoinRow<ContactXrefContactJoinRecord>(
            db, j, conditions,
            [&](ContactXrefContactJoinRecord& link) {
              t.eventContacts[link.contactXref.AFID_XXX].push_back(Str(link.contact.NAME).trimmed());
            },
            {ColumnOrdinal(JoinList, j, u"AFID_XXX", u"dbContactXref"), ColumnOrdinal(JoinList, j, u"NAME", u"dbContacts")});
      }
      // With second party "Buyer" and two contacts the text becomes "[Buyer] North Farm; South
      // Farm", cut to 256 characters. Without contacts it stays empty, brackets included.
      const auto names = t.eventContacts.find(row.event);
      if (names != t.eventContacts.end())
        row.setText(QueryText::Contacts, (QStringLiteral("[") + row.text(QueryText::SecondParty) + QStringLiteral("] ") +
                                          names->second.join(QStringLiteral("; ")))
                                             .left(256));
    }
    return;
  }
  // Milking and eggs: species and breed by key.
  needBreeds();
  setName(QueryText::SpeciesName, lookup(t.species, row.species));
  setName(QueryText::BreedName, lookup(t.breeds, row.breed));
  if (row.rowType == kQueryEggsByBird || row.rowType == kQueryEggsByFlock) {
    // The unit of the egg's own weight decides which table names its size code, so one code may
    // read differently in two rows.
    const EggSizeNameTable& table =
        QuantityUnitOf(row.weight) == kDecimalGrams ? params_.SizeNamesGrams : params_.SizeNamesOunces;
    row.setText(QueryText::SizeName, QString());
    for (const EggSizeNameEntry& entry : table.entries) {
      // A code of 0 ends the table. As this test comes first, an egg with size 0 gets no size
      // name.
      if (entry.sizeCode == 0) break;
      if (entry.sizeCode == row.size) row.setText(QueryText::SizeName, Str(entry.name));
    }
  }
}

// The wanted animals must be collected before the first resolve, which reads the table. Afterwards
// this object knows only those animals: a row that names another one finds no name.
void QueryNames::resolveAll(const std::vector<QueryResultRow*>& rows) {
  // A query that keeps a few events of a big farm then decodes a few names, not all.
  Tables& t = *tables_;
  if (!t.animalsRead) {
    for (const QueryResultRow* row : rows) {
      // These are the rows for which resolve calls needAnimals. The two tests must stay alike, or
      // an animal that a row needs is left out of the read.
      if (row->rowType == kQueryEvents || (row->rowType == kQueryFinancial && row->target == 1))
        t.wantedAnimals.insert(row->animal);
    }
  }
  for (QueryResultRow* row : rows) resolve(*row);
}

// ---- Texts and order ----

QueryCellStyle CurrentQueryCellStyle() { return QueryCellStyle{IsRegionalDateDisplay() != 0}; }

// Asks for the regional setting on each call; use the overload with a style when many cells are
// wanted.
QString QueryResultItemText(const QueryResultRow& row, int column) {
  return QueryResultItemText(row, column, CurrentQueryCellStyle());
}

// The column index counts within the column set of the row's type, so the same number means
// different things in different queries. An unknown column or type gives an empty text.
QString QueryResultItemText(const QueryResultRow& row, int column, const QueryCellStyle& style) {
  switch (row.rowType) {
    case kQueryEvents:
      switch (column) {
        case kEvAnimal: return row.text(QueryText::AnimalName);
        case kEvSpecie: return row.text(QueryText::SpeciesName);
        case kEvEvent: return row.text(QueryText::EventTypeName);
        case kEvDate: return DateText(style, row.text(QueryText::Date), 0);
        case kEvEndDate: return DateText(style, row.text(QueryText::EndDate), 0);
        case kEvLocation: return row.text(QueryText::LocationName);
        case kEvComment: return row.text(QueryText::Comment);
        case kEvModified: return TimestampText(row.text(QueryText::Timestamp));
        case kEvContacts: return row.text(QueryText::Contacts);
        default: return {};
      }
    case kQueryMilking:
      switch (column) {
        case kMkAnimal: return row.text(QueryText::AnimalName);
        case kMkSpecie: return row.text(QueryText::SpeciesName);
        case kMkBreed: return row.text(QueryText::BreedName);
        case kMkDate: return DateText(style, row.text(QueryText::Date), row.time);
        case kMkQuantity: return QuantityText(row.quantity);
        case kMkLocation: return row.text(QueryText::LocationName);
        case kMkHow: return HowText(row.how);
        default: return {};
      }
    case kQueryEggsByBird:
    case kQueryEggsByFlock:
      switch (column) {
        case kEgAnimal: return row.text(QueryText::AnimalName);
        case kEgSpecie: return row.text(QueryText::SpeciesName);
        case kEgBreed: return row.text(QueryText::BreedName);
        case kEgDate: return DateText(style, row.text(QueryText::Date), row.time);
        case kEgCount: return QString::number(row.quantity);
        case kEgSize: return row.text(QueryText::SizeName);
        case kEgWeight: return WeightText(row.weight);
        case kEgColor: return row.text(QueryText::Color);
        case kEgLocation: return row.text(QueryText::LocationName);
        case kEgComment: return row.text(QueryText::Comment);
        default: return {};
      }
    case kQueryFinancial:
      switch (column) {
        case kFnAnimal: return row.text(QueryText::AnimalName);
        case kFnAssociation: return AssociationText(row.target);
        case kFnAccount: return row.text(QueryText::AccountName);
        case kFnCategory: return row.text(QueryText::CategoryName);
        case kFnType: return FinancialTypeText(row.financialType);
        case kFnNumber: return row.text(QueryText::Number);
        // The only date shown with long words.
        case kFnDate: return DateText(style, row.text(QueryText::Date), 0, true);
        case kFnAmount: return row.text(QueryText::AmountText);
        case kFnPayee: return row.text(QueryText::Payee);
        case kFnMemo: return row.text(QueryText::Memo);
        default: return {};
      }
    default: return {};
  }
}

namespace {

// The first non-zero of the comparisons, in order.
template <class... Steps>
int FirstOf(Steps... steps) {
  // The steps run from left to right and are called only while the result is still 0. Once the
  // species differ, the event names and dates after them are not compared at all.
  int result = 0;
  ((result = result != 0 ? result : steps()), ...);
  return result;
}

// The cell texts of two rows: the ones the list keeps while it sorts, else worked out.
int CompareCellTexts(const QueryResultRow& a, const QueryResultRow& b, int column) {
  // Kept texts are found by the row's address. Both must be there to be used; otherwise both are
  // worked out in one style, so that a kept text is never compared with a fresh one.
  const QString* keptA = KeptTextWhileSorting(&a, column);
  const QString* keptB = KeptTextWhileSorting(&b, column);
  if (keptA && keptB) return CompareTexts(*keptA, *keptB);
  const QueryCellStyle style = CurrentQueryCellStyle();
  return CompareTexts(QueryResultItemText(a, column, style), QueryResultItemText(b, column, style));
}

// A row without an animal key compares as empty, not by the text its cell shows, so such rows
// stand together.
int FinancialAnimalText(const QueryResultRow& a, const QueryResultRow& b) {
  const QString first = a.animal != 0 ? a.text(QueryText::AnimalName) : QString();
  const QString second = b.animal != 0 ? b.text(QueryText::AnimalName) : QString();
  return CompareTexts(first, second);
}

// Both rows must be of the same type, as only the type of the first is looked at. The comparisons
// are lambdas so that only those the column needs are worked out; a negative column asks for the
// default order.
int CompareByColumn(const QueryResultRow& a, const QueryResultRow& b, int column) {
  const auto date = [&] { return Sign(int64_t(DateKey(a.text(QueryText::Date))) - DateKey(b.text(QueryText::Date))); };
  const auto time = [&] { return Sign(int64_t(Time24(a.time)) - Time24(b.time)); };
  // Whole-number division drops the last two digits of the converted quantity, so 1250 and 1299
  // tie at 12. SortInDefaultOrder makes its key the same way.
  const auto litres = [&] {
    return Sign(int64_t(ConvertQuantity(a.quantity, kUnitLiters) / 100) - ConvertQuantity(b.quantity, kUnitLiters) / 100);
  };
  const auto text = [&] { return CompareCellTexts(a, b, column); };
  // The column is captured by value because the returned comparison runs after this call has
  // ended.
  const auto textOf = [&](int textColumn) { return [&a, &b, textColumn] { return CompareCellTexts(a, b, textColumn); }; };
  switch (a.rowType) {
    case kQueryEvents:
      if (column < 0) return FirstOf(textOf(kEvAnimal), textOf(kEvSpecie), textOf(kEvEvent), date);
      if (column == kEvDate) return date();
      if (column == kEvEndDate) return Sign(int64_t(DateKey(a.text(QueryText::EndDate))) - DateKey(b.text(QueryText::EndDate)));
      return text();
    case kQueryMilking:
      if (column < 0)
        return FirstOf(textOf(kMkAnimal), textOf(kMkSpecie), textOf(kMkBreed), date, time, litres);
      if (column == kMkDate) return FirstOf(date, time);
      if (column == kMkQuantity) return litres();
      return text();
    case kQueryEggsByBird:
    case kQueryEggsByFlock:
      if (column < 0) return FirstOf(textOf(kEgAnimal), textOf(kEgSpecie), textOf(kEgBreed), date, time);
      if (column == kEgDate) return FirstOf(date, time);
      // Weights by number in one unit, as the shown texts do not sort.
      if (column == kEgWeight)
        return Sign(int64_t(QuantityAmount(ConvertDecimalWeight(a.weight, kDecimalGrams))) -
                    QuantityAmount(ConvertDecimalWeight(b.weight, kDecimalGrams)));
      return text();
    case kQueryFinancial: {
      const auto animalText = [&] { return FinancialAnimalText(a, b); };
      // Keeps the transactions of two animals with the same name apart: with keys 7 and 12, all
      // rows of 7 come before those of 12, whatever their dates.
      const auto animalKey = [&] { return Sign(int64_t(a.animal) - b.animal); };
      const auto typeText = [&] { return CompareTexts(FinancialTypeText(a.financialType), FinancialTypeText(b.financialType)); };
      // Compares the stored amounts as they are, without regard to their currencies.
      const auto amount = [&] { return Sign(int64_t(a.amount) - b.amount); };
      if (column < 0) return FirstOf(animalText, animalKey, date, typeText, amount);
      if (column == kFnAnimal) return FirstOf(animalText, animalKey);
      // By number first, so that "9" comes before "10". A text that is no whole number counts as 0
      // and such rows are then ordered by their text, as are "7" and "07".
      if (column == kFnNumber)
        return FirstOf([&] { return Sign(int64_t(a.text(QueryText::Number).trimmed().toInt()) - b.text(QueryText::Number).trimmed().toInt()); },
                       [&] { return CompareTexts(a.text(QueryText::Number), b.text(QueryText::Number)); });
      if (column == kFnDate) return date();
      if (column == kFnAmount) return amount();
      return text();
    }
    default: return 0;
  }
}

}  // namespace

// Only a negative direction reverses the order; 0 counts as ascending.
int QueryResultCompare(const QueryResultRow& first, const QueryResultRow& second, int column, int direction) {
  return CompareByColumn(first, second, column) * (direction < 0 ? -1 : 1);
}

// The style is captured once, so the cells keep the date display of this call until it is made
// again. The list must hold QueryResultRow records only, as the pointer is cast unchecked.
void UseQueryResultRows(RecordListView* list) {
  list->records()->setTextFunction([style = CurrentQueryCellStyle()](const void* record, int column) {
    return QueryResultItemText(*static_cast<const QueryResultRow*>(record), column, style);
  });
}

namespace {

// A row's place in the default order of the events, milking and egg queries as numbers:
// the ranks of its three texts, then date, time and litres (zero where the type has
// none), then its place in the read, which keeps the sort stable.
struct DefaultOrderKey {
  std::array<int, 3> ranks;
  uint32_t date;
  uint32_t time;
  uint32_t litres;
  // Also the index from which SortInDefaultOrder fetches the row afterwards, and what makes each
  // key unique.
  uint32_t readPlace;
  bool operator<(const DefaultOrderKey& other) const {
    return std::tie(ranks, date, time, litres, readPlace) <
           std::tie(other.ranks, other.date, other.time, other.litres, other.readPlace);
  }
};

// The texts of the first three default-order columns of the types ordered by ranks: the
// cells of those columns show them as they are.
std::array<QueryText, 3> RankedTexts(int queryType) {
  if (queryType == kQueryEvents) return {QueryText::AnimalName, QueryText::SpeciesName, QueryText::EventTypeName};
  return {QueryText::AnimalName, QueryText::SpeciesName, QueryText::BreedName};
}

// Sets the keys' ranks: the places of the rows' first three default-order texts by the
// list's collation (equal texts share one), worked out once per fill so that sorting
// many rows compares numbers. The rows of a fill share one pool, which numbers each
// distinct text once: each number is ranked once.
void RankTexts(const std::vector<QueryResultRow*>& rows, int queryType, std::vector<DefaultOrderKey>& keys) {
  if (rows.empty()) return;
  const TextPool& pool = *rows.front()->texts;
  const QCollator collator = ListCollator();
  const std::array<QueryText, 3> fields = RankedTexts(queryType);
  // Indexed by text number, so it is as large as the pool. All names must be in the pool by now: a
  // text added later would have no place here.
  std::vector<int> rankOf(pool.size());
  std::vector<uint32_t> distinct;
  std::vector<const QString*> texts;
  for (size_t n = 0; n < fields.size(); ++n) {
    const size_t slot = size_t(SlotOf(uint16_t(queryType), fields[n]));
    distinct.clear();
    std::fill(rankOf.begin(), rankOf.end(), -1);
    for (const QueryResultRow* row : rows) {
      const uint32_t number = row->textIds[slot];
      if (rankOf[number] < 0) {
        // A provisional value that only marks the number as seen, so that it enters `distinct`
        // once. The real rank replaces it below.
        rankOf[number] = 0;
        distinct.push_back(number);
      }
    }
    texts.clear();
    for (const uint32_t number : distinct) texts.push_back(&pool.text(number));
    // The ranks come back in the order of `distinct`. If three rows hold the numbers 5, 9 and 5,
    // two texts are ranked and the first and third row get the same rank.
    const std::vector<int> ranks = CollationRanks(texts, collator);
    for (size_t i = 0; i < distinct.size(); ++i) rankOf[distinct[i]] = ranks[i];
    // Relies on keys[i] still belonging to rows[i], so this has to run before the keys are sorted.
    for (size_t i = 0; i < rows.size(); ++i) keys[i].ranks[n] = rankOf[rows[i]->textIds[slot]];
  }
}

// Puts the rows into the default order (QueryResultCompare with column -1).
void SortInDefaultOrder(std::vector<QueryResultRow*>& rows, int queryType) {
  if (queryType == kQueryFinancial) {
    // Its order starts with texts, not ranks: compared as they stand.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QueryResultRow* a, const QueryResultRow* b) { return QueryResultCompare(*a, *b, -1, 1) < 0; });
    return;
  }
  // Events leave time at 0 and only milking sets litres, just as the default comparison of each
  // type uses them.
  const bool timed = queryType != kQueryEvents;
  const bool milking = queryType == kQueryMilking;
  std::vector<DefaultOrderKey> keys(rows.size());
  // Each distinct date keyed once, by its number in the rows' pool.
  const size_t dateSlot = size_t(SlotOf(uint16_t(queryType), QueryText::Date));
  std::vector<uint32_t> dateKeys(rows.empty() ? 0 : rows.front()->texts->size());
  // Kept apart from the keys, so that no key value has to stand for "not worked out yet". 10000
  // rows on 300 dates make 300 keys.
  std::vector<bool> dateKeyed(dateKeys.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const QueryResultRow& row = *rows[i];
    const uint32_t date = row.textIds[dateSlot];
    if (!dateKeyed[date]) {
      dateKeys[date] = DateKey(row.text(QueryText::Date));
      dateKeyed[date] = true;
    }
    keys[i] = DefaultOrderKey{{}, dateKeys[date], timed ? Time24(row.time) : 0,
                              milking ? ConvertQuantity(row.quantity, kUnitLiters) / 100 : 0, uint32_t(i)};
  }
  // Fills in the ranks left empty above; the sort on the next line compares them first.
  RankTexts(rows, queryType, keys);
  std::sort(keys.begin(), keys.end());
  // Row i becomes the row read at keys[i].readPlace, rewritten in place cycle by cycle
  // (no second list of the rows beside the keys); a place taken is marked done.
  constexpr uint32_t kDone = UINT32_MAX;
  // Rows A, B, C with sorted places 2, 0, 1 become C, A, B: place 0 takes C, place 2 takes B, and
  // place 1 takes the saved A, which closes the cycle.
  for (size_t start = 0; start < rows.size(); ++start) {
    if (keys[start].readPlace == kDone) continue;
    // Saved because its place is the first to be overwritten; it goes in last, where the cycle
    // ends.
    QueryResultRow* const first = rows[start];
    size_t at = start;
    for (;;) {
      const size_t from = std::exchange(keys[at].readPlace, kDone);
      // A row that already stands in its place ends its cycle here at once.
      if (from == start) {
        rows[at] = first;
        break;
      }
      rows[at] = rows[from];
      at = from;
    }
  }
}

}  // namespace

// Whatever the read returned, the rows kept so far are resolved, sorted and appended, so a read
// that fails midway can still show rows. An unknown query type reads nothing and returns 0. Rows
// already in the list are not removed here.
int FillQueryResults(QWidget* dialog, const QueryParams& params, const QueryCriteria& criteria, RecordListView* list) {
  // The rows live in blocks the list keeps, not in a heap block each, with the texts
  // they share.
  struct Store {
    // Declared before the rows so that it is destroyed after them, since each row points to it.
    TextPool texts;
    BlockStore<QueryResultRow> rows;
  };
  auto store = std::make_shared<Store>();
  TextPool& texts = store->texts;
  QueryNames names(dialog, params);
  // Rows are kept without looked-up names while reading; resolveAll needs the whole set first to
  // know which animals to read.
  const auto keep = [&](QueryResultRow row) { store->rows.add(std::move(row)); };
  int result = 0;
  switch (params.QueryType) {
    case kQueryEvents: {
      // Each type's texts made once and shared by its rows.
      std::unordered_map<RecordId, QueryEventTypeTexts> types;
      result = ReadQueriedEvents(params.Db, criteria, [&](QueriedEvent&& event, const EventTypeRecord& type) {
        // The texts are made only when the type is new, so 500 events of one type add its name
        // once.
        auto [entry, added] = types.try_emplace(type.AFID_ETY);
        if (added) entry->second = QueryEventTypeTextsOf(texts, type);
        keep(EventResultRow(texts, params, std::move(event), entry->second));
      });
      if (!result) ReportDbError(dialog, params.Db, u"ACFMEvent", __LINE__);
      break;
    }
    case kQueryMilking:
      result = CheckDbResult(dialog, ReadMilkingQueryRows(params.Db, criteria,
                                    [&](const MilkingAnimalJoinRecord& r) { keep(MilkingResultRow(texts, params, r)); }));
      break;
    case kQueryEggsByBird:
    case kQueryEggsByFlock:
      result = CheckDbResult(dialog, ReadEggQueryRows(params.Db, criteria, params.QueryType == kQueryEggsByBird,
                                [&](const EggAnimalJoinRecord& r) { keep(EggResultRow(texts, params, r)); }));
      break;
    case kQueryFinancial:
      result = CheckDbResult(dialog, ReadFinancialQueryRows(params.Db, criteria,
                                      [&](const FinTransactionRecord& r) { keep(FinancialResultRow(texts, params, r)); }));
      break;
    default: break;
  }
  UseQueryResultRows(list);  // the style the texts of this fill are shown in
  // The pointers lead into the store's blocks. Sorting moves only the pointers, and the store has
  // to live as long as they are used.
  std::vector<QueryResultRow*> rows = store->rows.takeRecords();
  // Before the sort, because the default order begins with names that are still empty until this
  // is done.
  names.resolveAll(rows);
  SortInDefaultOrder(rows, params.QueryType);
  // What reading and sorting worked in goes back before the list makes its rows.
  ReturnFreedPagesOf(rows.size());
  DialogLayout* layout = DialogLayout::Of(list);
  ResetListSort(layout, 1);
  // No column is marked, which fits the default order the rows are already in.
  SetListSortArrow(list, -1, 1);
  // The list takes over the store along with the pointers, which keeps the rows and their texts
  // alive after this function returns.
  list->records()->appendStoredRecords(std::move(store), std::move(rows));
  return result;
}
