// The File menu's Backup and Restore commands, the backups made when a farm is opened,
// and the restore list. The main window owns the farm that is open: these functions
// take its name, and the restore takes the way to close every open farm; reopening the
// farm and refilling the lists stay with the main window.
#pragma once

#include "db/farm/FarmBackup.h"

#include <QString>

#include <functional>

class QComboBox;
class QDialog;
class RecordListView;
class QWidget;
struct ListDialogParams;

// Runs a zip job in progress dialog 1329 (hidden for the listing); 1 when it succeeded
// and was not cancelled, else 2.
int RunZipJob(QWidget* window, ZipJobParams& job);

// Backs up `farm` with `description`: 1 written (after a box naming the files it was
// made without, when any: BackupFarm); 0 failed or cancelled, after an error box with
// the job's text. The farm may stay open: its database is copied through the
// engine, and only from the file `farmFile` when given (the file the farm's open
// proved; BackupFarm).
int RunBackup(QWidget* window, const QString& farm, const QString& description,
              const DbFileIdentity* farmFile = nullptr);
// The automatic backups of the opening of a farm: 10927 "Automatic backup at database
// open" (when AskBackupAtOpen said so) and 10572 "Automatic backup prior to database
// update". 1 written; 0 failed or cancelled, with `why` (the job's text) left for the
// opening to show: it says what becomes of the farm without the backup.
int RunBackupAtOpen(QWidget* window, const QString& farm, const DbFileIdentity* farmFile, QString* why);
int RunBackupBeforeUpgrade(QWidget* window, const QString& farm, const DbFileIdentity* farmFile, QString* why);

// Menu Backup: asks for the description (dialog 1350) and backs up `farm` (the farm
// open in the main window, whose database is the file `farmFile`; nothing happens for an
// empty name). 1 when a backup was written.
int RunBackupCommand(QWidget* window, const QString& farm, const DbFileIdentity* farmFile = nullptr);

// Menu Restore: the restore list (dialog 1349, its filter preset to `openFarm`), the
// question 10616 (which names the owner of another user's backup), then `closeFarms`
// and the restore in progress dialog 1329, of the archive only while it belongs to whom
// the list showed. Answers the restored farm's name (the main window opens it and
// rebuilds its farm list), or empty when nothing was restored.
QString RunRestoreCommand(QWidget* window, const QString& openFarm, const std::function<void()>& closeFarms);

// The restore list's block: filter, fill, texts, order, Delete and Select. `chosen`
// receives the row picked with Select; `openFarm` is the filter's first choice.
void SetupRestoreList(ListDialogParams& params, const QString& openFarm, BackupListRow* chosen);

// The restore list's functions, for the list dialog and its tests.
int BackupListInitFilter(QComboBox* combo, const QString& openFarm);
int BackupListFill(QDialog* dialog, RecordListView* list,
                   const std::function<int(const void*, const void*, QDialog*)>& compare, int slot);
int BackupListGetText(const BackupListRow& row, int column, char16_t* buffer, int capacity);
int BackupListCompare(const BackupListRow* first, const BackupListRow* second, QDialog* dialog);
int BackupListDelete(QDialog* dialog, RecordListView* list);
