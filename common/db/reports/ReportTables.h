// The tables of a report that have a header row: the summary, an animal's milking,
// egg and financial records, the breeding and incubation clipboards, and the reference
// lists. Each has a header writer (spacer where the table has one, the opening and the
// header row) and a row writer (one row, shaded or plain); the caller closes the table
// with ReportWriter::WriteTableClose. Rows are counted from 0 per table and the even
// ones are shaded.
#pragma once

#include "db/options/FarmOptions.h"
#include "db/records/JoinRecords.h"
#include "db/reports/ReportWriter.h"
#include "db/records/AnimalRecords.h"
#include "db/records/FinanceRecords.h"
#include "db/records/IncubationRecords.h"
#include "db/records/MilkingAndEggRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"
#include "core/reports/ReportMarkup.h"
#include "core/texts/TextTable.h"

#include <QString>

#include <vector>

// ---- Shared skeleton ----
// "&nbsp;" (with `spacer`), `<table border=1 cellspacing=2>` and the header row(s).
void WriteReportTableHeader(ReportWriter& report, bool spacer, const std::vector<std::vector<ReportHeaderCell>>& rows);
void WriteReportTableRow(ReportWriter& report, const std::vector<ReportBodyCell>& cells, bool shaded);
// A header text of the language in effect, made safe for the page.
QString ReportHeaderText(int number, const char16_t* defaultText);
inline QString ReportHeaderText(TextId text) { return ReportHeaderText(text.number, text.text); }

// ---- An animal's records and the summary ----
void WriteSummaryTableHeader(ReportWriter& report);
// `link` makes the name a link to the animal's details.
void WriteSummaryTableRow(ReportWriter& report, const AnimalRecord& animal, bool link, bool shaded);
void WriteMilkingTableHeader(ReportWriter& report);
void WriteMilkingTableRow(ReportWriter& report, const MilkingRecord& milking, bool shaded);
void WriteEggTableHeader(ReportWriter& report);
void WriteEggTableRow(ReportWriter& report, const EggSettings& settings, const EggRecord& egg, bool shaded);
void WriteFinancialTableHeader(ReportWriter& report);
// The account's and the category's names are the caller's (trimmed).
void WriteFinancialTableRow(ReportWriter& report, const FinTransactionRecord& record, const QString& accountName,
                            const QString& categoryName, bool shaded);

// ---- Breeding and incubation ----
// A breeding result with what its row shows of the records around it: the dam with her
// species and breed, and the breeding's sire.
struct ReportBreedingRow {
  BreedingResultJoinRecord result{};
  AnimalRecord dam{};
  SpecieRecord damSpecie{};
  BreedRecord damBreed{};
  AnimalRecord sire{};
};
// The table of one species: its heat columns only when the species has a heat cycle,
// its reminder columns while its reminder labels are set.
void WriteBreedingTableHeader(ReportWriter& report, const QString& damLabel, const QString& sireLabel,
                              const SpecieRecord& species);
void WriteBreedingTableRow(ReportWriter& report, const ReportBreedingRow& row, const SpecieRecord& species,
                           bool shaded);
// The date of a breeding reminder `breedDays` (else `specieDays`) before the due date;
// "n/a" for a reminder that does not apply, empty for none.
QString FormatBreedingReminderDate(const ReportWriter& report, const ReportBreedingRow& row, int16_t breedDays,
                                   int16_t specieDays);
void WriteIncubationTableHeader(ReportWriter& report, const QString& henLabel, const QString& cockLabel);
void WriteIncubationTableRow(ReportWriter& report, const IncubationRecord& incubation, bool shaded);

// ---- Reference lists ----
// Categories and Lists: key, name and a third text, with the row's anchor `prefix`.
void WriteSimpleListTableHeader(ReportWriter& report, TextId first, TextId second, TextId third);
void WriteSimpleListTableRow(ReportWriter& report, RecordId key, const QString& name, const QString& third,
                             const char16_t* prefix, bool shaded);
void WriteSpeciesTableHeader(ReportWriter& report);
// The names of the dam's and the sire's species of a cross (empty for a plain species).
void WriteSpeciesTableRow(ReportWriter& report, const SpecieRecord& species, const QString& damSpecieName,
                          const QString& sireSpecieName, bool shaded);
void WriteSpeciesGestationTableHeader(ReportWriter& report);
void WriteSpeciesGestationTableRow(ReportWriter& report, const SpecieRecord& species, bool shaded);
void WriteBreedTableHeader(ReportWriter& report);
void WriteBreedTableRow(ReportWriter& report, const QString& specieName, const BreedRecord& breed, bool shaded);
void WriteBreedGestationTableHeader(ReportWriter& report);
void WriteBreedGestationTableRow(ReportWriter& report, const QString& specieName, const BreedRecord& breed,
                                 bool shaded);
void WriteLocationTableHeader(ReportWriter& report);
void WriteLocationTableRow(ReportWriter& report, const LocationRecord& location, bool shaded);
void WriteFinAccountTableHeader(ReportWriter& report);
void WriteFinAccountTableRow(ReportWriter& report, const FinAccountRecord& account, bool shaded);
void WriteFinCategoryTableHeader(ReportWriter& report);
void WriteFinCategoryTableRow(ReportWriter& report, const FinCategoryRecord& category, bool shaded);
void WriteCurrencyTableHeader(ReportWriter& report);
// `defaultCode` is the farm's home currency; its row shows "Default" for its rate.
void WriteCurrencyTableRow(ReportWriter& report, const QString& defaultCode, const CurrencyRecord& currency,
                           bool shaded);
// The type text of a lookup list ("Route of Administration" ... "Unknown").
QString ReportListTypeText(int16_t type);
