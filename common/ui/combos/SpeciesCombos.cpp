/*
 * Fills combos with species, or with the breeds of one species, and turns a species combo's text
 * back into a key. Two row loops read the names in order and trim them; the fill functions pass
 * them a callback that adds the items and notes the one to select. The dialog versions store keys
 * as item data and report failures, while the cell versions add text alone and return the read
 * result. FillBreedCombo can take its species from another combo through SpecieKeyOfCombo, so that
 * combo has to be filled and selected first.
 */
#include "ui/combos/SpeciesCombos.h"

#include "core/texts/CaseFold.h"
#include "ui/combos/ComboNames.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "db/queries/Queries.h"
#include "db/schema/Schema.h"
#include "db/records/SpeciesRecords.h"
#include "db/reference/SpeciesWrites.h"
#include "db/rows/StoredRows.h"
#include "ui/prompts/DbErrorBox.h"

#include <QComboBox>

#include <memory>

namespace {

// Adds the species names in name order; `take` decides each row's entry. The library's
// result.
template <class Take>
int ForEachSpecieByName(DbHandle database, Take take) {
  return ForEachStoredRow<SpecieRecord>(
      database, kTableSpecies, {},
      [&](SpecieRecord& specie) {
        // Trimmed before `take` sees it, so that item texts and comparisons by name work on the
        // same form.
        TrimText(u'B', specie.NAME);
        take(specie);
      },
      TableOrdinal(kTableSpecies, u"NAME"));
}

// The breeds of `species` in name order, names trimmed. The library's result.
template <class Take>
int ForEachBreedByName(DbHandle database, RecordId species, Take take) {
  const int t = kTableBreeds;
  return ForEachStoredRow<BreedRecord>(database, t, {Int32Condition(TableOrdinal(t, u"AFID_SPE"), species)}, [&](BreedRecord& breed) {
        TrimText(u'B', breed.NAME);
        take(breed);
      }, TableOrdinal(t, u"NAME"));
}

}  // namespace

int FillSpecieCombo(QComboBox* combo, QWidget* reportOwner, DbHandle database, RecordId select, int32_t optionMask,
                    int addEmpty) {
  if (!combo) return -1;
  combo->clear();
  if (addEmpty) combo->addItem(QString(), 0);
  int selected = -1;
  const int first = combo->count();
  const int result = ForEachSpecieByName(database, [&](const SpecieRecord& specie) {
    // One shared bit is enough: mask 0x6 keeps a species with OPTIONS 0x2 and skips one with 0x1.
    // Mask 0 turns the filter off.
    if (optionMask != 0 && (specie.OPTIONS & optionMask) == 0) return;
    combo->addItem(QString::fromUtf16(specie.NAME), specie.AFID_SPE);
    if (specie.AFID_SPE == select && select != 0) selected = combo->count() - 1;
  });
  if (!result) {
    ReportDbError(reportOwner, database, kSpeciesModule, __LINE__);
    return -1;
  }
  // Also needed when `selected` is -1, since Qt makes the first item added to an empty combo
  // current.
  combo->setCurrentIndex(selected);
  SortComboNames(combo, first);
  // Read again instead of returning `selected`, because sorting can change the entry's position.
  return combo->currentIndex();
}

int FillSpecieCellCombo(QComboBox* combo, DbHandle database, RecordId select, int addEmpty) {
  combo->clear();
  if (addEmpty) combo->addItem(QString());
  int selected = -1;
  const int first = combo->count();
  const int result = ForEachSpecieByName(database, [&](const SpecieRecord& specie) {
    combo->addItem(QString::fromUtf16(specie.NAME));
    if (specie.AFID_SPE == select && select != 0) selected = combo->count() - 1;
  });
  combo->setCurrentIndex(selected);
  SortComboNames(combo, first);
  // After a failed read the combo keeps the species that arrived before it, selected and sorted as
  // usual; the caller learns of the failure from this result alone.
  return result;
}

// Goes by the text and not by the item data, so it also works for combos filled by
// FillSpecieCellCombo, whose items carry no key.
RecordId SpecieKeyOfCombo(const QComboBox* combo, DbHandle database) {
  if (!combo || combo->currentIndex() < 0) return 0;
  const QString name = TrimmedText(u'B', combo->currentText());
  if (name.isEmpty()) return 0;
  auto found = std::make_unique<SpecieRecord>();
  if (!FindSpecieByName(database, Utf16Chars(name), found.get())) return -1;
  return found->AFID_SPE;
}

int FillBreedCombo(QWidget* dialog, const QComboBox* specieCombo, QComboBox* combo, DbHandle database,
                   RecordId species, RecordId select, const char16_t* selectName, int addEmpty,
                   BreedComboResult* result) {
  BreedComboResult found;
  if (!combo) return -1;
  combo->clear();
  if (addEmpty) combo->addItem(QString(), 0);
  if (specieCombo) {
    species = SpecieKeyOfCombo(specieCombo, database);
    // A failed look-up (-1) is treated like no species: the breed list stays empty and the result
    // reports species 0.
    if (species < 0) species = 0;
  }
  int selected = -1;
  if (species != 0) {
    QString rememberedName;
    RecordId rememberedKey = 0;
    const int read = ForEachBreedByName(database, species, [&](const BreedRecord& breed) {
      combo->addItem(QString::fromUtf16(breed.NAME), breed.AFID_BRE);
      ++found.count;
      const bool named = selectName && selectName[0] && EqualsIgnoringCase(selectName, breed.NAME);
      // Key and name are alternatives. If `select` matches one breed and `selectName` another, the
      // one read later wins, because it overwrites what was remembered.
      if ((select != 0 && breed.AFID_BRE == select) || named) {
        rememberedName = QString::fromUtf16(breed.NAME);
        rememberedKey = breed.AFID_BRE;
      }
    });
    if (!read) ReportDbError(dialog, database, kSpeciesModule, __LINE__);
    if (!rememberedName.isEmpty()) {
      selected = combo->findText(rememberedName, Qt::MatchExactly);
      if (selected >= 0) found.breed = rememberedKey;
    }
  }
  combo->setCurrentIndex(selected);
  SortComboNames(combo, addEmpty ? 1 : 0);
  selected = combo->currentIndex();
  // This is the species actually used, which differs from the argument when `specieCombo` supplied
  // it.
  found.species = species;
  if (result) *result = found;
  return selected;
}

int FillBreedCellCombo(QComboBox* combo, DbHandle database, RecordId species, RecordId select, int addEmpty) {
  combo->clear();
  if (addEmpty) combo->addItem(QString());
  QString rememberedName;
  // Unlike FillBreedCombo, this runs the query for species 0 too.
  const int read = ForEachBreedByName(database, species, [&](const BreedRecord& breed) {
    combo->addItem(QString::fromUtf16(breed.NAME));
    if (select != 0 && breed.AFID_BRE == select) rememberedName = QString::fromUtf16(breed.NAME);
  });
  combo->setCurrentIndex(rememberedName.isEmpty() ? -1 : combo->findText(rememberedName, Qt::MatchExactly));
  SortComboNames(combo, addEmpty ? 1 : 0);
  return read;
}
