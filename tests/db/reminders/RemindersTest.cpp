// The automatic reminders of events and medical inventory, the names of an event's
// animals, and the save of an edited reminder.
#include "db/FarmFixture.h"
#include "db/FarmRows.h"

#include "core/reminders/ReminderVocabulary.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "db/animals/AnimalLists.h"
#include "db/reminders/RecordReminders.h"
#include "db/reminders/ReminderSave.h"
#include "db/reminders/ReminderTargets.h"

namespace {

// Expected dates go through the same formatter as the code under test, so these tests do not fix a
// date layout of their own.
QString ShortDate(const char* stored) { return FormatStoredDate(QString::fromLatin1(stored), 0); }

class Reminders : public FarmDbTest {
 protected:
  RecordId AddMedication(const char16_t* name) {
    return Insert<MedicationRecord>(db_, kTableMedications,
                                    [](DbHandle d, MedicationRecord& r) { return WriteMedication(d, r, false); },
                                    [&](MedicationRecord& r) { CopyToField(r.NAME, name); });
  }
  RecordId AddContact(const char16_t* name) {
    return Insert<ContactRecord>(db_, kTableContacts,
                                 [](DbHandle d, ContactRecord& r) { return WriteContact(d, r, false); },
                                 [&](ContactRecord& r) { CopyToField(r.NAME, name); });
  }
  // The fill function sets the fields before the row is written, and the new row's key is returned
  // for linking other records to it.
  RecordId AddItem(const std::function<void(MedInventoryRecord&)>& fill) {
    return Insert<MedInventoryRecord>(db_, kTableMedicalInventory,
                                      [](DbHandle d, MedInventoryRecord& r) { return WriteMedInventory(d, r, false); },
                                      fill);
  }
  // The one reminder row as "TARGET|FLAGS|AFID_XXX|TASK|DATE".
  QString StoredReminder() const { return QueryOne("SELECT TARGET, FLAGS, AFID_XXX, TASK, DATE FROM dbReminder"); }
};

TEST_F(Reminders, EventAnimalNamesAreTrimmedJoinedAndMarkedWhenNotActive) {
  // Inserted by hand, unlike Duke, because she needs the active flag and a name with blanks around
  // it. Duke gets no such flag, which is why his name carries the cross.
  const RecordId bella = Insert<AnimalRecord>(db_, kTableAnimals, [](DbHandle d, AnimalRecord& r) {
    return WriteAnimal(d, r, false);
  }, [](AnimalRecord& r) {
    CopyToField(r.NAME, u"  Bella ");
    r.FLAGS = kAnimalActive;
  });
  const RecordId duke = AddAnimal(db_, 0, u"Duke");
  const RecordId event = AddEvent(db_), lonely = AddEvent(db_);
  LinkEvent(db_, event, bella);
  LinkEvent(db_, event, duke);
  // A second event with Duke proves that the names are chosen by event: he must still appear only
  // once in the first event's list.
  LinkEvent(db_, AddEvent(db_), duke);

  const ReminderTarget names = ListEventAnimalNames(db_, event);
  ASSERT_EQ(names.result, 1);
  EXPECT_EQ(names.text, QString::fromUtf16(u"Bella, \u2717Duke"));
  // A field too short for them takes them cut.
  char16_t shortNames[9] = {};
  // Nine units hold eight characters and the terminator. "Bella, " takes seven and the cross is
  // the eighth, so Duke's name is lost entirely while the text stays terminated.
  CopyToField(shortNames, names.text);
  EXPECT_EQ(QString::fromUtf16(shortNames), QString::fromUtf16(u"Bella, \u2717"));
  // An event without animals is a success with an empty text; result tells a failed query apart
  // from an empty list.
  const ReminderTarget none = ListEventAnimalNames(db_, lonely);
  ASSERT_EQ(none.result, 1);
  EXPECT_EQ(none.text, "");

  // The target text of a reminder names the event's animals, the animal, else "n/a".
  ReminderRecord reminder{};
  // The lambda holds the reminder by reference, so each call sees the TARGET and AFID_XXX set just
  // before it.
  const auto targetText = [&] {
    const ReminderTarget target = ReminderTargetText(db_, reminder);
    EXPECT_EQ(target.result, 1);
    return target.text;
  };
  reminder.TARGET = kReminderTypeEvent;
  reminder.AFID_XXX = event;
  EXPECT_EQ(targetText(), QString::fromUtf16(u"Bella, \u2717Duke"));
  reminder.TARGET = kReminderTypeAnimal;
  reminder.AFID_XXX = duke;
  EXPECT_EQ(targetText(), "Duke");
  // AFID_XXX still holds Duke's key here. The type alone decides whether the key is looked up, so
  // a stale key does not bring his name back.
  reminder.TARGET = kReminderTypeAllListGeneral;
  EXPECT_EQ(targetText(), "n/a");
}

TEST_F(Reminders, AnEventsNextPlannedProcedureKeepsAReminderWithItsTask) {
  const RecordId ivomec = AddMedication(u"Ivomec"), other = AddMedication(u"Other");
  // The item holds Ivomec while the events below name Other themselves, so the task shows which of
  // the two was used.
  const RecordId item = AddItem([&](MedInventoryRecord& r) { r.AFID_MEDNAME = ivomec; });
  EventTypeRecord vaccination{};
  CopyToField(vaccination.NAME, u"Vaccination");
  EventTypeRecord worming{};
  CopyToField(worming.NAME, u"Worming");
  worming.FLAGS = 0x8;  // the Reason field
  EventTypeRecord unnamed{};
  const QString date = ShortDate("a20240105");
  struct Case {
    const EventTypeRecord* type;
    RecordId medication;
    RecordId item;
    const char16_t* reason;
    QString task;
  };
  // With both an item and a medication given, the item's medication is named: Ivomec, not Other. A
  // missing medication leaves empty brackets. The reason is added only if the event type has that
  // field and the text is not empty, and a type without a name reduces the whole task to
  // "Unknown".
  const Case cases[] = {
      {&vaccination, 0, 0, u"not shown without the field", "Vaccination ()  last administered on " + date},
      {&worming, other, item, u"lice", "Worming (Ivomec)  last administered on " + date + " for reason: lice"},
      {&worming, other, 0, u"", "Worming (Other)  last administered on " + date},
      {&unnamed, other, item, u"lice", "Unknown"},
  };
  for (const Case& c : cases) {
    // StoredReminder reads a single row without a condition, so each case has to start with an
    // empty table.
    Exec("DELETE FROM dbReminder");
    auto event = std::make_unique<EventRecord>();
    // No event with key 40 is stored. The reminder is built from the record passed in, and the key
    // only ends up in AFID_XXX.
    event->AFID_EVT = 40;
    event->AFID_MEDNAME = c.medication;
    event->AFID_MIN = c.item;
    CopyToField(event->DATE, u"a20240105");
    CopyToField(event->REASON, c.reason);
    CopyToField(event->NEXTPLANNED, u"a20240301");
    ASSERT_EQ(UpdateEventReminder(db_, *c.type, *event), 1);
    // The reminder's date is the planned one, March 1; the event's own date, January 5, appears
    // only inside the task.
    EXPECT_EQ(StoredReminder(), QString("2|%1|40|%2|a20240301").arg(0x20 | kReminderUnitWeeks).arg(c.task));
  }

  // An over-long task is cut at 255 characters.
  Exec("DELETE FROM dbReminder");
  auto event = std::make_unique<EventRecord>();
  event->AFID_EVT = 41;
  // The reason alone has 250 characters and " for reason: " adds 13, so the task passes 255 before
  // the type name and the other words are counted.
  CopyToField(event->REASON, std::u16string(250, u'r').c_str());
  CopyToField(event->NEXTPLANNED, u"a20240301");
  ASSERT_EQ(UpdateEventReminder(db_, worming, *event), 1);
  EXPECT_EQ(QueryOne("SELECT length(TASK) FROM dbReminder"), "255");

  // Without a planned date there is no reminder.
  CopyToField(event->NEXTPLANNED, u"");
  // The row written by the call before is still there, so this checks that an update with an empty
  // planned date deletes an existing reminder, not merely that it adds none.
  ASSERT_EQ(UpdateEventReminder(db_, worming, *event), 1);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "0");
}

TEST_F(Reminders, AnInventoryItemsExpiryReminderNamesWhatIsKnownOfIt) {
  const RecordId penicillin = AddMedication(u"Penicillin");
  const RecordId supplier = AddContact(u"Farm Supply");
  MedInventoryRecord bare{};
  // Only the medication goes into the stored item. The expiry date, and later the lot, purchase
  // date and source, are set on the record in memory, and the reminder is made from that record.
  bare.AFID_MIN = AddItem([&](MedInventoryRecord& r) { r.AFID_MEDNAME = penicillin; });
  bare.AFID_MEDNAME = penicillin;
  CopyToField(bare.DATE2, u"a20250630");
  ASSERT_EQ(UpdateMedInventoryReminder(db_, bare), 1);
  // DATE2 is the date that becomes the reminder's date. Lot, purchase and source are empty here,
  // and each leaves out its whole phrase rather than an empty pair of quotes.
  EXPECT_EQ(StoredReminder(), QString("6|%1|%2|Medication in Inventory 'Penicillin' expires|a20250630")
                                  .arg(0x80 | kReminderUnitWeeks)
                                  .arg(bare.AFID_MIN));

  // The task follows the item's lot, purchase and source.
  MedInventoryRecord full = bare;
  CopyToField(full.LOT, u"L-7");
  CopyToField(full.DATE, u"a20240110");
  full.AFID_SM = supplier;
  // The copied record keeps the same AFID_MIN, so this call must replace the first reminder; the
  // count of 1 below would be 2 if it added another.
  ASSERT_EQ(UpdateMedInventoryReminder(db_, full), 1);
  EXPECT_EQ(QueryOne("SELECT count(*), TASK FROM dbReminder"),
            "1|Medication in Inventory 'Penicillin' with Lot # 'L-7' purchased " + ShortDate("a20240110") +
                " from 'Farm Supply' expires");
}

// A reminder row as the editor hands it over.
std::unique_ptr<ReminderRecord> EditedReminder(DbHandle db, int16_t target, RecordId owner, int32_t flags) {
  // AFID_REM stays 0, which marks a reminder that has no row yet; a successful insert fills it in.
  auto reminder = std::make_unique<ReminderRecord>();
  reminder->database = db;
  reminder->TARGET = target;
  reminder->AFID_XXX = owner;
  reminder->FLAGS = flags;
  reminder->REMINDER = 3;
  CopyToField(reminder->TASK, u"Booster");
  CopyToField(reminder->DATE, u"a20240601");
  return reminder;
}

TEST_F(Reminders, AnEditedReminderAndItsEventsPlannedDateAreWrittenTogether) {
  const RecordId event = AddEvent(db_, [](EventRecord& r) { CopyToField(r.NEXTPLANNED, u"a20240501"); });
  // The event type together with the next-planned flag is what ties this reminder's date to the
  // event's NEXTPLANNED.
  auto reminder = EditedReminder(db_, kReminderTypeEvent, event, kReminderNextPlanned | kReminderUnitDays);

  // The event cannot be written: neither is the reminder, and the record stays new.
  Exec("CREATE TRIGGER Refuse BEFORE UPDATE ON dbEvent BEGIN SELECT RAISE(ABORT, 'event locked'); END");
  QString error;
  // The fourth argument's true asks for an insert. The trigger refuses only the update of the
  // event, so the reminder's own insert has to be undone with it.
  EXPECT_EQ(SaveEditedReminder(db_, *reminder, true, &error), 0);
  EXPECT_TRUE(error.contains("event locked")) << error.toStdString();
  // The key must be 0 after the failure. A key left over from the undone insert would point to a
  // row that does not exist, and the record could no longer pass as new.
  EXPECT_EQ(reminder->AFID_REM, 0);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "0");
  EXPECT_EQ(QueryOne("SELECT NEXTPLANNED FROM dbEvent"), "a20240501");

  // Trying again inserts it.
  Exec("DROP TRIGGER Refuse");
  ASSERT_EQ(SaveEditedReminder(db_, *reminder, true, &error), 1);
  EXPECT_NE(reminder->AFID_REM, 0);
  EXPECT_EQ(QueryOne("SELECT count(*), AFID_REM, TASK, DATE, REMINDER, MODIFIED FROM dbReminder"),
            QString("1|%1|Booster|a20240601|3|%2").arg(reminder->AFID_REM).arg(kNewRow));
  // The event has moved from May 1 to June 1, the reminder's date, within the same save.
  EXPECT_EQ(QueryOne("SELECT NEXTPLANNED FROM dbEvent"), "a20240601");

  // An edit stores the bits of what changed; the event follows the date.
  CopyToField(reminder->RESULT, u"given");
  // Clearing the date is a change like any other: it must reach the event too and empty its
  // planned date.
  CopyToField(reminder->DATE, u"");
  ASSERT_EQ(SaveEditedReminder(db_, *reminder, false, &error), 1);
  // 80 is 0x40 + 0x10, two bits for the two changed fields, RESULT and DATE. The mask drops the
  // higher bits, and the count shows that the edit updated the row instead of adding one.
  EXPECT_EQ(QueryOne("SELECT count(*), RESULT, MODIFIED & 0x7F FROM dbReminder"), "1|given|80");
  EXPECT_EQ(QueryOne("SELECT trim(NEXTPLANNED) FROM dbEvent"), "");
}

TEST_F(Reminders, OnlyANextPlannedReminderOfAnEventMovesTheEvent) {
  const RecordId event = AddEvent(db_, [](EventRecord& r) { CopyToField(r.NEXTPLANNED, u"a20240501"); });
  QString error;
  // Both reminders carry the event's key but not the next-planned flag. The event type without the
  // flag is the telling case: it must leave the planned date at May 1 although the reminder itself
  // is dated June 1.
  for (const int16_t target : {kReminderTypeAnimal, kReminderTypeEvent}) {
    auto reminder = EditedReminder(db_, target, event, kReminderUnitDays);
    ASSERT_EQ(SaveEditedReminder(db_, *reminder, true, &error), 1);
    EXPECT_EQ(QueryOne("SELECT NEXTPLANNED FROM dbEvent"), "a20240501");
  }
  // An unchanged reminder stores no change bit but the time stamp's.
  auto reminder = EditedReminder(db_, kReminderTypeAnimal, event, kReminderUnitDays);
  ASSERT_EQ(SaveEditedReminder(db_, *reminder, true, &error), 1);
  // This second save changes no field. The new-row mark of the first save must survive it, since
  // the expected value below is kNewRow with the time stamp's bit added.
  ASSERT_EQ(SaveEditedReminder(db_, *reminder, false, &error), 1);
  // The loop above left two more reminders in the table, so the row has to be picked by its key.
  EXPECT_EQ(QueryOne(QString("SELECT MODIFIED FROM dbReminder WHERE AFID_REM = %1")
                         .arg(reminder->AFID_REM)
                         .toLatin1()
                         .constData()),
            QString::number(kNewRow | kChangedTimestamp));
}

}  // namespace
