/*
 * Checks what a refused or uncommitted write leaves behind: the lines in the log, the failure text
 * kept for the handle, and the rows in the file. Failures are provoked with a repeated key, or
 * with a lock that another connection holds. The transaction cases count rows through QueryOne,
 * which reads over a connection of its own and so sees only what has been committed.
 */
#include "FarmFixture.h"

#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/rows/RowAccess.h"
#include "core/files/UserAccounts.h"
#include "support/FarmHeldElsewhere.h"
#include "support/LoggedLines.h"

#include "TWACMisc.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace {

CategoryRecord NewCategory(RecordId key) {
  CategoryRecord category{};
  category.AFID_CAT = key;
  category.MODIFIED = kNewRow;
  // Ten bytes are the four two-byte letters and the terminating zero.
  std::memcpy(category.NAME, u"Ewes", 10);
  return category;
}

}  // namespace

using DbErrors = FarmDbTest;

TEST_F(DbErrors, AFailedWriteLogsTheMessageAndTheStatement) {
  CategoryRecord category = NewCategory(5);
  ASSERT_EQ(WriteCategory(db_, category), 1);
  // The record still carries kNewRow, so the second write is an INSERT again and meets key 5
  // already in the table.
  const QStringList lines = LoggedLines([&] { EXPECT_EQ(WriteCategory(db_, category), 0); });
  ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains("[3] Database error: Native Error=")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(" (See Log for more information)")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains("[2] SQL Command (File ACFMDB, Line ")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains("): INSERT INTO dbCategories (AFID_CAT, MODIFIED, NAME, DESCRIPTION, TIMESTAMP) "
                                "VALUES('5', '536870912', 'Ewes', '', '')"))
      << lines[1].toStdString();
}

TEST_F(DbErrors, AFailureWithoutAStatementLogsOneLine) {
  // The test never obtained this handle, so there is no engine message or statement to fetch, and
  // one line is logged instead of two.
  const QStringList lines = LoggedLines([] { LogDbFailure(999999, u"ACFMDB", 12); });
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains("[3] Database error: KNSLODBC: Unable to retrieve Last Error Message (See Log"));
}

// A change the engine refused because another connection held a lock it waited for
// until its wait ran out is said in a sentence, never in the engine's words: another
// program's read lock where the engine's writers need every byte is named with its
// holder; another connection's write says that it took too long.
TEST_F(DbErrors, AChangeThatWaitedForAnotherProgramsLockUntilItsWaitRanOutIsSaidInASentence) {
  const QString database = farmPath();
  {
    // The reader lives only in this block, so its lock cannot disturb the second half of the test.
    const FarmDatabaseReadLocked reader(database, ReadLock::SharedBytes);
    ASSERT_TRUE(reader.held());
    CategoryRecord category = NewCategory(7);
    EXPECT_EQ(WriteCategory(db_, category), 0);
    const DbResult failure = DbLastFailure(db_);
    EXPECT_TRUE(failure.sentence);
    EXPECT_EQ(QString::fromStdU16String(failure.message),
              KeptBackFarmText(QStringLiteral("Farm"), reader, UserAccountName(::geteuid()), database));
  }
  DbHandle writer = 0;
  ASSERT_EQ(fnODBCGetHandle(&writer, 0), 1);
  ASSERT_EQ(fnODBCOpenDatabase(writer, kDatabaseSqlite, path_.c_str(), 0, u"test", __LINE__), 1);
  {
    // The open transaction keeps the engine's write lock after the insert of key 8. Without it
    // that insert would be committed at once and the write on db_ would go through.
    DbTransaction writing(writer);
    CategoryRecord first = NewCategory(8);
    ASSERT_EQ(WriteCategory(writer, first), 1);
    // A key other than 8, so that only the lock can be the reason for the refusal.
    CategoryRecord category = NewCategory(9);
    EXPECT_EQ(WriteCategory(db_, category), 0);
    const DbResult failure = DbLastFailure(db_);
    EXPECT_TRUE(failure.sentence);
    EXPECT_EQ(QString::fromStdU16String(failure.message),
              QStringLiteral("The Acrefield 'Farm' could not be used now: another program was changing it and did not "
                             "finish within the time this program waits. Try again once it has finished."));
  }
  fnODBCCloseDatabase(writer, u"test", __LINE__);
  fnODBCReleaseHandle(writer);
}

TEST_F(DbErrors, WritesThatBelongTogetherAreUndoneUnlessCommitted) {
  {
    DbTransaction transaction(db_);
    ASSERT_TRUE(transaction.IsOpen());
    CategoryRecord category = NewCategory(3);
    // The write itself succeeds; leaving the block without Commit is what takes the row out again.
    ASSERT_EQ(WriteCategory(db_, category), 1);
  }
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbCategories"), "0");
  {
    DbTransaction transaction(db_);
    CategoryRecord category = NewCategory(4);
    ASSERT_EQ(WriteCategory(db_, category), 1);
    EXPECT_EQ(transaction.Commit(), 1);
  }
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbCategories"), "1");
}

// A scope inside another joins it: the outer one commits all or nothing.
TEST_F(DbErrors, NestedScopesCommitTogether) {
  {
    DbTransaction outer(db_);
    {
      DbTransaction inner(db_);
      ASSERT_TRUE(inner.IsOpen());
      CategoryRecord category = NewCategory(6);
      ASSERT_EQ(WriteCategory(db_, category), 1);
      // The inner Commit reports success but only hands its row to the outer scope, so the count
      // below stays 0 until the outer one commits.
      EXPECT_EQ(inner.Commit(), 1);
    }
    EXPECT_EQ(QueryOne("SELECT count(*) FROM dbCategories"), "0");  // not yet in the file for others
    EXPECT_EQ(outer.Commit(), 1);
  }
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbCategories"), "1");
  {
    DbTransaction outer(db_);
    CategoryRecord category = NewCategory(7);
    ASSERT_EQ(WriteCategory(db_, category), 1);
    { DbTransaction inner(db_); }  // ends without committing
    // The inner scope that ended uncommitted spoils the whole: the outer Commit returns 0 and key
    // 7 is dropped, leaving the count at 1 from key 6.
    EXPECT_EQ(outer.Commit(), 0);
  }
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbCategories"), "1");
  // A new scope must open on the same handle, which shows that the refused commit left no
  // transaction behind.
  DbTransaction after(db_);
  EXPECT_TRUE(after.IsOpen());
}
