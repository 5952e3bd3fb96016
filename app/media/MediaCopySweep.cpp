#include "media/MediaCopySweep.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/WholeFile.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/queries/QueryIo.h"
#include "db/records/MediaRecords.h"
#include "db/rows/RowAccess.h"
#include "db/rows/StoredRows.h"
#include "db/schema/Schema.h"
#include "media/MediaItems.h"
#include "media/StagedMediaCopy.h"

#include "TWACMisc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

// "<8 digits>.<extension>", checked by hand: the open runs this on the start-up worker.
bool IsCopyName(const QString& name) {
  constexpr int kDigits = 8;
  return name.size() > kDigits + 1 && name[kDigits] == u'.' &&
         std::all_of(name.begin(), name.begin() + kDigits, [](QChar c) { return c >= u'0' && c <= u'9'; }) &&
         !name.mid(kDigits + 1).contains(u'.');
}

bool IsStagedName(const QString& name) {
  StagedCopyName parts;
  return ParseStagedCopyName(QFile::encodeName(name), &parts) && IsCopyName(QFile::decodeName(parts.copy));
}

}  // namespace

void SettleStagedMediaCopies(DbHandle database, int folder, bool removeUnwritten) {
  auto row = std::make_unique<MediaObjectRecord>();
  bool settled = true;  // every staged copy was read against its row, and placed where it is the row's
  for (const QByteArray& entry : EntryNamesAt(folder)) {
    StagedCopyName parts;
    if (!ParseStagedCopyName(entry, &parts) || !IsCopyName(QFile::decodeName(parts.copy))) continue;
    const EntryLook look = LookAt(folder, entry);
    if (!look.there || !S_ISREG(look.info.st_mode) || look.info.st_uid != ::geteuid()) continue;
    const RecordId key = parts.copy.left(8).toInt();
    MediaObjectRecord* slot = row.get();
    ClearRecord(*row);
    if (!ReadMediaObject(database, key, &slot)) {
      settled = false;
      continue;
    }
    // The row it was staged for was written: the save had only to put it in place. One
    // that cannot be put in place now (a full disk) is the row's picture all the same and
    // waits for a later open.
    if (row->AFID_OBJ == key && StagedForRow(*row, parts.token) &&
        ::renameat(folder, entry.constData(), folder, parts.copy.constData()) != 0)
      settled = false;
  }
  // The rest belong to rows never written, once no save can still be writing them.
  if (settled && removeUnwritten) RemoveAbandonedScratchFilesAt(folder, IsStagedName);
}

int RemoveAbandonedCopyScratch(int folder) { return RemoveAbandonedScratchFilesAt(folder, IsWholeFileScratchName); }

int RemoveUnnamedMediaCopies(DbHandle database, const QString& farmName) {
  // Only a folder that may hold the farm's pictures is swept, through the descriptor it
  // was proven on: a link in its place, or another user's folder, is never swept.
  const FarmMediaFolderAccess media = OpenFarmMediaFolder(farmName, false, true);
  if (ApplicationFolderPath().isEmpty() || !media.folder.valid()) return 0;
  RemoveAbandonedCopyScratch(media.folder.get());
  // What no row names is removed only from a folder this program may remove (RemovalFlaw:
  // another user who may write Media can rename there another farm's folder, whose
  // pictures that user may not remove).
  const bool placed = media.removal.isEmpty();
  SettleStagedMediaCopies(database, media.folder.get(), placed);
  QStringList files;
  for (const QByteArray& entry : EntryNamesAt(media.folder.get())) files << QFile::decodeName(entry);
  if (!std::any_of(files.begin(), files.end(), IsCopyName)) return 0;
  QSet<QString> named;
  const int t = kTableObjects;
  const int read = ForEachStoredRow<MediaObjectRecord>(
      database, t, {},
      [&](const MediaObjectRecord& row) {
        named.insert(QFileInfo(MediaItemCopyPath(farmName, row)).fileName().toLower());
      },
      0, {TableOrdinal(t, u"AFID_OBJ"), TableOrdinal(t, u"ORIGINAL")});
  if (!read) return 0;
  if (!placed) {
    const auto unnamed = std::count_if(files.begin(), files.end(), [&named](const QString& name) {
      return IsCopyName(name) && !named.contains(name.toLower());
    });
    if (unnamed > 0) {
      const QString line = FillPlaceholders(Text(kTextUnnamedCopiesLeft), {FarmMediaFolder(farmName), farmName,
                                                                          QString::number(unnamed), media.removal});
      fnLogMsg(0, ProductKeyPath, kLogNotice, kTextUnnamedCopiesLeft.number, u"%s", Utf16Chars(line));
    }
    return 0;
  }
  int removed = 0;
  for (const QString& name : files) {
    if (!IsCopyName(name) || named.contains(name.toLower())) continue;
    const QByteArray entry = QFile::encodeName(name);
    const EntryLook look = LookAt(media.folder.get(), entry);
    if (look.there && S_ISREG(look.info.st_mode) && ::unlinkat(media.folder.get(), entry.constData(), 0) == 0) ++removed;
  }
  return removed;
}
