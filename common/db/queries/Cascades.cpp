// Cascades: changes that reach from one row into the rows that hang off it. Each first
// collects the keys it will change (no table is written under an open cursor over it)
// and then changes the rows in one transaction.
#include "db/queries/Queries.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbTransaction.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <memory>
#include <vector>

int DeleteAnimalMediaObjects(DbHandle database, RecordId animal, const MediaCopyPathOf& copyPathOf,
                             std::vector<QString>* deferredFiles) {
  const int t = kTableObjects;
  const Conditions ofAnimal = {Int32Condition(TableOrdinal(t, u"AFID_XXX"), animal),
                               IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, 1)};
  auto row = std::make_unique<MediaObjectRecord>();
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = 1;
  bindings[1].ordinal = TableOrdinal(t, u"ORIGINAL");
  std::vector<QString> copies;
  ForEachRow(database, TableList, t, ofAnimal, bindings, row.get(), [&](const MediaObjectRecord& item) {
    const QString path = copyPathOf ? copyPathOf(item) : QString();
    if (!path.isEmpty()) copies.push_back(path);
  });

  // The files go only once their rows are gone, so a failed delete keeps both.
  if (!DeleteRows(database, t, ofAnimal)) return 0;
  if (deferredFiles) {
    deferredFiles->insert(deferredFiles->end(), copies.begin(), copies.end());
    return 1;
  }
  // Through the farm's media folder, reached a step at a time: only plain files go.
  RemoveFarmMediaFiles(copies);
  return 1;
}

int DeleteEventsOfAnimal(DbHandle database, RecordId animal) {
  struct Link {
    RecordId link;
    RecordId event;
  };
  const int t = kTableEventXref;
  auto row = std::make_unique<EventXrefRecord>();
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = 1;
  bindings[1].ordinal = TableOrdinal(t, u"AFID_EVT");
  std::vector<Link> links;
  if (!ForEachRow(database, TableList, t, {UInt32Condition(TableOrdinal(t, u"AFID_ANI"), animal)}, bindings, row.get(),
                  [&](const EventXrefRecord& x) { links.push_back({x.AFID_EVX, x.AFID_EVT}); }))
    return 0;

  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  for (const Link& link : links) {
    if (!DeleteEventXrefRow(database, link.link)) return 0;
    int32_t remaining = 0;
    if (!CountEventXrefsByEvent(database, link.event, &remaining)) return 0;
    if (remaining != 0) continue;
    // The event's last link went: the event goes with its planned-procedure reminders.
    if (!UpdateRemindersOfRecord(database, link.event, 2, 0x20, nullptr, nullptr, u"", u"", 0, 1)) return 0;
    if (!DeleteEventRow(database, link.event)) return 0;
  }
  return transaction.Commit();
}

int UnlinkAnimalsFromBreedingXref(DbHandle database, RecordId breedingResult) {
  const int t = kTableAnimals;
  RecordId key = 0;  // the only column read: the first member of the row record
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = 1;
  std::vector<RecordId> animals;
  if (!ForEachRow(database, TableList, t, {Int32Condition(TableOrdinal(t, u"AFID_BRX"), breedingResult)}, bindings, &key,
                  [&](RecordId animal) { animals.push_back(animal); }))
    return 0;

  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  auto animal = std::make_unique<AnimalRecord>();
  for (RecordId each : animals) {
    ClearRecord(*animal);
    animal->AFID_ANI = each;
    animal->AFID_BRX = 0;
    animal->MODIFIED = kAnimalBreedingResultBit | kChangedTimestamp;
    GetNowTimestamp(animal->TIMESTAMP);
    if (!WriteAnimal(database, *animal, true)) return 0;
  }
  return transaction.Commit();
}
