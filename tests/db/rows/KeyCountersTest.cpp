// Key counters of a farm that another program holds in a long write.
#include "db/FarmFixture.h"

#include "db/DbTransaction.h"
#include "db/options/Options.h"

#include <sqlite3.h>

namespace {

using KeyCounters = FarmDbTest;

TEST_F(KeyCounters, ACounterThatCannotBeReadFailsTheLoadAndKeepsEveryCounter) {
  const TableDescriptor* animals = FindDescriptor(TableList, kTableAnimals);
  ASSERT_TRUE(animals);
  const QByteArray store = QStringLiteral("DELETE FROM dbOptions WHERE OPTKEY = %1; "
                                          "INSERT INTO dbOptions (OPTKEY, MODIFIED, TEXTVALUE, LONGVALUE) "
                                          "VALUES (%1, 0, '', 500)")
                               .arg(animals->counterOptionKey)
                               .toUtf8();
  Exec(store.constData());
  ASSERT_TRUE(LoadKeyCounters(db_));
  const uint32_t loaded = animals->keyCounter;
  EXPECT_EQ(loaded, 500u);

  // Another program's write transaction locks the file past the engine's wait.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QString::fromStdU16String(path_).toUtf8().constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(LoadKeyCounters(db_));
  EXPECT_EQ(animals->keyCounter, loaded);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_TRUE(LoadKeyCounters(db_));
  EXPECT_EQ(animals->keyCounter, loaded);
}

TEST_F(KeyCounters, AMissingOrZeroCounterStartsAtOne) {
  const TableDescriptor* animals = FindDescriptor(TableList, kTableAnimals);
  const TableDescriptor* events = FindDescriptor(TableList, kTableEvents);
  ASSERT_TRUE(animals && events);
  Exec(QStringLiteral("DELETE FROM dbOptions WHERE OPTKEY = %1; UPDATE dbOptions SET LONGVALUE = 0 WHERE OPTKEY = %2")
           .arg(animals->counterOptionKey)
           .arg(events->counterOptionKey)
           .toUtf8()
           .constData());
  ASSERT_TRUE(LoadKeyCounters(db_));
  EXPECT_EQ(animals->keyCounter, 1u);
  EXPECT_EQ(events->keyCounter, 1u);
}

TEST_F(KeyCounters, AnotherWritersKeysAreNeverHandedOutAgainNorItsCounterLowered) {
  const TableDescriptor* animals = FindDescriptor(TableList, kTableAnimals);
  ASSERT_TRUE(animals);
  const QString counterRow = QStringLiteral("SELECT LONGVALUE FROM dbOptions WHERE OPTKEY = %1").arg(animals->counterOptionKey);
  const auto storedCounter = [&] { return Stored(counterRow.toUtf8().constData()).value(0); };
  ASSERT_TRUE(LoadKeyCounters(db_));
  const RecordId first = NewRecordId(db_, kTableAnimals, 1);

  // Another writer adds animals up to key 64 and stores its counter 65 behind our back.
  Exec(QStringLiteral("INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME) VALUES (64, 0, 'Other'); "
                      "UPDATE dbOptions SET LONGVALUE = 65 WHERE OPTKEY = %1")
           .arg(animals->counterOptionKey)
           .toUtf8()
           .constData());
  EXPECT_EQ(NewRecordId(db_, kTableAnimals, 1), 65);
  EXPECT_EQ(storedCounter(), QStringLiteral("66"));

  // A row with a key above every counter (the counter was never stored) is stepped over.
  Exec("INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME) VALUES (90, 0, 'Imported')");
  EXPECT_EQ(NewRecordId(db_, kTableAnimals, 1), 91);
  // A counter stored higher than any row stays where it is; keys go on above it.
  Exec(QStringLiteral("UPDATE dbOptions SET LONGVALUE = 500 WHERE OPTKEY = %1")
           .arg(animals->counterOptionKey)
           .toUtf8()
           .constData());
  EXPECT_EQ(NewRecordId(db_, kTableAnimals, 1), 500);
  EXPECT_EQ(storedCounter(), QStringLiteral("501"));
  EXPECT_GT(500, first);
}

TEST_F(KeyCounters, TheCounterIsStoredInTheTransactionThatUsesTheKey) {
  const TableDescriptor* events = FindDescriptor(TableList, kTableEvents);
  ASSERT_TRUE(events);
  const QString counterRow = QStringLiteral("SELECT LONGVALUE FROM dbOptions WHERE OPTKEY = %1").arg(events->counterOptionKey);
  const QString before = Stored(counterRow.toUtf8().constData()).value(0);
  {
    DbTransaction transaction(db_);
    ASSERT_TRUE(transaction.IsOpen());
    EXPECT_GT(NewRecordId(db_, kTableEvents, 1), 0);
    // Rolled back with the row it was for.
  }
  EXPECT_EQ(Stored(counterRow.toUtf8().constData()).value(0), before);
  // The key stays used here all the same, so the next one never repeats it.
  const RecordId rolledBack = events->keyCounter;
  EXPECT_GT(NewRecordId(db_, kTableEvents, 1), rolledBack);
}

}  // namespace
