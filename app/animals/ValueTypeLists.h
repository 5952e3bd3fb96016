// Name types and ID types: the two vocabularies of alternate names and identifiers.
// Both lists are built alike: the small dialog that enters or renames a type (dialogs
// 1378 and 1376; an ID type can be shared by several animals), its save rule, and the
// callbacks through which the generic list dialog manages and picks them.
#pragma once

#include "db/records/AnimalRecords.h"
#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

#include <QDialog>

#include <cstdint>

class DialogLayout;
class QCheckBox;
class QLineEdit;
class QWidget;
class RecordListView;

// FLAGS of an ID type that one identifier may carry for several animals.
inline constexpr int32_t kSharedIdType = 0x40000000;

// Validates and writes a type under `name` and `flags`: 0 when written or when nothing
// had to be written, else the control to focus (1266, the name box) after the message.
// After a write the record holds the key, name and flags.
int SaveNameType(QWidget* dialog, DbHandle database, NameTypeRecord& record, const char16_t* name, int32_t flags);
int SaveIdType(QWidget* dialog, DbHandle database, IdTypeRecord& record, const char16_t* name, int32_t flags);

// The type dialog (1378 name types, 1376 ID types with its "Shared ID" box). Ends with 1
// after a save, 2 on Cancel and when name and flags were left as they were.
class ValueTypeDlg : public QDialog {
  Q_OBJECT

 public:
  enum ControlId : int { kLabel = 1265, kName = 1266, kShared = 1467, kOk = 1, kCancel = 2 };

  ValueTypeDlg(NameTypeRecord& record, DbHandle database, QWidget* parent = nullptr);
  ValueTypeDlg(IdTypeRecord& record, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  int dialogId() const { return nameType_ ? 1378 : 1376; }

  void accept() override;
  void reject() override;

 private:
  void build(const char16_t* name, int32_t flags, bool isNew);

  NameTypeRecord* nameType_ = nullptr;
  IdTypeRecord* idType_ = nullptr;
  DbHandle database_;
  DialogLayout* layout_;
  QLineEdit* name_ = nullptr;
  QCheckBox* shared_ = nullptr;
};

int RunNameTypeDialog(QWidget* parent, DbHandle database, NameTypeRecord& record);
int RunIdTypeDialog(QWidget* parent, DbHandle database, IdTypeRecord& record);

// ---- List-dialog callbacks (rows are copies of the type records) ----
int NameTypeListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot);
int IdTypeListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot);
// Column 0 the name; column 1 "Shared Name" (always empty) or "Shared ID" ("X").
int NameTypeListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int IdTypeListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int NameTypeListCompare(const void* first, const void* second, QDialog* dialog);
int IdTypeListCompare(const void* first, const void* second, QDialog* dialog);
// The new key, 0 when none was made.
RecordId NameTypeListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew);
RecordId IdTypeListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew);
// 1 when the type was saved.
int NameTypeListEdit(QDialog* dialog, DbHandle database, RecordListView* list);
int IdTypeListEdit(QDialog* dialog, DbHandle database, RecordListView* list);
// Refuses a type that a value refers to; 1 when deleted.
int NameTypeListDelete(QDialog* dialog, DbHandle database, RecordListView* list);
int IdTypeListDelete(QDialog* dialog, DbHandle database, RecordListView* list);
int NameTypeListUsage(QDialog* dialog, DbHandle database, RecordListView* list);
int IdTypeListUsage(QDialog* dialog, DbHandle database, RecordListView* list);
int NameTypeListFind(const char16_t* text, const void* row);
int IdTypeListFind(const char16_t* text, const void* row);
// The key of the selected row, 0 when none.
int NameTypeListSelect(QDialog* dialog, RecordListView* list);
int IdTypeListSelect(QDialog* dialog, RecordListView* list);

// The managers of the Lists menu; 1 when something was changed.
int ShowNameTypesList(QWidget* window, DbHandle database);
int ShowIdTypesList(QWidget* window, DbHandle database);
// The pickers: the chosen type's key, 0 when cancelled. `helpTopic` may be null.
RecordId PickNameType(QWidget* window, DbHandle database, const char16_t* helpTopic);
RecordId PickIdType(QWidget* window, DbHandle database, const char16_t* helpTopic);
