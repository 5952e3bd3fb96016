// Pickers of a person rather than a contact record: each contact is listed as a row of
// its own and one row per contact person that has something to offer (person 1 or 2). The name picker hands back one person's name (the payee of a financial record),
// the e-mail picker the addresses of every ticked row (recipients of an e-mail).
#pragma once

#include "db/records/ContactRecords.h"
#include "TWACODBC.h"

#include <QString>

#include <optional>

class QDialog;
class QWidget;
class RecordListView;

enum class PersonPicker { Name, Email };

// Whether `contact` gets a row for its person 1 or 2 in the picker: the name picker
// lists persons with a name, the e-mail picker persons with a name or an e-mail.
bool PersonQualifies(PersonPicker picker, const ContactRecord& contact, int person);

// The cells of column set 1340 for the row of `contact`'s person `person` (0 the contact
// itself): contact name, the person's name, the person's e-mail, and "Other" (a
// person's title, else city, state and country). A row keeps these texts, its key and
// its person, nothing else of the record.
QString PersonColumnText(const ContactRecord& contact, int person, int column);

// Fills the picker list with the contacts of role `typeFilter` (all for 0) and
// `selectedId`, each followed by its qualifying person rows. 1, or 0 after a reported
// database failure.
int FillContactPersonList(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker,
                          RecordId selectedId, int typeFilter, int checkBoxes);
// The picker's add, edit and delete: they keep every row of the contact in line with
// the picker's rule (rows appear and go as names and e-mails are typed or cleared).
RecordId ContactPersonListAdd(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker,
                              int selectNew, int presetType);
int ContactPersonListEdit(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker);
int ContactPersonListDelete(QDialog* dialog, DbHandle database, RecordListView* list);
// 1 when the name, the person's name, (e-mail picker) the row's e-mail, or the "Other"
// text holds the typed text.
int ContactPersonListFind(PersonPicker picker, const char16_t* text, const void* row);
// The ticked rows' e-mail addresses joined by "; " (a row without an address adds
// nothing), each without control characters.
QString ContactEmailListCheckedAddresses(const RecordListView* list);

// The name of the person the user chose, or no value when cancelled.
std::optional<QString> PickContact(QWidget* window, DbHandle database);
// The addresses of the ticked rows joined by "; " (empty when none has one), or no value
// when cancelled.
std::optional<QString> PickEmailContacts(QWidget* window, DbHandle database);
