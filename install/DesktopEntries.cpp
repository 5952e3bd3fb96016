/*
 * Derives the places and names under which a product's desktop entry and icon are kept, and looks
 * for an entry already there. The existence tests build on the name and folder functions here, so
 * the spelling of a path is settled in one place. No folder or file is created.
 */
#include "install/DesktopEntries.h"

#include <QFileInfo>
#include <QStandardPaths>

QString DesktopEntryFileName(const QString& product) {
  QString name = product.trimmed().toLower();
  // Each space, slash or control character becomes a dash of its own, so "A / B" gives
  // "a---b.desktop".
  for (QChar& c : name)
    if (c == u' ' || c == u'/' || c.unicode() < 0x20) c = u'-';
  return name + QStringLiteral(".desktop");
}

QString UserDesktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

QString UserMenuFolder() { return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation); }

QStringList SharedMenuFolders() {
  QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  // The standard locations include the user's own folder, which is taken out to leave the shared
  // ones.
  folders.removeAll(UserMenuFolder());
  return folders;
}

QString UserIconFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/icons");
}

QString IconThemeAppsFolder(const QString& iconFile) {
  const bool scalable = iconFile.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
  return UserIconFolder() + (scalable ? QStringLiteral("/hicolor/scalable/apps") : QStringLiteral("/hicolor/48x48/apps"));
}

QString IconThemeName(const QString& iconFile) {
  const qsizetype dot = iconFile.lastIndexOf(u'.');
  // A dot in first place does not start an extension: ".icon" stays whole, while "farm.v2.png"
  // gives "farm.v2".
  return dot > 0 ? iconFile.left(dot) : iconFile;
}

bool DesktopEntryOnDesktop(const QString& product) {
  return QFileInfo::exists(UserDesktopFolder() + u'/' + DesktopEntryFileName(product));
}

bool DesktopEntryInMenu(const QString& product, const QString& publisher) {
  const QString name = DesktopEntryFileName(product);
  for (const QString& folder : SharedMenuFolders())
    if (QFileInfo::exists(folder + u'/' + name)) return true;
  if (!publisher.isEmpty() && QFileInfo::exists(UserMenuFolder() + u'/' + publisher + u'/' + name)) return true;
  return QFileInfo::exists(UserMenuFolder() + u'/' + name);
}
