// The species and breeds lists: the generic list dialog over dbSpecies and dbBreeds with
// their fill, cell texts, order, find, select, delete and usage, and the species
// pickers' fill over a caller's array. Each row is a ListedRow: the key and the texts of
// the columns (a species' dam and sire species named, a breed's values beside its
// species'); commands read the record again by its key.
#pragma once

#include "reference/SpeciesListRows.h"

#include "db/records/RecordBasics.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListedRow.h"

#include "TWACODBC.h"

#include <QString>

#include <cstdint>

class QDialog;
class QWidget;
class RecordListView;

// Runs the species list (select mode: with a Select button). The key chosen, 0 when
// cancelled or not in select mode.
RecordId ShowSpeciesList(QWidget* parent, DbHandle database, RecordId select, int selectMode);
// The same for the breeds, of one species or all (`speciesFilter` 0).
RecordId ShowBreedsList(QWidget* parent, DbHandle database, RecordId select, RecordId speciesFilter, int selectMode);

// ---- Species list callbacks ----
// Fills `list` with the species whose OPTIONS share a bit with
// `optionMask` (0: all), `select` selected, each ticked with `checkBoxes`; sorts by name.
// 1, or 0 after a reported failure.
int SpeciesListFill(QDialog* dialog, int32_t database, RecordListView* list, int reserved, const ListCompare& compare,
                    int sortSlot, int32_t select, int32_t optionMask, int32_t unused, uint16_t kind, int32_t presetId,
                    int32_t checkBoxes);
// The row of a species (columns 0 to 23 of set 1240), its dam and sire species' names
// read from `database`.
ListedRow ListedSpecie(DbHandle database, const SpecieRecord& specie);
// The text of column `column` of a species row; a null row is the "<< All >>" row.
int SpeciesListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int SpeciesListCompare(const void* first, const void* second, QDialog* dialog);
int SpeciesListFind(const char16_t* text, const void* row);
int SpeciesListSelect(QDialog* dialog, RecordListView* list);
int SpeciesListDelete(QDialog* dialog, int32_t database, RecordListView* list);
int SpeciesListUsage(QDialog* dialog, int32_t database, RecordListView* list, uint16_t passOn);

// Fills a picker's list with the rows of the `count` species whose `listed` is set, those
// with `selected` set chosen; reads only the names of their parent species. 1.
int SpeciesPickerFill(QDialog* dialog, RecordListView* list, const ListCompare& compare, int sortSlot,
                      const SpeciesListRow* species, int count);

// ---- Breeds list callbacks ----
int BreedListFill(QDialog* dialog, int32_t database, RecordListView* list, int reserved, const ListCompare& compare, int sortSlot,
                  int32_t select, int32_t speciesFilter);
// The row of a breed (columns 0 to 13 of set 1130), its species read from `database`.
ListedRow ListedBreed(DbHandle database, const BreedRecord& breed);
int BreedListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int BreedListCompare(const void* first, const void* second, QDialog* dialog);
int BreedListFind(const char16_t* text, const void* row);
int BreedListSelect(QDialog* dialog, RecordListView* list);
int BreedListDelete(QDialog* dialog, int32_t database, RecordListView* list);
int BreedListUsage(QDialog* dialog, int32_t database, RecordListView* list, uint16_t passOn);
