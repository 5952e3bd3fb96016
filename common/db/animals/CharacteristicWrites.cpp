/*
 * Inserts or updates one characteristic through a copy, which replaces the caller's record only
 * after the write has succeeded; until then the caller's key and timestamp stay untouched.
 */
#include "db/animals/CharacteristicWrites.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <memory>

DbResult SaveCharacteristic(DbHandle database, CharacteristicRecord& record, int32_t changes) {
  auto written = std::make_unique<CharacteristicRecord>(record);
  if (written->AFID_CHR == 0) {
    written->AFID_CHR = NewRecordId(database, kTableCharacteristics, 1);
    written->MODIFIED = kNewRow;
  } else if (changes == 0) {
    return DbSuccess();
  } else {
    written->MODIFIED = changes | kChangedTimestamp;
  }
  GetNowTimestamp(written->TIMESTAMP);
  // The key can still be 0 here only if NewRecordId supplied none.
  if (written->AFID_CHR == 0 || !WriteCharacteristic(database, *written, false))
    return DbLastFailure(database);
  written->MODIFIED = 0;
  record = *written;
  return DbSuccess();
}
