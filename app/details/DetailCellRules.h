// Which field of the second details list can be edited in place, with which editor, and
// how an edited value is compared with the stored one. The editors themselves are in
// DetailCellEditors.h; the fillers and pickers of the subsystems above the details code
// come in through DetailEditServices.
#pragma once

#include "details/FieldDetailsRows.h"
#include "db/records/AnimalRecords.h"
#include "db/records/EventRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;

enum class CellEditorKind : int { kNone, kText, kList, kNote, kDate, kPair, kTime, kPicker };

// What fills a list editor (or the combo of a pair) and reads it back.
enum class CellFiller : int {
  kNone,
  kSpecies,
  kBreed,
  kGender,
  kDam,
  kSire,
  kActive,
  kLocation,           // an empty first entry only while location tracking is off
  kLocationWithEmpty,  // always an empty first entry
  kContact,            // fillerArg: the ContactType
  kListEntry,          // fillerArg: the list type
  kYesNo,
  kMedicalInventory,
  kBreedingType,
  kFeeType,
  kBreedingResultType,
  kFraction,
};

struct CellRule {
  CellEditorKind editor = CellEditorKind::kNone;
  int limit = 0;      // characters of a text (or of a pair's edit)
  int dropWidth = 0;  // least drop-down width of a list, in pixels
  bool sorted = false;
  bool digitsOnly = false;  // digits only, right-aligned
  int editWidth = 0;        // a pair's edit and combo widths
  int comboWidth = 0;
  CellFiller filler = CellFiller::kNone;
  int fillerArg = 0;
  // A date's calendar limits (stored dates; empty: none).
  QString earliest;
  QString latest;
};

// What the editing needs of the subsystems above the details code. The main window fills
// it; a member left empty makes its fields open nothing.
struct DetailEditServices {
  // Fills a list editor (or a pair's combo) for `filler` from the row's record copy.
  std::function<int(QComboBox* combo, CellFiller filler, int fillerArg, const ListNode& row, DbHandle database)>
      fillCombo;
  // Reads a combo whose entries need their subsystem back into the row's record copy
  // (gender, Active, breeding, fee and result types). 1 when read.
  std::function<int(QComboBox* combo, CellFiller filler, const ListNode& row, DbHandle database)> readCombo;
  std::function<bool(DbHandle database, const AnimalRecord& animal)> canChangeSpecies;
  // The medical inventory (inventory 1) or medication list as a picker; the chosen key
  // or 0.
  std::function<RecordId(QWidget* window, DbHandle database, RecordId current, int inventory)> pickMedication;
  std::function<void(QWidget* window, DbHandle database, RecordId clipboardEntry)> showEventsClipboardEntry;
  // The animal picker of a pedigree position.
  std::function<RecordId(QWidget* window, DbHandle database, int titleId, const char16_t* title, RecordId species,
                         RecordId current, int gender)>
      selectAnimal;
  // The saver of a Details-1 row's kind (animal, event, breeding, breeding result,
  // identifier, alternate name, characteristic): 1 when written or nothing needed
  // writing, 0 when a check or the write failed (the edits stay pending); -1 for a kind
  // it has no saver for.
  std::function<int(QWidget* window, DbHandle database, RecordListView* details2, ListNode& details1Row)> save;
};

// ---- Rules ----

// The editor of the row's field now. `state` gives the Details-1 row; `list` the other
// rows (heats and dates read their neighbours); `services` may answer whether a species
// can still change.
CellRule DetailCellRule(const RecordListView* list, const ListNode& row, const DetailsEditState& state,
                        const DetailEditServices& services, DbHandle database);

// 1 when the event of the row names a medication (an inventory lot or a medication; -1
// counts as none).
bool EventHasMedication(const EventRecord& event);

// ---- Field values ----

// The table of a row kind's record (kind 16: the breeding result), or 0.
int DetailRecordTable(int rowKind);
// The change bits the field of a row stands for: its own bit and the columns edited with
// it (a dose with its units, a fee with its type, the inventory with the medication).
uint32_t DetailFieldColumns(int rowKind, int32_t field);
// The record a row's block holds (for kind 16 the result inside the block), or null.
void* DetailRowRecord(const ListNode& row);
const void* DetailBlockRecord(int rowKind, const RecordBlock* block);

// Whether the field's columns hold the same values in both records (texts compared up to
// their terminator; an animal's gender with its fixed flag, Active by its flag alone).
bool DetailFieldEquals(int rowKind, int32_t field, const void* edited, const void* stored);
// Copies the field's columns from `from` into `to`.
void CopyDetailField(int rowKind, int32_t field, const void* from, void* to);

// The stored record a row is compared with: the Details-1 row's copy (kinds 4, 15, 16),
// else the record read again by its key. Null after a failed or empty read.
RecordBlockPtr StoredRecordForRow(DbHandle database, const ListNode& row, const ListNode* details1Row);

// Sets the row's bit in *pending when the edited field differs from the stored one and
// clears it when it equals it again.
void UpdatePendingBit(const ListNode& row, const void* stored, uint32_t* pending);

// The column of the record whose change bit is exactly `field`: its text (with its
// capacity) or its number. Null when the column is not of that type.
char16_t* DetailTextColumn(int rowKind, int32_t field, void* record, int* capacity);
// Reads or writes a 16- or 32-bit number column; false when there is none.
bool ReadDetailNumber(int rowKind, int32_t field, const void* record, int32_t* value);
bool WriteDetailNumber(int rowKind, int32_t field, void* record, int32_t value);
