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

// Whether the product's entry is on the desktop, or in a menu folder (shared or the user's).
bool DesktopEntryOnDesktop(const QString& product);
bool DesktopEntryInMenu(const QString& product);
