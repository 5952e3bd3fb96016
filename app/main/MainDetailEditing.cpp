/*
 * Connects the in-place editing of the second details list to the animal, breeding and event code,
 * and carries out the window's Save, Cancel and Undo and the row edits and deletes of the details
 * lists. InstallDetailEditing creates the editor with a table of functions, through which it fills
 * and reads combos and saves rows. The editor and the buttons share window->edits, whose
 * CellEditOpen and PendingFieldBits decide what may run. Row commands ask one subsystem after
 * another, a negative answer meaning that the row belongs to none of its kinds.
 */
#include "main/MainDetailEditing.h"
#include "main/ReportCommands.h"

#include "animals/AnimalChoosers.h"
#include "animals/AnimalEdits.h"
#include "animals/EditAnimalLaunchers.h"
#include "animals/AnimalViewOptions.h"
#include "animals/Characteristics.h"
#include "animals/PedigreeDlg.h"
#include "animals/AnimalValueDetails.h"
#include "breeding/BreedingCombos.h"
#include "breeding/BreedingDelete.h"
#include "breeding/BreedingDetailEdits.h"
#include "clipboards/EventsClipboardDlg.h"
#include "details/DetailNodes.h"
#include "details/DetailCellEditors.h"
#include "details/DetailFields.h"
#include "details/DetailSave.h"
#include "events/EventDetailEdits.h"
#include "events/MedInventoryList.h"
#include "events/Medications.h"
#include "main/AnimalValueCommands.h"
#include "main/BreedingCommands.h"
#include "main/EventCommands.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"
#include "main/ProductionCommands.h"
#include "main/PendingEntries.h"
#include "reference/BreedDlg.h"
#include "reference/ContactCombo.h"
#include "reference/LookupLists.h"
#include "reference/SpecieDlg.h"

#include "core/settings/GeneralOptions.h"
#include "core/texts/Texts.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/combos/SpeciesCombos.h"
#include "ui/combos/ListEntryCombo.h"

#include <QComboBox>

#include <algorithm>

namespace {

// Reads one number field of the row's record. The result of the read is not checked: when it
// leaves value alone, the answer is 0.
int32_t Number(const ListNode& row, int32_t field) {
  int32_t value = 0;
  ReadDetailNumber(row.kind, field, DetailRowRecord(row), &value);
  return value;
}

// Fills a cell's combo with the choices for its field, passing the record's present value along.
// Answers 0 when the row does not hold the record the filler needs, except for the three breeding
// fillers, which answer 1 even then and leave the combo as it was.
int FillCombo(QComboBox* combo, CellFiller filler, int fillerArg, const ListNode& row, DbHandle database) {
  // Null for a row that holds no animal; each animal filler below tests it before use.
  const auto* animal = row.recordAs<AnimalRecord>();
  // A pair's combo shows the column beside its amount.
  const int32_t keyField = row.kind == kRowEvent && row.field == kEventBits.DOSE ? kEventBits.AFID_UNITS : row.field;
  switch (filler) {
    case CellFiller::kSpecies: return animal ? FillSpecieCellCombo(combo, database, animal->AFID_SPE, 0) : 0;
    case CellFiller::kBreed: return animal ? FillBreedCellCombo(combo, database, animal->AFID_SPE, animal->AFID_BRE, 1) : 0;
    case CellFiller::kGender: return animal ? FillGenderCombo(combo, database, *animal) : 0;
    case CellFiller::kDam:
    case CellFiller::kSire:
      if (!animal) return 0;
      // Both parents share this call: a dam passes 2 with AFID_MOTHER, a sire 1 with AFID_FATHER.
      // The candidates depend on the animal's species.
      FillParentCombo(nullptr, combo, database, animal->AFID_SPE, filler == CellFiller::kDam ? 2 : 1, animal->AFID_ANI,
                      filler == CellFiller::kDam ? animal->AFID_MOTHER : animal->AFID_FATHER, 1);
      return 1;
    case CellFiller::kActive: return animal ? FillActiveCombo(combo, *animal) : 0;
    case CellFiller::kLocation:
      // The last argument is 1 only while location tracking is off; kLocationWithEmpty below
      // passes 1 regardless.
      return FillLocationCombo(nullptr, combo, database, Number(row, keyField), GetLocationTracking() ? 0 : 1);
    case CellFiller::kLocationWithEmpty: return FillLocationCombo(nullptr, combo, database, Number(row, keyField), 1);
    case CellFiller::kContact: return FillContactCombo(nullptr, combo, database, fillerArg, Number(row, keyField), 1);
    case CellFiller::kListEntry:
      return FillListEntryCombo(nullptr, combo, database, Number(row, keyField), fillerArg, 1);
    case CellFiller::kBreedingType:
      if (const auto* breeding = row.recordAs<BreedingRecord>()) FillBreedingTypeCombo(combo, breeding->TYPE);
      return 1;
    case CellFiller::kFeeType:
      if (const auto* breeding = row.recordAs<BreedingRecord>()) FillFeeTypeCombo(combo, breeding->FEETYPE);
      return 1;
    case CellFiller::kBreedingResultType:
      if (const auto* block = row.recordAs<BreedingResultBlock>()) FillBreedingResultTypeCombo(combo, block->result.TYPE);
      return 1;
    default: return 0;
  }
}

// Puts the combo's choice into the row's record in memory; writing it to the database is left to
// SaveByKind. Fillers without a case here answer 0 and leave the record untouched.
int ReadCombo(QComboBox* combo, CellFiller filler, const ListNode& row, DbHandle database) {
  switch (filler) {
    case CellFiller::kGender:
      if (auto* animal = row.recordAs<AnimalRecord>()) return ReadGenderCombo(combo, database, *animal);
      return 0;
    case CellFiller::kActive:
      if (auto* animal = row.recordAs<AnimalRecord>()) return ReadActiveCombo(combo, *animal);
      return 0;
    case CellFiller::kBreedingType:
      if (auto* breeding = row.recordAs<BreedingRecord>()) {
        int16_t code = 0;
        int32_t flag = 0;
        // A negative answer means there is no usable choice, so the record keeps its old type
        // instead of taking the 0 that code starts with.
        if (GetBreedingTypeSel(combo, &code, &flag) < 0) return 0;
        breeding->TYPE = code;
        return 1;
      }
      return 0;
    case CellFiller::kFeeType:
      if (auto* breeding = row.recordAs<BreedingRecord>()) {
        int16_t code = 0;
        GetFeeTypeSel(combo, &code);
        breeding->FEETYPE = code;
        return 1;
      }
      return 0;
    case CellFiller::kBreedingResultType:
      if (auto* block = row.recordAs<BreedingResultBlock>()) {
        int16_t code = 0;
        if (GetBreedingResultTypeSel(combo, &code) < 0) return 0;
        block->result.TYPE = code;
        return 1;
      }
      return 0;
    default: return 0;
  }
}

// Picks the saver by the row's kind. Kinds without one answer -1, so a new kind of editable row
// needs its own case here before its edits can be stored.
int SaveByKind(QWidget* window, DbHandle database, RecordListView* details2, ListNode& node) {
  switch (node.kind) {
    case kRowAnimal: return SaveAnimalCellEdits(window, database, details2, node);
    case kRowEventLink: return SaveEventFromDetails(window, database, details2, node);
    case kRowBreeding: return SaveBreedingFromDetails(window, database, details2, node);
    case kRowBreedingResult: return SaveBreedingXrefFromDetails(window, database, details2, node);
    case kRowIdLink: return SaveIdCellEdits(window, database, details2, node);
    case kRowNameLink: return SaveNameCellEdits(window, database, details2, node);
    case kRowCharacteristic: return SaveCharacteristicCellEdits(window, database, details2, node);
    default: return -1;
  }
}

// Finds the editor through the list it was installed on. Callers check for null, since a list may
// have none.
DetailCellEditing* EditingOf(MainDlg* window) { return CellEditingOf(window->list(MainDlg::kDetails2)); }

// Called once the pending edits are saved or dropped. The buttons come first: updateEditButtons
// enables the three left lists again, which stay disabled while an edit is pending.
void RefillAfterEdits(MainDlg* window) {
  window->updateEditButtons();
  MainSelection selection = GetMainSelection(window);
  // The animal's own row of Details 1 is found again by the animal's key.
  if (selection.details1Kind == kRowAnimal) selection.details1Key = selection.animalKey;
  RefillMainLists(window, CurrentDatabase, kRefillAll, selection, 0);
}

}  // namespace

// The details code calls the subsystems through this table. The lambdas only adapt arguments, and
// functions that already fit are assigned directly.
DetailEditServices MainDetailEditServices() {
  DetailEditServices services;
  services.fillCombo = &FillCombo;
  services.readCombo = &ReadCombo;
  services.canChangeSpecies = [](DbHandle database, const AnimalRecord& animal) {
    return CanChangeAnimalSpecie(database, animal);
  };
  services.pickMedication = [](QWidget* window, DbHandle database, RecordId current, int inventory) -> RecordId {
    // A nonzero inventory picks from the medication inventory, zero from the list of medications.
    if (inventory) return ShowMedInventoryList(window, database, current, 1, 1);
    return ShowMedicationsList(window, database, current, 1);
  };
  services.showEventsClipboardEntry = &ShowEventsClipboardEntry;
  services.selectAnimal = [](QWidget* window, DbHandle database, int titleId, const char16_t* title, RecordId species,
                             RecordId current, int gender) {
    return SelectAnimalFromList(window, database, TextId{titleId, title}, species, current, gender);
  };
  services.save = &SaveByKind;
  return services;
}

// Returns a plain pointer that MainDlg's destructor deletes, found again through the list and
// while that list still exists. It must be installed after the list keys, so that the editor sees
// Enter and Escape first.
DetailCellEditing* InstallDetailEditing(MainDlg* window) {
  return new DetailCellEditing(
      window->list(MainDlg::kDetails2), &window->edits, MainDetailEditServices(),
      [window] {
        // Built anew at each call, so the editor gets the farm and the view options of that
        // moment. A context kept from installation would still name the old farm after a switch.
        DetailsContext context;
        context.window = window;
        context.database = CurrentDatabase;
        context.hideEmpty = (MenuFlags & kMenuHideEmptyDetails2) != 0;
        // The context points into the selected row's record and holds no copy, so it must not be
        // kept across a refill of the animals list.
        if (const AnimalListRow* animal = SelectedRecord<AnimalListRow>(window->list(MainDlg::kAnimals)))
          context.selectedAnimal = &animal->animal;
        return context;
      },
      [window] { window->updateEditButtons(); });
}

int SaveDetailsCommand(MainDlg* window) {
  DetailCellEditing* editing = EditingOf(window);
  // An open cell holds a value that is not yet among the pending edits, so saving waits until it
  // is closed. With no pending bits there is nothing to write.
  if (!editing || window->edits.CellEditOpen || window->edits.PendingFieldBits == 0) return 0;
  // After a failed save the lists are not refilled, because that would replace the rows whose
  // edits are still waiting. Only the buttons are brought up to date.
  if (!SaveDetailEdits(*editing)) {
    window->updateEditButtons();
    return 0;
  }
  RefillAfterEdits(window);
  return 1;
}

// Unlike Save and Undo this does not test for an open cell or pending bits, so it also runs in the
// middle of a cell edit, and it refills the lists each time.
int CancelDetailsCommand(MainDlg* window) {
  DetailCellEditing* editing = EditingOf(window);
  if (!editing) return 0;
  CancelDetailEdits(*editing);
  RefillAfterEdits(window);
  return 1;
}

int UndoDetailsCommand(MainDlg* window) {
  DetailCellEditing* editing = EditingOf(window);
  if (!editing || window->edits.CellEditOpen || window->edits.PendingFieldBits == 0) return 0;
  const int row = GetSelectedListItem(window->list(MainDlg::kDetails2));
  if (row < 0) return 0;
  // Resets the selected row only and refills nothing, so edits pending in other rows stay. The
  // buttons are then worked out again from what is left.
  const int restored = ResetDetailItem(*editing, row);
  window->updateEditButtons();
  return restored;
}

int EditDetails1Item(QWidget* window, DbHandle database) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main) return 0;
  const MainSelection selection = GetMainSelection(main);
  const ListNode* node = DetailNodeAt(main->list(MainDlg::kDetails1), GetSelectedListItem(main->list(MainDlg::kDetails1)));
  // Both are needed: the selected animal, and a row of Details 1 that carries a node.
  if (selection.animalKey == 0 || !node) return 0;
  switch (node->kind) {
    case kRowAnimal: return AnimalListEdit(window, database, main->list(MainDlg::kAnimals));
    case kRowPedigree: {
      PedigreeDlg::Services services;
      services.pedigreeReport = &WriteOpenFarmPedigreeReport;
      ShowPedigreeDialog(main, database, selection.animalKey, services);
      return 1;
    }
    default: break;
  }
  // Zero or more means the subsystem took the row, and the search ends there. For example,
  // breeding -1 followed by value 0 answers 0, and production is never asked.
  const int breeding = EditDetails1Breeding(window, database);
  if (breeding >= 0) return breeding;
  const int value = EditDetails1Value(window, database);
  if (value >= 0) return value;
  const int production = EditDetails1ProductionRow(window, database);
  // Events come last, so their negative answer has nobody left to go to; it becomes 0, and callers
  // never see a negative number.
  return production >= 0 ? production : std::max(EditDetails1Event(window, database), 0);
}

int EditDetails2Item(QWidget* window, DbHandle database) {
  // Only production rows can be edited this way; -1 for any other row becomes 0.
  return std::max(EditDetails2ProductionRow(window, database), 0);
}

int DeleteDetails1Item(QWidget* window, RecordListView* details1, RecordListView*) {
  const int row = GetSelectedListItem(details1);
  if (row < 0) {
    MessageBox(window, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  const ListNode* node = DetailNodeAt(details1, row);
  if (!node) return 0;
  // These kinds are not deleted here and still answer 1, so a 1 from this function does not prove
  // that a row is gone.
  switch (node->kind) {
    case kRowAnimal:
    case kRowPedigree:
    case kRowMilking:
    case kRowEggs: return 1;
    default: break;
  }
  // The same chain as in EditDetails1Item, without production. It works on CurrentDatabase because
  // the function is given no database.
  const int breeding = DeleteDetails1Breeding(window, CurrentDatabase, details1);
  if (breeding >= 0) return breeding;
  const int value = DeleteDetails1Value(window, CurrentDatabase, details1);
  return value >= 0 ? value : std::max(DeleteDetails1Event(window, details1), 0);
}
