// Where the desktop entries of an installation go: the menu's applications folders
// (the user's, and the system's shared ones) and the user's desktop folder.
#pragma once

#include <QString>
#include <QStringList>

// The file name of a product's desktop entry ("Acrefield Manager" gives
// "acrefield-manager.desktop").
QString DesktopEntryFileName(const QString& product);
QString UserDesktopFolder();
QString UserMenuFolder();
QStringList SharedMenuFolders();
// The user's icon folder, and the folder of its "hicolor" theme an application icon file
// goes to (scalable for ".svg", else 48x48).
QString UserIconFolder();
QString IconThemeAppsFolder(const QString& iconFile);
// The name a desktop entry's Icon key gives for an icon file: its name without extension.
QString IconThemeName(const QString& iconFile);

// Whether the product's entry is on the desktop, or in a menu folder (shared or the user's,
// or the publisher's group in the user's).
bool DesktopEntryOnDesktop(const QString& product);
bool DesktopEntryInMenu(const QString& product, const QString& publisher = {});
