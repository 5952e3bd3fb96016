// The save step that the name-and-description editors of reference items (categories,
// locations) share: the name must be acceptable and no other item's; an edited item is
// read and takes the entered texts that differ, a new one gets a fresh key; the row is
// written and the dialog's block takes what was stored.
#pragma once

#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/records/RecordBasics.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/reference/ReferenceEditing.h"

#include <functional>
#include <memory>

template <class Record>
struct NamedReferenceRows {
  int table;
  RecordId Record::*key;
  std::function<int(DbHandle, const char16_t* name, Record*)> findByName;
  std::function<int(DbHandle, RecordId, Record**)> read;
  std::function<int(DbHandle, Record&)> write;
  // Puts the entered texts into the stored item; the change mask, 0 when nothing differs.
  std::function<int32_t(Record&)> takeEntered;
  // Fills a new item's columns (its key and MODIFIED are set already).
  std::function<void(Record&)> fillNew;
};

// 1 when the item was written or nothing differed, 0 after the message.
template <class Record>
int SaveNamedReference(QDialog* dialog, NameDescParams* params, const char16_t* name,
                       const NamedReferenceRows<Record>& rows) {
  if (!AcceptReferenceName(dialog, name)) return 0;
  const DbHandle database = params->db;
  auto record = std::make_unique<Record>();
  RecordId& key = (*record).*rows.key;
  if (!rows.findByName(database, name, record.get())) {
    ShowDbError(dialog, DbLastFailure(database));
    return 0;
  }
  if (key != 0 && key != params->recordId) {
    ShowNameTaken(dialog);
    return 0;
  }
  if (key == 0 && params->recordId != 0) {
    // A rename to a name no item has yet.
    Record* slot = record.get();
    if (!rows.read(database, params->recordId, &slot)) {
      ShowDbError(dialog, DbLastFailure(database));
      return 0;
    }
    if (key == 0) return 0;  // gone meanwhile
  }
  if (key != 0) {
    if (rows.takeEntered(*record) == 0) return 1;
  } else {
    key = NewRecordId(database, rows.table, 1);
    record->MODIFIED = kNewRow;
    rows.fillNew(*record);
  }
  GetNowTimestamp(record->TIMESTAMP);
  if (!rows.write(database, *record)) {
    ShowDbError(dialog, DbLastFailure(database));
    return 0;
  }
  params->recordId = key;
  CopyToField(params->name, record->NAME);
  CopyToField(params->description, record->DESCRIPTION);
  return 1;
}
