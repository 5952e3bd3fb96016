/*
 * Fills a combo with the stored locations, and adds or updates a location through the shared
 * name-and-description dialog. LocationListAdd prepares the dialog's parameters and names
 * LocationEditSave as the save function; that one hands SaveNamedReference the table, the key
 * member and the callbacks that compare, fill and write a row. The new key comes back in the
 * parameters, and a given list receives the row as read again from the database. The combo fill
 * stands apart: it puts each key into the item data, where SelectedLocationKey picks it up.
 */
#include "ui/combos/LocationCombo.h"

#include "core/texts/TextBuffer.h"
#include "ui/combos/ComboNames.h"
#include "ui/DialogLayout.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/reference/NameDescSave.h"
#include "ui/reference/ReferenceEditing.h"

#include <QComboBox>

#include <memory>
#include <string_view>

namespace {

// Puts the dialog's texts into `location` and marks what differs from what it held; the
// mask is 0 when nothing does.
int32_t TakeEnteredTexts(LocationRecord& location, const char16_t* name, const char16_t* description, int offSite) {
  // Works on a copy, so `location` stays exactly as it was when ChangedColumns finds no
  // difference.
  LocationRecord entered = location;
  CopyToField(entered.NAME, name);
  CopyText(description, entered.DESCRIPTION, 256, 0);  // 255 characters as entered
  // Just the off-site bit changes and the other bits survive: FLAGS 0x4 becomes 0x5 when ticked,
  // and 0x5 goes back to 0x4 when unticked.
  entered.FLAGS = offSite ? (entered.FLAGS | kOffSiteLocation) : (entered.FLAGS & ~kOffSiteLocation);
  const int32_t changes = ChangedColumns(FarmTable(kTableLocations), entered, location);
  if (changes == 0) return 0;
  location = entered;
  // The row's own mask also carries the timestamp bit, while the returned mask holds just what
  // ChangedColumns reported.
  location.MODIFIED = changes | kChangedTimestamp;
  return changes;
}

}  // namespace

int FillLocationCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId selectedId, int withNone) {
  if (!combo) return 0;
  combo->clear();
  if (withNone) combo->addItem(QString(), 0);
  auto row = std::make_unique<LocationRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  QString selectedName;
  const int result = ForEachRow(
      database, TableList, kTableLocations, Conditions{}, bindings, row.get(),
      [&](LocationRecord& location) {
        TrimText(u'B', location.NAME);
        const QString name = QString::fromUtf16(location.NAME);
        combo->addItem(name, location.AFID_LOC);
        // The name is kept instead of the index, because the sort after the loop can move the
        // entry.
        if (selectedId != 0 && location.AFID_LOC == selectedId) selectedName = name;
      },
      kOpSelectCursor, TableOrdinal(kTableLocations, u"NAME"));
  if (!result && dialog) ReportDbError(dialog, database, u"ACFMLocation", __LINE__);
  // With an empty item the sort starts at index 1, so that item stays on top.
  SortComboNames(combo, withNone ? 1 : 0);
  if (!selectedName.isEmpty()) {
    combo->setCurrentIndex(combo->findText(selectedName, Qt::MatchFixedString));
  } else {
    // Qt makes the first item added to an empty combo current, so -1 has to be set to show no
    // selection.
    combo->setCurrentIndex(withNone ? 0 : -1);
  }
  return result ? 1 : 0;
}

int32_t SelectedLocationKey(const QComboBox* combo) {
  return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

int LocationEditSave(QDialog* dialog, NameDescParams* params, const char16_t* name, const char16_t* description,
                     int offSite) {
  NamedReferenceRows<LocationRecord> rows;
  rows.table = kTableLocations;
  rows.key = &LocationRecord::AFID_LOC;
  rows.findByName = FindLocationByName;
  rows.read = [](DbHandle database, RecordId key, LocationRecord** slot) { return ReadLocation(database, key, slot); };
  rows.write = WriteLocation;
  rows.takeEntered = [&](LocationRecord& location) { return TakeEnteredTexts(location, name, description, offSite); };
  rows.fillNew = [&](LocationRecord& location) {
    CopyToField(location.NAME, name);
    CopyText(description, location.DESCRIPTION, 256, 0);
    // A new row has no earlier flags to preserve, so the whole field is set.
    location.FLAGS = offSite ? kOffSiteLocation : 0;
  };
  if (!SaveNamedReference(dialog, params, name, rows)) return 0;
  params->checked = offSite ? 1 : 0;
  return 1;
}

RecordId LocationListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew) {
  NameDescParams params;
  params.db = database;
  params.titleId = kTextNew.number;
  CopyToField(params.title, kTextNew.text);
  params.nameLimit = 50;
  params.nameLabelId = kTextLocation.number;
  CopyToField(params.nameLabel, kTextLocation.text);
  params.descriptionLimit = 255;
  params.descriptionLabelId = kTextDescription.number;
  CopyToField(params.descriptionLabel, kTextDescription.text);
  params.checkTextId = 10332;
  CopyToField(params.checkText, u"Off-Site Location");
  params.save = LocationEditSave;
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  const RecordId added = params.recordId;
  if (list) {
    MarkDialogChanged(dialog);
    auto location = std::make_unique<LocationRecord>();
    LocationRecord* slot = location.get();
    // The location is already saved here, so a failed read is reported and costs the list its row,
    // but the new key is still returned.
    if (!ReadLocation(database, added, &slot)) {
      ShowDbError(dialog, DbLastFailure(database));
    } else if (location->AFID_LOC != 0) {
      InsertListItem(list, 0, *location, selectNew != 0);
    }
  }
  return added;
}
