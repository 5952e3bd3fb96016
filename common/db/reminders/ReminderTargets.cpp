/*
 * Finds the text that stands for a reminder's target. ReminderTargetText chooses by TARGET: an
 * animal is one read, a breeding result takes a read of its link row and then of the animal, and
 * an event runs a join over its animals. The text travels with the result of the reads, so a
 * caller can tell an empty name from a failed read.
 */
#include "db/reminders/ReminderTargets.h"

#include "core/reminders/ReminderVocabulary.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/records/JoinRecords.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <memory>

namespace {

constexpr char16_t kNotActiveMark[] = u"\u2717";

// The NAME of an animal; empty when there is none.
ReminderTarget AnimalName(DbHandle database, RecordId animal) {
  auto record = std::make_unique<AnimalRecord>();
  const int result = ReadRecordInto(database, animal, *record, ReadAnimal);
  return {FieldText(record->NAME), result};
}

}  // namespace

ReminderTarget ListEventAnimalNames(DbHandle database, RecordId eventKey) {
  const int j = kJoinEventXrefAnimal;
  // AFID_ANI is a column of both joined tables, so the table name is needed to tell the link's key
  // from the animal's.
  const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref");
  const int16_t linkEvent = ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref");
  const int16_t animalKey = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbAnimals");
  ColumnBinding bindings[4] = {};
  bindings[0].ordinal = ColumnOrdinal(JoinList, j, u"NAME", u"dbAnimals");
  bindings[1].ordinal = ColumnOrdinal(JoinList, j, u"FLAGS", u"dbAnimals");
  // The first condition ties each link row to its animal; the second keeps the links of this
  // event.
  const Conditions conditions = {JoinCondition(linkAnimal, animalKey), UInt32Condition(linkEvent, eventKey)};
  auto row = std::make_unique<EventXrefAnimalJoinRecord>();
  ReminderTarget names;
  names.result =
      ForEachRow(database, JoinList, j, conditions, bindings, row.get(), [&](EventXrefAnimalJoinRecord& fetched) {
        AnimalRecord& animal = fetched.animal;
        TrimText(u'B', animal.NAME);
        // The separator goes in front of a name once there is text, so none trails: an active Rex
        // and an inactive Bo give "Rex, " followed by U+2717 and "Bo".
        if (!names.text.isEmpty()) names.text += u", ";
        if (!(animal.FLAGS & kAnimalActive)) names.text += QString::fromUtf16(kNotActiveMark);
        names.text += FieldText(animal.NAME);
        // The fetches share one row buffer; clearing it keeps one animal's values out of the next
        // row.
        ClearRecord(fetched);
      });
  return names;
}

ReminderTarget ReminderTargetText(DbHandle database, const ReminderRecord& reminder) {
  switch (reminder.TARGET) {
    case kReminderTypeAnimal: return AnimalName(database, reminder.AFID_XXX);
    case kReminderTypeEvent: return ListEventAnimalNames(database, reminder.AFID_XXX);
    case kReminderTypeBreeding: {
      auto result = std::make_unique<BreedingXrefRecord>();
      if (!ReadRecordInto(database, reminder.AFID_XXX, *result, ReadBreedingXref)) return {{}, 0};
      return AnimalName(database, result->AFID_ANI);
    }
    // No read takes place for other targets, so the result is success.
    default: return {Text(kTextNA), 1};
  }
}
