/*
 * Builds the text that tells which animal or animals a reminder is about. ReminderTargetText
 * chooses by the reminder's TARGET: an animal is read directly, a breeding result leads to its
 * animal, and an event goes to ListEventAnimalNames, which joins the event's links with the
 * animals.
 */
#include "db/ReminderTargets.h"

#include "core/ReminderVocabulary.h"
#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/AnimalLists.h"
#include "db/JoinRecords.h"
#include "db/QueryIo.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include <memory>

namespace {

constexpr char16_t kNotActiveMark[] = u"\u2717";

// The NAME of an animal into `output`; empty when there is none.
int AnimalName(DbHandle database, RecordId animal, char16_t* output, int capacity) {
  auto record = std::make_unique<AnimalRecord>();
  const int result = ReadRecordInto(database, animal, *record, ReadAnimal);
  // Copied even after a failed read, so the output never keeps an older text.
  CopyText(record->NAME, output, capacity, 0);
  return result;
}

}  // namespace

int ListEventAnimalNames(DbHandle database, RecordId eventKey, char16_t* output, int capacity) {
  if (capacity > 0) output[0] = 0;
  const int j = kJoinEventXrefAnimal;
  const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref");
  const int16_t linkEvent = ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref");
  const int16_t animalKey = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbAnimals");
  ColumnBinding bindings[4] = {};
  bindings[0].ordinal = ColumnOrdinal(JoinList, j, u"NAME", u"dbAnimals");
  bindings[1].ordinal = ColumnOrdinal(JoinList, j, u"FLAGS", u"dbAnimals");
  // The first condition joins each link row to its animal, the second keeps the links of this
  // event.
  const Conditions conditions = {JoinCondition(linkAnimal, animalKey), UInt32Condition(linkEvent, eventKey)};
  auto row = std::make_unique<EventXrefAnimalJoinRecord>();
  return ForEachRow(database, JoinList, j, conditions, bindings, row.get(), [&](EventXrefAnimalJoinRecord& fetched) {
    AnimalRecord& animal = fetched.animal;
    TrimText(u'B', animal.NAME);
    if (output[0]) CopyText(u", ", output, capacity, 1);
    if (!(animal.FLAGS & kAnimalActive)) CopyText(kNotActiveMark, output, capacity, 1);
    CopyText(animal.NAME, output, capacity, 1);
    // The same row buffer receives the next animal, so nothing of this one may remain in it.
    ClearRecord(fetched);
  });
}

int ReminderTargetText(DbHandle database, const ReminderRecord& reminder, char16_t* output, int capacity) {
  switch (reminder.TARGET) {
    case kReminderTypeAnimal: return AnimalName(database, reminder.AFID_XXX, output, capacity);
    case kReminderTypeEvent: return ListEventAnimalNames(database, reminder.AFID_XXX, output, capacity);
    case kReminderTypeBreeding: {
      auto result = std::make_unique<BreedingXrefRecord>();
      // Without the breeding result there is no animal key to follow, so the text is emptied and
      // the failure reported.
      if (!ReadRecordInto(database, reminder.AFID_XXX, *result, ReadBreedingXref)) {
        CopyText(u"", output, capacity, 0);
        return 0;
      }
      return AnimalName(database, result->AFID_ANI, output, capacity);
    }
    default: CopyToBuffer(Text(kTextNA), output, capacity); return 1;
  }
}
