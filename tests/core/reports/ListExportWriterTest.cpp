#include "core/finance/MoneyText.h"
#include "core/quantities/DecimalAmount.h"
#include "core/reports/ListExportWriter.h"
#include "support/ChildProcess.h"
#include "support/LanguageCases.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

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

// Starts the office suite with `arguments`. The suite is a launcher and the program it
// starts; `timeout` keeps both in a process group of its own and ends the whole group
// when it is told to end (StopProcess), and when the test program ends first (the kernel
// tells it then). It sets them no time: a run that starts a new profile takes seconds of
// the processor, and on a loaded machine a time limit ended runs that were still
// converting, leaving no file; a run that never ends is the test run's time limit's.
void StartOfficeSuite(QProcess& run, const QString& office, const QStringList& arguments) {
  const pid_t parent = ::getpid();
  run.setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
  });
  run.start(QStringLiteral("timeout"),
            QStringList{QStringLiteral("-k"), QStringLiteral("10"), QStringLiteral("0"), office} + arguments);
}

// How a run of the suite ended, for a message about the file it did not write.
std::string HowItEnded(QProcess& run) {
  const QString how = run.exitStatus() == QProcess::CrashExit
                          ? QStringLiteral("it crashed")
                          : QStringLiteral("it ended with exit code %1").arg(run.exitCode());
  return (how + QStringLiteral(":\n") + QString::fromLocal8Bit(run.readAllStandardOutput()) +
          QString::fromLocal8Bit(run.readAllStandardError()))
      .toStdString();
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
  ASSERT_FALSE(office.isEmpty()) << "LibreOffice is not installed (scripts/install-deps installs it)";

  const ExportTable table = SampleTable();
  // The suite's XSLT import of this format is named explicitly: its other reader of the
  // format (chosen by type detection in 7.4) garbles non-Latin letters of UTF-16 files.
  const QString xml = WriteTemp(QStringLiteral("sheet.xml"), Export(ExportFileType::XmlSpreadsheet, table));
  const QString outDir = TestHome() + QStringLiteral("/converted");
  QDir().mkpath(outDir);
  QProcess convert;
  StartOfficeSuite(convert, office,
                   {QStringLiteral("-env:UserInstallation=file://") + TestHome() + QStringLiteral("/office"),
                    QStringLiteral("--headless"), QStringLiteral("--infilter=MS Excel 2003 XML"),
                    QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                    QStringLiteral("--outdir"), outDir, xml});
  const bool ended = convert.waitForFinished(-1);
  StopProcess(convert);
  ASSERT_TRUE(ended) << "the office suite did not start";
  const QString csv = outDir + QStringLiteral("/sheet.csv");
  ASSERT_TRUE(QFile::exists(csv)) << "the office suite wrote no file: " << HowItEnded(convert);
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


// What a list shows for an amount and what a spreadsheet of the region is to find in the
// cell: negative amounts, money with its symbol before or after, in the region's digits
// and decimal mark, the minus as "-"; a positive amount as shown.
struct ExportedAmount {
  QString shown;
  QString cell;
  double value = 0;
};

// In the scope of the region's language (money is shown in it); money with the symbol
// `before` its amount, and with `after` after it, each when not empty.
std::vector<ExportedAmount> AmountsShownIn(const QLocale& locale, const QString& before = QStringLiteral("$"),
                                        const QString& after = QStringLiteral(" kr")) {
  const auto shown = [&locale](const QString& stored) { return AmountFieldText(stored, locale); };
  const QString minus = QStringLiteral("-");
  std::vector<ExportedAmount> amounts = {
      {shown(QStringLiteral("12.750")), shown(QStringLiteral("12.750")), 12.75},
      {shown(QStringLiteral("-3")), minus + shown(QStringLiteral("3")), -3},
      {shown(QStringLiteral("-1234.500")), minus + shown(QStringLiteral("1234.500")), -1234.5},
      {shown(QStringLiteral("-0.25")), minus + shown(QStringLiteral("0.25")), -0.25},
  };
  if (!before.isEmpty())
    amounts.push_back({FormatMoneyAmount(-1234, before, false), before + minus + shown(QStringLiteral("12.34")), -12.34});
  if (!after.isEmpty())
    amounts.push_back({FormatMoneyAmount(-5, after, true), minus + shown(QStringLiteral("0.05")) + after, -0.05});
  return amounts;
}

// A list of one column of the program's amounts, or with `amounts` false of texts as
// stored (names, tags, comments, payees).
ExportTable OneColumn(const QStringList& cells, bool amounts = true) {
  ExportTable table;
  table.columns = {{QStringLiteral("Amount"), 80, ExportAlign::Right, amounts}};
  for (const QString& cell : cells) table.rows.push_back({cell});
  return table;
}

QString ExportText(ExportFileType type, const ExportTable& table) {
  const QByteArray bytes = Export(type, table);
  if (!ExportFileTypeOf(type).utf16) return QString::fromUtf8(bytes);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// Whether `file` of `type` holds the cell `text` of a one-column table, as that form
// writes it (a line of its own).
bool HoldsCell(const QString& file, ExportFileType type, const QString& text) {
  switch (type) {
    case ExportFileType::XmlSpreadsheet:
      return file.contains(QStringLiteral("\t<Data ss:Type=\"String\">") + EscapeExportMarkup(text) +
                           QStringLiteral("</Data>\r\n"));
    case ExportFileType::Html:
      return file.contains(QStringLiteral("\r\n") + PageText(text, false) + QStringLiteral("\r\n"));
    case ExportFileType::TabText:
    case ExportFileType::CommaText:
      return file.contains(QStringLiteral("\r\n") + QuoteCsvField(text) + QStringLiteral("\r\n"));
  }
  return false;
}

QString CodeUnits(const QString& text) {
  QString units;
  for (const QChar c : text) units += c.unicode() < 0x80 ? QString(c) : QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QChar(u'0'));
  return units;
}

// A spreadsheet reads a negative amount of a list only with "-" before the digits and no
// direction marks: in every region the spreadsheet forms write it so, with the region's
// digits and decimal mark and the money's symbol as shown; the page keeps the text as
// the list shows it, for the browser to draw, and no other text changes.
TEST(ListExport, NegativeAmountsAreWrittenAsTheRegionsSpreadsheetReadsThem) {
  const QList<QLocale> locales = EveryLocale();
  ASSERT_GT(locales.size(), 500);
  QStringList wrong;
  for (const QLocale& locale : locales) {
    const ScopedRegionLanguage region(locale);
    const std::vector<ExportedAmount> amounts = AmountsShownIn(locale);
    QStringList shown;
    for (const ExportedAmount& amount : amounts) shown << amount.shown;
    const ExportTable table = OneColumn(shown);
    for (const ExportFileTypeInfo& info : ExportFileTypes()) {
      const QString file = ExportText(info.type, table);
      for (const ExportedAmount& amount : amounts) {
        const QString cell = info.type == ExportFileType::Html ? amount.shown : amount.cell;
        if (!HoldsCell(file, info.type, cell))
          wrong << QStringLiteral("%1 type %2: %3 is not written as %4")
                       .arg(locale.name())
                       .arg(int(info.type))
                       .arg(CodeUnits(amount.shown), CodeUnits(cell));
      }
    }
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " amounts, as:\n" << wrong.mid(0, 12).join(u'\n').toStdString();

  // Only an amount loses its marks: every other text is written as the list shows it.
  const QStringList texts = {
      QStringLiteral("\u0661\u0663\u200F/\u0661\u0662\u200F/\u0662\u0660\u0662\u0666"),  // a date
      QStringLiteral("\u200E-"),
      QStringLiteral("3\u22125"),
      QStringLiteral("\u200E-3 \u2212 5"),
      QStringLiteral("Lot \u200E-3 north"),
      QStringLiteral("\u2068\u0628\u064A\u0644\u0627 \u200E-2\u2069 head"),
      QStringLiteral("\u200E-3\u200E-4"),
  };
  const ExportTable table = OneColumn(texts);
  for (const ExportFileTypeInfo& info : ExportFileTypes()) {
    const QString file = ExportText(info.type, table);
    for (const QString& text : texts)
      EXPECT_TRUE(HoldsCell(file, info.type, text)) << int(info.type) << ": " << CodeUnits(text).toStdString();
  }
}

// Names, tags, comments and payees as users store them that look like negative amounts
// of some region: a minus as U+2212 or with direction marks, letters or a unit beside it.
const QStringList kTextsLikeAmounts = {
    QStringLiteral("A\u22121"),                              // a name
    QStringLiteral("ID \u221212"),                           // a tag
    QStringLiteral("\u22123 kg"),                            // a comment
    QStringLiteral("\u200F\u05E9\u05E8\u05D4-2"),            // a Hebrew name after a mark
    QStringLiteral("\u200F-7"),                              // a payee
    QStringLiteral("\u221212"),                              // a comment
    QStringLiteral("\u200E-3,5"),
    QStringLiteral("\u061C-\u0664"),
    QStringLiteral("\u2066-12\u2069 \u20AC"),
    QStringLiteral("Lot\u200E\u22124"),
    QStringLiteral("\u0634\u0645\u0627\u0631\u0647 \u200E\u22129"),  // "number" in Persian, -9
};

// A text that is no amount of the program is written exactly as stored, in every form
// and region: only the cells of an amounts column lose their marks. That holds for a
// text shown like an amount of the region (a comment "-3" typed with its marks) too.
TEST(ListExport, TextsThatAreNotAmountsAreWrittenAsStored) {
  for (const char* name : {"en_US", "fi_FI", "ar_EG", "he_IL", "fa_IR"}) {
    const QLocale locale(QString::fromLatin1(name));
    const ScopedRegionLanguage region(locale);
    QStringList texts = kTextsLikeAmounts;
    for (const ExportedAmount& amount : AmountsShownIn(locale)) texts << amount.shown;
    const ExportTable table = OneColumn(texts, false);
    for (const ExportFileTypeInfo& info : ExportFileTypes()) {
      const QString file = ExportText(info.type, table);
      for (const QString& text : texts)
        EXPECT_TRUE(HoldsCell(file, info.type, text))
            << name << " type " << int(info.type) << ": " << CodeUnits(text).toStdString();
    }
  }
}

// The number of each cell of the first two columns of a flat sheet the office suite
// wrote (none for a text), row by row; nothing when there is no such file.
using SheetRow = std::array<std::optional<double>, 2>;
std::vector<SheetRow> FirstColumnsNumbers(const QString& flatSheet) {
  QFile file(flatSheet);
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::vector<SheetRow> rows;
  QXmlStreamReader xml(&file);
  size_t cell = 0;
  while (!xml.atEnd()) {
    if (!xml.readNextStartElement()) continue;
    if (xml.name() == u"table-row") {
      rows.emplace_back();
      cell = 0;
    } else if (xml.name() == u"table-cell" && !rows.empty()) {
      const auto attributes = xml.attributes();
      const QString type = attributes.value(QStringLiteral("office:value-type")).toString();
      std::optional<double> number;
      if (type == u"float" || type == u"currency") number = attributes.value(QStringLiteral("office:value")).toDouble();
      const int repeated = std::max(attributes.value(QStringLiteral("table:number-columns-repeated")).toInt(), 1);
      for (int i = 0; i < repeated && cell < rows.back().size(); ++i) rows.back()[cell++] = number;
    }
  }
  return rows;
}

// A separated-text file to open in a spreadsheet of `region`; UTF-16 or UTF-8.
struct SheetToRead {
  QString region;
  QString path;
  bool utf16 = false;
};

// Opens each file in the office suite as a user of its region would, and answers the
// numbers of its first two columns by path. Each file is read by a run of the suite of its
// own (the region and the encoding are set per run), with a new profile whose locale is
// the region; two runs at a time.
std::map<QString, std::vector<SheetRow>> ReadInOfficeSuite(const QString& office,
                                                                        const std::vector<SheetToRead>& sheets) {
  std::map<QString, std::vector<SheetRow>> read;
  constexpr size_t kAtOnce = 2;
  for (size_t first = 0; first < sheets.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<QProcess>> runs;
    std::vector<QString> outputs;
    for (size_t i = first; i < std::min(first + kAtOnce, sheets.size()); ++i) {
      const SheetToRead& sheet = sheets[i];
      const QString folder = TestHome() + QStringLiteral("/office-%1").arg(i);
      const QString profile = folder + QStringLiteral("/profile");
      QDir().mkpath(profile + QStringLiteral("/user"));
      QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
      EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
      settings.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                                    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                                    "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
                                    "oor:op=\"fuse\"><value>%1</value></prop></item>\n</oor:items>\n")
                         .arg(QString(sheet.region).replace(u'_', u'-'))
                         .toUtf8());
      settings.close();
      auto run = std::make_unique<QProcess>();
      // "," or a tab between fields, '"' around them, the file's encoding (UTF-16 or
      // UTF-8 by number), the first line on; the language left empty: the profile's.
      StartOfficeSuite(*run, office,
                       {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                        QStringLiteral("--headless"),
                        QStringLiteral("--infilter=CSV:44/9,34,%1,1,,0").arg(sheet.utf16 ? 65535 : 76),
                        QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), folder,
                        sheet.path});
      runs.push_back(std::move(run));
      outputs.push_back(folder + u'/' + QFileInfo(sheet.path).completeBaseName() + QStringLiteral(".fods"));
    }
    for (size_t r = 0; r < runs.size(); ++r) {
      const SheetToRead& sheet = sheets[first + r];
      const bool ended = runs[r]->waitForFinished(-1);
      StopProcess(*runs[r]);
      EXPECT_TRUE(ended) << sheet.path.toStdString() << ": the office suite did not start";
      read[sheet.path] = FirstColumnsNumbers(outputs[r]);
      EXPECT_FALSE(read[sheet.path].empty()) << sheet.path.toStdString() << " was not converted: " << HowItEnded(*runs[r]);
    }
  }
  return read;
}

// The regions of every script of digits the suite reads, of both directions, and of
// each way a region writes its minus (with direction marks, or U+2212): every amount
// of a comma- or tab-separated export is a number of the amount's value in a
// spreadsheet of the same region, so that its sums count the negative ones too. A payee
// beside it that only looks like a negative amount stays the text it is.
TEST(ListExport, EveryAmountIsANumberInTheRegionsSpreadsheet) {
  QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (office.isEmpty()) office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  ASSERT_FALSE(office.isEmpty()) << "LibreOffice is not installed (scripts/install-deps installs it)";
  const char* const regions[] = {"en_US", "de_DE", "he_IL", "ar_EG", "fa_IR", "ur_PK",
                                 "mr_IN", "bn_BD", "my_MM", "dz_BT", "fi_FI"};
  std::vector<SheetToRead> sheets;
  std::map<QString, std::vector<ExportedAmount>> amounts;  // by path
  for (const char* name : regions) {
    const QLocale locale(QString::fromLatin1(name));
    const ScopedRegionLanguage region(locale);
    // Money is a number where the suite knows the symbol: the region's own, where the
    // region writes it.
    const bool euro = locale.currencySymbol() == u"\u20AC";
    const std::vector<ExportedAmount> shown =
        AmountsShownIn(locale, locale.name() == u"en_US" ? QStringLiteral("$") : QString(),
                       euro ? QStringLiteral(" \u20AC") : QString());
    // Payees of a minus the suite would read, had it been written as an amount's.
    QStringList payees = {QStringLiteral("\u221212"), QStringLiteral("\u200F-7")};
    if (shown[1].shown != shown[1].cell) payees << shown[1].shown;
    ExportTable table = OneColumn({});
    table.columns.push_back({QStringLiteral("Payee"), 80, ExportAlign::Left, false});
    for (size_t row = 0; row < shown.size(); ++row)
      table.rows.push_back({shown[row].shown, payees[qsizetype(row) % payees.size()]});
    const QString folder = QStringLiteral("exports-") + locale.name();
    QDir().mkpath(TestHome() + u'/' + folder);
    for (const ExportFileType type : {ExportFileType::CommaText, ExportFileType::TabText}) {
      const bool utf16 = ExportFileTypeOf(type).utf16;
      // Both forms hold the same cells (the test above); the tab-separated one is opened
      // too where the region's minus is not "-", each run of the suite taking a second.
      if (utf16 && locale.negativeSign() == u"-") continue;
      const QString path =
          WriteTemp(folder + (utf16 ? QStringLiteral("/tab.csv") : QStringLiteral("/comma.csv")), Export(type, table));
      sheets.push_back({locale.name(), path, utf16});
      amounts[path] = shown;
    }
  }
  for (const auto& [path, numbers] : ReadInOfficeSuite(office, sheets)) {
    SCOPED_TRACE(path.toStdString());
    const std::vector<ExportedAmount>& shown = amounts[path];
    ASSERT_EQ(numbers.size(), shown.size() + 1);
    for (size_t row = 0; row < shown.size(); ++row) {
      const auto& [number, payee] = numbers[row + 1];
      EXPECT_TRUE(number && *number == shown[row].value)
          << CodeUnits(shown[row].shown).toStdString() << " reads as "
          << (number ? QString::number(*number) : QStringLiteral("text")).toStdString();
      EXPECT_FALSE(payee) << "the payee of row " << row + 1 << " reads as the number " << payee.value_or(0);
    }
  }
}

}  // namespace
