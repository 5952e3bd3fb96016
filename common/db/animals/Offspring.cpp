/*
 * Collects an animal's children from two sources: the parent columns of the animals table, and a
 * join of animals with breeding results. Both passes feed one filter that remembers the keys
 * already handed on, so their order decides which source delivers a child found in both. For a
 * male, the keys of his breedings are read first and narrow the join, either in the query or
 * afterwards in code.
 */
#include "db/animals/Offspring.h"

#include "db/animals/AnimalLists.h"
#include "db/records/JoinRecords.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char16_t* kAnimalColumns[] = {u"AFID_ANI", u"MODIFIED", u"AFID_SPE",    u"AFID_BRE",    u"NAME",
                                              u"USERREF",  u"GENDER",   u"AFID_MOTHER", u"AFID_FATHER", u"AFID_BRX",
                                              u"ANINOTE",  u"FLAGS",    u"GESTATION",   u"HEAT",        u"TIMESTAMP"};

// A condition list built at run time, with its end entry.
std::vector<WhereCondition> Terminated(std::vector<WhereCondition> conditions) {
  // The list is passed on as a bare pointer without a length, so the blank entry marks where it
  // stops.
  conditions.push_back(WhereCondition{});
  return conditions;
}

// The keys of the breedings whose sire is `sire`.
int ReadSireBreedings(DbHandle database, RecordId sire, std::vector<RecordId>* breedings) {
  int32_t count = 0;
  const int16_t sireColumn = TableOrdinal(kTableBreeding, u"AFID_SIRE");
  const Conditions bySire = {Int32Condition(sireColumn, sire)};
  if (!CountRows(database, kTableBreeding, bySire, &count)) return 0;
  // Having no breedings is a success with an empty list, which ReadOffspring takes as the end of
  // its work.
  if (count <= 0) return 1;
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = TableOrdinal(kTableBreeding, u"AFID_BRD");
  auto row = std::make_unique<BreedingRecord>();
  return ForEachRow(database, TableList, kTableBreeding, bySire, bindings, row.get(),
                    [&](const BreedingRecord& breeding) { breedings->push_back(breeding.AFID_BRD); });
}

}  // namespace

int ReadOffspring(DbHandle database, RecordId animal, int gender, const std::function<void(const AnimalRecord&)>& take) {
  std::unordered_set<RecordId> listed;
  const auto takeOnce = [&](AnimalRecord& child) {
    if (!listed.insert(child.AFID_ANI).second) return;
    TrimRecordTexts(TableList, kTableAnimals, &child, {});
    take(child);
  };

  // Every gender other than male searches by mother, including an unknown one, which then stops
  // after this pass.
  const int16_t parentColumn = TableOrdinal(kTableAnimals, gender == kGenderMale ? u"AFID_FATHER" : u"AFID_MOTHER");
  const Conditions byParent = {Int32Condition(parentColumn, animal)};
  ColumnBinding allColumns[kDescriptorColumnSlots] = {};
  auto child = std::make_unique<AnimalRecord>();
  if (!ForEachRow(database, TableList, kTableAnimals, byParent, allColumns, child.get(), takeOnce)) return 0;
  if (gender != kGenderMale && gender != kGenderFemale) return 1;

  const int j = kJoinAnimalBreedingXref;
  const int16_t animalResult = ColumnOrdinal(JoinList, j, u"AFID_BRX", u"dbAnimals");
  const int16_t resultKey = ColumnOrdinal(JoinList, j, u"AFID_BRX", u"dbBreedingXref");
  const int16_t resultDam = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbBreedingXref");
  const int16_t resultBreeding = ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreedingXref");
  std::vector<WhereCondition> conditions = {JoinCondition(animalResult, resultKey)};
  std::vector<RecordId> breedings;
  if (gender == kGenderMale) {
    if (!ReadSireBreedings(database, animal, &breedings)) return 0;
    if (breedings.empty()) return 1;
    // Up to 10 keys go into the query. With 11 or more no key condition is added, so the join
    // returns results of other sires too and the callback has to drop them.
    if (breedings.size() <= static_cast<size_t>(kOffspringBreedingGroup)) {
      for (size_t i = 0; i < breedings.size(); ++i) {
        // Three breedings get kOrGroupFirst, kWhereEqual and kOrGroupLast; two get only the first
        // and last flags. A single one keeps plain kWhereEqual, as there is no group to open or
        // close.
        uint16_t flags = kWhereEqual;
        if (breedings.size() > 1 && i == 0) flags = kOrGroupFirst;
        if (breedings.size() > 1 && i + 1 == breedings.size()) flags = kOrGroupLast;
        conditions.push_back(Int32Condition(resultBreeding, breedings[i], flags));
      }
    }
  } else {
    conditions.push_back(Int32Condition(resultDam, animal));
  }
  const std::unordered_set<RecordId> sireBreedings(breedings.begin(), breedings.end());
  // Kept in a named variable because ForEachRow reads it through where.data().
  const std::vector<WhereCondition> where = Terminated(std::move(conditions));
  // The animal's columns and the result's breeding, bound by name: the join's own list
  // of every column does not reach the result's part.
  ColumnBinding joined[kDescriptorColumnSlots] = {};
  int bound = 0;
  for (const char16_t* column : kAnimalColumns) joined[bound++].ordinal = ColumnOrdinal(JoinList, j, column, u"dbAnimals");
  // The callback needs this column to recognise the sire's breedings.
  joined[bound].ordinal = resultBreeding;
  auto row = std::make_unique<AnimalBreedingXrefJoinRecord>();
  return ForEachRow(database, JoinList, j, where.data(), joined, row.get(),
                    [&](AnimalBreedingXrefJoinRecord& joined) {
                      // Required when the keys were too many for the query; with a shorter list it
                      // merely repeats the condition.
                      if (gender == kGenderMale && !sireBreedings.count(joined.breedingXref.AFID_BRD)) return;
                      takeOnce(joined.animal);
                    });
}
