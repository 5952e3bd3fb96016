// Key counters of a farm that another program holds in a long write.
#include "FarmFixture.h"

#include "db/Options.h"

#include <sqlite3.h>

namespace {

using KeyCounters = FarmDbTest;

// A farm's counters sit in dbOptions, one row per table under its counterOptionKey, and
// LoadKeyCounters copies LONGVALUE into the shared descriptor's keyCounter. The test loads 500,
// blocks the file and checks that a failed load leaves that value alone.
TEST_F(KeyCounters, ACounterThatCannotBeReadFailsTheLoadAndKeepsEveryCounter) {
  const TableDescriptor* animals = FindDescriptor(TableList, kTableAnimals);
  ASSERT_TRUE(animals);
  // Deleting first leaves exactly one row for the key; arg fills both %1 places with it.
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
  // A load that cleared the counter before a failed read would leave something other than 500
  // here.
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
  // Two ways to have no usable counter: animals loses its row, while the one of events is set to
  // 0.
  Exec(QStringLiteral("DELETE FROM dbOptions WHERE OPTKEY = %1; UPDATE dbOptions SET LONGVALUE = 0 WHERE OPTKEY = %2")
           .arg(animals->counterOptionKey)
           .arg(events->counterOptionKey)
           .toUtf8()
           .constData());
  ASSERT_TRUE(LoadKeyCounters(db_));
  EXPECT_EQ(animals->keyCounter, 1u);
  EXPECT_EQ(events->keyCounter, 1u);
}

}  // namespace
