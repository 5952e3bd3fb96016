#include "db/FarmFixture.h"

#include <QFile>

namespace {

QString Text(const char16_t* s) { return QString::fromUtf16(s); }

QString DeclaredType(const ColumnDescriptor& c) {
  switch (c.type) {
    case kColumnInt32:
    case kColumnInt16: return "INTEGER";
    case kColumnText: return "TEXT";
    default: return "BLOB";
  }
}

}  // namespace

using FarmFile = FarmDbTest;

// sqlite_master in creation order is the checked-in listing of format "0025": every
// table, its CREATE statement and one index per indexed column, and nothing else.
TEST_F(FarmFile, NewFileHoldsExactlyTheListedTablesAndIndexes) {
  QFile file(TestDataPath("db/farm-schema-0025-sqlite.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList expected = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  const auto got = Query("SELECT type, name, sql FROM sqlite_master ORDER BY rowid");
  ASSERT_EQ(got.size(), size_t(expected.size()));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[int(i)]) << "row " << i + 1;
}

// The columns of every table, as SQLite reports them, are the descriptor's columns in
// descriptor order with their declared types, the key alone as the primary key.
TEST_F(FarmFile, EveryTableHasTheDescriptorColumnsInOrder) {
  int tables = 0;
  for (const TableDescriptor* t = TableList; t->id != kDescriptorListEnd; ++t, ++tables) {
    const QString name = Text(t->sqlName);
    const auto columns = Query(QString("PRAGMA table_info(%1)").arg(name).toUtf8().constData());
    ASSERT_EQ(columns.size(), size_t(ColumnCount(*t))) << name.toStdString();
    int indexed = 0;
    for (int i = 0; i < ColumnCount(*t); ++i) {
      const ColumnDescriptor& c = t->columns[i];
      // cid|name|type|notnull|dflt_value|pk
      const QString want = QString("%1|%2|%3|0|<null>|%4")
                               .arg(i)
                               .arg(Text(c.name), DeclaredType(c))
                               .arg(c.roleFlags == kRolePrimaryKey ? 1 : 0);
      EXPECT_EQ(columns[size_t(i)], want) << name.toStdString();
      if (c.roleFlags == kRoleIndexed) {
        ++indexed;
        const auto index = Query(QString("PRAGMA index_info(Ix_%1_%2)").arg(name, Text(c.name)).toUtf8().constData());
        ASSERT_EQ(index.size(), 1u);
        EXPECT_TRUE(index[0].endsWith(QString("|%1").arg(Text(c.name))));
      }
    }
    EXPECT_EQ(Query(QString("PRAGMA index_list(%1)").arg(name).toUtf8().constData()).size(), size_t(indexed));
  }
  EXPECT_EQ(tables, 35);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "35");
}
