/*
 * Turns the edits pending in the details list into one update of the stored event.
 * SaveEventFromDetails reads the event afresh, walks the pane's event rows, checks the edited
 * fields and copies what differs into the fresh record, setting the column's bit in a mask.
 * CheckAmount and Refuse deal with amounts and refusals on the way. A refusal ends the walk at
 * once, and since the changes go to the database in the single SaveEventEdit call at the end,
 * earlier rows are not half saved.
 */
#include "events/EventDetailEdits.h"

#include "details/DetailFields.h"
#include "details/DetailNodes.h"
#include "details/DetailCellEditors.h"

#include "core/quantities/DecimalAmount.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/events/EventSave.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/prompts/DbErrorBox.h"

#include <memory>

namespace {

// SaveEventFromDetails returns this result as its own, so it has to be 0. A TextId with number 0
// carries its own characters instead of naming a stored text.
int Refuse(QWidget* window, RecordListView* details2, int row, bool reopen, bool combo, TextId title, TextId text) {
  return RefuseDetailField(window, details2, row, reopen, combo, Text(title),
                           text.number ? Text(text) : QString::fromUtf16(text.text));
}

// An amount column of the pane's copy. The cell editor put a number in its stored form
// and left the stored text of an untouched amount as it was: those are written as they
// are, never read again in the region's way. A text it kept as typed (`typed`) is read
// again, to be refused saying why. False after a refusal.
bool CheckAmount(QWidget* window, RecordListView* details2, int row, char16_t* text, int capacity, TextId title,
                 bool typed) {
  if (text[0] == 0 || !typed) return true;
  const DecimalAmount amount = ReadDecimalAmount(QString::fromUtf16(text), capacity);
  if (amount.status == DecimalAmountStatus::kNotNumber) {
    Refuse(window, details2, row, true, false, title, kTextErrorMustBeNumeric);
    return false;
  }
  if (amount.status == DecimalAmountStatus::kTooLong) {
    Refuse(window, details2, row, true, false, title, TextId{0, kAmountTooLongText});
    return false;
  }
  if (amount.status == DecimalAmountStatus::kUnclearMarks) {
    RefuseDetailField(window, details2, row, true, false, Text(title), UnclearAmountMessage());
    return false;
  }
  // A zero keeps its text as typed.
  if (amount.status == DecimalAmountStatus::kNumber && amount.value != 0) {
    // The text is rewritten in the pane's own record, before the caller compares it with the
    // stored event, so that both sides are in the stored form.
    const QString stored = amount.text;
    CopyText(reinterpret_cast<const char16_t*>(stored.utf16()), text, capacity, 0);
  }
  return true;
}

}  // namespace

int SaveEventFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& linkNode) {
  const auto* link = linkNode.recordAs<EventXrefRecord>();
  if (!link || !details2) return 1;
  auto written = std::make_unique<EventRecord>();
  EventRecord* slot = written.get();
  if (!ReadEvent(database, link->AFID_EVT, &slot)) return 0;
  // The event is no longer stored, so there is nothing to save, which counts as success.
  if (written->AFID_EVT == 0) return 1;
  EventRecord& e = *written;
  int32_t mask = 0;
  bool reminder = false;
  int medicationRow = -1;

  for (int row = 0; row < details2->records()->count(); ++row) {
    ListNode* node = DetailNodeAt(details2, row);
    if (!node) continue;
    // Rows from the first contact row on are not looked at.
    if (node->kind == kRowContact) break;
    if (node->kind != kRowEvent) continue;
    auto* v = node->recordAs<EventRecord>();
    if (!v) continue;
    // A row's field number is also the column's bit in the mask, which is why the plain columns
    // below can add node->field to it.
    switch (node->field) {
      case kEventBits.AFID_MEDNAME: {
        medicationRow = row;
        // Compared before the check for a name, so an event stored without medication can still
        // have its other fields saved.
        if (v->AFID_MEDNAME == e.AFID_MEDNAME && v->AFID_MIN == e.AFID_MIN) break;
        // One real key is enough here. A real AFID_MEDNAME with AFID_MIN at kNoLotYet passes, is
        // copied into the record, and is then refused by the test after the loop.
        const bool named = (v->AFID_MEDNAME != 0 && v->AFID_MEDNAME != kNoLotYet) ||
                           (v->AFID_MIN != 0 && v->AFID_MIN != kNoLotYet);
        if (!named) return Refuse(window, details2, row, false, false, kTextMedicationName, kTextErrorMissingInformation);
        if (v->AFID_MEDNAME != e.AFID_MEDNAME) e.AFID_MEDNAME = v->AFID_MEDNAME, mask |= kEventBits.AFID_MEDNAME;
        if (v->AFID_MIN != e.AFID_MIN) e.AFID_MIN = v->AFID_MIN, mask |= kEventBits.AFID_MIN;
        break;
      }
      case kEventBits.DOSE: {
        if (v->DOSE[0] && v->AFID_UNITS == 0)
          return Refuse(window, details2, row, true, true, kTextUnits, kTextErrorMissingInformation);
        if (!CheckAmount(window, details2, row, v->DOSE, 11, kTextDose, node->amountAsTyped)) return 0;
        if (!DetailFieldEquals(kRowEvent, kEventBits.DOSE, v, &e)) {
          // Dose and units share one row but are two columns. Their bits are set before the copy,
          // which would make both sides equal and leave no difference to find.
          if (QString::fromUtf16(v->DOSE) != QString::fromUtf16(e.DOSE)) mask |= kEventBits.DOSE;
          if (v->AFID_UNITS != e.AFID_UNITS) mask |= kEventBits.AFID_UNITS;
          CopyDetailField(kRowEvent, kEventBits.DOSE, v, &e);
        }
        break;
      }
      case kEventBits.CPT:
        if (!CheckAmount(window, details2, row, v->CPT, 11, kTextCostPerTreatment, node->amountAsTyped)) return 0;
        if (!DetailFieldEquals(kRowEvent, kEventBits.CPT, v, &e)) {
          CopyDetailField(kRowEvent, kEventBits.CPT, v, &e);
          mask |= kEventBits.CPT;
        }
        break;
      case kEventBits.FREQDUR:
        // A unit without an amount is enough to carry a frequency. With neither, the Dose row is
        // reopened if the pane has one; otherwise this row is pointed out without reopening its
        // editor.
        if (v->FREQDUR[0] && v->DOSE[0] == 0 && v->AFID_UNITS == 0) {
          const int doseRow = FindDetailRow(details2, kRowEvent, kEventBits.DOSE);
          return Refuse(window, details2, doseRow >= 0 ? doseRow : row, doseRow >= 0, false, kTextDose, kTextErrorMissingInformation);
        }
        if (!DetailFieldEquals(kRowEvent, kEventBits.FREQDUR, v, &e)) {
          CopyDetailField(kRowEvent, kEventBits.FREQDUR, v, &e);
          mask |= kEventBits.FREQDUR;
        }
        break;
      case kEventBits.NEXTPLANNED:
        if (DetailFieldEquals(kRowEvent, kEventBits.NEXTPLANNED, v, &e)) break;
        // Asked only when the text has changed and is not marked exact. A No ends the save with
        // nothing written, including the changes found in earlier rows.
        if (v->NEXTPLANNED[0] && !v->nextPlannedExact &&
            MessageBox(window,
                       Text(kTextNextPlannedProcedureIsNotAn),
                       ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
          return 0;
        CopyDetailField(kRowEvent, kEventBits.NEXTPLANNED, v, &e);
        mask |= kEventBits.NEXTPLANNED;
        reminder = true;
        break;
      case kEventBits.DATE:
      case kEventBits.DATE2:
      case kEventBits.AFID_LOC:
      case kEventBits.REASON:
      case kEventBits.COMMENT:
      case kEventBits.AFID_SM:
      case kEventBits.AFID_ROUTE:
      case kEventBits.AFID_FORM:
      case kEventBits.AFID_DM:
      case kEventBits.AFID_DL:
      case kEventBits.LOT:
      case kEventBits.AFID_AB:
      case kEventBits.SYMPTOMS:
      case kEventBits.DIAGNOSIS:
      case kEventBits.TREATMENT:
      case kEventBits.CPTTYPE:
        if (!DetailFieldEquals(kRowEvent, node->field, v, &e)) {
          CopyDetailField(kRowEvent, node->field, v, &e);
          mask |= node->field;
        }
        break;
      default: break;  // the type and the weight are not edited here
    }
  }
  if (mask == 0) return 1;
  // "Inventory chosen, no lot yet" and "no medication" are marks of the pane only.
  if (e.AFID_MIN == kNoLotYet || e.AFID_MEDNAME == kNoLotYet)
    return Refuse(window, details2, medicationRow >= 0 ? medicationRow : 0, false, false, kTextMedicationName,
                  kTextErrorMissingInformation);

  // The mask names the changed columns, `reminder` is true only if the next planned text changed,
  // and the animal comes from the link, not from the event.
  if (!CheckDbResult(window, SaveEventEdit(database, e, mask, reminder, link->AFID_ANI))) return 0;
  return 1;
}
