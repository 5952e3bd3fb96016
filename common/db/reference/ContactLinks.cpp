/*
 * Reads and rewrites a record's contact links in one role, and turns contact keys into names.
 * Reader and writer both go through ReadStoredLinks, which picks rows by record key, kind and
 * role. The writer compares the stored links with the wanted contacts, deletes and inserts only
 * the difference inside one transaction, and marks each newly linked contact with the role through
 * AddContactType.
 */
#include "db/reference/ContactLinks.h"

#include "db/rows/ChangeTracking.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include "core/texts/TextUtil.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kContactLinksModule[] = u"ACFMContact";

// The rows of the record's links in the role.
Conditions LinksOf(RecordId recordId, int target, int type) {
  const int t = kTableContactXref;
  // AFID_XXX alone is not enough: an animal and an event may both have key 7, so TARGET tells them
  // apart.
  return {Int32Condition(TableOrdinal(t, u"AFID_XXX"), recordId),
          IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, target),
          IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, type)};
}

struct StoredLink {
  RecordId link;
  RecordId contact;
};

// Appends to `links` without clearing it. `row` is the buffer the fetched rows land in, so the two
// keys are copied out per row. A result of 0 means the read failed.
int ReadStoredLinks(DbHandle database, RecordId recordId, int target, int type, std::vector<StoredLink>& links) {
  ContactXrefRecord row{};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return ForEachRow(database, TableList, kTableContactXref, LinksOf(recordId, target, type), bindings, &row,
                    [&](const ContactXrefRecord& r) { links.push_back({r.AFID_CNX, r.AFID_CON}); });
}

}  // namespace

std::vector<RecordId> GetLinkedContactIds(DbHandle database, RecordId recordId, int target, int type) {
  std::vector<StoredLink> links;
  if (!ReadStoredLinks(database, recordId, target, type, links)) return {};
  std::vector<RecordId> ids;
  ids.reserve(links.size());
  for (const StoredLink& link : links) ids.push_back(link.contact);
  return ids;
}

DbResult WriteContactLinks(DbHandle database, const std::vector<RecordId>& wanted, RecordId recordId, int target,
                           int type) {
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return DbFailure(database, kContactLinksModule, __LINE__);
  std::vector<StoredLink> stored;
  if (!ReadStoredLinks(database, recordId, target, type, stored)) return DbFailure(database, kContactLinksModule, __LINE__);
  // Each stored link uses up one wanted entry of its contact; what is left over is new.
  std::vector<RecordId> unmatched = wanted;
  // With stored contacts 5, 5, 8 and wanted 5, 9, the first 5 uses up the wanted 5, the second 5
  // and the 8 are deleted, and 9 is left to insert.
  for (const StoredLink& link : stored) {
    const auto match = std::find(unmatched.begin(), unmatched.end(), link.contact);
    if (match != unmatched.end()) {
      unmatched.erase(match);
      continue;
    }
    if (!DeleteContactXrefRow(database, link.link)) return DbFailure(database, kContactLinksModule, __LINE__);
  }
  for (RecordId contact : unmatched) {
    auto row = std::make_unique<ContactXrefRecord>();
    row->AFID_CNX = NewRecordId(database, kTableContactXref, 1);
    row->MODIFIED = kNewRow;
    row->AFID_XXX = recordId;
    row->TARGET = static_cast<int16_t>(target);
    row->TYPE = static_cast<int16_t>(type);
    row->AFID_CON = contact;
    GetNowTimestamp(row->TIMESTAMP);
    // `type` is both the link's role code and the bit added to the contact; a failure of either
    // write leaves before Commit.
    if (!WriteContactXref(database, *row, false) || !AddContactType(database, contact, type)) return DbFailure(database, kContactLinksModule, __LINE__);
  }
  if (!transaction.Commit()) return DbFailure(database, kContactLinksModule, __LINE__);
  return DbSuccess();
}

int AddContactType(DbHandle database, RecordId contactId, int typeBit) {
  auto contact = std::make_unique<ContactRecord>();
  if (!ReadRecordInto(database, contactId, *contact, &ReadContact)) return 0;
  if (contact->AFID_CON == 0 || (contact->TYPE & typeBit) != 0) return 1;
  // An owner (1) who becomes a second party (4) ends up with TYPE 5; the roles already held stay.
  contact->TYPE = static_cast<int16_t>(contact->TYPE | typeBit);
  contact->MODIFIED = kChangedTimestamp | 0x1;
  GetNowTimestamp(contact->TIMESTAMP);
  return WriteContact(database, *contact, false);
}

void FormatContactNames(DbHandle database, const std::vector<RecordId>& ids, char16_t* text, int capacity) {
  if (!text || capacity <= 0 || ids.empty()) return;
  // Text "A" with names B and C becomes A, an empty line, B, C: this line feed ends the old text
  // and the loop adds its own before B.
  if (text[0] != 0) CopyText(u"\n", text, capacity, 1);
  auto contact = std::make_unique<ContactRecord>();
  for (RecordId id : ids) {
    if (!ReadRecordInto(database, id, *contact, &ReadContact) || contact->AFID_CON == 0) continue;
    if (text[0] != 0) CopyText(u"\n", text, capacity, 1);
    CopyText(contact->NAME, text, capacity, 1);
  }
}
