#include "wizard/DataWizardStoredRows.h"

#include "core/dates/DateArithmetic.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "reference/LookupLists.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "db/reference/SpeciesRules.h"

#include <memory>

namespace {

template <class Record>
int ForEachStored(DbHandle database, int tableId, const std::function<void(const Record&)>& take) {
  return ForEachStoredRow<Record>(database, tableId, Conditions{}, [&](Record& record) {
    TrimRecordTexts(TableList, tableId, &record, {});
    take(record);
    record = Record{};
  });
}

QString YesNo(bool yes) { return yes ? Text(kTextYes) : Text(kTextNo); }

QString TripleText(int32_t packed, int part) {
  const GestationTriple days = GestationTriple::Unpack(packed);
  return QString::number(part == 0 ? days.minimum : part == 1 ? days.average : days.maximum);
}

QString ReminderDaysText(int16_t days) {
  return uint16_t(days) == 0xFFFF ? Text(kTextNA) : QString::number(days);
}

// The texts of the sorted column, compared as the lists compare them, in its direction.
template <class Row, class TextOf>
int CompareByText(const DialogLayout* layout, const Row& a, const Row& b, TextOf textOf) {
  if (!layout || layout->sort.column < 0) return 0;
  return CompareListTexts(textOf(a, layout->sort.column), textOf(b, layout->sort.column)) * layout->sort.direction;
}

}  // namespace

int ForEachStoredCategory(DbHandle database, const std::function<void(const CategoryRecord&)>& take) {
  return ForEachStored<CategoryRecord>(database, kTableCategories, take);
}

int ForEachStoredLocation(DbHandle database, const std::function<void(const LocationRecord&)>& take) {
  return ForEachStored<LocationRecord>(database, kTableLocations, take);
}

int ForEachStoredListEntry(DbHandle database, const std::function<void(const ListEntryRecord&)>& take) {
  return ForEachStored<ListEntryRecord>(database, kTableLists, take);
}

int ForEachStoredSpecie(DbHandle database, const std::function<void(const SpecieRecord&)>& take) {
  return ForEachStored<SpecieRecord>(database, kTableSpecies, take);
}

QString WizardCategoryText(const CategoryRecord& row, int column) {
  if (column == 0) return QString::fromUtf16(row.NAME);
  if (column == 1) return QString::fromUtf16(row.DESCRIPTION);
  return {};
}

QString WizardLocationText(const LocationRecord& row, int column) {
  if (column == 0) return QString::fromUtf16(row.NAME);
  if (column == 1) return YesNo(row.FLAGS & 0x1);
  if (column == 2) return QString::fromUtf16(row.DESCRIPTION);
  return {};
}

QString WizardListEntryText(const ListEntryRecord& row, int column) {
  if (column == 0) return QString::fromUtf16(row.NAME);
  if (column == 1) return ListEntryTypeText(row.TYPE);
  return {};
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
    case 6: case 7: case 8: return TripleText(row.GESTATION, column - 6);
    case 9: case 10: case 11: return TripleText(row.HEAT, column - 9);
    case 22: return YesNo(row.OPTIONS & kSpeciesMilking);
    case 23: return YesNo(row.OPTIONS & kSpeciesEggs);
    default: break;
  }
  if (column >= 12 && column <= 21) {
    const int reminder = (column - 12) / 2;
    return (column - 12) % 2 == 0 ? QString::fromUtf16(labels[reminder]) : ReminderDaysText(days[reminder]);
  }
  return {};
}

int CompareWizardCategories(const DialogLayout* layout, const CategoryRecord& a, const CategoryRecord& b) {
  return CompareByText(layout, a, b, WizardCategoryText);
}

int CompareWizardLocations(const DialogLayout* layout, const LocationRecord& a, const LocationRecord& b) {
  if (layout && layout->sort.column == 1) return ((a.FLAGS & 0x1) - (b.FLAGS & 0x1)) * layout->sort.direction;
  return CompareByText(layout, a, b, WizardLocationText);
}

int CompareWizardListEntries(const DialogLayout* layout, const ListEntryRecord& a, const ListEntryRecord& b) {
  if (!layout || layout->sort.column < 0) {
    const int byType = CompareListTexts(ListEntryTypeText(a.TYPE), ListEntryTypeText(b.TYPE));
    return byType != 0 ? byType : CompareListTexts(QString::fromUtf16(a.NAME), QString::fromUtf16(b.NAME));
  }
  return CompareByText(layout, a, b, WizardListEntryText);
}

int CompareWizardSpecies(const DialogLayout* layout, const WizardSpecie& a, const WizardSpecie& b) {
  return CompareByText(layout, a, b, WizardSpecieText);
}
