// A report run over the test's farm: writes through a ReportWriter into a file of the
// test's home and reads the file back as its lines, checking the encoding on the way.
#pragma once

#include "db/FarmFixture.h"
#include "db/reports/ReportWriter.h"

#include <QFile>

#include <functional>

// The lines of a report file: it must start with the byte-order mark FF FE, hold UTF-16
// little-endian text and end every line with CR LF.
inline QStringList ReportFileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << path.toStdString();
    return {};
  }
  const QByteArray bytes = file.readAll();
  if (!bytes.startsWith("\xFF\xFE")) ADD_FAILURE() << "no byte-order mark";
  if (bytes.size() % 2 != 0) ADD_FAILURE() << "odd number of bytes";
  QString text;
  for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
    text += QChar(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n"))) ADD_FAILURE() << "last line not ended by CR LF";
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (const QString& line : lines)
    if (line.contains(u'\n') || line.contains(u'\r')) ADD_FAILURE() << "bare line break in " << line.toStdString();
  return lines;
}

class ReportDbTest : public FarmDbTest {
 protected:
  // The lines `write` puts into a report of the farm "Hill Farm".
  QStringList Written(const std::function<void(ReportWriter&)>& write) {
    const QString path = TestHome() + QStringLiteral("/report.htm");
    ReportWriter report(db_, QStringLiteral("Hill Farm"), options_);
    if (!report.Open(path).ok) {
      ADD_FAILURE() << "report not opened";
      return {};
    }
    write(report);
    EXPECT_TRUE(report.Close().ok);
    return ReportFileLines(path);
  }

  // Every switch on, as All Data has them.
  static ReportOptions AllOn() {
    ReportOptions o;
    o.Summary = o.Details = o.Events = o.Characteristics = o.Milking = o.Eggs = o.Financial = 1;
    o.Breeding = o.Incubation = o.Contacts = o.Categories = o.Species = o.Breeds = o.Locations = 1;
    o.EventTypes = o.Medications = o.Lists = o.Rin = 1;
    return o;
  }

  ReportOptions options_ = AllOn();
};
