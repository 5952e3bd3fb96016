/*
 * Turns a contact record into the texts a list row keeps, and reads them back for display and
 * selection. ContactColumnText sets the column order, and SetListedContact fills both new and
 * existing rows from it.
 */
#include "ui/reference/ContactListRows.h"

#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListView.h"

#include <iterator>

QString ContactColumnText(const ContactRecord& c, int column) {
  // The position is the column number: NAME is 0, C1NAME 12 and C2NAME 18, which must agree with
  // the name-column constants in the header.
  const char16_t* const fields[] = {c.NAME,    c.ADDRESS1, c.ADDRESS2,  c.CITY,    c.STATE,   c.COUNTRY,
                                    c.POSTAL,  c.PHONE,    c.FAX,       c.EMAIL,   c.URL,     c.CONNOTE,
                                    c.C1NAME,  c.C1TITLE,  c.C1PHONE,   c.C1FAX,   c.C1EMAIL, c.C1COMMENT,
                                    c.C2NAME,  c.C2TITLE,  c.C2PHONE,   c.C2FAX,   c.C2EMAIL, c.C2COMMENT};
  static_assert(std::size(fields) == kContactListColumns);
  return column >= 0 && column < int(std::size(fields)) ? QString::fromUtf16(fields[column]) : QString();
}

void SetListedContact(ListedRow& row, const ContactRecord& contact) {
  // Starting from an empty row drops the old texts; the loop below skips empty columns and would
  // leave them standing.
  row = ListedRow{};
  row.key = contact.AFID_CON;
  // Columns past the last written one are not kept at all.
  for (int column = kContactListColumns - 1; column >= 0; --column)
    if (QString text = ContactColumnText(contact, column); !text.isEmpty()) row.setText(column, std::move(text));
}

std::unique_ptr<ListedRow> ListedContact(const ContactRecord& contact) {
  auto row = std::make_unique<ListedRow>();
  SetListedContact(*row, contact);
  return row;
}

QString ContactListText(const void* row, int column) {
  // Cut to one character less than the cell capacity.
  return ListedRowText(row, column).left(kListCellTextCapacity - 1);
}

const ListedRow* ListedContactAt(const RecordListView* list, int row) {
  return list ? list->records()->recordAt<ListedRow>(row) : nullptr;
}

RecordId SelectedContactKey(const RecordListView* list) {
  const ListedRow* row = list ? SelectedRecord<ListedRow>(list) : nullptr;
  return row ? row->key : 0;
}
