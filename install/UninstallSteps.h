// The uninstall without a window: the reminders program's autostart entry, the desktop
// entries and folders Uninstall.scu lists, the files Uninstall.lst lists (not the
// wizard's own), the install manifest and the two lists. Only paths inside the install
// folder and the desktop's entry folders are deleted; the user's farms and documents,
// which the lists do not name, stay.
#pragma once

#include "install/InstallSteps.h"
#include "install/WizardContext.h"

// Runs every step (none stops early) and answers whether all went. When a step failed the
// install record and the two lists stay, so the removal can run again; the shared
// libraries stay in any case until the wizard itself goes.
bool RunUninstall(WizardContext& context, const InstallSink& sink);

// When the wizard closes after an uninstall that went through: its control and
// translation files, its own program and the libraries it kept go, then the install
// folder and its parent when nothing else is left in them.
void RemoveWizardAfterUninstall(const WizardContext& context);
