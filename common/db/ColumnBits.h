// Named change bits of the columns that code marks one by one, each read from its
// table's descriptor by the column's name, so a bit can never disagree with the column
// the writer sends. A misspelt column name stops the build.
#pragma once

#include "db/SchemaTables.h"

#include <array>
#include <cstdint>

// Compares the name with each column of the table and returns the bit of the first match. The
// constants below are constexpr, so the search runs while compiling; reaching the throw is then
// not a constant expression and ends the build. A call with a name known only at run time would
// really throw, so keep to constexpr uses.
constexpr int32_t ColumnBit(const TableDescriptor& table, const char16_t* column) {
  for (int i = 0; i < schema_build::CountColumns(table); ++i)
    if (schema_build::SameName(table.columns[i].name, column)) return static_cast<int32_t>(table.columns[i].changeBit);
  throw "no such column";
}


// dbAnimals
inline constexpr int32_t kAnimalSpecieBit = ColumnBit(schema_tables::kAnimals, u"AFID_SPE");
// The constants are plain numbers, and the compiler does not notice a bit used with the wrong
// table. Join several with | for one record's MODIFIED.
inline constexpr int32_t kAnimalBreedBit = ColumnBit(schema_tables::kAnimals, u"AFID_BRE");
inline constexpr int32_t kAnimalNameBit = ColumnBit(schema_tables::kAnimals, u"NAME");
inline constexpr int32_t kAnimalUserRefBit = ColumnBit(schema_tables::kAnimals, u"USERREF");
inline constexpr int32_t kAnimalGenderBit = ColumnBit(schema_tables::kAnimals, u"GENDER");
// LinkOffspring in BreedingSave.cpp marks this column as 0x20, the father as 0x40 and the breeding
// result as 0x80, written as numbers. A changed bit in the descriptor reaches these constants by
// itself, but not those numbers.
inline constexpr int32_t kAnimalMotherBit = ColumnBit(schema_tables::kAnimals, u"AFID_MOTHER");
inline constexpr int32_t kAnimalFatherBit = ColumnBit(schema_tables::kAnimals, u"AFID_FATHER");
inline constexpr int32_t kAnimalBreedingResultBit = ColumnBit(schema_tables::kAnimals, u"AFID_BRX");
inline constexpr int32_t kAnimalNoteBit = ColumnBit(schema_tables::kAnimals, u"ANINOTE");
inline constexpr int32_t kAnimalFlagsBit = ColumnBit(schema_tables::kAnimals, u"FLAGS");
inline constexpr int32_t kAnimalGestationBit = ColumnBit(schema_tables::kAnimals, u"GESTATION");
inline constexpr int32_t kAnimalHeatBit = ColumnBit(schema_tables::kAnimals, u"HEAT");

// dbSpecies; each breeding reminder's label shares its bit with its day count.
inline constexpr int32_t kSpecieNameBit = ColumnBit(schema_tables::kSpecies, u"NAME");
inline constexpr int32_t kSpecieDescriptionBit = ColumnBit(schema_tables::kSpecies, u"DESCRIPTION");
inline constexpr int32_t kSpecieDamLabelBit = ColumnBit(schema_tables::kSpecies, u"DAM_LABEL");
inline constexpr int32_t kSpecieSireLabelBit = ColumnBit(schema_tables::kSpecies, u"SIRE_LABEL");
// AFID_DAM and DAM_LABEL are separate columns looked up one by one, as are AFID_SIRE and
// SIRE_LABEL; marking the key does not by itself name the label.
inline constexpr int32_t kSpecieDamBit = ColumnBit(schema_tables::kSpecies, u"AFID_DAM");
inline constexpr int32_t kSpecieSireBit = ColumnBit(schema_tables::kSpecies, u"AFID_SIRE");
inline constexpr int32_t kSpecieGestationBit = ColumnBit(schema_tables::kSpecies, u"GESTATION");
inline constexpr int32_t kSpecieOptionsBit = ColumnBit(schema_tables::kSpecies, u"OPTIONS");
inline constexpr int32_t kSpecieHeatBit = ColumnBit(schema_tables::kSpecies, u"HEAT");
// Counted from 0 while the columns count from 1: the bit of BRDREM3D is at index 2. As the label
// shares the bit, the record must hold both values when it is marked, even if only one changed.
inline constexpr std::array<int32_t, 5> kSpecieReminderDayBits = {
    ColumnBit(schema_tables::kSpecies, u"BRDREM1D"), ColumnBit(schema_tables::kSpecies, u"BRDREM2D"),
    ColumnBit(schema_tables::kSpecies, u"BRDREM3D"), ColumnBit(schema_tables::kSpecies, u"BRDREM4D"),
    ColumnBit(schema_tables::kSpecies, u"BRDREM5D")};

// dbBreeds
inline constexpr int32_t kBreedGestationBit = ColumnBit(schema_tables::kBreeds, u"GESTATION");
inline constexpr int32_t kBreedHeatBit = ColumnBit(schema_tables::kBreeds, u"HEAT");
// Same order as kSpecieReminderDayBits, so one index serves both arrays, but the bits come from
// another table and may differ.
inline constexpr std::array<int32_t, 5> kBreedReminderDayBits = {
    ColumnBit(schema_tables::kBreeds, u"BRDREM1D"), ColumnBit(schema_tables::kBreeds, u"BRDREM2D"),
    ColumnBit(schema_tables::kBreeds, u"BRDREM3D"), ColumnBit(schema_tables::kBreeds, u"BRDREM4D"),
    ColumnBit(schema_tables::kBreeds, u"BRDREM5D")};

// dbEventType, dbEvent and dbEventXref
inline constexpr int32_t kEventTypeFlagsBit = ColumnBit(schema_tables::kEventTypes, u"FLAGS");
// A column of the events, not of the event types, in spite of its name; kEventTypeFlagsBit above
// is the one for dbEventType. WriteBornEvent marks this column as 0x1, DATE as 0x2 and AFID_LOC as
// 0x8.
inline constexpr int32_t kEventTypeIdBit = ColumnBit(schema_tables::kEvents, u"AFID_ETY");
inline constexpr int32_t kEventDateBit = ColumnBit(schema_tables::kEvents, u"DATE");
inline constexpr int32_t kEventDate2Bit = ColumnBit(schema_tables::kEvents, u"DATE2");
inline constexpr int32_t kEventLocationBit = ColumnBit(schema_tables::kEvents, u"AFID_LOC");
inline constexpr int32_t kEventNextPlannedBit = ColumnBit(schema_tables::kEvents, u"NEXTPLANNED");
// WriteBornEvent marks the link's event as 0x1 and its animal as 0x2, the same numbers that mean
// type and date in an event.
inline constexpr int32_t kEventXrefEventBit = ColumnBit(schema_tables::kEventXref, u"AFID_EVT");
inline constexpr int32_t kEventXrefAnimalBit = ColumnBit(schema_tables::kEventXref, u"AFID_ANI");

// dbLists
inline constexpr int32_t kListEntryNameBit = ColumnBit(schema_tables::kLists, u"NAME");

// dbMilking and dbEggs
inline constexpr int32_t kMilkingAnimalBit = ColumnBit(schema_tables::kMilking, u"AFID_ANI");
// AFID_ANI also stands in dbMilking and dbEventXref; each table gives it a bit of its own, so take
// the constant of the table being written.
inline constexpr int32_t kEggAnimalBit = ColumnBit(schema_tables::kEggs, u"AFID_ANI");
inline constexpr int32_t kEggSpecieBit = ColumnBit(schema_tables::kEggs, u"AFID_SPE");
inline constexpr int32_t kEggWeightBit = ColumnBit(schema_tables::kEggs, u"WEIGHT");

// dbContacts, dbContactXref and dbNameTypes
inline constexpr int32_t kContactTypeBit = ColumnBit(schema_tables::kContacts, u"TYPE");
// dbReminder has a TARGET column too, with kReminderTargetBit as its constant.
inline constexpr int32_t kContactLinkTargetBit = ColumnBit(schema_tables::kContactXref, u"TARGET");
inline constexpr int32_t kNameTypeFlagsBit = ColumnBit(schema_tables::kNameTypes, u"FLAGS");

// dbBreedingXref
inline constexpr int32_t kBreedingResultTypeBit = ColumnBit(schema_tables::kBreedingXref, u"TYPE");
// ResultChanges sets the bits of these columns as numbers, for example 0x4 for FLAGS and 0x40 for
// GESTATION. A bit changed in the descriptor has to be changed there as well.
inline constexpr int32_t kBreedingResultFlagsBit = ColumnBit(schema_tables::kBreedingXref, u"FLAGS");
inline constexpr int32_t kBreedingResultGestationBit = ColumnBit(schema_tables::kBreedingXref, u"GESTATION");
// Date and time of delivery have separate bits, 0x8 and 0x10 in ResultChanges, so a change of both
// needs both marked.
inline constexpr int32_t kBreedingResultDeliveryDateBit = ColumnBit(schema_tables::kBreedingXref, u"DLVDATE");
inline constexpr int32_t kBreedingResultLocationBit = ColumnBit(schema_tables::kBreedingXref, u"LOCATION");
inline constexpr int32_t kBreedingResultDeliveryTimeBit = ColumnBit(schema_tables::kBreedingXref, u"DLVTIME");
inline constexpr int32_t kBreedingResultStillbornBit = ColumnBit(schema_tables::kBreedingXref, u"STILLBORN");
// Conception is split in the same way: 0x400 for the date and 0x800 for the time.
inline constexpr int32_t kBreedingResultConceptionDateBit = ColumnBit(schema_tables::kBreedingXref, u"CONCPTNDATE");
inline constexpr int32_t kBreedingResultConceptionTimeBit = ColumnBit(schema_tables::kBreedingXref, u"CONCPTNTIME");

// dbReminder; TIME shares its bit with DATE.
inline constexpr int32_t kReminderTargetKeyBit = ColumnBit(schema_tables::kReminders, u"AFID_XXX");
inline constexpr int32_t kReminderTargetBit = ColumnBit(schema_tables::kReminders, u"TARGET");
inline constexpr int32_t kReminderFlagsBit = ColumnBit(schema_tables::kReminders, u"FLAGS");
inline constexpr int32_t kReminderTaskBit = ColumnBit(schema_tables::kReminders, u"TASK");
// Mark this when only the time changed, too, and fill in both values, since the date is written
// with it.
inline constexpr int32_t kReminderDateBit = ColumnBit(schema_tables::kReminders, u"DATE");
// Stands for the column REMINDER, not for the reminder row as a whole.
inline constexpr int32_t kReminderPreNotifyBit = ColumnBit(schema_tables::kReminders, u"REMINDER");
inline constexpr int32_t kReminderResultBit = ColumnBit(schema_tables::kReminders, u"RESULT");
