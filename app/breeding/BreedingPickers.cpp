/*
 * Works out which species can take part in a breeding and lets the user pick a species or an
 * animal. Each species picker reads the species rows sorted by key, has a candidate function
 * narrow them down, and opens a list only when two or more candidates remain. The candidate
 * functions use neither the window nor the database, so their rules depend on the rows passed in
 * alone. Key 0 stands for no choice throughout.
 */
#include "breeding/BreedingPickers.h"

#include "animals/AnimalListRows.h"
#include "core/texts/TextTable.h"
#include "reference/SpeciesLists.h"

#include "core/texts/TextUtil.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/ChoiceRows.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <algorithm>
#include <memory>

namespace {

// The candidates in key order, each once.
std::vector<RecordId> MarkedInOrder(const std::vector<SpecieRecord>& species, const std::vector<RecordId>& marked) {
  // Walking the species instead of the marks gives the key order, removes repeats and drops a
  // marked key that has no species row. Marks 7, 3, 7 over species 3, 5, 7 give 3, 7.
  std::vector<RecordId> keys;
  for (const SpecieRecord& s : species)
    if (std::find(marked.begin(), marked.end(), s.AFID_SPE) != marked.end()) keys.push_back(s.AFID_SPE);
  return keys;
}

// Every species row, sorted by key, texts trimmed. False after a shown failure.
bool ReadAllSpecies(QWidget* window, DbHandle database, std::vector<SpecieRecord>* species) {
  return CheckDbResult(window, ReadSpeciesByKey(database, species));
}

// The one candidate, or the user's choice among several in the species list.
RecordId ChooseSpecies(QWidget* window, DbHandle database, const std::vector<SpecieRecord>& species,
                       const std::vector<RecordId>& candidates) {
  if (candidates.empty()) return 0;
  if (candidates.size() == 1) return candidates.front();
  // Every species gets a row, not just the candidates; `listed` tells the fill callback which ones
  // may be offered.
  std::vector<SpeciesListRow> rows(species.size());
  for (size_t i = 0; i < species.size(); ++i) {
    rows[i].specie = species[i];
    rows[i].listed = std::find(candidates.begin(), candidates.end(), species[i].AFID_SPE) != candidates.end();
  }
  auto params = std::make_unique<ListDialogParams>();
  params->db = database;
  params->titleId = 11509;
  CopyToField(params->title, u"Select specie to display animal list");
  params->columnListId = 1240;
  params->okTextId = kTextSelect.number;
  CopyToField(params->okText, kTextSelect.text);
  params->cancelTextId = kTextCancel.number;
  CopyToField(params->cancelText, kTextCancel.text);
  // The callback refers to the local `rows`, so it must not run once this function has returned:
  // the dialog has to finish inside RunListDialog.
  params->fill = [&rows](QDialog* dialog, int32_t, RecordListView* list, int, const ListCompare& compare, int sortSlot, int32_t,
                         int32_t, int32_t, uint16_t, int32_t, int32_t) {
    return SpeciesPickerFill(dialog, list, compare, sortSlot, rows.data(), int(rows.size()));
  };
  params->cellText = SpeciesListGetText;
  params->compare = SpeciesListCompare;
  params->findMatch = SpeciesListFind;
  params->select1 = SpeciesListSelect;
  RunListDialog(window, *params);
  return params->result1;
}

// `mark` turns the species just read into candidate keys. It runs only after a successful read
// that found rows; a failed read and an empty table both give 0, which callers cannot tell from a
// cancelled choice.
template <class Mark>
RecordId PickSpecies(QWidget* window, DbHandle database, Mark mark) {
  std::vector<SpecieRecord> species;
  if (!ReadAllSpecies(window, database, &species) || species.empty()) return 0;
  return ChooseSpecies(window, database, species, mark(species));
}

}  // namespace

// The result is the union over the dams, so a candidate need not suit every one of them. With dams
// of species 4, 4 and 9 and a cross of dam species 4 with sire species 6, the marks are 4, 6 and
// 9.
std::vector<RecordId> SireSpeciesCandidates(const std::vector<SpecieRecord>& species,
                                            const std::vector<RecordId>& damSpecies) {
  std::vector<RecordId> marked;
  RecordId previous = -1;
  for (RecordId dam : damSpecies) {
    // Skips the scan only for a repeat directly after its twin. Repeats further apart are marked
    // again, which is harmless because MarkedInOrder lists each key once.
    if (dam == previous) continue;
    previous = dam;
    marked.push_back(dam);
    for (const SpecieRecord& s : species)
      if (s.AFID_DAM == dam && s.AFID_SIRE != 0) marked.push_back(s.AFID_SIRE);
  }
  return MarkedInOrder(species, marked);
}

// For sire species 4, a cross with sire species 4 and dam species 9 adds 9 to his own 4.
std::vector<RecordId> DamSpeciesCandidates(const std::vector<SpecieRecord>& species, RecordId sireSpecies) {
  std::vector<RecordId> marked{sireSpecies};
  for (const SpecieRecord& s : species)
    if (s.AFID_SIRE == sireSpecies && s.AFID_DAM != 0) marked.push_back(s.AFID_DAM);
  return MarkedInOrder(species, marked);
}

// A cross adds its own key here, not a parent's. Sire 4 and dam 9 with a cross 12 of that pair
// give 12; the same cross does not count for sire 9 and dam 4, because the roles matter.
std::vector<RecordId> OffspringSpeciesCandidates(const std::vector<SpecieRecord>& species, RecordId sireSpecies,
                                                 RecordId damSpecies) {
  std::vector<RecordId> marked;
  if (sireSpecies == damSpecies) marked.push_back(sireSpecies);
  for (const SpecieRecord& s : species)
    if (s.AFID_DAM == damSpecies && s.AFID_SIRE == sireSpecies) marked.push_back(s.AFID_SPE);
  return MarkedInOrder(species, marked);
}

// Without dams there are no marks, so the answer is 0 and no list opens.
RecordId PickSireSpecie(QWidget* window, DbHandle database, const std::vector<BreedingDamRow>& dams) {
  std::vector<RecordId> damSpecies;
  for (const BreedingDamRow& row : dams) damSpecies.push_back(row.listed.AFID_SPE);
  return PickSpecies(window, database,
                     [&](const std::vector<SpecieRecord>& s) { return SireSpeciesCandidates(s, damSpecies); });
}

RecordId PickDamSpecie(QWidget* window, DbHandle database, RecordId sireSpecies) {
  return PickSpecies(window, database,
                     [&](const std::vector<SpecieRecord>& s) { return DamSpeciesCandidates(s, sireSpecies); });
}

RecordId PickOffspringSpecie(QWidget* window, DbHandle database, RecordId sireSpecies, RecordId damSpecies) {
  return PickSpecies(window, database, [&](const std::vector<SpecieRecord>& s) {
    return OffspringSpeciesCandidates(s, sireSpecies, damSpecies);
  });
}

RecordId PickAnimalFromList(QWidget* window, DbHandle database, TextId title,
                            RecordId species, int gender) {
  auto params = std::make_unique<ListDialogParams>();
  params->db = database;
  params->titleId = title.number;
  CopyToField(params->title, title.text);
  params->context2 = species;
  params->kind = static_cast<uint16_t>(gender);
  params->columnListId = 1040;
  params->sortSlot = 2;
  params->okTextId = kTextSelect.number;
  CopyToField(params->okText, kTextSelect.text);
  params->cancelTextId = kTextCancel.number;
  CopyToField(params->cancelText, kTextCancel.text);
  UseAnimalListDialog(*params);
  // Set after UseAnimalListDialog, so this handler stays in force whatever that call puts into the
  // params.
  params->select1 = [](QDialog* dialog, RecordListView* list) { return AnimalListSelect(dialog, list); };
  RunListDialog(window, *params);
  return params->result1;
}
