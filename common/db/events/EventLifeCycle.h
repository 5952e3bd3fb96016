// The rules that tie an animal's life-cycle events to the rest of the farm: an animal has
// at most one born and one died event; a born event belongs to the breeding result the
// animal came from, whose delivery date and location follow it; and taking an event from
// its last animal deletes the event with its reminder. Database routines without windows
// of their own: a failure is logged (module "ACFMEvent") and answered for the caller to
// show.
#pragma once

#include "db/DbError.h"
#include "db/records/EventRecords.h"
#include "TWACODBC.h"

#include <cstdint>

// *born becomes 1 when the type's classification is Born. The read's outcome.
DbResult IsBornEventType(DbHandle database, RecordId eventType, int* born);
// *breedingResult becomes the animal's AFID_BRX (0 before the read and after a failure).
DbResult GetAnimalBreedingXref(DbHandle database, RecordId animal, RecordId* breedingResult);

// *found becomes 1 when the animal has an event (other than `exceptEvent`) whose type has
// exactly `classification`. success, or the database failure.
DbResult HasClassifiedEvent(DbHandle database, RecordId animal, int16_t classification, int* found,
                            RecordId exceptEvent = 0);
// The animal's event of `classification` with its link, texts trimmed; of several the one
// with the highest link key. Both outs are cleared when there is none. Success, or
// the database failure.
DbResult FindAnimalEventByClassification(DbHandle database, RecordId animal, EventXrefRecord* link,
                                         EventRecord* event, int16_t classification);
DbResult FindBornEvent(DbHandle database, RecordId animal, EventXrefRecord* link, EventRecord* event);
DbResult FindDiedEvent(DbHandle database, RecordId animal, EventXrefRecord* link, EventRecord* event);

// Copies a born event's date and location into the breeding result; writes nothing when
// they are the result's already. Success when nothing had to be written or the write succeeded.
DbResult SyncDeliveryFromBirthEvent(DbHandle database, RecordId breedingResult, const char16_t* date,
                                    RecordId location);

// Takes one animal from an event, in one transaction: deletes the link, clears the
// animal's AFID_BRX when `unlinkAnimal`, and when no link is left deletes the event's
// next-planned reminder and the event. success, or the failure with the farm as it was.
DbResult RemoveEventLink(DbHandle database, const EventXrefRecord& link, int unlinkAnimal);
