/*
 * Builds farm databases in old formats, upgrades them through UpgradeDatabaseTo and checks the
 * schema and the rows that come out. The list of additions is the tests' own record of which
 * format brought which table or column, and filtering the current descriptors by it gives the
 * schema of an older format. CreateOldFarm has to come first, as it sets the path that the SQL
 * helpers and Open work on, and Open has to come before Upgrade, which needs the open handle. The
 * SQL helpers reach the file by its path, not through that handle, so rows can be planted and read
 * whether or not the farm is open.
 */
#include "db/AppFolderFarm.h"

#include "core/finance/Currencies.h"
#include "core/dates/StoredDate.h"
#include "db/options/Options.h"
#include "db/farm/SchemaUpgrade.h"

#include <QTextStream>

#include <set>


namespace {

// When each table and column came into the format: the format of the step that made it.
struct Addition {
  // Matched against TableDescriptor::id, so one table can have several entries: one for itself and
  // others for columns that came later.
  int table;
  const char16_t* column;  // null: the whole table
  // Four digits with leading zeros, which the comparison in Later depends on. A farm of exactly
  // this format already has the addition.
  const char16_t* format;
};
// A new step that adds a table or column needs its entry here; without one, OldSchema would give
// old farms the addition from the start and the step would go untested. A table and its later
// columns are listed apart: kTableObjects came in "0012" and its METADATA in "0013", so a farm of
// "0012" has the table without that column.
const Addition kAdditions[] = {
    {kTableAnimals, u"FLAGS", u"0002"},
    {kTableEventTypes, u"PARTY2", u"0003"},
    {kTableContactXref, nullptr, u"0003"},
    {kTableSpecies, u"GESTATION", u"0004"},
    {kTableBreeds, u"GESTATION", u"0004"},
    {kTableEvents, u"FREQDUR", u"0004"},
    {kTableEvents, u"CPTTYPE", u"0004"},
    {kTableAnimals, u"AFID_BRX", u"0005"},
    {kTableAnimals, u"ANINOTE", u"0005"},
    {kTableBreeding, nullptr, u"0005"},
    {kTableBreedingXref, nullptr, u"0005"},
    {kTableContacts, u"TIMESTAMP", u"0005"},
    {kTableContactXref, u"TIMESTAMP", u"0005"},
    {kTableBreedingXref, u"TYPE", u"0006"},
    {kTableBreedingXref, u"CONCPTNDATE", u"0006"},
    {kTableBreedingXref, u"CONCPTNTIME", u"0006"},
    {kTableEvents, u"WEIGHT", u"0008"},
    {kTableIds, nullptr, u"0009"},
    {kTableIdXref, nullptr, u"0009"},
    {kTableIdTypes, nullptr, u"0009"},
    {kTableNames, nullptr, u"0010"},
    {kTableNameXref, nullptr, u"0010"},
    {kTableNameTypes, nullptr, u"0010"},
    {kTableCharacteristics, nullptr, u"0011"},
    {kTableIds, u"COMMENT", u"0011"},
    {kTableObjects, nullptr, u"0012"},
    {kTableObjects, u"METADATA", u"0013"},
    {kTableMilking, nullptr, u"0014"},
    {kTableSpecies, u"OPTIONS", u"0014"},
    {kTableSpecies, u"HEAT", u"0016"},
    {kTableBreeds, u"HEAT", u"0016"},
    {kTableBreedingXref, u"HEAT1", u"0016"},
    {kTableBreedingXref, u"HEAT2", u"0016"},
    {kTableBreedingXref, u"HEAT3", u"0016"},
    {kTableBreedingXref, u"HEAT4", u"0016"},
    {kTableBreedingXref, u"HEAT5", u"0016"},
    {kTableSpecies, u"BRDREM1L", u"0017"},
    {kTableSpecies, u"BRDREM1D", u"0017"},
    {kTableSpecies, u"BRDREM2L", u"0017"},
    {kTableSpecies, u"BRDREM2D", u"0017"},
    {kTableSpecies, u"BRDREM3L", u"0017"},
    {kTableSpecies, u"BRDREM3D", u"0017"},
    {kTableSpecies, u"BRDREM4L", u"0017"},
    {kTableSpecies, u"BRDREM4D", u"0017"},
    {kTableSpecies, u"BRDREM5L", u"0017"},
    {kTableSpecies, u"BRDREM5D", u"0017"},
    {kTableBreeds, u"BRDREM1D", u"0017"},
    {kTableBreeds, u"BRDREM2D", u"0017"},
    {kTableBreeds, u"BRDREM3D", u"0017"},
    {kTableBreeds, u"BRDREM4D", u"0017"},
    {kTableBreeds, u"BRDREM5D", u"0017"},
    {kTableAnimals, u"GESTATION", u"0018"},
    {kTableAnimals, u"HEAT", u"0018"},
    {kTableReminders, nullptr, u"0019"},
    {kTableEvents, u"AFID_MIN", u"0020"},
    {kTableMedicalInventory, nullptr, u"0020"},
    {kTableEggs, nullptr, u"0021"},
    {kTableEventTypes, u"AFID_LOC", u"0021"},
    {kTableIncubation, nullptr, u"0023"},
    {kTableIncubationXref, nullptr, u"0023"},
    {kTableCurrency, nullptr, u"0024"},
    {kTableFinAccounts, nullptr, u"0024"},
    {kTableFinCategories, nullptr, u"0024"},
    {kTableFinancial, nullptr, u"0024"},
    {kTableClipboard, nullptr, u"0025"},
    {kTableEventXref, u"AFID_CLP", u"0025"},
};

// Compares as text, which agrees with number order because both sides have four digits: "0010"
// sorts after "0009". Equal formats give false, so what a format added is part of that format.
bool Later(const char16_t* added, const QString& format) { return QString::fromUtf16(added) > format; }

// The descriptors of a farm of `format`: the current ones without what came later.
std::vector<TableDescriptor> OldSchema(const QString& format) {
  std::vector<TableDescriptor> tables;
  for (const TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    // Only an entry without a column can drop the whole table; column entries are handled below,
    // slot by slot.
    bool exists = true;
    for (const Addition& a : kAdditions) exists = exists && !(a.table == table->id && !a.column && Later(a.format, format));
    if (!exists) continue;
    TableDescriptor old = *table;
    // Counts the columns kept so far and is also the next slot to fill, so the kept columns close
    // up in their original order.
    int kept = 0;
    for (int i = 0; i < ColumnCount(*table); ++i) {
      bool later = false;
      // The string_view makes this a comparison of the names' text; two plain pointers would be
      // compared by address.
      for (const Addition& a : kAdditions)
        later = later || (a.table == table->id && a.column && Later(a.format, format) &&
                          std::u16string_view(a.column) == table->columns[i].name);
      if (!later) old.columns[kept++] = table->columns[i];
    }
    // The descriptor began as a full copy, so the slots after the kept columns still hold old
    // entries. With ten columns and two dropped, slots 8 and 9 would repeat columns already moved
    // forward.
    for (int i = kept; i < kDescriptorColumnSlots; ++i) old.columns[i] = ColumnDescriptor{};
    tables.push_back(old);
  }
  // The list is handed on as a bare pointer without a length, so it needs the same end marker as
  // TableList.
  TableDescriptor end{};
  end.id = kDescriptorListEnd;
  tables.push_back(end);
  return tables;
}

class SchemaUpgradeTest : public AppFolderFarmTest {
 protected:
  // Runs after a failed fatal check too, so a farm left open by a test that stopped early is still
  // closed. Close does nothing if the test already closed it.
  void TearDown() override {
    Close();
  }

  // Has to be called before Upgrade, which hands the stored question on. Tests that set none pass
  // a default-made one.
  void SetUpgradeQuestion(UpgradeQuestion ask) { question_ = std::move(ask); }

  // A farm "Old" of `format`, with the owner columns every old dbAnimals kept.
  void CreateOldFarm(const QString& format) {
    // Set before anything else here, because Exec below works on this path.
    path_ = FarmDatabasePath(QStringLiteral("Old"));
    std::vector<TableDescriptor> tables = OldSchema(format);
    DbHandle handle = 0;
    // This handle serves only to create the file and is released before the SQL below; Open gets
    // one of its own.
    ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
    ASSERT_EQ(fnODBCCreateDatabase(handle, kDatabaseSqlite, tables.data(), path_.toStdU16String().c_str()), 1);
    fnODBCReleaseHandle(handle);
    // The current descriptors lack these two columns, so they are added by hand. The type and
    // default must agree with the lines NewSchemaWithOwners inserts, or the schema comparisons
    // fail.
    Exec("ALTER TABLE dbAnimals ADD COLUMN AFID_OWNER INTEGER DEFAULT 0");
    Exec("ALTER TABLE dbAnimals ADD COLUMN AFID_BREEDER INTEGER DEFAULT 0");
    // Option 2 holds the format as text; Format() reads the same row back to see how far an
    // upgrade came.
    Exec(("INSERT INTO dbOptions (OPTKEY, MODIFIED, TEXTVALUE, LONGVALUE) VALUES (2, 0, '" + format.toStdString() +
          "', 0)")
             .c_str());
  }

  // A failure is reported with its SQL but does not stop the test, so later checks may fail as a
  // consequence.
  void Exec(const char* sql) {
    const QString error = SqliteExec(path_, sql);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString() << " in " << sql;
  }

  // Gives one string per row with '|' between the columns, as in "5|Daisy". The lists are compared
  // in order, so a query that can give several rows needs an ORDER BY.
  QStringList Select(const char* sql) {
    const SqliteResult result = SqliteRows(path_, sql);
    if (!result.error.isEmpty()) ADD_FAILURE() << result.error.toStdString() << " in " << sql;
    return result.rows;
  }

  // The handle is kept in db_ for Upgrade and Close. The key counters are loaded last, as that
  // takes the opened database.
  void Open() {
    ASSERT_EQ(fnODBCGetHandle(&db_, 0), 1);
    ASSERT_EQ(fnODBCOpenDatabase(db_, kDatabaseSqlite, path_.toStdU16String().c_str(), 0, u"test", __LINE__), 1);
    LoadKeyCounters(db_);
  }
  // Zeroing the handle makes a second call harmless, so a test can close and reopen the farm and
  // TearDown can still call this.
  void Close() {
    if (!db_) return;
    fnODBCCloseDatabase(db_, u"test", __LINE__);
    fnODBCReleaseHandle(db_);
    db_ = 0;
  }
  // The caller names the starting format; it is not read from the file here, which lets a test run
  // a step a second time. Gives 1 for success and 0 for failure.
  int Upgrade(const char16_t* from, const char16_t* to = kCurrentFormatVersion) {
    // Spoils any text left by an earlier call, so a check of the whole message passes only if this
    // call wrote it.
    message_[0] = u'?';
    return UpgradeDatabaseTo(db_, from, message_, 256, to, question_) ? 1 : 0;
  }
  // No row gives an empty string and two rows give something like "0012,0025", so a missing or
  // doubled format row fails the comparison as well.
  QString Format() { return Select("SELECT TEXTVALUE FROM dbOptions WHERE OPTKEY = 2").join(u','); }

  // The whole schema of a database file, a line for each column and each index: a
  // column by its table and name (an added column comes at its table's end, and columns
  // are read by name), with its declared type, whether it refuses null, its default and
  // its place in the primary key; an index by its table and name, whether it is unique,
  // partial or made for a key, and its columns in order.
  static std::set<QString> Schema(const QString& path) {
    // A set, so the order in which tables, columns and indexes were made makes no difference.
    std::set<QString> schema;
    // In SQL, joining text with a null gives null, so a column without a default is written with
    // '-'; otherwise its whole line would be lost.
    for (const char* sql :
         {"SELECT 'column ' || m.name || '.' || p.name || ' ' || p.type || ' notnull=' || p.\"notnull\" ||"
          " ' default=' || IFNULL(p.dflt_value, '-') || ' pk=' || p.pk"
          " FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table'",
          "SELECT 'index ' || m.name || '.' || l.name || ' unique=' || l.\"unique\" || ' partial=' || l.partial ||"
          " ' origin=' || l.origin || ' (' || (SELECT group_concat(name, ',') FROM"
          " (SELECT i.name FROM pragma_index_info(l.name) i ORDER BY i.seqno)) || ')'"
          " FROM sqlite_master m, pragma_index_list(m.name) l WHERE m.type = 'table'"}) {
      const SqliteResult result = SqliteRows(path, sql);
      EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
      schema.insert(result.rows.begin(), result.rows.end());
    }
    return schema;
  }

  // A farm made new in `format`, as its program made them, with the owner columns every
  // old dbAnimals kept: the schema an upgrade to `format` must reach.
  static std::set<QString> NewSchemaWithOwners(const QString& path) {
    std::set<QString> schema = Schema(path);
    // Must match the text Schema builds for a column added as INTEGER DEFAULT 0: it may be null,
    // its default is 0 and it is in no primary key.
    schema.insert(QStringLiteral("column dbAnimals.AFID_OWNER INTEGER notnull=0 default=0 pk=0"));
    schema.insert(QStringLiteral("column dbAnimals.AFID_BREEDER INTEGER notnull=0 default=0 pk=0"));
    return schema;
  }

  // The lines of `from` that `have` lacks.
  static std::string Missing(const std::set<QString>& have, const std::set<QString>& from) {
    // Looks in one direction only; two schemas are equal when both directions come back empty.
    // Returning the lines themselves lets a failed check print what is lacking.
    std::string text;
    for (const QString& line : from)
      if (!have.count(line)) text += line.toStdString() + "\n";
    return text;
  }

  // Has to run before the upgrade that reads the file. The goat's values turn up in dbSpecies
  // packed: 145,150,155 as 145150155 and 18,21,24 as 18021024. No test farm has a hen, so that
  // entry must add nothing.
  void WriteReadyMadeData() {
    QDir().mkpath(app_ + QStringLiteral("Other"));
    QFile file(app_ + QStringLiteral("Other/SPECIE_0000.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[00001]\nNAME=Goat\nGESTATION=145,150,155\nHEAT=18,21,24\nMILKING=Y\n"
               "BrdRem1Days=30\nBrdRem1Label=Vaccinate\nBrdRem2Days=7\nBrdRem2Label=Prepare pen\n"
               "[00002]\nNAME=Hen\nEGGS=Yes\n");
  }

  // Empty until CreateOldFarm sets it.
  QString path_;
  // Zero means that no farm is open.
  DbHandle db_ = 0;
  // Its length is repeated as the 256 passed in Upgrade; change both together.
  char16_t message_[256] = {};
  UpgradeQuestion question_;
};

// The parameter is the number of the format the farm starts in.
class EveryOldFormat : public SchemaUpgradeTest, public testing::WithParamInterface<int> {};

TEST_P(EveryOldFormat, ReachesTheSchemaOfANewFarmAtEachStepKeepingItsRows) {
  // Pads to four digits, so 9 gives "0009" and its next format "0010".
  const QString format = QString::asprintf("%04d", GetParam());
  const QString next = QString::asprintf("%04d", GetParam() + 1);
  CreateOldFarm(format);
  // Uses only columns that every format has; a column listed in kAdditions would make the insert
  // fail for the formats before it.
  Exec("INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME) VALUES (5, 0, 'Daisy')");
  Exec("INSERT INTO dbSpecies (AFID_SPE, MODIFIED, NAME) VALUES (3, 0, 'Cow')");
  // A farm made new in the next format.
  const QString fresh = TestHome() + QStringLiteral("/Fresh.db");
  std::vector<TableDescriptor> nextTables = OldSchema(next);
  DbHandle handle = 0;
  ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
  ASSERT_EQ(fnODBCCreateDatabase(handle, kDatabaseSqlite, nextTables.data(), fresh.toStdU16String().c_str()), 1);
  fnODBCReleaseHandle(handle);

  // One step: every table, column, default and index a new farm of its format has (a
  // table the step makes has the columns later steps add to it already).
  Open();
  // Stops after a single step, so a fault in it shows here and is not hidden by a later step.
  ASSERT_EQ(Upgrade(format.toStdU16String().c_str(), next.toStdU16String().c_str()), 1);
  EXPECT_EQ(Format(), next);
  EXPECT_EQ(Missing(Schema(path_), NewSchemaWithOwners(fresh)), "") << "lacking after the step to " << next.toStdString();
  // And on to the current format: a new farm's schema, nothing lacking, nothing more.
  ASSERT_EQ(Upgrade(next.toStdU16String().c_str()), 1);
  EXPECT_EQ(Format(), QStringLiteral("0025"));
  const std::set<QString> upgraded = Schema(path_);
  const std::set<QString> made = NewSchemaWithOwners(NewFarmFile());
  EXPECT_EQ(Missing(upgraded, made), "") << "lacking";
  EXPECT_EQ(Missing(made, upgraded), "") << "beyond a new farm's";
  EXPECT_EQ(Select("SELECT AFID_ANI, NAME FROM dbAnimals"), QStringList{QStringLiteral("5|Daisy")});
  EXPECT_EQ(Select("SELECT NAME FROM dbSpecies"), QStringList{QStringLiteral("Cow")});
}

// Range leaves out its end, so this runs formats 1 to 24, each of which has a next format to step
// to.
INSTANTIATE_TEST_SUITE_P(Formats, EveryOldFormat, testing::Range(1, 25));

// The planted rows each exercise one conversion on the way from "0001" to "0025", and the expected
// values further down belong to them by key. The upgrade is run in two parts with a close between
// them, so what the first part converted must also survive the second.
TEST_F(SchemaUpgradeTest, ConvertsTheRowsOfAFirstFormatFarmAndResumesAfterAnInterruption) {
  WriteReadyMadeData();
  CreateOldFarm(QStringLiteral("0001"));
  // Types 1 and 2 are renumbered to 8 and 16, while type 5 has to stay as it is.
  Exec("INSERT INTO dbContacts (AFID_CON, MODIFIED, TYPE, NAME) VALUES (1, 0, 1, 'Vet'), (2, 0, 2, 'Neighbour'),"
       " (3, 0, 5, 'Other')");
  // An owner or breeder other than 0 becomes a row in dbContactXref, of type 1 for the owner and 2
  // for the breeder. Ann gets both, Bea only a breeder and Cid none, so three rows are expected.
  Exec("INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME, AFID_OWNER, AFID_BREEDER) VALUES (10, 0, 'Ann', 1, 2),"
       " (11, 0, 'Bea', 0, 3), (12, 0, 'Cid', 0, 0)");
  // The first two types both carry 1073741824 (2 to the power 30). For type 20, whose TYPE is 3,
  // it is replaced by 1048576 (2 to the power 20); type 21, whose TYPE is 1, keeps it.
  Exec("INSERT INTO dbEventType (AFID_ETY, MODIFIED, NAME, TYPE, FLAGS) VALUES (20, 0, 'Born', 3, 1073741824),"
       " (21, 0, 'Shared visit', 1, 1073774592), (22, 0, 'Drench', 1, 32776)");
  Exec("INSERT INTO dbEvent (AFID_EVT, MODIFIED, AFID_ETY, DATE, COMMENT) VALUES (30, 0, 20, 'a20200401', 'twins'),"
       " (31, 0, 21, '', ''), (32, 0, 21, '0 5 March 2021', '')");
  Exec("INSERT INTO dbEvent (AFID_EVT, MODIFIED, AFID_ETY, REASON, NEXTPLANNED) VALUES (33, 0, 22, 'Worms',"
       " 'a20300101')");
  // Event 30 is shared by three animals and is split; event 31 is shared by two and is not.
  Exec("INSERT INTO dbEventXref (AFID_EVX, MODIFIED, AFID_EVT, AFID_ANI) VALUES (40, 0, 30, 10), (41, 0, 30, 11),"
       " (42, 0, 30, 12), (43, 0, 31, 10), (44, 0, 31, 11), (45, 0, 33, 10)");
  // The spaces and the small letter show that the name is matched to "Goat" regardless of both.
  // Unicorn is not in the ready-made data and must get no values.
  Exec("INSERT INTO dbSpecies (AFID_SPE, MODIFIED, NAME) VALUES (1, 0, ' goat '), (2, 0, 'Unicorn')");
  // The question stored in the fixture refers to this local, so it may be asked only while the
  // test body runs.
  int asked = 0;
  SetUpgradeQuestion([&](const QString& text) {
    ++asked;
    EXPECT_TRUE(text.startsWith(QStringLiteral("'Reminders' are a new feature")));
    return true;
  });

  // Interrupted after step "0011": the file stays at that format and the next opening
  // resumes from there.
  Open();
  ASSERT_EQ(Upgrade(u"0001", u"0012"), 1);
  Close();
  // Read while the farm is closed, so this is what the file itself holds.
  EXPECT_EQ(Format(), QStringLiteral("0012"));
  Open();
  ASSERT_EQ(Upgrade(u"0012"), 1);
  EXPECT_EQ(Format(), QStringLiteral("0025"));
  EXPECT_EQ(QString::fromUtf16(message_), QStringLiteral("Specie information has changed, run the wizard ('File', "
                                                         "'Run Wizard') to update your information."));
  // Counted over both parts: resuming must not ask again.
  EXPECT_EQ(asked, 1);

  EXPECT_EQ(Select("SELECT AFID_CON, TYPE FROM dbContacts ORDER BY 1"),
            (QStringList{QStringLiteral("1|8"), QStringLiteral("2|16"), QStringLiteral("3|5")}));
  EXPECT_EQ(Select("SELECT AFID_XXX, TARGET, TYPE, AFID_CON FROM dbContactXref ORDER BY AFID_XXX, TYPE"),
            (QStringList{QStringLiteral("10|1|1|1"), QStringLiteral("10|1|2|2"), QStringLiteral("11|1|2|3")}));
  EXPECT_EQ(Select("SELECT AFID_ETY, FLAGS FROM dbEventType ORDER BY 1"),
            (QStringList{QStringLiteral("20|1048576"), QStringLiteral("21|1073774592"), QStringLiteral("22|32776")}));
  // The born event became one event per animal with the same content; the other
  // shared event stays shared.
  const QStringList born = Select("SELECT e.AFID_EVT, e.DATE, e.COMMENT, x.AFID_ANI FROM dbEvent e, dbEventXref x"
                                  " WHERE x.AFID_EVT = e.AFID_EVT AND e.AFID_ETY = 20 ORDER BY x.AFID_ANI");
  // Stops here on a wrong count. One row per animal is not enough by itself, as three rows could
  // still share one event; the set of keys below settles that.
  ASSERT_EQ(born.size(), 3);
  QSet<QString> bornEvents;
  for (const QString& row : born) {
    bornEvents.insert(row.section(u'|', 0, 0));
    // Fields 1 and 2 are the date and the comment, which each of the split events must have in
    // full.
    EXPECT_EQ(row.section(u'|', 1, 2), QStringLiteral("a20200401|twins"));
  }
  EXPECT_EQ(bornEvents.size(), 3);
  // The link rows keep their own keys as well as their event.
  EXPECT_EQ(Select("SELECT AFID_EVX FROM dbEventXref WHERE AFID_EVT = 31 ORDER BY 1"),
            (QStringList{QStringLiteral("43"), QStringLiteral("44")}));
  // The stored text was "0 5 March 2021"; the expected date comes from parsing what follows the
  // leading 0.
  const QString parsed = ParseDateText(QStringLiteral(" 5 March 2021"));
  // Makes sure that the text was really recognised as a date, so that the next check does not
  // merely compare two failed parses.
  ASSERT_TRUE(parsed.startsWith(u'a'));
  EXPECT_EQ(Select("SELECT DATE FROM dbEvent WHERE AFID_EVT = 32"), QStringList{parsed});
  // Species the ready-made data knows got its values; reminders 3 to 5 stay empty.
  // (Columns added to existing rows start empty.)
  EXPECT_EQ(Select("SELECT AFID_SPE, IFNULL(GESTATION, 0), IFNULL(OPTIONS, 0), IFNULL(HEAT, 0), IFNULL(BRDREM1D, 0),"
                   " IFNULL(BRDREM1L, ''), IFNULL(BRDREM2D, 0), IFNULL(BRDREM2L, ''), IFNULL(BRDREM3D, 0)"
                   " FROM dbSpecies ORDER BY 1"),
            (QStringList{QStringLiteral("1|145150155|1|18021024|30|Vaccinate|7|Prepare pen|0"),
                         QStringLiteral("2|0|0|0|0||0||0")}));
  // The next planned procedure of the drench became a reminder.
  EXPECT_EQ(Select("SELECT AFID_XXX, TARGET, FLAGS & 32, DATE FROM dbReminder"),
            QStringList{QStringLiteral("33|2|32|a20300101")});
  // The event's REASON has to be carried into the reminder's task; the rest of the wording is left
  // open.
  EXPECT_TRUE(Select("SELECT TASK FROM dbReminder").join(QString()).contains(QStringLiteral("Worms")));
  // The built-in currencies, the default one of the locale, and key counters above
  // every key.
  EXPECT_EQ(Select("SELECT COUNT(*) FROM dbCurrency"), QStringList{QStringLiteral("11")});
  QString code;
  // The locale gives a currency number but the option stores its code, so the code is looked up
  // here.
  for (const BuiltInCurrency& c : BuiltInCurrencyTable)
    if (c.number == GetDefaultCurrencyForLocale()) code = QString::fromUtf16(c.code);
  EXPECT_EQ(Select("SELECT TEXTVALUE FROM dbOptions WHERE OPTKEY = 2030"), QStringList{code});
  for (const TableDescriptor* t = TableList; t->id != kDescriptorListEnd; ++t) {
    // A table without a counter option has nothing to compare.
    if (t->counterOptionKey == 0) continue;
    // The counter must be greater than the highest key, not equal: with a top key of 3 it has to
    // be 4 or more. A missing counter counts as 0 and so fails for a table that has rows with
    // positive keys, while an empty table passes whatever its counter. The first column of the
    // descriptor is taken as the key.
    const QString sql = QStringLiteral("SELECT COALESCE((SELECT LONGVALUE FROM dbOptions WHERE OPTKEY = %1), 0) > "
                                       "COALESCE((SELECT MAX(%2) FROM %3), 0) OR (SELECT COUNT(*) FROM %3) = 0")
                            .arg(t->counterOptionKey)
                            .arg(QString::fromUtf16(t->columns[0].name))
                            .arg(QString::fromUtf16(t->sqlName));
    EXPECT_EQ(Select(sql.toUtf8().constData()), QStringList{QStringLiteral("1")}) << sql.toStdString();
  }
}

// Each row takes another way to its TYPE: FLAGS 1 gives 3, FLAGS 2 gives 4, a delivery date gives
// 2, and so does an animal that names the breeding (Kid names 53). Row 54 has none of these and
// gets 0. The old FLAGS are cleared.
TEST_F(SchemaUpgradeTest, BreedingResultTypesAreConvertedOnlyWhenTheirColumnIsNew) {
  CreateOldFarm(QStringLiteral("0005"));
  Exec("INSERT INTO dbBreedingXref (AFID_BRX, MODIFIED, FLAGS, DLVDATE) VALUES (50, 0, 1, ''), (51, 0, 2, ''),"
       " (52, 0, 0, 'a20200101'), (53, 0, 0, ''), (54, 0, 0, '')");
  Exec("INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME, AFID_BRX) VALUES (9, 0, 'Kid', 53)");
  Open();
  ASSERT_EQ(Upgrade(u"0005", u"0006"), 1);
  EXPECT_EQ(Select("SELECT AFID_BRX, TYPE, FLAGS FROM dbBreedingXref ORDER BY 1"),
            (QStringList{QStringLiteral("50|3|0"), QStringLiteral("51|4|0"), QStringLiteral("52|2|0"),
                         QStringLiteral("53|2|0"), QStringLiteral("54|0|0")}));
  // The step again (an earlier run failed after it): TYPE exists, nothing is converted.
  Exec("UPDATE dbBreedingXref SET TYPE = 7 WHERE AFID_BRX = 50");
  // Starts from "0005" although the file already says "0006". The conversion above gives no row
  // the value 7, so it survives only if the row is left alone.
  ASSERT_EQ(Upgrade(u"0005", u"0006"), 1);
  EXPECT_EQ(Select("SELECT TYPE FROM dbBreedingXref WHERE AFID_BRX = 50"), QStringList{QStringLiteral("7")});
}

// 37843 is 32768 + 5075 and keeps its value; 32771 is 32768 + 3, and its partial 3 is cleared,
// leaving 32768. Rows 2 and 3 are written even where FLAGS stays the same, which shows in their
// new MODIFIED and TIMESTAMP; row 1 must keep both.
TEST_F(SchemaUpgradeTest, EventTypesWithoutAllTheFieldBitsAreWrittenWithTheirFieldsCleared) {
  CreateOldFarm(QStringLiteral("0019"));
  // 5075 = 0x13D3 (every field bit); 32768 holds none of them, 32771 some.
  Exec("INSERT INTO dbEventType (AFID_ETY, MODIFIED, NAME, TYPE, FLAGS, TIMESTAMP) VALUES"
       " (1, 0, 'All', 1, 37843, 'old'), (2, 0, 'None', 1, 32768, 'old'), (3, 0, 'Some', 1, 32771, 'old')");
  Open();
  ASSERT_EQ(Upgrade(u"0019", u"0020"), 1);
  EXPECT_EQ(Select("SELECT AFID_ETY, FLAGS, MODIFIED, TIMESTAMP = 'old' FROM dbEventType ORDER BY 1"),
            (QStringList{QStringLiteral("1|37843|0|1"), QStringLiteral("2|32768|268435460|0"),
                         QStringLiteral("3|32768|268435460|0")}));
}

TEST_F(SchemaUpgradeTest, AFailedStepLeavesItsFormatAndItsRowsAndRunsAgain) {
  CreateOldFarm(QStringLiteral("0021"));
  // The step moves the part above the last two digits up by two places: 1201 is 12 and 01 and
  // becomes 120001, 3300 becomes 330000, and 57 has no upper part and stays.
  Exec("INSERT INTO dbEggs (AFID_EGG, MODIFIED, WEIGHT) VALUES (60, 0, 1201), (61, 0, 57), (62, 0, 3300)");
  // The second egg's write fails.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON dbEggs WHEN old.AFID_EGG = 62 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Open();
  EXPECT_EQ(Upgrade(u"0021"), 0);
  EXPECT_EQ(Format(), QStringLiteral("0021"));
  // Egg 60 has its old weight too, so a write made before the failure is undone. Left in place, it
  // would be converted twice by the next run.
  EXPECT_EQ(Select("SELECT WEIGHT FROM dbEggs ORDER BY AFID_EGG"),
            (QStringList{QStringLiteral("1201"), QStringLiteral("57"), QStringLiteral("3300")}));
  Exec("DROP TRIGGER refuse");
  // Runs on the same open handle, so a failed step must leave the connection usable.
  ASSERT_EQ(Upgrade(u"0021"), 1);
  EXPECT_EQ(Format(), QStringLiteral("0025"));
  EXPECT_EQ(Select("SELECT WEIGHT FROM dbEggs ORDER BY AFID_EGG"),
            (QStringList{QStringLiteral("120001"), QStringLiteral("57"), QStringLiteral("330000")}));
}

TEST_F(SchemaUpgradeTest, AnsweringNoCreatesNoRemindersAndGoesOn) {
  CreateOldFarm(QStringLiteral("0018"));
  Exec("INSERT INTO dbEventType (AFID_ETY, MODIFIED, NAME, TYPE, FLAGS) VALUES (22, 0, 'Drench', 1, 32768)");
  Exec("INSERT INTO dbEvent (AFID_EVT, MODIFIED, AFID_ETY, NEXTPLANNED) VALUES (33, 0, 22, 'a20300101')");
  // Answers no where the test of the first format answers yes; the upgrade must still go through
  // to the end.
  SetUpgradeQuestion([](const QString&) { return false; });
  Open();
  ASSERT_EQ(Upgrade(u"0018"), 1);
  EXPECT_EQ(Select("SELECT COUNT(*) FROM dbReminder"), QStringList{QStringLiteral("0")});
  // A format no step starts from is refused.
  EXPECT_EQ(Upgrade(u"0003a"), 0);
}

}  // namespace

namespace {

// Three breedings differ in one thing each: 80 is of type 1 for Nan, whose FLAGS is 2; 81 is of
// type 1 for an animal whose FLAGS is 0; 82 is Nan's but of type 2. Only 80 may get reminders, one
// for the species' single filled reminder and one for the due date.
TEST_F(SchemaUpgradeTest, ConfirmedBreedingsOfActiveDamsGetTheirReminders) {
  CreateOldFarm(QStringLiteral("0018"));
  Exec("INSERT INTO dbSpecies (AFID_SPE, MODIFIED, NAME, GESTATION, BRDREM1D, BRDREM1L) VALUES"
       " (1, 0, 'Goat', 145150155, 30, 'Vaccinate')");
  Exec("INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME, AFID_SPE, FLAGS) VALUES (7, 0, 'Nan', 1, 2), "
       "(8, 0, 'Old', 1, 0)");
  Exec("INSERT INTO dbBreeding (AFID_BRD, MODIFIED, DATE) VALUES (70, 0, 'a20240101')");
  Exec("INSERT INTO dbBreedingXref (AFID_BRX, MODIFIED, AFID_BRD, AFID_ANI, TYPE) VALUES (80, 0, 70, 7, 1),"
       " (81, 0, 70, 8, 1), (82, 0, 70, 7, 2)");
  SetUpgradeQuestion([](const QString&) { return true; });
  Open();
  ASSERT_EQ(Upgrade(u"0018"), 1);
  // Ordering by the masked flags puts the species' reminder (1) before the due date (64), which
  // the two checks below rely on.
  const QStringList reminders = Select("SELECT AFID_XXX, TARGET, FLAGS & 127, TASK, DATE FROM dbReminder ORDER BY 3");
  ASSERT_EQ(reminders.size(), 2);
  EXPECT_TRUE(reminders[0].startsWith(QStringLiteral("80|4|1|Vaccinate|"))) << reminders[0].toStdString();
  // Adding 145, 150 or 155 days to 1 January 2024 stays within 2024, so the check looks at the
  // year and leaves the exact day open.
  EXPECT_TRUE(reminders[1].startsWith(QStringLiteral("80|4|64|Due Date|e2024"))) << reminders[1].toStdString();
}

}  // namespace
