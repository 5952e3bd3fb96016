/*
 * Builds an HTML report's lines of markup, its file path and its creation line. The cell functions
 * return lists of lines, and their inputs are inserted as they stand, so record text must go
 * through ReportCellText or ReportText exactly once beforehand. The lines of a link or an anchor
 * can serve as the value of a body cell. Paragraph only opens its tag; the cell functions close
 * it.
 */
#include "core/reports/ReportMarkup.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

#include <QFile>

#include <algorithm>

#include <climits>

namespace {

constexpr int kMonthChars = 24;  // a buffer of 25 with its terminator
constexpr int kCreatedChars = 24;
constexpr int kAtChars = 9;

QString Paragraph(ReportPara para) {
  const QString style = QStringLiteral("style='margin-bottom:0in;margin-bottom:.0001pt;line-height:normal'>");
  switch (para) {
    case ReportPara::Plain: return QStringLiteral("<p class=NC ") + style;
    case ReportPara::Left: return QStringLiteral("<p class=NC align=left ") + style;
    case ReportPara::Center: return QStringLiteral("<p class=NC align=center ") + style;
    case ReportPara::Right: return QStringLiteral("<p class=NC align=right ") + style;
    case ReportPara::Group:
      return QStringLiteral(
          "<p class=NC align=center "
          "style='margin-bottom:0in;margin-bottom:.0001pt;text-align:center;line-height:normal'>");
  }
  return {};
}

}  // namespace

// PATH_MAX counts the terminating null, which a path measured in bytes leaves out.
int ReportPathBytesLimit() { return PATH_MAX - 1; }

// Each refused UTF-16 unit is replaced by one "_", so the length in units stays the same: "Hay /
// Feed" becomes "Hay___Feed".
QString ReportFileNamePart(const QString& text) {
  static const QString kRefused = QStringLiteral("/<>:\"\\|?*");
  QString part = text;
  for (QChar& c : part) {
    if (c.isSpace() || c.category() == QChar::Other_Control || kRefused.contains(c)) c = u'_';
  }
  return part;
}

QString ReportFilePath(const QString& reportsFolder, const QString& farmName, const QString& title,
                       const QDateTime& started) {
  const QString head = QStringLiteral("ACRF_%1_").arg(ReportFileNamePart(farmName));
  const QString tail = QStringLiteral("_%1.htm").arg(started.toString(QStringLiteral("yyyyMMdd_HHmmss")));
  // The limits are in bytes, not characters, so the encoded form is measured; in UTF-8 a Cyrillic
  // letter already takes two bytes.
  const qsizetype fixedBytes = QFile::encodeName(head + tail).size();
  // The title gets what the tighter limit leaves. For the farm "Farm" the head takes 10 bytes and
  // the tail 20, so the name leaves 255 - 30 = 225; a folder of 100 bytes under a PATH_MAX of 4096
  // would leave 3965, and 225 is used.
  const qsizetype room = std::min<qsizetype>(kReportNameBytes - fixedBytes,
                                             ReportPathBytesLimit() - QFile::encodeName(reportsFolder).size() -
                                                 fixedBytes);
  // Only the title is ever shortened, so a long farm name can also use up the room. From here on
  // room is at least 0, which lets the loop below end at the latest with an empty title.
  if (room < 0) return {};
  QString part = ReportFileNamePart(title);
  // Whole characters come off the end until the rest fits.
  while (QFile::encodeName(part).size() > room) {
    part.chop(1);
    // A character outside the basic plane is two units; once its low half is cut, the high half
    // left at the end must go too.
    if (!part.isEmpty() && part.back().isHighSurrogate()) part.chop(1);
  }
  return reportsFolder + head + part + tail;
}

ExportCreationTexts TranslatedCreationTexts() {
  const ExportCreationTexts defaults;
  ExportCreationTexts texts;
  texts.created = Text(kTextCreated).left(kCreatedChars);
  texts.at = Text(kTextAt).left(kAtChars);
  texts.am = Text(kTextAm);
  texts.pm = Text(kTextPm);
  for (int month = 0; month < 12; ++month) {
    const auto index = static_cast<size_t>(month);
    // The month text ids run from 10731 for January to 10742 for December.
    texts.months[index] = Text(10731 + month, Utf16Chars(defaults.months[index])).left(kMonthChars);
  }
  return texts;
}

QString ReportCreatedLine(const QDateTime& started) {
  return FormatExportCreationLine(started, TranslatedCreationTexts());
}

// The width is filled in first, and the call with several arguments then replaces the remaining
// places in one pass, so a percent sign in one of those values is not taken for a place.
QStringList ReportHeaderCellLines(const ReportHeaderCell& cell) {
  return {QStringLiteral("<td width=%1 %2 style='width:%3;%4;padding:0in 5.4pt 0in 5.4pt%5'>")
              .arg(cell.width)
              .arg(cell.attributes, cell.css, QString::fromUtf16(cell.border),
                   cell.height ? QStringLiteral(";height:10.65pt") : QString()),
          Paragraph(cell.para),
          QStringLiteral("<b><span style='font-family:\"Cambria\",\"serif\"'>"),
          cell.text,
          QStringLiteral("</span></b>"),
          QStringLiteral("</p>"),
          QStringLiteral("</td>")};
}

// The shade only decides where the background stands in the style of a shaded row; in a plain row
// it has no effect.
QStringList ReportBodyCellLines(const ReportBodyCell& cell, bool shaded) {
  const QString border = QString::fromUtf16(cell.border);
  const QString padding = QStringLiteral("padding:0in 5.4pt 0in 5.4pt");
  const QString background = QStringLiteral("background:#D3DFEE");
  QString style;
  if (!shaded)
    style = border + u';' + padding;
  else if (cell.shade == ReportShade::Mid)
    style = border + u';' + background + u';' + padding;
  else
    style = border + u';' + padding + u';' + background;
  QStringList lines{
      QStringLiteral("<td width=%1 %2 style='width:%3;%4'>").arg(cell.width).arg(cell.attributes, cell.css, style),
      Paragraph(cell.para), QStringLiteral("<span style='font-family:\"Cambria\",\"serif\"'>")};
  // The value's lines are spliced in as they are: one line makes a cell of five, the three lines
  // of a link make seven.
  lines += cell.value;
  lines += QStringLiteral("</span></p></td>");
  return lines;
}

QString ReportCellText(const QString& text, bool emptyCell) {
  // The empty-cell text bypasses ReportText, which would turn its "&" into an entity and show it
  // literally.
  if (text.isEmpty() && emptyCell) return QString::fromUtf16(kEmptyCell);
  return ReportText(text);
}

// The target must match the name ReportAnchorKeyLines writes, so both need the same prefix and
// key: prefix "X" and key 12 give "#X.12" here and "X.12" there.
QStringList ReportLinkLines(const char16_t* prefix, int key, const QString& valueMarkup) {
  return {QStringLiteral("<a href=\"#%1.%2\">").arg(QString::fromUtf16(prefix)).arg(key), valueMarkup,
          QStringLiteral("</a>")};
}

QStringList ReportAnchorKeyLines(const char16_t* prefix, int key) {
  return {QStringLiteral("<a name=\"%1.%2\">").arg(QString::fromUtf16(prefix)).arg(key), QString::number(key),
          QStringLiteral("</a>")};
}
