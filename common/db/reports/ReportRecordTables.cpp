// The summary table and the tables of an animal's milking, egg and financial records.
#include "db/reports/ReportFieldBlocks.h"
#include "db/reports/ReportTables.h"

#include "db/animals/AnimalLists.h"
#include "db/production/ProductionRecords.h"

#include "core/quantities/EggSizes.h"
#include "core/quantities/Hundredths.h"
#include "core/finance/MoneyText.h"
#include "core/quantities/QuantityText.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

namespace {

using namespace report_border;

// Length, in UTF-16 units with the terminator, of the buffers the cream, quantity and weight
// formatters fill; an egg size text is cut to one less, 255.
constexpr int kRecordValueCapacity = 256;

// `width` and `css` give one column's width twice, in pixels and as style text, so they change
// together: 139.5pt at 72 points and 96 pixels an inch is 186. Of the tables here only the summary
// turns `height` off.
ReportHeaderCell Head(int width, const char* css, const char16_t* border, TextId title, bool height = true) {
  ReportHeaderCell cell;
  cell.width = width;
  cell.css = QString::fromLatin1(css);
  cell.border = border;
  cell.text = ReportHeaderText(title);
  cell.height = height;
  return cell;
}

// A value is a list of lines, so a link can take several. `shade` stays at End unless given; here
// only the summary row asks for Mid, for every cell but its last.
ReportBodyCell Body(int width, const char* css, const char16_t* border, const QStringList& value,
                    ReportShade shade = ReportShade::End) {
  ReportBodyCell cell;
  cell.width = width;
  cell.css = QString::fromLatin1(css);
  cell.border = border;
  cell.value = value;
  cell.shade = shade;
  return cell;
}

// Key 0 means no location: it gives an empty text without a read.
QString LocationName(ReportWriter& report, RecordId key) {
  if (!key) return {};
  return TrimmedText(u'B', FieldText(report.Read(key, ReadLocation).NAME)).left(255);
}

QString TrimmedValue(const QString& text) { return TrimmedText(u'B', text); }

}  // namespace

// The cut to 1000 characters comes before ReportText, so it counts the characters of the text
// itself and not those ReportText may add to make it safe.
QString ReportHeaderText(int number, const char16_t* defaultText) {
  return ReportText(Text(number, defaultText).left(1000));
}

// Each inner list becomes one header row. The table is left open, so its rows must follow before
// anything else is written.
void WriteReportTableHeader(ReportWriter& report, bool spacer, const std::vector<std::vector<ReportHeaderCell>>& rows) {
  if (spacer) report.WriteLine(QStringLiteral("&nbsp;"));
  report.WriteLine(QStringLiteral("<table border=1 cellspacing=2>"));
  for (const auto& row : rows) {
    report.WriteLine(QStringLiteral("<tr>"));
    for (const ReportHeaderCell& cell : row) report.WriteLines(ReportHeaderCellLines(cell));
    report.WriteLine(QStringLiteral("</tr>"));
  }
}

// The one `shaded` goes to every cell, while each cell brings its own `shade`. Nothing checks the
// number of cells, so a row must list its columns in the order of its header.
void WriteReportTableRow(ReportWriter& report, const std::vector<ReportBodyCell>& cells, bool shaded) {
  report.WriteLine(QStringLiteral("<tr>"));
  for (const ReportBodyCell& cell : cells) report.WriteLines(ReportBodyCellLines(cell, shaded));
  report.WriteLine(QStringLiteral("</tr>"));
}

void WriteSummaryTableHeader(ReportWriter& report) {
  // Built apart because Head has no parameter for extra attributes.
  ReportHeaderCell userRef = Head(331, "3.45in", kHS2, kTextUserRef, false);
  userRef.attributes = QStringLiteral("valign=bottom top");
  WriteReportTableHeader(report, false,
                         {{Head(67, ".7in", kHS1, kTextID, false), Head(186, "139.5pt", kHS2, kTextName, false),
                           Head(108, "81.0pt", kHS2, kTextSpecie, false),
                           Head(186, "139.5pt", kHS2, kTextBreed, false),
                           Head(108, "81.0pt", kHS2, kTextGender, false),
                           Head(67, ".7in", kHS1, kTextActive, false), userRef}});
}

void WriteSummaryTableRow(ReportWriter& report, const AnimalRecord& animal, bool link, bool shaded) {
  // Made safe once here, as both the link and the plain cell below use it; species and breed go
  // through ReportCellText at their cells instead.
  const QString name = ReportText(FieldText(animal.NAME));
  const QString specie = TrimmedValue(FieldText(report.Read(animal.AFID_SPE, ReadSpecie).NAME));
  const QString breed = TrimmedValue(FieldText(report.Read(animal.AFID_BRE, ReadBreed).NAME));
  const auto mid = ReportShade::Mid;
  // The Active cell tests the kAnimalActive bit of FLAGS, and the gender text takes GENDER
  // together with FLAGS.
  WriteReportTableRow(
      report,
      {Body(67, shaded ? ".7in" : "49.9pt", kBB1, {QString::number(animal.AFID_ANI)}, mid),
       Body(186, "139.5pt", kBB2, link ? ReportLinkLines(u"ANI", animal.AFID_ANI, name) : QStringList{name}, mid),
       Body(108, "81.0pt", kBB2, {ReportCellText(specie)}, mid), Body(186, "139.5pt", kBB2, {ReportCellText(breed)}, mid),
       Body(108, "81.0pt", kBB2, {ReportText(ReportGenderText(animal.GENDER, animal.FLAGS))}, mid),
       Body(67, ".7in", kBB2, {ReportText(animal.FLAGS & kAnimalActive ? Text(kTextYes) : Text(kTextNo))}, mid),
       Body(331, "3.45in", kBB2, {ReportCellText(FieldText(animal.USERREF))})},
      shaded);
}

void WriteMilkingTableHeader(ReportWriter& report) {
  ReportHeaderCell cream = Head(28, ".58in", kHB3, kTextCream);
  // Added after ReportHeaderText has looked up and cut the word, so the sign cannot be lost to the
  // cut.
  cream.text += QStringLiteral(" %");
  WriteReportTableHeader(report, true,
                         {{Head(44, "33.4pt", kHB1, kTextID), Head(84, "63.3pt", kHB2, kTextDate),
                           Head(44, "33.4pt", kHB1, kTextTime), Head(84, "63.3pt", kHB2, kTextLocation),
                           Head(42, ".87in", kHB3, kTextHow), cream, Head(57, "42.5pt", kHB1, kTextQuantity),
                           Head(150, "112.5pt", kHB2, kTextComment)}});
}

void WriteMilkingTableRow(ReportWriter& report, const MilkingRecord& milking, bool shaded) {
  // HOW is 1 for hand and 2 for machine; 0 and every other value read as unspecified.
  const QString how = milking.HOW == 1   ? Text(kTextHand)
                      : milking.HOW == 2 ? Text(kTextMachine)
                                         : Text(kTextUnspecified);
  // Zero-filled, so fromUtf16 finds a terminator and gives an empty text even if the formatter
  // writes nothing.
  char16_t cream[kRecordValueCapacity] = {};
  FormatHundredths(static_cast<uint16_t>(milking.CREAM), cream, kRecordValueCapacity, 0);
  char16_t quantity[kRecordValueCapacity] = {};
  FormatQuantity(static_cast<uint32_t>(milking.QUANTITY), quantity, kRecordValueCapacity, 0);
  WriteReportTableRow(report,
                      {Body(44, "33.4pt", kBB1, {QString::number(milking.AFID_MLK)}),
                       Body(84, "63.3pt", kBB2, {ReportCellText(report.TableDate(milking.DATE).left(255), false)}),
                       Body(44, "33.4pt", kBB1, {ReportCellText(FormatTime(milking.TIME).left(255), false)}),
                       Body(84, "63.3pt", kBB2, {ReportCellText(LocationName(report, milking.AFID_LOC))}),
                       Body(42, "32.0pt", kBB2, {ReportText(how)}),
                       Body(28, "21.0pt", kBB2, {ReportCellText(QString::fromUtf16(cream))}),
                       Body(57, "42.5pt", kBB1, {ReportCellText(QString::fromUtf16(quantity))}),
                       Body(150, "112.5pt", kBB2, {ReportCellText(FieldText(milking.COMMENT))})},
                      shaded);
}

void WriteEggTableHeader(ReportWriter& report) {
  ReportHeaderCell count = Head(28, "21.0pt", kHB1, {0, u"#"});
  // Replaces the title Head looked up, so the column is headed by the bare sign in every language.
  count.text = QStringLiteral("#");
  count.para = ReportPara::Center;
  WriteReportTableHeader(report, true,
                         {{Head(44, "33.4pt", kHB1, kTextID), Head(84, "63.3pt", kHB2, kTextDate),
                           Head(44, "33.4pt", kHB1, kTextTime), count, Head(150, "112.5pt", kHB2, kTextSize),
                           Head(67, ".7in", kHB1, kTextWeight), Head(42, ".87in", kHB3, kTextColor),
                           Head(108, "81pt", kHB2, kTextLocation), Head(300, "225.0pt", kHB2, kTextComment)}});
}

void WriteEggTableRow(ReportWriter& report, const EggSettings& settings, const EggRecord& egg, bool shaded) {
  QString size;
  // SIZE 0 leaves the text empty instead of naming a class.
  if (egg.SIZE != 0) {
    // The wording follows the farm's settings for scheme, unit and weight, so the same SIZE can
    // read differently once they change. Only `grams` equal to 1 passes 1; every other value
    // passes 0.
    size = EggSizeClassText(settings.scheme, settings.grams == 1 ? 1 : 0, settings.includeWeight, egg.SIZE, 1)
               .left(kRecordValueCapacity - 1);
  }
  char16_t weight[kRecordValueCapacity] = {};
  FormatDecimalWeight(static_cast<uint32_t>(egg.WEIGHT), weight, kRecordValueCapacity, 0);
  // The figure comes from EggCount and not straight from a field of the record. It is aligned to
  // the right afterwards because Body has no parameter for alignment.
  ReportBodyCell count = Body(28, "21.0pt", kBB1, {QString::number(EggCount(egg))});
  count.para = ReportPara::Right;
  WriteReportTableRow(report,
                      {Body(44, "33.4pt", kBB1, {QString::number(egg.AFID_EGG)}),
                       Body(84, "63.3pt", kBB2, {ReportCellText(report.TableDate(egg.DATE).left(255), false)}),
                       Body(44, "33.4pt", kBB1, {ReportCellText(FormatTime(egg.TIME).left(255), false)}), count,
                       Body(150, "112.5pt", kBB2, {ReportCellText(size)}),
                       Body(67, ".7in", kBB1, {ReportCellText(QString::fromUtf16(weight))}),
                       Body(42, "32.0pt", kBB2, {ReportCellText(FieldText(egg.COLOR))}),
                       Body(108, "81pt", kBB2, {ReportCellText(LocationName(report, egg.AFID_LOC))}),
                       Body(300, "225.0pt", kBB2, {ReportCellText(FieldText(egg.COMMENT))})},
                      shaded);
}

void WriteFinancialTableHeader(ReportWriter& report) {
  ReportHeaderCell payee = Head(150, "112.5pt", kHB2, kTextPayee);
  // Replaces the single title Head put in with both words and a slash, as one column serves income
  // and expenses alike.
  payee.text = ReportText(Text(kTextPayee) + u'/' + Text(kTextPayer)).left(1000);
  WriteReportTableHeader(report, true,
                         {{Head(44, "33.4pt", kHB1, kTextID), Head(150, "112.5pt", kHB2, kTextAccount),
                           Head(150, "112.5pt", kHB2, kTextCategory), Head(28, "21.0pt", kHB1, kTextType),
                           Head(28, "21.0pt", kHB1, kTextNumber), Head(84, "63.3pt", kHB2, kTextDate),
                           Head(67, ".7in", kHB1, kTextAmount), payee, Head(300, "225.0pt", kHB2, kTextMemo)}});
}

void WriteFinancialTableRow(ReportWriter& report, const FinTransactionRecord& record, const QString& accountName,
                            const QString& categoryName, bool shaded) {
  QString amount;
  // A zero amount leaves the cell's text empty and needs no currency read.
  if (record.AMOUNT != 0) {
    // The currency is the transaction's own, so rows of one table may show different symbols.
    const CurrencyRecord& currency = report.Read(record.AFID_CUR, ReadCurrency);
    // A refund or correction entered as a negative amount keeps its sign.
    amount = FormatMoneyAmount(record.AMOUNT, TrimmedValue(FieldText(currency.SYMBOL)), currency.OPTIONS & 0x1);
  }
  // Only TYPE 2 is income; every other value, 0 included, reads as an expense.
  const QString type = record.TYPE == 2 ? Text(kTextIncome) : Text(kTextExpense);
  // Account and category link by their own keys, under the prefixes FNA and FNC. Their names come
  // from the caller, so this row reads no record but the currency.
  WriteReportTableRow(
      report,
      {Body(44, "33.4pt", kBB1, {QString::number(record.AFID_FIN)}),
       Body(150, "112.5pt", kBB2, ReportLinkLines(u"FNA", record.AFID_FNA, ReportCellText(accountName))),
       Body(150, "112.5pt", kBB2, ReportLinkLines(u"FNC", record.AFID_FNC, ReportCellText(categoryName))),
       Body(28, "21.0pt", kBB1, {ReportText(type)}), Body(28, "21.0pt", kBB1, {ReportCellText(FieldText(record.NUMBER))}),
       Body(84, "63.3pt", kBB2, {ReportCellText(report.TableDate(record.DATE).left(255), false)}),
       Body(67, ".7in", kBB1, {ReportCellText(amount.left(255))}),
       Body(150, "112.5pt", kBB2, {ReportCellText(FieldText(record.PAYEE))}),
       Body(300, "225.0pt", kBB2, {ReportCellText(FieldText(record.MEMO))})},
      shaded);
}
