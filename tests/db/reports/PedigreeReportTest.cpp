/*
 * Writes a pedigree page to a file under the test's home folder, reads its lines back and checks
 * the names in the ancestor cells. Run fills the request and returns the page's lines, and Names
 * reduces them to the cell texts in page order. One test uses no animal at all, the other a kid
 * whose parents are known both from a breeding and from its own record.
 */
#include "db/FarmRows.h"
#include "db/reports/PedigreeReport.h"
#include "db/reports/ReportFixture.h"

namespace {

class PedigreeReportTest : public ReportDbTest {
 protected:
  QStringList Run(RecordId animal) {
    // The folder is made before the request names it. The start time is a fixed value, so the page
    // does not depend on the clock.
    QDir().mkpath(TestHome() + QStringLiteral("/Reports"));
    PedigreeReportRequest request;
    request.farmName = QStringLiteral("Hill Farm");
    request.reportsFolder = TestHome() + QStringLiteral("/Reports/");
    request.title = QStringLiteral("Pedigree for Kid");
    request.animal = animal;
    request.started = QDateTime(QDate(2011, 3, 3), QTime(9, 0));
    const ReportResult result = WritePedigreeReport(db_, request);
    EXPECT_TRUE(result.written) << result.message.toStdString();
    return ReportFileLines(result.path);
  }
  // The names in the cells, in the order the rows write them.
  static QStringList Names(const QStringList& lines) {
    QStringList names;
    // A name stands on the line after its cell's opening tags. The bound i + 1 keeps that line
    // inside the list and lets an empty page give no names.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == QStringLiteral("<p align=center><b>")) names += lines[i + 1];
    return names;
  }
};

TEST_F(PedigreeReportTest, UnknownAncestorsShowAsUnknownOnce) {
  const QStringList lines = Run(0);
  // Three generations make 2 + 4 + 8 = 14 cells. The eight table rows checked below match the
  // eight great-grandparents.
  EXPECT_EQ(Names(lines), QStringList(14, QStringLiteral("&lt;Unknown&gt;")));
  EXPECT_TRUE(lines.contains(QStringLiteral("<p><h1>"))) << "the pedigree's title is not centred";
  EXPECT_EQ(lines.count(QStringLiteral("<tr style='height:27.0pt'>")), 8);
}

TEST_F(PedigreeReportTest, ParentsOfABreedingWinAndNamesShowAsText) {
  const RecordId goat = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId granny = AddAnimal(db_, goat, u"Granny <b>&");
  const RecordId dam = AddAnimal(db_, goat, u"Bess", granny);
  const RecordId sire = AddAnimal(db_, goat, u"Billy");
  // Stored as the kid's own mother, but the breeding names Bess. The pedigree must show Bess,
  // whereas the animal field block prefers the recorded mother.
  const RecordId other = AddAnimal(db_, goat, u"Recorded mother");
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) { b.AFID_SIRE = sire; });
  const RecordId result = Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& x) {
    x.AFID_BRD = breeding;
    x.AFID_ANI = dam;
  });
  const RecordId kid = Insert<AnimalRecord>(db_, kTableAnimals, [](DbHandle d, AnimalRecord& r) { return WriteAnimal(d, r, false); },
                                            [&](AnimalRecord& r) {
                                              r.AFID_SPE = goat;
                                              CopyToField(r.NAME, u"Kid");
                                              r.AFID_MOTHER = other;
                                              // The link to both parents: AFID_BRX leads to the
                                              // breeding result, which holds the dam and the key
                                              // of the breeding, and that holds the sire.
                                              r.AFID_BRX = result;
                                            });
  const QStringList names = Names(Run(kid));
  // The cells come row by row, so each side fills seven of them: Billy is the first name and Bess
  // the eighth. Granny's markup characters have to come out escaped.
  const QString u = QStringLiteral("&lt;Unknown&gt;");
  // Rows 1 to 4: the sire's side; rows 5 to 8: the dam's (her dam first among her parents).
  EXPECT_EQ(names, (QStringList{"Billy", u, u, u, u, u, u, "Bess", u, u, u, "Granny &lt;b&gt;&amp;", u, u}));
}

}  // namespace
