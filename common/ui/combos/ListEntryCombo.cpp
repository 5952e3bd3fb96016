/*
 * Fills a combo box with the stored list entries of one kind, sorts them below the optional blank
 * and makes the selected one current. The items carry no key, so the selection is remembered as a
 * name while reading.
 */
#include "ui/combos/ListEntryCombo.h"

#include "core/texts/TextUtil.h"
#include "ui/combos/ComboNames.h"
#include "db/queries/QueryIo.h"
#include "db/records/ReferenceRecords.h"
#include "db/schema/Schema.h"
#include "db/rows/StoredRows.h"
#include "ui/prompts/DbErrorBox.h"

#include <QComboBox>

int FillListEntryCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId selectedId,
                       int kind, int addBlank) {
  if (!combo) return 0;
  combo->clear();
  if (addBlank) combo->addItem(QString());
  QString chosen;
  const int result = ForEachStoredRow<ListEntryRecord>(database, kTableLists, Conditions{IntCondition(TableOrdinal(kTableLists, u"TYPE"), kValueInt16, kind)}, [&](ListEntryRecord& entry) {
        TrimText(u'B', entry.NAME);
        combo->addItem(QString::fromUtf16(entry.NAME));
        if (selectedId != 0 && entry.AFID_LST == selectedId) chosen = QString::fromUtf16(entry.NAME);
      }, TableOrdinal(kTableLists, u"NAME"));
  if (!result && dialog) ReportDbError(dialog, database, u"ACFMList", __LINE__);
  SortComboNames(combo, addBlank ? 1 : 0);
  // The lookup ignores case and takes the first match, so among equal names the topmost becomes
  // current; without a match nothing is current, not even the blank.
  combo->setCurrentIndex(chosen.isNull() ? -1 : combo->findText(chosen, Qt::MatchFixedString));
  return result ? 1 : 0;
}
