// The File menu's farm commands on the main window: New (the database made on a
// worker while the main window waits disabled), Switch (the combo box), Rename (with
// its backups), Delete, and Backup and Restore through the backup commands. Each
// leaves the farm table, the combo box, CurrentDatabase and the farm lock in line.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// Closes every open farm of the table and releases the farm lock; CurrentDatabase 0.
void CloseOpenFarms();
// The name of the open farm, empty when none is open.
QString OpenFarmName();

// Menu New: dialog 1348, then the worker. The main window stays disabled until the
// worker's kMsgNewFarmCreated arrives (OnNewAcrefieldCreated).
void NewAcrefield(QWidget* window);
// The main window's answer to kMsgNewFarmCreated: the new farm joins the table and the
// combo box and is opened; then the controls come back and the lists are refilled.
void OnNewAcrefieldCreated(QWidget* window);
// Waits for a new-farm worker that is still running (the exit sequence), serving the
// boxes it shows meanwhile.
void JoinNewAcrefieldWorker();

// The combo box's selection changed: the chosen farm is opened in place of the open one.
void SwitchAcrefield(QWidget* window);
// Menu Rename: dialog 1394, the question, then the database file and (when asked) its
// backups get the new name; the farm is opened again under it.
void RenameAcrefield(QWidget* window);
// Menu Delete: after the question the farm's database and media folder are deleted; its
// backups stay. No farm is open afterwards.
void DeleteCurrentAcrefield(QWidget* window);

// Menu Backup and Restore.
void BackupAcrefield(QWidget* window);
void RestoreAcrefield(QWidget* window);
