// The stored rows the wizard's pages start from, and the texts and order of their
// columns (category set 1015, location set 1000, list-entry set 1010, species set 1240).
#pragma once

#include "wizard/DataWizardRows.h"
#include "db/records/AnimalRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DialogLayout;

// The stored rows of the page's table as the page keeps them, texts trimmed, in the order
// read; the library's result.
int ReadStoredWizardRows(DbHandle database, std::vector<WizardCategoryRow>& rows);
int ReadStoredWizardRows(DbHandle database, std::vector<WizardLocationRow>& rows);
int ReadStoredWizardRows(DbHandle database, std::vector<WizardListEntryRow>& rows);
// Calls `take` with every stored species, texts trimmed; the library's result.
int ForEachStoredSpecie(DbHandle database, const std::function<void(const SpecieRecord&)>& take);

// The page row of a record: what its columns show and its key (0: not stored). The rows
// of one fill share the texts many of them show alike through `shared` (when given).
WizardCategoryRow WizardRowOf(const CategoryRecord& record, SharedTexts* shared = nullptr);
WizardLocationRow WizardRowOf(const LocationRecord& record, SharedTexts* shared = nullptr);
WizardListEntryRow WizardRowOf(const ListEntryRecord& record, SharedTexts* shared = nullptr);

// The row of an entry not stored yet: shown as a stored row is, its record kept to be
// written.
template <class Record>
WizardListedRow<Record> OfferedWizardRow(const Record& record) {
  WizardListedRow<Record> row = WizardRowOf(record);
  row.entry = std::make_unique<Record>(record);
  return row;
}

// Cell texts by column index of the page's column set.
QString WizardSpecieText(const WizardSpecie& row, int column);

// Order of two rows under the layout's current sort (column -1: none). Categories,
// locations and species compare the texts of the sorted column (the off-site column by
// its flag); list entries without a sort column by type text, then name.
int CompareWizardCategories(const DialogLayout* layout, const ListedRow& a, const ListedRow& b);
int CompareWizardLocations(const DialogLayout* layout, const ListedRow& a, const ListedRow& b);
int CompareWizardListEntries(const DialogLayout* layout, const ListedRow& a, const ListedRow& b);
int CompareWizardSpecies(const DialogLayout* layout, const WizardSpecie& a, const WizardSpecie& b);
