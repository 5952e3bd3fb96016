// The blocks of the event editor: EventEditParams, which a launcher fills and reads back
// after the editor ended and which every page gets when it is created; and
// EventPageBlock, into which the pages copy their fields on OK (and which they may refuse
// on Cancel).
#pragma once

#include "db/records/EventRecords.h"
#include "db/records/ReferenceRecords.h"
#include "ui/editors/EditorPage.h"

#include <cstdint>

struct EventEditParams {
  // The animal the editor was opened for (0: none, as for an events-clipboard entry);
  // 0 after OK when the user took this animal off the event.
  RecordId animal = 0;
  // The event's type (its key must not be 0); the General page may replace it when the
  // user makes the chosen location the type's default.
  EventTypeRecord eventType{};
  // The animal's link to the event (key 0 for a new event); after OK the stored link, or
  // zeroed when the animal is no longer linked.
  EventXrefRecord link{};
  // The event as stored (key 0 for a new one); after OK the event as saved.
  EventRecord event{};
  // The medical-inventory item the event draws on (key 0: none) with its display names.
  MedInventoryRecord inventoryItem{};
  char16_t medicationName[51] = {};
  char16_t formName[26] = {};
  // The events-clipboard entry the event belongs to (0: none), copied into every new link.
  RecordId clipboardEntry = 0;
};

struct EventPageBlock : PageBlock {
  EventXrefRecord linkScratch{};  // the editor's row buffer while it walks the stored links
  EventRecord event{};            // the event being built; each page copies its fields in
  LocationRecord locationScratch{};
};

// The page numbers of the event editor, in tab order.
enum EventPageNumber : int32_t {
  kEventGeneralPage = 1,
  kEventCharacteristicsPage = 2,
  kEventMedicationPage = 3,
  kEventTreatmentPage = 4,
};
