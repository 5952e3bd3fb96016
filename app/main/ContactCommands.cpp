/*
 * Opens the one Contacts manager for three commands, which differ only in the contact kind and the
 * title text they pass.
 */
#include "core/texts/TextTable.h"
#include "main/ContactCommands.h"

#include "main/AppContext.h"
#include "reference/ContactsManager.h"

#include "db/reference/ContactLinks.h"

bool IsContactCommand(int commandId) {
  return commandId == kCmdContacts || commandId == kCmdMedicationSources || commandId == kCmdAdministeredBy;
}

bool RunContactCommand(QWidget* window, int commandId) {
  if (!IsContactCommand(commandId)) return false;
  if (!CurrentDatabase) return true;
  switch (commandId) {
    // Kind 0 goes with the general Contacts title; the two cases below each pass a kind of their
    // own.
    case kCmdContacts: ShowContactsList(window, CurrentDatabase, 0, 0, kTextContacts, 0); break;
    case kCmdMedicationSources:
      ShowContactsList(window, CurrentDatabase, 0, kContactMedicationSource, kTextSourceOfMedication, 0);
      break;
    case kCmdAdministeredBy:
      ShowContactsList(window, CurrentDatabase, 0, kContactAdministeredBy, kTextAdministeredBy, 0);
      break;
    default: break;
  }
  return true;
}
