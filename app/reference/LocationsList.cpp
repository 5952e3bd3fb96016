/*
 * Fills, shows, orders and searches the list of locations, and edits, deletes or shows the usage
 * of the selected one. Each row holds a key and column texts; a row with key 0 stands for "no
 * location" and is kept first by the comparator. ShowLocationsList passes these functions to the
 * generic reference manager, which calls them as the user works. Editing reads the stored record
 * again and rewrites the list row only after OK.
 */
#include "reference/LocationsList.h"

#include "details/ReferenceRows.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/combos/LocationCombo.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/reference/ReferenceEditing.h"

#include <QDialog>

#include <algorithm>
#include <memory>
#include <vector>

int LocationListFill(QWidget* dialog, DbHandle database, RecordListView* list, int withSpecialRow,
                     const ListCompare& compare, int sortSlot, int checkState) {
  if (!list) return 0;
  // Switched on again at the end, so a new early return between the two would leave the list
  // frozen.
  list->setUpdatesEnabled(false);
  RecordListModel* model = list->records();
  model->clear();
  model->setTextFunction(ListedRowText);
  model->setTextsOnDemand(true);

  std::vector<std::unique_ptr<ListedRow>> rows;
  SharedTexts shared;
  const int result = ForEachStoredRow<LocationRecord>(database, kTableLocations, Conditions{}, [&](const LocationRecord& location) {
    rows.push_back(std::make_unique<ListedRow>(ListedLocation(location, &shared)));
  });
  // The rows stand in the reverse of the order they are stored in, the special row first.
  std::reverse(rows.begin(), rows.end());
  // The special row is added only when at least one location was read; an empty table gives an
  // empty list even if the row was asked for.
  const bool special = withSpecialRow && !rows.empty();
  if (special) {
    // The row gets a text but no key, which is how LocationListCompare recognises it.
    auto none = std::make_unique<ListedRow>();
    none->setText(0, Text(kTextNoLocation));
    rows.insert(rows.begin(), std::move(none));
  }
  model->appendRecords(std::move(rows));
  // Ticking skips the special row: with it and three locations the model has four rows, and rows 1
  // to 3 are ticked. These are positions before the sort, so this must come first.
  if (checkState != 0)
    for (int row = special ? 1 : 0; row < model->count(); ++row) model->setChecked(row, true);
  if (special) list->setCurrentIndex(model->index(0, 0));

  SortFilledList(dialog, list, sortSlot, compare);
  // Reported after the rows are in place: a read that fails midway still shows the locations read
  // so far, and 0 tells the caller that the list is incomplete.
  if (!result) ReportDbError(dialog, database, u"ACFMLocation", __LINE__);
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int LocationListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  // Columns outside 0 to 2 leave the buffer as it was, though the result is still 1.
  if (column >= 0 && column <= 2) PutCellText(AsListedRow(row).text(column), buffer, capacity);
  return 1;
}

int LocationListCompare(const void* first, const void* second, QDialog* dialog) {
  // Returned without applying the sort direction, so the row without a key stays on top in
  // descending order too. The fill adds at most one such row, so two of them never have to be
  // ordered.
  if (AsListedRow(first).key == 0) return -1;
  if (AsListedRow(second).key == 0) return 1;
  const int column = SortColumn(dialog);
  // The off-site column orders by the flag.
  return column >= 0 && column <= 2 ? CompareListedRows(first, second, dialog) : 0;
}

int LocationListFind(const char16_t* text, const void* row) { return ListedRowTextContains(text, row, 0, 2); }

int LocationListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  // The dialog opens the location as stored now.
  auto location = std::make_unique<LocationRecord>();
  int row = -1;
  // Also sets `row`, which the refresh at the end needs. A null result ends the edit before any
  // dialog opens.
  ListedRow* listed = ReadSelectedListedRecord(dialog, database, list, *location, &LocationRecord::AFID_LOC,
                                               &ReadLocation, u"ACFMLocation", &row);
  if (!listed) return 0;
  NameDescParams params;
  params.db = database;
  params.titleId = kTextEdit.number;
  CopyToField(params.title, kTextEdit.text);
  params.recordId = location->AFID_LOC;
  CopyToField(params.name, location->NAME);
  CopyToField(params.description, location->DESCRIPTION);
  params.nameLimit = 50;
  params.nameLabelId = kTextLocations.number;
  CopyToField(params.nameLabel, kTextLocations.text);
  params.descriptionLimit = 255;
  params.descriptionLabelId = kTextDescription.number;
  CopyToField(params.descriptionLabel, kTextDescription.text);
  params.checkTextId = 10332;
  CopyToField(params.checkText, u"Off-Site Location");
  // Reduces the flag bit to the 0 or 1 of the check box; the way back after OK sets or clears the
  // same bit.
  params.checked = (location->FLAGS & kOffSiteLocation) ? 1 : 0;
  // Storing is left to this callback. The code after the dialog only brings the list row in line
  // with what was entered.
  params.save = LocationEditSave;
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  MarkDialogChanged(dialog);
  CopyToField(location->NAME, params.name);
  CopyToField(location->DESCRIPTION, params.description);
  // Changes only the off-site bit, so the location's other flags are carried over as they were
  // read.
  location->FLAGS = params.checked ? (location->FLAGS | kOffSiteLocation) : (location->FLAGS & ~kOffSiteLocation);
  *listed = ListedLocation(*location);
  // Redraws the row where it stands; a changed name does not move it until the list is sorted or
  // filled again.
  list->records()->refreshRow(row);
  return 1;
}

int LocationListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* location = SelectedRecord<ListedRow>(list);
  // The key is 0 when nothing is selected, and for the "no location" row, so neither names a
  // stored location.
  return DeleteUnreferencedRow(dialog, database, list, location ? location->key : 0, CountReferencesToLocation,
                               DeleteLocationRow, u"ACFMLocation");
}

int LocationListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  return SelectedItemUsage(dialog, database, list, kTableLocations);
}

int ShowLocationsList(QWidget* window, DbHandle database) {
  ReferenceManager manager{};
  manager.titleId = kTextLocations.number;
  manager.title = u"Locations";
  manager.columnListId = 1000;
  manager.fill = LocationListFill;
  manager.cellText = LocationListGetText;
  manager.compare = LocationListCompare;
  manager.findMatch = LocationListFind;
  // Fits LocationListAdd to the manager's shorter signature by fixing its last argument at 1 and
  // handing its result back as an int.
  manager.add = [](QWidget* dialog, DbHandle db, RecordListView* list) {
    return static_cast<int>(LocationListAdd(dialog, db, list, 1));
  };
  manager.edit = LocationListEdit;
  manager.remove = LocationListDelete;
  manager.usage = LocationListUsage;
  return RunReferenceManager(window, database, manager);
}
