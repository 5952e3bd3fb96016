/*
 * Writes a list as an XML spreadsheet, an HTML page, or text separated by tabs or commas.
 * WriteListExport looks up the file type, writes a byte order mark if the type is UTF-16, and
 * hands a line writer to the function for that form. Each form writes the titles of the visible
 * columns and then takes the rows one at a time. A cell is cut to length, has its minus put right
 * in the spreadsheet and text forms, is escaped or quoted, and is encoded last, as part of its
 * line.
 */
#include "core/reports/ListExportWriter.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextDirection.h"
#include "core/texts/TextNumber.h"
#include "core/texts/TextTable.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr int kMaxWindowWidth = 14000;

const QString kTab1 = QStringLiteral("\t");
const QString kTab2 = QStringLiteral("\t\t");
const QString kTab4 = QStringLiteral("\t\t\t\t");
const QString kTab5 = QStringLiteral("\t\t\t\t\t");
const QString kTab6 = QStringLiteral("\t\t\t\t\t\t");

// The pointers lead into table.columns itself, because CellOf works out a column's index from its
// address. The table's columns must therefore stay in place while the result is in use. A width of
// 0 or less hides a column.
std::vector<const ExportColumn*> VisibleColumns(const ExportTable& table) {
  std::vector<const ExportColumn*> visible;
  for (const ExportColumn& column : table.columns)
    if (column.width > 0) visible.push_back(&column);
  return visible;
}

QString CellOf(const ExportTable& table, const QStringList& row, const ExportColumn* column) {
  // The index counts hidden columns too, as the rows hold texts for them: with the second of three
  // columns hidden, the third still reads row[2]. A pointer to a copy of the column would give a
  // meaningless index. A row shorter than the columns gives empty cells.
  const auto index = static_cast<qsizetype>(column - table.columns.data());
  return index < row.size() ? LeftWhole(row[index], kExportCellChars) : QString();
}

// Calls `take` with the number and texts of each row in turn; streamed rows are asked
// for one at a time and none is kept.
template <class Take>
void ForEachExportRow(const ExportTable& table, Take take) {
  // When rowAt is set it wins: streamedRows gives the count and table.rows is not looked at.
  if (table.rowAt) {
    for (size_t r = 0; r < table.streamedRows; ++r) take(r, table.rowAt(r));
    return;
  }
  for (size_t r = 0; r < table.rows.size(); ++r) take(r, table.rows[r]);
}

QString TitleOf(const ExportColumn* column) { return LeftWhole(column->title, kExportTitleChars); }

bool IsMinus(QChar c) { return c == u'-' || c == u'\u2212'; }

// A mark a region writes between the digits of a number: its decimal or group mark.
bool IsNumberMark(QChar c) {
  switch (c.unicode()) {
    case u'.': case u',': case u'\u066B': case u'\u066C': case u'\'': case u'\u2019': case u'\u2E41': return true;
    // Some regions group digits with a no-break space, which isSpace covers along with the plain
    // blank.
    default: return c.isSpace();
  }
}

// Whether `text` (ASCII digits) is a negative number as a list shows an amount: a minus,
// digits with the region's marks between them, and at most a currency's symbol or code
// (four characters and a blank) either before or after it.
bool IsNegativeAmount(QStringView text) {
  constexpr qsizetype kLongestAffix = 5;
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  // A piece beside the number may be empty, but it may hold no digit and no second minus, so
  // "-5-3" and "-5 x2" are refused.
  const auto affix = [&](QStringView piece) {
    return piece.size() <= kLongestAffix &&
           std::none_of(piece.begin(), piece.end(), [&](QChar c) { return isDigit(c) || IsMinus(c); });
  };
  qsizetype i = 0;
  while (i < text.size() && !isDigit(text[i]) && !IsMinus(text[i])) ++i;
  const qsizetype prefix = i;
  // The scan above stops at the first digit or minus. If that is a digit, or the text has ended,
  // no minus stands before the number and the text is not a negative amount: "5-" fails here.
  if (!affix(text.first(prefix)) || i >= text.size() || !IsMinus(text[i])) return false;
  ++i;
  if (i >= text.size() || !isDigit(text[i])) return false;
  // A mark belongs to the number only when a digit follows it directly. "-1 234,50" is taken
  // whole, while "-5 EUR" stops at the blank and leaves " EUR" to be checked as the piece after
  // the number.
  while (i < text.size() && (isDigit(text[i]) || (IsNumberMark(text[i]) && i + 1 < text.size() && isDigit(text[i + 1]))))
    ++i;
  // The currency may stand on one side only: "$-5" and "-5 USD" pass, "$-5 USD" does not.
  return affix(text.sliced(i)) && (prefix == 0 || i == text.size());
}

// A cell of a spreadsheet form. A region writes the minus of an amount with direction
// marks around it, or as U+2212, for the screen; a spreadsheet of that region reads
// neither as a minus and keeps the amount as text, which its sums leave out. A negative
// amount of an amounts column (money with its symbol) is written without the marks and
// with "-"; its digits and decimal mark stay the region's. Every other cell is written
// as the list shows it: a name, tag, comment or payee that looks like a negative amount
// ("A" and U+2212 "1", a right-to-left mark and "-7") is still the user's text.
QString SpreadsheetCell(const ExportColumn* column, const QString& text) {
  // An amount already written with a plain "-" and no direction marks leaves here unchanged, so
  // only cells that need the change pay for the copy and the test.
  if (!column->amounts ||
      std::none_of(text.begin(), text.end(), [](QChar c) { return IsDirectionMark(c) || c == u'\u2212'; }))
    return text;
  QString plain = text;
  plain.removeIf(IsDirectionMark);
  // The digits are made ASCII for the test alone; `plain` keeps the region's own. When the test
  // fails the original text goes back with its direction marks, not the stripped copy.
  if (!IsNegativeAmount(AsciiDigits(plain))) return text;
  // The test lets through just one minus, so this changes the sign and nothing else.
  plain.replace(u'\u2212', u'-');
  return plain;
}

// Writes the lines of one file, all in its encoding.
class LineWriter {
 public:
  // Keeps a reference to the device, which must outlive the writer. Each call adds a line end, so
  // a caller passes one line without its own.
  LineWriter(QIODevice& file, bool unicode) : file_(file), unicode_(unicode) {}
  void operator()(const QString& line) { WriteExportText(line, file_, unicode_); }

 private:
  QIODevice& file_;
  bool unicode_;
};

// One Style element of the spreadsheet. The members that may be null each leave out one line of
// it.
struct StyleSpec {
  const char16_t* id;
  const char16_t* comment;  // nullptr: no comment line
  const char16_t* font;     // nullptr: no font line
  // nullptr: no interior line
  const char16_t* interior;
  const char16_t* alignment;
};

constexpr const char16_t* kHeaderFont = u"<Font ss:Bold=\"1\" ss:Color=\"#FFFFFF\"/>";
constexpr const char16_t* kBlueInterior = u"<Interior ss:Color=\"#0000FF\" ss:Pattern=\"Solid\"/>";
constexpr const char16_t* kWhiteFont = u"<Font ss:Color=\"#FFFFFF\"/>";
constexpr const char16_t* kRedInterior = u"<Interior ss:Color=\"#FF0000\" ss:Pattern=\"Solid\"/>";
constexpr const char16_t* kBlackFont = u"<Font ss:Color=\"#000000\"/>";
constexpr const char16_t* kYellowInterior = u"<Interior ss:Color=\"#FFFF00\" ss:Pattern=\"Solid\"/>";

// WriteXmlSpreadsheet names some of these ids as literals, the sH ones in the header cells and
// sBWC and sBWR in the columns. An id renamed here has to be renamed there too.
constexpr StyleSpec kStyles[] = {
    {u"sHL", nullptr, kHeaderFont, kBlueInterior, u"Left"},
    {u"sHC", nullptr, kHeaderFont, kBlueInterior, u"Center"},
    {u"sHR", nullptr, kHeaderFont, kBlueInterior, u"Right"},
    {u"sBWC", u"<!-- Style: Text:Black Background:White Text:Centered -->", nullptr, nullptr, u"Center"},
    {u"sBWR", u"<!-- Style: Text:Black Background:White Text:Right    -->", nullptr, nullptr, u"Right"},
    {u"sWRL", u"<!-- Style: Text:White Background:Red Text:Left       -->", kWhiteFont, kRedInterior, u"Left"},
    {u"sWRC", u"<!-- Style: Text:White Background:Red Text:Center     -->", kWhiteFont, kRedInterior, u"Center"},
    {u"sWRR", u"<!-- Style: Text:White Background:Red Text:Right      -->", kWhiteFont, kRedInterior, u"Right"},
    {u"sBYL", u"<!-- Style: Text:Black Background:Yellow Text:Left    -->", kBlackFont, kYellowInterior, u"Left"},
    {u"sBYC", u"<!-- Style: Text:Black Background:Yellow Text:Center  -->", kBlackFont, kYellowInterior, u"Center"},
    {u"sBYR", u"<!-- Style: Text:Black Background:Yellow Text:Right   -->", kBlackFont, kYellowInterior, u"Right"},
};

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

void WriteXmlSpreadsheet(LineWriter& line, const ExportTable& table, const QString& title) {
  int widthSum = 0;
  for (const ExportColumn& column : table.columns) widthSum += std::max(column.width, 0);
  // The product is taken in 64 bits so that it cannot overflow before the cap applies. Widths
  // adding up to 500 give 11000; 700 would give 15400 and is held to 14000.
  const int windowWidth = static_cast<int>(std::min<long long>(widthSum * 22LL, kMaxWindowWidth));

  line(QStringLiteral("<?xml version=\"1.0\"?>"));
  line(QStringLiteral("<?mso-application progid=\"Excel.Sheet\"?>"));
  line(QStringLiteral("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""));
  line(QStringLiteral("\t\t\t xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"));
  line(QStringLiteral("\t<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">"));
  line(QStringLiteral("<WindowWidth>%1</WindowWidth>").arg(windowWidth));
  line(QStringLiteral("  <WindowTopX>0</WindowTopX>"));
  line(QStringLiteral("  <WindowTopY>0</WindowTopY>"));
  line(QStringLiteral("</ExcelWorkbook>"));
  line(QStringLiteral("<Styles>"));
  for (const StyleSpec& style : kStyles) {
    if (style.comment) line(kTab1 + Text(style.comment));
    line(kTab1 + QStringLiteral("<Style ss:ID=\"%1\">").arg(Text(style.id)));
    if (style.font) line(kTab2 + Text(style.font));
    if (style.interior) line(kTab2 + Text(style.interior));
    line(kTab2 + QStringLiteral("<Alignment ss:Horizontal=\"%1\"/>").arg(Text(style.alignment)));
    line(kTab1 + QStringLiteral("</Style>"));
  }
  line(QStringLiteral("</Styles>"));
  // The title stands inside an attribute here, so its double quotes must be escaped as well, or
  // the first one would end the attribute.
  line(QStringLiteral("  <Worksheet ss:Name=\"%1\">").arg(EscapeExportMarkup(title, true)));
  line(kTab2 + QStringLiteral("<Table>"));

  const auto columns = VisibleColumns(table);
  for (const ExportColumn* column : columns) {
    // The multiplication comes first, so only the final fraction is lost: 100 gives 75 and 50
    // gives 37.
    const int width = column->width * 3 / 4;
    // Data cells are written without a style of their own, so a column's alignment is stated only
    // here. A left column names no style and keeps the default.
    switch (column->align) {
      case ExportAlign::Center:
        line(kTab4 + QStringLiteral("<Column ss:StyleID=\"sBWC\" ss:Width=\"%1\"/>").arg(width));
        break;
      case ExportAlign::Right:
        line(kTab4 + QStringLiteral("<Column ss:StyleID=\"sBWR\" ss:Width=\"%1\"/>").arg(width));
        break;
      case ExportAlign::Left:
        line(kTab4 + QStringLiteral("<Column ss:Width=\"%1\"/>").arg(width));
        break;
    }
  }

  // Each value is typed as String, amounts included, and escaped here, so callers pass plain text.
  // Text that is already escaped would be escaped twice.
  const auto data = [&](const QString& text) {
    line(kTab6 + QStringLiteral("<Data ss:Type=\"String\">%1</Data>").arg(EscapeExportMarkup(text)));
  };
  line(kTab4 + QStringLiteral("<Row>"));
  for (const ExportColumn* column : columns) {
    const char16_t* style = column->align == ExportAlign::Center  ? u"sHC"
                            : column->align == ExportAlign::Right ? u"sHR"
                                                                  : u"sHL";
    line(kTab5 + QStringLiteral("<Cell ss:StyleID=\"%1\">").arg(Text(style)));
    data(TitleOf(column));
    line(kTab5 + QStringLiteral("</Cell>"));
  }
  line(kTab4 + QStringLiteral("</Row>"));
  ForEachExportRow(table, [&](size_t, const QStringList& row) {
    line(kTab4 + QStringLiteral("<Row>"));
    for (const ExportColumn* column : columns) {
      line(kTab5 + QStringLiteral("<Cell>"));
      // CellOf cuts the text before `data` escapes it. In the other order the cut could fall
      // inside an entity and leave the XML malformed.
      data(SpreadsheetCell(column, CellOf(table, row, column)));
      line(kTab5 + QStringLiteral("</Cell>"));
    }
    line(kTab4 + QStringLiteral("</Row>"));
  });
  line(kTab2 + QStringLiteral("</Table>"));
  line(kTab1 + QStringLiteral("</Worksheet>"));
  line(QStringLiteral("</Workbook>"));
}

void WriteHtmlPage(LineWriter& line, const ExportTable& table, const QString& title, const QString& creationLine) {
  static const char16_t* const kHead[] = {
      u"<html>",
      u"<head>",
      u"<style>",
      u"<!-- p.NC {font-size:10.0pt;font-family:\"Calibri\",\"sans-serif\";} -->",
      u"<BR.page {page-break-after: always}>",
      u"</style>",
      u"</head>",
      u"<body>",
      u"<!-- Start of Report -->",
      u"<div>",
  };
  // These lines are markup and go out as they are, while the title, creation line and cell texts
  // below pass through PageText.
  for (const char16_t* text : kHead) line(Text(text));
  line(QStringLiteral("<p><h1 align=center>"));
  line(PageText(title, false));
  line(QStringLiteral("</h1></p1>"));
  line(QStringLiteral("<p align=center><span style='font-size:10.0pt'>"));
  line(PageText(creationLine, false));
  line(QStringLiteral("</span></p>"));
  line(QStringLiteral("</div>"));
  line(QStringLiteral("&nbsp;"));
  line(QStringLiteral("<table border=1 cellspacing=2>"));

  const QString paragraph =
      QStringLiteral("<p class=NC style='margin-bottom:0in;margin-bottom:.0001pt;line-height:normal'>");
  const auto columns = VisibleColumns(table);
  line(QStringLiteral("<tr>"));
  for (const ExportColumn* column : columns) {
    // The division drops its fraction before the factor 12 applies: a width of 100 gives 75 and
    // then 900, and 50 gives 37 and then 444.
    line(QStringLiteral("<td width=554 rowspan=1 valign=bottom style='width:%1pt;border-top:solid #4F81BD "
                        "1.0pt;border-left:none;border-bottom:solid #4F81BD 2.25pt;border-right:solid #4F81BD "
                        "1.0pt;padding:0in 5.4pt 0in 5.4pt'>")
             .arg(column->width * 3 / 4 * 12));
    line(paragraph);
    line(QStringLiteral("<b><span style='font-family:\"Cambria\",\"serif\"'>"));
    line(PageText(TitleOf(column), false));
    line(QStringLiteral("</span></b>"));
    line(QStringLiteral("</p>"));
    line(QStringLiteral("</td>"));
  }
  line(QStringLiteral("</tr>"));

  // The style attribute is left open on purpose. Each row closes it below, with or without a
  // background, so nothing may be written between the two parts.
  const QString cellStart = QStringLiteral(
      "<td valign=top style='border-top:none;border-left:none;border-bottom:solid #4F81BD 1.0pt;border-right:solid "
      "#4F81BD 1.0pt;padding:0in 5.4pt 0in 5.4pt");
  ForEachExportRow(table, [&](size_t r, const QStringList& row) {
    // Row numbers start at 0, so the first, third and fifth data rows are shaded. The choice is
    // made once per row and shared by its cells.
    const QString cellOpen = cellStart + (r % 2 == 0 ? QStringLiteral(";background:#D3DFEE'>") : QStringLiteral("'>"));
    line(QStringLiteral("<tr>"));
    for (const ExportColumn* column : columns) {
      const QString text = CellOf(table, row, column);
      line(cellOpen);
      line(paragraph);
      line(QStringLiteral("<span style='font-family:\"Cambria\",\"serif\"'>"));
      // The space keeps the paragraph of an empty cell one line high. It bypasses PageText, which
      // would escape its ampersand and show the entity as text.
      line(text.isEmpty() ? QStringLiteral("&nbsp") : PageText(text, false));
      line(QStringLiteral("</span></p></td>"));
    }
    line(QStringLiteral("</tr>"));
  });
  line(QStringLiteral("</table>"));
  line(QStringLiteral("<!-- End of Report -->"));
  line(QStringLiteral("</body>"));
  line(QStringLiteral("</html>"));
}

// Both separated forms come through here and differ only in the separator. Every field is quoted,
// even an empty one, so a separator or line break inside a cell does not start a new field or
// record.
void WriteSeparatedText(LineWriter& line, const ExportTable& table, QChar separator) {
  const auto columns = VisibleColumns(table);
  QStringList fields;
  for (const ExportColumn* column : columns) fields << QuoteCsvField(TitleOf(column));
  line(fields.join(separator));
  ForEachExportRow(table, [&](size_t, const QStringList& row) {
    // The list is reused from line to line and still holds the titles or the previous row at this
    // point.
    fields.clear();
    for (const ExportColumn* column : columns)
      fields << QuoteCsvField(SpreadsheetCell(column, CellOf(table, row, column)));
    line(fields.join(separator));
  });
}

}  // namespace

const std::array<ExportFileTypeInfo, 4>& ExportFileTypes() {
  // The entries must stay in the order of the enumerators' values, which count from 1, because
  // ExportFileTypeOf finds an entry by position and does not compare its type.
  static const std::array<ExportFileTypeInfo, 4> types{{
      {ExportFileType::XmlSpreadsheet, kTextXMLExcelCompatibleUnicode, u"*.xml", true},
      {ExportFileType::TabText, kTextCSVTabDelimitedUnicode, u"*.csv", true},
      {ExportFileType::Html, kTextHTMLWebpageUnicode, u"*.html", true},
      {ExportFileType::CommaText, kTextCSVCommaDelimitedUTF8, u"*.csv", false},
  }};
  return types;
}

const ExportFileTypeInfo& ExportFileTypeOf(ExportFileType type) {
  // The index is not checked, so the type must be one of the four in the table.
  return ExportFileTypes()[static_cast<size_t>(type) - 1];
}

QString FormatExportCreationLine(const QDateTime& when, const ExportCreationTexts& texts) {
  // The moment must be valid: an invalid date has month 0, and the month index below would then
  // fall outside the array.
  const QDate date = when.date();
  const QTime time = when.time();
  // The hours 13 to 23 lose 12, so 15:07 is written as 03:07 with the pm text. 12:05 keeps its 12
  // and also takes the pm text.
  const int hour = time.hour() > 12 ? time.hour() - 12 : time.hour();
  // Each arg call fills the lowest marker still left, so the calls must stay in the order of the
  // numbers.
  return QStringLiteral("%1 %2 %3 %4 %5 %6:%7%8 by Acrefield Manager")
      .arg(texts.created)
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(texts.months[static_cast<size_t>(date.month() - 1)])
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(texts.at)
      .arg(hour, 2, 10, QLatin1Char('0'))
      .arg(time.minute(), 2, 10, QLatin1Char('0'))
      .arg(time.hour() >= 12 ? texts.pm : texts.am);
}

// Writes one line with its CR LF. The device should not be open in text mode, where Qt may
// translate the line feed byte itself and so break the line end or the two-byte units.
void WriteExportText(const QString& text, QIODevice& file, bool unicode) {
  if (!unicode) {
    file.write(text.toUtf8());
    file.write("\r\n", 2);
    return;
  }
  QByteArray bytes;
  // Two bytes for each UTF-16 unit, with room for CR and LF: a text of 3 units takes 10 bytes.
  bytes.reserve((text.size() + 2) * 2);
  // The low byte goes first whatever the machine's own byte order, to agree with the mark
  // WriteListExport puts at the start. U+2212 becomes the bytes 12 22. Characters outside the
  // basic plane pass through as their two surrogate units.
  const auto put = [&bytes](char16_t unit) {
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  };
  for (QChar c : text) put(c.unicode());
  put(u'\r');
  put(u'\n');
  file.write(bytes);
}

QString EscapeExportMarkup(const QString& text, bool quotes) {
  const auto special = [quotes](QChar c) {
    return c == u'&' || c == u'<' || c == u'>' || (quotes && c == u'"');
  };
  // Most texts need no escaping and are returned without building a new string.
  if (std::none_of(text.begin(), text.end(), special)) return text;
  QString out;
  out.reserve(text.size());
  // One pass over the source characters, so the ampersand of an entity just written is not escaped
  // again, as it could be with a chain of replacements.
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        out += QStringLiteral("&amp;");
        break;
      case u'<':
        out += QStringLiteral("&lt;");
        break;
      case u'>':
        out += QStringLiteral("&gt;");
        break;
      case u'"':
        if (quotes) {
          out += QStringLiteral("&quot;");
          break;
        }
        out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString PageText(const QString& text, bool quotes) {
  // The escaping is handed over as a function that works on pieces of the text. Escaping the
  // finished result instead would also escape the bdi tags and show them on the page.
  return MarkIsolatedField(text, QStringLiteral("<bdi>"), QStringLiteral("</bdi>"),
                           [quotes](const QString& piece) { return EscapeExportMarkup(piece, quotes); });
}

QString QuoteCsvField(const QString& text) {
  QString quoted = text;
  // Inside a quoted CSV field a double quote is written twice, so a reader does not take it for
  // the end of the field. This must come before the outer quotes are added, or they would be
  // doubled too.
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void WriteListExport(QIODevice& file, ExportFileType type, const ExportTable& table, const QString& title,
                     const QString& creationLine) {
  const ExportFileTypeInfo& info = ExportFileTypeOf(type);
  // The mark has to be the first bytes of the file, ahead of any line. The same flag sets the line
  // writer's encoding, so the mark and the text agree; the UTF-8 form starts without a mark.
  if (info.utf16) file.write("\xFF\xFE", 2);
  LineWriter line(file, info.utf16);
  // The creation line appears only in the HTML page, and the separated forms carry no title
  // either: their first line is the column titles.
  switch (type) {
    case ExportFileType::XmlSpreadsheet:
      WriteXmlSpreadsheet(line, table, title);
      break;
    case ExportFileType::TabText:
      WriteSeparatedText(line, table, QLatin1Char('\t'));
      break;
    case ExportFileType::Html:
      WriteHtmlPage(line, table, title, creationLine);
      break;
    case ExportFileType::CommaText:
      WriteSeparatedText(line, table, QLatin1Char(','));
      break;
  }
}
