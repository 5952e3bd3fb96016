// The rules that tie an animal's life-cycle events to the rest of the farm: an animal has
// at most one born and one died event; a born event belongs to the breeding result the
// animal came from, whose delivery date and location follow it; and taking an event from
// its last animal deletes the event with its reminder. Database routines without windows
// of their own: a failure is reported through ReportDbError (module "ACFMEvent") with the
// window given (none: logged only) and answers 0.
#pragma once

#include "db/RowRecords.h"

#include "TWACODBC.h"

#include <cstdint>

class QWidget;

// *born becomes 1 when the type's classification is Born. The read's result.
int IsBornEventType(QWidget* window, DbHandle database, RecordId eventType, int* born);
// *breedingResult becomes the animal's AFID_BRX (0 before the read and after a failure).
int GetAnimalBreedingXref(QWidget* window, DbHandle database, RecordId animal, RecordId* breedingResult);

// *found becomes 1 when the animal has an event (other than `exceptEvent`) whose type has
// exactly `classification`. 1, or 0 after a database failure.
int HasClassifiedEvent(QWidget* window, DbHandle database, RecordId animal, int16_t classification, int* found,
                       RecordId exceptEvent = 0);
// The animal's event of `classification` with its link, texts trimmed; of several the one
// with the highest link key. Both outs are cleared when there is none. 1, or 0 after a
// database failure.
int FindAnimalEventByClassification(QWidget* window, DbHandle database, RecordId animal, EventXrefRecord* link,
                                    EventRecord* event, int16_t classification);
int FindBornEvent(QWidget* window, DbHandle database, RecordId animal, EventXrefRecord* link, EventRecord* event);
int FindDiedEvent(QWidget* window, DbHandle database, RecordId animal, EventXrefRecord* link, EventRecord* event);

// Copies a born event's date and location into the breeding result; writes nothing when
// they are the result's already. 1 when nothing had to be written or the write succeeded.
int SyncDeliveryFromBirthEvent(QWidget* window, DbHandle database, RecordId breedingResult, const char16_t* date,
                               RecordId location);

// Takes one animal from an event, in one transaction: deletes the link, clears the
// animal's AFID_BRX when `unlinkAnimal`, and when no link is left deletes the event's
// next-planned reminder and the event. 1, or 0 (reported) with the farm as it was.
int RemoveEventLink(QWidget* window, DbHandle database, const EventXrefRecord& link, int unlinkAnimal);
