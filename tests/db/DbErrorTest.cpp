#include "FarmFixture.h"

#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/rows/RowAccess.h"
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
  std::memcpy(category.NAME, u"Ewes", 10);
  return category;
}

}  // namespace

using DbErrors = FarmDbTest;

TEST_F(DbErrors, AFailedWriteLogsTheMessageAndTheStatement) {
  CategoryRecord category = NewCategory(5);
  ASSERT_EQ(WriteCategory(db_, category), 1);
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
  const QStringList lines = LoggedLines([] { LogDbFailure(999999, u"ACFMDB", 12); });
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains("[3] Database error: KNSLODBC: Unable to retrieve Last Error Message (See Log"));
}

TEST_F(DbErrors, WritesThatBelongTogetherAreUndoneUnlessCommitted) {
  {
    DbTransaction transaction(db_);
    ASSERT_TRUE(transaction.IsOpen());
    CategoryRecord category = NewCategory(3);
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
    EXPECT_EQ(outer.Commit(), 0);
  }
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbCategories"), "1");
  DbTransaction after(db_);
  EXPECT_TRUE(after.IsOpen());
}
