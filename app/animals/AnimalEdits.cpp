/*
 * Changes stored animals from the lists and the details pane, and keeps the shown records in step
 * with the database. Toggling, deleting and saving cell edits all follow one order: find the
 * record, check or ask, write, and touch the list's own record or rows only after the write
 * succeeded. A failure or refusal therefore leaves the list as it was. The duplicate-name check
 * can also be called on its own; the cell edits run it before a changed name is accepted.
 */
#include "animals/AnimalEdits.h"

#include "animals/AnimalListRows.h"
#include "animals/AnimalEditorServices.h"
#include "details/DetailNodes.h"
#include "media/MediaItems.h"

#include "core/prompts/PromptParams.h"
#include "core/prompts/PromptSettings.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/animals/AnimalRules.h"
#include "db/animals/AnimalWrites.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/prompts/DbErrorBox.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// The question asked before an animal is deleted: what it is in the farm's records.
QString DeleteQuestion(DbHandle database, const ListedAnimal& animal) {
  int inBreeding = 0;
  CountBreedingsOfAnimal(database, animal.AFID_ANI, &inBreeding);
  // The most specific question wins: an animal that is in a breeding and also has offspring gets
  // the breeding question. Any gender other than male gets the dam's wording.
  if (inBreeding && animal.GENDER == kGenderMale)
    return Text(kTextAnimalIsASireInA);
  if (inBreeding)
    return Text(kTextAnimalIsADamInA);
  if (AnimalHasOffspring(database, animal.AFID_ANI, 1, 1))
    return Text(kTextAnimalHasOffspringAreYouSure);
  return Text(kTextAreYouSureYouWantToDeleteThis);
}

// Copies the column of `field` from `from` into `into`; false for a field that is no
// column an animal's details edit.
bool CopyAnimalField(int32_t field, const AnimalRecord& from, AnimalRecord& into) {
  // `field` has to be exactly one column bit; a combination of bits matches no case and answers
  // false. Species and breed take their cached name along with the key, so that the record never
  // pairs a new key with the old name.
  switch (field) {
    case kAnimalSpecieBit:
      into.AFID_SPE = from.AFID_SPE;
      CopyToField(into.SpecieNameCache, from.SpecieNameCache);
      return true;
    case kAnimalBreedBit:
      into.AFID_BRE = from.AFID_BRE;
      CopyToField(into.BreedNameCache, from.BreedNameCache);
      return true;
    case kAnimalNameBit: CopyToField(into.NAME, from.NAME); return true;
    case kAnimalUserRefBit: CopyToField(into.USERREF, from.USERREF); return true;
    case kAnimalGenderBit: into.GENDER = from.GENDER; return true;
    case kAnimalMotherBit: into.AFID_MOTHER = from.AFID_MOTHER; return true;
    case kAnimalFatherBit: into.AFID_FATHER = from.AFID_FATHER; return true;
    case kAnimalNoteBit: CopyToField(into.ANINOTE, from.ANINOTE); return true;
    case kAnimalFlagsBit: into.FLAGS = from.FLAGS; return true;
    case kAnimalGestationBit: into.GESTATION = from.GESTATION; return true;
    case kAnimalHeatBit: into.HEAT = from.HEAT; return true;
    default: return false;
  }
}

}  // namespace

int ConfirmDuplicateAnimalName(QWidget* window, DbHandle database, RecordId animal, RecordId species,
                               const char16_t* name) {
  // The setting has three outcomes: Yes goes on without even looking for a duplicate, Ask leaves
  // it to the user, and anything else stops the save once a duplicate is found.
  int setting = GetPromptSetting(kPromptDuplicateName);
  if (setting == kPromptYes) return 0;
  int found = 0;
  // A lookup that fails counts as a stop, since it can't be told whether the name is taken.
  if (!FindOtherAnimalWithName(database, animal, species, name, &found)) {
    ShowLibraryError(window, database);
    return 1;
  }
  if (!found) return 0;
  if (setting == kPromptAsk) {
    PromptParams params{};
    params.yesNo = 1;
    params.parts[0].number = 10588;
    params.parts[0].defaultText = u"An animal by this name already exists in this species, do you wish to continue?";
    const int answer = RunPrompt(window, params);
    // Every answer but the first button counts as No. With "don't show again" ticked that No is
    // stored too, and later duplicates are then refused without a question.
    setting = answer == kPromptFirst ? kPromptYes : kPromptNo;
    if (params.dontShowAgain) SetPromptSetting(kPromptDuplicateName, setting, 1);
  }
  return setting == kPromptYes ? 0 : 1;
}

int ToggleAnimalActive(QWidget* window, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  auto* listed = list->records()->recordAt<AnimalListRow>(row);
  if (!listed) return 0;
  auto animal = std::make_unique<AnimalRecord>();
  AnimalRecord* slot = animal.get();
  // The flag is switched on a freshly read record, not on the list's copy, which may have fallen
  // behind the database. A record that comes back with key 0 counts as not found.
  if (ReadAnimal(database, listed->animal.AFID_ANI, &slot) != 1 || animal->AFID_ANI == 0) {
    ShowLibraryError(window, database);
    return 0;
  }
  animal->FLAGS ^= kAnimalActive;
  if (!CheckDbResult(window, WriteAnimalColumns(database, *animal, kAnimalFlagsBit))) return 0;
  listed->animal.FLAGS = animal->FLAGS;
  // The listed row takes over the flags and the timestamp of the written record. Refreshing it
  // then adds or drops the inactive mark; the order by name ignores that mark, so the row can stay
  // in its place.
  std::copy(std::begin(animal->TIMESTAMP), std::end(animal->TIMESTAMP), listed->animal.TIMESTAMP);
  list->records()->refreshRow(row);
  MarkDialogChanged(window);
  return 1;
}

int DeleteAnimal(QWidget* window, DbHandle database, RecordId animal) {
  const QString farm = AnimalFarmName();
  // The cascade asks the lambda for the path of the program's copy of a media item. Without a farm
  // name no such path can be built, and it gets an empty one.
  return CheckDbResult(window, DeleteAnimalCascade(database, animal, [&](const MediaObjectRecord& item) {
    return farm.isEmpty() ? QString() : MediaItemCopyPath(farm, item);
  }));
}

int AnimalListDelete(QWidget* window, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  const auto* listed = list->records()->recordAt<AnimalListRow>(row);
  if (!listed) {
    MessageBox(window, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  // The key is copied out here because `listed` points at a record of the list, and the loop below
  // removes that record.
  const RecordId animal = listed->animal.AFID_ANI;
  if (animal == 0) return 0;
  if (MessageBox(window, DeleteQuestion(database, listed->animal), ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  if (!DeleteAnimal(window, database, animal)) return 0;
  // Every row of the animal goes: its identifier and name rows too.
  for (int i = list->records()->count() - 1; i >= 0; --i)
    if (const auto* each = list->records()->recordAt<AnimalListRow>(i); each && each->animal.AFID_ANI == animal)
      list->records()->removeRecordAt(i);
  MarkDialogChanged(window);
  return 1;
}

int SaveAnimalCellEdits(QWidget* window, DbHandle database, RecordListView* details2, ListNode& animalNode) {
  AnimalRecord* stored = animalNode.recordAs<AnimalRecord>();
  if (!stored) return 1;
  // Edits are gathered in a working copy, and `stored` is replaced only after the write. A refusal
  // in a late row thus also discards the fields accepted from earlier rows.
  auto working = std::make_unique<AnimalRecord>(*stored);
  working->MODIFIED = 0;
  int32_t changed = 0;
  const auto refuse = [&](int row) {
    SelectListRow(details2, row);
    details2->setFocus();
    return 0;
  };
  // A row's node carries a whole animal record, but only the column named by its `field` is taken
  // from it. The other columns of that record may be older than edits already merged from rows
  // above.
  for (int row = 0; row < details2->records()->count(); ++row) {
    const ListNode* node = DetailNodeAt(details2, row);
    const AnimalRecord* edited = node ? node->recordAs<AnimalRecord>() : nullptr;
    if (!edited || node->kind != kRowAnimal) continue;
    auto candidate = std::make_unique<AnimalRecord>(*working);
    if (!CopyAnimalField(node->field, *edited, *candidate)) continue;
    if (AnimalChangeBits(*working, *candidate) == 0) continue;
    if (node->field == kAnimalNameBit) {
      if (const FieldCheck refused = CheckAnimalName(*candidate)) {
        ShowFieldError(window, details2, kFieldPlain, refused->title, refused->message);
        return refuse(row);
      }
      // The species compared is the one merged so far, so a species changed in a row above the
      // name already counts here.
      if (ConfirmDuplicateAnimalName(window, database, candidate->AFID_ANI, candidate->AFID_SPE, candidate->NAME))
        return refuse(row);
    }
    *working = *candidate;
    // The bits add up to one column mask: an edited name and an edited note give kAnimalNameBit |
    // kAnimalNoteBit, written together by the single call below.
    changed |= node->field;
  }
  if (changed == 0) return 1;
  if (!CheckDbResult(window, WriteAnimalColumns(database, *working, changed))) return 0;
  *stored = *working;
  return 1;
}
