// OK of the event editor: the pages' checks and the question about an inexact next
// planned procedure here; the animals' rules and every write in the event's save.
#include "events/EditEventDlg.h"

#include "core/texts/TextBuffer.h"
#include "events/MedInventoryDlg.h"

#include "animals/AnimalListRows.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/events/EventLifeCycle.h"
#include "db/events/EventSave.h"
#include "db/events/EventTypes.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// Any answer but Yes counts as a no, on which save returns 0 before SaveEvent is called.
bool AskInexactNextPlanned(QWidget* window) {
  return MessageBox(window,
                    Text(kTextNextPlannedProcedureIsNotAn),
                    ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

static_assert(kEventFieldAnimals == EditEventDlg::kAnimals, "the save names the animals list by its control");

// Stops at the first check that fails and leaves the editor open with what was entered. The pages
// go first because they fill the block; the pages are closed and the dialog ended only when save
// returns 1.
void EditEventDlg::accept() {
  // Starts from a fresh block rather than from params_.event, so a column that a page skips, such
  // as the text of a closed treatment field, does not carry over the stored value.
  auto block = std::make_unique<EventPageBlock>();
  block->event.AFID_ETY = params_.eventType.AFID_ETY;
  for (const TabPageEntry& entry : pages_) {
    if (entry.marker == kTabTableEnd) break;
    if (entry.page && !PageCheck(entry.page, *block)) {
      showPageError(entry.pageNumber, *block);
      return;
    }
  }
  int born = 0;
  if (!CheckDbResult(this, IsBornEventType(database_, params_.eventType.AFID_ETY, &born))) return;

  const int count = animals_->records()->count();
  const std::vector<RecordId> keys = count == 0 ? std::vector<RecordId>{} : GetSelectedItemIds(animals_, count);
  const EventAnimalsCheck animals = CheckEventAnimals(database_, params_.eventType, params_.event.AFID_EVT, keys);
  // A refusal by the rules is kept apart from a database failure: it is shown with its own text,
  // at the list when it names the animals, and the result is looked at only when nothing was
  // refused.
  if (animals.refused) {
    const FieldRefusal& refused = *animals.refused;
    if (refused.field == kEventFieldAnimals)
      ShowFieldError(this, animals_, 2, refused.title, refused.message);
    else
      MessageBox(this, refused.message, ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (!CheckDbResult(this, animals.result)) return;
  if (!save(*block, born, keys)) return;
  closePages();
  done(1);
}

// Returns 1 once the event is stored and 0 when the user declines or SaveEvent fails; params_
// changes only on success.
int EditEventDlg::save(EventPageBlock& block, int born, const std::vector<RecordId>& animals) {
  EventRecord& event = block.event;
  const EventRecord& stored = params_.event;
  const bool isNew = stored.AFID_EVT == 0;
  if (AsksInexactNextPlanned(params_.eventType, stored, event) && !AskInexactNextPlanned(this)) return 0;

  EventSaveRequest request;
  request.eventType = params_.eventType;
  request.editorAnimal = params_.animal;
  request.clipboardEntry = params_.clipboardEntry;
  request.born = born;
  request.animals = animals;
  // Captures block by reference, which holds because SaveEvent runs while this frame and the
  // caller's block are alive. The first page that cannot write its rows makes it return false.
  request.writeHangingRows = [&] {
    for (const TabPageEntry& entry : pages_) {
      if (entry.marker == kTabTableEnd) break;
      if (entry.page && !PageRowsWritten(entry.page, block)) return false;
    }
    return true;
  };
  const EventSave saved = SaveEvent(database_, request, stored, event);
  if (!saved) {
    ShowDbError(this, saved.result);
    if (saved.failedAt == EventSave::kEvent || saved.failedAt == EventSave::kHangingRows) showPage(kEventGeneralPage);
    return 0;
  }
  const EventXrefRecord editorLink = saved.editorLink;
  // A dose drawn from an inventory item asks how much of it remains. The item is its
  // own record, so this runs once the event and its links are stored.
  const bool askRemaining = event.AFID_MIN != 0 && event.DOSE[0] != 0 &&
                            (isNew || !SameText(event.DOSE, stored.DOSE));
  // stored refers to params_.event, so the old dose and units must be taken before the assignment
  // below overwrites them.
  const QString doseBefore = isNew ? QString() : QString::fromUtf16(stored.DOSE);
  const RecordId unitsBefore = isNew ? 0 : stored.AFID_UNITS;

  const int32_t exact = event.nextPlannedExact;
  params_.event = event;
  params_.event.MODIFIED = 0;
  params_.event.nextPlannedExact = exact;
  if (editorLink.AFID_EVX == 0) params_.animal = 0;
  params_.link = editorLink;
  if (askRemaining) {
    auto item = std::make_unique<MedInventoryRecord>();
    // The event is already saved here, so an item that cannot be read only skips the question; the
    // method still returns 1.
    if (ReadRecordInto(database_, event.AFID_MIN, *item, ReadMedInventory) && item->AFID_MIN != 0) {
      TrimRecordTexts(TableList, kTableMedicalInventory, item.get(), {});
      UpdateMedInventoryRemaining(this, database_, *item, doseBefore, unitsBefore, QString::fromUtf16(event.DOSE),
                                  event.AFID_UNITS);
    }
  }
  return 1;
}
