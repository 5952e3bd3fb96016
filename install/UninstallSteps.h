// The uninstall without a window: the reminders program's autostart entry, the desktop
// entries and folders Uninstall.scu lists, the files Uninstall.lst lists, then the
// wizard's own files, the two lists, the emptied install folder, the install manifest and
// the removal's copy of the wizard beside it. Only paths inside the install folder, the
// desktop's entry folders and the removal's own copy are deleted; the user's farms and
// documents, which the lists do not name, stay.
#pragma once

#include "install/InstallSteps.h"
#include "install/WizardContext.h"

// Runs every step (none stops early) and answers whether all went. The wizard's own
// files (its program, libraries, control and translation files), the lists, the emptied
// install folder and, last of all, the install record go only when everything else went:
// until the record is gone the removal can be run again by the command the record names,
// which before the wizard's own files go is pointed at a copy of the wizard beside the
// record (RemovalCopy.h).
bool RunUninstall(WizardContext& context, const InstallSink& sink);
