// The ways into the event editor, and taking an event from an animal.
#include "events/EditEventDlg.h"

#include "events/EventTypeLists.h"

#include "details/DetailNodes.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/events/EventLifeCycle.h"
#include "db/events/EventTypes.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <memory>

namespace {

constexpr char16_t kEventLaunchersModule[] = u"ACFMEvent";

// The type chosen in the picker into `params`; false when none was chosen or loaded.
bool ChooseType(QWidget* owner, DbHandle database, int16_t classification, bool fullList, EventEditParams& params) {
  // The picker answers 0 when nothing was chosen. The lookup must then return exactly 1 and give a
  // row with a key, so callers see a cancelled pick and a failed load as the same false.
  const RecordId chosen = PickEventType(owner, database, classification, fullList);
  if (chosen == 0) return false;
  return FindEventTypeById(database, chosen, &params.eventType) == 1 && params.eventType.AFID_ETY != 0;
}

// Refuses a second born or died event; answers 1 when the editor may open, 0 when it was
// refused (the box shown) and -1 after a failed search.
int AllowClassifiedEvent(QWidget* owner, DbHandle database, RecordId animal, int16_t classification) {
  // Other classes pass without a query, because only born and died events are limited to one per
  // animal.
  if (classification != kEventClassBorn && classification != kEventClassDied) return 1;
  int found = 0;
  if (!CheckDbResult(owner, HasClassifiedEvent(database, animal, classification, &found))) return -1;
  if (!found) return 1;
  MessageBox(owner,
             classification == kEventClassBorn
                 ? Text(kTextAnimalAlreadyHasABornEvent)
                 : Text(kTextAnimalAlreadyHasADiedEvent),
             ProductTitle(), MB_OK | MB_ICONERROR);
  return 0;
}

// The editor works on the caller's params by reference, so after a result of 1 the saved link and
// event are read back from there.
int RunEditor(QWidget* owner, DbHandle database, EventEditParams& params) {
  EditEventDlg editor(params, database, owner);
  return RunModal(editor);
}

}  // namespace

// Returns 1 after an accepted edit and also after a refused second born or died event, and 0 when
// nothing was chosen, the editor was not accepted or the search failed. At least one of the two
// keys must be nonzero.
int ShowAddEventWithTypesDialog(QWidget* owner, DbHandle database, RecordListView* list, RecordId animal,
                                RecordId clipboardEntry) {
  if (animal == 0 && clipboardEntry == 0) return 0;
  auto params = std::make_unique<EventEditParams>();
  if (!ChooseType(owner, database, 0, true, *params)) return 0;
  // An event for a clipboard entry skips the born and died check, even when an animal is passed
  // too.
  if (clipboardEntry == 0) {
    const int allowed = AllowClassifiedEvent(owner, database, animal, params->eventType.TYPE);
    if (allowed < 0) return 0;
    if (allowed == 0) return 1;
  }
  params->animal = animal;
  params->clipboardEntry = clipboardEntry;
  if (RunEditor(owner, database, *params) != 1) return 0;
  // The new row goes in at the top, and only for an animal's own event whose link has a key. The
  // row holds its own record block made from the link.
  if (clipboardEntry == 0 && list && params->link.AFID_EVX != 0) {
    ListNode node;
    node.kind = kRowEventLink;
    node.record = MakeRecordBlock(params->link);
    InsertDetailRow(list, 0, node, true);
    list->setEnabled(true);
  }
  return 1;
}

// The two output records are written only when the saved link has a key. A refused born or died
// event also returns 1 but leaves them untouched, so the caller must set them up beforehand and
// cannot take 1 alone as proof of a new event.
int ShowAddEventDialog(QWidget* owner, DbHandle database, RecordId animal, EventXrefRecord* link, EventRecord* event,
                       int16_t classification) {
  auto params = std::make_unique<EventEditParams>();
  if (!ChooseType(owner, database, classification, false, *params)) return 0;
  const int allowed = AllowClassifiedEvent(owner, database, animal, params->eventType.TYPE);
  if (allowed < 0) return 0;
  if (allowed == 0) return 1;
  params->animal = animal;
  if (RunEditor(owner, database, *params) != 1) return 0;
  if (params->link.AFID_EVX != 0) {
    *link = params->link;
    *event = params->event;
  }
  return 1;
}

// Edits a link and event held by the caller: both are copied in, and copied back only after an
// accepted edit. Any return of 0 leaves them as they were.
int ShowEditPendingEventDialog(QWidget* owner, DbHandle database, RecordId animal, EventXrefRecord* link,
                               EventRecord* event) {
  auto params = std::make_unique<EventEditParams>();
  params->animal = animal;
  params->link = *link;
  params->event = *event;
  if (!ReadRecordInto(database, event->AFID_ETY, params->eventType, ReadEventType)) {
    ReportDbError(owner, database, kEventLaunchersModule, __LINE__);
    return 0;
  }
  if (RunEditor(owner, database, *params) != 1) return 0;
  // An accepted edit that ends with no link key clears both records, so the caller can tell by the
  // zero key that there is no event left to show.
  if (params->link.AFID_EVX != 0) {
    *link = params->link;
    *event = params->event;
  } else {
    ClearRecord(*link);
    ClearRecord(*event);
  }
  return 1;
}

int ShowEditEventDialog(QWidget* owner, DbHandle database, RecordListView* list, int item, RecordId animal,
                        EventXrefRecord* link) {
  auto params = std::make_unique<EventEditParams>();
  params->animal = animal;
  params->link = *link;
  params->clipboardEntry = link->AFID_CLP;
  // The order matters: the event read first supplies the keys for its type and inventory item, and
  // the first failed read stops the rest.
  if (!ReadRecordInto(database, link->AFID_EVT, params->event, ReadEvent) ||
      !ReadRecordInto(database, params->event.AFID_ETY, params->eventType, ReadEventType) ||
      !ReadRecordInto(database, params->event.AFID_MIN, params->inventoryItem, ReadMedInventory)) {
    ReportDbError(owner, database, kEventLaunchersModule, __LINE__);
    return 0;
  }
  // These names are only for display on the medication page, so a failed read here leaves the name
  // as it was and does not stop the edit.
  if (params->inventoryItem.AFID_MIN != 0) {
    auto medication = std::make_unique<MedicationRecord>();
    auto form = std::make_unique<ListEntryRecord>();
    if (ReadRecordInto(database, params->inventoryItem.AFID_MEDNAME, *medication, ReadMedication))
      CopyToField(params->medicationName, medication->NAME);
    if (ReadRecordInto(database, params->inventoryItem.AFID_FORM, *form, ReadListEntry))
      CopyToField(params->formName, form->NAME);
  }
  if (RunEditor(owner, database, *params) != 1) return 0;
  *link = params->link;
  if (list) {
    // A link key of 0 after an accepted edit means the event is gone from this list, so its row is
    // removed. Otherwise the row's record is overwritten before the row is redrawn.
    if (link->AFID_EVX != 0) {
      if (ListNode* node = DetailNodeAt(list, item)) {
        if (auto* shown = node->recordAs<EventXrefRecord>()) *shown = *link;
      }
      list->records()->refreshRow(item);
    } else {
      list->records()->removeRecordAt(item);
    }
  }
  return 1;
}

// All reads come before the question, since the answer to the breeding lookup decides its wording.
// Nothing is removed until the user answers Yes.
int DeleteAnimalEvent(QWidget* owner, DbHandle database, RecordListView* list, int item, const EventXrefRecord& link) {
  auto event = std::make_unique<EventRecord>();
  if (!ReadRecordInto(database, link.AFID_EVT, *event, ReadEvent)) {
    ReportDbError(owner, database, kEventLaunchersModule, __LINE__);
    return 0;
  }
  int born = 0;
  // An event without a type skips the lookup and counts as not born, which also skips the breeding
  // search.
  if (event->AFID_ETY != 0 && !CheckDbResult(owner, IsBornEventType(database, event->AFID_ETY, &born))) return 0;
  RecordId breedingResult = 0;
  if (born && !CheckDbResult(owner, GetAnimalBreedingXref(database, link.AFID_ANI, &breedingResult))) return 0;
  // A born event whose animal has a breeding result gets the offspring question, and the same flag
  // tells the removal to undo that tie as well.
  const bool unlink = breedingResult != 0;
  const QString question =
      unlink ? Text(kTextAnimalIsListedAsOffspringIn)
             : Text(kTextAreYouSureYouWantToDeleteThis);
  if (MessageBox(owner, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  MarkDialogChanged(owner);
  if (!CheckDbResult(owner, RemoveEventLink(database, link, unlink ? 1 : 0))) return 0;
  // The row goes only after the database removal succeeded. The range check lets callers pass no
  // list or an index such as -1.
  if (list && item >= 0 && item < list->records()->count()) list->records()->removeRecordAt(item);
  return 1;
}
