/*
 * Runs two type lists, for names and for identifiers, from one set of templates: TypeTraits
 * supplies the table, texts, key and database calls of a record type, and the functions below are
 * written once against it. TypeListParams packs them as callbacks for the generic list dialog,
 * adding a select callback when a type is to be picked. Adding and editing open ValueTypeDlg,
 * whose accept() saves through SaveNameType or SaveIdType into the shared SaveType. The record is
 * the common state: the dialog works on the caller's record in place, and its result 1 tells the
 * caller to mark the list as changed.
 */
#include "animals/ValueTypeLists.h"

#include "details/ReferenceRows.h"

#include "core/reference/ReferenceNames.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/animals/ValueTypeWrites.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <string_view>

namespace {

// What differs between the two type lists.
template <class Record>
struct TypeTraits;

template <>
struct TypeTraits<NameTypeRecord> {
  static constexpr int kTable = kTableNameTypes;
  static constexpr TextId kTitle = kTextNameTypes;
  static constexpr uint32_t kColumnSet = 1190;
  static constexpr const char16_t* kModule = u"ACFMNameType";
  // Two overloads, because AddType reads the key from its own mutable record while the other
  // callbacks see rows as const.
  static RecordId& Key(NameTypeRecord& r) { return r.AFID_NMT; }
  static RecordId Key(const NameTypeRecord& r) { return r.AFID_NMT; }
  static int Count(DbHandle db, RecordId key, int* inUse) { return CountAltNamesByNameType(db, key, inUse); }
  static int Delete(DbHandle db, RecordId key) { return DeleteNameTypeRow(db, key); }
  static int RunDialog(QWidget* parent, DbHandle db, NameTypeRecord& r) { return RunNameTypeDialog(parent, db, r); }
  // The type dialog saves name types with flags 0, so column 1 has nothing to show for them.
  static QString SharedText(const NameTypeRecord&) { return {}; }
};

template <>
struct TypeTraits<IdTypeRecord> {
  static constexpr int kTable = kTableIdTypes;
  static constexpr TextId kTitle = kTextIdentifierTypes;
  static constexpr uint32_t kColumnSet = 1150;
  static constexpr const char16_t* kModule = u"ACFMIDType";
  static RecordId& Key(IdTypeRecord& r) { return r.AFID_IDT; }
  static RecordId Key(const IdTypeRecord& r) { return r.AFID_IDT; }
  static int Count(DbHandle db, RecordId key, int* inUse) { return CountIdentifiersByIdType(db, key, inUse); }
  static int Delete(DbHandle db, RecordId key) { return DeleteIdTypeRow(db, key); }
  static int RunDialog(QWidget* parent, DbHandle db, IdTypeRecord& r) { return RunIdTypeDialog(parent, db, r); }
  static QString SharedText(const IdTypeRecord& r) {
    // Only the shared bit is tested; FLAGS 0x40000000 gives "X", and other bits have no effect on
    // the cell.
    return (r.FLAGS & kSharedIdType) != 0 ? QStringLiteral("X") : QString();
  }
};

// Each way of failing, a database error included, returns the id of the name box, because accept()
// puts the focus on whatever control id it gets back. 0 is therefore reserved for success.
template <class Record>
int SaveType(QWidget* dialog, DbHandle database, Record& record, const char16_t* name, int32_t flags) {
  if (!AcceptReferenceName(dialog, name)) return ValueTypeDlg::kName;
  const TypeSaveResult saved = SaveValueType(database, record, name, flags);
  if (saved.saved()) return 0;
  // A name already in use is an ordinary refusal with its own message; saved.result is shown only
  // for the other failures.
  if (saved.nameTaken)
    ShowNameTaken(dialog);
  else
    ShowDbError(dialog, saved.result);
  return ValueTypeDlg::kName;
}

template <class Record>
const Record* Row(const void* row) {
  return static_cast<const Record*>(row);
}

// Gives the one text per cell that both display and sorting use, so the order on screen matches
// what the user reads. A column other than 0 and 1 yields an empty text.
template <class Record>
QString CellText(const Record& record, int column) {
  switch (column) {
    case 0: return QString::fromUtf16(record.NAME);
    case 1: return TypeTraits<Record>::SharedText(record);
    default: return {};
  }
}

template <class Record>
int GetTypeText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(CellText(*Row<Record>(row), column), buffer, capacity);
  return 1;
}

// The search looks at the name only; the null argument stands where a second text could be given.
template <class Record>
int FindType(const char16_t* text, const void* row) {
  return RowTextContains(text, Row<Record>(row)->NAME, nullptr);
}

// Reloads the list from the database, then sorts it. Returns 1 only when the read succeeded; after
// a failed read, rows that had already arrived stay in the list.
template <class Record>
int FillTypes(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot) {
  if (!list) return 0;
  // Repainting is held back while rows are cleared, added and sorted. Every path from here on has
  // to reach the matching call at the end, or the list stays frozen.
  list->setUpdatesEnabled(false);
  list->records()->clear();
  const DbResult read = ReadValueTypes(
      database, std::function<void(const Record&)>([&](const Record& type) { InsertListItem(list, 0, type); }));
  ShowDbError(dialog, read);
  SetListSortFirstColumn(DialogLayout::Of(dialog), sortSlot);
  if (list->records()->count() > 0) {
    if (compare) {
      // The list is given this comparator to keep, so it holds its own copy of `compare` instead
      // of a reference to the caller's argument. The dialog is held as a plain pointer and has to
      // outlive the list's use of it.
      const auto comparator = [compare, dialog](const void* a, const void* b) { return compare(a, b, dialog); };
      list->setSorting(sortSlot, comparator);
      list->records()->sortRows(comparator);
    }
    list->setEnabled(true);
  } else {
    // An empty list is disabled; the branch above enables it again once a later fill finds rows.
    list->setEnabled(false);
  }
  list->setUpdatesEnabled(true);
  return read ? 1 : 0;
}

template <class Record>
int CompareTypes(const void* first, const void* second, QDialog* dialog) {
  // A negative sort column means none is chosen yet, and the name column is used. Column 1 then
  // orders ID types by their "X" or empty text.
  const int column = SortColumn(dialog) < 0 ? 0 : SortColumn(dialog);
  return CompareCellTexts(CellText(*Row<Record>(first), column), CellText(*Row<Record>(second), column), dialog);
}

// The key of the new type comes from the record itself, which the save fills in, so it is read
// only after the dialog has ended with 1. Leaving the dialog any other way adds no row and returns
// 0.
template <class Record>
RecordId AddType(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew) {
  // The zeroed key is what makes ValueTypeDlg title itself as new instead of edit.
  Record type{};
  if (TypeTraits<Record>::RunDialog(dialog, database, type) != 1) return 0;
  MarkDialogChanged(dialog);
  if (list) InsertListItem(list, 0, type, selectNew != 0);
  return TypeTraits<Record>::Key(type);
}

// Passes the dialog a pointer to the record inside the list row, not a copy. A save therefore
// changes the row's data directly and only the display needs refreshing.
template <class Record>
int EditType(QDialog* dialog, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  // The row number is tested first, so recordAt is not called with a negative row when nothing is
  // selected.
  Record* type = row < 0 ? nullptr : list->records()->recordAt<Record>(row);
  if (!type) {
    ShowSelectItem(dialog);
    return 0;
  }
  if (TypeTraits<Record>::RunDialog(dialog, database, *type) != 1) return 0;
  MarkDialogChanged(dialog);
  list->records()->refreshRow(row);
  return 1;
}

// Hands the count and delete functions of the record type to the shared helper, which decides
// between them; with no selection it receives key 0.
template <class Record>
int DeleteType(QDialog* dialog, DbHandle database, RecordListView* list) {
  using T = TypeTraits<Record>;
  const Record* type = SelectedRecord<Record>(list);
  return DeleteUnreferencedRow(dialog, database, list, type ? T::Key(*type) : 0, T::Count, T::Delete, T::kModule);
}

template <class Record>
int TypeUsage(QDialog* dialog, DbHandle database, RecordListView* list) {
  const Record* type = SelectedRecord<Record>(list);
  if (!type) {
    ShowSelectItem(dialog);
    return 0;
  }
  // The usage window gets the table number along with the key, since a key alone does not say
  // which of the two type tables it belongs to.
  RunReferenceUsage(dialog, database, QString::fromUtf16(type->NAME), TypeTraits<Record>::kTable,
                    TypeTraits<Record>::Key(*type), 0);
  return 1;
}

template <class Record>
int SelectType(QDialog*, RecordListView* list) {
  const Record* type = SelectedRecord<Record>(list);
  return type ? TypeTraits<Record>::Key(*type) : 0;
}

// The block of the manager (no select) or, with `pick`, of the picker.
template <class Record>
ListDialogParams TypeListParams(DbHandle database, bool pick, const char16_t* helpTopic) {
  using T = TypeTraits<Record>;
  ListDialogParams params;
  params.db = database;
  params.titleId = T::kTitle.number;
  CopyToField(params.title, T::kTitle.text);
  params.columnListId = T::kColumnSet;
  params.sortSlot = 1;
  // The generic dialog passes more arguments than these lists need. The lambdas drop the extra
  // ones and capture nothing, so the returned block does not depend on any local of this function.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot, int32_t,
                   int32_t, int32_t, uint16_t, int32_t, int32_t) {
    return FillTypes<Record>(dialog, db, list, compare, sortSlot);
  };
  params.cellText = GetTypeText<Record>;
  params.compare = CompareTypes<Record>;
  params.findMatch = FindType<Record>;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t, uint16_t) {
    // The last argument asks AddType to select the new row. The key is narrowed to the int that
    // this callback returns.
    return static_cast<int>(AddType<Record>(dialog, db, list, 1));
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return EditType<Record>(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return DeleteType<Record>(dialog, db, list);
  };
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return TypeUsage<Record>(dialog, db, list);
  };
  // Without a select callback the dialog only manages the list. The picker adds one, lets a double
  // click choose a row, and relabels the two buttons as Select and Cancel.
  if (pick) {
    params.select1 = SelectType<Record>;
    params.doubleClickSelects = 1;
    params.okTextId = kTextSelect.number;
    CopyToField(params.okText, kTextSelect.text);
    params.cancelTextId = kTextCancel.number;
    CopyToField(params.cancelText, kTextCancel.text);
    // A null topic leaves the field as ListDialogParams initialised it.
    if (helpTopic) CopyToField(params.helpTopic, helpTopic);
  }
  return params;
}

template <class Record>
RecordId PickType(QWidget* window, DbHandle database, const char16_t* helpTopic) {
  ListDialogParams params = TypeListParams<Record>(database, true, helpTopic);
  RunListDialog(window, params);
  // The result of RunListDialog is not used here; the chosen key comes back through result1 in the
  // same block, which is why `params` is a modifiable local.
  return params.result1;
}

}  // namespace

int SaveNameType(QWidget* dialog, DbHandle database, NameTypeRecord& record, const char16_t* name, int32_t flags) {
  return SaveType(dialog, database, record, name, flags);
}

int SaveIdType(QWidget* dialog, DbHandle database, IdTypeRecord& record, const char16_t* name, int32_t flags) {
  return SaveType(dialog, database, record, name, flags);
}

// ---- The type dialog ----

ValueTypeDlg::ValueTypeDlg(NameTypeRecord& record, DbHandle database, QWidget* parent)
    : QDialog(parent), nameType_(&record), database_(database), layout_(CreateDialogLayout(this)) {
  // Just one of nameType_ and idType_ is set by a constructor, and the rest of the class uses
  // nameType_ being null to tell the two kinds apart. Key 0 marks a type that has not been stored
  // yet.
  build(record.NAME, 0, record.AFID_NMT == 0);
}

ValueTypeDlg::ValueTypeDlg(IdTypeRecord& record, DbHandle database, QWidget* parent)
    : QDialog(parent), idType_(&record), database_(database), layout_(CreateDialogLayout(this)) {
  build(record.NAME, record.FLAGS, record.AFID_IDT == 0);
}

void ValueTypeDlg::build(const char16_t* name, int32_t flags, bool isNew) {
  setObjectName(QStringLiteral("ValueTypeDlg"));
  const QString word = nameType_ ? Text(kTextNameType) : Text(kTextIdentifierType);
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + word + QStringLiteral(" (") +
                 (isNew ? Text(kTextNew) : Text(kTextEdit)) + u')');
  auto* label = new QLabel(Text(kTextType), this);
  name_ = new QLineEdit(QString::fromUtf16(name), this);
  // Fifty characters fit well within the 256-character buffer that accept() copies the text into.
  name_->setMaxLength(50);
  name_->setMinimumWidth(260);
  layout_->registerControl(kLabel, label, kAnchorFixed);
  layout_->registerControl(kName, name_, kAnchorGrowWidth);
  auto* grid = new QGridLayout;
  grid->addWidget(label, 0, 0);
  grid->addWidget(name_, 0, 1);
  // shared_ exists for ID types only and stays null for name types, so later code has to test it
  // before use.
  if (idType_) {
    shared_ = new QCheckBox(Text(kTextSharedID), this);
    shared_->setChecked((flags & kSharedIdType) != 0);
    layout_->registerControl(kShared, shared_, kAnchorFixed);
    layout_->setTip(kShared, kTextIDsThatCanBeSharedWith,
                    kTextSharedID);
    grid->addWidget(shared_, 1, 1);
  }
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addStretch(1);
  main->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &ValueTypeDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &ValueTypeDlg::reject);
  setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
  name_->setFocus();
  // Set last, when all controls are registered and the window is laid out.
  layout_->ready = true;
}

// Leaves the dialog in one of three ways: 2 when nothing differs from the record, 1 after a save,
// or still open with the focus on the control that SaveType named.
void ValueTypeDlg::accept() {
  char16_t name[256] = {};
  CopyToField(name, name_->text());
  // Trimmed before the comparison, so the same text is both compared and saved.
  TrimText(u'B', name);
  // The flags are built from the box alone and not merged with the stored ones. Clearing the box
  // on a type with FLAGS 0x40000000 gives 0, which differs and leads to a save even if the name is
  // untouched.
  const int32_t flags = shared_ && shared_->isChecked() ? kSharedIdType : 0;
  const char16_t* storedName = nameType_ ? nameType_->NAME : idType_->NAME;
  const int32_t storedFlags = nameType_ ? 0 : idType_->FLAGS;
  // This also covers a new type: with an empty name and the box clear it equals the zeroed record
  // and the dialog closes with 2. With the box ticked the flags differ, so the empty name goes on
  // to the name check in SaveType.
  if (SameText(storedName, name) && (nameType_ || storedFlags == flags)) {
    done(2);
    return;
  }
  const int failed = nameType_ ? SaveNameType(this, database_, *nameType_, name, 0)
                               : SaveIdType(this, database_, *idType_, name, flags);
  if (failed != 0) {
    if (QWidget* control = layout_->control(failed)) control->setFocus();
    return;
  }
  done(1);
}

// Ends with 2 instead of the 0 that QDialog::reject() would give, matching the result for an
// unchanged record.
void ValueTypeDlg::reject() { done(2); }

// Folds every result other than 1 into 2, so callers need to compare with 1 only. The record must
// outlive the call, as the dialog keeps a pointer to it.
int RunNameTypeDialog(QWidget* parent, DbHandle database, NameTypeRecord& record) {
  ValueTypeDlg dialog(record, database, parent);
  return RunModal(dialog) == 1 ? 1 : 2;
}

int RunIdTypeDialog(QWidget* parent, DbHandle database, IdTypeRecord& record) {
  ValueTypeDlg dialog(record, database, parent);
  return RunModal(dialog) == 1 ? 1 : 2;
}

// ---- List callbacks ----

int NameTypeListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot) {
  // From here on, plain functions give the templates one name per record type, so code outside can
  // use them without seeing the templates or TypeTraits.
  return FillTypes<NameTypeRecord>(dialog, database, list, compare, sortSlot);
}
int IdTypeListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot) {
  return FillTypes<IdTypeRecord>(dialog, database, list, compare, sortSlot);
}
int NameTypeListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  return GetTypeText<NameTypeRecord>(dialog, row, column, buffer, capacity);
}
int IdTypeListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  return GetTypeText<IdTypeRecord>(dialog, row, column, buffer, capacity);
}
int NameTypeListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareTypes<NameTypeRecord>(first, second, dialog);
}
int IdTypeListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareTypes<IdTypeRecord>(first, second, dialog);
}
RecordId NameTypeListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew) {
  return AddType<NameTypeRecord>(dialog, database, list, selectNew);
}
RecordId IdTypeListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew) {
  return AddType<IdTypeRecord>(dialog, database, list, selectNew);
}
int NameTypeListEdit(QDialog* dialog, DbHandle database, RecordListView* list) {
  return EditType<NameTypeRecord>(dialog, database, list);
}
int IdTypeListEdit(QDialog* dialog, DbHandle database, RecordListView* list) {
  return EditType<IdTypeRecord>(dialog, database, list);
}
int NameTypeListDelete(QDialog* dialog, DbHandle database, RecordListView* list) {
  return DeleteType<NameTypeRecord>(dialog, database, list);
}
int IdTypeListDelete(QDialog* dialog, DbHandle database, RecordListView* list) {
  return DeleteType<IdTypeRecord>(dialog, database, list);
}
int NameTypeListUsage(QDialog* dialog, DbHandle database, RecordListView* list) {
  return TypeUsage<NameTypeRecord>(dialog, database, list);
}
int IdTypeListUsage(QDialog* dialog, DbHandle database, RecordListView* list) {
  return TypeUsage<IdTypeRecord>(dialog, database, list);
}
int NameTypeListFind(const char16_t* text, const void* row) { return FindType<NameTypeRecord>(text, row); }
int IdTypeListFind(const char16_t* text, const void* row) { return FindType<IdTypeRecord>(text, row); }
int NameTypeListSelect(QDialog* dialog, RecordListView* list) { return SelectType<NameTypeRecord>(dialog, list); }
int IdTypeListSelect(QDialog* dialog, RecordListView* list) { return SelectType<IdTypeRecord>(dialog, list); }

int ShowNameTypesList(QWidget* window, DbHandle database) {
  // The manager passes no help topic and no select callback; its changes are made through the new,
  // edit and delete callbacks while it is open.
  ListDialogParams params = TypeListParams<NameTypeRecord>(database, false, nullptr);
  return RunListDialog(window, params);
}
int ShowIdTypesList(QWidget* window, DbHandle database) {
  ListDialogParams params = TypeListParams<IdTypeRecord>(database, false, nullptr);
  return RunListDialog(window, params);
}
RecordId PickNameType(QWidget* window, DbHandle database, const char16_t* helpTopic) {
  return PickType<NameTypeRecord>(window, database, helpTopic);
}
RecordId PickIdType(QWidget* window, DbHandle database, const char16_t* helpTopic) {
  return PickType<IdTypeRecord>(window, database, helpTopic);
}
