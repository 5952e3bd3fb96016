/*
 * Builds the task text and date of each reminder that follows an event, a medical inventory item
 * or a breeding result, and passes them on to be stored. Events and inventory items have one
 * reminder each, written through UpdateRemindersOfRecord; a breeding result has six, written
 * through one RecordReminderPass that must be begun before the first update. The names a task
 * needs are read before its reminder is written, so a failed read returns 0 with that reminder
 * untouched. The breeding update stops at its first failure, leaving the kinds already handled as
 * they were written.
 */
#include "db/reminders/RecordReminders.h"

#include "core/breeding/BreedingDates.h"
#include "core/dates/DateArithmetic.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/queries/Queries.h"
#include "db/reminders/RecordReminderPass.h"
#include "db/rows/RowAccess.h"

#include <memory>
#include <string>

namespace {

constexpr char16_t kDefaultsKey[] = u"Options\\Defaults";
constexpr int32_t kReasonField = 0x8;
// Index n here goes with index n of the day and label arrays in UpdateBreedingReminders, so the
// order must stay 1 to 5.
constexpr int32_t kBreedingKinds[5] = {kReminderBreeding1, kReminderBreeding2, kReminderBreeding3, kReminderBreeding4,
                                       kReminderBreeding5};

std::u16string U16(const QString& text) { return text.toStdU16String(); }

// A task text as the reminder column holds it: every piece appended while it fits, so
// an over-long task is cut at 255 characters.
class TaskText {
 public:
  // The capacity of 256 counts the terminator. Pieces go in from left to right, so an over-long
  // task loses its end, not its beginning.
  TaskText& operator<<(const QString& piece) {
    CopyText(Utf16Chars(piece), text_, kCapacity, 1);
    return *this;
  }
  TaskText& operator<<(const char16_t* piece) {
    CopyText(piece, text_, kCapacity, 1);
    return *this;
  }
  const char16_t* text() const { return text_; }

 private:
  static constexpr int kCapacity = 256;
  char16_t text_[kCapacity] = {};
};

// The NAME of a medication, empty for key 0 or a missing row; 0 after a database failure.
int MedicationName(DbHandle database, RecordId medication, QString* name) {
  auto record = std::make_unique<MedicationRecord>();
  // The name is set whatever the result, so a caller tells a failure from a medication without a
  // name only by the returned value.
  const int result = ReadRecordInto(database, medication, *record, ReadMedication);
  *name = QString::fromUtf16(record->NAME);
  return result;
}

// The medication of an event: of its inventory item when it draws on one, else its own.
int EventMedicationName(DbHandle database, const EventRecord& event, QString* name) {
  RecordId medication = event.AFID_MEDNAME;
  // An inventory item takes precedence: with AFID_MIN set, the event's own AFID_MEDNAME is ignored
  // even when it is filled in.
  if (event.AFID_MIN != 0) {
    auto item = std::make_unique<MedInventoryRecord>();
    if (!ReadRecordInto(database, event.AFID_MIN, *item, ReadMedInventory)) return 0;
    medication = item->AFID_MEDNAME;
  }
  return MedicationName(database, medication, name);
}

// A stored date with short qualifier words.
QString ShortDate(const char16_t* storedDate) { return FormatStoredDate(QString::fromUtf16(storedDate), 0); }

}  // namespace

int UpdateEventReminder(DbHandle database, const EventTypeRecord& eventType, const EventRecord& event) {
  TaskText task;
  // A type without a name needs no medication, so nothing is read for it and the date and reason
  // are left out too.
  if (!eventType.NAME[0]) {
    task << Text(kTextUnknown);
  } else {
    QString medication;
    if (!EventMedicationName(database, event, &medication)) return 0;
    // A type "Vaccination" with medication "X" gives "Vaccination (X) "; without a medication name
    // the brackets stay, as "Vaccination () ".
    task << eventType.NAME << u" (" << medication << u") ";
    const QString date = ShortDate(event.DATE);
    if (!date.isEmpty()) task << u" " << Text(kTextLastAdministeredOn) << u" " << date;
    // A reason left on an event whose type has no Reason field does not reach the task.
    if ((eventType.FLAGS & kReasonField) && event.REASON[0])
      task << u" " << Text(kTextForReason) << u": " << event.REASON;
  }
  return UpdateRemindersOfRecord(database, event.AFID_EVT, kReminderTypeEvent, kReminderNextPlanned, kDefaultsKey,
                                 u"ReminderEvtNpp", task.text(), event.NEXTPLANNED, 0, 0);
}

int UpdateMedInventoryReminder(DbHandle database, const MedInventoryRecord& item) {
  QString medication;
  if (!MedicationName(database, item.AFID_MEDNAME, &medication)) return 0;
  TaskText task;
  task << Text(kTextMedicationInInventory) << u" '" << medication << u"'";
  if (item.LOT[0]) task << u" " << Text(kTextWithLot) << u" '" << item.LOT << u"'";
  const QString purchased = ShortDate(item.DATE);
  if (!purchased.isEmpty()) task << u" " << Text(kTextPurchasedInSentence) << u" " << purchased;
  // Key 0 means no source was given; a source that is given but fails to read ends the update
  // before anything is written.
  if (item.AFID_SM != 0) {
    auto source = std::make_unique<ContactRecord>();
    if (!ReadRecordInto(database, item.AFID_SM, *source, ReadContact)) return 0;
    task << u" " << Text(kTextFromInSentence) << u" '" << source->NAME << u"'";
  }
  task << u" " << Text(kTextExpires);
  return UpdateRemindersOfRecord(database, item.AFID_MIN, kReminderTypeMedInventory, kReminderExpiry, kDefaultsKey,
                                 u"ReminderMinEx", task.text(), item.DATE2, 0, 0);
}

// The pass can be neither copied nor moved, so it must be returned as an unnamed object, built
// directly in the caller's variable. It has read nothing yet: the caller begins it.
RecordReminderPass BreedingReminderPass(DbHandle database, RecordId result) {
  return RecordReminderPass(database, result, kReminderTypeBreeding, kDefaultsKey, u"ReminderBrxRem");
}

int UpdateBreedingReminders(DbHandle database, const BreedingXrefRecord& result, const BreedingResultDam& dam,
                            const BreedingRecord& breeding, int deleteOthers) {
  // Without deleteOthers, a result of another type succeeds at once, with no read and its
  // reminders left alone.
  if (result.TYPE != 1 && !deleteOthers) return 1;
  RecordReminderPass reminders = BreedingReminderPass(database, result.AFID_BRX);
  return reminders.Begin() && UpdateBreedingReminders(reminders, result, dam, breeding);
}

int UpdateBreedingReminders(RecordReminderPass& reminders, const BreedingXrefRecord& result,
                            const BreedingResultDam& dam, const BreedingRecord& breeding) {
  // Every write stops the update at its failure, so the handle's error is that failure's.
  const auto clear = [&](int32_t kind) { return reminders.Update(kind, u"", u"", 0, 1); };
  // An unconfirmed result keeps none of its six reminders; each kind is cleared with an empty task
  // and date.
  if (result.TYPE != 1) {
    for (int32_t kind : {0x1, 0x2, 0x4, 0x8, 0x10, int32_t(kReminderDueDate)})
      if (!clear(kind)) return 0;
    return 1;
  }
  const int32_t gestation = DamGestationTriple(dam);
  // The expected delivery: the full day range from the conception, else from the
  // breeding's dates.
  const auto dueDate = [&](int16_t daysBack) {
    // The lead is taken off the expected delivery date: daysBack 0 gives the due date itself, 30
    // the date thirty days before it.
    char16_t date[kStoredDateCapacity] = {};
    DueDateLessDays(breeding.DATE, breeding.RMVDATE, result.CONCPTNDATE, gestation, daysBack, 1, date,
                    kStoredDateCapacity);
    return std::u16string(date);
  };
  if (!reminders.Update(kReminderDueDate, U16(Text(kTextDueDate)).c_str(), dueDate(0).c_str(), 0, 0)) return 0;
  const int16_t speciesDays[5] = {dam.species.BRDREM1D, dam.species.BRDREM2D, dam.species.BRDREM3D,
                                  dam.species.BRDREM4D, dam.species.BRDREM5D};
  const int16_t breedDays[5] = {dam.breed.BRDREM1D, dam.breed.BRDREM2D, dam.breed.BRDREM3D, dam.breed.BRDREM4D,
                                dam.breed.BRDREM5D};
  const char16_t* labels[5] = {dam.species.BRDREM1L, dam.species.BRDREM2L, dam.species.BRDREM3L,
                               dam.species.BRDREM4L, dam.species.BRDREM5L};
  for (int n = 0; n < 5; ++n) {
    // The breed's days win over the species' unless they are 0. With species 30, breed 0 gives 30
    // and breed 21 gives 21. Breed -1 switches the reminder off, and species 0 does so whatever
    // the breed says. A reminder switched off is cleared, so one stored earlier does not linger.
    const int16_t lead = breedDays[n] != 0 ? breedDays[n] : speciesDays[n];
    if (speciesDays[n] == 0 || lead == -1) {
      if (!clear(kBreedingKinds[n])) return 0;
      continue;
    }
    if (!reminders.Update(kBreedingKinds[n], labels[n], dueDate(lead).c_str(), 0, 0)) return 0;
  }
  return 1;
}
