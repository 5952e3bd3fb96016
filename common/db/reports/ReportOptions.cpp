/*
 * Works out the starting options of a report from its kind, switching sections on over the all-off
 * defaults of ReportOptions.
 */
#include "db/reports/ReportOptions.h"

ReportOptions DefaultReportOptions(ReportKind kind, RecordId category) {
  ReportOptions options;
  options.Kind = kind;
  if (kind == kReportPedigree) return options;
  const int32_t on = 1;
  // A category passed with another kind is dropped, so By Animal with category 5 still starts at
  // 0.
  options.CategoryId = kind == kReportByCategory ? category : 0;
  options.Summary = kind == kReportByAnimal ? 0 : on;
  options.Details = options.Events = options.Characteristics = options.Milking = options.Eggs = options.Financial = on;
  options.Breeding = options.Incubation = kind == kReportAllData ? on : 0;
  options.Contacts = options.Categories = options.Species = options.Breeds = options.Locations = options.EventTypes =
      options.Medications = options.Lists = options.Rin = on;
  return options;
}
