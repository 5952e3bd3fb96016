/*
 * Builds and reads the names of a farm's files and decides which farm names are allowed. Typed
 * names and names cut out of backup files go through the same CheckFarmName, so both obey one set
 * of rules. Paths are made by joining text straight onto ApplicationFolderPath(), which therefore
 * has to end in a separator. No state is kept: the folder is looked up anew on each call.
 */
#include "db/FarmFiles.h"

#include "core/ApplicationFolder.h"
#include "core/CaseFold.h"
#include "core/SettingsStore.h"
#include "core/TextBuffer.h"

#include <QDir>

#include <algorithm>

#include <string_view>

namespace {

constexpr int kPathCapacity = 261;

// The view owns nothing, so `text` must outlive it and stay unchanged meanwhile.
std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

// Accepts ASCII digits only, which Number relies on; empty text is refused.
bool AllDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Does no checking: the caller runs AllDigits first and passes at most four digits, so the value
// cannot overflow.
int Number(std::u16string_view digits) {
  int value = 0;
  for (char16_t c : digits) value = value * 10 + (c - u'0');
  return value;
}

}  // namespace

// The first failing test decides the answer. The folder is read last, and only for a name that
// passed the other tests.
FarmNameCheck CheckFarmName(const QString& name, bool checkExisting, QChar* badCharacter) {
  if (badCharacter) *badCharacter = QChar();
  if (name.isEmpty()) return FarmNameCheck::Empty;
  if (name.size() > kFarmNameMaxLength) return FarmNameCheck::TooLong;
  for (QChar c : name) {
    if (c.unicode() < 0x20 || std::u16string_view(kFarmNameForbidden).find(c.unicode()) != std::u16string_view::npos) {
      if (badCharacter) *badCharacter = c;
      return FarmNameCheck::BadCharacter;
    }
  }
  if (checkExisting && !ExistingFarmName(name).isEmpty()) return FarmNameCheck::Taken;
  return FarmNameCheck::Valid;
}

QString ExistingFarmName(const QString& name) {
  const QString folder = ApplicationFolderPath();
  if (folder.isEmpty() || name.isEmpty()) return {};
  const QDir databases(folder + QStringLiteral("Databases"));
  const QStringList files = databases.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::NoDotAndDotDot);
  for (const QString& file : files) {
    // Cutting three characters also suits an ending like ".DB", since QDir matches name filters
    // without regard to case by default.
    const QString farm = file.left(file.size() - 3);
    if (EqualsIgnoringCase(View(farm), View(name))) return farm;
  }
  return {};
}

QString FarmDatabasePath(const QString& farm) {
  return ApplicationFolderPath() + QStringLiteral("Databases/") + farm + QStringLiteral(".db");
}

QString FarmMediaFolder(const QString& farm) { return ApplicationFolderPath() + QStringLiteral("Media/") + farm; }

void GetBackupsFolder(char16_t* path, int capacity) {
  if (!path || capacity <= 0) return;
  ReadRegistryString(0, ProductKeyPath, u"Backups", kLocationsSubKey, path, capacity);
  if (path[0] != 0) return;
  QString folder = ApplicationFolderPath();
  if (folder.isEmpty()) return;
  CopyToBuffer(folder + QStringLiteral("Backups"), path, capacity);
}

QString BackupsFolder() {
  char16_t buffer[kPathCapacity] = {};
  GetBackupsFolder(buffer, kPathCapacity);
  QString folder = QString::fromUtf16(buffer);
  // An empty folder stays empty; adding the separator would turn it into "/", the root of the file
  // system.
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

QString BackupFileName(const QString& farm, const QDateTime& when) {
  return farm + when.toString(QStringLiteral("_yyyyMMdd_HHmmss")) + QStringLiteral(".bdb");
}

int ParseBackupFileName(const char16_t* fileName, char16_t* name, int capacity, int* year, int* month, int* day,
                        int* hour, int* minute, int* second) {
  if (name && capacity > 0) std::fill(name, name + capacity, u'\0');
  for (int* number : {year, month, day, hour, minute, second}) {
    if (number) *number = 0;
  }
  const std::u16string_view file(fileName ? fileName : u"");
  // At least one character must remain for the farm, which also makes front() and back() below
  // valid.
  if (file.size() <= size_t(kBackupSuffixLength)) return 0;
  // The suffix is cut from the end, so a farm name may hold underscores itself.
  // "Hill_YYYYMMDD_HHMMSS.bdb" has 24 characters: the first 4 are the farm, the date starts at 1
  // in the suffix and the time at 10.
  const std::u16string_view farm = file.substr(0, file.size() - kBackupSuffixLength);
  const std::u16string_view suffix = file.substr(farm.size());
  const std::u16string_view date = suffix.substr(1, 8);
  const std::u16string_view time = suffix.substr(10, 6);
  if (!AllDigits(date) || !AllDigits(time)) return 0;
  // The name becomes a file name again when the backup is restored: it obeys the rules
  // of a typed name, blanks at its ends included.
  const QString farmName = QString::fromUtf16(farm.data(), qsizetype(farm.size()));
  // Existing farms are not looked up, because a backup normally belongs to a farm that is still
  // there.
  if (farm.front() == u' ' || farm.back() == u' ' || CheckFarmName(farmName, false) != FarmNameCheck::Valid) return 0;
  if (name && capacity > 0) CopyToBuffer(farmName, name, capacity);
  if (year) *year = Number(date.substr(0, 4));
  if (month) *month = Number(date.substr(4, 2));
  if (day) *day = Number(date.substr(6, 2));
  if (hour) *hour = Number(time.substr(0, 2));
  if (minute) *minute = Number(time.substr(2, 2));
  if (second) *second = Number(time.substr(4, 2));
  return 1;
}
