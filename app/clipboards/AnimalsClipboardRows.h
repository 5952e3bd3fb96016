// What the Animals Clipboard holds and writes, without its dialog: nine pages of seven
// rows of new animals under one set of defaults, which pages may be chosen, the names
// refused as duplicates, and the write of every named row as a new animal with its
// links and born event.
#pragma once

#include "db/records/AnimalRecords.h"
#include "db/records/EventRecords.h"
#include "TWACODBC.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kClipboardPages = 9;
inline constexpr int kClipboardLines = 7;
inline constexpr int kClipboardRows = kClipboardPages * kClipboardLines;
// A row's GENDER while the user chose none: the Defaults gender applies.
inline constexpr int16_t kGenderNotChosen = -1;

// One row of the clipboard: a name with its own species, breed and gender (0 / -1: the
// Defaults'). A row is in use when its name is not empty.
struct AnimalsClipboardRow {
  int32_t AFID_SPE = 0;
  int32_t AFID_BRE = 0;
  char16_t NAME[256] = {};
  int16_t GENDER = kGenderNotChosen;
};

struct AnimalsClipboardBlock {
  RecordId categoryKey = 0;  // the main window's category when the clipboard opened
  RecordId defaultSpecie = 0;
  RecordId defaultBreed = 0;
  std::vector<RecordId> ownerIds;
  std::vector<RecordId> breederIds;
  int page = 0;  // 0 to 8
  std::array<AnimalsClipboardRow, kClipboardRows> rows{};
};

bool IsRowNamed(const AnimalsClipboardRow& row);
// Back to the state of a row nobody typed in.
void EmptyClipboardRow(AnimalsClipboardRow& row);
// The species a row's animal gets: its own, else the Defaults'.
RecordId RowSpecies(const AnimalsClipboardRow& row, RecordId defaultSpecie);

// Which page buttons may be pressed: every page up to the last one holding a named
// row, the page after it once that page's last line is named, and always page 1.
std::array<bool, kClipboardPages> EnabledClipboardPages(const AnimalsClipboardBlock& block);

// The first named row (in row order) that repeats the name of an earlier named row of
// the same species, ignoring case; -1 when there is none.
int FindBatchDuplicate(const AnimalsClipboardBlock& block);
// The first named row whose name another animal of its species already has (ignoring
// case) into *row, -1 when none. 1, or 0 when the look-up failed.
int FindFarmDuplicate(DbHandle database, const AnimalsClipboardBlock& block, int* row);

// What every new animal shares: the animal the Defaults describe, the born event (when
// `withEvent`) and the categories it is linked to.
struct AnimalsClipboardTemplate {
  std::unique_ptr<AnimalRecord> animal = std::make_unique<AnimalRecord>();
  std::unique_ptr<EventRecord> event = std::make_unique<EventRecord>();
  bool withEvent = false;
  std::vector<RecordId> categories;
};

// Writes one row as a new animal: the animal, its category links, its owner and breeder
// links, and its own born event with the event's link, all in one transaction. The new
// animal's key, or 0 with the farm as it was and the library's message in *error.
RecordId WriteClipboardAnimal(DbHandle database, const AnimalsClipboardTemplate& shared,
                              const AnimalsClipboardRow& row, const std::vector<RecordId>& owners,
                              const std::vector<RecordId>& breeders, std::u16string* error);

// Writes the named rows in row order, emptying each row once written, and stops at the
// first failure: then the rows still named move up, in their order, into the first
// rows and page 1 becomes the page shown. The number of animals written; *failed tells
// whether a write failed (its message in *error).
int SaveClipboardRows(DbHandle database, AnimalsClipboardBlock& block, const AnimalsClipboardTemplate& shared,
                      bool* failed, std::u16string* error);
