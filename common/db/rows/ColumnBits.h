// Named change bits of the columns that code marks one by one, each read from its
// table's descriptor by the column's name, so a bit can never disagree with the column
// the writer sends. A misspelt column name stops the build.
#pragma once

#include "db/schema/SchemaTables.h"

#include <array>
#include <cstdint>

// Walks the table's columns and returns the change bit of the first one with this name. In a
// constant expression, as in the constants below, a name that isn't found reaches the throw, which
// can't be evaluated at build time, so compiling fails; a call at run time would throw a const
// char* instead. A column that exists but has change bit 0 gives 0 without stopping the build, and
// OR-ing that into a mask marks nothing.
constexpr int32_t ColumnBit(const TableDescriptor& table, const char16_t* column) {
  for (int i = 0; i < schema_build::CountColumns(table); ++i)
    if (schema_build::SameName(table.columns[i].name, column)) return static_cast<int32_t>(table.columns[i].changeBit);
  throw "no such column";
}


// dbAnimals
inline constexpr int32_t kAnimalSpecieBit = ColumnBit(schema_tables::kAnimals, u"AFID_SPE");
// A bit belongs to the descriptor it was read from, so use it only in masks for that table's rows.
// AFID_SPE, for instance, is looked up separately for dbAnimals and dbEggs, and nothing here makes
// the two values equal.
inline constexpr int32_t kAnimalBreedBit = ColumnBit(schema_tables::kAnimals, u"AFID_BRE");
inline constexpr int32_t kAnimalNameBit = ColumnBit(schema_tables::kAnimals, u"NAME");
inline constexpr int32_t kAnimalUserRefBit = ColumnBit(schema_tables::kAnimals, u"USERREF");
inline constexpr int32_t kAnimalGenderBit = ColumnBit(schema_tables::kAnimals, u"GENDER");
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
inline constexpr int32_t kSpecieDamBit = ColumnBit(schema_tables::kSpecies, u"AFID_DAM");
inline constexpr int32_t kSpecieSireBit = ColumnBit(schema_tables::kSpecies, u"AFID_SIRE");
inline constexpr int32_t kSpecieGestationBit = ColumnBit(schema_tables::kSpecies, u"GESTATION");
inline constexpr int32_t kSpecieOptionsBit = ColumnBit(schema_tables::kSpecies, u"OPTIONS");
inline constexpr int32_t kSpecieHeatBit = ColumnBit(schema_tables::kSpecies, u"HEAT");
// Index 0 is reminder 1, so the bit of BRDREM4D is at index 3. As the label shares the bit, a
// change to the label alone is marked with the same element, and marking the day count marks the
// label too: both fields must hold the intended values before a write.
inline constexpr std::array<int32_t, 5> kSpecieReminderDayBits = {
    ColumnBit(schema_tables::kSpecies, u"BRDREM1D"), ColumnBit(schema_tables::kSpecies, u"BRDREM2D"),
    ColumnBit(schema_tables::kSpecies, u"BRDREM3D"), ColumnBit(schema_tables::kSpecies, u"BRDREM4D"),
    ColumnBit(schema_tables::kSpecies, u"BRDREM5D")};

// dbBreeds
inline constexpr int32_t kBreedGestationBit = ColumnBit(schema_tables::kBreeds, u"GESTATION");
inline constexpr int32_t kBreedHeatBit = ColumnBit(schema_tables::kBreeds, u"HEAT");
// Has the order of kSpecieReminderDayBits, so one index picks the same reminder in both tables.
// The bit must still come from the array of the table being written.
inline constexpr std::array<int32_t, 5> kBreedReminderDayBits = {
    ColumnBit(schema_tables::kBreeds, u"BRDREM1D"), ColumnBit(schema_tables::kBreeds, u"BRDREM2D"),
    ColumnBit(schema_tables::kBreeds, u"BRDREM3D"), ColumnBit(schema_tables::kBreeds, u"BRDREM4D"),
    ColumnBit(schema_tables::kBreeds, u"BRDREM5D")};

// dbEventType, dbEvent and dbEventXref
inline constexpr int32_t kEventTypeFlagsBit = ColumnBit(schema_tables::kEventTypes, u"FLAGS");
// AFID_ETY is looked up in the events table, so this marks a column of an event row, while
// kEventTypeFlagsBit above belongs to rows of the event type table.
inline constexpr int32_t kEventTypeIdBit = ColumnBit(schema_tables::kEvents, u"AFID_ETY");
inline constexpr int32_t kEventDateBit = ColumnBit(schema_tables::kEvents, u"DATE");
inline constexpr int32_t kEventDate2Bit = ColumnBit(schema_tables::kEvents, u"DATE2");
inline constexpr int32_t kEventLocationBit = ColumnBit(schema_tables::kEvents, u"AFID_LOC");
inline constexpr int32_t kEventNextPlannedBit = ColumnBit(schema_tables::kEvents, u"NEXTPLANNED");
inline constexpr int32_t kEventXrefEventBit = ColumnBit(schema_tables::kEventXref, u"AFID_EVT");
inline constexpr int32_t kEventXrefAnimalBit = ColumnBit(schema_tables::kEventXref, u"AFID_ANI");

// dbLists
inline constexpr int32_t kListEntryNameBit = ColumnBit(schema_tables::kLists, u"NAME");

// dbMilking and dbEggs
inline constexpr int32_t kMilkingAnimalBit = ColumnBit(schema_tables::kMilking, u"AFID_ANI");
inline constexpr int32_t kEggAnimalBit = ColumnBit(schema_tables::kEggs, u"AFID_ANI");
inline constexpr int32_t kEggSpecieBit = ColumnBit(schema_tables::kEggs, u"AFID_SPE");
inline constexpr int32_t kEggWeightBit = ColumnBit(schema_tables::kEggs, u"WEIGHT");

// dbContacts, dbContactXref and dbNameTypes
inline constexpr int32_t kContactTypeBit = ColumnBit(schema_tables::kContacts, u"TYPE");
// Read from the contact link table. dbReminder has a TARGET column of its own, marked by
// kReminderTargetBit, and the two constants can't stand in for each other.
inline constexpr int32_t kContactLinkTargetBit = ColumnBit(schema_tables::kContactXref, u"TARGET");
inline constexpr int32_t kNameTypeFlagsBit = ColumnBit(schema_tables::kNameTypes, u"FLAGS");

// dbBreedingXref
inline constexpr int32_t kBreedingResultTypeBit = ColumnBit(schema_tables::kBreedingXref, u"TYPE");
inline constexpr int32_t kBreedingResultFlagsBit = ColumnBit(schema_tables::kBreedingXref, u"FLAGS");
inline constexpr int32_t kBreedingResultGestationBit = ColumnBit(schema_tables::kBreedingXref, u"GESTATION");
inline constexpr int32_t kBreedingResultDeliveryDateBit = ColumnBit(schema_tables::kBreedingXref, u"DLVDATE");
inline constexpr int32_t kBreedingResultLocationBit = ColumnBit(schema_tables::kBreedingXref, u"LOCATION");
inline constexpr int32_t kBreedingResultDeliveryTimeBit = ColumnBit(schema_tables::kBreedingXref, u"DLVTIME");
inline constexpr int32_t kBreedingResultStillbornBit = ColumnBit(schema_tables::kBreedingXref, u"STILLBORN");
// Date and time are looked up separately here, unlike in the dbReminder group, where one constant
// covers both. A change to the conception time needs the constant below.
inline constexpr int32_t kBreedingResultConceptionDateBit = ColumnBit(schema_tables::kBreedingXref, u"CONCPTNDATE");
inline constexpr int32_t kBreedingResultConceptionTimeBit = ColumnBit(schema_tables::kBreedingXref, u"CONCPTNTIME");

// dbReminder; TIME shares its bit with DATE.
inline constexpr int32_t kReminderTargetKeyBit = ColumnBit(schema_tables::kReminders, u"AFID_XXX");
inline constexpr int32_t kReminderTargetBit = ColumnBit(schema_tables::kReminders, u"TARGET");
inline constexpr int32_t kReminderFlagsBit = ColumnBit(schema_tables::kReminders, u"FLAGS");
inline constexpr int32_t kReminderTaskBit = ColumnBit(schema_tables::kReminders, u"TASK");
// A change to TIME alone is marked with this bit as well, which is why there is no constant for
// it; setting the bit marks both columns.
inline constexpr int32_t kReminderDateBit = ColumnBit(schema_tables::kReminders, u"DATE");
inline constexpr int32_t kReminderPreNotifyBit = ColumnBit(schema_tables::kReminders, u"REMINDER");
inline constexpr int32_t kReminderResultBit = ColumnBit(schema_tables::kReminders, u"RESULT");

// Every column's change bit of the tables whose columns the details lists show one row
// each, as members named after the columns (`kEventBits.AFID_MIN`): the field a row
// shows is its column's bit. A row's TIMESTAMP field is kChangedTimestamp.
#define AF_COLUMN_BIT(COLUMN) int32_t COLUMN = ColumnBit(kTable, u"" #COLUMN)

// dbAnimals
struct AnimalColumnBits {
  // The macro reads from whatever kTable names in the struct around it, so each struct must
  // declare one. AF_COLUMN_BIT(AFID_SPE) becomes int32_t AFID_SPE = ColumnBit(kTable,
  // u"AFID_SPE"): # turns the argument into text, and the u"" beside it makes the joined literal
  // char16_t. Being static, the reference is no part of the object, which holds just the bits.
  static constexpr const TableDescriptor& kTable = schema_tables::kAnimals;
  AF_COLUMN_BIT(AFID_SPE); AF_COLUMN_BIT(AFID_BRE); AF_COLUMN_BIT(NAME); AF_COLUMN_BIT(USERREF);
  AF_COLUMN_BIT(GENDER); AF_COLUMN_BIT(AFID_MOTHER); AF_COLUMN_BIT(AFID_FATHER); AF_COLUMN_BIT(AFID_BRX);
  AF_COLUMN_BIT(ANINOTE); AF_COLUMN_BIT(FLAGS); AF_COLUMN_BIT(GESTATION); AF_COLUMN_BIT(HEAT);
};
// The empty braces let each member take its default, the looked-up bit; a value listed here would
// replace the first member's. Being constexpr, this object forces the lookups at build time, and
// so it is what makes a misspelt column in the struct stop the build.
inline constexpr AnimalColumnBits kAnimalBits{};

// dbEvent
struct EventColumnBits {
  // ChangedColumnBits, given the same descriptor, builds its mask from these same bits, so mask &
  // kEventBits.DOSE is non-zero when the dose, or a column sharing its bit, differs.
  static constexpr const TableDescriptor& kTable = schema_tables::kEvents;
  AF_COLUMN_BIT(AFID_ETY); AF_COLUMN_BIT(DATE); AF_COLUMN_BIT(DATE2); AF_COLUMN_BIT(AFID_LOC);
  AF_COLUMN_BIT(REASON); AF_COLUMN_BIT(COMMENT); AF_COLUMN_BIT(AFID_MEDNAME); AF_COLUMN_BIT(AFID_SM);
  AF_COLUMN_BIT(AFID_ROUTE); AF_COLUMN_BIT(AFID_FORM); AF_COLUMN_BIT(AFID_DM); AF_COLUMN_BIT(AFID_DL);
  AF_COLUMN_BIT(DOSE); AF_COLUMN_BIT(AFID_UNITS); AF_COLUMN_BIT(FREQDUR); AF_COLUMN_BIT(LOT);
  AF_COLUMN_BIT(CPT); AF_COLUMN_BIT(CPTTYPE); AF_COLUMN_BIT(AFID_AB); AF_COLUMN_BIT(NEXTPLANNED);
  AF_COLUMN_BIT(SYMPTOMS); AF_COLUMN_BIT(DIAGNOSIS); AF_COLUMN_BIT(TREATMENT); AF_COLUMN_BIT(WEIGHT);
  AF_COLUMN_BIT(AFID_MIN);
};
inline constexpr EventColumnBits kEventBits{};

// dbEventXref
struct EventXrefColumnBits {
  // AFID_CLP is the column that UnlinkClipboardEvents clears, and its bit there comes from the
  // same lookup.
  static constexpr const TableDescriptor& kTable = schema_tables::kEventXref;
  AF_COLUMN_BIT(AFID_EVT); AF_COLUMN_BIT(AFID_ANI); AF_COLUMN_BIT(AFID_CLP);
};
inline constexpr EventXrefColumnBits kEventXrefBits{};

// dbBreeding
struct BreedingColumnBits {
  // Breedings and breeding results both have TYPE, LOCATION and COMMENTS. The members are plain
  // int32_t values, so the compiler won't notice kBreedingBits.TYPE being used for a result row.
  static constexpr const TableDescriptor& kTable = schema_tables::kBreeding;
  AF_COLUMN_BIT(AFID_SIRE); AF_COLUMN_BIT(TYPE); AF_COLUMN_BIT(LOCATION); AF_COLUMN_BIT(DATE);
  AF_COLUMN_BIT(TIME); AF_COLUMN_BIT(RMVDATE); AF_COLUMN_BIT(RMVTIME); AF_COLUMN_BIT(FEETYPE);
  AF_COLUMN_BIT(FEE); AF_COLUMN_BIT(BEHAVIOR); AF_COLUMN_BIT(COMMENTS);
};
inline constexpr BreedingColumnBits kBreedingBits{};

// dbBreedingXref
struct BreedingResultColumnBits {
  static constexpr const TableDescriptor& kTable = schema_tables::kBreedingXref;
  AF_COLUMN_BIT(AFID_BRD); AF_COLUMN_BIT(AFID_ANI); AF_COLUMN_BIT(TYPE); AF_COLUMN_BIT(FLAGS);
  AF_COLUMN_BIT(CONCPTNDATE); AF_COLUMN_BIT(CONCPTNTIME); AF_COLUMN_BIT(DLVDATE); AF_COLUMN_BIT(DLVTIME);
  AF_COLUMN_BIT(LOCATION); AF_COLUMN_BIT(GESTATION); AF_COLUMN_BIT(STILLBORN); AF_COLUMN_BIT(COMMENTS);
  AF_COLUMN_BIT(HEAT1); AF_COLUMN_BIT(HEAT2); AF_COLUMN_BIT(HEAT3); AF_COLUMN_BIT(HEAT4);
  AF_COLUMN_BIT(HEAT5);
};
inline constexpr BreedingResultColumnBits kBreedingResultBits{};

// dbCharacteristics
struct CharacteristicColumnBits {
  // Each of the four dimensions takes two members, such as AFID_DIM2 and DIMENSION2, so a test for
  // a change to the second one has to look at both bits.
  static constexpr const TableDescriptor& kTable = schema_tables::kCharacteristics;
  AF_COLUMN_BIT(AFID_ANI); AF_COLUMN_BIT(DATE); AF_COLUMN_BIT(COMMENT); AF_COLUMN_BIT(WEIGHT);
  AF_COLUMN_BIT(AFID_DIM1); AF_COLUMN_BIT(DIMENSION1); AF_COLUMN_BIT(AFID_DIM2); AF_COLUMN_BIT(DIMENSION2);
  AF_COLUMN_BIT(AFID_DIM3); AF_COLUMN_BIT(DIMENSION3); AF_COLUMN_BIT(AFID_DIM4); AF_COLUMN_BIT(DIMENSION4);
  AF_COLUMN_BIT(COLOR); AF_COLUMN_BIT(EYE); AF_COLUMN_BIT(COAT); AF_COLUMN_BIT(FIBER);
};
inline constexpr CharacteristicColumnBits kCharacteristicBits{};

// dbID
struct IdentifierColumnBits {
  // A further column needs just one more AF_COLUMN_BIT entry, provided the descriptor has a column
  // of that name; otherwise the constant after the struct doesn't compile.
  static constexpr const TableDescriptor& kTable = schema_tables::kIds;
  AF_COLUMN_BIT(AFID_IDT); AF_COLUMN_BIT(IDVVALUE); AF_COLUMN_BIT(COMMENT);
};
inline constexpr IdentifierColumnBits kIdentifierBits{};

// dbName
struct AltNameColumnBits {
  static constexpr const TableDescriptor& kTable = schema_tables::kNames;
  AF_COLUMN_BIT(AFID_NMT); AF_COLUMN_BIT(NMVVALUE);
};
inline constexpr AltNameColumnBits kAltNameBits{};

// dbContacts
struct ContactColumnBits {
  // The lookup catches a column that doesn't exist, not a wrong choice: code that uses C1PHONE
  // where it means C2PHONE still compiles, as the C1 and C2 groups carry the same six columns.
  static constexpr const TableDescriptor& kTable = schema_tables::kContacts;
  AF_COLUMN_BIT(TYPE); AF_COLUMN_BIT(NAME); AF_COLUMN_BIT(ADDRESS1); AF_COLUMN_BIT(ADDRESS2);
  AF_COLUMN_BIT(CITY); AF_COLUMN_BIT(STATE); AF_COLUMN_BIT(POSTAL); AF_COLUMN_BIT(COUNTRY);
  AF_COLUMN_BIT(PHONE); AF_COLUMN_BIT(FAX); AF_COLUMN_BIT(EMAIL); AF_COLUMN_BIT(URL); AF_COLUMN_BIT(CONNOTE);
  AF_COLUMN_BIT(C1NAME); AF_COLUMN_BIT(C1TITLE); AF_COLUMN_BIT(C1PHONE); AF_COLUMN_BIT(C1FAX);
  AF_COLUMN_BIT(C1EMAIL); AF_COLUMN_BIT(C1COMMENT); AF_COLUMN_BIT(C2NAME); AF_COLUMN_BIT(C2TITLE);
  AF_COLUMN_BIT(C2PHONE); AF_COLUMN_BIT(C2FAX); AF_COLUMN_BIT(C2EMAIL); AF_COLUMN_BIT(C2COMMENT);
};
inline constexpr ContactColumnBits kContactBits{};

// dbMilking
struct MilkingColumnBits {
  static constexpr const TableDescriptor& kTable = schema_tables::kMilking;
  AF_COLUMN_BIT(AFID_ANI); AF_COLUMN_BIT(DATE); AF_COLUMN_BIT(TIME); AF_COLUMN_BIT(AFID_LOC);
  AF_COLUMN_BIT(HOW); AF_COLUMN_BIT(CREAM); AF_COLUMN_BIT(QUANTITY); AF_COLUMN_BIT(COMMENT);
};
inline constexpr MilkingColumnBits kMilkingBits{};

// dbEggs
struct EggColumnBits {
  // This is the last set built with the macro, which is undefined after it, so a further struct
  // has to come before that point.
  static constexpr const TableDescriptor& kTable = schema_tables::kEggs;
  AF_COLUMN_BIT(AFID_ANI); AF_COLUMN_BIT(AFID_SPE); AF_COLUMN_BIT(DATE); AF_COLUMN_BIT(TIME);
  AF_COLUMN_BIT(AFID_LOC); AF_COLUMN_BIT(QUANTITY); AF_COLUMN_BIT(WEIGHT); AF_COLUMN_BIT(SIZE);
  AF_COLUMN_BIT(COLOR); AF_COLUMN_BIT(COMMENT);
};
// Being inline, this is one object shared by the sources that include the header, rather than a
// copy in each.
inline constexpr EggColumnBits kEggBits{};

#undef AF_COLUMN_BIT
