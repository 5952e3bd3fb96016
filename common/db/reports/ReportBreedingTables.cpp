// The breeding table of one species and the incubation table of the report's
// clipboard sections: their columns follow the species, and several cells are
// estimates worked out while the row is written.
#include "db/reports/ReportTables.h"

#include "db/queries/Queries.h"

#include "core/breeding/BreedingDates.h"
#include "core/breeding/BreedingVocabulary.h"
#include "core/breeding/IncubationDates.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

#include <array>

namespace {

using namespace report_border;

// Every column gets this same number; what differs between columns is the width text passed as
// css.
constexpr int kBreedingCellWidth = 554;
constexpr int kDateCapacity = 256;

ReportHeaderCell Head(const char* css, const char16_t* border, const QString& text,
                      ReportPara para = ReportPara::Plain) {
  ReportHeaderCell cell;
  cell.width = kBreedingCellWidth;
  cell.css = QString::fromLatin1(css);
  cell.border = border;
  cell.text = text;
  cell.para = para;
  return cell;
}

// The body counterpart of Head. The value goes into the cell as it is, so callers pass text that
// has already been through ReportText or ReportCellText, or the ready-made kEmptyCell.
ReportBodyCell Body(const char* css, const char16_t* border, const QString& value,
                    ReportPara para = ReportPara::Plain) {
  ReportBodyCell cell;
  cell.width = kBreedingCellWidth;
  cell.css = QString::fromLatin1(css);
  cell.border = border;
  cell.value = QStringList{value};
  cell.para = para;
  return cell;
}

// Asked by both the header and the row writer about the table's species, which keeps the six heat
// columns present or absent in both.
bool HasHeatColumns(const SpecieRecord& species) { return species.HEAT != 0; }

// The reminder labels of the species up to the first that is not set.
std::vector<QString> ReminderLabels(const SpecieRecord& species) {
  const std::array<const char16_t*, 5> labels = {species.BRDREM1L, species.BRDREM2L, species.BRDREM3L,
                                                 species.BRDREM4L, species.BRDREM5L};
  std::vector<QString> shown;
  for (const char16_t* label : labels) {
    const QString text = QString::fromUtf16(label);
    // A gap ends the list. With labels 1 and 3 set and 2 empty only label 1 gets a column, so the
    // position in the result is also the index of the reminder's days in WriteBreedingTableRow.
    if (text.isEmpty()) break;
    shown.push_back(text);
  }
  return shown;
}

// The most specific value wins: the dam's own, then her breed's, then her species'. A species with
// 0 switches gestation off altogether, even when the dam or breed has a value.
int32_t RowGestation(const ReportBreedingRow& row) {
  if (row.damSpecie.GESTATION == 0) return 0;
  if (row.dam.GESTATION) return row.dam.GESTATION;
  if (row.damBreed.GESTATION) return row.damBreed.GESTATION;
  return row.damSpecie.GESTATION;
}

QString DateCell(const ReportWriter& report, const char16_t* storedDate) {
  return ReportCellText(report.TableDate(storedDate).left(255));
}

}  // namespace

// Writes 9 columns plus one per reminder label, and 6 more when the species has heats: two labels
// and heats make 17. WriteBreedingTableRow must push its cells in this same order and be given the
// same species, or values land under the wrong heading.
void WriteBreedingTableHeader(ReportWriter& report, const QString& damLabel, const QString& sireLabel,
                              const SpecieRecord& species) {
  // Labels are cut as plain text before ReportText sees them, so the limit counts characters of
  // the label and not of its markup.
  std::vector<ReportHeaderCell> cells{Head("1440pt", kHB1, ReportText(damLabel.left(1000)))};
  if (HasHeatColumns(species)) {
    const std::array<TextId, 5> heats = {
        kText1stHeat, kText2ndHeat, kText3rdHeat,
        kText4thHeat, kText5thHeat};
    for (const TextId heat : heats) cells.push_back(Head("828pt", kHB2, ReportHeaderText(heat)));
    cells.push_back(Head("1000pt", kHB1, ReportHeaderText(kTextNextHeat)));
  }
  cells.push_back(Head("900pt", kHB1, ReportHeaderText(kTextPregnant), ReportPara::Left));
  cells.push_back(Head("900pt", kHB2, ReportHeaderText(kTextType)));
  cells.push_back(Head("900pt", kHB1, ReportHeaderText(kTextDate1)));
  cells.push_back(Head("900pt", kHB3, ReportHeaderText(kTextDate2)));
  cells.push_back(Head("900pt", kHB2, ReportHeaderText(kTextConception)));
  cells.push_back(Head("900pt", kHB2, ReportText(sireLabel.left(1000))));
  for (const QString& label : ReminderLabels(species)) cells.push_back(Head("1524pt", kHB2, ReportText(label)));
  cells.push_back(Head("2160pt", kHB2, ReportHeaderText(kTextDueDate)));
  cells.push_back(Head("2700pt", kHB2, ReportHeaderText(kTextNotes)));
  WriteReportTableHeader(report, true, {cells});
}

// A breed value other than 0 overrides the species value, and that includes -1, which means not
// applicable. Breed 0 with species 30 gives 30 days; breed -1 with species 30 gives the N/A text;
// 0 in both gives an empty result.
QString FormatBreedingReminderDate(const ReportWriter& report, const ReportBreedingRow& row, int16_t breedDays,
                                   int16_t specieDays) {
  const int16_t days = breedDays != 0 ? breedDays : specieDays;
  if (days == -1) return Text(kTextNA);
  if (days == 0) return {};
  const BreedingRecord& breeding = row.result.breeding;
  // Starts empty, so the text handed to TableDate is terminated even if no date is written into
  // it.
  char16_t date[kDateCapacity] = {};
  DueDateLessDays(breeding.DATE, breeding.RMVDATE, row.result.breedingXref.CONCPTNDATE, RowGestation(row), days, 1,
                  date, kDateCapacity);
  return report.TableDate(date);
}

// Two species are in play. The species parameter decides which columns exist, as in the header,
// while the row's own dam, breed and species records supply the figures for the estimates.
void WriteBreedingTableRow(ReportWriter& report, const ReportBreedingRow& row, const SpecieRecord& species,
                           bool shaded) {
  const BreedingXrefRecord& result = row.result.breedingXref;
  const BreedingRecord& breeding = row.result.breeding;
  std::vector<ReportBodyCell> cells{Body("1440pt", kBB1, ReportText(FieldText(row.dam.NAME)))};
  if (HasHeatColumns(species)) {
    const char16_t* const heats[5] = {result.HEAT1, result.HEAT2, result.HEAT3, result.HEAT4, result.HEAT5};
    for (const char16_t* heat : heats) cells.push_back(Body("828pt", kBB2, DateCell(report, heat)));
    QString next;
    // Without a species on the dam the next heat stays blank, but its cell is still pushed to keep
    // the columns aligned.
    if (row.dam.AFID_SPE != 0) {
      int32_t cycle = row.dam.HEAT;
      // The cycle length is looked for on the dam, then on her breed if she has one, then on her
      // species; the first that is not 0 is used. The check on the breed key keeps damBreed out of
      // it for a dam without a breed.
      if (!cycle) cycle = row.dam.AFID_BRE ? row.damBreed.HEAT : 0;
      if (!cycle) cycle = row.damSpecie.HEAT;
      char16_t date[kDateCapacity] = {};
      NextHeatDate(result.TYPE, heats, cycle, 1, date, kDateCapacity);
      next = report.TableDate(date);
    }
    cells.push_back(Body("1000pt", kBB2, ReportCellText(next.left(255))));
  }
  // Results 1 to 4 count as pregnant and 5 as not pregnant; any other value, 0 included, shows a
  // question mark.
  const QString pregnant = result.TYPE >= 1 && result.TYPE <= 4 ? Text(kTextYes)
                           : result.TYPE == 5                   ? Text(kTextNo)
                                                                : QStringLiteral("?");
  cells.push_back(Body("900pt", kBB1, ReportText(pregnant)));
  const QString type = VocabularyTextOf(kBreedingTypes, breeding.TYPE);
  cells.push_back(Body("900pt", kBB1, ReportText(type.isEmpty() ? QStringLiteral("?") : type)));
  cells.push_back(Body("900pt", kBB1, DateCell(report, breeding.DATE), ReportPara::Left));
  cells.push_back(Body("900pt", kBB1, DateCell(report, breeding.RMVDATE), ReportPara::Left));
  cells.push_back(Body("900pt", kBB1, DateCell(report, result.CONCPTNDATE), ReportPara::Left));
  cells.push_back(Body("900pt", kBB2, ReportCellText(FieldText(row.sire.NAME))));
  // Each pair is breed days first, species days second, the argument order of
  // FormatBreedingReminderDate. Pair i belongs to reminder label i.
  const std::array<std::pair<int16_t, int16_t>, 5> reminderDays = {
      std::pair{row.damBreed.BRDREM1D, row.damSpecie.BRDREM1D}, std::pair{row.damBreed.BRDREM2D, row.damSpecie.BRDREM2D},
      std::pair{row.damBreed.BRDREM3D, row.damSpecie.BRDREM3D}, std::pair{row.damBreed.BRDREM4D, row.damSpecie.BRDREM4D},
      std::pair{row.damBreed.BRDREM5D, row.damSpecie.BRDREM5D}};
  // Counted from the table's species like the header, so the row has as many reminder cells as
  // there are headings, whatever the dam's own species says.
  const size_t reminders = ReminderLabels(species).size();
  for (size_t i = 0; i < reminders; ++i) {
    QString date;
    // Reminder dates are worked out for a confirmed result only. For other results the cell is
    // written empty.
    if (result.TYPE == kResultConfirmed)
      date = FormatBreedingReminderDate(report, row, reminderDays[i].first, reminderDays[i].second);
    cells.push_back(Body("1524pt", kBB2, ReportCellText(date.left(255))));
  }
  QString due;
  // A confirmed result shows an estimate from the breeding dates and gestation. Results from
  // kResultDelivered to kResultAborted show the recorded DLVDATE instead, and anything else leaves
  // the cell blank.
  if (result.TYPE == kResultConfirmed) {
    char16_t date[kDateCapacity] = {};
    DueDateFromGestation(breeding.DATE, breeding.RMVDATE, result.CONCPTNDATE, RowGestation(row), 1, date,
                         kDateCapacity);
    due = report.TableDate(date);
  } else if (result.TYPE >= kResultDelivered && result.TYPE <= kResultAborted) {
    due = report.TableDate(result.DLVDATE);
  }
  cells.push_back(Body("2160pt", kBB1, ReportCellText(due.left(255)), ReportPara::Left));
  cells.push_back(Body("2700pt", kBB2, ReportCellText(FieldText(row.dam.ANINOTE))));
  WriteReportTableRow(report, cells, shaded);
}

// Nine fixed columns, with no dependence on the species; WriteIncubationTableRow lists its nine
// cells in the same order.
void WriteIncubationTableHeader(ReportWriter& report, const QString& henLabel, const QString& cockLabel) {
  WriteReportTableHeader(report, true,
                         {{Head("1440pt", kHB1, ReportHeaderText(kTextID)),
                           Head("900pt", kHB2, ReportText(henLabel.left(1000))),
                           Head("900pt", kHB1, ReportText(cockLabel.left(1000))),
                           Head("1000pt", kHB1, ReportHeaderText(kTextLayDate), ReportPara::Left),
                           Head("999pt", kHB2, ReportHeaderText(kTextLocation)),
                           Head("999pt", kHB1, ReportHeaderText(kTextStatus)),
                           Head("1080pt", kHB3, ReportHeaderText(kTextComment)),
                           Head("1000pt", kHB2, ReportHeaderText(kTextStartDate)),
                           Head("2700pt", kHB2, ReportHeaderText(kTextEndDate))}});
}

// Gathers the parents, location, status and last stage, then settles the end date: the recorded
// one if there is one, else an estimated hatch date marked as such.
void WriteIncubationTableRow(ReportWriter& report, const IncubationRecord& incubation, bool shaded) {
  // Returns finished cell content: the empty-cell markup for key 0, else the animal's name made
  // ready by ReportText. The results go to Body without further conversion.
  const auto parentName = [&](RecordId key) {
    if (!key) return QString::fromUtf16(kEmptyCell);
    return ReportText(FieldText(report.Read(key, ReadAnimal).NAME).left(255));
  };
  const QString hen = parentName(incubation.AFID_HEN);
  const QString cock = parentName(incubation.AFID_COCK);
  QString location;
  if (incubation.LOCATION) location = FieldText(report.Read(incubation.LOCATION, ReadLocation).NAME).trimmed();
  // Only 0 to 4 are passed on for a status text; a value outside that range gives an empty cell.
  const QString status = incubation.STATUS >= 0 && incubation.STATUS <= 4 ? IncubationStatusText(incubation.STATUS)
                                                                          : QString();
  IncubationXrefRecord* lastStage = &report.Slot<IncubationXrefRecord>();
  // When the stage cannot be read the record is cleared. Its date is then empty, so the start date
  // stays blank and the estimate below falls back to the incubation's own date.
  if (!ReadLastIncubationXref(report.database(), incubation.AFID_INC, &lastStage, nullptr)) ClearRecord(*lastStage);
  const QString startDate = report.TableDate(lastStage->DATE);

  QString endDate;
  if (incubation.ENDDATE[0]) {
    endDate = ReportCellText(report.TableDate(incubation.ENDDATE).left(255));
  } else {
    // The estimate counts from the last stage's date when it has one, else from the date shown in
    // the lay date column.
    const QString base = lastStage->DATE[0] ? QString::fromUtf16(lastStage->DATE) : QString::fromUtf16(incubation.DATE);
    int32_t period = 0;
    if (incubation.AFID_HEN) {
      const AnimalRecord& henRecord = report.Read(incubation.AFID_HEN, ReadAnimal);
      period = henRecord.GESTATION;
      // Both keys are copied out before the reads that follow, so these do not depend on henRecord
      // keeping its contents.
      const RecordId breed = henRecord.AFID_BRE;
      const RecordId species = henRecord.AFID_SPE;
      if (!period) period = report.Read(breed, ReadBreed).GESTATION;
      if (!period) period = report.Read(species, ReadSpecie).GESTATION;
    } else {
      // With no hen the period comes straight from the cock's species; his own and his breed's
      // figures are not consulted.
      period = report.Read(report.Read(incubation.AFID_COCK, ReadAnimal).AFID_SPE, ReadSpecie).GESTATION;
    }
    char16_t estimate[kDateCapacity] = {};
    // Needs both a date to count from and a period that is not 0. Otherwise estimate stays empty
    // and the cell gets the empty-cell markup.
    if (!base.isEmpty() && period)
      EstimatedHatchDate(Utf16Chars(base), period, 1, estimate, kDateCapacity);
    endDate = estimate[0] ? ReportText(QStringLiteral("%1 %2").arg(Text(kTextEstimated), report.TableDate(estimate)))
                          : QString::fromUtf16(kEmptyCell);
  }
  WriteReportTableRow(report,
                      {Body("1440pt", kBB1, ReportText(FieldText(incubation.EGGID))), Body("900pt", kBB2, hen),
                       Body("900pt", kBB1, cock),
                       Body("1000pt", kBB1, ReportCellText(report.TableDate(incubation.DATE).left(255)), ReportPara::Left),
                       Body("999pt", kBB2, ReportCellText(location)), Body("999pt", kBB1, ReportCellText(status)),
                       Body("1080pt", kBB2, ReportCellText(FieldText(incubation.COMMENTS))),
                       Body("1000pt", kBB2, ReportCellText(startDate.left(255))), Body("2700pt", kBB2, endDate)},
                      shaded);
}
