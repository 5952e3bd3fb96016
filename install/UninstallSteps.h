// The uninstall without a window: the reminders program's autostart entry, the desktop
// entries and folders Uninstall.scu lists, the files Uninstall.lst lists, then the
// wizard's own files, the two lists, the emptied install folder and the install manifest.
// Only paths inside the install folder and the desktop's entry folders are deleted; the
// user's farms and documents, which the lists do not name, stay.
#pragma once

#include "install/InstallSteps.h"
#include "install/WizardContext.h"

// Runs every step (none stops early) and answers whether all went. The wizard's own
// files (its program, libraries, control and translation files), the lists, the emptied
// install folder and, last of all, the install record go only when everything else went:
// until the record is gone the removal can be run again from the install folder.
bool RunUninstall(WizardContext& context, const InstallSink& sink);
