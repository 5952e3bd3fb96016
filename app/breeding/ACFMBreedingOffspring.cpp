/*
 * Adds, links and edits the offspring of the result selected on the Results page. A new or picked
 * animal is read into a BreedingOffspring, gets the result's delivery date and location as its
 * born event, and then goes through the offspring dialog; only an accepted dialog puts it on the
 * list. The list's records are the master copy: the current result's offspring vector is rebuilt
 * from them after each add or edit. Two free functions judge a link from the records alone and
 * answer text numbers, which the link handler turns into messages.
 */
#include "breeding/ACFMBreedingOffspring.h"

#include "breeding/ACFMBreedingPages.h"
#include "breeding/ACFMBreedingPickers.h"

#include "animals/ACFMAnimalEdit.h"
#include "animals/ACFMAnimalList.h"
#include "animals/ACFMEditAnimalDlg.h"
#include "animals/ACFMNewAnimal.h"
#include "animals/ACFMOffspringDlg.h"

#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/EventLifeCycle.h"
#include "db/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"
#include "ui/RunModal.h"
#include "ui/DbErrorBox.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>

namespace {

bool HasOffspring(const BreedingResultEntry& row, RecordId animal) {
  return std::any_of(row.offspring.begin(), row.offspring.end(),
                     [&](const BreedingOffspring& entry) { return entry.animal.AFID_ANI == animal; });
}

bool Ask(QWidget* window, const QString& question) {
  return MessageBox(window, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

// The first check that holds decides, so a sire that is also listed elsewhere answers 10617. The
// numbers run without a gap because the caller uses them as an index into its default texts.
int OffspringLinkRefusal(const AnimalRecord& animal, RecordId linkedBreeding, const BreedingRecord& breeding,
                         const std::vector<BreedingResultEntry>& dams, const BreedingResultEntry& row) {
  const RecordId key = animal.AFID_ANI;
  if (key == breeding.AFID_SIRE) return 10617;
  if (std::any_of(dams.begin(), dams.end(), [&](const BreedingResultEntry& d) { return d.result.AFID_ANI == key; }))
    return 10618;
  // The current row is left out by address, so `row` must be an element of `dams` itself. With a
  // copy, an animal already under this dam would answer 10619 instead of 10620.
  if (std::any_of(dams.begin(), dams.end(),
                  [&](const BreedingResultEntry& d) { return &d != &row && HasOffspring(d, key); }))
    return 10619;
  if (HasOffspring(row, key)) return 10620;
  // A link to this same breeding is no obstacle, and 0 stands for no linked breeding.
  if (linkedBreeding != 0 && linkedBreeding != breeding.AFID_BRD) return 10621;
  return 0;
}

// A parent that is not set never conflicts. With father 5 and no mother, against sire 7 and dam 9,
// only the father differs and the answer is 10622.
int OffspringParentsQuestion(const AnimalRecord& animal, RecordId sire, RecordId dam) {
  const bool fatherSet = animal.AFID_FATHER != 0;
  const bool motherSet = animal.AFID_MOTHER != 0;
  const bool fatherDiffers = fatherSet && animal.AFID_FATHER != sire;
  const bool motherDiffers = motherSet && animal.AFID_MOTHER != dam;
  // Both must be tested first, or a double mismatch would be reported as the father's alone.
  if (fatherDiffers && motherDiffers) return 10624;
  if (fatherDiffers) return 10622;
  if (motherDiffers) return 10623;
  return 0;
}

// ---- The Results page's offspring ----

RecordId BreedingResultsPage::offspringSpecies() {
  // Answers 0 when the caller has to stop. The current result is used unchecked at the end, so
  // callers test it before calling.
  const BreedingRecord& b = *params_.breeding;
  if (b.AFID_SIRE == 0) {
    ShowFieldError(this, nullptr, kFieldPlain, kTextSire, kTextErrorMissingInformation);
    return 0;
  }
  auto sire = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database_, b.AFID_SIRE, *sire, ReadAnimal)) return 0;
  return PickOffspringSpecie(this, database_, sire->AFID_SPE, params_.currentResult->dam.dam.AFID_SPE);
}

// The dialog edits a separate entry, so the born link and event reach `entry` only after it is
// accepted and the animal could be read again. A failed read answers false too, and the callers
// then add nothing.
bool BreedingResultsPage::runOffspringDialog(BreedingOffspring& entry) {
  auto shown = std::make_unique<OffspringEntry>();
  shown->row.animal = ListAnimal(entry.animal);
  shown->bornLink = entry.bornLink;
  shown->bornEvent = entry.bornEvent;
  OffspringDlg dialog(*shown, database_,
                      [database = database_](QWidget* parent, AnimalRecord& animal) {
                        return RunEditAnimal(parent, database, animal);
                      },
                      this);
  if (RunModal(dialog) != 1) return false;
  // Edit Animal may have changed the animal: take it as stored.
  if (!ReadRecordInto(database_, entry.animal.AFID_ANI, entry.animal, ReadAnimal)) {
    ShowDbError(this, DbLastFailure(database_));
    return false;
  }
  entry.bornLink = shown->bornLink;
  entry.bornEvent = shown->bornEvent;
  return true;
}

// The row goes in first, because the result's vector is refilled from the list. INT_MAX as
// position appends it.
void BreedingResultsPage::addOffspringRow(const BreedingOffspring& entry) {
  InsertListItem(offspring_, INT_MAX, OffspringListRow{entry, CompletedListing(database_, entry.animal)}, true);
  rebuildOffspring();
  showFields();
}

void BreedingResultsPage::rebuildOffspring() {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  // Refilling from empty gives the vector the list's order and leaves no stale entries. References
  // into the old vector are invalid afterwards.
  row->offspring.clear();
  for (int i = 0; i < offspring_->records()->count(); ++i)
    if (const auto* listed = offspring_->records()->recordAt<OffspringListRow>(i)) row->offspring.push_back(listed->entry);
}

void BreedingResultsPage::onNewOffspring() {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  const RecordId species = offspringSpecies();
  if (species == 0) return;
  // The animal is already stored when the dialog opens, which is why a cancelled dialog has a
  // record to deal with below.
  const RecordId key = QuickCreateAnimal(this, database_, species, 0, false, kTextOffspring.number, kTextOffspring.text);
  if (key == 0) return;
  auto entry = std::make_unique<BreedingOffspring>();
  if (!ReadRecordInto(database_, key, entry->animal, ReadAnimal)) {
    ShowDbError(this, DbLastFailure(database_));
    return;
  }
  // The birth is preset from the delivery, so the dialog opens with the result's date and place.
  CopyToField(entry->bornEvent.DATE, row->result.DLVDATE);
  entry->bornEvent.AFID_LOC = row->result.LOCATION;
  if (runOffspringDialog(*entry)) {
    addOffspringRow(*entry);
    return;
  }
  // The animal was made for this offspring only: unlinked it would be left over.
  QString question = Text(0, u"The new animal '%s' is not linked as an offspring. Delete it again?");
  question.replace(QStringLiteral("%s"), QString::fromUtf16(entry->animal.NAME));
  if (Ask(this, question)) DeleteAnimal(this, database_, key);
}

// Runs from the cheapest obstacle to the final dialog: eligibility, parents, born event. Each
// early return leaves the list as it was.
void BreedingResultsPage::onLinkOffspring() {
  BreedingResultEntry* row = params_.currentResult;
  if (!row || !params_.dams) return;
  const RecordId species = offspringSpecies();
  if (species == 0) return;
  const RecordId chosen = PickAnimalFromList(this, database_, kTextOffspring.number, kTextOffspring.text, species, kAnyGender);
  if (chosen == 0) return;
  auto entry = std::make_unique<BreedingOffspring>();
  if (!ReadRecordInto(database_, chosen, entry->animal, ReadAnimal) || entry->animal.AFID_ANI == 0) return;
  const AnimalRecord& animal = entry->animal;
  const BreedingRecord& b = *params_.breeding;

  RecordId linkedBreeding = 0;
  // The animal refers to a breeding result, while the refusal compares breedings, so the result is
  // read to get from one to the other.
  if (animal.AFID_BRX != 0) {
    auto linked = std::make_unique<BreedingXrefRecord>();
    if (ReadRecordInto(database_, animal.AFID_BRX, *linked, ReadBreedingXref)) linkedBreeding = linked->AFID_BRD;
  }
  // Indexed by the refusal minus 10617, so the order must follow OffspringLinkRefusal: 10619 gives
  // index 2, the text about another dam.
  static constexpr const char16_t* kRefusals[] = {
      u"The animal is not eligible to be added as an offspring. (Animal is Sire)",
      u"The animal is not eligible to be added as an offspring. (Animal is already in Dam list)",
      u"The animal is not eligible to be added as an offspring. (Already an offspring for another Dam in list)",
      u"The animal is not eligible to be added as an offspring. (Already listed as an offspring for this Dam)",
      u"The animal is not eligible to be added as an offspring. (Already referenced in another breeding event)",
  };
  if (const int refusal = OffspringLinkRefusal(animal, linkedBreeding, b, *params_.dams, *row); refusal != 0) {
    MessageBox(this, Text(refusal, kRefusals[refusal - 10617]), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  // Indexed by the question minus 10622: father, mother, then both.
  static constexpr const char16_t* kParentQuestions[] = {
      u"The father of this animal as defined in the animals record does not match the current sire.  Continue and "
      u"override the value in the animal record?",
      u"The mother of this animal as defined in the animals record does not match the current dam.  Continue and "
      u"override the value in the animal record?",
      u"The father/mother of this animal as defined in the animals record does not match the current sire/dam.  "
      u"Continue and override the value in the animal record?",
  };
  if (const int question = OffspringParentsQuestion(animal, b.AFID_SIRE, row->result.AFID_ANI);
      question != 0 && !Ask(this, Text(question, kParentQuestions[question - 10622])))
    return;

  if (!CheckDbResult(this, FindBornEvent(database_, chosen, &entry->bornLink, &entry->bornEvent))) return;
  EventRecord& born = entry->bornEvent;
  // The dates are fixed character arrays; the views make the comparison go by text and not by
  // address.
  const bool differs = std::u16string_view(born.DATE) != std::u16string_view(row->result.DLVDATE) ||
                       born.AFID_LOC != row->result.LOCATION;
  if (differs) {
    CopyToField(born.DATE, row->result.DLVDATE);
    born.AFID_LOC = row->result.LOCATION;
    // Only an existing born event needs consent. Without one its key is 0, and the delivery's
    // values are filled in without asking.
    if (born.AFID_EVT != 0 &&
        !Ask(this, Text(kTextThisAnimalAlreadyHasBornInformation)))
      return;
  }
  if (runOffspringDialog(*entry)) addOffspringRow(*entry);
}

void BreedingResultsPage::onEditOffspring() {
  const int selected = GetSelectedListItem(offspring_);
  // The pointer leads to the list's own record, so the dialog's result lands in the row directly
  // and no row is added.
  auto* listed = selected < 0 ? nullptr : offspring_->records()->recordAt<OffspringListRow>(selected);
  if (!listed || !params_.currentResult) return;
  if (!runOffspringDialog(listed->entry)) return;
  // Edit Animal may have changed what the columns show, so the listing is made anew before the row
  // is redrawn.
  listed->listed = CompletedListing(database_, listed->entry.animal);
  offspring_->records()->refreshRow(selected);
  rebuildOffspring();
}
