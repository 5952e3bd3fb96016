// What goes into a farm report and where it goes: the choice the report commands and
// the Report Options dialog hand to the report writers.
#pragma once

#include "db/records/RecordBasics.h"
#include <cstdint>

// ReportOptions::Kind.
enum ReportKind : uint16_t { kReportAllData = 0, kReportByAnimal = 1, kReportByCategory = 2, kReportPedigree = 9 };
// ReportOptions::Output.
enum ReportOutput : int32_t { kReportDisplay = 0, kReportEmail = 1 };

struct ReportOptions {
  uint16_t Kind = kReportAllData;
  RecordId CategoryId = 0;  // By Category: the category; 0 every category
  int32_t Summary = 0;
  int32_t Details = 0;
  int32_t Events = 0;
  int32_t Characteristics = 0;
  int32_t Milking = 0;
  int32_t Eggs = 0;
  int32_t Financial = 0;
  int32_t Breeding = 0;
  int32_t Incubation = 0;
  int32_t Contacts = 0;
  int32_t Categories = 0;
  int32_t Species = 0;
  int32_t Breeds = 0;
  int32_t Locations = 0;
  int32_t EventTypes = 0;
  int32_t Medications = 0;
  int32_t Lists = 0;
  int32_t Rin = 0;                // record identification numbers beside names
  int32_t UnpopulatedFields = 0;  // rows of empty fields are written too
  int32_t Output = kReportDisplay;
};

// The options a report command starts its dialog with: every section of All Data on;
// By Animal without the summary; By Category with it, for `category` (0: every
// category); both without the clipboard sections. The pedigree only asks where the
// report goes. Unpopulated fields are left out and the report is shown.
ReportOptions DefaultReportOptions(ReportKind kind, RecordId category = 0);
