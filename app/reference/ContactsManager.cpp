/*
 * Lists the contacts in the generic list dialog and carries out the actions on them. A fill reads
 * the contact table and turns each kept record into a ListedRow of a key and column texts.
 * Showing, ordering and searching then work on those texts alone, while edit, delete and usage go
 * back to the database by the key. ContactListParams builds the callback block, and
 * ShowContactsList completes it with fill, filter, usage and select before running the dialog.
 * Add, edit and delete touch the list's rows only after the editor returned OK or the delete
 * succeeded.
 */
#include "reference/ContactsManager.h"

#include "reference/ContactDlg.h"

#include "details/DetailNodes.h"
#include "details/UsageList.h"

#include "core/texts/CaseFold.h"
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
#include "ui/reference/ContactListRows.h"

#include <QComboBox>
#include <QDialog>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// One more than the number of characters ContactListFind looks at in each text, so a match that
// ends beyond the 511th character is not found.
constexpr int kContactFindCapacity = 512;

// The roles in the order role lists show them.
struct RoleEntry {
  int role;
  TextId text;
};
// Each role is one bit of a contact's TYPE, so a contact can have several: TYPE 5 (1 + 4) is both
// owner and second party. The table order is the display order, not the numeric one.
constexpr RoleEntry kRoles[] = {{1, kTextOwner},
                                {2, kTextBreeder},
                                {4, kText2ndParty},
                                {32, kTextMilker},
                                {8, kTextSourceOfMedication},
                                {16, kTextAdministeredBy}};

bool Listed(const std::vector<RecordId>& ids, RecordId key) {
  return std::find(ids.begin(), ids.end(), key) != ids.end();
}


}  // namespace

void ShowSelectContactFirst(QWidget* window) {
  MessageBox(window, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
}

// ---- The role combo ----

int ContactListFilterSetup(QDialog*, QComboBox* combo, ListDialogParams* params) {
  if (!combo || !params) return 0;
  combo->clear();
  combo->addItem(Text(kTextAllInList), 0);
  const int filter = params->kind;
  for (const RoleEntry& r : kRoles) {
    // Compares whole values, not bits: filter 4 adds just the second party, while a combined
    // filter such as 3 equals no entry and leaves "all" alone in the combo.
    if (filter != 0 && filter != r.role) continue;
    combo->addItem(Text(r.text), r.role);
  }
  // A count of 2 means "all" plus the one role that matched, so that role at index 1 is chosen.
  // With no filter, or one that matched nothing, "all" at index 0 is.
  combo->setCurrentIndex(filter != 0 && combo->count() == 2 ? 1 : 0);
  return 1;
}

// No combo, no current entry and the "all" entry each give 0, which the fill takes as no role
// filter.
int SelectedContactRole(const QComboBox* combo) {
  return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

// Runs the dialog's own fill again with the same contexts. As ShowContactsList keeps the
// preselected contact in context1, that contact stays listed and is selected again under every
// role, in place of the row the user was on.
int ContactListFilterChanged(QDialog* dialog, RecordListView* list, QComboBox* combo, ListDialogParams* params) {
  if (!params || !params->fill || !params->compare) return 0;
  params->fill(dialog, params->db, list, 0, params->compare, params->sortSlot, params->context1,
               params->context2, params->context3, static_cast<uint16_t>(SelectedContactRole(combo)),
               params->presetId, params->checkBoxes);
  return 1;
}

// ---- Filling ----

int FillContactRows(QWidget* dialog, DbHandle database, RecordListView* list,
                    const std::function<bool(const ContactRecord&)>& keep, RecordId selectedId,
                    const std::vector<RecordId>& presetIds, int checkState,
                    const std::function<int(const void*, const void*)>& compare, int sortSlot) {
  if (!list) return 0;
  ListRedrawOff redrawOff(list);
  RecordListModel* model = list->records();
  // The old rows go before the table is read, so after a failed read the list is left empty.
  model->clear();
  // The cells share the texts the rows keep, and are worked out when a row is shown.
  model->setTextFunction(ContactListText);
  model->setTextsOnDemand(true);
  std::vector<std::unique_ptr<ListedRow>> rows;
  // Positions in `rows`, which are also the model's row numbers, because the model was emptied and
  // takes the rows in this order.
  std::vector<size_t> ticked;
  int selected = -1;
  const int result =
      ForEachStoredRow<ContactRecord>(database, kTableContacts, Conditions{}, [&](ContactRecord& row) {
        const bool isSelected = selectedId != 0 && row.AFID_CON == selectedId;
        const bool preset = Listed(presetIds, row.AFID_CON);
        // The selected and preset contacts are listed even when `keep` rejects them, so a choice
        // made earlier does not vanish because its role changed.
        if (!isSelected && !preset && !keep(row)) return;
        TrimRecordTexts(TableList, kTableContacts, &row, {u"TIMESTAMP"});
        // Taken before the push, so the size is the index this row is about to get: with two rows
        // kept so far, the third gets 2.
        if (isSelected && selected < 0) selected = int(rows.size());
        if ((isSelected || preset) && checkState != 0) ticked.push_back(rows.size());
        rows.push_back(ListedContact(row));
      });
  if (!result) {
    ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  model->appendRecords(std::move(rows));
  // Ticks and selection use the positions noted while reading, so both must be set before sortRows
  // moves the rows.
  for (size_t row : ticked) model->setChecked(int(row), true);
  if (selected >= 0) SelectListRow(list, selected);
  // Reset before the sort below, because a comparator such as ContactListCompare takes its column
  // and direction from the dialog's layout.
  SetListSortFirstColumn(DialogLayout::Of(list), sortSlot);
  SetListSortArrow(list, 0, 1);
  if (model->count() > 0) {
    if (compare) model->sortRows(compare);
    list->setEnabled(true);
  }
  // Sorting may have moved the selected row, so its position is asked for again instead of reusing
  // `selected`.
  if (const int row = GetSelectedListItem(list); row >= 0) list->scrollTo(model->index(row, 0));
  return 1;
}

int ContactListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                    int sortSlot, RecordId selectedId, int typeFilter, const std::vector<RecordId>& presetIds,
                    int checkState) {
  // One shared bit is enough: filter 4 keeps TYPE 5 (5 & 4 = 4) and drops TYPE 2 (2 & 4 = 0).
  const auto hasRole = [typeFilter](const ContactRecord& c) { return typeFilter == 0 || (c.TYPE & typeFilter) != 0; };
  std::function<int(const void*, const void*)> order;
  // Binds the dialog that the list comparator expects as its third argument. It holds references
  // to this call's parameters, so it must not be kept after the fill returns. An empty `compare`
  // leaves `order` empty, and the rows stay in the order they were read.
  if (compare) order = [&](const void* a, const void* b) { return compare(a, b, dialog); };
  return FillContactRows(dialog, database, list, hasRole, selectedId, presetIds, checkState, order, sortSlot);
}

int ContactListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  // A null row gives an empty cell, so the buffer is written in either case.
  CopyToBuffer(row ? static_cast<const ListedRow*>(row)->text(column) : QString(), buffer, capacity);
  return 1;
}

int ContactListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  DialogLayout* layout = DialogLayout::Of(dialog);
  // A negative sort column means no header was clicked yet: column 0 is used, and the direction
  // becomes 1. A stored direction of 0 also counts as 1, since multiplying by 0 would make all
  // rows equal.
  const int column = layout && layout->sort.column >= 0 ? layout->sort.column : 0;
  const int direction = layout && layout->sort.column >= 0 && layout->sort.direction != 0 ? layout->sort.direction : 1;
  return CompareListTexts(static_cast<const ListedRow*>(first)->text(column),
                          static_cast<const ListedRow*>(second)->text(column)) *
         direction;
}

int ContactListFind(const char16_t* text, const void* row) {
  if (!text || !row) return 0;
  const auto& contact = *static_cast<const ListedRow*>(row);
  const std::u16string needle = FoldCaseForFind(text);
  // The name, the address, the note and each contact person's name, title and comment.
  for (int column : {0, 1, 2, 3, 4, 5, 11, 12, 13, 17, 18, 19, 23}) {
    const QString& field = contact.text(column);
    // A view of the QString's own UTF-16 data, valid only while `field` lives. It passes the
    // length along, so the text is not scanned for its end.
    const std::u16string_view value(reinterpret_cast<const char16_t*>(field.utf16()), size_t(field.size()));
    if (FoldCaseForFind(value.substr(0, kContactFindCapacity - 1)).find(needle) != std::u16string::npos) return 1;
  }
  return 0;
}

// ---- Actions ----

RecordId ContactListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, int presetType) {
  // The editor works on this record and the key is read from it afterwards, so RunContactDialog
  // has to leave the new key in AFID_CON when it returns IDOK.
  auto contact = std::make_unique<ContactRecord>();
  contact->TYPE = static_cast<int16_t>(presetType);
  if (RunContactDialog(dialog, database, *contact) != IDOK) return 0;
  MarkDialogChanged(dialog);
  // The row goes to the top whatever the current sort order and role filter; the next fill puts it
  // in its place or leaves it out.
  if (list) InsertListItem(list, 0, std::move(*ListedContact(*contact)), selectNew != 0);
  return contact->AFID_CON;
}

int ContactListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = list ? GetSelectedListItem(list) : -1;
  // This pointer is used again after the editor closes, so the row must not be removed from the
  // model while the editor is open.
  ListedRow* listed = row >= 0 ? list->records()->recordAt<ListedRow>(row) : nullptr;
  if (!listed) {
    ShowSelectContactFirst(dialog);
    return 0;
  }
  // The editor opens the contact as stored now, not as the list last read it.
  auto contact = std::make_unique<ContactRecord>();
  if (!ReadRecordInto(database, listed->key, *contact, &ReadContact)) {
    ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  if (contact->AFID_CON == 0) return 0;  // deleted meanwhile
  if (RunContactDialog(dialog, database, *contact) == IDOK) {
    MarkDialogChanged(dialog);
    // Rewrites the row in place. It is neither sorted nor filtered again, so a contact with a
    // changed name or role keeps its position until the next fill.
    SetListedContact(*listed, *contact);
    list->records()->refreshRow(row);
  }
  // Also reached when the editor was cancelled: 1 tells that a contact was opened, not that it was
  // changed.
  return 1;
}

int DeleteListedContact(QWidget* dialog, DbHandle database, RecordId key) {
  int inUse = 1;
  // Checked before the question, so the user is not asked to confirm a delete that would then be
  // refused.
  if (!CountReferencesToContact(database, key, &inUse)) {
    ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  if (inUse) {
    MessageBox(dialog, Text(kTextCannotDeleteThisItemAsIt), ProductTitle(),
               MB_OK | MB_ICONERROR);
    return 0;
  }
  if (MessageBox(dialog, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  if (!DeleteContactRow(database, key)) {
    ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  MarkDialogChanged(dialog);
  return 1;
}

int ContactListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = list ? GetSelectedListItem(list) : -1;
  const ListedRow* contact = row >= 0 ? list->records()->recordAt<ListedRow>(row) : nullptr;
  if (!contact) {
    ShowSelectContactFirst(dialog);
    return 0;
  }
  if (!DeleteListedContact(dialog, database, contact->key)) return 0;
  // The row leaves the list only after the contact is gone from the database; a refusal, a "No" or
  // a failure keeps it.
  list->records()->removeRecordAt(row);
  return 1;
}

namespace {

// Returns the first text that is not empty: "", "Ann", "Bob" gives "Ann", and all empty gives an
// empty string.
QString FirstNameSet(std::initializer_list<QString> names) {
  for (const QString& name : names)
    if (!name.isEmpty()) return name;
  return {};
}

}  // namespace

QString ContactUsageName(const ContactRecord& contact) {
  return FirstNameSet({QString::fromUtf16(contact.NAME), QString::fromUtf16(contact.C1NAME),
                       QString::fromUtf16(contact.C2NAME)});
}

// Takes the names in the same order as for a record, but from the row's texts, so titling the
// Usage list needs no database read.
QString ContactUsageName(const ListedRow& contact) {
  return FirstNameSet({contact.text(kContactNameColumn), contact.text(kContactPerson1NameColumn),
                       contact.text(kContactPerson2NameColumn)});
}

void RunContactUsage(QWidget* dialog, DbHandle database, RecordId contact, const QString& name, bool listButtons) {
  ListDialogParams params;
  params.db = database;
  CopyToField(params.title, Text(kTextUsage) + QStringLiteral(": ") + name);
  // For the usage fill the contexts are the table and the key in it, unlike the contact list,
  // where context1 is the contact to select.
  params.context1 = kTableContacts;
  params.context2 = contact;
  params.columnListId = 1220;
  params.sortSlot = 1;
  // The fields have opposite senses: refresh is switched on, export and e-mail are switched off,
  // so `listButtons` true gives 1, 0, 0.
  params.showRefresh = listButtons ? 1 : 0;
  params.hideExport = listButtons ? 0 : 1;
  params.hideEmail = listButtons ? 0 : 1;
  params.fill = &UsageListFill;
  params.cellText = &UsageListGetText;
  params.compare = &UsageListCompare;
  RunListDialog(dialog, params);
}

int ContactListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* contact = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!contact) {
    ShowSelectContactFirst(dialog);
    return 0;
  }
  RunContactUsage(dialog, database, contact->key, ContactUsageName(*contact), true);
  return 1;
}

RecordId ContactListSelect(QWidget* dialog, RecordListView* list) {
  const RecordId key = SelectedContactKey(list);
  if (key == 0) ShowSelectContactFirst(dialog);
  return key;
}

// A failed read, a missing contact and Cancel all return 0 without a message from here. The
// calling dialog is not marked as changed either; that is left to the caller.
int EditContact(QWidget* parent, DbHandle database, RecordId contactId) {
  auto contact = std::make_unique<ContactRecord>();
  if (!ReadRecordInto(database, contactId, *contact, &ReadContact) || contact->AFID_CON == 0) return 0;
  return RunContactDialog(parent, database, *contact) == IDOK ? 1 : 0;
}

ListDialogParams ContactListParams(DbHandle database, int typeFilter, TextId title) {
  ListDialogParams params;
  params.db = database;
  params.titleId = title.number;
  CopyToField(params.title, title.text ? title.text : u"");
  // ContactListFilterSetup reads the filter back from `kind` to decide which roles the combo
  // offers.
  params.kind = static_cast<uint16_t>(typeFilter);
  params.columnListId = 1090;
  params.columnSubId = 0;
  params.sortSlot = 1;
  params.filterFill = &ContactListFilterSetup;
  params.cellText = &ContactListGetText;
  params.compare = &ContactListCompare;
  // The lambdas fit the dialog's longer callback signatures to the list actions and drop the
  // contexts these do not use.
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int selectNew, int32_t, int32_t, int32_t,
                    uint16_t presetType) { return ContactListAdd(dialog, db, list, selectNew, presetType); };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return ContactListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return ContactListDelete(dialog, db, list);
  };
  params.findMatch = &ContactListFind;
  return params;
}

void SetOkCancelTexts(ListDialogParams& params) {
  params.okTextId = kTextOK.number;
  CopyToField(params.okText, kTextOK.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
}

RecordId ShowContactsList(QWidget* window, DbHandle database, RecordId selectedId, int typeFilter, TextId title, int selectMode) {
  ListDialogParams params = ContactListParams(database, typeFilter, title);
  params.context1 = selectedId;
  CopyToField(params.helpTopic, u"::/html/AFContacts.htm");
  params.filterChanged = &ContactListFilterChanged;
  // Takes the contact to select from context1 and passes no preset contacts. The dialog's
  // checkBoxes value serves as the check state, so when it is nonzero the selected contact is also
  // ticked.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                   int32_t selected, int32_t, int32_t, uint16_t filter, int32_t, int32_t checkBoxes) {
    return ContactListFill(dialog, db, list, compare, sortSlot,
                           selected, filter, {}, checkBoxes);
  };
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return ContactListUsage(dialog, db, list);
  };
  if (selectMode) {
    SetOkCancelTexts(params);
    params.select1 = [](QDialog* dialog, RecordListView* list) { return ContactListSelect(dialog, list); };
  }
  RunListDialog(window, params);
  // Read after the dialog has closed, as RunListDialog leaves the chosen key in the block it was
  // given.
  return selectMode ? params.result1 : 0;
}
