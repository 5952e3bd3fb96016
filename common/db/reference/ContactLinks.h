// Links between contacts and the records they take part in (dbContactXref): the roles
// a contact can have, the kinds of record a link belongs to, and reading and rewriting
// the links of one record in one role as a whole set.
#pragma once

#include "db/DbError.h"
#include "db/records/ContactRecords.h"
#include "TWACODBC.h"

#include <cstdint>
#include <vector>


// ContactType: the role bits of a contact's TYPE and the role code of a link's TYPE.
enum ContactType : int {
  kContactOwner = 1,
  kContactBreeder = 2,
  kContactSecondParty = 4,
  kContactMedicationSource = 8,
  kContactAdministeredBy = 16,
  kContactMilker = kContactTypeMilker,
};

// ContactLinkTarget: the kind of record a link belongs to (its AFID_XXX holds that
// record's key; 0 for the farm itself).
enum ContactLinkTarget : int {
  kLinkFarm = 0,
  kLinkAnimal = 1,
  kLinkEvent = 2,
  kLinkBreeding = 3,
  kLinkBreedingResult = 4,
  kLinkMilking = 5,
};

// The contacts linked to record `recordId` of kind `target` in role `type`, in the
// order the database returns them; empty when there is none or the read failed
// (nothing is reported).
std::vector<RecordId> GetLinkedContactIds(DbHandle database, RecordId recordId, int target, int type);

// Makes the links of the record in the role equal to `wanted` (an empty set removes
// them all): links of contacts no longer wanted are deleted, the stored ones that are
// still wanted stay untouched, and one link is inserted for each wanted contact not yet
// linked (a contact wanted twice is linked twice), each newly linked contact gaining the
// role bit in its TYPE. Everything is written in one transaction: success when every step
// succeeded, else the failure (logged) with the farm left as it was.
DbResult WriteContactLinks(DbHandle database, const std::vector<RecordId>& wanted, RecordId recordId, int target,
                           int type);

// Gives a contact the role bit `typeBit` unless it has it already or does not exist.
// 1 when the contact has the bit afterwards or does not exist, 0 after a failed write
// (not reported).
int AddContactType(DbHandle database, RecordId contactId, int typeBit);

// Appends the names of the listed contacts to `text` (`capacity` characters with the
// terminator), one per line: a line feed first when the text is not empty, then before
// each name but the first on an empty text. Contacts that cannot be read are skipped;
// every append is cut to the capacity.
void FormatContactNames(DbHandle database, const std::vector<RecordId>& ids, char16_t* text, int capacity);
