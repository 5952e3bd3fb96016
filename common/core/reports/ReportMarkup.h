// The text pieces of an HTML report that need no database: record texts made safe for
// the page, the report file's name, the "Created" line, and the cells of the report's
// tables (header cells, body cells in plain and shaded rows).
#pragma once

#include "core/reports/ListExportWriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// A record's text as page text: "&", "<", ">" and '"' become entities, so a name shows
// as it was typed and never acts as markup, and a right-to-left name or date keeps its
// order among the page's words (PageText). Every record text passes here once, where it
// is written.
inline QString ReportText(const QString& text) { return PageText(text, true); }

// The longest report file name and path, in bytes of the file system's encoding.
inline constexpr int kReportNameBytes = 255;
int ReportPathBytesLimit();

// A part of a report file name: blanks, "/" and control characters become "_", so the
// farm's name or a title cannot leave the Reports folder or break the name; so do the
// characters other systems refuse in a name (< > : " \ | ? *), so a mailed report can
// be saved anywhere.
QString ReportFileNamePart(const QString& text);

// "ACRF_<farm>_<title>_YYYYMMDD_HHMMSS.htm" in `reportsFolder` (which ends with "/").
// A title too long for the name (kReportNameBytes) or the path (ReportPathBytesLimit)
// is shortened, never split inside a character; the path is empty only when the folder
// leaves no room for the name without its title.
QString ReportFilePath(const QString& reportsFolder, const QString& farmName, const QString& title,
                       const QDateTime& started);

// "Created 03 March 2011 at 02:05pm by Acrefield Manager" in the user's language: hours
// after noon count from 1 again, noon is 12pm and the first hour of the day 00am.
QString ReportCreatedLine(const QDateTime& started);
// The creation texts of the language in effect ("Created", "at", "am", "pm", the months).
ExportCreationTexts TranslatedCreationTexts();

// The borders of the report tables' cells.
namespace report_border {
inline constexpr char16_t kHB1[] = u"border:solid #4F81BD 1.0pt";
inline constexpr char16_t kHB2[] = u"border:solid #4F81BD 1.0pt;border-left:none";
inline constexpr char16_t kHB3[] =
    u"border-top:solid #4F81BD 1.0pt;border-left:none;border-bottom:solid #4F81BD 1.0pt;border-right:solid #4F81BD "
    u"1.0pt";
inline constexpr char16_t kHS1[] = u"border:solid #4F81BD 1.0pt;border-bottom:solid #4F81BD 2.25pt";
inline constexpr char16_t kHS2[] =
    u"border-top:solid #4F81BD 1.0pt;border-left:none;border-bottom:solid #4F81BD 2.25pt;border-right:solid #4F81BD "
    u"1.0pt";
inline constexpr char16_t kBB1[] = u"border:solid #4F81BD 1.0pt;border-top:none";
inline constexpr char16_t kBB2[] =
    u"border-top:none;border-left:none;border-bottom:solid #4F81BD 1.0pt;border-right:solid #4F81BD 1.0pt";
}  // namespace report_border

// The paragraph of a cell: plain, aligned, or the centred paragraph of a group heading
// that spans columns.
enum class ReportPara { Plain, Left, Center, Right, Group };

// Where a shaded body cell carries its background: before the padding or at the end.
enum class ReportShade { Mid, End };

// "&nbsp" (no semicolon): what an empty cell of most columns shows.
inline constexpr char16_t kEmptyCell[] = u"&nbsp";

struct ReportHeaderCell {
  int width = 0;        // the width attribute
  QString css;          // the style's width, as written (".7in", "81.0pt")
  const char16_t* border = report_border::kHB1;
  QString text;         // markup: a translated text passes through ReportText first
  ReportPara para = ReportPara::Plain;
  QString attributes = QStringLiteral("valign=bottom");  // spans and vertical alignment
  bool height = true;   // the style ends with ";height:10.65pt"
};

struct ReportBodyCell {
  int width = 0;
  QString css;
  const char16_t* border = report_border::kBB1;
  ReportShade shade = ReportShade::End;
  ReportPara para = ReportPara::Plain;
  QStringList value;    // the value's lines, markup
  QString attributes = QStringLiteral("valign=top");
};

// The seven lines of a header cell and the five (or more, for a multi-line value) of a
// body cell; `shaded` gives the body cell its background.
QStringList ReportHeaderCellLines(const ReportHeaderCell& cell);
QStringList ReportBodyCellLines(const ReportBodyCell& cell, bool shaded);

// The value line of a text: the text made safe, or "&nbsp" when it is empty and
// `emptyCell` is set (columns that show nothing for an empty value keep an empty line).
QString ReportCellText(const QString& text, bool emptyCell = true);
// The three lines of a link around a value that is already markup.
QStringList ReportLinkLines(const char16_t* prefix, int key, const QString& valueMarkup);
// The three lines of an anchor and its key, the key cell of a reference list.
QStringList ReportAnchorKeyLines(const char16_t* prefix, int key);
