#include "animals/EditAnimalLaunchers.h"

#include "animals/AnimalEdits.h"
#include "animals/AnimalListRows.h"
#include "animals/EditAnimalDlg.h"

#include "core/texts/TextUtil.h"
#include "db/animals/AnimalWrites.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/lists/ListView.h"
#include "ui/reference/ReferenceEditing.h"

#include <memory>

namespace {

// What the three add operations fix in the new animal and how its row is listed.
struct NewAnimalKind {
  bool parentsFixed;
  bool genderLocked;
  int16_t rowKind;
  bool rowOnlyWithList;  // without a list only the key comes back
  int titleId = 11503;
  const char16_t* title = u"New Animal";
};

RecordId AddNewAnimal(QWidget* window, DbHandle database, RecordListView* list, int select, RecordId category,
                      RecordId species, int gender, const NewAnimalKind& kind) {
  auto animal = std::make_unique<AnimalRecord>();
  animal->AFID_SPE = species;
  animal->GENDER = static_cast<int16_t>(gender & 0xFFFF);
  animal->PresetCategoryIds[0] = category;
  animal->NewAnimal = 1;
  animal->ParentsFixed = kind.parentsFixed;
  animal->SpecieLocked = kind.parentsFixed;
  animal->GenderLocked = kind.genderLocked;
  animal->TitleId = kind.titleId;
  CopyToField(animal->Title, kind.title);
  if (!InsertPlaceholderAnimal(database, *animal)) {
    ShowLibraryError(window, database);
    return 0;
  }
  const RecordId key = animal->AFID_ANI;
  // A Cancel after something was stored for the animal (a picture, a parent) ends with 1
  // too; an animal that was never saved has no name and no category, so it goes.
  if (RunEditAnimal(window, database, *animal) != 1 || animal->NewAnimal) {
    DeleteAnimal(window, database, key);
    return 0;
  }
  if (list || !kind.rowOnlyWithList) {
    MarkDialogChanged(window);
  }
  if (list) {
    AnimalListRow row;
    row.kind = kind.rowKind;
    row.animal = ListAnimal(*animal);
    CompleteAnimalRow(database, row.animal);
    InsertListItem(list, 0, row, select != 0);
  }
  return key;
}

}  // namespace

int AnimalListEdit(QWidget* window, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  auto* listed = list->records()->recordAt<AnimalListRow>(row);
  if (!listed) {
    ShowSelectItem(window);
    return 0;
  }
  // The editor starts from the stored animal: the row keeps no note.
  auto animal = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database, listed->animal.AFID_ANI, *animal, ReadAnimal) || animal->AFID_ANI == 0) {
    ShowLibraryError(window, database);
    return 0;
  }
  if (RunEditAnimal(window, database, *animal) != 1) return 0;
  MarkDialogChanged(window);
  // The row may have gone meanwhile (a nested list refilled): find it again.
  const int again = list->records()->rowOfRecord(listed);
  if (again >= 0) {
    listed->animal = ListAnimal(*animal);
    CompleteAnimalRow(database, listed->animal);
    list->records()->refreshRow(again);
  }
  return 1;
}

RecordId AnimalListAdd(QWidget* window, DbHandle database, RecordListView* list, int select, RecordId category,
                       RecordId species, RecordId, int gender) {
  return AddNewAnimal(window, database, list, select, category, species, gender, {false, false, kAnimalRow, false});
}

RecordId ParentPickerListAdd(QWidget* window, DbHandle database, RecordListView* list, int select,
                             RecordId category, RecordId species, RecordId, int gender) {
  return AddNewAnimal(window, database, list, select, category, species, gender, {true, true, kAnimalRow, true});
}

RecordId OffspringPickerListAdd(QWidget* window, DbHandle database, RecordListView* list, int select,
                                RecordId category, RecordId species, RecordId, int gender) {
  return AddNewAnimal(window, database, list, select, category, species, gender, {true, false, 0, false});
}

RecordId QuickCreateAnimal(QWidget* window, DbHandle database, RecordId species, int gender, bool genderLocked,
                           TextId title) {
  return AddNewAnimal(window, database, nullptr, 0, 0, species, gender,
                      {true, genderLocked, 0, true, title.number, title.text});
}
