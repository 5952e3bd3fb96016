/*
 * Merges the numbered sections of a ready-made data file into the list behind a wizard page, and
 * checks names typed there. Each merge reads sections from 1 upwards until one has no NAME, so a
 * gap in the numbering ends the file. Categories, locations and list entries that are already
 * listed are skipped. A listed species is instead completed field by field, and change bits are
 * set only when that species is already stored in the farm.
 */
#include "wizard/ACFMWizardMerge.h"

#include "core/CaseFold.h"
#include "core/TextBuffer.h"
#include "db/ReadyMadeData.h"
#include "ui/RecordListModel.h"

#include <iterator>

namespace {

bool SameName(const char16_t* stored, const QString& name) {
  return EqualsIgnoringCase(std::u16string_view(stored), name.toStdU16String());
}

// The NAME of any row type a wizard page holds.
const char16_t* RowName(const RecordListModel* list, int row) {
  // recordAt is expected to give null for a row of another type, so the first hit decides. A new
  // row type has to be added here, or its name reads as empty and matches no real name.
  if (auto* category = list->recordAt<CategoryRecord>(row)) return category->NAME;
  if (auto* location = list->recordAt<LocationRecord>(row)) return location->NAME;
  if (auto* entry = list->recordAt<ListEntryRecord>(row)) return entry->NAME;
  if (auto* specie = list->recordAt<WizardSpecie>(row)) return specie->row.NAME;
  return u"";
}

// The capacity is taken from the array type, so it cannot drift from the field's declared size.
template <size_t N>
void Fill(char16_t (&field)[N], const QString& text) {
  CopyToBuffer(text, field, int(N));
}

// Reads a text column into an empty field; true when the file gave it a value.
template <size_t N>
bool FillEmpty(char16_t (&field)[N], const PredefinedDataFile& file, int number, const char16_t* key, int capacity) {
  // A field that already has text is kept and reported as not filled, so the caller sets no change
  // bit for it.
  if (field[0] != 0) return false;
  const QString value = file.value(number, key, capacity);
  Fill(field, value);
  return !value.isEmpty();
}

// The file's yes or no decides an option bit of a listed species; a new one only gains it.
void MergeOption(SpecieRecord& row, bool found, bool yes, int32_t bit) {
  // Example with OPTIONS 0x3, bit 0x2 and a no from the file: a stored species drops to 0x1 and is
  // marked changed, while a new one keeps 0x3.
  const bool set = (row.OPTIONS & bit) != 0;
  if (yes && !set) {
    row.OPTIONS |= bit;
    if (found) row.MODIFIED |= kSpecieOptionsBit;
  } else if (!yes && set && found) {
    row.OPTIONS &= ~bit;
    row.MODIFIED |= kSpecieOptionsBit;
  }
}

// found means the species has a key in the farm. For a new one the values are filled in the same
// way, but MODIFIED is left untouched.
void MergeSpecieSection(WizardSpecie& target, bool found, const PredefinedDataFile& file, int number) {
  SpecieRecord& row = target.row;
  const auto mark = [&](bool filled, int32_t bit) {
    if (found && filled) row.MODIFIED |= bit;
  };
  mark(FillEmpty(row.DESCRIPTION, file, number, u"DESCRIPTION", 256), kSpecieDescriptionBit);
  mark(FillEmpty(row.DAM_LABEL, file, number, u"DAM", 21), kSpecieDamLabelBit);
  mark(FillEmpty(row.SIRE_LABEL, file, number, u"SIRE", 21), kSpecieSireLabelBit);
  // A dam or sire species the farm already links to stays; the file only fills a missing one.
  const QString ownName = QString::fromUtf16(row.NAME);
  // Only the species' name is kept here; neither the link's key nor a change bit is set.
  if (target.damSpecieName[0] == 0) Fill(target.damSpecieName, ReadDependentSpecieName(file, number, true, ownName));
  if (target.sireSpecieName[0] == 0)
    Fill(target.sireSpecieName, ReadDependentSpecieName(file, number, false, ownName));

  const int32_t gestation = ParseDayTriple(file.value(number, u"GESTATION", 20));
  if (row.GESTATION == 0 && gestation != 0) {
    row.GESTATION = gestation;
    mark(true, kSpecieGestationBit);
  }
  // Heat and reminders are considered only once the row has a gestation, its own or the one just
  // taken; without it both are skipped.
  if (row.GESTATION != 0) {
    const int32_t heat = ParseDayTriple(file.value(number, u"HEAT", 20));
    if (row.HEAT == 0 && heat != 0) {
      row.HEAT = heat;
      mark(true, kSpecieHeatBit);
    }
    // A listed species with reminders of its own takes none from the file.
    if (!(found && row.BRDREM1D != 0)) {
      // Two parallel arrays, so that reminder pair k finds its day count and its label under the
      // same index k - 1.
      int16_t* days[] = {&row.BRDREM1D, &row.BRDREM2D, &row.BRDREM3D, &row.BRDREM4D, &row.BRDREM5D};
      char16_t* labels[] = {row.BRDREM1L, row.BRDREM2L, row.BRDREM3L, row.BRDREM4L, row.BRDREM5L};
      for (int pair = 1; pair <= 5; ++pair) {
        int16_t pairDays = 0;
        QString label;
        // The first pair that cannot be read ends the reminders: if pair 3 is missing, pair 4 is
        // not looked at.
        if (!ReadSpecieReminder(file, number, pair, &pairDays, &label)) break;
        // A slot filled by an earlier section keeps both its days and its label.
        if (*days[pair - 1] != 0) continue;
        *days[pair - 1] = pairDays;
        // Twenty characters and the terminator make up the 21.
        CopyToBuffer(label.left(20), labels[pair - 1], 21);
        // Pair 3 sets 0x200 << 2, which is 0x800.
        mark(true, kSpecieFirstReminderBit << (pair - 1));
      }
    }
  }
  // N is passed as the fallback, so a file that does not mention milking counts as a no and can
  // clear the bit of a stored species. Eggs work the same way.
  MergeOption(row, found, IsYesValue(file.value(number, u"MILKING", 20, QStringLiteral("N"))), 0x1);
  MergeOption(row, found, IsYesValue(file.value(number, u"EGGS", 20, QStringLiteral("N"))), 0x2);
}

}  // namespace

int FindWizardRowByName(const RecordListModel* list, const QString& name) {
  for (int row = 0; row < list->count(); ++row)
    if (SameName(RowName(list, row), name)) return row;
  return -1;
}

void MergePredefinedCategories(RecordListModel* list, const PredefinedDataFile& file) {
  for (int number = 1;; ++number) {
    const QString name = file.value(number, u"NAME", 256);
    if (name.isEmpty()) return;
    // Rows added earlier in this loop are in the list too, so a name repeated within the file goes
    // in once.
    if (FindWizardRowByName(list, name) >= 0) continue;
    CategoryRecord row{};
    Fill(row.NAME, name);
    Fill(row.DESCRIPTION, file.value(number, u"DESCRIPTION", 256));
    // Each new row goes in at 0, so new sections A, B and C end up listed as C, B, A.
    list->insertRecord(0, row, false);
  }
}

void MergePredefinedLocations(RecordListModel* list, const PredefinedDataFile& file, bool offSite) {
  for (int number = 1;; ++number) {
    const QString name = file.value(number, u"NAME", 256);
    if (name.isEmpty()) return;
    if (FindWizardRowByName(list, name) >= 0) continue;
    LocationRecord row{};
    Fill(row.NAME, name);
    Fill(row.DESCRIPTION, file.value(number, u"DESCRIPTION", 256));
    row.FLAGS = offSite ? 1 : 0;
    list->insertRecord(0, row, false);
  }
}

void MergePredefinedListEntries(RecordListModel* list, const PredefinedDataFile& file) {
  for (int number = 1;; ++number) {
    const QString name = file.value(number, u"NAME", 256);
    if (name.isEmpty()) return;
    const int16_t type = ListTypeOfWord(file.value(number, u"TYPE", 256));
    // A type word that yields 0 drops this section only; reading goes on with the next number.
    if (type == 0) continue;
    bool listed = false;
    for (int row = 0; row < list->count() && !listed; ++row) {
      const ListEntryRecord* entry = list->recordAt<ListEntryRecord>(row);
      // Names are compared within one type, so the same name may be listed under two types. That
      // is why FindWizardRowByName does not serve here.
      listed = entry && entry->TYPE == type && SameName(entry->NAME, name);
    }
    if (listed) continue;
    ListEntryRecord row{};
    Fill(row.NAME, name);
    row.TYPE = type;
    list->insertRecord(0, row, false);
  }
}

void MergePredefinedSpecies(RecordListModel* list, const PredefinedDataFile& file) {
  for (int number = 1;; ++number) {
    const QString name = file.value(number, u"NAME", 256);
    // Leaves the loop rather than the function, because the refresh at the end must still run.
    if (name.isEmpty()) break;
    const int listed = FindWizardRowByName(list, name);
    if (listed >= 0) {
      // A later section of the same name only fills what is still empty; the marks of
      // an earlier one stay. Only a stored species counts as found.
      WizardSpecie& target = *list->recordAt<WizardSpecie>(listed);
      MergeSpecieSection(target, target.row.AFID_SPE != 0, file, number);
      continue;
    }
    WizardSpecie specie;
    Fill(specie.row.NAME, name);
    MergeSpecieSection(specie, false, file, number);
    list->insertRecord(0, specie, false);
  }
  // Listed species were changed in place through their pointers, without a call on the list, so
  // the view has to be told.
  list->refreshAll();
}

// The tests run in this order and the first that fails gives the answer. forbidden is written only
// for ForbiddenCharacter and may be null.
WizardNameCheck CheckWizardName(const RecordListModel* list, const QString& name, QChar* forbidden) {
  if (name.isEmpty()) return WizardNameCheck::Empty;
  const QChar bad = FirstForbiddenNameCharacter(name);
  if (!bad.isNull()) {
    if (forbidden) *forbidden = bad;
    return WizardNameCheck::ForbiddenCharacter;
  }
  if (FindWizardRowByName(list, name) >= 0) return WizardNameCheck::Listed;
  return WizardNameCheck::Accepted;
}
