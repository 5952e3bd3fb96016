/*
 * Saves the pending edits of the second details list, drops them, or puts one row's field back to
 * its stored value. All three work on the shared DetailsEditState, whose PendingFieldBits marks
 * the edited columns. A save goes either to the pedigree code or to the save service, depending on
 * the kind of the current Details-1 row. A reset reads the stored record again, copies the field
 * into the row's block, clears its bit and refreshes the list.
 */
#include "details/DetailSave.h"

#include "details/DetailFields.h"
#include "details/FieldDetailsList.h"
#include "details/PedigreeDetailRows.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/breeding/BreedingResults.h"
#include "db/animals/PedigreeParents.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

#include <algorithm>

namespace {

// The fields Undo can put back, per row kind; the others (types, weights, sire, dam,
// flags, gestation, heat of an animal, the last update) it cannot.
bool IsRestorable(int kind, int32_t field) {
  // Tested first, because the kinds below that list exceptions would let the timestamp through.
  if (field == kTimestampField) return false;
  // Some kinds name the restorable fields and others the exceptions, so a column new to an event
  // is restorable until it is excluded here.
  switch (kind) {
    case kRowAnimal:
      return field == kAnimalBits.AFID_SPE || field == kAnimalBits.AFID_BRE || field == kAnimalBits.NAME ||
             field == kAnimalBits.USERREF || field == kAnimalBits.GENDER || field == kAnimalBits.AFID_MOTHER ||
             field == kAnimalBits.AFID_FATHER || field == kAnimalBits.ANINOTE || field == kAnimalBits.FLAGS;
    case kRowEvent: return field != kEventBits.AFID_ETY && field != kEventBits.WEIGHT;
    case kRowBreeding: return field != kBreedingBits.AFID_SIRE && field != kBreedingBits.FEETYPE;
    case kRowBreedingResult:
      return field != kBreedingResultBits.AFID_ANI && field != kBreedingResultBits.FLAGS &&
             field != kBreedingResultBits.GESTATION;
    case kRowIdentifier: return field == kIdentifierBits.IDVVALUE || field == kIdentifierBits.COMMENT;
    case kRowAltName: return field == kAltNameBits.NMVVALUE;
    case kRowCharacteristic: return field != kCharacteristicBits.WEIGHT && field != kCharacteristicBits.AFID_ANI;
    case kRowPedigree: return true;
    default: return false;
  }
}

int SavePedigree(DetailCellEditing& editing, QWidget* window, DbHandle database, const ListNode& details1Row) {
  auto pedigree = std::make_unique<Pedigree>();
  pedigree->changed = 0;
  LoadPedigreeFromDetailRows(editing.list(), *pedigree, details1Row);
  // SavePedigreeParents gets a copy, so whatever it does to the bits, the shared ones stay as they
  // were when the save fails.
  uint32_t pending = editing.state().PendingFieldBits;
  if (const DbResult saved = SavePedigreeParents(database, &pending, *pedigree); !saved) {
    MessageBox(window, QString::fromStdU16String(saved.message), ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  return 1;
}

}  // namespace

// Answers 0 without saving while a cell is being edited, and 1 when there is no current Details-1
// row. The pending bits are cleared only on a nonzero result, so a failed save keeps its marks and
// can be tried again.
int SaveDetailEdits(DetailCellEditing& editing) {
  DetailsEditState& state = editing.state();
  if (editing.isOpen() || state.CellEditOpen) return 0;
  auto* details1Row = const_cast<ListNode*>(state.CurrentDetails1Row);
  if (!details1Row) return 1;
  const DetailsContext context = editing.context();
  QWidget* window = context.window ? context.window : editing.list()->window();
  int result = 1;
  if (details1Row->kind == kRowPedigree) {
    result = SavePedigree(editing, window, context.database, *details1Row);
  } else if (editing.services().save) {
    result = editing.services().save(window, context.database, editing.list(), *details1Row);
    // A negative answer from the service counts as done, so the bits are cleared for it too.
    if (result < 0) result = 1;
  }
  if (result != 0) {
    state.PendingFieldBits = 0;
    state.CellEditOpen = false;
  }
  return result;
}

// Drops the marks without reading any stored value; ResetDetailItem is what puts a field back.
int CancelDetailEdits(DetailCellEditing& editing) {
  if (editing.isOpen()) editing.end(true);
  editing.state().PendingFieldBits = 0;
  editing.state().CellEditOpen = false;
  return 1;
}

// Answers 1 when the field was put back, and 0 when it cannot be restored or a record is missing;
// on 0 neither the row nor the pending bits have changed.
int ResetDetailItem(DetailCellEditing& editing, int rowIndex) {
  RecordListView* list = editing.list();
  DetailsEditState& state = editing.state();
  ListNode* row = DetailNodeAt(list, rowIndex);
  if (!row || !IsRestorable(row->kind, row->field)) return 0;
  const DetailsContext context = editing.context();
  const DbHandle database = context.database;
  uint32_t& pending = state.PendingFieldBits;

  if (row->kind == kRowPedigree) {
    if (!state.CurrentDetails1Row) return 0;
    auto pedigree = std::make_unique<Pedigree>();
    pedigree->changed = 0;
    FillPedigreeSlots(database, 1, state.CurrentDetails1Row->field, *pedigree);
    const int slot = PedigreeSlotOf(row->field);
    auto* animal = row->recordAs<AnimalRecord>();
    if (slot < 0 || !animal) return 0;
    *animal = pedigree->slots[slot];
    // The slot's own bit goes first, so that ResetPedigreeDetailRows, which gets the address of
    // the pending bits, finds this slot no longer marked.
    pending &= ~uint32_t(row->field);
    ResetPedigreeDetailRows(list, row->field, *pedigree, &pending);
    list->records()->refreshAll();
    return 1;
  }

  const RecordBlockPtr storedBlock = StoredRecordForRow(database, *row, state.CurrentDetails1Row);
  const void* stored = DetailBlockRecord(row->kind, storedBlock.get());
  void* copy = DetailRowRecord(*row);
  if (!stored || !copy) return 0;
  const int kind = row->kind;
  const int32_t field = row->field;

  if (kind == kRowAnimal && (field == kAnimalBits.AFID_SPE || field == kAnimalBits.AFID_BRE)) {
    // Species and breed come back together: a breed belongs to its species.
    auto* animal = static_cast<AnimalRecord*>(copy);
    const auto* original = static_cast<const AnimalRecord*>(stored);
    const int32_t other = field == kAnimalBits.AFID_SPE ? kAnimalBits.AFID_BRE : kAnimalBits.AFID_SPE;
    // The partner field is restored only if it was edited as well: undoing the breed with the
    // species bit pending restores both and clears both bits, while with the breed bit alone the
    // species is left as it is.
    const bool both = (pending & uint32_t(other)) != 0;
    if (field == kAnimalBits.AFID_SPE || both) {
      animal->AFID_SPE = original->AFID_SPE;
      CopyToField(animal->SpecieNameCache, original->SpecieNameCache);
    }
    if (field == kAnimalBits.AFID_BRE || both) {
      animal->AFID_BRE = original->AFID_BRE;
      CopyToField(animal->BreedNameCache, original->BreedNameCache);
    }
    pending &= ~uint32_t(field | (both ? other : 0));
    RedrawDetailRows(list, kRowAnimal, kAnimalBits.AFID_BRE | kAnimalBits.GESTATION | kAnimalBits.HEAT);
  } else if (kind == kRowEvent && field == kEventBits.AFID_MEDNAME) {
    auto* event = static_cast<EventRecord*>(copy);
    const auto* original = static_cast<const EventRecord*>(stored);
    // The edited copy decides here, not the stored record: it tells whether the row now stands for
    // an inventory item or for a plain medication.
    if (event->AFID_MIN != 0) {
      event->AFID_MIN = original->AFID_MIN;
      event->AFID_ROUTE = original->AFID_ROUTE;
      event->AFID_DM = original->AFID_DM;
      pending &= ~uint32_t(kEventBits.AFID_ROUTE | kEventBits.AFID_DM);
    } else {
      event->AFID_MEDNAME = original->AFID_MEDNAME;
    }
    pending &= ~uint32_t(kEventBits.AFID_MEDNAME);
    SetEventMedicationSource(list, database, *event);
  } else if (kind == kRowEvent && field == kMedicalInventoryField) {
    auto* event = static_cast<EventRecord*>(copy);
    const auto* original = static_cast<const EventRecord*>(stored);
    event->AFID_MIN = original->AFID_MIN;
    event->AFID_MEDNAME = original->AFID_MEDNAME;
    pending &= ~uint32_t(kMedicalInventoryField);
    // AFID_MIN is the stored value by now. An event that is back on an inventory item keeps no
    // source, form or lot of its own, so those are emptied and their marks dropped.
    if (event->AFID_MIN != 0) {
      event->AFID_SM = 0;
      event->AFID_FORM = 0;
      event->LOT[0] = 0;
      pending &= ~uint32_t(kEventBits.AFID_SM | kEventBits.AFID_FORM | kEventBits.LOT);
    }
    SetEventMedicationSource(list, database, *event);
  } else if (kind == kRowBreedingResult && field == kBreedingResultBits.TYPE) {
    auto* result = static_cast<BreedingXrefRecord*>(copy);
    const auto* original = static_cast<const BreedingXrefRecord*>(stored);
    // Kept because the next line overwrites it, and ApplyBreedingResultType needs the type on both
    // sides of the change.
    const int16_t before = result->TYPE;
    result->TYPE = original->TYPE;
    // The call may change further bits, so it works on a signed copy, already without the type's
    // own bit, that is then written back to the shared state.
    auto mask = int32_t(pending & ~uint32_t(field));
    ApplyBreedingResultType(before, *result, *original, &mask);
    pending = uint32_t(mask);
    int position = list->records()->count();
    FillBreedingResultDetailRows(context, list, *row, &position, context.hideEmpty, 0);
  } else {
    CopyDetailField(kind, field, stored, copy);
    // The copy holds the stored text again; with the flag left set, DetailAmountText would show it
    // without the regional number format.
    row->amountAsTyped = false;
    pending &= ~uint32_t(field);
    if (kind == kRowBreeding && field == kBreedingBits.TYPE) RedrawDetailRows(list, kRowBreeding, kBreedingDateFields);
    const auto heat = std::find(kResultHeatFields.begin(), kResultHeatFields.end(), field);
    // The kind is tested too, since a field bit names a column only within its own kind of record.
    if (kind == kRowBreedingResult && heat != kResultHeatFields.end()) {
      // A heat that is empty again empties the heats after it: they cannot stand alone.
      auto* result = static_cast<BreedingXrefRecord*>(copy);
      char16_t* heats[] = {result->HEAT1, result->HEAT2, result->HEAT3, result->HEAT4, result->HEAT5};
      const auto number = heat - kResultHeatFields.begin();
      // Undoing HEAT2 gives number 1; if its stored text is empty, HEAT3 to HEAT5 (indexes 2 to 4)
      // are emptied and unmarked, while a filled HEAT2 leaves them alone.
      if (heats[number][0] == 0) {
        for (auto later = number + 1; later < 5; ++later) {
          heats[later][0] = 0;
          pending &= ~uint32_t(kResultHeatFields[later]);
        }
      }
    }
  }
  // The rows of one record share its block, so a change made through this row can show in others.
  list->records()->refreshAll();
  return 1;
}
