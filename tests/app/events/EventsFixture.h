// A farm database for the event tests, with short ways to store animals, event types,
// events and their links, to see what the file holds, and to plan the user's answers.
#pragma once

#include "db/FarmFixture.h"

#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "db/records/AnimalRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/ReferenceRecords.h"

class EventsTest : public FarmDbTest {
 protected:
  RecordId AddAnimal(const char16_t* name, RecordId breedingResult = 0) {
    return Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_BRX = breedingResult;
      a.FLAGS = 0x2;
    });
  }
  RecordId AddLocation(const char16_t* name) {
    return Add<LocationRecord>(kTableLocations, [&](LocationRecord& l) { CopyToField(l.NAME, name); });
  }
  RecordId AddEventType(const char16_t* name, int16_t classification, int32_t flags = 0, RecordId location = 0) {
    return Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) {
      CopyToField(t.NAME, name);
      t.TYPE = classification;
      t.FLAGS = flags;
      t.AFID_LOC = location;
    });
  }
  template <class Fill>
  RecordId AddEvent(RecordId type, Fill fill) {
    return Add<EventRecord>(kTableEvents, [&](EventRecord& e) {
      e.AFID_ETY = type;
      fill(e);
    });
  }
  RecordId AddEvent(RecordId type, const char16_t* date) {
    return AddEvent(type, [&](EventRecord& e) { CopyToField(e.DATE, date); });
  }
  RecordId Link(RecordId event, RecordId animal) {
    return Add<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& x) {
      x.AFID_EVT = event;
      x.AFID_ANI = animal;
    });
  }

  // The rows of `sql` as SQLite itself reads them from the file.
  QStringList Stored(const QString& sql) {
    const std::vector<QString> rows = Query(sql.toUtf8().constData());
    return {rows.begin(), rows.end()};
  }
  QString StoredOne(const QString& sql) { return QueryOne(sql.toUtf8().constData()); }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const MessageBoxCall& box : ui.boxes()) texts << box.text;
    return texts;
  }

  UiScript ui;
};
