/*
 * Writes one animal's pedigree as a bracket-shaped HTML table, with the sire's and dam's lines
 * below each other. WritePedigreeReport hands WriteReportPage a body callback that first fills the
 * pedigree slots for the animal, then walks the fixed layout in kRows. For each layout cell it
 * picks the ancestor's slot by relation, settles the name, and lets CellLines build the markup.
 * The order of cells in kRows is the order of the HTML, so the table's shape rests on that layout
 * agreeing with the row spans in CellLines.
 */
#include "db/reports/PedigreeReport.h"

#include "db/animals/PedigreeSlots.h"
#include "db/reports/ReportWriter.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

#include <memory>

namespace {

// Ends with the ">" that closes the opening td tag, so it has to come last in the tag, after the
// width and rowspan attributes.
constexpr char16_t kCellStyle[] = u"style='width:159.6pt;border:solid black 1.0pt;padding:0in 5.4pt 0in 5.4pt'>";

enum class Generation { Parent, Grandparent, GreatGrandparent };

struct Cell {
  Generation generation;
  TextId label;
  int32_t relation;
};

// The eight rows of the bracket: a parent spans four rows, a grandparent two.
const std::vector<std::vector<Cell>> kRows = {
    {{Generation::Parent, kTextSire, kPedigreeSire},
     {Generation::Grandparent, kTextGrandSire, kPedigreeSireSire},
     {Generation::GreatGrandparent, kTextGGSire, kPedigreeSireSireSire}},
    {{Generation::GreatGrandparent, kTextGGDam, kPedigreeSireSireDam}},
    {{Generation::Grandparent, kTextGrandDam, kPedigreeSireDam},
     {Generation::GreatGrandparent, kTextGGSire, kPedigreeSireDamSire}},
    {{Generation::GreatGrandparent, kTextGGDam, kPedigreeSireDamDam}},
    {{Generation::Parent, kTextDam, kPedigreeDam},
     {Generation::Grandparent, kTextGrandSire, kPedigreeDamSire},
     {Generation::GreatGrandparent, kTextGGSire, kPedigreeDamSireSire}},
    {{Generation::GreatGrandparent, kTextGGDam, kPedigreeDamSireDam}},
    {{Generation::Grandparent, kTextGrandDam, kPedigreeDamDam},
     {Generation::GreatGrandparent, kTextGGSire, kPedigreeDamDamSire}},
    {{Generation::GreatGrandparent, kTextGGDam, kPedigreeDamDamDam}},
};

// The blank paragraphs push the label and name towards the middle of a spanning cell: three before
// them for a parent (four rows), one before and one after for a grandparent (two rows), none for a
// great-grandparent.
QStringList CellLines(const Cell& cell, const QString& name) {
  const QString style = QString::fromUtf16(kCellStyle);
  const QString spacer = QStringLiteral("<p align=center>&nbsp;</p>");
  const QStringList label = {QStringLiteral("<p align=center><i><span style='font-size:10.0pt'>"),
                             ReportText(Text(cell.label).left(255)),
                             QStringLiteral("</span></i></p>")};
  const QStringList shown = {QStringLiteral("<p align=center><b>"), ReportText(name), QStringLiteral("</b></p>")};
  QStringList lines;
  switch (cell.generation) {
    case Generation::Parent:
      lines << QStringLiteral("<td width=213 rowspan=4 valign=top ") + style << spacer << spacer << spacer << label
            << shown;
      break;
    case Generation::Grandparent:
      lines << QStringLiteral("<td width=213 rowspan=2 valign=top ") + style << spacer << label << shown << spacer;
      break;
    case Generation::GreatGrandparent:
      lines << QStringLiteral("<td width=213 valign=top ") + style << label << shown;
      break;
  }
  lines << QStringLiteral("</td>");
  return lines;
}

}  // namespace

ReportResult WritePedigreeReport(DbHandle database, const PedigreeReportRequest& request) {
  ReportOptions options;
  options.Kind = kReportPedigree;
  options.Output = request.output;
  const auto body = [&](ReportWriter& report) {
    auto pedigree = std::make_unique<Pedigree>();
    FillPedigreeSlots(database, kPedigreeAnimal, request.animal, *pedigree);
    const QString unknown = QStringLiteral("<%1>").arg(Text(kTextUnknown)).left(255);
    report.WriteLine(QStringLiteral("<table border=1>"));
    // Rows differ in length because spanning cells from earlier rows still fill the left columns.
    // The second row holds one cell only: the sire and his sire reach down into it.
    for (const std::vector<Cell>& row : kRows) {
      report.WriteLine(QStringLiteral("<tr style='height:27.0pt'>"));
      for (const Cell& cell : row) {
        const AnimalRecord& ancestor = pedigree->slots[PedigreeSlotOf(cell.relation)];
        // A slot whose record has key 0 holds no ancestor and gets the unknown text in angle
        // brackets.
        const QString name = ancestor.AFID_ANI ? FieldText(ancestor.NAME).trimmed().left(255) : unknown;
        report.WriteLines(CellLines(cell, name));
      }
      report.WriteLine(QStringLiteral("</tr>"));
    }
    report.WriteLine(QStringLiteral("</table>"));
    return true;
  };
  ReportPage page{request.farmName, request.reportsFolder, request.title, request.started, false};
  return WriteReportPage(database, page, options, {}, body);
}
