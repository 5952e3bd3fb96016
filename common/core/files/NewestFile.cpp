#include "core/files/NewestFile.h"

#include "core/files/FolderEntries.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

int FindNewestFile(const QString& folderPath, QString* newest) {
  if (newest) newest->clear();
  if (folderPath.isEmpty()) return 0;
  QString folder = folderPath;
  if (!folder.endsWith(u'/')) folder.append(u'/');

  // Below the application folder the folder is reached a step at a time, so that a link
  // or another user's folder in the Reports folder's place offers nothing; each entry is
  // judged as itself, never through a link.
  const FolderFd fd = OpenFolderAnywhere(folder, false, nullptr, OutsideFolder::AsPathLeads);
  if (!fd.valid()) return 0;
  std::vector<QString> names;
  for (const QByteArray& entry : EntryNamesAt(fd.get())) names.push_back(QFile::decodeName(entry));
  std::sort(names.begin(), names.end());
  // Access times are not kept reliably on Linux (noatime, relatime), so the newest file
  // is the one modified last.
  int files = 0;
  QString newestPath;
  struct timespec newestTime {};
  for (const QString& name : names) {
    const EntryLook look = LookAt(fd.get(), QFile::encodeName(name));
    if (!look.there || S_ISDIR(look.info.st_mode)) continue;
    ++files;
    const struct timespec modified = look.info.st_mtim;
    if (newestPath.isEmpty() || modified.tv_sec > newestTime.tv_sec ||
        (modified.tv_sec == newestTime.tv_sec && modified.tv_nsec > newestTime.tv_nsec)) {
      newestTime = modified;
      newestPath = folder + name;
    }
  }
  if (newest) *newest = newestPath;
  return files;
}
