// The installation itself, without a window: the install folder, the two uninstall
// lists, the files, the desktop entries, the install manifest and the reminders
// program's autostart entry, each step written to the log as it goes. A failing step
// sets the context's failed flag and the later steps that need it are not run.
#pragma once

#include "install/WizardContext.h"

#include <QString>

#include <functional>

class QFile;

// How the install reports while it runs (on the worker's thread).
struct InstallSink {
  std::function<void(const QString& line)> log;
  std::function<void(int percent)> progress;
  // A file is busy: true to try again, false to give up.
  std::function<bool(const QString& file)> retryBusy;
  // Puts one listed file from the wizard's folder in place in the install folder,
  // answering errno (0 on success); CopyInFolder when empty.
  std::function<int(const QString& name)> copyFile;
};

// When the control file names a reminders program: asks its running copy over its socket
// to end before its files are replaced or removed, and waits a few seconds for it.
void StopRemindersProgram(const WizardContext& context);

// Deletes the scratch files that copies, entry and record writes of a run killed part
// way left in the folders the install and the uninstall write to: the install folder and
// its sub-folders of installed files, the icon theme's folders, the desktop, the autostart
// folder, the menu, the publisher's group in it and the group's folders of the product,
// and the folder of the installation record, where it also deletes the stale removal
// copies of the wizard that no record names (RemovalCopy.h). Both runs do this first.
void RemoveAbandonedWizardScratch(const WizardContext& context);

// Runs every step in order and answers whether all went (the context's failed flag
// says the same).
bool RunInstall(WizardContext& context, const InstallSink& sink);

// The list files of the uninstall: UTF-16LE with the byte-order mark, one entry a line
// ended by CR LF. Opens `path` for appending: a new file, or one without the mark, starts
// with the mark.
bool OpenUninstallList(const QString& path, QFile& file);
bool AppendListLine(QFile& file, const QString& line);
// The lines of a list file (UTF-16LE with or without the mark), trimmed of blanks.
QStringList ReadUninstallList(const QString& path);

// A desktop entry that starts `program` in `workingFolder`, shown with the theme icon
// `icon` (none when empty).
QString DesktopEntryText(const QString& name, const QString& program, const QString& workingFolder,
                         const QString& icon = {});
// `path` as one argument of a desktop entry's Exec key.
QString ExecArgument(const QString& path);
// Where the desktop's autostart entries go, and the reminders program's entry.
QString AutostartFolder();

// The percent to show after `done` of `total` steps, from the last one shown.
int ReportProgress(const InstallSink& sink, int done, int total, int lastPercent);

// Whether one of the user's own processes runs the program `fileName` of `folder` (also
// when that file has been replaced or deleted since it started).
bool IsProgramRunning(const QString& folder, const QString& fileName);
