// Lists of financial records of one owner (the farm in general, or one animal): the
// callbacks through which the generic list dialog shows, adds, edits, deletes and finds
// them, the list dialog itself, and a panel with the list and its buttons that the
// Edit Animal dialog shows on its financial page.
#pragma once

#include "core/texts/TextTable.h"
#include "finance/FinanceLists.h"

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <QWidget>

class QToolButton;

// Empties `list` and fills it with the records of the owner (`ownerKey`, `ownerKind`).
int FinancialListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                      int sortSlot, RecordId ownerKey, int16_t ownerKind, int checkState);
int FinancialListText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int FinancialListCompare(const void* first, const void* second, QDialog* dialog);
// A new record of the owner; with a list its row goes in, unselected. The new key, 0
// when nothing was stored.
RecordId FinancialListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int select, RecordId ownerKey,
                          int16_t ownerKind);
int FinancialListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// Asks, then deletes the selected record; 1 when deleted.
int FinancialListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
int FinancialListMatch(const char16_t* text, const void* row);

// The list dialog over the owner's records, titled `title` (none: "Financial"). Answers
// 1 when records were changed.
int ShowFinancialList(QWidget* window, DbHandle database, RecordId ownerKey, int16_t ownerKind, TextId title);

// One owner's financial records with New, Edit and Delete (and Enter, Insert, Delete
// and a double-click on the list), for a page of another dialog. The host window needs
// a DialogLayout; `sortSlot` (1-4) is the slot of its layout that the list sorts in.
class FinancialListPanel : public QWidget {
  Q_OBJECT

 public:
  FinancialListPanel(DbHandle database, RecordId ownerKey, int16_t ownerKind, int sortSlot, QWidget* parent = nullptr);

  RecordListView* list() const { return list_; }
  // Reads the owner's records again. 1, or 0 after a database failure (reported).
  int refill();
  // The owner changed (a new animal that got its key): shows its records.
  void setOwner(RecordId ownerKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDialog* host() const;
  void updateButtons();
  void add();
  void edit();
  void remove();

  DbHandle database_;
  RecordId ownerKey_;
  int16_t ownerKind_;
  int sortSlot_;
  RecordListView* list_;
  QToolButton* new_;
  QToolButton* edit_;
  QToolButton* delete_;
};
