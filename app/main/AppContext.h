// The main program's process-wide state and its entry: the context record with its
// private heap and record slots, the open farm, the View options, the exit flag and the
// animal counts of the last animal-list fill.
#pragma once

#include "animals/AnimalViewOptions.h"

#include "db/farm/FarmLock.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/ClipboardRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/FinanceRecords.h"
#include "db/records/IncubationRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"
#include "core/AppInfo.h"
#include "core/PrivateHeap.h"

#include "TWACODBC.h"

#include <atomic>
#include <cstdint>
#include <vector>

// One per process. Readers given a slot and `heap` allocate the slot's record in the
// heap when the slot is empty and reuse it afterwards; a record read into a slot is
// valid until the next read into that slot. Nothing frees a slot: the heap goes with the
// context at the end of the process.
struct AppContextRecord {
  PrivateHeap heap;
  char16_t text[512] = {};  // scratch for a message fetched and shown at once

  CategoryRecord* category = nullptr;
  AnimalRecord* animal = nullptr;
  EventTypeRecord* eventType = nullptr;
  EventXrefRecord* eventXref = nullptr;
  EventRecord* event = nullptr;
  SpecieRecord* species = nullptr;
  BreedRecord* breed = nullptr;
  BreedingRecord* breeding = nullptr;
  BreedingXrefRecord* breedingXref = nullptr;
  IncubationRecord* incubation = nullptr;
  IncubationXrefRecord* incubationXref = nullptr;
  ContactRecord* contact = nullptr;
  IdTypeRecord* idType = nullptr;
  IdentifierRecord* idValue = nullptr;
  NameTypeRecord* nameType = nullptr;
  AltNameRecord* nameValue = nullptr;
  CharacteristicRecord* characteristic = nullptr;
  ListEntryRecord* listEntry = nullptr;
  MedicationRecord* medication = nullptr;
  LocationRecord* location = nullptr;
  MedInventoryRecord* medInventory = nullptr;
  CurrencyRecord* currency = nullptr;
  FinAccountRecord* finAccount = nullptr;
  FinCategoryRecord* finCategory = nullptr;
  ClipboardEntryRecord* clipboardEntry = nullptr;

  // Second slots, for the kinds of which two records are held at once.
  AnimalRecord* animal2 = nullptr;
  IdentifierRecord* idValue2 = nullptr;
  IdTypeRecord* idType2 = nullptr;
  AltNameRecord* nameValue2 = nullptr;
  NameTypeRecord* nameType2 = nullptr;
  EventRecord* event2 = nullptr;
  EventTypeRecord* eventType2 = nullptr;
  SpecieRecord* species2 = nullptr;
  BreedRecord* breed2 = nullptr;
  LocationRecord* location2 = nullptr;
  BreedingRecord* breeding2 = nullptr;
  BreedingXrefRecord* breedingXref2 = nullptr;
  IncubationXrefRecord* incubationXref2 = nullptr;
  ListEntryRecord* listEntry2 = nullptr;
  MedicationRecord* medication2 = nullptr;
  ContactRecord* contact2 = nullptr;
  CurrencyRecord* currency2 = nullptr;
  FinAccountRecord* finAccount2 = nullptr;
  FinCategoryRecord* finCategory2 = nullptr;
  ClipboardEntryRecord* clipboardEntry2 = nullptr;
};

// One farm found in the "Databases" folder.
struct AcrefieldTableEntry {
  char16_t name[36];   // the file's name without ".db"; empty for a free entry
  int32_t comboIndex;  // its position in the farm combo box, -1 without a name
  DbHandle handle;     // open database handle, 0 when closed
};


extern AppContextRecord* AppContext;
// Cleared when another copy of the program is already running.
extern std::atomic<int> KeepStarting;
// The open farm's database handle; 0 when no farm is open.
extern DbHandle CurrentDatabase;
// The farms of the "Databases" folder, with room for new ones (free entries).
extern std::vector<AcrefieldTableEntry> AcrefieldTable;
// The open farm's lock (FarmLock.h), handed between the threads that open and close
// farms; held() is false when none is held.
extern FarmLockSlot AcrefieldMutex;
// Set when the program ends; threads that wait for work end when they find it set.
extern std::atomic<int> ExitingFlag;

// What the program's main does with its new QApplication before AcrefieldMain: the
// names the desktop knows it by, the window icon, and the heap the window is built on.
void SetUpProgramApplication();

// The main program: prepares the process (context, regional settings, picture library,
// mail event, application folder, prompt settings), runs the main window modally and
// takes everything down again. Needs a QApplication. Always answers 0.
int AcrefieldMain();
