/*
 * Adds, edits and deletes the links between an animal and its alternate names or identifiers from
 * the details pane, and writes back values edited in place. The four operations are templates over
 * the editor's parameter type, and a traits struct for each kind supplies the row kinds, read,
 * delete and compare steps that differ. The exported functions at the end only pick the kind. A
 * Details-1 row carries the link record, and the value behind it is read from the database when an
 * edit or a save needs it. Adding, editing and deleting touch the list only after the editor or
 * the database call has succeeded, so a cancelled or failed operation leaves the rows as they
 * were.
 */
#include "animals/AnimalValueDetails.h"

#include "animals/ValueTypeLists.h"
#include "animals/AnimalValueEditor.h"
#include "animals/AnimalValueKinds.h"
#include "details/DetailNodes.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalValueWrites.h"
#include "db/rows/ColumnBits.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"

#include <QWidget>

#include <memory>
#include <string_view>

namespace {

// What the details add to the records of either kind.
template <class Params>
struct DetailTraits;

// The alternate-name side: it inherits what the editor already knows of the kind and adds what the
// pane needs. Only the value text can be changed in place here, so edits of other fields yield no
// change bit.
template <>
struct DetailTraits<NameEditParams> : AltNameKind {
  static constexpr int kLinkKind = kRowNameLink;
  static constexpr int kValueKind = kRowAltName;
  static constexpr const char16_t* kHelp = u"::/html/AFNames.htm#Add";
  static int ReadValue(DbHandle db, RecordId key, Value& v) { return ReadRecordInto(db, key, v, &ReadAltName); }
  static int DeleteLink(DbHandle db, RecordId key) { return DeleteNameXrefRow(db, key); }
  // Copies the edited text into `stored` and returns that column's bit, or returns 0 when the row
  // shows another field or the text is the same. The caller ORs the bits of all rows together.
  static int32_t Changes(Value& stored, const Value& edited, int32_t field) {
    if (field != kAltNameBits.NMVVALUE || std::u16string_view(stored.NMVVALUE) == std::u16string_view(edited.NMVVALUE))
      return 0;
    CopyToField(stored.NMVVALUE, edited.NMVVALUE);
    return kAltNameBits.NMVVALUE;
  }
};

// The identifier side, with the same members as the alternate-name one, so the templates below
// compile against either. Its value has two fields editable in place, the text and the comment.
template <>
struct DetailTraits<IdEditParams> : IdentifierKind {
  static constexpr int kLinkKind = kRowIdLink;
  static constexpr int kValueKind = kRowIdentifier;
  static constexpr const char16_t* kHelp = u"::/html/AFIdentifiers.htm#Add";
  static int ReadValue(DbHandle db, RecordId key, Value& v) { return ReadRecordInto(db, key, v, &ReadIdentifier); }
  static int DeleteLink(DbHandle db, RecordId key) { return DeleteIdXrefRow(db, key); }
  // Each call handles the one field its row shows. If the value goes from "A1" to "A2" and the
  // comment stays, the value row gives the IDVVALUE bit and the comment row gives 0, so only
  // IDVVALUE is marked for writing.
  static int32_t Changes(Value& stored, const Value& edited, int32_t field) {
    if (field == kIdentifierBits.IDVVALUE &&
        std::u16string_view(stored.IDVVALUE) != std::u16string_view(edited.IDVVALUE)) {
      CopyToField(stored.IDVVALUE, edited.IDVVALUE);
      return kIdentifierBits.IDVVALUE;
    }
    if (field == kIdentifierBits.COMMENT && std::u16string_view(stored.COMMENT) != std::u16string_view(edited.COMMENT)) {
      CopyToField(stored.COMMENT, edited.COMMENT);
      return kIdentifierBits.COMMENT;
    }
    return 0;
  }
};

// Runs in two steps, the type choice and then the editor, both working on the same `params`: the
// chooser fills in the type and the editor leaves the resulting link there for the new row.
template <class Params>
int AddForAnimal(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal) {
  using T = DetailTraits<Params>;
  auto params = std::make_unique<Params>();
  const NewValueType choice = ChooseNewValueType<T>(window, database, animal, T::kHelp, &params->type);
  if (choice == NewValueType::kTaken) return 1;
  // A cancelled choice and an animal key of 0 both stop here, before the editor opens.
  if (choice != NewValueType::kChosen || animal == 0) return 0;
  params->animal = animal;
  params->mode = kValueWriteMode;
  if (T::RunEditor(window, database, *params) != 1) return 0;
  // The editor has saved by now, so the result is 1 even when there is no link to show (key 0) or
  // no list to show it in.
  if (T::LinkKey(params->link) == 0 || !details1) return 1;
  ListNode node;
  node.kind = static_cast<int16_t>(T::kLinkKind);
  node.record = MakeRecordBlock(params->link);
  InsertDetailRow(details1, 0, node, true);
  details1->setEnabled(true);
  return 1;
}

// Returns 1 on every path, also after a cancel or a failed read, so the result does not tell
// whether anything changed.
template <class Params>
int EditFromDetails(QWidget* window, DbHandle database, RecordListView* details1, int row, RecordId animal) {
  using T = DetailTraits<Params>;
  ListNode* node = DetailNodeAt(details1, row);
  // A missing row or one of another kind gives null; the kind is checked first because the record
  // may be read as a link only in a link row.
  auto* link = node && node->kind == T::kLinkKind ? node->template recordAs<typename T::Link>() : nullptr;
  if (!link) return 1;
  auto params = std::make_unique<Params>();
  params->animal = animal;
  params->mode = kValueWriteMode;
  // The editor gets a copy of the link, so the row's own record stays unchanged until the editor
  // returns 1.
  params->link = *link;
  // The order matters: the type's key comes from the value that the first call reads. If either
  // call fails, the error is reported and the editor does not open.
  if (!T::ReadValue(database, T::LinkValue(*link), params->value) ||
      !T::FindType(database, T::TypeKey(params->value), &params->type)) {
    ReportDbError(window, database, T::kModule, __LINE__);
    return 1;
  }
  if (T::RunEditor(window, database, *params) != 1) return 1;
  // A link key of 0 after the editor means the animal no longer has this value, so its row goes.
  if (T::LinkKey(params->link) != 0) {
    *link = params->link;
    details1->records()->refreshRow(row);
  } else {
    details1->records()->removeRecordAt(row);
  }
  return 1;
}

// Checks the selection, the row kind and the link key before asking, so the question appears only
// for a row that has a link to delete.
template <class Params>
int DeleteFromDetails(QWidget* window, DbHandle database, RecordListView* details1) {
  using T = DetailTraits<Params>;
  const int row = GetSelectedListItem(details1);
  if (row < 0) {
    ShowSelectItem(window);
    return 0;
  }
  const ListNode* node = DetailNodeAt(details1, row);
  const auto* link = node && node->kind == T::kLinkKind ? node->template recordAs<typename T::Link>() : nullptr;
  if (!link || T::LinkKey(*link) == 0) return 0;
  if (MessageBox(window, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  const RecordId key = T::LinkKey(*link);
  if (!T::DeleteLink(database, key)) {
    ReportDbError(window, database, T::kModule, __LINE__);
    return 0;
  }
  // The row goes only once its link is gone.
  MarkDialogChanged(window);
  details1->records()->removeRecordAt(row);
  return 1;
}

// Reads the value afresh, lays the edited cells over it and writes only the columns that differ.
template <class Params>
int SaveCellEdits(QWidget* window, DbHandle database, RecordListView* details2, const ListNode& linkNode) {
  using T = DetailTraits<Params>;
  const auto* link = linkNode.kind == T::kLinkKind ? linkNode.template recordAs<typename T::Link>() : nullptr;
  // A row that is not a link has nothing to save, which counts as success.
  if (!link) return 1;
  auto stored = std::make_unique<typename T::Value>();
  if (!T::ReadValue(database, T::LinkValue(*link), *stored)) {
    ShowDbError(window, DbLastFailure(database));
    return 0;
  }
  int32_t changes = 0;
  // Without a Details-2 list the loop does not run, `changes` stays 0 and the result is 1. Rows of
  // other kinds are passed over.
  for (int i = 0; details2 && i < details2->records()->count(); ++i) {
    const ListNode* node = DetailNodeAt(details2, i);
    const auto* edited = node && node->kind == T::kValueKind ? node->template recordAs<typename T::Value>() : nullptr;
    if (edited) changes |= T::Changes(*stored, *edited, node->field);
  }
  // Skips the database write when every cell still matches what was read.
  if (changes == 0) return 1;
  return CheckDbResult(window, WriteValueChanges(database, *stored, changes)) ? 1 : 0;
}

}  // namespace

int AddNameForAnimal(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal) {
  return AddForAnimal<NameEditParams>(window, database, details1, animal);
}
int AddIdForAnimal(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal) {
  return AddForAnimal<IdEditParams>(window, database, details1, animal);
}
int DetailsNameEdit(QWidget* window, DbHandle database, RecordListView* details1, int row, RecordId animal) {
  return EditFromDetails<NameEditParams>(window, database, details1, row, animal);
}
int DetailsIdEdit(QWidget* window, DbHandle database, RecordListView* details1, int row, RecordId animal) {
  return EditFromDetails<IdEditParams>(window, database, details1, row, animal);
}
int DetailsNameDelete(QWidget* window, DbHandle database, RecordListView* details1) {
  return DeleteFromDetails<NameEditParams>(window, database, details1);
}
int DetailsIdDelete(QWidget* window, DbHandle database, RecordListView* details1) {
  return DeleteFromDetails<IdEditParams>(window, database, details1);
}
int SaveNameCellEdits(QWidget* window, DbHandle database, RecordListView* details2, const ListNode& linkNode) {
  return SaveCellEdits<NameEditParams>(window, database, details2, linkNode);
}
int SaveIdCellEdits(QWidget* window, DbHandle database, RecordListView* details2, const ListNode& linkNode) {
  return SaveCellEdits<IdEditParams>(window, database, details2, linkNode);
}
