// Short ways for the farm layer's tests to store rows through the row writers.
#pragma once

#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/records/AnimalRecords.h"
#include "db/records/EventRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

// Inserts a new row of a record type through its writer after `fill` set its columns.
template <class R, class Writer, class Fill>
RecordId Insert(DbHandle db, int tableId, Writer write, Fill fill) {
  auto record = std::make_unique<R>();
  const RecordId key = NewRecordId(db, tableId, 1);
  SetRecordKey(FarmTable(tableId), *record, key);
  record->MODIFIED = kNewRow;
  fill(*record);
  GetNowTimestamp(record->TIMESTAMP);
  EXPECT_EQ(write(db, *record), 1);
  // `fill` may have given the row a key of its own.
  return RecordKey(FarmTable(tableId), *record);
}

inline RecordId AddAnimal(DbHandle db, RecordId species, const char16_t* name, RecordId mother = 0, RecordId father = 0) {
  return Insert<AnimalRecord>(db, kTableAnimals, [](DbHandle d, AnimalRecord& r) { return WriteAnimal(d, r, false); },
                              [&](AnimalRecord& r) {
                                r.AFID_SPE = species;
                                CopyToField(r.NAME, name);
                                r.AFID_MOTHER = mother;
                                r.AFID_FATHER = father;
                              });
}

inline RecordId AddEvent(DbHandle db, const std::function<void(EventRecord&)>& fill = [](EventRecord&) {}) {
  return Insert<EventRecord>(db, kTableEvents, [](DbHandle d, EventRecord& r) { return WriteEvent(d, r, false); }, fill);
}

inline RecordId LinkEvent(DbHandle db, RecordId event, RecordId animal) {
  return Insert<EventXrefRecord>(db, kTableEventXref,
                                 [](DbHandle d, EventXrefRecord& r) { return WriteEventXref(d, r, false); },
                                 [&](EventXrefRecord& r) {
                                   r.AFID_EVT = event;
                                   r.AFID_ANI = animal;
                                 });
}

