/*
 * Fills a combo with contacts and turns the contact named there into texts to show or an address
 * to open. The summary and the two launchers find the contact through NamedContact, by the visible
 * name and not by the key stored with the entry. Where no contact is found they get a record with
 * key 0, which they test before using its other fields.
 */
#include "reference/ContactCombo.h"

#include "reference/ContactsManager.h"
#include "ui/combos/ComboNames.h"

#include "core/reference/ContactAddresses.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "ui/prompts/MessageBox.h"
#include "ui/desktop/ShellOpen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace {

// "<text> (<name>)", or the text alone without a name.
QString WithPerson(const char16_t* text, const char16_t* name) {
  // For example, "123" with the name "Vet" gives "123 (Vet)".
  QString result = QString::fromUtf16(text);
  if (name[0] != 0) result += QStringLiteral(" (") + QString::fromUtf16(name) + u')';
  return result;
}

// The first of the contact's own value and its persons' values that is set.
QString FirstOf(const char16_t* own, const char16_t* first, const char16_t* firstName, const char16_t* second,
                const char16_t* secondName) {
  // The contact's own value is shown without a name, a person's value with it. If `own` is empty
  // and both persons have a value, only the first person's appears.
  if (own[0] != 0) return QString::fromUtf16(own);
  if (first[0] != 0) return WithPerson(first, firstName);
  if (second[0] != 0) return WithPerson(second, secondName);
  return {};
}

// The contact named by the combo's current entry or the edit; key 0 when there is none.
std::unique_ptr<ContactRecord> NamedContact(DbHandle database, QComboBox* combo, QLineEdit* edit) {
  // The combo wins when both controls are given, and with neither the name is empty. An empty name
  // skips the lookup; in that case, and when the lookup fails, the record is cleared so that its
  // key is surely 0.
  auto contact = std::make_unique<ContactRecord>();
  const QString text = combo ? combo->currentText() : edit ? LeftWhole(edit->text(), 255) : QString();
  const QString name = TrimmedText(u'B', text);
  if (name.isEmpty() || !FindContactByName(database, Utf16Chars(name), contact.get())) ClearRecord(*contact);
  return contact;
}

void Refuse(QWidget* dialog, TextId title) {
  MessageBox(dialog, Text(kTextErrorInvalidValue), ProductTitle() + QStringLiteral(" - ") + Text(title),
             MB_OK | MB_ICONERROR);
}

}  // namespace

int FillContactCombo(QWidget* dialog, QComboBox* combo, DbHandle database, int typeMask, RecordId selectedId,
                     int withBlank) {
  if (!combo) return 0;
  combo->clear();
  if (withBlank) combo->addItem(QString(), 0);
  int selectedEntry = -1;
  const int result = ForEachStoredRow<ContactRecord>(database, kTableContacts, Conditions{}, [&](const ContactRecord& c) {
        const bool selected = selectedId != 0 && c.AFID_CON == selectedId;
        // One shared bit is enough: with a mask of 6, a TYPE of 4 is listed and a TYPE of 1 is
        // left out. The selected contact is exempt, so a record that already refers to it can
        // still show it.
        if (typeMask != 0 && (c.TYPE & typeMask) == 0 && !selected) return;
        combo->addItem(TrimmedText(u'B', QString::fromUtf16(c.NAME)), c.AFID_CON);
        if (selected) selectedEntry = combo->count() - 1;
      }, TableOrdinal(kTableContacts, u"NAME"));
  // Leaves before the selection and the sort; the entries read up to the failure remain in the
  // combo.
  if (!result) {
    if (dialog) ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  // `selectedEntry` is a position in reading order, so it has to be applied before the sort
  // rearranges the entries.
  if (selectedEntry >= 0) combo->setCurrentIndex(selectedEntry);
  SortComboNames(combo, withBlank ? 1 : 0);
  return 1;
}

void ShowContactSummary(QWidget*, DbHandle database, const ContactRecord* record, QComboBox* combo, QLabel* phone,
                        QLabel* email, QAbstractButton* emailButton, QLabel* web, QAbstractButton* webButton) {
  // Declared outside the branch because `record` may point into it until the end of the function.
  std::unique_ptr<ContactRecord> named;
  if (!record) {
    named = NamedContact(database, combo, nullptr);
    record = named.get();
  }
  const bool known = record->AFID_CON != 0;
  const ContactRecord& c = *record;
  const QString phoneText = known ? FirstOf(c.PHONE, c.C1PHONE, c.C1NAME, c.C2PHONE, c.C2NAME) : QString();
  const QString emailText = known ? FirstOf(c.EMAIL, c.C1EMAIL, c.C1NAME, c.C2EMAIL, c.C2NAME) : QString();
  const QString webText = known ? QString::fromUtf16(c.URL) : QString();
  // Labels follow `known`, not their text: a contact without a telephone number keeps a visible,
  // empty label. The buttons below follow the text instead. A control passed as null is skipped.
  for (auto [label, text] : {std::pair{phone, phoneText}, std::pair{email, emailText}, std::pair{web, webText}}) {
    if (!label) continue;
    label->setText(text);
    label->setVisible(known);
  }
  for (auto [button, shown] : {std::pair{emailButton, !emailText.isEmpty()}, std::pair{webButton, !webText.isEmpty()}}) {
    if (!button) continue;
    button->setEnabled(shown);
    button->setVisible(shown);
  }
}

void OpenContactWebPage(QWidget* dialog, DbHandle database, QComboBox* combo, QLineEdit* edit) {
  const auto contact = NamedContact(database, combo, edit);
  // No contact or no stored address ends silently; the message below is kept for an address that
  // is present but that ContactWebAddress turns into an empty string.
  if (contact->AFID_CON == 0 || contact->URL[0] == 0) return;
  const QString address = ContactWebAddress(QString::fromUtf16(contact->URL));
  if (address.isEmpty()) {
    Refuse(dialog, kTextInternet);
    return;
  }
  OpenWithShell(Utf16Chars(address));
}

void OpenContactEmail(QWidget* dialog, DbHandle database, QComboBox* combo, QLineEdit* edit) {
  const auto contact = NamedContact(database, combo, edit);
  if (contact->AFID_CON == 0) return;
  // Takes the same order as the summary, so the mail goes to the address shown there, here without
  // the person's name added.
  const char16_t* stored = contact->EMAIL[0]     ? contact->EMAIL
                           : contact->C1EMAIL[0] ? contact->C1EMAIL
                                                 : contact->C2EMAIL;
  if (stored[0] == 0) return;
  const QString address = ContactMailAddress(QString::fromUtf16(stored));
  if (address.isEmpty()) {
    Refuse(dialog, kTextEmail);
    return;
  }
  OpenWithShell(Utf16Chars(address));
}
