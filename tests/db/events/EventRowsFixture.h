// A farm with short ways to store animals, event types, events and their links, as the
// tests of the event rules need them.
#pragma once

#include "db/FarmFixture.h"

#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/RowIo.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/ReminderRecords.h"
#include <memory>

// Each helper hands the base's Add a function that fills the new record, and returns the row's
// key. Calls can therefore be nested, as in Link(AddEvent(type, date), animal). The keys passed in
// are not checked here, so a test can also store a row that points at nothing.
class EventRowsTest : public FarmDbTest {
 protected:
  RecordId AddAnimal(const char16_t* name, RecordId breedingResult = 0) {
    return Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_BRX = breedingResult;
    });
  }
  RecordId AddEventType(const char16_t* name, int16_t classification, int32_t flags = 0) {
    return Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) {
      CopyToField(t.NAME, name);
      t.TYPE = classification;
      t.FLAGS = flags;
    });
  }
  // Dates are copied as stored text, such as a20240101 for a day or A for an unknown one. The
  // planned date stays empty unless given.
  RecordId AddEvent(RecordId type, const char16_t* date, const char16_t* nextPlanned = u"") {
    return Add<EventRecord>(kTableEvents, [&](EventRecord& e) {
      e.AFID_ETY = type;
      CopyToField(e.DATE, date);
      CopyToField(e.NEXTPLANNED, nextPlanned);
    });
  }
  // One row ties one event to one animal, so a shared event needs a call for each of its animals.
  RecordId Link(RecordId event, RecordId animal, RecordId clipboard = 0) {
    return Add<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& x) {
      x.AFID_EVT = event;
      x.AFID_ANI = animal;
      x.AFID_CLP = clipboard;
    });
  }
  RecordId AddBreedingResult(const char16_t* delivery, RecordId location = 0) {
    return Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
      CopyToField(r.DLVDATE, delivery);
      r.LOCATION = location;
      r.TYPE = 1;
    });
  }
  // The reminder finds its event through AFID_XXX, which is the column the tests query after a
  // removal.
  RecordId AddEventReminder(RecordId event) {
    return Add<ReminderRecord>(kTableReminders, [&](ReminderRecord& r) {
      r.AFID_XXX = event;
      r.TARGET = 2;
      r.FLAGS = 0x20 | 0x2000;
      CopyToField(r.TASK, u"Worming");
      CopyToField(r.DATE, u"a20300101");
    });
  }
  // The text is pasted in right after FROM, so a caller may add a condition: "dbEventXref WHERE
  // AFID_CLP = 4" counts just those links.
  int Count(const char* table) { return QueryOne((QString("SELECT COUNT(*) FROM ") + table).toUtf8()).toInt(); }
};
