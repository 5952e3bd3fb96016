#include "core/files/NewestFile.h"

#include <QDir>
#include <QFileInfo>

int FindNewestFile(const QString& folderPath, QString* newest) {
  if (newest) newest->clear();
  if (folderPath.isEmpty()) return 0;
  QString folder = folderPath;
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
  if (newest) *newest = newestPath;
  return static_cast<int>(entries.size());
}
