// Report-style lists: a QTreeView over a RecordListModel, set up from a column set of
// the static table with the widths and order the user left, sorted by a header click
// with the arrow in the header, and with the user's column changes offered for saving.
#pragma once

#include "core/lists/ListColumnSets.h"
#include "ui/lists/RecordListModel.h"

#include <QTreeView>

class DialogLayout;
class AppMessageEvent;

class RecordListView : public QTreeView {
  Q_OBJECT

 public:
  explicit RecordListView(QWidget* parent = nullptr);

  RecordListModel* records() const { return model_; }

  // The column set it was last set up from (0 when none).
  int columnListId() const { return listId_; }
  int columnSubId() const { return subId_; }

  // A header click sorts the list: `slot` is its sort slot (1..4) in the dialog's
  // layout; `comparator` orders two records and reads the layout's `sort` state; without
  // one the texts of the sort column are compared (locale-aware, ignoring case).
  void setSorting(int slot, RecordListModel::Comparator comparator = {});
  int sortSlot() const { return sortSlot_; }

  // Posts kMsgListColumnsChanged (list id, this view) to the dialog when the user
  // finished resizing or moving a column.
  void watchColumnChanges(int listId);

  // Set up by SetupListColumns.
  void setColumnSet(int listId, int subId, bool fillRestOnShow);
  // From now on (until the columns are set up again) a column is widened to the longest
  // text of the list's first page whenever rows come in, unless the user sized it.
  void setFitColumnsToTexts(bool fit);
  // The rows whose texts the columns are fitted to: those the list shows before it is
  // scrolled.
  int firstPageRows() const;

  // Wide enough for the set's columns (within reason), about ten rows high.
  QSize sizeHint() const override;

  // Whether the cell shows less than its whole text; such a cell shows the whole text
  // as its tool tip.
  bool cellTextCut(const QModelIndex& index) const;

  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onHeaderClicked(int column);
  void onHeaderChangedByUser();
  void updateHorizontalScrollBar();
  // Widens the columns to the texts of rows first..last that lie in the first page and
  // were not measured yet.
  void fitColumnsToRows(int first, int last);
  // Rows first..last are measured again when next fitted (their texts changed, or they go).
  void forgetFittedRows(int first, int last);

  RecordListModel* model_;
  int listId_ = 0;
  int subId_ = 0;
  bool fillRestOnShow_ = false;
  int sortSlot_ = 0;
  RecordListModel::Comparator comparator_;
  int watchedListId_ = 0;
  bool headerChanged_ = false;
  bool fitColumnsToTexts_ = false;
  bool fitting_ = false;
  std::vector<bool> sizedByUser_;  // by column
  // The records whose texts the columns were fitted to since the columns were set up or
  // the list was refilled.
  std::vector<const void*> fittedRecords_;
};

// Clears the list and builds the columns of the set (list id, sub id): titles by text
// number, widths from `savedWidths` or the table, order from `savedOrder`, check boxes
// on request. Answers false (and leaves no columns) when the set is unknown.
bool SetupListColumns(RecordListView* view, int subId, int listId, const char16_t* savedWidths,
                      const char16_t* savedOrder, bool checkBoxes);
// Loads the saved widths and order of the set in the language in effect and sets the
// columns up with them; the header shows the sort arrow.
bool PrepareListView(RecordListView* view, int listId, int subId, bool checkBoxes = false);
// Saves the current widths and order of the list's columns for its set and language.
void SaveListColumns(const RecordListView* view);

// The first selected row, or -1; its record through `record` (null when none).
int GetSelectedListItem(const RecordListView* view, const void** record = nullptr);
template <class T>
T* SelectedRecord(const RecordListView* view) {
  const int row = GetSelectedListItem(view);
  return row < 0 ? nullptr : view->records()->recordAt<T>(row);
}
// Inserts a copy of the record at `position` (past the end: appended); answers its row.
template <class T>
int InsertListItem(RecordListView* view, int position, T record, bool select = false, bool checked = false) {
  const int row = view->records()->insertRecord(position, std::move(record), checked);
  if (select) view->setCurrentIndex(view->records()->index(row, 0));
  return row;
}
// Selects a row (and makes it current), or clears the selection for -1.
void SelectListRow(RecordListView* view, int row);

// The arrow of the sort column (direction 1 ascending, -1 descending); column -1 none.
void SetListSortArrow(RecordListView* view, int column, int direction);
// A header click on `column`: the same column again turns the direction round, another
// column sorts ascending; the slot's state becomes the layout's `sort` state.
void SortListByColumn(DialogLayout* layout, RecordListView* view, int column, int slot,
                      const RecordListModel::Comparator& comparator = {});
// Slot state: none (-1, -1, 1) or the first column (0, 0, 1); `sort` follows.
void ResetListSort(DialogLayout* layout, int slot);
void SetListSortFirstColumn(DialogLayout* layout, int slot);

// The standard answer to kMsgListColumnsChanged: ask whether to keep the new column
// layout (prompt settings) and save it on yes. Answers true when `event` was that message.
bool HandleListColumnsChanged(QWidget* dialog, const AppMessageEvent& event);

// Compares two texts as the lists do: in the locale of the regional settings, ignoring
// case; -1, 0 or 1.
int CompareListTexts(const QString& first, const QString& second);
QCollator ListCollator();
// The same collation in `locale` (for work off the user-interface thread).
QCollator ListCollator(const QLocale& locale);
