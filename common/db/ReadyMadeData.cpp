/*
 * Finds the ready-made values of a species in a per-language INI file and turns them into a
 * SpecieRecord. PredefinedDataPath picks the file, LookupPredefinedSpecie walks its numbered
 * sections until a NAME matches, and ParseDayTriple checks and packs the day ranges. The record is
 * cleared first and filled only after a match.
 */
#include "db/ReadyMadeData.h"

#include "core/ApplicationFolder.h"
#include "core/CaseFold.h"
#include "core/DateArithmetic.h"
#include "core/IniFile.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"

#include <QFileInfo>
#include <QStringList>

#include <iterator>

namespace {

// "minimum,average,maximum" in days; 0 when it is not three numbers of 0 to 999.
int32_t ParseDayTriple(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 3) return 0;
  int days[3] = {};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    days[i] = parts[i].trimmed().toInt(&ok);
    // The limit of 999 keeps each number within three decimal digits: "58, 63, 68" is accepted,
    // while "58,63" and "58,63,1000" give 0.
    if (!ok || days[i] < 0 || days[i] > 999) return 0;
  }
  return GestationTriple{days[0], days[1], days[2]}.pack();
}

bool IsYes(const QString& text) {
  return text.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0 ||
         text.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString PredefinedDataPath(const QString& kind) {
  const QString folder = ApplicationFolderPath() + QStringLiteral("Other/");
  const QString own = folder + kind + u'_' + QString::fromUtf16(LanguageCode) + QStringLiteral(".INI");
  // A file that exists but cannot be read counts as missing. The fallback path is returned
  // unchecked, so the caller has to cope with a failed load.
  if (QFileInfo(own).isReadable()) return own;
  return folder + kind + QStringLiteral("_0000.INI");
}

int LookupPredefinedSpecie(const char16_t* name, SpecieRecord* record) {
  *record = SpecieRecord{};
  const auto file = IniFile::Load(PredefinedDataPath(QStringLiteral("SPECIE")));
  if (!file) return 0;
  const std::u16string_view wanted(name ? name : u"");
  // Sections must be numbered 00001, 00002 and so on without a gap, because the first one lacking
  // a NAME ends the search.
  for (int number = 1;; ++number) {
    const QString section = QString::asprintf("%05d", number);
    const QString sectionName = file->Value(section, QStringLiteral("NAME")).left(255).trimmed();
    if (sectionName.isEmpty()) return 0;
    if (!EqualsIgnoringCase(sectionName.toStdU16String(), wanted)) continue;
    // `capacity` counts the terminator: 21 keeps at most 20 characters, cut before the trimming.
    const auto value = [&](const char* key, int capacity) {
      return file->Value(section, QLatin1String(key)).left(capacity - 1).trimmed();
    };
    CopyToBuffer(sectionName, record->NAME, int(std::size(record->NAME)));
    CopyToBuffer(value("DESCRIPTION", 256), record->DESCRIPTION, int(std::size(record->DESCRIPTION)));
    CopyToBuffer(value("DAM", 21), record->DAM_LABEL, int(std::size(record->DAM_LABEL)));
    CopyToBuffer(value("SIRE", 21), record->SIRE_LABEL, int(std::size(record->SIRE_LABEL)));
    record->GESTATION = ParseDayTriple(value("GESTATION", 20));
    // A missing or malformed GESTATION leaves heat and reminders empty even when the section has
    // them.
    if (record->GESTATION != 0) {
      record->HEAT = ParseDayTriple(value("HEAT", 20));
      int16_t* days[] = {&record->BRDREM1D, &record->BRDREM2D, &record->BRDREM3D, &record->BRDREM4D, &record->BRDREM5D};
      char16_t* labels[] = {record->BRDREM1L, record->BRDREM2L, record->BRDREM3L, record->BRDREM4L, record->BRDREM5L};
      for (int i = 0; i < 5; ++i) {
        bool ok = false;
        const int count = value(QStringLiteral("BrdRem%1Days").arg(i + 1).toLatin1().constData(), 256).toInt(&ok);
        const QString label = value(QStringLiteral("BrdRem%1Label").arg(i + 1).toLatin1().constData(), 256);
        // Stopping here keeps the filled reminders contiguous: with a bad third pair, 1 and 2 stay
        // and 4 and 5 are not read.
        if (!ok || count <= 0 || count > 999 || label.isEmpty()) break;
        *days[i] = int16_t(count);
        CopyToBuffer(label.left(20), labels[i], 21);
      }
    }
    if (IsYes(value("MILKING", 20))) record->OPTIONS |= 0x1;
    if (IsYes(value("EGGS", 20))) record->OPTIONS |= 0x2;
    return 1;
  }
}
