// The removal's own copy of the wizard. The installation record's UninstallString names
// the wizard that removes the installation; once the wizard's files in the install folder
// start to go, it must name a wizard that still starts, or a removal ended part way (a
// crash, a kill) could not be run again. So before they go the removal copies the running
// wizard (its program, its control and translation files and the shared libraries it
// loads from beside it) into a folder beside the record and points the record at that
// copy; the copy goes right after the record.
//
// The copy's folder carries the scratch mark (IsWholeFileScratchName): one left behind
// by a removal ended after its record went is removed by the next run of the wizard once
// it is stale, while one that a record names is kept.
#pragma once

#include "install/WizardContext.h"

#include <QString>
#include <QStringList>

// Whether a listed file is a shared library: the wizard's own too, as it cannot start
// without those it loads from beside it.
bool IsSharedLibrary(const QString& name);

// The program an installation record's UninstallString starts (the text before
// " /CTL="); empty when the record cannot be read or names none.
QString RecordedUninstallProgram(const QString& recordPath);

// The removal copy the record at `recordPath` names: its folder when the record's
// program lies in a marked folder right beside the record; empty otherwise.
QString RecordedRemovalCopy(const QString& recordPath);

// Makes sure the record at `recordPath` names a wizard outside the install folder: the
// copy it names already, or a new copy of the running wizard (its program, control and
// translation files and those of `libraries` that lie beside it), which the record is
// then rewritten, in one step, to start. Answers true and the copy's folder in
// `copyFolder`; false with the system's reason in `reason` and nothing changed (a new
// copy made in part is deleted again).
bool KeepRemovalStartable(const WizardContext& context, const QString& recordPath, const QStringList& libraries,
                          QString* copyFolder, QString* reason);

// Deletes a removal copy: the plain files of its own in `folder`, then the folder.
// Answers 0 or errno (ENOENT for a copy already gone is 0).
int RemoveRemovalCopy(const QString& folder);

// Deletes the removal copies in the record folder `recordFolder` that no record there
// names, that the running wizard (`wizardFolder`) does not run from and that no removal
// has changed for kAbandonedScratchSeconds.
void RemoveAbandonedRemovalCopies(const QString& recordFolder, const QString& wizardFolder);
