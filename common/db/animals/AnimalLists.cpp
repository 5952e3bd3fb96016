#include "db/animals/AnimalLists.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ColumnReads.h"
#include "db/records/JoinRecords.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

#include "QueryColumns.h"

namespace {

constexpr int16_t kClassificationBorn = 3;
constexpr int16_t kClassificationDied = 5;

// Every stored column of dbAnimals but the note, as the join names them. The note is
// left out: the library clears a bound text field to its full size for every row, and
// the note's 16 KB made that most of a long list's fill.
constexpr const char16_t* kAnimalColumns[] = {u"AFID_ANI", u"MODIFIED", u"AFID_SPE",    u"AFID_BRE",    u"NAME",
                                              u"USERREF",  u"GENDER",   u"AFID_MOTHER", u"AFID_FATHER", u"AFID_BRX",
                                              u"FLAGS",    u"GESTATION", u"HEAT",        u"TIMESTAMP"};

// The keys met so far in one read. Keys are handed out from a counter, so most lie in a
// small range: those are kept in a bit per key (a list of 10,000 animals needs 1.3 KB
// instead of a node and a bucket per animal); any other key in a set.
class SeenKeys {
 public:
  // Whether `key` is new; it counts as met from now on.
  bool insert(RecordId key) {
    if (key < 0 || key >= kDenseKeys) return others_.insert(key).second;
    const size_t word = static_cast<size_t>(key) / 64;
    const uint64_t bit = uint64_t(1) << (key % 64);
    if (word >= dense_.size()) dense_.resize(std::max(word + 1, dense_.size() * 2));
    if (dense_[word] & bit) return false;
    dense_[word] |= bit;
    return true;
  }

 private:
  static constexpr RecordId kDenseKeys = RecordId(1) << 22;  // at most 512 KB of bits
  std::vector<uint64_t> dense_;
  std::unordered_set<RecordId> others_;
};

// A condition list built at run time, with its end entry.
class ConditionList {
 public:
  void add(const WhereCondition& condition) { items_.push_back(condition); }
  const WhereCondition* data() {
    items_.push_back(WhereCondition{});
    return items_.data();
  }

 private:
  std::vector<WhereCondition> items_;
};

void Bind(ColumnBinding* bindings, std::initializer_list<int16_t> ordinals) {
  int n = 0;
  for (int16_t ordinal : ordinals) bindings[n++].ordinal = ordinal;
}

}  // namespace

int ReadOwnerLinks(DbHandle database, OwnerLinks* links) {
  *links = OwnerLinks{};
  const int16_t linked = TableOrdinal(kTableContactXref, u"AFID_XXX");
  const int16_t target = TableOrdinal(kTableContactXref, u"TARGET");
  const int16_t role = TableOrdinal(kTableContactXref, u"TYPE");
  const int16_t contact = TableOrdinal(kTableContactXref, u"AFID_CON");
  ColumnBinding bindings[5] = {};
  Bind(bindings, {linked, target, contact});
  const Conditions owners = {IntCondition(role, kValueInt16, kContactRoleOwner)};
  ContactXrefRecord row{};
  std::vector<std::pair<RecordId, RecordId>> animalOwners;
  const int result =
      ForEachRow(database, TableList, kTableContactXref, owners, bindings, &row, [&](const ContactXrefRecord& link) {
        if (link.TARGET == kContactTargetFarm)
          links->farmOwners.push_back(link.AFID_CON);
        else if (link.TARGET == kContactTargetAnimal)
          animalOwners.emplace_back(link.AFID_XXX, link.AFID_CON);
      });
  if (!result) {
    *links = OwnerLinks{};
    return 0;
  }
  const std::unordered_set<RecordId> farm(links->farmOwners.begin(), links->farmOwners.end());
  for (const auto& [animal, owner] : animalOwners)
    if (farm.count(owner)) links->animalsOwnedByFarm.insert(animal);
  return 1;
}

ListedAnimal ListAnimal(const AnimalRecord& animal) {
  ListedAnimal listed;
  listed.AFID_ANI = animal.AFID_ANI;
  listed.MODIFIED = animal.MODIFIED;
  listed.AFID_SPE = animal.AFID_SPE;
  listed.AFID_BRE = animal.AFID_BRE;
  listed.NAME = FieldText(animal.NAME);
  listed.USERREF = FieldText(animal.USERREF);
  listed.GENDER = animal.GENDER;
  listed.FLAGS = animal.FLAGS;
  listed.AFID_MOTHER = animal.AFID_MOTHER;
  listed.AFID_FATHER = animal.AFID_FATHER;
  listed.AFID_BRX = animal.AFID_BRX;
  listed.GESTATION = animal.GESTATION;
  listed.HEAT = animal.HEAT;
  std::copy(std::begin(animal.TIMESTAMP), std::end(animal.TIMESTAMP), listed.TIMESTAMP);
  listed.SpecieNameCache = FieldText(animal.SpecieNameCache);
  listed.BreedNameCache = FieldText(animal.BreedNameCache);
  listed.BornKey = animal.BornKey;
  listed.DiedKey = animal.DiedKey;
  return listed;
}

namespace {

// The read of a filter's animals: the category links joined to their animals, the
// category not read; the column list is the link's animal key, then kAnimalColumns.
struct ListedAnimalsRead {
  ConditionList conditions;
  ColumnBinding bindings[std::size(kAnimalColumns) + 2] = {};

  explicit ListedAnimalsRead(const AnimalListFilter& filter) {
    const int j = kJoinCategoryAnimal;
    const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbCatXref");
    const int16_t linkCategory = ColumnOrdinal(JoinList, j, u"AFID_CAT", u"dbCatXref");
    const int16_t animalKey = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbAnimals");
    const int16_t gender = ColumnOrdinal(JoinList, j, u"GENDER", u"dbAnimals");
    bindings[0].ordinal = linkAnimal;
    for (size_t i = 0; i < std::size(kAnimalColumns); ++i)
      bindings[i + 1].ordinal = ColumnOrdinal(JoinList, j, kAnimalColumns[i], u"dbAnimals");
    conditions.add(JoinCondition(linkAnimal, animalKey));
    if (filter.category) conditions.add(UInt32Condition(linkCategory, filter.category));
    if (filter.gender != kAnyGender) conditions.add(IntCondition(gender, kValueInt16, filter.gender));
    if (filter.excludedAnimal) conditions.add(Int32Condition(animalKey, filter.excludedAnimal, kWhereNotEqual));
  }
};

// Whether the filters that the statement does not apply keep the animal.
bool KeptByFilter(const AnimalListFilter& filter, RecordId animal, int32_t flags, RecordId species) {
  if (filter.hideNotActive && !(flags & kAnimalActive)) return false;
  if (filter.owners && !filter.owners->farmOwners.empty() && !filter.owners->keeps(animal)) return false;
  return !filter.species || std::find(filter.species->begin(), filter.species->end(), species) != filter.species->end();
}

// What one column read hands over, and what it collects.
struct ListedRowsReader {
  const AnimalListFilter& filter;
  const std::function<void(ListedAnimal&&)>& take;
  AnimalListCounts& counts;
  SeenKeys listed;

  // Places in the column list (the link's animal key comes first).
  enum : int { kKey = 1, kModified, kSpecies, kBreed, kName, kUserRef, kGender, kMother, kFather, kBrx, kFlags,
               kGestation, kHeat, kTimestamp, kColumns };
  static_assert(std::size(kAnimalColumns) + 1 == size_t(kColumns));

  static void Read(void* context, const QueryRow* row) {
    auto& self = *static_cast<ListedRowsReader*>(context);
    // Integers as a record's 32-bit (and 16-bit) fields keep them.
    const auto number = [row](int at) { return static_cast<int32_t>(fnODBCRowNumber(row, at)); };
    const auto text = [row](int at, size_t capacity) { return ColumnFieldText(fnODBCRowText(row, at), capacity); };
    const RecordId key = number(kKey);
    if (!self.listed.insert(key)) return;
    ++self.counts.total;
    if (!KeptByFilter(self.filter, key, number(kFlags), number(kSpecies))) return;
    ++self.counts.shown;
    ListedAnimal animal;
    animal.AFID_ANI = key;
    animal.MODIFIED = number(kModified);
    animal.AFID_SPE = number(kSpecies);
    animal.AFID_BRE = number(kBreed);
    animal.NAME = text(kName, std::extent_v<decltype(AnimalRecord::NAME)>);
    animal.USERREF = text(kUserRef, std::extent_v<decltype(AnimalRecord::USERREF)>);
    animal.GENDER = static_cast<int16_t>(number(kGender));
    animal.FLAGS = number(kFlags);
    animal.AFID_MOTHER = number(kMother);
    animal.AFID_FATHER = number(kFather);
    animal.AFID_BRX = number(kBrx);
    animal.GESTATION = number(kGestation);
    animal.HEAT = number(kHeat);
    const QString stamp = text(kTimestamp, std::size(animal.TIMESTAMP));
    std::copy_n(reinterpret_cast<const char16_t*>(stamp.utf16()), stamp.size(), animal.TIMESTAMP);
    self.take(std::move(animal));
  }
};

}  // namespace

int ReadListedAnimals(DbHandle database, const AnimalListFilter& filter,
                      const std::function<void(const AnimalRecord&)>& take, AnimalListCounts* counts) {
  *counts = AnimalListCounts{};
  ListedAnimalsRead read(filter);
  auto row = std::make_unique<CategoryAnimalJoinRecord>();
  // An animal of several categories comes once per link: the first is kept. (A DISTINCT
  // select would do it too, but has the database compare every row of a long list.)
  SeenKeys listed;
  return ForEachRow(
      database, JoinList, kJoinCategoryAnimal, read.conditions.data(), read.bindings, row.get(),
      [&](CategoryAnimalJoinRecord& fetched) {
        AnimalRecord& animal = fetched.animal;
        if (!listed.insert(animal.AFID_ANI)) return;
        ++counts->total;
        if (!KeptByFilter(filter, animal.AFID_ANI, animal.FLAGS, animal.AFID_SPE)) return;
        TrimRecordTexts(TableList, kTableAnimals, &animal, {});
        ++counts->shown;
        take(animal);
      },
      kOpSelectCursor);
}

int ReadListedAnimalRows(DbHandle database, const AnimalListFilter& filter,
                         const std::function<void(ListedAnimal&&)>& take, AnimalListCounts* counts) {
  *counts = AnimalListCounts{};
  ListedAnimalsRead read(filter);
  auto row = std::make_unique<CategoryAnimalJoinRecord>();
  ListedRowsReader reader{filter, take, *counts, {}};
  const int result = ForEachColumnRow(database, JoinList, kJoinCategoryAnimal, read.conditions.data(), read.bindings,
                                      row.get(), &ListedRowsReader::Read, &reader);
  if (result != -1) return result;
  // Another engine than SQLite: its rows are read into records.
  return ReadListedAnimals(database, filter, [&](const AnimalRecord& animal) { take(ListAnimal(animal)); }, counts);
}

int ReadAnimalIdentifiers(DbHandle database, RecordId animal, std::vector<IdentifierRecord>* identifiers) {
  identifiers->clear();
  const int j = kJoinIdXrefIdentifier;
  const int16_t linkValue = ColumnOrdinal(JoinList, j, u"AFID_IDV", u"dbIDXref");
  const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbIDXref");
  const int16_t valueKey = ColumnOrdinal(JoinList, j, u"AFID_IDV", u"dbID");
  ColumnBinding bindings[8] = {};
  Bind(bindings, {linkAnimal, valueKey, ColumnOrdinal(JoinList, j, u"MODIFIED", u"dbID"),
                  ColumnOrdinal(JoinList, j, u"AFID_IDT", u"dbID"), ColumnOrdinal(JoinList, j, u"IDVVALUE", u"dbID"),
                  ColumnOrdinal(JoinList, j, u"COMMENT", u"dbID"), ColumnOrdinal(JoinList, j, u"TIMESTAMP", u"dbID")});
  Conditions conditions = {JoinCondition(linkValue, valueKey), Int32Condition(linkAnimal, animal)};
  auto row = std::make_unique<IdXrefIdentifierJoinRecord>();
  return ForEachRow(
      database, JoinList, j, conditions.data(), bindings, row.get(),
      [&](IdXrefIdentifierJoinRecord& fetched) {
        TrimRecordTexts(TableList, kTableIds, &fetched.identifier, {});
        identifiers->push_back(fetched.identifier);
      },
      kOpSelectDistinctCursor);
}

int ReadAnimalAltNames(DbHandle database, RecordId animal, std::vector<AltNameRecord>* names) {
  names->clear();
  const int j = kJoinNameXrefAltName;
  const int16_t linkValue = ColumnOrdinal(JoinList, j, u"AFID_NMV", u"dbNameXref");
  const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbNameXref");
  const int16_t valueKey = ColumnOrdinal(JoinList, j, u"AFID_NMV", u"dbName");
  ColumnBinding bindings[7] = {};
  Bind(bindings,
       {linkAnimal, valueKey, ColumnOrdinal(JoinList, j, u"MODIFIED", u"dbName"),
        ColumnOrdinal(JoinList, j, u"AFID_NMT", u"dbName"), ColumnOrdinal(JoinList, j, u"NMVVALUE", u"dbName"),
        ColumnOrdinal(JoinList, j, u"TIMESTAMP", u"dbName")});
  Conditions conditions = {JoinCondition(linkValue, valueKey), Int32Condition(linkAnimal, animal)};
  auto row = std::make_unique<NameXrefAltNameJoinRecord>();
  return ForEachRow(
      database, JoinList, j, conditions.data(), bindings, row.get(),
      [&](NameXrefAltNameJoinRecord& fetched) {
        TrimRecordTexts(TableList, kTableNames, &fetched.altName, {});
        names->push_back(fetched.altName);
      },
      kOpSelectDistinctCursor);
}

namespace {

// The birth key of each animal that has no born event but a breeding result: the later
// date of the result's delivery date (of `animal` only, or of every animal for 0). One
// animal's result is read by its key; for every animal, all results are read in one pass.
int ReadDeliveryBirthKeys(DbHandle database, RecordId animal, std::unordered_map<RecordId, BirthAndDeath>* keys) {
  struct Born {
    RecordId animal;
    RecordId result;
  };
  std::vector<Born> born;
  {
    const int16_t animalKey = TableOrdinal(kTableAnimals, u"AFID_ANI");
    const int16_t breedingResult = TableOrdinal(kTableAnimals, u"AFID_BRX");
    ColumnBinding bindings[3] = {};
    Bind(bindings, {animalKey, breedingResult});
    ConditionList conditions;
    conditions.add(Int32Condition(breedingResult, 0, kWhereNotEqual));
    if (animal) conditions.add(Int32Condition(animalKey, animal));
    auto row = std::make_unique<AnimalRecord>();
    if (!ForEachRow(database, TableList, kTableAnimals, conditions.data(), bindings, row.get(),
                    [&](const AnimalRecord& a) { born.push_back({a.AFID_ANI, a.AFID_BRX}); }))
      return 0;
  }
  if (born.empty()) return 1;
  std::unordered_map<RecordId, int32_t> deliveries;
  {
    const int16_t resultKey = TableOrdinal(kTableBreedingXref, u"AFID_BRX");
    ColumnBinding bindings[3] = {};
    Bind(bindings, {resultKey, TableOrdinal(kTableBreedingXref, u"DLVDATE")});
    ConditionList conditions;
    if (animal) conditions.add(Int32Condition(resultKey, born.front().result));
    auto result = std::make_unique<BreedingXrefRecord>();
    if (!ForEachRow(database, TableList, kTableBreedingXref, conditions.data(), bindings, result.get(),
                    [&](const BreedingXrefRecord& r) { deliveries[r.AFID_BRX] = StoredDateSortKey(r.DLVDATE, 1); }))
      return 0;
  }
  for (const Born& b : born) {
    const auto found = deliveries.find(b.result);
    if (found == deliveries.end()) continue;
    BirthAndDeath& dates = keys->try_emplace(b.animal).first->second;
    if (dates.born == kNoDateSortKey) dates.born = found->second;
  }
  return 1;
}

// The three keys of "no date": free text or none, "Unknown", "Dead".
bool IsNoDateKey(int32_t key) { return key == kNoDateSortKey || key == 999999981 || key == 999999971; }

// A died event's key in its place: a death with no date yet gives way to a smaller key,
// a real date only to a later one (so a later "Unknown" or "Dead" replaces a date).
int32_t NextDeathKey(int32_t current, int32_t key) {
  if (IsNoDateKey(current)) return key < current ? key : current;
  return key > current ? key : current;
}

// Born and died keys from the event links of one animal (0: of every animal), in the
// order of the link keys, so that the keys do not depend on how the database returns
// the rows; then, for an animal without a born event, the delivery date of the breeding
// result it was born of.
int ReadBirthAndDeath(DbHandle database, RecordId animal, std::unordered_map<RecordId, BirthAndDeath>* keys) {
  keys->clear();
  // The born and died event types, looked up by their classification.
  std::unordered_map<RecordId, int16_t> classification;
  {
    const int16_t typeColumn = TableOrdinal(kTableEventTypes, u"TYPE");
    ColumnBinding bindings[3] = {};
    Bind(bindings, {TableOrdinal(kTableEventTypes, u"AFID_ETY"), typeColumn});
    auto type = std::make_unique<EventTypeRecord>();
    for (const int16_t kind : {kClassificationBorn, kClassificationDied}) {
      if (!ForEachRow(database, TableList, kTableEventTypes, {IntCondition(typeColumn, kValueInt16, kind)}, bindings,
                      type.get(), [&](const EventTypeRecord& t) { classification[t.AFID_ETY] = t.TYPE; }))
        return 0;
    }
  }

  if (!classification.empty()) {
    const int j = kJoinEventXrefEvent;
    const int16_t linkKey = ColumnOrdinal(JoinList, j, u"AFID_EVX", u"dbEventXref");
    const int16_t linkEvent = ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref");
    const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref");
    const int16_t eventKey = ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEvent");
    ColumnBinding bindings[7] = {};
    Bind(bindings, {linkKey, linkAnimal, eventKey, ColumnOrdinal(JoinList, j, u"AFID_ETY", u"dbEvent"),
                    ColumnOrdinal(JoinList, j, u"DATE", u"dbEvent")});
    ConditionList conditions;
    conditions.add(JoinCondition(linkEvent, eventKey));
    if (animal) conditions.add(Int32Condition(linkAnimal, animal));
    auto row = std::make_unique<EventXrefEventJoinRecord>();
    const int result = ForEachRow(
        database, JoinList, j, conditions.data(), bindings, row.get(),
        [&](const EventXrefEventJoinRecord& fetched) {
          const auto found = classification.find(fetched.event.AFID_ETY);
          if (found == classification.end()) return;
          BirthAndDeath& dates = keys->try_emplace(fetched.eventXref.AFID_ANI).first->second;
          if (found->second == kClassificationBorn) {
            dates.born = static_cast<int32_t>(std::min(static_cast<uint32_t>(dates.born),
                                                       static_cast<uint32_t>(StoredDateSortKey(fetched.event.DATE, 0))));
          } else {
            dates.died = NextDeathKey(dates.died, StoredDateSortKey(fetched.event.DATE, 1));
          }
        },
        kOpSelectCursor, linkKey);
    if (!result) return 0;
  }
  return ReadDeliveryBirthKeys(database, animal, keys);
}

}  // namespace

int GetBirthAndDeathSortKeys(DbHandle database, RecordId animal, int32_t* born, int32_t* died) {
  *born = kNoDateSortKey;
  *died = kNoDateSortKey;
  if (!animal) return 1;
  std::unordered_map<RecordId, BirthAndDeath> keys;
  const int result = ReadBirthAndDeath(database, animal, &keys);
  if (const auto found = keys.find(animal); found != keys.end()) {
    *born = found->second.born;
    *died = found->second.died;
  }
  return result;
}

int ReadBirthAndDeathSortKeys(DbHandle database, std::unordered_map<RecordId, BirthAndDeath>* keys) {
  return ReadBirthAndDeath(database, 0, keys);
}
