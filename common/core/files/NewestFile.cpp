#include "core/files/NewestFile.h"

#include "core/texts/TextBuffer.h"

#include <QDir>
#include <QFileInfo>

int FindNewestFile(char16_t* folderPath, int capacity) {
  if (!folderPath || !folderPath[0]) return 0;
  QString folder = QString::fromUtf16(folderPath);
  if (!folder.endsWith(u'/')) folder.append(u'/');

  // Access times are not kept reliably on Linux (noatime, relatime), so the newest file
  // is the one modified last.
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  QString newestPath;
  QDateTime newestTime;
  for (const QFileInfo& entry : entries) {
    const QDateTime modified = entry.lastModified();
    if (newestPath.isEmpty() || modified > newestTime) {
      newestTime = modified;
      newestPath = folder + entry.fileName();
    }
  }
  if (capacity > 0) CopyToBuffer(newestPath, folderPath, capacity);
  return static_cast<int>(entries.size());
}
