// Every list of animals: the main window's animal list, the animal pickers on the
// generic list dialog and the clipboards' pickers share these rows, fills, cell texts,
// order, find and select.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "TWACODBC.h"
#include "db/animals/AnimalLists.h"
#include "db/records/SpeciesRecords.h"
struct ListDialogParams;

class QLocale;
class QWidget;
class RecordListView;
struct ClipboardAnimal;

// The kinds of row of an animal list.
enum : int16_t { kAnimalRow = 4, kAnimalIdRow = 18, kAnimalNameRow = 21 };
// Identifier rows: the value first or the type first.
enum : uint16_t { kIdValueFirst = 1, kIdTypeFirst = 2 };

// What an identifier or alternate-name row shows besides its animal.
struct AnimalSubRow {
  RecordId key = 0;  // the identifier's or the name's
  QString value;
  QString typeName;
};

// The record of every animal list row: the animal as lists keep it, and for an
// identifier or alternate-name row the value it shows with its type's name.
struct AnimalListRow {
  int16_t kind = kAnimalRow;
  uint16_t displayOrder = 0;
  ListedAnimal animal;
  // Only sub-rows have one (shared by the copies of a row): an animal row stays small, as
  // a long list keeps thousands.
  std::shared_ptr<const AnimalSubRow> sub;
  // The key of the identifier or name a sub-row shows; the animal's for an animal row.
  RecordId subKey() const;
};

// What one fill lists and which row it selects.
struct AnimalListRequest {
  RecordId category = 0;                           // 0: every category
  const std::vector<RecordId>* species = nullptr;  // null: every species
  RecordId selectAnimal = 0;
  RecordId selectSubKey = 0;  // with selectKind: the sub-row (or, for kind 4, the animal) to select
  int selectKind = 0;
  int gender = kAnyGender;
  bool noSelfExclusion = true;  // false with a gender: `selectAnimal` is left out
  bool hideNotOwned = false;
  bool hideNotActive = false;
  bool idsValueFirst = false;
  bool idsTypeFirst = false;
  bool altNames = false;
};

// The rows of one fill read and put in order ahead of it, on any thread: the program's
// start reads the first animal list while its window is still being built.
struct AnimalRowsRead;
// The rows of the request read from `database` and sorted by `locale`'s list collation;
// null after a database failure (the fill then reads again and reports it) and for
// requests with identifier or alternate-name rows.
std::shared_ptr<AnimalRowsRead> ReadAnimalRowsAhead(DbHandle database, const AnimalListRequest& request,
                                                    const QLocale& locale);

// Empties the list and fills it with the animals of the request, sorted by name in sort
// slot `sortSlot`, the asked row (else the first) selected. Sets AnimalsTotal and
// AnimalsShown. 1, or 0 after a database failure (reported; the rows read so far stay).
// Rows read ahead for the same animals of the same database are used instead of reading.
int FillAnimalList(QWidget* window, DbHandle database, RecordListView* list, int sortSlot,
                   const AnimalListRequest& request, std::shared_ptr<const AnimalRowsRead> readAhead = nullptr);
// The same with one species (0: all).
int FillAnimalListBySpecies(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId category,
                            RecordId species, RecordId animal, RecordId secondKey, int rowKind, int gender,
                            int noSelfExclusion, int hideNotOwned, int hideNotActive, int idsFirst, int idTypesFirst,
                            int altNames);
// The species of an array of species records ended by a record with key 0; no sub-rows.
int FillAnimalListBySpeciesSet(QWidget* window, DbHandle database, RecordListView* list, int sortSlot,
                               RecordId category, const SpecieRecord* species, RecordId animal, int hideNotOwned,
                               int hideNotActive, int gender);
// Fill callbacks of the generic list dialog: every animal of the category, species and
// gender; the parent picker leaves out the animal whose parent is chosen.
int AnimalListFill(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId category,
                   RecordId species, RecordId animal, int gender);
int ParentPickerFill(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId category,
                     RecordId species, RecordId animal, int gender);
// The entries of a clipboard's animal array (ended by key 0) whose species is `species`.
int ClipboardAnimalListFill(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId species,
                            const ClipboardAnimal* animals);

// Makes a list dialog show animal rows: their cell texts, order and find, and the fill of
// AnimalListFill over the dialog's category (context1), species (context2), animal
// (context3) and gender (kind). A dialog with another fill sets its own afterwards.
void UseAnimalListDialog(ListDialogParams& params);

// Shows animal list rows in `list` (column set AN0 to AN3) and sorts them by the
// window's sort state of slot `sortSlot`.
void UseAnimalListRows(RecordListView* list, int sortSlot);

// The text of column 0 to 7 (Animals, Gender, Specie, Breed, Active, Born, Died, User Ref.).
QString FormatAnimalColumn(const AnimalListRow& row, int column);
int FormatAnimalColumn(QWidget* window, const void* row, int column, char16_t* buffer, int capacity);
// -1, 0 or 1 by `column`, times `direction`; Born and Died by their sort keys, the
// Animals column without the inactive mark.
int AnimalListCompare(const AnimalListRow& first, const AnimalListRow& second, int column, int direction);
// The same by the window's current sort state; 0 when a row is missing.
int AnimalListCompare(const void* first, const void* second, QWidget* window);
// 1 when the find text occurs in the animal's name or user reference, ignoring case.
int AnimalListFind(const char16_t* text, const void* row);
// The selected row's animal key; without a selection a message and 0.
int32_t AnimalListSelect(QWidget* window, RecordListView* list);
// The selected animal for a breeding (incubation) when its gender allows it; 0 when
// refused or not confirmed.
int32_t ConfirmAnimalForUse(QWidget* window, int incubation, RecordListView* list);
int32_t BreedingCandidateSelect(QWidget* window, RecordListView* list);
int32_t IncubationCandidateSelect(QWidget* window, RecordListView* list);
// The animal keys of the first `count` rows.
std::vector<int32_t> GetSelectedItemIds(const RecordListView* list, int count);

// Fills the caches a row's cells show (species and breed names, birth and death keys),
// reading that one animal's dates only.
void CompleteAnimalRow(DbHandle database, ListedAnimal& animal);
// Reads the animal `key` into `row` with those caches filled; the read's result (1 with an
// empty row when no such animal exists).
int ReadAnimalListRow(DbHandle database, RecordId key, AnimalListRow* row);
// The same for many rows, each name and date read once.
void CompleteAnimalRows(DbHandle database, std::vector<AnimalListRow>& rows);
// The same for animals kept in rows of another kind (a breeding's dams).
void CompleteListedAnimals(DbHandle database, const std::vector<ListedAnimal*>& animals);
