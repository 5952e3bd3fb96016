// The contact combo of the medication and event screens and the launchers beside it:
// the contact's telephone, e-mail and web page, and buttons that open a new e-mail or
// the web page with the desktop's programs.
#pragma once

#include "db/records/ContactRecords.h"
#include "TWACODBC.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// Fills `combo` with the trimmed names of the contacts that have a bit of `typeMask`
// (every contact for 0) and of `selectedId` whatever its roles, in name order, after an
// empty first entry with `withBlank`; each entry carries its contact's key. Selects the
// entry of `selectedId`. Returns 1, or 0 after a database failure, which is reported
// only when `dialog` is given.
int FillContactCombo(QWidget* dialog, QComboBox* combo, DbHandle database, int typeMask, RecordId selectedId,
                     int withBlank);

// Shows the telephone, e-mail and web address of `record`, or (with none) of the
// contact named by the combo's current entry, in the three labels, and shows and enables
// each button only when there is an e-mail or web address; with no contact the labels
// are emptied and everything is hidden.
void ShowContactSummary(QWidget* dialog, DbHandle database, const ContactRecord* record, QComboBox* combo,
                        QLabel* phone, QLabel* email, QAbstractButton* emailButton, QLabel* web,
                        QAbstractButton* webButton);

// Open the web page, or a new e-mail to the first e-mail address, of the contact named
// in `combo` (or, without a combo, in `edit`). Nothing happens without such a contact or
// address; an address that cannot be opened safely is refused with a message.
void OpenContactWebPage(QWidget* dialog, DbHandle database, QComboBox* combo, QLineEdit* edit);
void OpenContactEmail(QWidget* dialog, DbHandle database, QComboBox* combo, QLineEdit* edit);
