// OK of the event editor: the pages' checks, the animals, then every write in one
// transaction.
#include "events/ACFMEvent.h"

#include "core/TextBuffer.h"
#include "events/ACFMMedicalInventory.h"

#include "animals/ACFMAnimalList.h"

#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/ChangeTracking.h"
#include "ui/DbErrorBox.h"
#include "db/DbTransaction.h"
#include "db/EventLifeCycle.h"
#include "db/EventTypes.h"
#include "db/KeyCounters.h"
#include "db/Queries.h"
#include "db/QueryIo.h"
#include "db/RecordReminders.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"
#include "ui/ReferenceEditing.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

constexpr char16_t kEventSaveModule[] = u"ACFMEvent";

// save asks this before it opens the transaction, so no transaction waits on the user. Any answer
// but Yes makes save return 0, and the editor stays open.
bool AskInexactNextPlanned(QWidget* window) {
  return MessageBox(window,
                    Text(kTextNextPlannedProcedureIsNotAn),
                    ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

// Gives each compared column its own bit and returns the bits of those that differ; a changed DATE
// and AFID_LOC give 0x2 | 0x8 = 0xA. save tests some of these bits by value and stores the mask in
// MODIFIED, so the numbers must stay in step with it. An edit to a column that has no line here
// leaves the mask at 0, and the row is then not written.
int32_t EventChangeMask(const EventRecord& stored, const EventRecord& edited) {
  int32_t mask = 0;
  const auto number = [&](int32_t bit, auto member) {
    if (stored.*member != edited.*member) mask |= bit;
  };
  // The texts are character arrays, where != would compare addresses, so they are compared by
  // content.
  const auto text = [&](int32_t bit, const char16_t* a, const char16_t* b) {
    if (!SameText(a, b)) mask |= bit;
  };
  number(0x1, &EventRecord::AFID_ETY);
  text(0x2, stored.DATE, edited.DATE);
  text(0x4, stored.DATE2, edited.DATE2);
  number(0x8, &EventRecord::AFID_LOC);
  text(0x10, stored.REASON, edited.REASON);
  text(0x20, stored.COMMENT, edited.COMMENT);
  number(0x40, &EventRecord::AFID_MEDNAME);
  number(0x80, &EventRecord::AFID_SM);
  number(0x100, &EventRecord::AFID_ROUTE);
  number(0x200, &EventRecord::AFID_FORM);
  number(0x400, &EventRecord::AFID_DM);
  number(0x800, &EventRecord::AFID_DL);
  text(0x1000, stored.DOSE, edited.DOSE);
  number(0x2000, &EventRecord::AFID_UNITS);
  text(0x4000, stored.LOT, edited.LOT);
  text(0x8000, stored.CPT, edited.CPT);
  number(0x10000, &EventRecord::AFID_AB);
  text(0x20000, stored.NEXTPLANNED, edited.NEXTPLANNED);
  text(0x40000, stored.SYMPTOMS, edited.SYMPTOMS);
  text(0x80000, stored.DIAGNOSIS, edited.DIAGNOSIS);
  text(0x100000, stored.TREATMENT, edited.TREATMENT);
  text(0x200000, stored.FREQDUR, edited.FREQDUR);
  number(0x400000, &EventRecord::CPTTYPE);
  number(0x800000, &EventRecord::WEIGHT);
  number(0x1000000, &EventRecord::AFID_MIN);
  return mask;
}

// Runs the checks from the cheapest to the database lookups and leaves at the first that fails,
// with the editor still open. The block starts with just the event type set and passes through
// each page's check before save writes the event in it, so the page loop has to come first.
void EditEventDlg::accept() {
  auto block = std::make_unique<EventPageBlock>();
  block->event.AFID_ETY = params_.eventType.AFID_ETY;
  for (const TabPageEntry& entry : pages_) {
    if (entry.marker == kTabTableEnd) break;
    // A page the event type does not ask for has an entry with a null page and is passed over.
    if (entry.page && !PageCheck(entry.page, *block)) {
      showPageError(entry.pageNumber, *block);
      return;
    }
  }
  int born = 0;
  if (!CheckDbResult(this, IsBornEventType(database_, params_.eventType.AFID_ETY, &born))) return;

  const int count = animals_->records()->count();
  if (count == 0) {
    ShowFieldError(this, animals_, 2, kTextErrorMissingInformation, kTextAtLeastOneAnimalMustBe);
    return;
  }
  if (count > 1 && (params_.eventType.FLAGS & kEventShared) == 0) {
    ShowFieldError(this, animals_, 2, kTextSharedEvent, kTextThisItemIsANonShared);
    return;
  }
  const std::vector<RecordId> keys = GetSelectedItemIds(animals_, count);

  // An animal has one born and one died event at most, however it came to this event
  // (also through an events-clipboard entry, which the launchers do not check).
  const int16_t classification = params_.eventType.TYPE;
  if (classification == kEventClassBorn || classification == kEventClassDied) {
    // The key of the event being edited goes along, 0 for a new one, because a stored born or died
    // event is itself such an event of its animal.
    for (RecordId animal : keys) {
      int found = 0;
      if (!CheckDbResult(this, HasClassifiedEvent(database_, animal, classification, &found, params_.event.AFID_EVT))) return;
      if (!found) continue;
      MessageBox(this,
                 classification == kEventClassBorn
                     ? Text(kTextAnimalAlreadyHasABornEvent)
                     : Text(kTextAnimalAlreadyHasADiedEvent),
                 ProductTitle(), MB_OK | MB_ICONERROR);
      return;
    }
  }
  // The pages are closed only after a successful save; on failure they must stay usable with what
  // was entered.
  if (!save(*block, born, keys)) return;
  closePages();
  done(1);
}

// Settles the questions first, then writes in the order event row, reminder, page rows, links,
// delivery. The event comes first because the later steps use its key. Each return of 0 after the
// transaction opens leaves without Commit, which the promise that a failure changes nothing rests
// on. params_ keeps the old event until after Commit, since stored refers to it and reconcileLinks
// reads it.
int EditEventDlg::save(EventPageBlock& block, int born, const std::vector<RecordId>& animals) {
  EventRecord& event = block.event;
  const EventRecord& stored = params_.event;
  const bool isNew = stored.AFID_EVT == 0;
  const bool keepsReminder = (params_.eventType.FLAGS & kEventNextPlanned) != 0;
  bool updateReminder = false;
  bool passDelivery = false;
  int32_t changes = 0;
  if (isNew) {
    updateReminder = keepsReminder && event.NEXTPLANNED[0] != 0;
    if (updateReminder && !event.nextPlannedExact && !AskInexactNextPlanned(this)) return 0;
  } else {
    changes = EventChangeMask(stored, event);
    // Clearing the date also sets this bit, so the reminder is updated then too, but the question
    // about an inexact date is skipped because there is no date to ask about.
    updateReminder = (changes & 0x20000) != 0;
    // Only a changed DATE (0x2) or AFID_LOC (0x8) of a stored born event is passed on to the
    // delivery; for a new event this stays false.
    passDelivery = born && (changes & (0x2 | 0x8)) != 0;
    if (updateReminder && event.NEXTPLANNED[0] != 0 && !event.nextPlannedExact && !AskInexactNextPlanned(this)) return 0;
  }

  DbTransaction transaction(database_);
  if (!transaction.IsOpen()) {
    ShowLastDbError(this, database_);
    return 0;
  }
  if (isNew) {
    event.AFID_EVT = NewRecordId(database_, kTableEvents, 1);
    event.MODIFIED = kNewRow;
    GetNowTimestamp(event.TIMESTAMP);
  } else {
    event.AFID_EVT = stored.AFID_EVT;
    // An unchanged event gets 0 and its row is not written, though its links and page rows still
    // are. A changed COMMENT alone gives 0x20 | kChangedTimestamp.
    event.MODIFIED = changes == 0 ? 0 : changes | kChangedTimestamp;
    if (changes == 0) {
      // The event is copied back to params_ at the end, so it must carry the old time stamp when
      // its row was not written.
      CopyToField(event.TIMESTAMP, stored.TIMESTAMP);
    } else {
      GetNowTimestamp(event.TIMESTAMP);
    }
  }
  if (event.MODIFIED != 0 && !WriteEvent(database_, event, false)) {
    ShowLastDbError(this, database_);
    showPage(kEventGeneralPage);
    return 0;
  }
  if (updateReminder && !UpdateEventReminder(database_, params_.eventType, event)) {
    ShowLastDbError(this, database_);
    return 0;
  }
  for (const TabPageEntry& entry : pages_) {
    if (entry.marker == kTabTableEnd) break;
    if (entry.page && !PageRowsWritten(entry.page, block)) {
      showPage(kEventGeneralPage);
      return 0;
    }
  }
  RecordId breedingResult = 0;
  EventXrefRecord editorLink{};
  // Runs before the delivery step because it is what finds the breeding result that step needs.
  if (!reconcileLinks(block, born, animals, &breedingResult, &editorLink)) return 0;
  if (passDelivery && breedingResult != 0 &&
      !CheckDbResult(this, SyncDeliveryFromBirthEvent(database_, breedingResult, event.DATE, event.AFID_LOC)))
    return 0;
  if (!transaction.Commit()) {
    ShowLastDbError(this, database_);
    return 0;
  }

  // A dose drawn from an inventory item asks how much of it remains. The item is its
  // own record, so this runs once the event and its links are stored.
  const bool askRemaining = event.AFID_MIN != 0 && event.DOSE[0] != 0 &&
                            (isNew || !SameText(event.DOSE, stored.DOSE));
  // The old dose and units are copied out now because stored refers to params_.event, which is
  // overwritten just below.
  const QString doseBefore = isNew ? QString() : QString::fromUtf16(stored.DOSE);
  const RecordId unitsBefore = isNew ? 0 : stored.AFID_UNITS;

  const int32_t exact = event.nextPlannedExact;
  params_.event = event;
  params_.event.MODIFIED = 0;
  params_.event.nextPlannedExact = exact;
  // A zero link key means the animal the editor was opened for is no longer on the event, or that
  // there was none.
  if (editorLink.AFID_EVX == 0) params_.animal = 0;
  params_.link = editorLink;
  if (askRemaining) {
    auto item = std::make_unique<MedInventoryRecord>();
    // The event is already committed here, so an item that cannot be read just skips the question
    // and the save still counts as done.
    if (ReadRecordInto(database_, event.AFID_MIN, *item, ReadMedInventory) && item->AFID_MIN != 0) {
      TrimRecordTexts(TableList, kTableMedicalInventory, item.get(), {});
      UpdateMedInventoryRemaining(this, database_, *item, doseBefore, unitsBefore, QString::fromUtf16(event.DOSE),
                                  event.AFID_UNITS);
    }
  }
  return 1;
}

// Compares the stored links with the listed animals. The list is taken by value because each
// animal found in both is set to 0 in it; what remains afterwards is new. With stored links to
// animals 5 and 7 and a list of 7 and 9, the link of 5 is deleted, that of 7 is kept and 9 gets a
// new one. editorLink receives the link of params_.animal and stays zeroed when that animal is not
// listed.
int EditEventDlg::reconcileLinks(EventPageBlock& block, int born, std::vector<RecordId> animals,
                                 RecordId* breedingResult, EventXrefRecord* editorLink) {
  const RecordId eventKey = block.event.AFID_EVT;
  std::vector<EventXrefRecord> stored;
  if (params_.event.AFID_EVT != 0) {
    ColumnBinding bindings[kDescriptorColumnSlots] = {};
    const int result = ForEachRow(
        database_, TableList, kTableEventXref,
        Conditions{Int32Condition(TableOrdinal(kTableEventXref, u"AFID_EVT"), eventKey)}, bindings,
        &block.linkScratch, [&](EventXrefRecord& link) {
          TrimRecordTexts(TableList, kTableEventXref, &link, {});
          // All rows pass through the same scratch record, so each link is copied; the changes
          // below start after the read has ended.
          stored.push_back(link);
        });
    if (!result) {
      ReportDbError(this, database_, kEventSaveModule, __LINE__);
      return 0;
    }
  }
  auto animal = std::make_unique<AnimalRecord>();
  for (const EventXrefRecord& link : stored) {
    const auto listed = std::find(animals.begin(), animals.end(), link.AFID_ANI);
    if (listed != animals.end()) {
      // The first kept animal that has a breeding result supplies it; while the result is still 0,
      // the next one is asked.
      if (born && *breedingResult == 0 &&
          !CheckDbResult(this, GetAnimalBreedingXref(database_, link.AFID_ANI, breedingResult)))
        return 0;
      *listed = 0;
      if (link.AFID_ANI == params_.animal) *editorLink = link;
      continue;
    }
    if (!ReadRecordInto(database_, link.AFID_ANI, *animal, ReadAnimal)) {
      ReportDbError(this, database_, kEventSaveModule, __LINE__);
      return 0;
    }
    if (born && animal->AFID_BRX != 0) {
      // The breeding result is noted before it is cleared from the animal, as the removed animal
      // may be the only one that still names it.
      if (*breedingResult == 0) *breedingResult = animal->AFID_BRX;
      animal->AFID_BRX = 0;
      animal->MODIFIED = 0x80 | kChangedTimestamp;
      GetNowTimestamp(animal->TIMESTAMP);
      if (!WriteAnimal(database_, *animal, false)) {
        ReportDbError(this, database_, kEventSaveModule, __LINE__);
        return 0;
      }
    }
    if (!DeleteEventXrefRow(database_, link.AFID_EVX)) {
      ReportDbError(this, database_, kEventSaveModule, __LINE__);
      return 0;
    }
  }
  for (RecordId key : animals) {
    // These are the animals matched to a stored link above. For a new event there were no stored
    // links, so no entry is 0 for that reason and the breeding result is still 0.
    if (key == 0) continue;
    // An animal newly linked to a born event whose breeding result is known is written
    // again (its breeding-result column and time stamp), leaving the column's value.
    if (born && *breedingResult != 0) {
      if (!ReadRecordInto(database_, key, *animal, ReadAnimal)) {
        ReportDbError(this, database_, kEventSaveModule, __LINE__);
        return 0;
      }
      animal->MODIFIED = 0x80 | kChangedTimestamp;
      GetNowTimestamp(animal->TIMESTAMP);
      if (!WriteAnimal(database_, *animal, false)) {
        ReportDbError(this, database_, kEventSaveModule, __LINE__);
        return 0;
      }
    }
    EventXrefRecord link{};
    link.AFID_EVX = NewRecordId(database_, kTableEventXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_EVT = eventKey;
    link.AFID_ANI = key;
    // Only links created here take the clipboard entry; kept links hold on to the value they were
    // stored with.
    link.AFID_CLP = params_.clipboardEntry;
    GetNowTimestamp(link.TIMESTAMP);
    if (!WriteEventXref(database_, link, false)) {
      ReportDbError(this, database_, kEventSaveModule, __LINE__);
      return 0;
    }
    // The copy handed back describes a stored row, so it must not still be marked as new.
    link.MODIFIED = 0;
    if (key == params_.animal) *editorLink = link;
  }
  return 1;
}
