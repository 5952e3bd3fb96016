/*
 * Turns the stored categories, locations, list entries and species into what the wizard pages
 * show, and orders those rows. Reads go through one template that trims a record's texts and
 * clears the record once it is taken; three of the tables end up as compact page rows, while
 * species go to the caller's callback. The comparisons work on the cell texts themselves, so a
 * sort follows what the user sees, apart from the off-site column, which goes by its order value.
 */
#include "wizard/DataWizardStoredRows.h"

#include "core/dates/DateArithmetic.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "reference/LookupLists.h"
#include "ui/DialogLayout.h"
#include "ui/combos/CategoryList.h"
#include "ui/combos/LocationCombo.h"
#include "ui/lists/ListView.h"
#include "db/reference/SpeciesRules.h"

namespace {

template <class Record>
int ForEachStored(DbHandle database, int tableId, const std::function<void(const Record&)>& take) {
  return ForEachStoredRow<Record>(database, tableId, Conditions{}, [&](Record& record) {
    TrimRecordTexts(TableList, tableId, &record, {});
    take(record);
    // Cleared straight after the callback, so nothing of this row is left for the next one; a
    // callback must copy whatever it wants to keep.
    record = Record{};
  });
}

template <class Record>
int ReadStored(DbHandle database, int tableId, std::vector<WizardListedRow<Record>>& rows) {
  SharedTexts shared;
  return ForEachStored<Record>(database, tableId,
                               [&](const Record& record) { rows.push_back(WizardRowOf(record, &shared)); });
}

QString YesNo(bool yes) { return yes ? Text(kTextYes) : Text(kTextNo); }

QString TripleText(int32_t packed, int part) {
  const GestationTriple days = GestationTriple::Unpack(packed);
  return QString::number(part == 0 ? days.minimum : part == 1 ? days.average : days.maximum);
}

// The cast makes a stored -1 equal to 0xFFFF; without it the int16_t would be promoted to the int
// -1 and the comparison would never hold.
QString ReminderDaysText(int16_t days) {
  return uint16_t(days) == 0xFFFF ? Text(kTextNA) : QString::number(days);
}

// The texts of the sorted column, compared as the lists compare them, in its direction.
template <class Row, class TextOf>
int CompareByText(const DialogLayout* layout, const Row& a, const Row& b, TextOf textOf) {
  // Without a sort column the result is 0 for each pair, so the rows count as equal.
  if (!layout || layout->sort.column < 0) return 0;
  return CompareListTexts(textOf(a, layout->sort.column), textOf(b, layout->sort.column)) * layout->sort.direction;
}

const QString& ShownText(const ListedRow& row, int column) { return row.text(column); }

}  // namespace

int ReadStoredWizardRows(DbHandle database, std::vector<WizardCategoryRow>& rows) {
  return ReadStored(database, kTableCategories, rows);
}

int ReadStoredWizardRows(DbHandle database, std::vector<WizardLocationRow>& rows) {
  return ReadStored(database, kTableLocations, rows);
}

int ReadStoredWizardRows(DbHandle database, std::vector<WizardListEntryRow>& rows) {
  return ReadStored(database, kTableLists, rows);
}

int ForEachStoredSpecie(DbHandle database, const std::function<void(const SpecieRecord&)>& take) {
  return ForEachStored<SpecieRecord>(database, kTableSpecies, take);
}

// ReadStored passes its shared texts whatever the record type, so this overload accepts them
// although it has no use for them.
WizardCategoryRow WizardRowOf(const CategoryRecord& record, SharedTexts*) {
  return {ListedCategory(record), 0, nullptr};
}

WizardLocationRow WizardRowOf(const LocationRecord& record, SharedTexts* shared) {
  return {ListedLocation(record, shared), 0, nullptr};
}

WizardListEntryRow WizardRowOf(const ListEntryRecord& record, SharedTexts* shared) {
  return {ListedListEntry(record, shared), record.TYPE, nullptr};
}

QString WizardSpecieText(const WizardSpecie& specie, int column) {
  const SpecieRecord& row = specie.row;
  const int16_t days[] = {row.BRDREM1D, row.BRDREM2D, row.BRDREM3D, row.BRDREM4D, row.BRDREM5D};
  const char16_t* labels[] = {row.BRDREM1L, row.BRDREM2L, row.BRDREM3L, row.BRDREM4L, row.BRDREM5L};
  switch (column) {
    case 0: return QString::fromUtf16(row.NAME);
    case 1: return QString::fromUtf16(row.DESCRIPTION);
    case 2: return QString::fromUtf16(row.DAM_LABEL);
    case 3: return QString::fromUtf16(row.SIRE_LABEL);
    case 4: return QString::fromUtf16(specie.damSpecieName);
    case 5: return QString::fromUtf16(specie.sireSpecieName);
    // Subtracting the first column of the triple gives the part: column 7 is 7 - 6 = 1, the
    // average gestation.
    case 6: case 7: case 8: return TripleText(row.GESTATION, column - 6);
    case 9: case 10: case 11: return TripleText(row.HEAT, column - 9);
    case 22: return YesNo(row.OPTIONS & kSpeciesMilking);
    case 23: return YesNo(row.OPTIONS & kSpeciesEggs);
    default: break;
  }
  // Five reminders take two columns each, label then days: column 17 gives reminder (17 - 12) / 2
  // = 2 with a remainder of 1, so it shows BRDREM3D.
  if (column >= 12 && column <= 21) {
    const int reminder = (column - 12) / 2;
    return (column - 12) % 2 == 0 ? QString::fromUtf16(labels[reminder]) : ReminderDaysText(days[reminder]);
  }
  return {};
}

int CompareWizardCategories(const DialogLayout* layout, const ListedRow& a, const ListedRow& b) {
  return CompareByText(layout, a, b, ShownText);
}

int CompareWizardLocations(const DialogLayout* layout, const ListedRow& a, const ListedRow& b) {
  if (layout && layout->sort.column == 1) return int(a.orderValue(1) - b.orderValue(1)) * layout->sort.direction;
  return CompareByText(layout, a, b, ShownText);
}

int CompareWizardListEntries(const DialogLayout* layout, const ListedRow& a, const ListedRow& b) {
  // The type decides first and the name only breaks ties; no direction is applied, as there is no
  // sort column for it to belong to.
  if (!layout || layout->sort.column < 0) {
    const int byType = CompareListTexts(a.text(1), b.text(1));
    return byType != 0 ? byType : CompareListTexts(a.text(0), b.text(0));
  }
  return CompareByText(layout, a, b, ShownText);
}

int CompareWizardSpecies(const DialogLayout* layout, const WizardSpecie& a, const WizardSpecie& b) {
  return CompareByText(layout, a, b, WizardSpecieText);
}
