/*
 * Decides whether an update check is due, tests the downloaded bytes and collects what they say
 * about newer versions. CheckUpdateFile yields the parsed file that ReadUpdateInfo then walks
 * section by section, handing each description line to ParseUpdateLine. Nothing is kept between
 * calls, and the date of the last check travels as a plain number.
 */
#include "internet/UpdateInfo.h"

#include "core/AppInfo.h"
#include "core/files/IniFile.h"
#include "core/texts/Texts.h"
#include "core/internet/VersionOrder.h"

#include "TWACMisc.h"

#include <QStringDecoder>

namespace {

constexpr qsizetype kVersionLength = 10;
constexpr qsizetype kDescriptionLength = 499;
constexpr qint64 kSniffBytes = 1024;
constexpr int kMaxDescriptionLines = 9999;

QString InvalidUpdateFile() { return Text(kTextInvalidUpdateFile); }

// The title of a web page among the first bytes of the file (the server answered with
// a page instead of the file), or empty.
QString PageTitle(const QString& text) {
  const std::u16string chars = text.toStdU16String();
  for (const char16_t* name : {u"title", u"TITLE", u"Title"}) {
    char16_t* content = nullptr;
    int capacity = 0;
    const bool found = fnXMLExtractByKeyword(chars.c_str(), name, &content, &capacity, nullptr, 0) != nullptr;
    const QString title = found && content ? QString::fromUtf16(content).simplified() : QString();
    // The extract call hands over a buffer of its own, so it is freed in each pass, after `title`
    // has copied the text.
    fnTWACMisc_Free(content);
    // The first spelling found ends the search, even if its title is blank; the caller then goes
    // on to read the bytes as an update file.
    if (found) return title;
  }
  return {};
}

bool IsYes(const QString& value) {
  const QString v = value.trimmed();
  return v.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0 ||
         v.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString CurrentProgramVersion() { return QString::fromUtf16(kProgramVersion); }

QString UpdateInfoAddress(const QString& server, const QString& languageCode) {
  return server + QStringLiteral("/progupdt/ACRF") + languageCode + QStringLiteral("_prod.ini");
}

std::optional<IniFile> CheckUpdateFile(const QByteArray& bytes, QString* reason) {
  const QByteArray start = bytes.left(kSniffBytes);
  if (start.isEmpty()) {
    *reason = InvalidUpdateFile();
    return std::nullopt;
  }
  QStringDecoder decoder(start.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf8);
  const QString title = PageTitle(decoder(start));
  if (!title.isEmpty()) {
    *reason = title;
    return std::nullopt;
  }
  std::optional<IniFile> ini = IniFile::FromBytes(bytes, reason);
  if (!ini) return std::nullopt;
  // Bytes can parse as an ini file and still be something else; a filled Program entry is what
  // identifies update information.
  if (ini->Value(QStringLiteral("CONTROL"), QStringLiteral("Program")).isEmpty()) {
    *reason = InvalidUpdateFile();
    return std::nullopt;
  }
  return ini;
}

UpdateRow ParseUpdateLine(const QString& version, const QString& line) {
  UpdateRow row;
  row.version = version.left(kVersionLength);
  QString rest = line;
  const struct {
    const char* tag;
    bool UpdateRow::*mark;
  } tags[] = {{"<Basic>", &UpdateRow::basic},
              {"<Advanced>", &UpdateRow::advanced},
              {"<Desktop>", &UpdateRow::desktop},
              {"<Device>", &UpdateRow::device}};
  for (const auto& t : tags) {
    const QString tag = QString::fromLatin1(t.tag);
    if (!rest.contains(tag)) continue;
    row.*(t.mark) = true;
    // The tag is overwritten with as many blanks, not removed, so its neighbours stay apart: in
    // "Faster<Basic>lists" seven blanks separate the two words.
    rest.replace(tag, QString(tag.size(), u' '));
  }
  row.description = rest.trimmed().left(kDescriptionLength);
  return row;
}

UpdateInfo ReadUpdateInfo(const IniFile& file, const QString& currentVersion) {
  const QString control = QStringLiteral("CONTROL");
  UpdateInfo info;
  info.program = file.Value(control, QStringLiteral("Program"));
  info.downloadUrl = file.Value(control, QStringLiteral("DownloadURL"));
  info.downloadExe = file.Value(control, QStringLiteral("DownloadEXE"));
  for (const QString& section : file.SectionNames()) {
    if (section.compare(control, Qt::CaseInsensitive) == 0) continue;
    if (CompareVersions(section, currentVersion) <= 0) continue;
    info.newerVersions << section;
    // One yes among the newer sections is enough; later sections cannot clear the flag again.
    info.databaseChanges = info.databaseChanges || IsYes(file.Value(section, QStringLiteral("DatabaseChanges")));
    info.updateCost = info.updateCost || IsYes(file.Value(section, QStringLiteral("UpdateCost")));
    // Keys run 0001, 0002 and so on, and the first blank line ends the section: with 0001, 0002
    // and 0004 filled, two rows are read.
    for (int n = 1; n <= kMaxDescriptionLines; ++n) {
      const QString line = file.Value(section, QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
      if (line.trimmed().isEmpty()) break;
      info.rows.push_back(ParseUpdateLine(section, line));
    }
  }
  return info;
}

bool UpdateCheckDue(int32_t everyDays, int32_t lastCheck, const QDate& today) {
  if (everyDays == 0 || lastCheck == 0) return true;
  // 20240131 splits into 20240131 / 10000 = 2024, 202401 % 100 = 1 and 20240131 % 100 = 31.
  const QDate last(lastCheck / 10000, lastCheck / 100 % 100, lastCheck % 100);
  // A stored number that is no calendar date is treated as if no check had ever run.
  if (!last.isValid()) return true;
  // With `everyDays` 7 and a last check on 20240101, the check is due from 8 January on.
  return last.addDays(everyDays) <= today;
}

int32_t UpdateCheckDate(const QDate& date) { return date.year() * 10000 + date.month() * 100 + date.day(); }
