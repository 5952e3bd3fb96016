/*
 * Reads the rows the choosers offer through ForEachRow, whose callback appends each one to the
 * caller's vector. The vectors are not cleared first, so a second call with the same one adds to
 * it. A failed read returns before any sort, and rows appended by then stay in the vector.
 */
#include "db/rows/ChoiceRows.h"

#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "db/records/AnimalRecords.h"

#include "core/texts/NameOrder.h"

#include <algorithm>
#include <memory>

namespace {

// The modules the log names: the breeding's species picker, the animal choosers.
constexpr char16_t kChoiceBreedingModule[] = u"ACFMBreeding";
constexpr char16_t kChoiceAnimalModule[] = u"ACFMAnimal";

}  // namespace

DbResult ReadSpeciesByKey(DbHandle database, std::vector<SpecieRecord>* species) {
  const int t = kTableSpecies;
  auto row = std::make_unique<SpecieRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  if (!ForEachRow(database, TableList, t, Conditions{}, bindings, row.get(), [&](SpecieRecord& read) {
        // Trimming comes before push_back copies the record, so the vector receives the trimmed
        // texts.
        TrimRecordTexts(TableList, t, &read, {});
        species->push_back(read);
      }))
    return DbFailure(database, kChoiceBreedingModule, __LINE__);
  // Sorts the whole vector, including entries it held before the call.
  std::sort(species->begin(), species->end(),
            [](const SpecieRecord& a, const SpecieRecord& b) { return a.AFID_SPE < b.AFID_SPE; });
  return DbSuccess();
}

DbResult ReadEventTypesOfClassification(DbHandle database, int16_t classification, std::vector<EventTypeRecord>* types) {
  const int t = kTableEventTypes;
  // The classification is the only filter, compared as a 16-bit value; no sort follows the read.
  const Conditions byClass = {IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, classification)};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  auto row = std::make_unique<EventTypeRecord>();
  if (!ForEachRow(database, TableList, t, byClass, bindings, row.get(), [&](EventTypeRecord& type) {
        TrimRecordTexts(TableList, t, &type, {});
        types->push_back(type);
      }))
    return DbFailure(database, kChoiceAnimalModule, __LINE__);
  return DbSuccess();
}

DbResult ReadAnimalsOfSpeciesAndGender(DbHandle database, RecordId species, int gender,
                                       std::vector<AnimalChoice>* animals) {
  const int t = kTableAnimals;
  const int16_t name = TableOrdinal(t, u"NAME");
  // Only key and name are bound and the third entry stays cleared, so the callback must not rely
  // on other members of the row.
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = TableOrdinal(t, u"AFID_ANI");
  bindings[1].ordinal = name;
  const Conditions ofSpeciesAndGender = {Int32Condition(TableOrdinal(t, u"AFID_SPE"), species),
                                         IntCondition(TableOrdinal(t, u"GENDER"), kValueInt16, gender)};
  auto row = std::make_unique<AnimalRecord>();
  if (!ForEachRow(
          database, TableList, t, ofSpeciesAndGender, bindings, row.get(),
          [&](const AnimalRecord& animal) {
            // fromUtf16 copies the text, so the choice does not depend on the row's buffer, which
            // is freed on return.
            animals->push_back({animal.AFID_ANI, QString::fromUtf16(animal.NAME).trimmed()});
          },
          kOpSelectCursor, name))
    return DbFailure(database, kChoiceAnimalModule, __LINE__);
  // The final order comes from this sort, not from the order in which the cursor delivered the
  // rows.
  SortByName(*animals, [](const AnimalChoice& animal) -> const QString& { return animal.name; });
  return DbSuccess();
}
