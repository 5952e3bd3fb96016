// The block a caller fills to run the generic list dialog (ListManagerDlg): texts, the
// column set of its list, which buttons it shows, and the functions that fill the list,
// give its texts, order its rows and carry out each button. The dialog knows nothing of
// records; the caller reads the results from the block when the dialog has ended.
#pragma once

#include <cstdint>
#include <functional>

class QComboBox;
class QDialog;
class RecordListView;
struct ListDialogParams;

// The capacity of the buffer a cell's text is written into (terminator included): a
// list dialog's cells, and what its export writes, hold at most one less.
inline constexpr int kListCellTextCapacity = 1024;

// Orders two row records: negative, 0 or positive, multiplied by the direction of the
// dialog layout's `sort` state (which also names the column).
using ListCompare = std::function<int(const void* first, const void* second, QDialog* dialog)>;

// Bits of allowedOps.
enum ListOperation : int { kListOpEdit = 1, kListOpDelete = 2, kListOpUsage = 4, kListOpCopy = 8 };

struct ListDialogCustomButton {
  int32_t textId = 0;
  char16_t text[50] = {};
  // Non-zero shows and enables the button (button id 1742 or 1743).
  std::function<int(QDialog* dialog, int32_t db, RecordListView* list, int buttonId, uint16_t kind)> enable;
  // Non-zero when done.
  std::function<int(QDialog* dialog, int32_t db, RecordListView* list, int buttonId, ListDialogParams* params)> action;
};

struct ListDialogParams {
  int32_t db = 0;
  int32_t titleId = 0;       // 0: `title` as it stands
  char16_t title[256] = {};  // also the export's file and sheet name
  int32_t context1 = 0;
  int32_t context2 = 0;
  int32_t context3 = 0;
  uint16_t kind = 0;
  int32_t presetId = 0;  // handed to fill; result2 on Cancel
  uint32_t columnListId = 0;
  int32_t columnSubId = 0;
  int32_t checkBoxes = 0;
  int32_t sortSlot = 1;  // the layout's list slot (1-4) of the sort state
  int32_t doubleClickSelects = 0;
  int32_t showRefresh = 0;
  int32_t hideExport = 0;
  int32_t hideEmail = 0;
  // ---- The functions (each answers an int) ----
  // Fills the filter combo box; answer ignored.
  std::function<int(QDialog* dialog, QComboBox* filter, ListDialogParams* params)> filterFill;
  // The user chose another filter entry; answer ignored.
  std::function<int(QDialog* dialog, RecordListView* list, QComboBox* filter, ListDialogParams* params)> filterChanged;
  // Empties the list, inserts the rows (InsertListItem; a row to preselect goes in
  // selected), sets the slot's sort state and sorts with `compare`; answer ignored.
  std::function<int(QDialog* dialog, int32_t db, RecordListView* list, int reserved, const ListCompare& compare,
                    int sortSlot,
                    int32_t context1, int32_t context2, int32_t context3, uint16_t kind, int32_t presetId,
                    int32_t checkBoxes)>
      fill;
  // Writes the text of one cell into `buffer` (capacity characters, terminator included).
  std::function<int(QDialog* dialog, const void* record, int column, char16_t* buffer, int capacity)> cellText;
  ListCompare compare;
  // New; answer ignored.
  std::function<int(QDialog* dialog, int32_t db, RecordListView* list, int one, int32_t context1, int32_t context2,
                    int32_t context3, uint16_t kind)>
      onNew;
  // The operations allowed on the selected row: bits kListOpEdit ... kListOpCopy.
  std::function<int(QDialog* dialog, QComboBox* filter)> allowedOps;
  // Edit; 0 when the user cancelled. `afterCopy` is 1 when the row is a fresh copy.
  std::function<int(QDialog* dialog, int32_t db, RecordListView* list, int32_t context1, uint16_t kind, int afterCopy)>
      onEdit;
  // Delete; answer ignored.
  std::function<int(QDialog* dialog, int32_t db, RecordListView* list, int32_t context1, uint16_t kind, int afterCopy)>
      onDelete;
  // Usage; answer ignored.
  std::function<int(QDialog* dialog, int32_t db, RecordListView* list, uint16_t kind)> onUsage;
  // Copy; non-zero when a copy was made (and selected).
  std::function<int(QDialog* dialog, int32_t db, RecordListView* list, uint16_t kind)> onCopy;
  // Non-zero when the row matches the find text.
  std::function<int(const char16_t* text, const void* record)> findMatch;
  // OK, tried in this order: the first that exists answers the value handed back; 0
  // keeps the dialog open.
  std::function<int(QDialog*dialog, RecordListView*list)> select1, select2, select3, selectChecked;
  int32_t result1 = 0;
  int32_t result2 = 0;
  int32_t result3 = 0;
  ListDialogCustomButton custom1;
  ListDialogCustomButton custom2;
  int32_t okTextId = 0;  // 0: "OK"
  char16_t okText[50] = {};
  int32_t cancelTextId = 0;  // 0: "Cancel"
  char16_t cancelText[50] = {};
  char16_t helpTopic[256] = {};  // empty: no help
};
