#include "reference/ContactPersonPickers.h"

#include "reference/ContactDlg.h"
#include "reference/ContactsManager.h"

#include "details/DetailNodes.h"

#include "core/texts/CaseFold.h"
#include "core/reference/ContactAddresses.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int kPickerFindCapacity = 512;


const char16_t* PersonName(const ContactRecord& c, int person) {
  return person == 1 ? c.C1NAME : person == 2 ? c.C2NAME : c.NAME;
}
const char16_t* PersonEmail(const ContactRecord& c, int person) {
  return person == 1 ? c.C1EMAIL : person == 2 ? c.C2EMAIL : c.EMAIL;
}

QString OtherText(const ContactRecord& c) {
  if (c.PersonIndex == 1) return QString::fromUtf16(c.C1TITLE);
  if (c.PersonIndex == 2) return QString::fromUtf16(c.C2TITLE);
  QStringList parts;
  for (const char16_t* part : {c.CITY, c.STATE, c.COUNTRY})
    if (part[0] != 0) parts << QString::fromUtf16(part);
  return parts.join(QStringLiteral(", "));
}

// Inserts the rows of one contact from `position` on: the contact's row, then each
// qualifying person's. Answers the position after the last row inserted.
int InsertContactRows(RecordListView* list, int position, ContactRecord contact, PersonPicker picker, bool select,
                      bool check) {
  contact.PersonIndex = 0;
  InsertListItem(list, position++, contact, select, check);
  for (int person = 1; person <= 2; ++person) {
    if (!PersonQualifies(picker, contact, person)) continue;
    contact.PersonIndex = static_cast<int16_t>(person);
    InsertListItem(list, position++, contact);
  }
  return position;
}

int ComparePersonRows(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  DialogLayout* layout = DialogLayout::Of(dialog);
  const int column = layout && layout->sort.column >= 0 ? layout->sort.column : 0;
  const int direction = layout && layout->sort.column >= 0 && layout->sort.direction != 0 ? layout->sort.direction : 1;
  return CompareListTexts(ContactPersonText(*AsContact(first), column), ContactPersonText(*AsContact(second), column)) *
         direction;
}

bool Contains(const std::u16string& needle, const char16_t* field) {
  const std::u16string_view value(field);
  return FoldCaseForFind(value.substr(0, kPickerFindCapacity - 1)).find(needle) != std::u16string::npos;
}

// The list dialog's block for one picker; everything the pickers share.
void SetUpPicker(ListDialogParams& params, DbHandle database, PersonPicker picker) {
  params.db = database;
  params.titleId = kTextContacts.number;
  CopyToField(params.title, kTextContacts.text);
  params.columnListId = 1340;
  params.columnSubId = picker == PersonPicker::Name ? 1 : 0;
  params.sortSlot = 1;
  params.checkBoxes = picker == PersonPicker::Email ? 1 : 0;
  params.hideEmail = 1;
  params.filterFill = &ContactListFilterSetup;
  params.filterChanged = &ContactListFilterChanged;
  params.fill = [picker](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare&, int, int32_t selected,
                         int32_t, int32_t, uint16_t filter, int32_t, int32_t checkBoxes) {
    return FillContactPersonList(dialog, db, list, picker,
                                 selected, filter, checkBoxes);
  };
  params.cellText = [](QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
    return CopyToBuffer(row ? ContactPersonText(*AsContact(row), column) : QString(), buffer, capacity);
  };
  params.compare = &ComparePersonRows;
  params.onNew = [picker](QDialog* dialog, int32_t db, RecordListView* list, int selectNew, int32_t, int32_t, int32_t,
                          uint16_t presetType) {
    return ContactPersonListAdd(dialog, db, list, picker, selectNew, presetType);
  };
  params.onEdit = [picker](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return ContactPersonListEdit(dialog, db, list, picker);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return ContactPersonListDelete(dialog, db, list);
  };
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    const ContactRecord* contact = SelectedRecord<ContactRecord>(list);
    if (!contact) {
      ShowSelectContactFirst(dialog);
      return 0;
    }
    RunContactUsage(dialog, db, *contact, false);
    return 1;
  };
  params.findMatch = [picker](const char16_t* text, const void* row) {
    return ContactPersonListFind(picker, text, row);
  };
}

}  // namespace

bool PersonQualifies(PersonPicker picker, const ContactRecord& contact, int person) {
  if (person != 1 && person != 2) return false;
  if (PersonName(contact, person)[0] != 0) return true;
  return picker == PersonPicker::Email && PersonEmail(contact, person)[0] != 0;
}

QString ContactPersonText(const ContactRecord& row, int column) {
  switch (column) {
    case 0: return QString::fromUtf16(row.NAME);
    case 1: return QString::fromUtf16(PersonName(row, row.PersonIndex));
    case 2: return QString::fromUtf16(PersonEmail(row, row.PersonIndex));
    case 3: return OtherText(row);
    default: return {};
  }
}

int FillContactPersonList(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker,
                          RecordId selectedId, int typeFilter, int checkBoxes) {
  if (!list) return 0;
  ListRedrawOff redrawOff(list);
  list->records()->clear();
  const int result =
      ForEachStoredRow<ContactRecord>(database, kTableContacts, Conditions{}, [&](ContactRecord& row) {
        const bool selected = selectedId != 0 && row.AFID_CON == selectedId;
        if (typeFilter != 0 && (row.TYPE & typeFilter) == 0 && !selected) return;
        TrimRecordTexts(TableList, kTableContacts, &row, {u"TIMESTAMP"});
        InsertContactRows(list, list->records()->count(), row, picker, selected,
                          selected && picker == PersonPicker::Email && checkBoxes != 0);
      });
  if (!result) {
    ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  SetListSortFirstColumn(DialogLayout::Of(list), 1);
  SetListSortArrow(list, 0, 1);
  if (list->records()->count() > 0) {
    list->records()->sortRows([dialog](const void* a, const void* b) { return ComparePersonRows(a, b, dialog); });
    list->setEnabled(true);
  }
  return 1;
}

RecordId ContactPersonListAdd(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker,
                              int selectNew, int presetType) {
  auto contact = std::make_unique<ContactRecord>();
  contact->TYPE = static_cast<int16_t>(presetType);
  if (RunContactDialog(dialog, database, *contact) != IDOK) return 0;
  MarkDialogChanged(dialog);
  if (list) InsertContactRows(list, 0, *contact, picker, selectNew != 0, false);
  return contact->AFID_CON;
}

int ContactPersonListEdit(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker) {
  RecordListModel* rows = list ? list->records() : nullptr;
  const int edited = list ? GetSelectedListItem(list) : -1;
  ContactRecord* row = edited >= 0 ? rows->recordAt<ContactRecord>(edited) : nullptr;
  if (!row) {
    ShowSelectContactFirst(dialog);
    return 0;
  }
  auto contact = std::make_unique<ContactRecord>();
  *contact = *row;
  if (RunContactDialog(dialog, database, *contact) != IDOK) return 0;
  MarkDialogChanged(dialog);

  // Every row of the contact takes the written record and keeps its own person; the
  // person rows that no longer qualify go, the persons that now qualify get a row.
  const RecordId key = contact->AFID_CON;
  bool hadRow[3] = {};
  std::vector<int> gone;  // ascending
  for (int r = 0; r < rows->count(); ++r) {
    ContactRecord* other = rows->recordAt<ContactRecord>(r);
    if (!other || other->AFID_CON != key) continue;
    const int16_t person = other->PersonIndex;
    *other = *contact;
    other->PersonIndex = person;
    rows->refreshRow(r);
    if (person != 1 && person != 2) continue;
    hadRow[person] = true;
    if (!PersonQualifies(picker, *contact, person)) gone.push_back(r);
  }
  int editedNow = edited;
  bool editedGone = false;
  for (auto r = gone.rbegin(); r != gone.rend(); ++r) {
    rows->removeRecordAt(*r);
    if (*r == editedNow)
      editedGone = true;
    else if (*r < editedNow)
      --editedNow;
  }
  const int insertAt = editedGone ? 0 : editedNow + 1;
  for (int person = 1; person <= 2; ++person) {
    if (hadRow[person] || !PersonQualifies(picker, *contact, person)) continue;
    ContactRecord copy = *contact;
    copy.PersonIndex = static_cast<int16_t>(person);
    InsertListItem(list, insertAt, copy);
  }
  return 1;
}

int ContactPersonListDelete(QDialog* dialog, DbHandle database, RecordListView* list) {
  const ContactRecord* row = list ? SelectedRecord<ContactRecord>(list) : nullptr;
  const RecordId key = row ? row->AFID_CON : 0;
  if (!ContactListDelete(dialog, database, list)) return 0;
  RecordListModel* rows = list->records();
  for (int r = rows->count() - 1; r >= 0; --r) {
    const ContactRecord* other = rows->recordAt<ContactRecord>(r);
    if (other && other->AFID_CON == key) rows->removeRecordAt(r);
  }
  return 1;
}

int ContactPersonListFind(PersonPicker picker, const char16_t* text, const void* row) {
  if (!text || !row) return 0;
  const ContactRecord& c = *AsContact(row);
  const std::u16string needle = FoldCaseForFind(text);
  if (Contains(needle, c.NAME)) return 1;
  if (c.PersonIndex != 0 && Contains(needle, PersonName(c, c.PersonIndex))) return 1;
  if (picker == PersonPicker::Email && Contains(needle, PersonEmail(c, c.PersonIndex))) return 1;
  const QString other = OtherText(c);
  return Contains(needle, Utf16Chars(other)) ? 1 : 0;
}

QString ContactEmailListCheckedAddresses(const RecordListView* list) {
  QString addresses;
  for (int r = 0; list && r < list->records()->count(); ++r) {
    const ContactRecord* row = list->records()->recordAt<ContactRecord>(r);
    if (!row || !list->records()->isChecked(r)) continue;
    const QString address = WithoutControlCharacters(QString::fromUtf16(PersonEmail(*row, row->PersonIndex)));
    if (address.isEmpty()) continue;
    if (!addresses.isEmpty()) addresses += QStringLiteral("; ");
    addresses += address;
  }
  return addresses;
}

std::optional<QString> PickContact(QWidget* window, DbHandle database) {
  std::optional<QString> chosen;
  ListDialogParams params;
  SetUpPicker(params, database, PersonPicker::Name);
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  params.select3 = [&chosen](QDialog*, RecordListView* list) {
    const ContactRecord* row = SelectedRecord<ContactRecord>(list);
    if (!row) return 0;
    chosen = QString::fromUtf16(PersonName(*row, row->PersonIndex));
    return 1;
  };
  RunListDialog(window, params);
  return chosen;
}

std::optional<QString> PickEmailContacts(QWidget* window, DbHandle database) {
  std::optional<QString> chosen;
  ListDialogParams params;
  SetUpPicker(params, database, PersonPicker::Email);
  params.selectChecked = [&chosen](QDialog*, RecordListView* list) {
    chosen = ContactEmailListCheckedAddresses(list);
    return 1;
  };
  RunListDialog(window, params);
  return chosen;
}
