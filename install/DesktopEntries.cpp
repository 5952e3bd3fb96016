#include "install/DesktopEntries.h"

#include <QFileInfo>
#include <QStandardPaths>

QString DesktopEntryFileName(const QString& product) {
  QString name = product.trimmed().toLower();
  for (QChar& c : name)
    if (c == u' ' || c == u'/' || c.unicode() < 0x20) c = u'-';
  return name + QStringLiteral(".desktop");
}

QString UserDesktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

QString UserMenuFolder() { return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation); }

QStringList SharedMenuFolders() {
  QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  folders.removeAll(UserMenuFolder());
  return folders;
}

bool DesktopEntryOnDesktop(const QString& product) {
  return QFileInfo::exists(UserDesktopFolder() + u'/' + DesktopEntryFileName(product));
}

bool DesktopEntryInMenu(const QString& product) {
  const QString name = DesktopEntryFileName(product);
  for (const QString& folder : SharedMenuFolders())
    if (QFileInfo::exists(folder + u'/' + name)) return true;
  return QFileInfo::exists(UserMenuFolder() + u'/' + name);
}
