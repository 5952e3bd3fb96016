// The tables of the reference lists at the end of a report: categories and lookup
// lists, species (general and gestation), breeds (general and gestation), locations,
// financial accounts and categories, currencies.
#include "db/reports/ReportTables.h"

#include "core/texts/CaseFold.h"
#include "core/finance/MoneyText.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

#include <array>

namespace {

using namespace report_border;

// A header cell without a height, `attributes` in place of "valign=bottom".
ReportHeaderCell Head(int width, const char* css, const char16_t* border, const QString& text, const char* attributes,
                      bool height = false, ReportPara para = ReportPara::Plain) {
  ReportHeaderCell cell;
  cell.width = width;
  cell.css = QString::fromLatin1(css);
  cell.border = border;
  // The text goes in as given, so callers pass it through ReportHeaderText or ReportText first.
  // Nothing is converted here.
  cell.text = text;
  cell.attributes = QString::fromLatin1(attributes);
  cell.height = height;
  cell.para = para;
  return cell;
}

// Builds one body cell. The value is a list of lines: most cells pass a single string in braces,
// while key cells pass the list that ReportAnchorKeyLines returns. Attributes are left at their
// default, and a cell that needs others sets them afterwards, as TripleCell does.
ReportBodyCell Body(int width, const char* css, const char16_t* border, ReportShade shade, const QStringList& value,
                    ReportPara para = ReportPara::Plain) {
  ReportBodyCell cell;
  cell.width = width;
  cell.css = QString::fromLatin1(css);
  cell.border = border;
  cell.shade = shade;
  cell.value = value;
  cell.para = para;
  return cell;
}

// The six centred cells of a gestation and a heat cycle.
ReportBodyCell TripleCell(uint32_t part) {
  // A part of 0 means no figure was entered, so the cell gets the empty-cell filler instead of a
  // "0".
  ReportBodyCell cell = Body(30, "30.0pt", kBB2, ReportShade::End,
                             {part ? QString::number(part) : QString::fromUtf16(kEmptyCell)});
  cell.attributes = QStringLiteral("valign=top align=center");
  return cell;
}

// Unpacks three day counts held in one number as first * 1000000 + second * 1000 + third, and
// appends one cell for each. For example, 279283290 gives 279, 283 and 290. The order must match
// the Min., Avg. and Max. headings from AppendMinAvgMax, and the second and third parts can't
// exceed 999. A stored 0 gives three empty cells.
void AppendTriple(std::vector<ReportBodyCell>& cells, int32_t triple) {
  // Dividing as unsigned keeps each part non-negative even if the stored number has its sign bit
  // set.
  const uint32_t value = static_cast<uint32_t>(triple);
  cells.push_back(TripleCell(value / 1000000));
  cells.push_back(TripleCell(value / 1000 % 1000));
  cells.push_back(TripleCell(value % 1000));
}

// The days of a breeding reminder: none, "n/a" (it does not apply) or the count.
QString ReminderDays(int16_t days, int notApplicableChars) {
  // The field is a signed 16-bit number but is read as unsigned: a stored -1 becomes 65535, the
  // mark for "n/a", and counts above 32767 print as positive numbers.
  const auto count = static_cast<uint16_t>(days);
  if (count == 0) return QString::fromUtf16(kEmptyCell);
  // The caller sets how much of the "n/a" text fits its column: the species table allows 255
  // characters, the narrower breed table 9.
  if (count == 65535) return ReportText(Text(kTextNA).left(notApplicableChars));
  return QString::number(count);
}

// Stored and OrEmpty differ only in the second argument of ReportCellText. Names, account numbers
// and currency codes go through Stored; columns that may well be blank, such as descriptions and
// labels, go through OrEmpty. Keep that split when adding a column.
QString Stored(const QString& text) { return ReportCellText(text, false); }
QString OrEmpty(const QString& text) { return ReportCellText(text); }
QString ReportYesNo(bool yes) { return ReportText(yes ? Text(kTextYes) : Text(kTextNo)); }

// The key cell of the general tables: the row's anchor, ".7in" wide in a shaded row.
ReportBodyCell WideKeyCell(const char16_t* prefix, RecordId key, bool shaded) {
  // The prefix keeps keys of different tables apart within the one HTML file: breed 5 and currency
  // 5 get different anchors because one has "BRE" and the other "CUR". Only the style width
  // changes with the shading; the width of 67 stays the same.
  return Body(67, shaded ? ".7in" : "49.9pt", kBB1, ReportShade::Mid, ReportAnchorKeyLines(prefix, key));
}

// The Min., Avg. and Max. cells under a gestation or heat cycle heading.
void AppendMinAvgMax(std::vector<ReportHeaderCell>& into) {
  // This order is the one in which AppendTriple unpacks the stored number, so the two must change
  // together.
  const std::array<TextId, 3> parts = {kTextMin, kTextAvg, kTextMax};
  for (const TextId part : parts)
    into.push_back(Head(30, "30.0pt", kBB2, ReportHeaderText(part), "valign=top", true, ReportPara::Center));
}

}  // namespace

// Turns the stored type of a lookup list into its heading, at most 100 characters long. The
// numbers are stored values, so existing cases must keep theirs. Anything outside 1 to 6,
// including 0 and negative numbers, comes out as the "unknown" text.
QString ReportListTypeText(int16_t type) {
  switch (type) {
    case 1: return Text(kTextRouteOfAdministration).left(100);
    case 2: return Text(kTextFormOfMedication).left(100);
    case 3: return Text(kTextDeliveryMethod).left(100);
    case 4: return Text(kTextDeliveryLocation).left(100);
    case 5: return Text(kTextUnits).left(100);
    case 6: return Text(kTextDimensions).left(100);
    default: return Text(kTextUnknown).left(100);
  }
}

// One three-column header serves several lists, with the caller choosing the headings. Widths 67,
// 241 and 331 are repeated in WriteSimpleListTableRow and must stay equal there for the columns to
// line up.
void WriteSimpleListTableHeader(ReportWriter& report, TextId first, TextId second, TextId third) {
  // The outer braces hold the header rows and the inner ones the cells of a row, so this is a
  // header of one row. Tables with grouped columns pass two rows instead.
  WriteReportTableHeader(report, true,
                         {{Head(67, "49.9pt", kHS1, ReportHeaderText(first), "valign=top"),
                           Head(241, "180.5pt", kHS2, ReportHeaderText(second), "valign=top"),
                           Head(331, "3.45in", kHS2, ReportHeaderText(third), "valign=top")}});
}

// Writes a row under WriteSimpleListTableHeader. Since several lists share this function, the
// caller must pass a different prefix for each kind of record, or equal keys from two lists would
// get the same anchor.
void WriteSimpleListTableRow(ReportWriter& report, RecordId key, const QString& name, const QString& third,
                             const char16_t* prefix, bool shaded) {
  const auto mid = ReportShade::Mid;
  WriteReportTableRow(report,
                      {Body(67, "49.9pt", kBB1, mid, ReportAnchorKeyLines(prefix, key)),
                       Body(241, "180.5pt", kBB2, mid, {Stored(name)}), Body(331, "3.45in", kBB2, mid, {OrEmpty(third)})},
                      shaded);
}

void WriteSpeciesTableHeader(ReportWriter& report) {
  // These cells reach down through both header rows, so the second row must not contain cells for
  // them.
  const char* spanning = "rowspan=2 valign=bottom";
  // Each group covers two columns of the second row, and its width of 168 is the sum of their
  // widths, 84 + 84.
  const char* group = "colspan=2 valign=top";
  std::vector<ReportHeaderCell> first{
      Head(67, "50.1pt", kHB1, ReportHeaderText(kTextID), spanning, true),
      Head(84, "63.3pt", kHB2, ReportHeaderText(kTextName), spanning, true),
      Head(150, "112.5pt", kHB2, ReportHeaderText(kTextDescription), spanning, true),
      Head(168, "1.75in", kHB3, ReportHeaderText(kTextDam), group, true, ReportPara::Group),
      Head(168, "1.75in", kHB3, ReportHeaderText(kTextSire), group, true, ReportPara::Group),
      Head(84, "63.3pt", kHB2, ReportHeaderText(kTextOptions), spanning, true)};
  std::vector<ReportHeaderCell> second;
  // One pass for the dam and one for the sire: the same label and species pair goes under each
  // group heading, in the order of the first row.
  for (int i = 0; i < 2; ++i) {
    second.push_back(Head(84, "63.0pt", kBB2, ReportHeaderText(kTextLabel), "valign=top", true));
    second.push_back(Head(84, "63.0pt", kBB2, ReportHeaderText(kTextSpecie), "valign=top", true));
  }
  WriteReportTableHeader(report, true, {first, second});
}

// Writes the eight cells that match the header: four single columns and the two pairs for dam and
// sire. The species record supplies only the labels of the pairs; the caller looks up the names of
// the dam and sire species and passes them in, and they are cut to 50 characters here.
void WriteSpeciesTableRow(ReportWriter& report, const SpecieRecord& species, const QString& damSpecieName,
                          const QString& sireSpecieName, bool shaded) {
  // Lists the set option bits, with a comma only between two entries: 0x1 alone gives the milking
  // text, 0x2 alone the eggs text, and 0x3 both, joined by a comma without a space. With neither
  // bit set the text stays empty and OrEmpty handles it.
  QString options;
  if (species.OPTIONS & 0x1) options = Text(kTextMilking);
  if (species.OPTIONS & 0x2) {
    if (!options.isEmpty()) options += u',';
    options += Text(kTextEggs);
  }
  const auto end = ReportShade::End;
  WriteReportTableRow(report,
                      {Body(67, "50.1pt", kBB1, end, ReportAnchorKeyLines(u"SPE", species.AFID_SPE)),
                       Body(84, "63.3pt", kBB2, end, {Stored(FieldText(species.NAME))}),
                       Body(150, "112.5pt", kBB2, end, {OrEmpty(FieldText(species.DESCRIPTION))}),
                       Body(84, "63.0pt", kBB2, end, {OrEmpty(FieldText(species.DAM_LABEL))}),
                       Body(84, "63.0pt", kBB2, end, {OrEmpty(damSpecieName.left(50))}),
                       Body(84, "63.0pt", kBB2, end, {OrEmpty(FieldText(species.SIRE_LABEL))}),
                       Body(84, "63.0pt", kBB2, end, {OrEmpty(sireSpecieName.left(50))}),
                       Body(84, "63.3pt", kBB2, end, {OrEmpty(options.left(255))})},
                      shaded);
}

// The header spans 18 columns: two that reach through both rows, three each for gestation and heat
// cycle, and a label and days pair for each of five reminders. WriteSpeciesGestationTableRow must
// append its cells in exactly this order.
void WriteSpeciesGestationTableHeader(ReportWriter& report) {
  const char* spanning = "rowspan=2 valign=bottom";
  std::vector<ReportHeaderCell> first{
      Head(67, "50.1pt", kHB1, ReportHeaderText(kTextID), spanning, true),
      Head(84, "63.3pt", kHB2, ReportHeaderText(kTextName), spanning, true),
      Head(90, "1.75in", kHB3, ReportHeaderText(kTextGestation), "colspan=3 valign=top", true, ReportPara::Group),
      Head(90, "1.75in", kHB3, ReportHeaderText(kTextHeatCycle), "colspan=3 valign=top", true, ReportPara::Group)};
  const std::array<TextId, 5> reminders = {
      kTextBreedingReminder1, kTextBreedingReminder2,
      kTextBreedingReminder3, kTextBreedingReminder4,
      kTextBreedingReminder5};
  for (const TextId reminder : reminders)
    first.push_back(Head(168, "1.75in", kHB3, ReportHeaderText(reminder), "colspan=2 valign=top", true,
                         ReportPara::Group));
  std::vector<ReportHeaderCell> second;
  // The first call fills the columns under gestation, the second those under the heat cycle.
  AppendMinAvgMax(second);
  AppendMinAvgMax(second);
  for (int i = 0; i < 5; ++i) {
    // Label and days together take 140 + 28 = 168, the width of the reminder heading above them.
    second.push_back(Head(140, "105pt", kBB2, ReportHeaderText(kTextLabel), "valign=top", true));
    second.push_back(Head(28, "21.0pt", kBB2, ReportHeaderText(kTextDays), "valign=top", true));
  }
  WriteReportTableHeader(report, true, {first, second});
}

void WriteSpeciesGestationTableRow(ReportWriter& report, const SpecieRecord& species, bool shaded) {
  const auto end = ReportShade::End;
  // The key is plain text here, without an anchor. The general species table already writes the
  // "SPE" anchor for this key, and a second one would make the link target ambiguous.
  std::vector<ReportBodyCell> cells{Body(67, "50.1pt", kBB1, end, {QString::number(species.AFID_SPE)}),
                                    Body(84, "63.3pt", kBB2, end, {Stored(FieldText(species.NAME))})};
  AppendTriple(cells, species.GESTATION);
  AppendTriple(cells, species.HEAT);
  // Pairs each label with its own day count so that one loop can write both. The labels are read
  // up to their terminating zero, as no length is passed on.
  const std::array<std::pair<const char16_t*, int16_t>, 5> reminders = {
      std::pair{species.BRDREM1L, species.BRDREM1D}, std::pair{species.BRDREM2L, species.BRDREM2D},
      std::pair{species.BRDREM3L, species.BRDREM3D}, std::pair{species.BRDREM4L, species.BRDREM4D},
      std::pair{species.BRDREM5L, species.BRDREM5D}};
  // Label and days are filled independently: a reminder with a label but 0 days still shows its
  // label, next to an empty days cell.
  for (const auto& [label, days] : reminders) {
    cells.push_back(Body(140, "105pt", kBB2, end, {OrEmpty(QString::fromUtf16(label))}));
    cells.push_back(Body(28, "21.0pt", kBB2, end, {ReminderDays(days, 255)}));
  }
  WriteReportTableRow(report, cells, shaded);
}

void WriteBreedTableHeader(ReportWriter& report) {
  const char* attributes = "rowspan=1 valign=bottom";
  WriteReportTableHeader(report, true,
                         {{Head(67, ".7in", kHS1, ReportHeaderText(kTextID), attributes),
                           Head(108, "81.0pt", kHS2, ReportHeaderText(kTextSpecie), attributes),
                           Head(186, "139.5pt", kHS2, ReportHeaderText(kTextName), attributes),
                           Head(554, "415pt", kHS2, ReportHeaderText(kTextDescription), attributes)}});
}

// The breed record is printed with a species name the caller has already looked up. Cell widths
// must follow WriteBreedTableHeader: 67, 108, 186 and 554.
void WriteBreedTableRow(ReportWriter& report, const QString& specieName, const BreedRecord& breed, bool shaded) {
  const auto mid = ReportShade::Mid;
  WriteReportTableRow(report,
                      {WideKeyCell(u"BRE", breed.AFID_BRE, shaded), Body(108, "81.0pt", kBB2, mid, {Stored(specieName)}),
                       Body(186, "139.5pt", kBB2, mid, {Stored(FieldText(breed.NAME))}),
                       Body(554, "415pt", kBB2, mid, {OrEmpty(FieldText(breed.DESCRIPTION))})},
                      shaded);
}

void WriteBreedGestationTableHeader(ReportWriter& report) {
  const char* spanning = "rowspan=2 valign=bottom";
  std::vector<ReportHeaderCell> first{
      Head(67, ".7in", kHS1, ReportHeaderText(kTextID), spanning),
      Head(108, "81.0pt", kHS2, ReportHeaderText(kTextSpecie), spanning),
      Head(186, "139.5pt", kHS2, ReportHeaderText(kTextName), spanning),
      Head(90, "1.75in", kHB3, ReportHeaderText(kTextGestation), "colspan=3 valign=top", true, ReportPara::Group),
      Head(90, "1.75in", kHB3, ReportHeaderText(kTextHeatCycle), "colspan=3 valign=top", true, ReportPara::Group)};
  const std::array<TextId, 5> days = {
      kTextRem1Days, kTextRem2Days, kTextRem3Days,
      kTextRem4Days, kTextRem5Days};
  // Unlike the species table, a breed's reminders show only a day count and no label, so each
  // takes a single column that spans both header rows.
  for (const TextId day : days)
    first.push_back(Head(108, "81.0pt", kHS2, ReportHeaderText(day), spanning));
  std::vector<ReportHeaderCell> second;
  AppendMinAvgMax(second);
  AppendMinAvgMax(second);
  WriteReportTableHeader(report, true, {first, second});
}

void WriteBreedGestationTableRow(ReportWriter& report, const QString& specieName, const BreedRecord& breed,
                                 bool shaded) {
  const auto mid = ReportShade::Mid;
  // As in the species gestation table, the key is written without an anchor because the general
  // breed table holds it. The style width still follows the shading, as in WideKeyCell.
  std::vector<ReportBodyCell> cells{
      Body(67, shaded ? ".7in" : "49.9pt", kBB1, mid, {QString::number(breed.AFID_BRE)}),
      Body(108, "81.0pt", kBB2, mid, {Stored(specieName)}),
      Body(186, "139.5pt", kBB2, mid, {Stored(FieldText(breed.NAME))})};
  AppendTriple(cells, breed.GESTATION);
  AppendTriple(cells, breed.HEAT);
  for (int16_t days : {breed.BRDREM1D, breed.BRDREM2D, breed.BRDREM3D, breed.BRDREM4D, breed.BRDREM5D})
    cells.push_back(Body(108, "81.0pt", kBB2, mid, {ReminderDays(days, 9)}));
  WriteReportTableRow(report, cells, shaded);
}

void WriteLocationTableHeader(ReportWriter& report) {
  WriteReportTableHeader(report, true,
                         {{Head(67, "50.0pt", kHS1, ReportHeaderText(kTextID), "valign=top"),
                           Head(229, "171.4pt", kHS2, ReportHeaderText(kTextName), "valign=top"),
                           Head(72, ".75 in", kHS2, ReportHeaderText(kTextOffSite), "valign=top"),
                           Head(271, "203.4pt", kHS2, ReportHeaderText(kTextDescription), "valign=top")}});
}

// Only bit 0x1 of the flags decides the off-site column; other bits have no effect on the row.
void WriteLocationTableRow(ReportWriter& report, const LocationRecord& location, bool shaded) {
  const auto end = ReportShade::End;
  WriteReportTableRow(report,
                      {Body(67, "50.0pt", kBB1, end, ReportAnchorKeyLines(u"LOC", location.AFID_LOC)),
                       Body(229, "171.4pt", kBB2, end, {Stored(FieldText(location.NAME))}),
                       Body(72, ".75in", kBB2, end, {ReportYesNo(location.FLAGS & 0x1)}),
                       Body(271, "203.4pt", kBB2, end, {OrEmpty(FieldText(location.DESCRIPTION))})},
                      shaded);
}

void WriteFinAccountTableHeader(ReportWriter& report) {
  const char* attributes = "rowspan=1 valign=bottom";
  WriteReportTableHeader(report, true,
                         {{Head(67, ".7in", kHS1, ReportHeaderText(kTextID), attributes),
                           Head(90, "90.0pt", kHS2, ReportHeaderText(kTextName), attributes),
                           Head(90, "90.0pt", kHS2, ReportHeaderText(kTextNumber), attributes),
                           Head(108, "81.0pt", kHS2, ReportHeaderText(kTextType), attributes),
                           Head(108, "81.0pt", kHS2, ReportHeaderText(kTextStartingBalance), attributes),
                           Head(554, "415pt", kHS2, ReportHeaderText(kTextDescription), attributes)}});
}

void WriteFinAccountTableRow(ReportWriter& report, const FinAccountRecord& account, bool shaded) {
  // Types 2, 3 and 4 have their own names. Every other value, including 0, is shown as cash.
  const QString type = account.TYPE == 2   ? Text(kTextChecking)
                       : account.TYPE == 3 ? Text(kTextSavings)
                       : account.TYPE == 4 ? Text(kTextCreditDebit)
                                           : Text(kTextCash);
  QString balance;
  // A starting balance is printed only when option bit 0x1 is set, the account names a currency
  // and the amount isn't 0. Otherwise the text stays empty, so a balance of exactly 0 looks the
  // same as none. The currency is read only once these tests pass, which avoids a lookup with key
  // 0.
  if ((account.OPTIONS & 0x1) && account.AFID_CUR != 0 && account.BALANCE != 0) {
    const CurrencyRecord& currency = report.Read(account.AFID_CUR, ReadCurrency);
    // An overdrawn starting balance keeps its sign.
    balance = FormatAccountBalance(account.BALANCE, FieldText(currency.CODE).trimmed());
  }
  const auto mid = ReportShade::Mid;
  WriteReportTableRow(report,
                      {WideKeyCell(u"FNA", account.AFID_FNA, shaded),
                       Body(90, "90.0pt", kBB2, mid, {Stored(FieldText(account.NAME))}),
                       Body(90, "90.0pt", kBB2, mid, {Stored(FieldText(account.NUMBER))}),
                       Body(108, "81.0pt", kBB2, mid, {ReportText(type)}),
                       Body(108, "81.0pt", kBB2, mid, {OrEmpty(balance)}, ReportPara::Right),
                       Body(554, "415pt", kBB2, mid, {OrEmpty(FieldText(account.COMMENTS))})},
                      shaded);
}

void WriteFinCategoryTableHeader(ReportWriter& report) {
  const char* attributes = "rowspan=1 valign=bottom";
  WriteReportTableHeader(
      report, true,
      {{Head(67, ".7in", kHS1, ReportHeaderText(kTextID), attributes),
        Head(90, "90.0pt", kHS2, ReportHeaderText(kTextName), attributes),
        Head(108, "81.0pt", kHS2, ReportHeaderText(kTextType), attributes),
        Head(30, "30.0pt", kHS1, ReportText(Text(kTextTaxes).left(1000) + u'?'), attributes),
        Head(554, "415pt", kHS2, ReportHeaderText(kTextDescription), attributes)}});
}

// Type 2 is income and any other value counts as expense. Bit 0x1 of the options answers the taxes
// question in the header.
void WriteFinCategoryTableRow(ReportWriter& report, const FinCategoryRecord& category, bool shaded) {
  const auto mid = ReportShade::Mid;
  WriteReportTableRow(
      report,
      {WideKeyCell(u"FNC", category.AFID_FNC, shaded), Body(90, "90.0pt", kBB2, mid, {Stored(FieldText(category.NAME))}),
       Body(108, "81.0pt", kBB2, mid,
            {ReportText(category.TYPE == 2 ? Text(kTextIncome) : Text(kTextExpense))}),
       Body(30, "30.0pt", kBB1, mid, {ReportYesNo(category.OPTIONS & 0x1)}),
       Body(554, "415pt", kBB2, mid, {OrEmpty(FieldText(category.DESCRIPTION))})},
      shaded);
}

void WriteCurrencyTableHeader(ReportWriter& report) {
  const char* attributes = "rowspan=1 valign=bottom";
  WriteReportTableHeader(
      report, true,
      {{Head(67, ".7in", kHS1, ReportHeaderText(kTextID), attributes),
        Head(30, "30.0pt", kHS2, ReportHeaderText(kTextCode), attributes),
        Head(30, "30.0pt", kHS1, ReportHeaderText(kTextSymbol), attributes),
        Head(30, "30.0pt", kHS1, ReportText(Text(kTextTrails).left(1000) + u'?'), attributes),
        Head(108, "81.0pt", kHS2, ReportHeaderText(kTextExchangeRate), attributes),
        Head(108, "81.0pt", kHS2, ReportHeaderText(kTextExchangeDate), attributes),
        Head(554, "415pt", kHS2, ReportHeaderText(kTextDescription), attributes)}});
}

void WriteCurrencyTableRow(ReportWriter& report, const QString& defaultCode, const CurrencyRecord& currency,
                           bool shaded) {
  const QString code = FieldText(currency.CODE);
  // The default currency is recognised by its code, not its key, and case doesn't matter: "usd"
  // matches "USD".
  const bool isDefault = EqualsIgnoringCase(code.toStdU16String(), defaultCode.toStdU16String());
  const auto mid = ReportShade::Mid;
  ReportBodyCell rate = Body(108, "81.0pt", kBB2, mid, {});
  ReportBodyCell date = Body(108, "81.0pt", kBB2, mid, {});
  // For the default currency the stored rate and date are ignored: the rate cell says it is the
  // default and the date cell stays empty. For the others the rate is aligned right as a number,
  // and the date goes through the report's own date format. Both branches must fill both cells,
  // which start with no lines at all.
  if (isDefault) {
    rate.value = QStringList{ReportText(Text(kTextDefault))};
    date.value = QStringList{QString::fromUtf16(kEmptyCell)};
  } else {
    rate.value = QStringList{OrEmpty(FormatExchangeRate(currency.XRATE))};
    rate.para = ReportPara::Right;
    date.value = QStringList{OrEmpty(report.TableDate(currency.XDATE).left(255))};
  }
  WriteReportTableRow(report,
                      {WideKeyCell(u"CUR", currency.AFID_CUR, shaded), Body(30, "30.0pt", kBB2, mid, {Stored(code)}),
                       Body(30, "30.0pt", kBB1, mid, {OrEmpty(FieldText(currency.SYMBOL))}),
                       Body(30, "30.0pt", kBB1, mid, {ReportYesNo(currency.OPTIONS & 0x1)}), rate, date,
                       Body(554, "415pt", kBB2, mid, {OrEmpty(FieldText(currency.DESCRIPTION))})},
                      shaded);
}
