/*
 * Runs one join of breeding results with their breedings, picks out the wanted dams in memory, and
 * completes each kept row with separate reads of the animals, species and breed before handing it
 * to the callback.
 */
#include "db/breeding/DamBreedings.h"

#include "core/breeding/BreedingVocabulary.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kDamBreedingsModule[] = u"ACFMBreeding";

}  // namespace

DbResult ReadDamBreedings(DbHandle database, const std::vector<RecordId>& dams, bool withCompleted,
                          const std::function<void(const DamBreeding&)>& take) {
  const int j = kJoinBreedingResult;
  const int16_t resultType = ColumnOrdinal(JoinList, j, u"TYPE", u"dbBreedingXref");
  const WhereCondition link = JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreedingXref"),
                                            ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreeding"));
  const Conditions all = {link};
  // The two type tests form one OR group beside the link, so a row must match its breeding and be
  // either unconfirmed or confirmed.
  const Conditions open = {link, IntCondition(resultType, kValueInt16, kResultUnconfirmed, kOrGroupFirst),
                           IntCondition(resultType, kValueInt16, kResultConfirmed, kOrGroupLast)};
  auto fetched = std::make_unique<BreedingResultJoinRecord>();
  // One row is reused for all results, so `take` must copy whatever it wants to keep after it
  // returns.
  auto row = std::make_unique<DamBreeding>();
  auto damRecord = std::make_unique<AnimalRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots + 1] = {};
  const int ok = ForEachRow(
      database, JoinList, j, withCompleted ? all : open, bindings, fetched.get(),
      [&](BreedingResultJoinRecord& joined) {
        const RecordId dam = joined.breedingXref.AFID_ANI;
        // An empty `dams` takes nothing though the query still runs, and a dam listed twice still
        // gives each result once.
        if (std::find(dams.begin(), dams.end(), dam) == dams.end()) return;
        TrimRecordTexts(TableList, kTableBreedingXref, &joined.breedingXref, {});
        TrimRecordTexts(TableList, kTableBreeding, &joined.breeding, {});
        *row = DamBreeding{};
        row->join = joined;
        if (!ReadRecordInto(database, dam, *damRecord, ReadAnimal)) return;
        row->dam.dam = ListAnimal(*damRecord);
        row->damNotes = QString::fromUtf16(damRecord->ANINOTE);
        // A breed key of 0 skips the read and leaves the breed blank, which relies on the row
        // being reset for each result.
        if (!ReadRecordInto(database, row->dam.dam.AFID_SPE, row->dam.species, ReadSpecie) ||
            (row->dam.dam.AFID_BRE != 0 && !ReadRecordInto(database, row->dam.dam.AFID_BRE, row->dam.breed, ReadBreed)) ||
            !ReadRecordInto(database, joined.breeding.AFID_SIRE, row->sire, ReadAnimal))
          return;
        take(*row);
      });
  // The row callback returns nothing, so a failed read inside it cannot show here.
  if (!ok) return DbFailure(database, kDamBreedingsModule, __LINE__);
  return DbSuccess();
}
