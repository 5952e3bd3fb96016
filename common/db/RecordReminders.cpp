/*
 * Works out the task text and date of the reminders that belong to an event or a breeding result,
 * and hands each to UpdateRemindersOfRecord, which creates, changes or deletes the rows. An empty
 * date is how a caller asks for removal, and the last argument, set to 1, forces it even for a
 * reminder the user has edited. The kind bit identifies which of an owner's reminders a call is
 * about, so it has to stay the same from one call to the next.
 */
#include "db/RecordReminders.h"

#include "core/BreedingDates.h"
#include "core/DateArithmetic.h"
#include "core/StoredDate.h"
#include "core/Texts.h"
#include "db/Queries.h"
#include "db/RowAccess.h"

#include <memory>

namespace {

constexpr char16_t kDefaultsKey[] = u"Options\\Defaults";
constexpr int16_t kReminderOfEvent = 2;
constexpr int16_t kReminderOfBreeding = 4;
constexpr int32_t kNextPlannedKind = 0x20;
constexpr int32_t kDueDateKind = 0x40;
constexpr int32_t kReasonField = 0x8;
constexpr int32_t kBreedingKinds[5] = {0x1, 0x2, 0x4, 0x8, 0x10};

std::u16string U16(const QString& text) { return text.toStdU16String(); }

// The name of the event's medication: of the inventory item's when it draws on one.
QString MedicationName(DbHandle database, const EventRecord& event) {
  RecordId medication = event.AFID_MEDNAME;
  // An item that cannot be read, or comes back with key 0, leaves the event's own medication in
  // place.
  if (event.AFID_MIN != 0) {
    auto item = std::make_unique<MedInventoryRecord>();
    MedInventoryRecord* slot = item.get();
    if (ReadMedInventory(database, event.AFID_MIN, &slot) == 1 && item->AFID_MIN != 0) medication = item->AFID_MEDNAME;
  }
  if (medication == 0) return {};
  auto record = std::make_unique<MedicationRecord>();
  MedicationRecord* slot = record.get();
  if (ReadMedication(database, medication, &slot) != 1) return {};
  return QString::fromUtf16(record->NAME);
}

// The gestation of the dam: her own, else her breed's, else her species'.
int32_t DamGestation(const BreedingResultDam& dam) {
  if (dam.dam.GESTATION != 0) return dam.dam.GESTATION;
  if (dam.breed.GESTATION != 0) return dam.breed.GESTATION;
  return dam.species.GESTATION;
}

}  // namespace

// The task text matters only when the reminder is first created, since UpdateRemindersOfRecord
// does not rewrite the task for owner kind 2. With NEXTPLANNED empty the reminder is deleted,
// unless its task or result was changed; then it stays without a date.
int UpdateEventReminder(DbHandle database, const EventTypeRecord& eventType, const EventRecord& event) {
  QString task = eventType.NAME[0] ? QString::fromUtf16(eventType.NAME) : Text(10326, u"Unknown");
  const QString medication = MedicationName(database, event);
  if (!medication.isEmpty()) task += QStringLiteral(" (") + medication + QStringLiteral(") ");
  if (event.DATE[0])
    task += u' ' + Text(10925, u"last administered on") + u' ' + FormatStoredDate(QString::fromUtf16(event.DATE), 0);
  // The reason appears only when the event type has that field switched on, even if the event
  // still holds a text.
  if ((eventType.FLAGS & kReasonField) && event.REASON[0])
    task += u' ' + Text(10926, u"for reason") + QStringLiteral(": ") + QString::fromUtf16(event.REASON);
  return UpdateRemindersOfRecord(database, event.AFID_EVT, kReminderOfEvent, kNextPlannedKind, kDefaultsKey,
                                 u"ReminderEvtNpp", U16(task.left(255)).c_str(), event.NEXTPLANNED, 0, 0);
}

int UpdateBreedingReminders(DbHandle database, const BreedingXrefRecord& result, const BreedingResultDam& dam,
                            const BreedingRecord& breeding, int deleteOthers) {
  if (result.TYPE != 1) {
    if (!deleteOthers) return 1;
    int ok = 1;
    // All six kinds are tried even after one fails, and a single failure makes the result 0.
    for (int32_t kind : {0x1, 0x2, 0x4, 0x8, 0x10, kDueDateKind}) {
      if (!UpdateRemindersOfRecord(database, result.AFID_BRX, kReminderOfBreeding, kind, kDefaultsKey,
                                   u"ReminderBrxRem", u"", u"", 0, 1))
        ok = 0;
    }
    return ok;
  }
  const int32_t gestation = DamGestation(dam);
  // The expected delivery: the full day range from the conception, else from the
  // breeding's dates.
  const auto dueDate = [&](int16_t daysBack, char16_t* out, int capacity) {
    // `daysBack` is counted back from the expected delivery: 0 gives the due date itself, 10 the
    // date ten days before it.
    DueDateLessDays(breeding.DATE, breeding.RMVDATE, result.CONCPTNDATE, gestation, daysBack, 1, out, capacity);
  };
  char16_t date[kStoredDateCapacity] = {};
  dueDate(0, date, kStoredDateCapacity);
  int result1 = UpdateRemindersOfRecord(database, result.AFID_BRX, kReminderOfBreeding, kDueDateKind, kDefaultsKey,
                                        u"ReminderBrxRem", U16(Text(10898, u"Due Date")).c_str(), date, 0, 0);
  const int16_t speciesDays[5] = {dam.species.BRDREM1D, dam.species.BRDREM2D, dam.species.BRDREM3D,
                                  dam.species.BRDREM4D, dam.species.BRDREM5D};
  const int16_t breedDays[5] = {dam.breed.BRDREM1D, dam.breed.BRDREM2D, dam.breed.BRDREM3D, dam.breed.BRDREM4D,
                                dam.breed.BRDREM5D};
  const char16_t* labels[5] = {dam.species.BRDREM1L, dam.species.BRDREM2L, dam.species.BRDREM3L,
                               dam.species.BRDREM4L, dam.species.BRDREM5L};
  for (int n = 0; n < 5; ++n) {
    // The breed's lead time replaces the species' unless it is 0, and -1 switches the reminder
    // off. With 14 days for the species, a breed value of 0 gives 14, 7 gives 7 and -1 gives no
    // reminder.
    const int16_t lead = breedDays[n] != 0 ? breedDays[n] : speciesDays[n];
    // A species without days in this slot has no reminder there, whatever the breed holds; the
    // label too comes from the species alone.
    if (speciesDays[n] == 0 || lead == -1) {
      UpdateRemindersOfRecord(database, result.AFID_BRX, kReminderOfBreeding, kBreedingKinds[n], kDefaultsKey,
                              u"ReminderBrxRem", u"", u"", 0, 1);
      continue;
    }
    // `date` is reused for each reminder, so it must be recomputed before every write.
    dueDate(lead, date, kStoredDateCapacity);
    result1 = UpdateRemindersOfRecord(database, result.AFID_BRX, kReminderOfBreeding, kBreedingKinds[n], kDefaultsKey,
                                      u"ReminderBrxRem", labels[n], date, 0, 0);
  }
  return result1;
}
