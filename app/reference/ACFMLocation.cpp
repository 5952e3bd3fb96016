/*
 * Fills, shows, sorts, searches and edits the list of locations, and hands these operations to the
 * general list dialog as callbacks. The fill reads the table into the list, and from then on the
 * list asks for cell texts and comparisons row by row. A record with key 0 stands for "no
 * location": it is shown with a fixed text, sorts first and cannot be edited or asked for its
 * usage. Editing works on the record held by the list, so the row shows the new values without
 * another fill.
 */
#include "reference/ACFMLocation.h"

#include "reference/ReferenceRows.h"

#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/DbError.h"
#include "db/Queries.h"
#include "db/QueryIo.h"
#include "db/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/ListManagerDlg.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/LocationCombo.h"
#include "ui/NameDescDlg.h"
#include "ui/ReferenceEditing.h"

#include <QDialog>

#include <memory>

namespace {

constexpr int kCellCapacity = 512;

const LocationRecord* Row(const void* row) { return static_cast<const LocationRecord*>(row); }

// Takes the text from LocationListGetText, so sorting compares exactly what the cells show. The
// buffer starts zeroed, because an unknown column writes nothing to it and must come out as an
// empty string.
QString CellText(QDialog* dialog, const void* row, int column) {
  char16_t buffer[kCellCapacity] = {};
  LocationListGetText(dialog, row, column, buffer, kCellCapacity);
  return QString::fromUtf16(buffer);
}

bool OffSite(const void* row) { return (Row(row)->FLAGS & kOffSiteLocation) != 0; }

}  // namespace

// Returns 1 when the read ran to its end and 0 without a list or after a failed read. A failure
// does not empty the list: the rows read before it are still sorted and shown, and the error is
// reported after that.
int LocationListFill(QWidget* dialog, DbHandle database, RecordListView* list, int withSpecialRow,
                     const ListCompare& compare, int sortSlot, int checkState) {
  if (!list) return 0;
  auto* owner = qobject_cast<QDialog*>(dialog);
  list->setUpdatesEnabled(false);
  list->records()->clear();
  // The function outlives this call, so it captures the dialog pointer by value. That pointer is
  // null when the window is not a QDialog, which does no harm here since LocationListGetText
  // ignores it.
  list->records()->setTextFunction([owner](const void* row, int column) { return CellText(owner, row, column); });

  auto row = std::make_unique<LocationRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  int listed = 0;
  const int result = ForEachRow(database, TableList, kTableLocations, Conditions{}, bindings, row.get(),
                                [&](const LocationRecord& location) {
                                  InsertListItem(list, 0, location, false, checkState != 0);
                                  ++listed;
                                });
  // The blank record has key 0, by which the other functions know the special row. It is added
  // only beside real locations, so an empty table gives an empty list even when the row was asked
  // for.
  if (withSpecialRow && listed > 0) InsertListItem(list, 0, LocationRecord{}, true, false);

  SetListSortFirstColumn(DialogLayout::Of(dialog), sortSlot);
  SetListSortArrow(list, 0, 1);
  if (list->records()->count() > 0) {
    if (compare) {
      // `compare` is a reference to the caller's object, so the comparator takes a copy and does
      // not depend on that object after this function returns.
      const auto comparator = [compare, owner](const void* first, const void* second) {
        return compare(first, second, owner);
      };
      list->setSorting(sortSlot, comparator);
      list->records()->sortRows(comparator);
    }
    list->setEnabled(true);
  }
  if (!result) ReportDbError(dialog, database, u"ACFMLocation", __LINE__);
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

// The special row has a text in the first column and blanks in the other two, as its empty record
// would otherwise read as an on-site location. An unknown column leaves the buffer as it was, and
// the result is still 1.
int LocationListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  const LocationRecord* location = Row(row);
  const bool special = location->AFID_LOC == 0;
  switch (column) {
    case 0:
      PutCellText(special ? Text(10868, u"<< No Location >>") : QString::fromUtf16(location->NAME), buffer, capacity);
      break;
    case 1:
      PutCellText(special ? QString() : OffSite(row) ? Text(10111, u"Yes") : Text(10112, u"No"), buffer, capacity);
      break;
    case 2:
      PutCellText(special ? QString() : QString::fromUtf16(location->DESCRIPTION), buffer, capacity);
      break;
    default: break;
  }
  return 1;
}

// The key is tested before the sort column is looked up, so the special row comes first whichever
// column the list is sorted by.
int LocationListCompare(const void* first, const void* second, QDialog* dialog) {
  if (Row(first)->AFID_LOC == 0) return -1;
  if (Row(second)->AFID_LOC == 0) return 1;
  switch (const int column = SortColumn(dialog)) {
    case 0:
    case 2: return CompareCellTexts(CellText(dialog, first, column), CellText(dialog, second, column), dialog);
    case 1: return CompareCellFlags(OffSite(first), OffSite(second), dialog);
    default: return 0;
  }
}

// Searches the stored name and description, not the cell texts, so the caption of the special row
// and the Yes or No of the second column are not looked through.
int LocationListFind(const char16_t* text, const void* row) {
  return RowTextContains(text, Row(row)->NAME, Row(row)->DESCRIPTION);
}

// `location` points at the record inside the list, so writing to it below changes the row itself.
// The dialog works on copies in `params`, and cancelling leaves the row alone.
int LocationListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  LocationRecord* location = row < 0 ? nullptr : list->records()->recordAt<LocationRecord>(row);
  if (!location || location->AFID_LOC == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  NameDescParams params;
  params.db = database;
  params.titleId = 10404;
  CopyText(u"Edit", params.title, 256, 0);
  params.recordId = location->AFID_LOC;
  CopyText(location->NAME, params.name, 256, 0);
  CopyText(location->DESCRIPTION, params.description, 256, 0);
  // The 50 characters allowed here and the ending zero make the 51 with which the name is copied
  // back below; the two numbers belong together.
  params.nameLimit = 50;
  params.nameLabelId = 10002;
  CopyText(u"Locations", params.nameLabel, 256, 0);
  params.descriptionLimit = 255;
  params.descriptionLabelId = 10308;
  CopyText(u"Description", params.descriptionLabel, 256, 0);
  params.checkTextId = 10332;
  CopyText(u"Off-Site Location", params.checkText, 256, 0);
  params.checked = (location->FLAGS & kOffSiteLocation) ? 1 : 0;
  // Saving is left to this callback of the dialog. What follows an OK only brings the listed
  // record into line with what was entered.
  params.save = LocationEditSave;
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  if (DialogLayout* layout = DialogLayout::Of(dialog)) layout->changed = true;
  CopyText(params.name, location->NAME, 51, 0);
  CopyText(params.description, location->DESCRIPTION, 258, 0);
  // Sets or clears the one bit and keeps the other flags of the location.
  location->FLAGS = params.checked ? (location->FLAGS | kOffSiteLocation) : (location->FLAGS & ~kOffSiteLocation);
  list->records()->refreshRow(row);
  return 1;
}

int LocationListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  // No selection is passed on as key 0, the same key the special row has.
  const LocationRecord* location = SelectedRecord<LocationRecord>(list);
  return DeleteUnreferencedRow(dialog, database, list, location ? location->AFID_LOC : 0, CountReferencesToLocation,
                               DeleteLocationRow, u"ACFMLocation");
}

int LocationListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const LocationRecord* location = SelectedRecord<LocationRecord>(list);
  if (!location || location->AFID_LOC == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, QString::fromUtf16(location->NAME), kTableLocations, location->AFID_LOC, 0);
  return 1;
}

// The lambdas fit the dialog's wide callback signatures to the shorter functions above and drop
// the arguments that locations do not need.
int ShowLocationsList(QWidget* window, DbHandle database) {
  ListDialogParams params;
  params.db = database;
  params.titleId = 10002;
  CopyText(u"Locations", params.title, 256, 0);
  params.columnListId = 1000;
  params.sortSlot = 1;
  params.fill = [](QDialog* dialog, int32_t db, int listId, int special, const ListCompare& compare, int sortSlot,
                   int32_t, int32_t, int32_t, uint16_t, int32_t, int32_t checkBoxes) {
    // The list is looked up by its id at each fill; LocationListFill returns 0 if there is none.
    return LocationListFill(dialog, db, DialogLayout::Of(dialog)->control<RecordListView>(listId), special, compare,
                            sortSlot, checkBoxes);
  };
  params.cellText = LocationListGetText;
  params.compare = LocationListCompare;
  params.findMatch = LocationListFind;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t, uint16_t) {
    return static_cast<int>(LocationListAdd(dialog, db, list, 1));
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return LocationListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return LocationListDelete(dialog, db, list);
  };
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return LocationListUsage(dialog, db, list);
  };
  return RunListDialog(window, params);
}
