#include "reference/LocationsList.h"

#include "details/ReferenceRows.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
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

#include <memory>

namespace {

constexpr int kLocationCellCapacity = 512;

const LocationRecord* AsLocation(const void* row) { return static_cast<const LocationRecord*>(row); }

QString LocationCellText(QDialog* dialog, const void* row, int column) {
  char16_t buffer[kLocationCellCapacity] = {};
  LocationListGetText(dialog, row, column, buffer, kLocationCellCapacity);
  return QString::fromUtf16(buffer);
}

bool OffSite(const void* row) { return (AsLocation(row)->FLAGS & kOffSiteLocation) != 0; }

}  // namespace

int LocationListFill(QWidget* dialog, DbHandle database, RecordListView* list, int withSpecialRow,
                     const ListCompare& compare, int sortSlot, int checkState) {
  if (!list) return 0;
  auto* owner = qobject_cast<QDialog*>(dialog);
  list->setUpdatesEnabled(false);
  list->records()->clear();
  list->records()->setTextFunction([owner](const void* row, int column) { return LocationCellText(owner, row, column); });

  int listed = 0;
  const int result = ForEachStoredRow<LocationRecord>(database, kTableLocations, Conditions{}, [&](const LocationRecord& location) {
                                  InsertListItem(list, 0, location, false, checkState != 0);
                                  ++listed;
                                });
  if (withSpecialRow && listed > 0) InsertListItem(list, 0, LocationRecord{}, true, false);

  SortFilledList(dialog, list, sortSlot, compare);
  if (!result) ReportDbError(dialog, database, u"ACFMLocation", __LINE__);
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int LocationListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  const LocationRecord* location = AsLocation(row);
  const bool special = location->AFID_LOC == 0;
  switch (column) {
    case 0:
      PutCellText(special ? Text(kTextNoLocation) : QString::fromUtf16(location->NAME), buffer, capacity);
      break;
    case 1:
      PutCellText(special ? QString() : OffSite(row) ? Text(kTextYes) : Text(kTextNo), buffer, capacity);
      break;
    case 2:
      PutCellText(special ? QString() : QString::fromUtf16(location->DESCRIPTION), buffer, capacity);
      break;
    default: break;
  }
  return 1;
}

int LocationListCompare(const void* first, const void* second, QDialog* dialog) {
  if (AsLocation(first)->AFID_LOC == 0) return -1;
  if (AsLocation(second)->AFID_LOC == 0) return 1;
  switch (const int column = SortColumn(dialog)) {
    case 0:
    case 2: return CompareCellTexts(LocationCellText(dialog, first, column), LocationCellText(dialog, second, column), dialog);
    case 1: return CompareCellFlags(OffSite(first), OffSite(second), dialog);
    default: return 0;
  }
}

int LocationListFind(const char16_t* text, const void* row) {
  return RowTextContains(text, AsLocation(row)->NAME, AsLocation(row)->DESCRIPTION);
}

int LocationListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  LocationRecord* location = row < 0 ? nullptr : list->records()->recordAt<LocationRecord>(row);
  if (!location || location->AFID_LOC == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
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
  params.checked = (location->FLAGS & kOffSiteLocation) ? 1 : 0;
  params.save = LocationEditSave;
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  MarkDialogChanged(dialog);
  CopyToField(location->NAME, params.name);
  CopyToField(location->DESCRIPTION, params.description);
  location->FLAGS = params.checked ? (location->FLAGS | kOffSiteLocation) : (location->FLAGS & ~kOffSiteLocation);
  list->records()->refreshRow(row);
  return 1;
}

int LocationListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const LocationRecord* location = SelectedRecord<LocationRecord>(list);
  return DeleteUnreferencedRow(dialog, database, list, location ? location->AFID_LOC : 0, CountReferencesToLocation,
                               DeleteLocationRow, u"ACFMLocation");
}

int LocationListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  return SelectedItemUsage(dialog, database, list, kTableLocations, &LocationRecord::AFID_LOC);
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
  manager.add = [](QWidget* dialog, DbHandle db, RecordListView* list) {
    return static_cast<int>(LocationListAdd(dialog, db, list, 1));
  };
  manager.edit = LocationListEdit;
  manager.remove = LocationListDelete;
  manager.usage = LocationListUsage;
  return RunReferenceManager(window, database, manager);
}
