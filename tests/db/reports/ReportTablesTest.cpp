// The report tables against golden files: a header, one shaded and one plain row of
// every table kind. ACRE_UPDATE_GOLDEN=1 rewrites the files (review the difference).
#include "db/reference/ContactLinks.h"
#include "db/FarmRows.h"
#include "db/reports/ReportFieldBlocks.h"
#include "db/reports/ReportFixture.h"
#include "db/reports/ReportTables.h"

#include "core/quantities/Quantity.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Compares the lines of a report with a stored file, kept as UTF-8 with plain line feeds whatever
// the report's own encoding is. The ASSERT macros leave just this function, so the test goes on to
// its next table after a mismatch.
void ExpectGolden(const QString& name, const QStringList& lines) {
  const QString path = TestDataPath(QStringLiteral("reports/%1.html").arg(name));
  // What counts is that the variable is set, not its value, so 0 rewrites the files too. In this
  // mode nothing is compared and the function returns after writing.
  if (qEnvironmentVariableIsSet("ACRE_UPDATE_GOLDEN")) {
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write((lines.join(u'\n') + u'\n').toUtf8());
    return;
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QStringList golden = QString::fromUtf8(file.readAll()).split(u'\n');
  // The file ends with a line feed, so splitting "a\nb\n" gives a, b and an empty string; the last
  // is dropped to match the report's lines.
  if (!golden.isEmpty() && golden.last().isEmpty()) golden.removeLast();
  // The shared part is compared first, so a difference is reported with its text and line number.
  // The size check afterwards catches lines missing or added at the end.
  const qsizetype common = std::min(golden.size(), lines.size());
  for (qsizetype i = 0; i < common; ++i)
    ASSERT_EQ(lines[i].toStdString(), golden[i].toStdString()) << name.toStdString() << " line " << i + 1;
  EXPECT_EQ(lines.size(), golden.size()) << name.toStdString();
}

// Stores the rows that the tables look up by key, such as species, breed, location and currencies.
// Most tests fill a record, let the shaded row show it, then strip or change it for the plain row,
// so one golden file covers a full and a sparse row.
class ReportTablesTest : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    goat_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      CopyToField(s.NAME, u"Goat");
      CopyToField(s.DESCRIPTION, u"Dairy goats");
      CopyToField(s.DAM_LABEL, u"Doe");
      CopyToField(s.SIRE_LABEL, u"Buck");
      // The digits go in groups of three: 145, 150 and 155. The middle group is the average, which
      // is why 148000 in the breed below holds 148 alone and 1000 in the breed gestation table
      // holds 1 alone.
      s.GESTATION = 145150155;
      // Not zero, which keeps the heat columns in the breeding table. The breeding test sets it to
      // 0 in its own copy to make them go.
      s.HEAT = 18021024;
      s.OPTIONS = 0x1;
      CopyToField(s.BRDREM1L, u"Vaccinate");
      s.BRDREM1D = 30;
      CopyToField(s.BRDREM2L, u"Move");
      s.BRDREM2D = -1;
      // The third reminder has no label, so this fourth one stands behind a gap, and the golden
      // file fixes what the table makes of that.
      CopyToField(s.BRDREM4L, u"Unused after a gap");
      s.BRDREM4D = 5;
    });
    // Has no description, no labels and no reminders, and serves as the sparse species row next to
    // the goat's full one.
    hen_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      CopyToField(s.NAME, u"Chicken");
      s.GESTATION = 21;
      s.OPTIONS = 0x3;
    });
    boer_ = Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
      b.AFID_SPE = goat_;
      CopyToField(b.NAME, u"Boer");
      CopyToField(b.DESCRIPTION, u"Meat");
      b.GESTATION = 148000;
      // One zero, one positive and one negative number of days, so that the breed's row meets each
      // sign.
      b.BRDREM1D = 0;
      b.BRDREM2D = 14;
      b.BRDREM3D = -1;
    });
    barn_ = Add<LocationRecord>(kTableLocations, [](LocationRecord& l) {
      CopyToField(l.NAME, u"Barn");
      CopyToField(l.DESCRIPTION, u"Old barn");
      l.FLAGS = 0x1;
    });
    dollar_ = Add<CurrencyRecord>(kTableCurrency, [](CurrencyRecord& c) {
      CopyToField(c.CODE, u"USD");
      CopyToField(c.SYMBOL, u"$");
      CopyToField(c.DESCRIPTION, u"Dollar");
      c.XRATE = 10000;
    });
    // The two currencies leave different fields empty: the dollar has no date, the euro no
    // description.
    euro_ = Add<CurrencyRecord>(kTableCurrency, [](CurrencyRecord& c) {
      CopyToField(c.CODE, u"EUR");
      CopyToField(c.SYMBOL, u"E");
      c.OPTIONS = 0x1;
      c.XRATE = 10523;
      CopyToField(c.XDATE, u"a20110303");
    });
    bess_ = AddAnimal(db_, goat_, u"Bess");
    billy_ = AddAnimal(db_, goat_, u"Billy");
  }

  // The header and two rows (shaded, then plain) of one table.
  QStringList Table(const std::function<void(ReportWriter&)>& header,
                    const std::function<void(ReportWriter&, bool)>& row) {
    // The row function is called twice, shaded first. Callers depend on that order: they treat the
    // plain call as the second one and change their record in it, so swapping the calls would
    // print the sparse data in both rows.
    return Written([&](ReportWriter& r) {
      header(r);
      row(r, true);
      row(r, false);
      r.WriteTableClose();
    });
  }

  RecordId goat_ = 0, hen_ = 0, boer_ = 0, barn_ = 0, dollar_ = 0, euro_ = 0, bess_ = 0, billy_ = 0;
};

TEST_F(ReportTablesTest, AnimalRecordTables) {
  auto animal = std::make_unique<AnimalRecord>();
  // Reads Bess into memory. The changes that follow are made to this copy and do not reach the
  // database.
  EXPECT_TRUE(ReadRecordInto(db_, bess_, *animal, ReadAnimal));
  animal->AFID_BRE = boer_;
  animal->GENDER = 2;
  animal->FLAGS = 0x3;
  CopyToField(animal->USERREF, u"R-1");
  ExpectGolden("summary", Table(WriteSummaryTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (!shaded) {
                   animal->FLAGS = 0;
                   animal->GENDER = 7;
                   // A zero as first character ends the text at once, so the reference reads as
                   // empty without touching the rest of the field.
                   animal->USERREF[0] = 0;
                 }
                 // The last argument follows the shading as well, so the golden file holds a row
                 // for both of its values.
                 WriteSummaryTableRow(r, *animal, shaded, shaded);
               }));

  MilkingRecord milking{};
  milking.AFID_MLK = 4;
  CopyToField(milking.DATE, u"a20110303");
  milking.TIME = 1405001;
  milking.AFID_LOC = barn_;
  milking.HOW = 2;
  milking.CREAM = 405;
  // MakeQuantity joins the amount 2500 and the unit into one value; the cast is there because the
  // record keeps it in a signed 32-bit field.
  milking.QUANTITY = static_cast<int32_t>(MakeQuantity(2500, kUnitLiters));
  CopyToField(milking.COMMENT, u"Evening");
  ExpectGolden("milking", Table(WriteMilkingTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (!shaded) {
                   // Replaces the whole record, so date, time, location and amount are gone and
                   // just the key is left to show.
                   milking = MilkingRecord{};
                   milking.AFID_MLK = 5;
                 }
                 WriteMilkingTableRow(r, milking, shaded);
               }));

  // Set once and used by both egg rows and by the negative count further down, so the rows differ
  // by their data alone.
  EggSettings settings;
  settings.scheme = 3;
  settings.grams = 1;
  settings.includeWeight = 1;
  EggRecord egg{};
  egg.AFID_EGG = 8;
  CopyToField(egg.DATE, u"a20110304");
  egg.TIME = 730001;
  egg.QUANTITY = 6;
  egg.SIZE = 3;
  // Comes to 581201: the weight 5812 is moved up by two digits and the last two hold a separate
  // value.
  egg.WEIGHT = 5812 * 100 + 1;
  CopyToField(egg.COLOR, u"Brown");
  egg.AFID_LOC = barn_;
  CopyToField(egg.COMMENT, u"Flock");
  ExpectGolden("eggs", Table(WriteEggTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (!shaded) {
                   egg = EggRecord{};
                   egg.AFID_EGG = 9;
                 }
                 WriteEggTableRow(r, settings, egg, shaded);
               }));
  // A count another program stored as -5 reads as every list and query reads it.
  EggRecord negative{};
  negative.AFID_EGG = 10;
  // The expected 65531 is 65536 - 5, the same 16 bits read without a sign.
  negative.QUANTITY = -5;
  const QString counted =
      Table(WriteEggTableHeader, [&](ReportWriter& r, bool shaded) { WriteEggTableRow(r, settings, negative, shaded); })
          .join(u'\n');
  EXPECT_TRUE(counted.contains(u"65531"_s)) << counted.toStdString();
  // The brackets limit the search to a cell that holds exactly -5, so the same characters within
  // other markup do not matter.
  EXPECT_FALSE(counted.contains(u">-5<"_s));

  auto money = std::make_unique<FinTransactionRecord>();
  money->AFID_FIN = 11;
  money->AFID_FNA = 2;
  money->AFID_FNC = 3;
  CopyToField(money->NUMBER, u"1001");
  CopyToField(money->DATE, u"a20110305");
  money->TYPE = 2;
  CopyToField(money->PAYEE, u"Market");
  money->AFID_CUR = euro_;
  money->AMOUNT = 1234;
  CopyToField(money->MEMO, u"Kids sold");
  ExpectGolden("financial", Table(WriteFinancialTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (shaded) {
                   // No account or category is stored for keys 2 and 3 in this test, so the names
                   // in the row can come only from these two arguments.
                   WriteFinancialTableRow(r, *money, QStringLiteral("Cash box"), QStringLiteral("Sales"), true);
                   return;
                 }
                 // Clears everything the first row showed. The key, the currency and the amount
                 // are then set again, and the two names are passed empty.
                 ClearRecord(*money);
                 money->AFID_FIN = 12;
                 money->AFID_CUR = dollar_;
                 money->AMOUNT = -250;  // a refund keeps its sign
                 WriteFinancialTableRow(r, *money, QString(), QString(), false);
               }));
}

TEST_F(ReportTablesTest, BreedingAndIncubationTables) {
  // A separate copy of the goat species, passed beside the row. The table takes its choice of
  // columns from this one, so the test can change HEAT here and leave row->damSpecie alone.
  auto species = std::make_unique<SpecieRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, goat_, *species, ReadSpecie));
  auto row = std::make_unique<ReportBreedingRow>();
  EXPECT_TRUE(ReadRecordInto(db_, bess_, row->dam, ReadAnimal));
  CopyToField(row->dam.ANINOTE, u"Calm");
  row->dam.AFID_BRE = boer_;
  EXPECT_TRUE(ReadRecordInto(db_, goat_, row->damSpecie, ReadSpecie));
  EXPECT_TRUE(ReadRecordInto(db_, boer_, row->damBreed, ReadBreed));
  EXPECT_TRUE(ReadRecordInto(db_, billy_, row->sire, ReadAnimal));
  // Both names are references into the row, so what is assigned to them later, also inside the
  // lambda, changes the row being written.
  BreedingXrefRecord& result = row->result.breedingXref;
  BreedingRecord& breeding = row->result.breeding;
  result.TYPE = 1;
  CopyToField(result.HEAT1, u"a20110101");
  CopyToField(result.CONCPTNDATE, u"a20110201");
  breeding.TYPE = 3;
  CopyToField(breeding.DATE, u"a20110130");
  CopyToField(breeding.RMVDATE, u"a20110202");
  ExpectGolden("breeding", Table([&](ReportWriter& r) { WriteBreedingTableHeader(r, "Doe", "Buck", *species); },
                                 [&](ReportWriter& r, bool shaded) {
                                   if (!shaded) {
                                     result.TYPE = 0;  // unconfirmed: a next heat, no due date
                                     breeding.TYPE = 12;
                                     // An empty record stands for a breeding without a known sire.
                                     row->sire = AnimalRecord{};
                                     row->dam.ANINOTE[0] = 0;
                                   }
                                   WriteBreedingTableRow(r, *row, *species, shaded);
                                 }));
  // Without a heat cycle the six heat columns go, in the header and in every row.
  species->HEAT = 0;
  // The row is still as the plain call above left it: unconfirmed, without sire and without note.
  // Header and row get the same species, as their column counts must agree.
  const QStringList noHeat = Written([&](ReportWriter& r) {
    WriteBreedingTableHeader(r, "Dam", "Sire", *species);
    WriteBreedingTableRow(r, *row, *species, true);
  });
  EXPECT_EQ(noHeat.filter(QStringLiteral("Heat")).size(), 0);
  // Without heat there are 1 + 6 + 2 + 2 = 11 cells, once in the header and once in the row, 22 in
  // all. The six heat columns would make it 34.
  EXPECT_EQ(noHeat.filter(QStringLiteral("<td ")).size(), 2 * (1 + 6 + 2 + 2));

  const RecordId hen = AddAnimal(db_, hen_, u"Henny");
  auto incubation = std::make_unique<IncubationRecord>();
  incubation->AFID_INC = 21;
  CopyToField(incubation->EGGID, u"E-1");
  // Just the hen is set; the cock's key stays 0. The row function is given keys, not names, and
  // finds the names through the writer's database.
  incubation->AFID_HEN = hen;
  incubation->LOCATION = barn_;
  CopyToField(incubation->DATE, u"a20110301");
  incubation->STATUS = 2;
  CopyToField(incubation->COMMENTS, u"Warm");
  ExpectGolden("incubation", Table([&](ReportWriter& r) { WriteIncubationTableHeader(r, "Hen", "Cock"); },
                                   [&](ReportWriter& r, bool shaded) {
                                     if (!shaded) {
                                       // The cleared record gets an end date but no start date,
                                       // together with another status, so the plain row covers
                                       // that combination.
                                       ClearRecord(*incubation);
                                       incubation->AFID_INC = 22;
                                       incubation->STATUS = 7;
                                       CopyToField(incubation->ENDDATE, u"a20110330");
                                     }
                                     WriteIncubationTableRow(r, *incubation, shaded);
                                   }));
}

TEST_F(ReportTablesTest, ReferenceListTables) {
  ExpectGolden("categories", Table([](ReportWriter& r) {
                 WriteSimpleListTableHeader(r, kTextID, kTextName, kTextDescription);
               },
                                   [](ReportWriter& r, bool shaded) {
                                     // The second call passes an empty name and description, so
                                     // the plain row shows what an entry without text looks like.
                                     WriteSimpleListTableRow(r, shaded ? 3 : 4, shaded ? "Milkers" : "",
                                                             shaded ? "In milk" : "", u"CAT", shaded);
                                   }));
  auto species = std::make_unique<SpecieRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, goat_, *species, ReadSpecie));
  auto chicken = std::make_unique<SpecieRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, hen_, *chicken, ReadSpecie));
  // The goat row gets two names as text arguments, the chicken row gets empty ones, so both the
  // filled and the blank form are in the file.
  ExpectGolden("species", Table(WriteSpeciesTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (shaded)
                   WriteSpeciesTableRow(r, *species, "Sheep", "Goat", true);
                 else
                   WriteSpeciesTableRow(r, *chicken, QString(), QString(), false);
               }));
  ExpectGolden("species-gestation", Table(WriteSpeciesGestationTableHeader, [&](ReportWriter& r, bool shaded) {
                 WriteSpeciesGestationTableRow(r, shaded ? *species : *chicken, shaded);
               }));
  auto breed = std::make_unique<BreedRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, boer_, *breed, ReadBreed));
  ExpectGolden("breeds", Table(WriteBreedTableHeader, [&](ReportWriter& r, bool shaded) {
                 // Empties the text in the shared record, not just for this row, which is why the
                 // record is read again before the next table.
                 if (!shaded) breed->DESCRIPTION[0] = 0;
                 WriteBreedTableRow(r, "Goat", *breed, shaded);
               }));
  // Brings back the stored breed, so the shaded gestation row starts from 148000 and the reminder
  // days set in SetUp.
  EXPECT_TRUE(ReadRecordInto(db_, boer_, *breed, ReadBreed));
  ExpectGolden("breed-gestation", Table(WriteBreedGestationTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (!shaded) breed->GESTATION = 1000;  // an average of 1 alone
                 WriteBreedGestationTableRow(r, "Goat", *breed, shaded);
               }));
  auto location = std::make_unique<LocationRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, barn_, *location, ReadLocation));
  ExpectGolden("locations", Table(WriteLocationTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (!shaded) {
                   // Drops the flag and the description that the shaded row had, leaving the key
                   // and the name.
                   location->FLAGS = 0;
                   location->DESCRIPTION[0] = 0;
                 }
                 WriteLocationTableRow(r, *location, shaded);
               }));
  auto account = std::make_unique<FinAccountRecord>();
  account->AFID_FNA = 2;
  CopyToField(account->NAME, u"Cash box");
  account->TYPE = 3;
  account->OPTIONS = 0x1;
  account->BALANCE = 5;
  account->AFID_CUR = euro_;
  ExpectGolden("fin-accounts", Table(WriteFinAccountTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (!shaded) {
                   account->OPTIONS = 0;  // no starting balance: nothing shown whatever BALANCE holds
                   // The plain row also changes the type and gains a comment that the shaded row
                   // lacks, so each row shows something the other does not.
                   account->TYPE = 9;
                   CopyToField(account->COMMENTS, u"Spare");
                 }
                 WriteFinAccountTableRow(r, *account, shaded);
               }));
  FinCategoryRecord category{};
  category.AFID_FNC = 3;
  CopyToField(category.NAME, u"Sales");
  category.TYPE = 2;
  category.OPTIONS = 1;
  ExpectGolden("fin-categories", Table(WriteFinCategoryTableHeader, [&](ReportWriter& r, bool shaded) {
                 if (!shaded) {
                   // Type and option switch to other values and a description is added; key and
                   // name stay the same, so the differences between the rows come from these three
                   // fields.
                   category.TYPE = 1;
                   category.OPTIONS = 0;
                   CopyToField(category.DESCRIPTION, u"Feed");
                 }
                 WriteFinCategoryTableRow(r, category, shaded);
               }));
  auto currency = std::make_unique<CurrencyRecord>();
  ExpectGolden("currencies", Table(WriteCurrencyTableHeader, [&](ReportWriter& r, bool shaded) {
                 // Each call reads its own currency into the same record, the dollar for the
                 // shaded row and the euro for the plain one.
                 EXPECT_TRUE(ReadRecordInto(db_, shaded ? dollar_ : euro_, *currency, ReadCurrency));
                 // The code is passed in lower case while the stored one is USD, so the golden
                 // file fixes how the table treats codes that differ only in case.
                 WriteCurrencyTableRow(r, QStringLiteral("usd"), *currency, shaded);
               }));
}

TEST_F(ReportTablesTest, HostileNamesShowAsTextInEveryTableThatCarriesThem) {
  // Holds the four characters that matter in markup: both angle brackets, the ampersand and the
  // double quote.
  const char16_t* hostile = u"<script>alert(1)</script> & \"x\"";
  const QString shown = QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;");
  const RecordId animal = AddAnimal(db_, goat_, hostile);
  const RecordId contact = Add<ContactRecord>(kTableContacts, [&](ContactRecord& c) { CopyToField(c.NAME, hostile); });
  const RecordId category = Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, hostile); });
  // The category is tied to the animal here and the contact just below. The animal block prints
  // both names, and its expected count of 2 depends on these two links.
  Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
    x.AFID_CAT = category;
    x.AFID_ANI = animal;
  });
  ASSERT_TRUE(WriteContactLinks(db_, {contact}, animal, kLinkAnimal, kContactOwner));
  auto record = std::make_unique<AnimalRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, animal, *record, ReadAnimal));
  auto contactRecord = std::make_unique<ContactRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, contact, *contactRecord, ReadContact));
  auto species = std::make_unique<SpecieRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, goat_, *species, ReadSpecie));
  auto breeding = std::make_unique<ReportBreedingRow>();
  // The same animal is used as dam and sire, so one row has to show the name twice.
  breeding->dam = *record;
  breeding->sire = *record;
  auto incubation = std::make_unique<IncubationRecord>();
  // Hen and cock are the same animal and the egg carries the same text, which makes three places
  // in one row.
  incubation->AFID_HEN = animal;
  incubation->AFID_COCK = animal;
  CopyToField(incubation->EGGID, hostile);

  struct Where {
    const char* what;
    std::function<void(ReportWriter&)> write;
    int times;  // how often the name shows
  };
  // Each entry calls one writer directly, without a table header, and says how often the name must
  // appear. A new table that prints a name typed by the user belongs in this list.
  const Where places[] = {
      {"summary row", [&](ReportWriter& r) { WriteSummaryTableRow(r, *record, true, true); }, 1},
      {"animal heading", [&](ReportWriter& r) { r.WriteAnimalHeading(*record, true); }, 2},
      {"animal block: owner and category", [&](ReportWriter& r) { WriteAnimalFieldBlock(r, *record); }, 2},
      {"contact block", [&](ReportWriter& r) { WriteContactFieldBlock(r, *contactRecord); }, 2},
      {"categories list", [&](ReportWriter& r) { WriteSimpleListTableRow(r, category, QString::fromUtf16(hostile), QString::fromUtf16(hostile), u"CAT", true); }, 2},
      {"breeding row: dam and sire", [&](ReportWriter& r) { WriteBreedingTableRow(r, *breeding, *species, false); }, 2},
      {"incubation row: egg, hen and cock", [&](ReportWriter& r) { WriteIncubationTableRow(r, *incubation, false); }, 3},
      {"section heading", [&](ReportWriter& r) { r.WriteListSectionHeading(TextId{0, hostile}); }, 2},
  };
  for (const Where& place : places) {
    // Written makes a complete report for each place, so the counts of one entry do not run into
    // the next.
    const QString text = Written(place.write).join(u'\n');
    EXPECT_FALSE(text.contains(QStringLiteral("<script>"))) << place.what;
    // A bare quote would end an attribute value early, so it is checked apart from the script tag.
    EXPECT_FALSE(text.contains(QStringLiteral("\"x\""))) << place.what;
    // The exact count catches what the two checks above let pass: a name that is missing
    // altogether, or one escaped twice, which would begin with &amp;lt; and not match.
    EXPECT_EQ(text.count(shown), place.times) << place.what << "\n" << text.toStdString();
  }
}

}  // namespace
