// What the location page decides, without a window: the installation already there
// (from its install manifest), the warning about its database format, the default
// folder, and the checks a chosen folder must pass.
#pragma once

#include "install/WizardContext.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The install manifest: the uninstall entry's values, kept as an INI file in the user's
// data folder. Section and value names.
inline constexpr char16_t kManifestSection[] = u"Uninstall";
QString InstallManifestPath(const QString& product);

struct ExistingInstall {
  enum State { kNone, kFound, kUnreadable } state = kNone;
  QString folder;     // InstallLocation, trimmed; may be empty
  QString dbVersion;  // DBVersion, trimmed
};
ExistingInstall ReadExistingInstall(const QString& manifestPath);

// The warning about the installed version's database format. Versions compare as
// numbers ("25" is the format "0025"); a value that is no number counts as missing.
enum class DbVersionNotice { kNone, kInstallOlder, kUpgrade, kGeneric };
DbVersionNotice DbVersionNoticeFor(const QString& dbVersion);
// The text of the notice (empty for none), with the device note where the device page is on.
QString DbVersionNoticeText(const WizardContext& context, DbVersionNotice notice, bool devicePageOn);

// The folder a new installation goes to: below the user's data folder, or below /opt
// for the system administrator.
QString DefaultInstallFolder();

// False for a folder text holding '<', '>', '"', '|' or a control character (a line
// break would break the manifest and the desktop entries made from it).
bool IsValidPathText(const QString& path);

// The bytes free to the user on the file system that holds `path` (or the nearest folder
// above it that exists); nothing when that cannot be read.
std::optional<uint64_t> FreeBytesFor(const QString& path);
bool IsReadOnlyFileSystem(const QString& path);

// The first thing that stops `path` from being an install folder: 1 not an absolute
// path, 3 a read-only file system, 4 free space unknown, 5 too little free space, 6 a
// folder that cannot be made or written, 7 a step of the path that is not a folder; 0
// when it passes. A missing folder is made and removed again to show it can be made.
using FreeSpaceProbe = std::function<std::optional<uint64_t>(const QString&)>;
int CheckInstallFolder(const QString& path, uint64_t requiredBytes, const FreeSpaceProbe& freeSpace = FreeBytesFor);

// The sizes of the files a control-file section lists that exist in the wizard's folder.
uint64_t AddSectionFileSizes(const WizardContext& context, const QString& section);

// The location page's test of the folder text: the text key of the first failure, empty
// when the folder may be used. Sets `context.installFolder` and `requiredBytes`.
QString CheckLocationText(WizardContext& context, const QString& folderText,
                          const FreeSpaceProbe& freeSpace = FreeBytesFor);

// Whether two folders are the same one (final '/' and symbolic links do not count).
bool SameFolder(const QString& a, const QString& b);
