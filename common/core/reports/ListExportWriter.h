// Writing a list as the user sees it (column titles, alignment, cell texts in their
// current order) to one of the export file forms: XML spreadsheet, tab-separated text,
// HTML page and comma-separated text. Plain functions over a table of texts, so the
// same bytes come out whoever gathered the table.
#pragma once

#include "core/texts/TextTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QIODevice;

// The export file types in the order the save dialog offers them.
enum class ExportFileType : int { XmlSpreadsheet = 1, TabText = 2, Html = 3, CommaText = 4 };

struct ExportFileTypeInfo {
  ExportFileType type;
  TextId display;
  const char16_t* pattern;  // "*.xml"
  bool utf16;               // UTF-16 LE with byte-order mark, else UTF-8 without one
};

// The four types, in dialog order.
const std::array<ExportFileTypeInfo, 4>& ExportFileTypes();
const ExportFileTypeInfo& ExportFileTypeOf(ExportFileType type);

// Column alignment, as the list's column format gives it.
enum class ExportAlign : int { Left = 0, Right = 1, Center = 2 };

struct ExportColumn {
  QString title;
  int width = 0;  // pixels; 0 = hidden, not exported
  ExportAlign align = ExportAlign::Left;
  // The cells are amounts the program wrote through its amount display, not texts as
  // stored (a name, a tag, a comment, a payee).
  bool amounts = false;
};

// Every column of the list in column-index order; each row holds one text per column.
// A long list's rows need not be gathered first: with `rowAt` set, the writer asks for
// rows 0 to `streamedRows` - 1 one at a time as it writes them, in place of `rows`.
struct ExportTable {
  std::vector<ExportColumn> columns;
  std::vector<QStringList> rows;
  std::function<QStringList(size_t row)> rowAt;
  size_t streamedRows = 0;
};

// Longest texts taken from a list: column titles and cell texts (terminator excluded).
constexpr int kExportTitleChars = 255;
constexpr int kExportCellChars = 1023;

// The texts of the creation line of the HTML page, in the user's language.
struct ExportCreationTexts {
  QString created = QStringLiteral("Created");
  QString at = QStringLiteral("at");
  QString am = QStringLiteral("am");
  QString pm = QStringLiteral("pm");
  std::array<QString, 12> months{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                                 QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                                 QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                                 QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
};

// "Created 05 March 2024 at 01:05pm by Acrefield Manager".
QString FormatExportCreationLine(const QDateTime& when, const ExportCreationTexts& texts);

// Writes one line: with `unicode` the UTF-16 LE code units and CR LF in UTF-16, else
// UTF-8 and the bytes CR LF.
void WriteExportText(const QString& text, QIODevice& file, bool unicode);

// "&", "<" and ">" as entities; with `quotes` also the double quote.
QString EscapeExportMarkup(const QString& text, bool quotes = false);
// A text of a page (a cell, a title, a record's name or date) escaped as above and, when
// it holds a right-to-left letter, inside <bdi> whole (TextDirection.h), so that a
// browser draws "5 مارس 2024" and "Bella (بيلا 2)" as typed in a left-to-right page.
QString PageText(const QString& text, bool quotes);
// One CSV field: always enclosed in double quotes, a double quote inside doubled.
QString QuoteCsvField(const QString& text);

// Writes the whole file of `type` (byte-order mark included) for `table`. `title`
// names the worksheet and heads the HTML page; `creationLine` is used by the HTML page.
// Cells are written as the list shows them, but for the spreadsheet forms (XML, tab,
// comma) a negative amount of an amounts column is written without the direction marks
// around its minus and with "-" for it, as the user's spreadsheet reads a number of the
// region. Every other cell is written exactly as it is.
void WriteListExport(QIODevice& file, ExportFileType type, const ExportTable& table, const QString& title,
                     const QString& creationLine);
