// The stored rows the wizard's pages start from, and the texts and order of their
// columns (category set 1015, location set 1000, list-entry set 1010, species set 1240).
// The reference lists' own list callbacks take their place once they exist.
#pragma once

#include "wizard/DataWizardRows.h"
#include "db/records/AnimalRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>

class DialogLayout;

// Calls `take` with every stored row of the table, texts trimmed; the library's result.
int ForEachStoredCategory(DbHandle database, const std::function<void(const CategoryRecord&)>& take);
int ForEachStoredLocation(DbHandle database, const std::function<void(const LocationRecord&)>& take);
int ForEachStoredListEntry(DbHandle database, const std::function<void(const ListEntryRecord&)>& take);
int ForEachStoredSpecie(DbHandle database, const std::function<void(const SpecieRecord&)>& take);

// Cell texts by column index of the page's column set.
QString WizardCategoryText(const CategoryRecord& row, int column);
QString WizardLocationText(const LocationRecord& row, int column);
QString WizardListEntryText(const ListEntryRecord& row, int column);
QString WizardSpecieText(const WizardSpecie& row, int column);

// Order of two rows under the layout's current sort (column -1: none). Categories,
// locations and species compare the texts of the sorted column (the off-site column by
// its flag); list entries without a sort column by type text, then name.
int CompareWizardCategories(const DialogLayout* layout, const CategoryRecord& a, const CategoryRecord& b);
int CompareWizardLocations(const DialogLayout* layout, const LocationRecord& a, const LocationRecord& b);
int CompareWizardListEntries(const DialogLayout* layout, const ListEntryRecord& a, const ListEntryRecord& b);
int CompareWizardSpecies(const DialogLayout* layout, const WizardSpecie& a, const WizardSpecie& b);
