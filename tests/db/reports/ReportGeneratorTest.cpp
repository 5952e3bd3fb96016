/*
 * Runs WriteHtmlReport on a small test database and judges it by the file it leaves, read back as
 * lines. A test first adds its rows and sets options_, because Run copies the options into the
 * request at the moment of the call. The returned path leads to the file, whose headings, links,
 * cell shading and order of names are then compared with what the rows call for. The last fixture
 * before the ordering tests adds rows that refer to one another, so that sections appear through
 * links. Failed runs are checked as well, by message and by what is left on disk.
 */
#include "db/reference/ContactLinks.h"
#include "db/DbError.h"
#include "db/FarmRows.h"
#include "db/reports/ReportFixture.h"
#include "db/reports/ReportGenerator.h"

#include "core/reports/ReportMarkup.h"
#include "core/texts/TextBuffer.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

namespace {

class ReportGeneratorTest : public ReportDbTest {
 protected:
  // Builds the request from the fixture's present state and writes the report at once. A test that
  // changes options_ between two calls therefore gets two different reports. The keys are moved
  // into the request, and an empty list goes with the All Data runs.
  ReportResult Run(const QString& title, std::vector<RecordId> keys) {
    // The folder has to be there beforehand: a report into a missing folder is refused, as
    // FolderMissingIsReportedNotWritten shows. mkpath also succeeds when the folder exists, so a
    // second Run in one test is fine.
    QDir().mkpath(TestHome() + QStringLiteral("/Reports"));
    ReportRequest request;
    request.farmName = QStringLiteral("Hill Farm");
    request.reportsFolder = TestHome() + QStringLiteral("/Reports/");
    request.title = title;
    request.animalKeys = std::move(keys);
    request.options = options_;
    // A fixed start time makes the file name predictable: 3 March 2011, 14:05:09 becomes
    // 20110303_140509 in it.
    request.started = QDateTime(QDate(2011, 3, 3), QTime(14, 5, 9));
    request.offeredAnimals = offered_;
    return WriteHtmlReport(db_, request);
  }

  // The section headings of a report, in order.
  static QStringList Headings(const QStringList& lines) {
    QStringList headings;
    // The prefix is 17 characters long, so mid(17) starts at the heading's text and section keeps
    // what stands before the next tag: "<h1 align=center>Categories</h1></p>" gives "Categories".
    // Markup characters in a heading stay in their escaped form.
    for (const QString& line : lines)
      if (line.startsWith(QStringLiteral("<h1 align=center>"))) headings += line.mid(17).section(u'<', 0, 0);
    return headings;
  }

  ReportOfferedAnimals offered_;
};

// With all switches on but no rows, a section must leave out its heading and its table too, not
// show an empty one. The expected file name also shows the blanks of farm and title turned into
// underscores.
TEST_F(ReportGeneratorTest, AllDataOnAnEmptyFarmHasHeadTitleAndTailOnly) {
  const ReportResult result = Run(QStringLiteral("All Data"), {});
  ASSERT_TRUE(result.written) << result.message.toStdString();
  EXPECT_TRUE(result.path.endsWith(QStringLiteral("/Reports/ACRF_Hill_Farm_All_Data_20110303_140509.htm")));
  const QStringList lines = ReportFileLines(result.path);
  EXPECT_TRUE(Headings(lines).isEmpty());
  EXPECT_FALSE(lines.contains(QStringLiteral("<table border=1 cellspacing=2>")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Hill Farm: All Data")));
  // Compares exactly the last four lines, so anything written after the closing html tag fails as
  // well.
  EXPECT_EQ(lines.mid(lines.size() - 4),
            (QStringList{"</div>", "<!-- End of Report -->", "</body>", "</html>"}));
}

// Gives the report a chain to follow: Bess has a category, an owner and an event, and the event
// leads on to a type, a location and an inventory item. The other rows, Kid and the unused
// species, are there to be left out when the report is about Bess alone.
class PopulatedReportTest : public ReportGeneratorTest {
 protected:
  // Rows are added before the rows that store their keys, since Add returns the key that the later
  // row needs.
  void SetUp() override {
    ReportGeneratorTest::SetUp();
    goat_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
    // No animal has this species. It tells a report that lists whole tables from one that lists
    // just what was referred to.
    Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Unused species"); });
    barn_ = Add<LocationRecord>(kTableLocations, [](LocationRecord& l) { CopyToField(l.NAME, u"Barn"); });
    const RecordId vet = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Vet"); });
    const RecordId seller = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Seller"); });
    const RecordId cat = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Milkers"); });
    bess_ = AddAnimal(db_, goat_, u"Bess");
    kid_ = AddAnimal(db_, goat_, u"Kid", bess_);
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = cat;
      x.AFID_ANI = bess_;
    });
    EXPECT_TRUE(WriteContactLinks(db_, {vet}, bess_, kLinkAnimal, kContactOwner));
    const RecordId medication = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Wormer"); });
    // Medication and seller are two steps away from the animal: Bess, her event, this item, then
    // Wormer and Seller. A report that stopped at the event would miss both.
    const RecordId item = Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& i) {
      i.AFID_MEDNAME = medication;
      i.AFID_SM = seller;  // named only by the inventory item
    });
    const RecordId type = Add<EventTypeRecord>(kTableEventTypes, [](EventTypeRecord& t) {
      CopyToField(t.NAME, u"Worming");
      t.TYPE = 7;
      t.FLAGS = 0x20;
    });
    const RecordId event = AddEvent(db_, [&](EventRecord& e) {
      e.AFID_ETY = type;
      e.AFID_LOC = barn_;
      e.AFID_MIN = item;
      CopyToField(e.DATE, u"a20110301");
    });
    // The event record itself holds no animal key here; this link is what makes it an event of
    // Bess.
    LinkEvent(db_, event, bess_);
  }

  RecordId goat_ = 0, barn_ = 0, bess_ = 0, kid_ = 0;
};

TEST_F(PopulatedReportTest, EveryLinkOfAnAllDataReportHasItsAnchor) {
  const ReportResult result = Run(QStringLiteral("All Data"), {});
  ASSERT_TRUE(result.written) << result.message.toStdString();
  const QString text = ReportFileLines(result.path).join(u'\n');
  // The anchors are gathered from the whole text before a link is checked, because a link may
  // stand above the section it points to.
  QSet<QString> anchors;
  for (const auto& m : QRegularExpression(QStringLiteral("<a name=\"([A-Z]{3}\\.\\d+)\">")).globalMatch(text))
    anchors.insert(m.captured(1));
  int links = 0;
  for (const auto& m : QRegularExpression(QStringLiteral("href=\"#([A-Z]{3}\\.\\d+)\"")).globalMatch(text)) {
    ++links;
    EXPECT_TRUE(anchors.contains(m.captured(1))) << m.captured(1).toStdString();
  }
  // Guards the loop above, which would pass without checking anything if the pattern found no
  // links. At least nine are required.
  EXPECT_GT(links, 8);
  EXPECT_TRUE(text.contains(QStringLiteral("Seller"))) << "the contact named only by the inventory item is listed";
  EXPECT_TRUE(text.contains(QStringLiteral("Unused species"))) << "All Data lists every row";
}

TEST_F(PopulatedReportTest, ByAnimalListsOnlyWhatItsDetailsReferTo) {
  options_.Kind = kReportByAnimal;
  options_.Breeding = options_.Incubation = 0;
  // The key list carries a 0 after Bess's key, and the report must still be written with Bess in
  // it.
  const ReportResult result = Run(QStringLiteral("By Animal Bess"), {bess_, 0});
  ASSERT_TRUE(result.written) << result.message.toStdString();
  const QStringList lines = ReportFileLines(result.path);
  const QString text = lines.join(u'\n');
  EXPECT_FALSE(text.contains(QStringLiteral("Unused species")));
  // The closing quote and bracket belong to the pattern: with key 5 it finds ANI.5 but not ANI.51,
  // in anchors and links alike.
  EXPECT_FALSE(text.contains(QStringLiteral("ANI.%1\">").arg(kid_)));
  // The list is compared whole, so a missing section, a wrong order or an extra heading such as
  // one for breeds fails.
  EXPECT_EQ(Headings(lines),
            (QStringList{"Contacts", "Medical Inventory", "Medications", "Categories", "Species (General Information)",
                         "Species (Gestation Information)", "Locations", "Event Types"}));

  // Details off: the summary row alone, and nothing is marked for the lists.
  options_.Details = 0;
  // Title and start time are the same as in the first run, so both may use one file name. The
  // first report was read into memory before this call.
  const ReportResult summary = Run(QStringLiteral("By Animal Bess"), {bess_, 0});
  ASSERT_TRUE(summary.written);
  const QStringList summaryLines = ReportFileLines(summary.path);
  EXPECT_TRUE(Headings(summaryLines).isEmpty());
  // Counts lines that are exactly a row tag: one for the table header and one for Bess.
  EXPECT_EQ(summaryLines.count(QStringLiteral("<tr>")), 2);
  EXPECT_TRUE(summaryLines.contains(QStringLiteral("Bess")));
}

TEST_F(PopulatedReportTest, FlockEggsOfTwoSpeciesKeepTheirShadingAcrossHeadings) {
  const RecordId duck = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Duck"); });
  // One goat row followed by two duck rows puts the change of species between rows 1 and 2, where
  // shading that started afresh would show.
  for (RecordId species : {goat_, duck, duck})
    Add<EggRecord>(kTableEggs, [&](EggRecord& e) {
      e.AFID_SPE = species;
      e.QUANTITY = 2;
    });
  // Starts from default options instead of AllOn, so that the two egg tables are the only headings
  // to expect.
  options_ = ReportOptions{};
  options_.Summary = 1;
  options_.Eggs = 1;
  const ReportResult result = Run(QStringLiteral("All Data"), {});
  ASSERT_TRUE(result.written);
  const QStringList lines = ReportFileLines(result.path);
  EXPECT_EQ(Headings(lines), (QStringList{"Eggs (Goat)", "Eggs (Duck)"}));
  // Rows 1 and 3 of the section are shaded: the Duck table starts with a plain row.
  // The ID and Time cells of each row are alike: every other one is a row's first.
  const QStringList cells = lines.filter(QStringLiteral("<td width=44 valign=top"));
  // Three rows with two such cells each make six; indexes 0, 2 and 4 are the first cells of rows
  // 1, 2 and 3.
  ASSERT_EQ(cells.size(), 6);
  EXPECT_TRUE(cells[0].contains(QStringLiteral("background")));
  EXPECT_FALSE(cells[2].contains(QStringLiteral("background")));
  EXPECT_TRUE(cells[4].contains(QStringLiteral("background")));
}

TEST_F(PopulatedReportTest, FailingListSectionLeavesAnUnfinishedFileThatIsNotShown) {
  // Renaming a column makes the Locations section fail when it is read, after earlier sections
  // have already gone into the file.
  Exec("ALTER TABLE dbLocations RENAME COLUMN DESCRIPTION TO GONE");
  const ReportResult result = Run(QStringLiteral("All Data"), {});
  EXPECT_FALSE(result.written);
  EXPECT_TRUE(result.message.startsWith(QStringLiteral("Database error: "))) << result.message.toStdString();
  // The path is set even for a failed run, and reading it back also checks that the partial text
  // still ends with a complete line.
  const QStringList lines = ReportFileLines(result.path);
  EXPECT_FALSE(lines.contains(QStringLiteral("<!-- End of Report -->")));
  EXPECT_FALSE(Headings(lines).contains(QStringLiteral("Event Types"))) << "no section after the failing one";
}

// The name of a pedigree of an animal of about 190 characters, a title of 255: the
// title part of the file name is shortened and the report is written.
// The first place at which each of `names` stands as a line of its own, in order.
QStringList InOrderOfAppearance(const QStringList& lines, qsizetype from, const QStringList& names) {
  QStringList seen;
  // Only a line equal to the whole name counts, and repeats are passed over. A name not found is
  // left out, which makes the comparison with the full list fail.
  for (qsizetype i = from; i < lines.size(); ++i)
    if (names.contains(lines[i]) && !seen.contains(lines[i])) seen += lines[i];
  return seen;
}

// Every list of a report orders names as the program's lists do, without regard to case:
// the summary and the details walk, the reference lists, the breeds by species, then name.
TEST_F(ReportGeneratorTest, NamesAreOrderedAsTheListsOrderThem) {
  const RecordId goat = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"goat"); });
  Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Duck"); });
  Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Emu"); });
  for (const char16_t* name : {u"saanen", u"Alpine", u"Nubian"})
    Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
      b.AFID_SPE = goat;
      CopyToField(b.NAME, name);
    });
  // Added in the order of their character codes, capitals first, so a comparison that minds case
  // would leave them as they are instead of giving alpha, Beef, beta, Zulu.
  const QStringList categories = {"Beef", "Zulu", "alpha", "beta"};
  for (const QString& name : categories)
    Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, name); });
  const QStringList locations = {"pen", "Barn", "yard"};
  for (const QString& name : locations)
    Add<LocationRecord>(kTableLocations, [&](LocationRecord& l) { CopyToField(l.NAME, name); });
  // By character codes these would come out as Alice, Carl, bob; without regard to case bob stands
  // before Carl.
  const QStringList animals = {"bob", "Carl", "Alice"};
  for (const QString& name : animals) AddAnimal(db_, goat, Utf16Chars(name));
  options_.Breeding = options_.Incubation = 0;
  options_.Rin = 0;  // names stand alone on their lines
  const ReportResult result = Run(QStringLiteral("All Data"), {});
  ASSERT_TRUE(result.written) << result.message.toStdString();
  const QStringList lines = ReportFileLines(result.path);
  // Gives the line of a section's heading. Searching from there keeps names that appeared earlier
  // in the report from counting as that section's order.
  const auto section = [&](const char* heading) { return lines.indexOf(QStringLiteral("<h1 align=center>%1</h1></p>").arg(QLatin1String(heading))); };
  EXPECT_EQ(InOrderOfAppearance(lines, 0, animals), (QStringList{"Alice", "bob", "Carl"})) << "the summary";
  // The first closing table tag ends the summary, so the search from there sees the details alone.
  EXPECT_EQ(InOrderOfAppearance(lines, lines.indexOf(QStringLiteral("</table>")), animals),
            (QStringList{"Alice", "bob", "Carl"}))
      << "the details";
  EXPECT_EQ(InOrderOfAppearance(lines, section("Categories"), categories),
            (QStringList{"alpha", "Beef", "beta", "Zulu"}));
  EXPECT_EQ(InOrderOfAppearance(lines, section("Locations"), locations), (QStringList{"Barn", "pen", "yard"}));
  EXPECT_EQ(InOrderOfAppearance(lines, section("Species (General Information)"), {"goat", "Duck", "Emu"}),
            (QStringList{"Duck", "Emu", "goat"}));
  EXPECT_EQ(InOrderOfAppearance(lines, section("Breeds (General Information)"), {"saanen", "Alpine", "Nubian"}),
            (QStringList{"Alpine", "Nubian", "saanen"}));
}

// The species' words for dam and sire are shown as the user typed them, blanks and all.
TEST_F(ReportGeneratorTest, SpeciesDamAndSireLabelsAreShownAsStored) {
  // The blanks are uneven, two before and one after Doe and the reverse for Buck, so trimming at
  // either end would show.
  Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
    CopyToField(s.NAME, u"  Goat ");
    CopyToField(s.DAM_LABEL, u"  Doe ");
    CopyToField(s.SIRE_LABEL, u" Buck  ");
  });
  const ReportResult result = Run(QStringLiteral("All Data"), {});
  ASSERT_TRUE(result.written) << result.message.toStdString();
  const QStringList lines = ReportFileLines(result.path);
  const qsizetype table = lines.indexOf(QStringLiteral("<h1 align=center>Species (General Information)</h1></p>"));
  ASSERT_GE(table, 0);
  const QStringList rows = lines.mid(table);
  // contains compares whole lines, so the blanks have to match exactly.
  EXPECT_TRUE(rows.contains(QStringLiteral("  Doe ")));
  EXPECT_TRUE(rows.contains(QStringLiteral(" Buck  ")));
  EXPECT_TRUE(rows.contains(QStringLiteral("Goat"))) << "the name is trimmed as before";
}

TEST_F(ReportGeneratorTest, LongTitleIsShortenedInTheNameAndTheReportWritten) {
  // 10 characters and 245 more make 255, but é takes two bytes in UTF-8, which makes 500 bytes.
  const QString title = QStringLiteral("By Animal ") + QString(245, u'é');
  const ReportResult result = Run(title, {});
  ASSERT_TRUE(result.written) << result.message.toStdString();
  // The limit is measured in encoded bytes, not characters; a check by characters would let a name
  // twice as long through.
  EXPECT_LE(QFile::encodeName(QFileInfo(result.path).fileName()).size(), kReportNameBytes);
  EXPECT_TRUE(ReportFileLines(result.path).contains(QStringLiteral("Hill Farm: ") + title)) << "the title block keeps it whole";
}

TEST_F(ReportGeneratorTest, FolderMissingIsReportedNotWritten) {
  // Takes away the parent too, so two levels are missing. The request is built by hand here
  // because Run would create the folder.
  QDir(TestHome() + QStringLiteral("/Reports")).removeRecursively();
  ReportRequest request;
  request.reportsFolder = TestHome() + QStringLiteral("/Reports/missing/");
  request.title = QStringLiteral("All Data");
  request.started = QDateTime(QDate(2011, 3, 3), QTime(14, 5, 9));
  const ReportResult missing = WriteHtmlReport(db_, request);
  EXPECT_FALSE(QDir(TestHome() + QStringLiteral("/Reports/missing")).exists());
  EXPECT_FALSE(missing.written);
  EXPECT_TRUE(missing.message.contains(QStringLiteral("could not be created")));
}

}  // namespace
