// The second details list for events, with their linked contacts, and for identifiers and
// alternate names.
#include "details/FieldDetailsList.h"

#include "details/DetailFields.h"
#include "details/FieldDetailsRows.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/events/EventTypes.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/lists/ListView.h"

namespace {

// These two values select, by the TARGET and TYPE columns of the contact links, the contacts that
// are an event's second party.
constexpr int kContactTargetEvent = 2;
constexpr int kContactRoleSecondParty = 4;

// The medication rows of an event: the medical inventory item it draws on, or else its
// medication, shared as the rows' second block.
void AddMedicationRows(const DetailsContext& context, DetailRowWriter& rows, const EventRecord& e) {
  RecordBlockPtr source;
  const MedInventoryRecord* item = nullptr;
  // When an inventory item is given, its values decide which rows show: the item's LOT counts,
  // even if the event has a LOT of its own. `source` keeps the block alive that `item` points
  // into.
  if (Present(e.AFID_MIN)) {
    auto block = MakeEmptyRecordBlock<MedInventoryRecord>();
    // A row it cannot read shows empty (the reader logged it).
    if (!ReadRecordInto(context.database, e.AFID_MIN, block->value, &ReadMedInventory)) ClearRecord(block->value);
    item = &block->value;
    source = block;
  } else {
    auto block = MakeEmptyRecordBlock<MedicationRecord>();
    if (!ReadRecordInto(context.database, e.AFID_MEDNAME, block->value, &ReadMedication)) ClearRecord(block->value);
    source = block;
  }
  // Without an item or a medication there is nothing to list, unless empty fields are shown. With
  // either one, both the inventory and the medication row appear.
  if (!Present(e.AFID_MIN) && !Present(e.AFID_MEDNAME) && rows.hideEmpty()) return;
  // Rows take their second block from the writer's base, so it is set before they are written and
  // emptied at the end. Otherwise the dose and later rows would carry the medication block too.
  rows.base().secondRecord = source;
  rows.always(kMedicalInventoryField);  // the inventory choice
  rows.always(kEventBits.AFID_MEDNAME);       // AFID_MEDNAME
  // The row's field stays the event's own bit, even when the item supplies the value tested.
  rows.orShown(kEventBits.AFID_FORM, Present(item ? item->AFID_FORM : e.AFID_FORM));
  rows.orShown(kEventBits.LOT, Present(item ? item->LOT : e.LOT));
  rows.orShown(kEventBits.AFID_SM, Present(item ? item->AFID_SM : e.AFID_SM));
  rows.orShown(kEventBits.AFID_ROUTE, Present(item ? item->AFID_ROUTE : e.AFID_ROUTE));
  rows.orShown(kEventBits.AFID_DM, Present(item ? item->AFID_DM : e.AFID_DM));
  rows.base().secondRecord = nullptr;
}

}  // namespace

// Follows the link to its event and the event to its type, then lets the type's flags choose the
// optional rows. The list is emptied first, so it stays empty when a read fails.
int FillEventDetailRows(const DetailsContext& context, RecordListView* list, RecordId eventLink) {
  ListRedrawOff redrawOff(list);
  list->records()->clear();
  const DbHandle db = context.database;
  auto link = MakeEmptyRecordBlock<EventXrefRecord>();
  auto event = MakeEmptyRecordBlock<EventRecord>();
  auto type = std::make_unique<EventTypeRecord>();
  // The order matters: each read takes its key from the record read before it, and the first
  // failure stops the chain.
  if (!ReadRecordInto(db, eventLink, link->value, &ReadEventXref) ||
      !ReadRecordInto(db, link->value.AFID_EVT, event->value, &ReadEvent) ||
      !ReadRecordInto(db, event->value.AFID_ETY, *type, &ReadEventType)) {
    ReportDbError(context.window, db, kDetailsModule, __LINE__);
    return 0;
  }
  // A key of 0 after a successful read means the record is gone. That is no error: the list stays
  // empty and the answer is 1.
  if (link->value.AFID_EVX == 0 || event->value.AFID_EVT == 0 || type->AFID_ETY == 0) return 1;

  const EventRecord& e = event->value;
  const int32_t flags = type->FLAGS;
  ListNode base;
  base.kind = kRowEvent;
  base.record = event;
  DetailRowWriter rows(list, 0, base, context.hideEmpty);
  rows.orShown(kEventBits.DATE, Present(e.DATE));
  rows.optional(kEventBits.DATE2, flags & kEventEndDate, Present(e.DATE2));
  rows.orShown(kEventBits.AFID_LOC, Present(e.AFID_LOC));
  rows.optional(kEventBits.REASON, flags & kEventReason, Present(e.REASON));
  rows.orShown(kEventBits.COMMENT, Present(e.COMMENT));
  if (flags & kEventSecondParty) {
    // The contacts are inserted outside the writer, so its position is handed out and set again
    // afterwards. Without that, the next rows would land above the contacts.
    int position = rows.position();
    // The event type's own name for the second party wins over the standard text. The label is
    // kept in a variable because the pointer passed on is valid only while the string lives.
    const QString label = Present(type->PARTY2) ? QString::fromUtf16(type->PARTY2) : Text(kText2ndParty);
    AddContactDetailRows(context, list, &position, e.AFID_EVT, kContactTargetEvent, kContactRoleSecondParty,
                         reinterpret_cast<const char16_t*>(label.utf16()));
    rows.moveTo(position);
  }
  rows.optional(kEventBits.WEIGHT, flags & kEventWeight, Present(e.WEIGHT));
  if (flags & kEventMedication) AddMedicationRows(context, rows, e);
  rows.optional(kEventBits.AFID_DL, flags & kEventDeliveryLocation, Present(e.AFID_DL));
  rows.optional(kEventBits.DOSE, flags & kEventDosage, Present(e.DOSE));
  rows.optional(kEventBits.FREQDUR, flags & kEventDosage, Present(e.FREQDUR));
  rows.optional(kEventBits.CPT, flags & kEventCostPerTreatment, Present(e.CPT));
  // Tests CPT and not CPTTYPE, so the cost and its type appear or stay away together.
  rows.optional(kEventBits.CPTTYPE, flags & kEventCostPerTreatment, Present(e.CPT));
  rows.optional(kEventBits.AFID_AB, flags & kEventAdministeredBy, Present(e.AFID_AB));
  rows.optional(kEventBits.NEXTPLANNED, flags & kEventNextPlanned, Present(e.NEXTPLANNED));
  rows.optional(kEventBits.SYMPTOMS, flags & kEventSymptoms, Present(e.SYMPTOMS));
  rows.optional(kEventBits.DIAGNOSIS, flags & kEventDiagnosis, Present(e.DIAGNOSIS));
  rows.optional(kEventBits.TREATMENT, flags & kEventTreatment, Present(e.TREATMENT));
  // This value belongs to the link and not to the event, so the row gets a node with the link's
  // kind and record. It bypasses the writer, whose position is then moved on by one.
  if (Present(link->value.AFID_CLP) || !context.hideEmpty) {
    ListNode clipboard;
    clipboard.kind = kRowEventLink;
    clipboard.field = kEventXrefBits.AFID_CLP;  // AFID_CLP
    clipboard.record = link;
    InsertDetailRow(list, rows.position(), clipboard);
    rows.moveTo(rows.position() + 1);
  }
  rows.always(kTimestampField);
  return 1;
}

// Adds one row for each contact linked to `recordKey` with this target and role, and moves
// `*position` behind them. The label is copied into every block, so it need not outlive the call.
int AddContactDetailRows(const DetailsContext& context, RecordListView* list, int* position, RecordId recordKey,
                         int target, int role, const char16_t* label) {
  const int t = kTableContactXref;
  const Conditions conditions = {Int32Condition(TableOrdinal(t, u"AFID_XXX"), recordKey),
                                 IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, target),
                                 IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, role)};
  const auto addRow = [&](RecordBlockPtr block) {
    ListNode node;
    node.kind = kRowContact;
    node.field = kContactBits.NAME;  // NAME
    node.record = std::move(block);
    InsertDetailRow(list, (*position)++, node);
  };
  // Set only once a contact has really been added: links whose contacts are gone do not count as
  // listed.
  bool listed = false;
  const int result =
      ForEachStoredRow<ContactXrefRecord>(context.database, t, conditions, [&](const ContactXrefRecord& l) {
        auto block = MakeEmptyRecordBlock<ContactBlock>();
        // A contact that cannot be read is left out like one that is gone (the reader logged it).
        if (!ReadRecordInto(context.database, l.AFID_CON, block->value.contact, &ReadContact) ||
            block->value.contact.AFID_CON == 0)
          return;
        CopyToField(block->value.label, label);
        addRow(block);
        listed = true;
      });
  if (!result) {
    ReportDbError(context.window, context.database, kDetailsModule, __LINE__);
    return 0;
  }
  // With no contact listed, a row with the label and an empty contact stands in, so the field is
  // still visible when empty fields are shown.
  if (!listed && !context.hideEmpty) {
    auto block = MakeEmptyRecordBlock<ContactBlock>();
    CopyToField(block->value.label, label);
    addRow(block);
  }
  return 1;
}

// The type is read only to make sure it exists; no row shows it. A failed read is reported and
// answers 0, while a missing identifier or type leaves the list empty and answers 1.
int FillIdDetailRows(const DetailsContext& context, RecordListView* list, RecordId identifier) {
  ListRedrawOff redrawOff(list);
  list->records()->clear();
  auto value = MakeEmptyRecordBlock<IdentifierRecord>();
  auto type = std::make_unique<IdTypeRecord>();
  if (!ReadRecordInto(context.database, identifier, value->value, &ReadIdentifier) ||
      !ReadRecordInto(context.database, value->value.AFID_IDT, *type, &ReadIdType)) {
    ReportDbError(context.window, context.database, kDetailsModule, __LINE__);
    return 0;
  }
  if (value->value.AFID_IDV == 0 || type->AFID_IDT == 0) return 1;
  ListNode base;
  base.kind = kRowIdentifier;
  base.record = value;
  DetailRowWriter rows(list, 0, base, context.hideEmpty);
  rows.always(kIdentifierBits.IDVVALUE);  // IDVVALUE
  rows.orShown(kIdentifierBits.COMMENT, Present(value->value.COMMENT));
  rows.always(kTimestampField);
  return 1;
}

// Works like FillIdDetailRows, but an alternate name has just its value and the timestamp, so the
// option to hide empty fields changes nothing here.
int FillNameDetailRows(const DetailsContext& context, RecordListView* list, RecordId altName) {
  ListRedrawOff redrawOff(list);
  list->records()->clear();
  auto value = MakeEmptyRecordBlock<AltNameRecord>();
  auto type = std::make_unique<NameTypeRecord>();
  if (!ReadRecordInto(context.database, altName, value->value, &ReadAltName) ||
      !ReadRecordInto(context.database, value->value.AFID_NMT, *type, &ReadNameType)) {
    ReportDbError(context.window, context.database, kDetailsModule, __LINE__);
    return 0;
  }
  if (value->value.AFID_NMV == 0 || type->AFID_NMT == 0) return 1;
  ListNode base;
  base.kind = kRowAltName;
  base.record = value;
  DetailRowWriter rows(list, 0, base, context.hideEmpty);
  rows.always(kAltNameBits.NMVVALUE);  // NMVVALUE
  rows.always(kTimestampField);
  return 1;
}
