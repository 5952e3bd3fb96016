// Writing an animal as its editors do: the change bits of its columns, the placeholder
// row a new animal starts as, the animal written together with its category, owner and
// breeder links, its deletion with everything that refers to it, and the sweep of
// placeholders that an interrupted editor left behind.
#pragma once

#include "db/DbError.h"
#include "db/queries/Queries.h"
#include "db/records/AnimalRecords.h"
#include "db/rows/ColumnBits.h"
#include "db/records/EventRecords.h"
#include "TWACODBC.h"

#include <string>
#include <vector>


// The change bits of the columns an editor may change (all but AFID_BRX) that differ
// between the stored row and the edited record.
int32_t AnimalChangeBits(const AnimalRecord& stored, const AnimalRecord& edited);

// Writes the `changed` columns of the stored animal `animal` with a new timestamp, kept
// in the record. Success, or the failure (logged once).
DbResult WriteAnimalColumns(DbHandle database, AnimalRecord& animal, int32_t changed);

// Inserts `animal` as a new row under a fresh key (its counter stored at once, so the
// key is never handed out again); key, MODIFIED and TIMESTAMP are set here. 1, or 0
// after a failure (logged), with the key left at 0.
int InsertPlaceholderAnimal(DbHandle database, AnimalRecord& animal);

// What one save of an animal writes besides the animal's own row.
struct AnimalLinkSets {
  std::vector<RecordId> categories;  // in the order their links are written
  std::vector<RecordId> owners;
  std::vector<RecordId> breeders;
};

// Adds a category link for each of `links.categories` (in that order) and makes the
// animal's owner and breeder links those of `links`; the caller holds the transaction.
// 1, or 0 at the first failure (the library's message stays for the caller).
int WriteAnimalLinks(DbHandle database, RecordId animal, const AnimalLinkSets& links);

// Writes the animal's changed columns (MODIFIED from AnimalChangeBits against the stored
// row, with kChangedTimestamp; TIMESTAMP now), replaces its category links by those of
// `links` and makes its owner and breeder links those given, all in one transaction.
// Success when everything was written; else the failure (logged where it happened) with
// the farm as it was. `changedBits` receives the columns written.
DbResult WriteAnimalWithLinks(DbHandle database, AnimalRecord& animal, const AnimalLinkSets& links,
                              int32_t* changedBits = nullptr);

// Adds `animal` as a new animal under a fresh key (kept in the record) with its links
// as WriteAnimalWithLinks writes them and, with `bornEvent`, a copy of that event of its
// own linked to it (so that editing one animal's birth leaves the others'), all in one
// transaction. Success, or the failure with the farm as it was.
DbResult AddAnimalWithLinks(DbHandle database, AnimalRecord& animal, const AnimalLinkSets& links,
                            const EventRecord* bornEvent);

// Deletes the animal and every row that refers to it, in one transaction: the breedings
// it sired (their results' offspring unlinked), its results as a dam (their offspring
// unlinked), its category links, its events (those it shares stay for the others), its
// identifier and alternate-name links with the values nobody else links to, its characteristics, milking and
// egg rows, media items, reminders and contact links, then the animal (AnimalReferences.h says what else names
// it and what becomes of that). The program's copies of its media files go
// once everything else is gone. The first failure is logged (naming the module
// "ACFMAnimal"), answered, and leaves the farm as it was; key 0 fails with no message.
DbResult DeleteAnimalCascade(DbHandle database, RecordId animal, const MediaCopyPathOf& copyPathOf);

// Deletes (as DeleteAnimalCascade does) every animal whose name is empty and which has
// no category link: the placeholder of a new animal whose editor never ended, which no
// list shows. The number deleted, or -1 after a failure (logged).
int SweepPlaceholderAnimals(DbHandle database, const MediaCopyPathOf& copyPathOf);
