// The save of an event: the rules its animals must meet, what an edit changed, and the
// one write of the event editor and of the details pane, each in one transaction so a
// failure leaves the farm as it was.
#pragma once

#include "db/DbError.h"
#include "db/FieldRefusal.h"
#include "db/records/EventRecords.h"
#include "TWACODBC.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The field of the event editor an animals rule refuses (its animals list); a refusal
// with field 0 names no field and has no title of its own (a plain error box with the
// message).
inline constexpr int32_t kEventFieldAnimals = 1147;

// The change bits of every event column that differs between the stored and the edited
// event (texts compared exactly); 0 when nothing differs.
int32_t EventChangeMask(const EventRecord& stored, const EventRecord& edited);

struct [[nodiscard]] EventAnimalsCheck {
  std::optional<FieldRefusal> refused;
  DbResult result;  // a failed lookup
  explicit operator bool() const { return !refused && !result.failed; }
};
// The animals an event of `eventType` (stored key `eventKey`, 0 when new) may be saved
// with: at least one, only one unless the type is shared, and none that has a born (or
// died) event already when this is one.
EventAnimalsCheck CheckEventAnimals(DbHandle database, const EventTypeRecord& eventType, RecordId eventKey,
                                    const std::vector<RecordId>& animals);

// Whether the save must first ask about a next planned procedure that is not an exact
// date: only when the type keeps that reminder and the reminder will be written.
bool AsksInexactNextPlanned(const EventTypeRecord& eventType, const EventRecord& stored, const EventRecord& edited);

struct EventSaveRequest {
  EventTypeRecord eventType{};
  RecordId editorAnimal = 0;    // the animal the editor was opened for (0: none)
  RecordId clipboardEntry = 0;  // copied into every new link
  int born = 0;                 // the type is the born event's
  std::vector<RecordId> animals;
  // Writes the rows that hang off the saved event, inside the transaction; false when
  // one of them failed (and its writer told the user).
  std::function<bool()> writeHangingRows;
};

struct [[nodiscard]] EventSave {
  enum Stage { kDone, kEvent, kReminder, kHangingRows, kLinks, kCommit };
  Stage failedAt = kDone;
  DbResult result;
  EventXrefRecord editorLink{};  // the editor's animal's link; key 0 when it has none
  explicit operator bool() const { return failedAt == kDone; }
};
// Writes `event` (edited from `stored`, key 0 when new): the event row with its key, change
// bits and time stamp, its next-planned reminder when that changed, the hanging rows, the
// links to the request's animals (a born event moves the breeding result along), and the
// delivery of a born event whose date or location changed. On success `event` is the
// stored event.
EventSave SaveEvent(DbHandle database, const EventSaveRequest& request, const EventRecord& stored, EventRecord& event);

// The details pane's write of an event it edited in place: the columns of `changes`, the
// delivery of a born event whose date or location changed (for `animal`'s breeding
// result), and the reminder when `reminderChanged`.
DbResult SaveEventEdit(DbHandle database, EventRecord& event, int32_t changes, bool reminderChanged, RecordId animal);

// Makes `location` the default location of the stored event type `type` (its row read
// again, the location column written). On success `type` is the stored row; a type
// deleted meanwhile is left alone.
DbResult SaveEventTypeLocation(DbHandle database, EventTypeRecord& type, RecordId location);
