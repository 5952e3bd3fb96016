#include "db/farm/FarmMarkers.h"

#include "core/files/UserAccounts.h"
#include "db/farm/FarmFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

QStringList MarkerNames(const QString& suffix, const QString& folder) {
  QStringList markers = QDir(folder.isEmpty() ? DatabasesFolder() : folder).entryList(QDir::Files | QDir::Hidden);
  markers.removeIf([&](const QString& name) {
    return name.size() <= suffix.size() || !name.startsWith(QLatin1Char('.')) ||
           !name.endsWith(suffix, Qt::CaseInsensitive);
  });
  return markers;
}

bool IsOwnMarker(const QString& path, QStringList* left) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  if (info.st_uid == ::geteuid()) return true;
  left->append(path + QStringLiteral(": left by the user %1, for that user's next start to finish")
                          .arg(UserAccountName(info.st_uid)));
  return false;
}

bool EntryThere(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

QString MarkedFileIdentity(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return QStringLiteral("%1:%2 %3 %4.%5")
      .arg(quint64(info.st_dev))
      .arg(quint64(info.st_ino))
      .arg(qint64(info.st_size))
      .arg(qint64(info.st_mtim.tv_sec))
      .arg(qint64(info.st_mtim.tv_nsec));
}

bool IsMarkedFile(const QString& path, const QString& recorded) {
  const QString now = MarkedFileIdentity(path);
  if (now.isEmpty() || recorded.isEmpty()) return false;
  const QString inode = recorded.section(u' ', 0, 0);
  if (now.section(u' ', 0, 0) == inode) return true;
  return recorded != inode && now.section(u' ', 1) == recorded.section(u' ', 1);
}
