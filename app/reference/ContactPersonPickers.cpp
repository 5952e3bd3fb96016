/*
 * Shows contacts together with their contact persons in one list, for picking a name or a set of
 * e-mail addresses. Each stored contact becomes a row of its own plus one row for each person that
 * qualifies, and all of them carry the contact's key, so edit, delete and usage act on the whole
 * contact from whichever row is selected. The rows keep their own column texts, which sorting,
 * searching and the pickers' results read without going back to the database. SetUpPicker wires
 * these functions into the list dialog; PickContact and PickEmailContacts differ in the picker
 * kind and in what they take from the list on OK.
 */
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
#include "db/rows/RowAccess.h"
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

// A search looks at no more than the first 511 UTF-16 units of a column text; see Contains.
constexpr int kPickerFindCapacity = 512;


// Any person other than 1 or 2 means the contact itself. The pointer leads into the record, so it
// is valid only while that record lives and keeps its contents.
const char16_t* PersonName(const ContactRecord& c, int person) {
  return person == 1 ? c.C1NAME : person == 2 ? c.C2NAME : c.NAME;
}
const char16_t* PersonEmail(const ContactRecord& c, int person) {
  return person == 1 ? c.C1EMAIL : person == 2 ? c.C2EMAIL : c.EMAIL;
}

// The last column: a person's title, or for the contact itself its place. Empty parts are skipped
// so no stray comma appears: city "Lyon", no state and country "France" give "Lyon, France".
QString OtherText(const ContactRecord& c, int person) {
  if (person == 1) return QString::fromUtf16(c.C1TITLE);
  if (person == 2) return QString::fromUtf16(c.C2TITLE);
  QStringList parts;
  for (const char16_t* part : {c.CITY, c.STATE, c.COUNTRY})
    if (part[0] != 0) parts << QString::fromUtf16(part);
  return parts.join(QStringLiteral(", "));
}

// The columns of a picker row.
constexpr int kPersonColumns = 4;
// Must stay the column for which PersonColumnText returns the e-mail address; searching and the
// address list read the row's text by this number.
constexpr int kPersonEmailColumn = 2;

// A picker row: the contact's key, which of its persons the row stands for (0 the
// contact itself, 1 or 2 a contact person) and the texts of its columns.
struct ListedPerson : ListedRow {
  int16_t person = 0;
};

// fromUtf16 copies the characters, so the row does not depend on the record afterwards and the
// caller may reuse it. Empty texts are not set at all.
ListedPerson PersonRow(const ContactRecord& contact, int person) {
  ListedPerson row;
  row.key = contact.AFID_CON;
  row.person = static_cast<int16_t>(person);
  for (int column = kPersonColumns - 1; column >= 0; --column)
    if (QString text = PersonColumnText(contact, person, column); !text.isEmpty()) row.setText(column, std::move(text));
  return row;
}

// Inserts the rows of one contact from `position` on: the contact's row, then each
// qualifying person's. Answers the position after the last row inserted.
int InsertContactRows(RecordListView* list, int position, const ContactRecord& contact, PersonPicker picker,
                      bool select, bool check) {
  // Only the contact's own row takes the selection and the tick. From position 0, a contact where
  // just person 2 qualifies fills rows 0 and 1, and the answer is 2.
  InsertListItem(list, position++, PersonRow(contact, 0), select, check);
  for (int person = 1; person <= 2; ++person)
    if (PersonQualifies(picker, contact, person)) InsertListItem(list, position++, PersonRow(contact, person));
  return position;
}

// Reads the sort column and direction from the dialog's layout on each call, so it follows the
// current sort state. Without a layout or with a negative column it falls back to column 0
// ascending, and a direction of 0 counts as 1. A direction of -1 turns a result of 3 into -3,
// which reverses the order.
int ComparePersonRows(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  DialogLayout* layout = DialogLayout::Of(dialog);
  const int column = layout && layout->sort.column >= 0 ? layout->sort.column : 0;
  const int direction = layout && layout->sort.column >= 0 && layout->sort.direction != 0 ? layout->sort.direction : 1;
  return CompareListTexts(static_cast<const ListedPerson*>(first)->text(column),
                          static_cast<const ListedPerson*>(second)->text(column)) *
         direction;
}

// Folds the field here but expects the needle already folded, so the caller folds it once for all
// the columns it tries. An empty needle is found in every text.
bool Contains(const std::u16string& needle, const QString& field) {
  const std::u16string_view value(reinterpret_cast<const char16_t*>(field.utf16()), size_t(field.size()));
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
    return CopyToBuffer(row ? static_cast<const ListedPerson*>(row)->text(column) : QString(), buffer, capacity);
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
  // A person's row leads to the usage of its whole contact, as the key is shared. The contact is
  // read again because the row holds column texts and not the record that ContactUsageName needs.
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    const ListedPerson* row = SelectedRecord<ListedPerson>(list);
    if (!row) {
      ShowSelectContactFirst(dialog);
      return 0;
    }
    auto contact = std::make_unique<ContactRecord>();
    if (!ReadRecordInto(db, row->key, *contact, &ReadContact)) {
      ReportDbError(dialog, db, kContactModule, __LINE__);
      return 0;
    }
    RunContactUsage(dialog, db, row->key, ContactUsageName(*contact), false);
    return 1;
  };
  params.findMatch = [picker](const char16_t* text, const void* row) {
    return ContactPersonListFind(picker, text, row);
  };
}

}  // namespace

// Decides only about persons 1 and 2; the contact's own row is added without asking. A person with
// an e-mail address but no name gets a row in the e-mail picker and none in the name picker. The
// test looks at the first character alone, so a name of blanks would count as a name;
// FillContactPersonList trims the record before it asks.
bool PersonQualifies(PersonPicker picker, const ContactRecord& contact, int person) {
  if (person != 1 && person != 2) return false;
  if (PersonName(contact, person)[0] != 0) return true;
  return picker == PersonPicker::Email && PersonEmail(contact, person)[0] != 0;
}

// Column 0 is the contact's name for persons too, so sorting by it brings the rows of one contact
// together. For person 0, column 1 repeats that name.
QString PersonColumnText(const ContactRecord& contact, int person, int column) {
  switch (column) {
    case 0: return QString::fromUtf16(contact.NAME);
    case 1: return QString::fromUtf16(PersonName(contact, person));
    case 2: return QString::fromUtf16(PersonEmail(contact, person));
    case 3: return OtherText(contact, person);
    default: return {};
  }
}

// Builds all rows in a vector first and hands them to the model only after the query succeeded, so
// a failure leaves the list empty and not half filled.
int FillContactPersonList(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker,
                          RecordId selectedId, int typeFilter, int checkBoxes) {
  if (!list) return 0;
  ListRedrawOff redrawOff(list);
  RecordListModel* model = list->records();
  model->clear();
  // The cells share the texts the rows keep, and are worked out when a row is shown.
  model->setTextFunction([](const void* row, int column) {
    return static_cast<const ListedPerson*>(row)->text(column).left(kListCellTextCapacity - 1);
  });
  model->setTextsOnDemand(true);
  std::vector<std::unique_ptr<ListedPerson>> rows;
  int selected = -1;
  const int result =
      ForEachStoredRow<ContactRecord>(database, kTableContacts, Conditions{}, [&](ContactRecord& row) {
        const bool isSelected = selectedId != 0 && row.AFID_CON == selectedId;
        // typeFilter is a bit mask and 0 lets every contact through. With filter 4, a TYPE of 5
        // passes and a TYPE of 1 does not, unless it is the contact to be selected, which is kept
        // in any case.
        if (typeFilter != 0 && (row.TYPE & typeFilter) == 0 && !isSelected) return;
        TrimRecordTexts(TableList, kTableContacts, &row, {u"TIMESTAMP"});
        // The size before the push is the index of the contact's own row. If the first contact
        // takes two rows and the second is the selected one, selected is 2.
        if (isSelected && selected < 0) selected = int(rows.size());
        rows.push_back(std::make_unique<ListedPerson>(PersonRow(row, 0)));
        for (int person = 1; person <= 2; ++person)
          if (PersonQualifies(picker, row, person))
            rows.push_back(std::make_unique<ListedPerson>(PersonRow(row, person)));
      });
  if (!result) {
    ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  model->appendRecords(std::move(rows));
  // selected is an index in database order, so the tick and the selection must be applied before
  // the sort below moves the rows.
  if (selected >= 0) {
    if (picker == PersonPicker::Email && checkBoxes != 0) model->setChecked(selected, true);
    SelectListRow(list, selected);
  }
  // The sort state has to be reset before sorting, because ComparePersonRows takes its column and
  // direction from the layout.
  SetListSortFirstColumn(DialogLayout::Of(list), 1);
  SetListSortArrow(list, 0, 1);
  if (model->count() > 0) {
    model->sortRows([dialog](const void* a, const void* b) { return ComparePersonRows(a, b, dialog); });
    list->setEnabled(true);
  }
  return 1;
}

// A record with key 0 tells the editor that the contact is new, and presetType gives it its roles.
// The new rows go in at the top without a new sort. Returns the new key, or 0 when the editor did
// not end with OK; a null list only skips the insertion.
RecordId ContactPersonListAdd(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker,
                              int selectNew, int presetType) {
  auto contact = std::make_unique<ContactRecord>();
  contact->TYPE = static_cast<int16_t>(presetType);
  if (RunContactDialog(dialog, database, *contact) != IDOK) return 0;
  MarkDialogChanged(dialog);
  if (list) InsertContactRows(list, 0, *contact, picker, selectNew != 0, false);
  return contact->AFID_CON;
}

// Updates the list in place after the edit, in three steps: rewrite the contact's rows, remove
// those that no longer qualify, insert those that are missing. The order matters, because each
// step relies on the row numbers the one before it left.
int ContactPersonListEdit(QDialog* dialog, DbHandle database, RecordListView* list, PersonPicker picker) {
  RecordListModel* rows = list ? list->records() : nullptr;
  const int edited = list ? GetSelectedListItem(list) : -1;
  const ListedPerson* row = edited >= 0 ? rows->recordAt<ListedPerson>(edited) : nullptr;
  if (!row) {
    ShowSelectContactFirst(dialog);
    return 0;
  }
  // The editor opens the contact as stored now.
  auto contact = std::make_unique<ContactRecord>();
  if (!ReadRecordInto(database, row->key, *contact, &ReadContact)) {
    ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  if (contact->AFID_CON == 0) return 0;  // deleted meanwhile
  if (RunContactDialog(dialog, database, *contact) != IDOK) return 0;
  MarkDialogChanged(dialog);

  // Every row of the contact shows the written record for its own person; the person
  // rows that no longer qualify go, the persons that now qualify get a row.
  const RecordId key = contact->AFID_CON;
  // Indexed by person, so entry 0 is never used.
  bool hadRow[3] = {};
  std::vector<int> gone;  // ascending
  // Removal waits until the loop is done, since taking out a row here would shift the ones still
  // to be visited.
  for (int r = 0; r < rows->count(); ++r) {
    ListedPerson* other = rows->recordAt<ListedPerson>(r);
    if (!other || other->key != key) continue;
    const int person = other->person;
    *other = PersonRow(*contact, person);
    rows->refreshRow(r);
    if (person != 1 && person != 2) continue;
    hadRow[person] = true;
    if (!PersonQualifies(picker, *contact, person)) gone.push_back(r);
  }
  int editedNow = edited;
  bool editedGone = false;
  // Removing from the bottom up keeps the remaining numbers in gone valid, while editedNow follows
  // the edited row. With row 5 edited and rows 3 and 4 gone, removing 4 makes it 4 and removing 3
  // makes it 3, where the row now stands.
  for (auto r = gone.rbegin(); r != gone.rend(); ++r) {
    rows->removeRecordAt(*r);
    if (*r == editedNow)
      editedGone = true;
    else if (*r < editedNow)
      --editedNow;
  }
  // New person rows go directly below the edited row, or to the top when that row was itself
  // removed.
  const int insertAt = editedGone ? 0 : editedNow + 1;
  for (int person = 1; person <= 2; ++person)
    if (!hadRow[person] && PersonQualifies(picker, *contact, person))
      InsertListItem(list, insertAt, PersonRow(*contact, person));
  return 1;
}

// Deletes the whole contact, even when a person's row is selected. The key is copied out first
// because the row it came from is removed below. When the deletion does not go through, the list
// keeps all its rows.
int ContactPersonListDelete(QDialog* dialog, DbHandle database, RecordListView* list) {
  const ListedPerson* row = list ? SelectedRecord<ListedPerson>(list) : nullptr;
  const RecordId key = row ? row->key : 0;
  if (!key) {
    ShowSelectContactFirst(dialog);
    return 0;
  }
  if (!DeleteListedContact(dialog, database, key)) return 0;
  RecordListModel* rows = list->records();
  // Runs backwards so that a removal shifts only rows already checked.
  for (int r = rows->count() - 1; r >= 0; --r) {
    const ListedPerson* other = rows->recordAt<ListedPerson>(r);
    if (other && other->key == key) rows->removeRecordAt(r);
  }
  return 1;
}

// Tries the columns one by one and stops at the first hit. Column 1 is skipped for the contact's
// own row, where it repeats column 0, and the e-mail column is searched only in the e-mail picker.
int ContactPersonListFind(PersonPicker picker, const char16_t* text, const void* row) {
  if (!text || !row) return 0;
  const auto& listed = *static_cast<const ListedPerson*>(row);
  const std::u16string needle = FoldCaseForFind(text);
  if (Contains(needle, listed.text(0))) return 1;
  if (listed.person != 0 && Contains(needle, listed.text(1))) return 1;
  if (picker == PersonPicker::Email && Contains(needle, listed.text(kPersonEmailColumn))) return 1;
  return Contains(needle, listed.text(3)) ? 1 : 0;
}

// Joins the addresses in row order. Control characters are taken out before the empty test, so a
// text made of nothing else adds no separator. Of three ticked rows where the second has no
// address, the result is the first and third joined by "; ". An address found in two ticked rows
// appears twice.
QString ContactEmailListCheckedAddresses(const RecordListView* list) {
  QString addresses;
  for (int r = 0; list && r < list->records()->count(); ++r) {
    const ListedPerson* row = list->records()->recordAt<ListedPerson>(r);
    if (!row || !list->records()->isChecked(r)) continue;
    const QString address = WithoutControlCharacters(row->text(kPersonEmailColumn));
    if (address.isEmpty()) continue;
    if (!addresses.isEmpty()) addresses += QStringLiteral("; ");
    addresses += address;
  }
  return addresses;
}

// Returns the text of column 1, which is the person's name for a person's row and the contact's
// name for its own row. The value stays unset when no row was selected.
std::optional<QString> PickContact(QWidget* window, DbHandle database) {
  std::optional<QString> chosen;
  ListDialogParams params;
  SetUpPicker(params, database, PersonPicker::Name);
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  params.select3 = [&chosen](QDialog*, RecordListView* list) {
    const ListedPerson* row = SelectedRecord<ListedPerson>(list);
    if (!row) return 0;
    chosen = row->text(1);
    return 1;
  };
  RunListDialog(window, params);
  return chosen;
}

// The callback assigns even when no ticked row has an address, so an empty text after OK differs
// from the unset value of a dialog that was not confirmed.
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
