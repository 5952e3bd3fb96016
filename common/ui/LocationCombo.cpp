/*
 * Fills a combo box with the locations in the database, reads the chosen key back, and lets the
 * user add a location. Each entry carries its AFID_LOC as item data, and key 0 stands for no
 * location throughout. LocationListAdd touches no combo: the key it returns can be given to
 * FillLocationCombo, which reloads the list and selects it.
 */
#include "ui/LocationCombo.h"

#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/ChangeTracking.h"
#include "db/DbError.h"
#include "db/KeyCounters.h"
#include "db/Queries.h"
#include "db/QueryIo.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/MessageBox.h"
#include "ui/NameDescDlg.h"
#include "ui/Prompt.h"

#include <QComboBox>

#include <memory>

namespace {

constexpr int32_t kOffSiteLocation = 0x1;

}  // namespace

// Returns 1 once all rows are read, and 0 for a null combo or a database error. After an error the
// rows read so far stay in the list, and the selection is still made.
int FillLocationCombo(QComboBox* combo, DbHandle database, int32_t locationKey, int withEmptyEntry) {
  if (!combo) return 0;
  combo->clear();
  if (withEmptyEntry) combo->addItem(QString(), 0);
  // One record serves the whole query: each fetch puts the next row into it, so its values are
  // copied into the combo before the next turn.
  auto row = std::make_unique<LocationRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  const Conditions all = {};
  QueryId query = 0;
  int result = fnODBCProcessRecord(database, u"", kTableLocations, kOpSelectCursor, TableList, bindings, all.data(),
                                   TableOrdinal(kTableLocations, u"NAME"), 0, 0, row.get(), &query);
  while (result) {
    int gotRow = 0;
    result = fnODBCGetQuery(database, query, bindings, &gotRow);
    // A failed fetch leaves result at 0 and is reported below; running out of rows leaves it
    // nonzero.
    if (!result || !gotRow) break;
    TrimText(u'B', row->NAME);
    combo->addItem(QString::fromUtf16(row->NAME), row->AFID_LOC);
  }
  if (query) fnODBCEndQuery(database, query);
  if (!result) ReportDbError(combo->window(), database, u"ACFMLocation", __LINE__);
  const int index = combo->findData(locationKey);
  // A key that is not in the list falls back to the empty entry, or to no selection without one.
  // The -1 has to be set because a combo selects its first item by itself while being filled.
  combo->setCurrentIndex(index >= 0 ? index : (withEmptyEntry ? 0 : -1));
  return result ? 1 : 0;
}

int32_t SelectedLocationKey(const QComboBox* combo) {
  return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

int32_t LocationListAdd(QWidget* parent, DbHandle database) {
  int32_t added = 0;
  NameDescParams params;
  params.titleId = 10402;
  CopyText(u"New", params.title, 256, 0);
  params.nameLimit = 50;
  params.nameLabelId = 10307;
  CopyText(u"Location", params.nameLabel, 256, 0);
  params.descriptionLimit = 255;
  params.descriptionLabelId = 10308;
  CopyText(u"Description", params.descriptionLabel, 256, 0);
  params.checkTextId = 10332;
  CopyText(u"Off-Site Location", params.checkText, 256, 0);
  // Holds added by reference, which works because the dialog runs and ends within this function.
  // It returns 0 for a refused or failed save and 1 once the row is written.
  params.save = [&added, database](QDialog* dialog, NameDescParams*, const char16_t* name,
                                   const char16_t* description, int checked) {
    QWidget* nameField = DialogLayout::Of(dialog)->control(NameDescDlg::kNameEdit);
    if (QString::fromUtf16(name).trimmed().isEmpty()) {
      ShowFieldError(dialog, nameField, kFieldPlain, 10307, u"Location", 10594, u"Please enter a value");
      return 0;
    }
    auto existing = std::make_unique<LocationRecord>();
    if (FindLocationByName(database, name, existing.get()) && existing->AFID_LOC != 0) {
      ShowFieldError(dialog, nameField, kFieldPlain, 10307, u"Location", 10530, u"Value is duplicated");
      return 0;
    }
    auto location = std::make_unique<LocationRecord>();
    // The key is drawn only after both checks, so a refused name does not use one up.
    location->AFID_LOC = NewRecordId(database, kTableLocations, 1);
    location->MODIFIED = kNewRow;
    CopyText(name, location->NAME, 51, 0);
    TrimText(u'B', location->NAME);
    CopyText(description, location->DESCRIPTION, 258, 0);
    location->FLAGS = checked ? kOffSiteLocation : 0;
    GetNowTimestamp(location->TIMESTAMP);
    if (!WriteLocation(database, *location)) return 0;
    // Set only after the write succeeded, so a failed save leaves the result at 0.
    added = location->AFID_LOC;
    return 1;
  };
  return RunNameDescDialog(parent, params) == IDOK ? added : 0;
}
