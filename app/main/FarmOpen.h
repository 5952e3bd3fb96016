// Opening a farm ("an Acrefield"): its lock, its database, its key counters and the
// format check; the start-up worker that reopens the farm used last; the table of farms
// that the main window's combo box shows; the copying of new ready-made data files.
#pragma once

#include "main/AppContext.h"

#include "core/settings/Registry.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <cstdint>

class HeldFile;
class MarkerScan;
class QComboBox;
class QWidget;

// The source module named in the log for this program's own database work.
inline constexpr char16_t kMainModule[] = u"ACFMMain";

// Opens farm `name` (not empty) into *handle: takes its lock (offering Retry while
// another program holds it, and "Switch To" where that may be this user's reminders
// program), makes a backup first when asked, opens the file, remembers it as LastOpen,
// loads the key counters and brings an older format up to date after asking. Answers 1
// with the lock held in AcrefieldMutex; 0 with nothing left open after the user was told
// why (or declined). `window` owns the prompts; callable from a worker (prompts are
// shown on the user-interface thread).
int OpenAcrefield(QWidget* window, const QString& name, DbHandle* handle, int backupFirst);
// OpenAcrefield that gives up (answering 0, the farm closed and unlocked, nothing said)
// once *cancelled is set; it looks between its steps, and while it waits for the program
// "Switch To" started. With `scan`, the markers of pending work are those of the scan
// the start made, refreshed: each is read again only when it changed since.
int OpenAcrefieldUnlessCancelled(QWidget* window, const QString& name, DbHandle* handle, int backupFirst,
                                 const std::atomic<int32_t>* cancelled, MarkerScan* scan = nullptr);
// OpenAcrefield of the farm `name` just made, whose file `made` its maker holds: only that
// file is opened; another put at the farm's name since (a link, another farm) is said,
// with its owner and who may remove it, and left as it is. 0 when `made` holds nothing.
// `lock` is the farm's lock its maker took on that file (FarmCreation), which the open
// holds on; where it holds nothing, the open takes the farm's lock as any open does.
int OpenNewAcrefield(QWidget* window, const QString& name, const HeldFile& made, FarmLock lock, DbHandle* handle);
// The program "Switch To" starts: the reminders program beside this one, unless a test
// names another (empty: beside this one again).
void SetRemindersProgramForTests(const QString& path);
// Opens a farm on a worker behind a progress dialog whose Cancel gives up; answers 1
// when it is open.
int OpenAcrefieldWithProgress(QWidget* window, const QString& name, DbHandle* handle, int backupFirst);

// Forgets the farm opened last when it is `name` (in any case), which the start would
// otherwise look for again: the farm is gone.
void ForgetLastOpenFarm(const QString& name);

// The start-up worker: copies new ready-made data files, reopens the farm LastOpen
// names when its file exists, and posts kMsgRefill (wParam 0, lParam the open handle or
// 0) to `window`. The name the handle was opened under is left in *openedName before
// the message is posted, after `opened` has had the handle (on the worker) to read ahead.
void StartupThread(QWidget* window, QString* openedName, const std::function<void(DbHandle)>& opened = nullptr);

// Copies every ready-made data file ("*.INI", not a language file) of `programFolder`
// into `destinationFolder` when it is new or changed since it was copied last, or its
// copy cannot be read by this user (both folders end in '/'). The copies are readable by
// whoever may reach into the destination folder.
void CopyNewIniFiles(const QString& programFolder, const QString& destinationFolder);

// Deletes every value of `subKey` below `key` (the product key when `key` is 0).
// Answers the last registry status.
int32_t ClearRegistrySubkey(HKEY key, const char16_t* subKey);

// The farm files of the "Databases" folder ("*.db", regular, not hidden), in the order
// the file system lists them, as names without ".db".
QStringList ListAcrefieldFiles();
int CountAcrefieldFiles();

// The first fill of the farm table and the combo box: every farm file, room for ten
// more, and the farm `handedOverName` made current with `handedOver` (the worker's
// handle). The handle goes only to the farm it was opened for: when that farm is no
// longer listed it is closed.
void FillAcrefieldTable(QComboBox* combo, DbHandle handedOver, const QString& handedOverName);
// Adds a farm's name to the combo box at its sorted place; answers the place.
int AddAcrefieldToCombo(QComboBox* combo, const QString& name);
// Closes every farm of the table that is open and empties the table.
void CloseAcrefieldTable();
// Closes and releases a handle (0 does nothing).
void CloseAcrefieldHandle(DbHandle handle);
