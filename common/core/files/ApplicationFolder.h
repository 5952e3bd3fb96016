// The application folder below which every file of the programs lives, kept as
// ApplicationPath under Options\Locations (ending in '/'), and its sub-folders, made at
// every start.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

inline constexpr char16_t kLocationsSubKey[] = u"Options\\Locations";
inline constexpr char16_t kApplicationPathValue[] = u"ApplicationPath";
// The folder shared by all users, when one is configured for this machine: the value
// SharedDocuments under the product key's Options\Locations of the machine settings.
inline constexpr char16_t kSharedDocumentsValue[] = u"SharedDocuments";

// The sub-folders, in the order they are made.
extern const char16_t* const ApplicationSubFolders[9];

// ReadOnly: the folder holds its farms' folder, but this user may not write it (a copy
// from a disc, a disk mounted read-only): the start goes on, its farms open for viewing.
enum class ApplicationFolderResult { Ready, ReadOnly, Cancelled, SettingsUnavailable, Unwritable, Refused };

// Answers which Documents folder takes the data when the user's and the shared one
// differ: 1 the current user's, 2 the shared one (all users), 0 cancel.
using ShareQuestion = std::function<int()>;

// Given the application folder that cannot be written, answers the folder to keep the
// data in instead (the application folder is made inside it), or empty to give up.
using FolderChoice = std::function<QString(const QString& unwritableFolder)>;

// Makes sure ApplicationPath names an existing folder (choosing it when it does not)
// and makes its sub-folders. `askShare` is asked only when both Documents folders are
// known and differ. When the folder or a sub-folder cannot be made or written,
// `chooseAnother` is asked until it names one that can or gives up (Unwritable); but a
// folder that holds its "Databases" folder and that the kernel does not let this user
// write (EACCES, EPERM, EROFS) is kept as it is: ReadOnly, with `refusal` (when given)
// saying the system's reason. A sub-folder that is a link, or that a user who may not
// change the farms made (OpenApplicationFolderBelow), is used for nothing: Refused, with
// `refusal` (when given) naming it and who may remove it. A sub-folder kept on another
// disk through a link (Media, Backups) that leads nowhere now (the disk is not mounted),
// or that is not followed (the folder that holds it was shared since the user made it,
// or the link is another user's), is a part missing, no reason to stop: Ready, with
// `missing` (when given) naming each such link and why.
ApplicationFolderResult PrepareApplicationFolder(const ShareQuestion& askShare, const FolderChoice& chooseAnother = {},
                                                 QString* refusal = nullptr, QStringList* missing = nullptr);

// The application folder inside `base` (`base` itself when it already is one), ending in '/'.
QString ApplicationFolderIn(const QString& base);

// A path the settings keep under Options\Locations (Backups, Exports, LastObject ...),
// read whole however long; empty when none is stored.
QString LocationSetting(const char16_t* valueName);

// The stored application folder, ending in '/' (empty when none is stored).
QString ApplicationFolderPath();
// The folder of the running program, ending in '/', whole.
QString ProgramFolderPath();
// The shared Documents folder configured for the machine, or empty.
QString SharedDocumentsFolder();
