#include "core/reports/ListExportWriter.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A list of four columns, one of them hidden, with texts that need care in every form:
// markup characters, quotes, a tab, a comma, non-Latin letters and an empty cell.
ExportTable SampleTable() {
  ExportTable table;
  table.columns = {{QStringLiteral("Name"), 150, ExportAlign::Left},
                   {QStringLiteral("Hidden"), 0, ExportAlign::Left},
                   {QStringLiteral("Count \"n\""), 80, ExportAlign::Right},
                   {QStringLiteral("Note <&>"), 200, ExportAlign::Center}};
  table.rows = {
      {QStringLiteral("Smith & Sons"), QStringLiteral("x"), QStringLiteral("12"), QStringLiteral("says \"hi\", twice")},
      {QStringLiteral("Tab\there"), QStringLiteral("y"), QStringLiteral("Ωμέγα ñ 北京"), QStringLiteral("<b>bold</b>")},
      {QString(), QStringLiteral("z"), QStringLiteral("3"), QStringLiteral("Müller; O'Brien")},
  };
  return table;
}

const QString kTitle = QStringLiteral("Herd \"A\" & <B>");
const QString kCreationLine = QStringLiteral("Created 05 March 2024 at 01:05pm by Acrefield Manager");

// The cells a reader should find: the header and the rows, without the hidden column.
QList<QStringList> VisibleCells(const ExportTable& table) {
  QList<QStringList> cells;
  QStringList header;
  for (const ExportColumn& column : table.columns)
    if (column.width > 0) header << column.title;
  cells << header;
  for (const QStringList& row : table.rows) {
    QStringList visible;
    for (size_t c = 0; c < table.columns.size(); ++c)
      if (table.columns[c].width > 0) visible << row[static_cast<qsizetype>(c)];
    cells << visible;
  }
  return cells;
}

QByteArray Export(ExportFileType type, const ExportTable& table, const QString& title = kTitle) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  WriteListExport(buffer, type, table, title, kCreationLine);
  return buffer.data();
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString WriteTemp(const QString& name, const QByteArray& bytes) {
  const QString path = TestHome() + QLatin1Char('/') + name;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// Parses a CSV file with python3's csv module, so that the files are checked by a
// reader that is not ours.
QList<QStringList> ParseCsvWithPython(const QString& path, const QString& encoding, const QString& delimiter) {
  static const char* kScript =
      "import csv, json, sys\n"
      "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
      "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[3]))))\n";
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"), QString::fromLatin1(kScript), path, encoding, delimiter});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
    return {};
  }
  QList<QStringList> rows;
  for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    QStringList cells;
    for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
    rows << cells;
  }
  return rows;
}

TEST(ListExport, EachTypeMatchesItsCheckedInFile) {
  struct Golden {
    ExportFileType type;
    const char* file;
  };
  for (const Golden& golden :
       {Golden{ExportFileType::XmlSpreadsheet, "list.xml"}, Golden{ExportFileType::TabText, "list-tab.csv"},
        Golden{ExportFileType::Html, "list.html"}, Golden{ExportFileType::CommaText, "list-comma.csv"}}) {
    const QByteArray expected = ReadFile(TestDataPath(QStringLiteral("export/") + QString::fromLatin1(golden.file)));
    const QByteArray actual = Export(golden.type, SampleTable());
    if (actual == expected) continue;
    // Keep the written bytes for a look after the test's home is gone.
    const QString kept = QDir::tempPath() + QStringLiteral("/acre-export-") + QString::fromLatin1(golden.file);
    QFile file(kept);
    if (file.open(QIODevice::WriteOnly)) file.write(actual);
    ADD_FAILURE() << golden.file << " differs from the expected file; the written bytes are in " << kept.toStdString();
  }
}

TEST(ListExport, EncodingsAndByteOrderMarks) {
  for (const ExportFileTypeInfo& info : ExportFileTypes()) {
    const QByteArray bytes = Export(info.type, SampleTable());
    SCOPED_TRACE(static_cast<int>(info.type));
    if (info.utf16) {
      ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
      ASSERT_EQ(bytes.size() % 2, 0);
      const QString text =
          QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
      EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
      EXPECT_TRUE(text.contains(QStringLiteral("Ωμέγα ñ 北京")));
    } else {
      EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
      EXPECT_TRUE(bytes.endsWith("\r\n"));
      EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("Ωμέγα ñ 北京")));
    }
  }
}

TEST(ListExport, SeparatedTextParsesBackToTheSameCells) {
  const ExportTable table = SampleTable();
  const QString comma = WriteTemp(QStringLiteral("comma.csv"), Export(ExportFileType::CommaText, table));
  EXPECT_EQ(ParseCsvWithPython(comma, QStringLiteral("utf-8"), QStringLiteral(",")), VisibleCells(table));
  const QString tab = WriteTemp(QStringLiteral("tab.csv"), Export(ExportFileType::TabText, table));
  EXPECT_EQ(ParseCsvWithPython(tab, QStringLiteral("utf-16"), QStringLiteral("\t")), VisibleCells(table));
}

TEST(ListExport, SpreadsheetOpensInAnOfficeSuite) {
  QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  if (office.isEmpty()) office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";

  const ExportTable table = SampleTable();
  // The suite's XSLT import of this format is named explicitly: its other reader of the
  // format (chosen by type detection in 7.4) garbles non-Latin letters of UTF-16 files.
  const QString xml = WriteTemp(QStringLiteral("sheet.xml"), Export(ExportFileType::XmlSpreadsheet, table));
  const QString outDir = TestHome() + QStringLiteral("/converted");
  QDir().mkpath(outDir);
  QProcess convert;
  convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + TestHome() + QStringLiteral("/office"),
                         QStringLiteral("--headless"), QStringLiteral("--infilter=MS Excel 2003 XML"),
                         QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                         QStringLiteral("--outdir"), outDir, xml});
  ASSERT_TRUE(convert.waitForFinished(110000));
  const QString csv = outDir + QStringLiteral("/sheet.csv");
  ASSERT_TRUE(QFile::exists(csv)) << convert.readAllStandardOutput().toStdString()
                                  << convert.readAllStandardError().toStdString();
  EXPECT_EQ(ParseCsvWithPython(csv, QStringLiteral("utf-8"), QStringLiteral(",")), VisibleCells(table));
}

TEST(ListExport, WindowWidthIsCappedAt14000) {
  struct Case {
    int firstWidth;
    int secondWidth;
    const char* expectedLine;
  };
  for (const Case& c :
       {Case{300, 336, "<WindowWidth>13992</WindowWidth>"}, Case{300, 337, "<WindowWidth>14000</WindowWidth>"},
        Case{5000, 0, "<WindowWidth>14000</WindowWidth>"}}) {
    ExportTable table;
    table.columns = {{QStringLiteral("A"), c.firstWidth}, {QStringLiteral("B"), c.secondWidth}};
    table.rows = {{QStringLiteral("1"), QStringLiteral("2")}};
    const QByteArray bytes = Export(ExportFileType::XmlSpreadsheet, table);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n") + QString::fromLatin1(c.expectedLine) + QStringLiteral("\r\n")))
        << c.firstWidth << "+" << c.secondWidth;
  }
}

TEST(ListExport, CreationLineUsesATwelveHourClock) {
  struct Case {
    QDateTime when;
    const char* expected;
  };
  const QDate day(2024, 3, 5);
  for (const Case& c : {Case{QDateTime(day, QTime(0, 30)), "Created 05 March 2024 at 00:30am by Acrefield Manager"},
                        Case{QDateTime(day, QTime(11, 59)), "Created 05 March 2024 at 11:59am by Acrefield Manager"},
                        Case{QDateTime(day, QTime(12, 5)), "Created 05 March 2024 at 12:05pm by Acrefield Manager"},
                        Case{QDateTime(day, QTime(13, 5)), "Created 05 March 2024 at 01:05pm by Acrefield Manager"},
                        Case{QDateTime(QDate(987, 12, 31), QTime(23, 0)),
                             "Created 31 December 0987 at 11:00pm by Acrefield Manager"}}) {
    EXPECT_EQ(FormatExportCreationLine(c.when, ExportCreationTexts{}).toStdString(), c.expected);
  }
  ExportCreationTexts german;
  german.created = QStringLiteral("Erstellt");
  german.at = QStringLiteral("um");
  german.months[2] = QStringLiteral("März");
  EXPECT_EQ(FormatExportCreationLine(QDateTime(day, QTime(9, 7)), german),
            QStringLiteral("Erstellt 05 März 2024 um 09:07am by Acrefield Manager"));
}

// A cut never splits a character: an emoji (two UTF-16 units) that the limit would halve
// is left out whole, one that ends exactly at the limit stays.
TEST(ListExport, LongTextsAreCutToTheListsLimitsInWholeCharacters) {
  const QString cow = QStringLiteral("\U0001F404");
  const struct {
    int letters;  // counted from the limit
    QString tail;
    int keptLetters;  // counted from the limit
    QString keptTail;
  } cases[] = {
      {+45, QString(), 0, QString()},
      {-1, cow + u'x', -1, QString()},
      {-2, cow + u'x', -2, cow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    ExportTable table;
    table.columns = {{QString(kExportTitleChars + c.letters, u'T') + c.tail, 100}};
    table.rows = {{QString(kExportCellChars + c.letters, u'c') + c.tail}};
    const QList<QByteArray> lines = Export(ExportFileType::CommaText, table).split('\n');
    ASSERT_GE(lines.size(), 2);
    const QByteArray tail = c.keptTail.toUtf8() + "\"\r";
    EXPECT_EQ(lines[0], "\"" + QByteArray(kExportTitleChars + c.keptLetters, 'T') + tail);
    EXPECT_EQ(lines[1], "\"" + QByteArray(kExportCellChars + c.keptLetters, 'c') + tail);
  }
}

}  // namespace
