/*
 * Opens the contact list for three menu commands, either with type 0 or narrowed to one contact
 * type, and tells the caller whether the command was one of them.
 */
#include "main/ACFMContactCommands.h"

#include "main/ACFMMain.h"
#include "reference/ACFMContactList.h"

#include "db/ContactLinks.h"

bool IsContactCommand(int commandId) {
  return commandId == kCmdContacts || commandId == kCmdMedicationSources || commandId == kCmdAdministeredBy;
}

bool RunContactCommand(QWidget* window, int commandId) {
  if (!IsContactCommand(commandId)) return false;
  // Without an open database the command still counts as handled, so the caller does not look for
  // another handler.
  if (!CurrentDatabase) return true;
  switch (commandId) {
    case kCmdContacts: ShowContactsList(window, CurrentDatabase, 0, 0, 10012, u"Contacts", 0); break;
    case kCmdMedicationSources:
      ShowContactsList(window, CurrentDatabase, 0, kContactMedicationSource, 10350, u"Source of Medication", 0);
      break;
    case kCmdAdministeredBy:
      ShowContactsList(window, CurrentDatabase, 0, kContactAdministeredBy, 10360, u"Administered by", 0);
      break;
    default: break;
  }
  return true;
}
