/*
 * Checks the HTML report files that ReportWriter makes, both the bytes on disk and the lines that
 * single methods write. Tests of whole files call Open, the write methods and Close in that order
 * and then read the file back; the status from Close tells whether the writes before it succeeded.
 * Tests of single pieces pass a callback to Written and compare the lines it returns. The link
 * list tests first add animals, categories and events to db_ and build text from them. The
 * process's file size limit and the stored application folder are changed on the way and put back.
 */
#include "db/reference/ContactLinks.h"
#include "db/FarmRows.h"
#include "db/reports/ReportFixture.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/WrittenFile.h"
#include "core/settings/SettingsStore.h"
#include "support/PlantedEntries.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

class ReportWriterTest : public ReportDbTest {};

// Reads the raw bytes, so that the encoding is checked apart from any text decoding. Each
// character takes two bytes, low byte first, after the mark FF FE.
TEST_F(ReportWriterTest, FileIsUtf16WithByteOrderMarkAndCrLfLines) {
  const QString path = TestHome() + QStringLiteral("/r.htm");
  ReportWriter report(db_, QStringLiteral("Hill Farm"), options_);
  ASSERT_TRUE(report.Open(path).ok);
  report.WriteHead();
  report.WriteTail();
  ASSERT_TRUE(report.Close().ok);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The length is given because the literal holds zero bytes, at which a QByteArray made from a
  // plain C string would stop. The 16 bytes compared are 2 for the mark, 12 for the six characters
  // of the html tag and 2 for the CR.
  EXPECT_EQ(bytes.left(16), QByteArray("\xFF\xFE<\0h\0t\0m\0l\0>\0\r\0\n\0", 18).left(16));
  EXPECT_TRUE(bytes.endsWith(QByteArray("<\0/\0h\0t\0m\0l\0>\0\r\0\n\0", 18)));
  EXPECT_EQ(ReportFileLines(path),
            (QStringList{"<html>", "<head>", "<style>",
                         "<!-- p.NC {font-size:10.0pt;font-family:\"Calibri\",\"sans-serif\";} -->",
                         "<BR.page {page-break-after: always}>", "</style>", "</head>", "<body>",
                         "<!-- Start of Report -->", "<!-- End of Report -->", "</body>", "</html>"}));
}

// The hour has two digits and an am or pm suffix: 13:05 becomes 01:05pm, 12:10 stays 12:10pm, and
// half past midnight is 00:30am, not 12:30am. The last argument of WriteTitle selects centring,
// for the heading and the time line alike.
TEST_F(ReportWriterTest, TitleBlockShowsTheFarmAndTheTwelveHourTime) {
  struct Case {
    QTime time;
    const char* shown;
  };
  for (const Case& c : {Case{QTime(0, 30), "Created 03 March 2011 at 00:30am by Acrefield Manager"},
                        Case{QTime(12, 10), "Created 03 March 2011 at 12:10pm by Acrefield Manager"},
                        Case{QTime(13, 5), "Created 03 March 2011 at 01:05pm by Acrefield Manager"}}) {
    const QStringList lines =
        Written([&](ReportWriter& r) { r.WriteTitle(QStringLiteral("All Data"), QDateTime(QDate(2011, 3, 3), c.time), true); });
    EXPECT_EQ(lines, (QStringList{"<div>", "<p><h1 align=center>", "Hill Farm: All Data", "</h1></p>",
                                  "<p align=center><span style='font-size:10.0pt'>", c.shown, "</span></p>"}));
  }
  const QStringList left =
      Written([&](ReportWriter& r) { r.WriteTitle(QStringLiteral("Pedigree"), QDateTime(QDate(2011, 3, 3), QTime(1, 2)), false); });
  EXPECT_EQ(left.mid(1, 1), QStringList{"<p><h1>"});
  EXPECT_EQ(left.mid(4, 1), QStringList{"<p><span style='font-size:10.0pt'>"});
}

// A write that fails part way (the disk is full, here the process's file size limit)
// leaves no short report: neither under its name, where an older file stays as it was,
// nor under a scratch name. The message names the system's reason.
TEST_F(ReportWriterTest, FailedWriteLeavesNoShortFileAndNamesTheReason) {
  const QString folder = TestHome() + QStringLiteral("/Reports/");
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("r.htm");
  {
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older report");
  }
  ReportWriter report(db_, QStringLiteral("Hill Farm"), options_);
  ASSERT_TRUE(report.Open(path).ok);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // A write beyond the limit raises SIGXFSZ, whose default action ends the process. With the
  // signal ignored the write fails with EFBIG instead, the error that the message is checked for
  // further down.
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // A line is 27 characters plus CR LF, so 58 bytes in UTF-16, and 20000 of them make 1160000
  // bytes. That is far above the limit of 4096, so the failure comes whatever is buffered on the
  // way. Close has to report it.
  for (int i = 0; i < 20000; ++i) report.WriteLine(QStringLiteral("<p>a line of the report</p>"));
  const ReportFileStatus status = report.Close();
  // Put back before the first check, since an ASSERT that fails leaves the test at once and later
  // tests in this process write files too.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);
  EXPECT_FALSE(status.ok);
  EXPECT_TRUE(status.message.contains(path)) << status.message.toStdString();
  EXPECT_TRUE(status.message.endsWith(QStringLiteral(": ") + SystemErrorText(EFBIG))) << status.message.toStdString();
  // Hidden and System are in the filter so that a scratch file with a leading dot would be listed
  // too.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"r.htm"});
  QFile older(path);
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), QByteArray("older report"));
}

// The report file's name in a folder others can write to: a link planted there is
// replaced by the report, and the file it pointed at stays as it was.
TEST_F(ReportWriterTest, LinkPlantedAtTheNameIsReplacedNotFollowed) {
  const QString folder = TestHome() + QStringLiteral("/Reports/");
  QDir().mkpath(folder);
  const QString victim = TestHome() + QStringLiteral("/someone-elses.txt");
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("private");
  }
  const QString path = folder + QStringLiteral("ACRF_Hill_Farm_All_Data_20110303_140509.htm");
  // The link has the very name the report will get. A plain open for writing would follow it and
  // empty the victim, so the content check below tells the two ways apart.
  ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()), 0);
  ReportWriter report(db_, QStringLiteral("Hill Farm"), options_);
  ASSERT_TRUE(report.Open(path).ok);
  report.WriteHead();
  report.WriteTail();
  ASSERT_TRUE(report.Close().ok);
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("private"));
  EXPECT_FALSE(QFileInfo(path).isSymLink());
  EXPECT_EQ(ReportFileLines(path).first(), QStringLiteral("<html>"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("ACRF_Hill_Farm_All_Data_20110303_140509.htm")});
}

// Reports of a sticky shared application folder that another user (kOtherUser) put in
// place: a link into this user's home, a FIFO, a file or a folder of that user's. No
// report goes there or through it, and the failure names it. Where Reports is this
// user's own, a report for e-mail is proven as written: a file of this user's moved
// under its name is not taken for it, and stays.
TEST_F(ReportWriterTest, AReportGoesOnlyIntoAReportsFolderThatMayHoldIt) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
  // The test points the stored application folder at a shared folder of its own. The old path is
  // kept here and written back in the last line.
  const QString stored = ApplicationFolderPath();
  const QString app = TestHome() + QStringLiteral("/shared/AcrefieldManager/");
  ASSERT_TRUE(QDir().mkpath(app));
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app).constData(), SharedFolderKind::Sticky));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  const QString mine = TestHome() + QStringLiteral("/mine");
  ASSERT_TRUE(QDir().mkpath(mine));
  const QString reports = app + QStringLiteral("Reports");
  const QString path = reports + QStringLiteral("/ACRF_Hill_Farm_All_Data_20110303_140509.htm");
  options_.Output = kReportEmail;
  const struct {
    const char* what;
    int plant;  // a Plant, or -1: a folder of the other user's
  } lefts[] = {{"a link into this user's home", int(Plant::LinkToOwnFile)},
               {"a FIFO", int(Plant::Fifo)},
               {"a file of the other user's", int(Plant::OthersFile)},
               {"a folder of the other user's", -1}};
  // Each round plants one entry at the name Reports, tries to open a report below it and compares
  // the entry's state before and after. Opening a FIFO for writing waits for a reader unless it is
  // done non-blocking, so a writer that opened it plainly would hang here.
  for (const auto& left : lefts) {
    SCOPED_TRACE(left.what);
    if (left.plant < 0) {
      ASSERT_EQ(::mkdir(QFile::encodeName(reports).constData(), 0777), 0);
      ASSERT_EQ(::lchown(QFile::encodeName(reports).constData(), kOtherUser, kOtherUser), 0);
    } else {
      ASSERT_TRUE(PlantEntry(reports, Plant(left.plant), mine, "the other user's"));
    }
    const EntryState planted = StateOf(reports);
    ReportWriter report(db_, QStringLiteral("Hill Farm"), options_);
    const ReportFileStatus status = report.Open(path);
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(status.message.contains(reports)) << status.message.toStdString();
    EXPECT_EQ(StateOf(reports), planted);
    EXPECT_TRUE(QDir(mine).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    if (left.plant < 0) {
      EXPECT_TRUE(QDir(reports).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
    // Frees the name for the next round. After the last one nothing is left at Reports, so the
    // Open that follows the loop has to make the folder itself.
    ASSERT_EQ(RemoveEntryAt(AT_FDCWD, QFile::encodeName(reports)), 0);
  }

  ReportWriter report(db_, QStringLiteral("Hill Farm"), options_);
  ASSERT_TRUE(report.Open(path).ok);
  report.WriteHead();
  report.WriteTail();
  ASSERT_TRUE(report.Close().ok);
  // Taken after Close, when the report is in its final place, and before the rename below puts
  // another file under its name.
  const WrittenFileProof proof = report.proof();
  ASSERT_TRUE(proof.known());
  const QString other = reports + QStringLiteral("/own.htm");
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this user's other file");
  }
  // rename replaces the report in one step. The file now at path has the right name, folder and
  // owner, so only the proof can show that it is not the report.
  ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
  QString why;
  EXPECT_FALSE(RemoveWrittenFile(path, proof, &why));
  EXPECT_TRUE(why.contains(path)) << why.toStdString();
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("this user's other file"));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, stored.toStdU16String().c_str());
}

// A text of several lines (a note) ends each of its lines with CR LF like every line.
TEST_F(ReportWriterTest, LineBreaksInsideTextsEndWithCrLf) {
  // LF, CR LF and a lone CR each count as one break, so CR LF gives no empty line between two and
  // three. The two LF in a row do give one, between four and six.
  const QStringList lines = Written([](ReportWriter& r) {
    r.WriteFieldRow(0, QStringLiteral("Note"), QStringLiteral("one\ntwo\r\nthree\rfour\n\nsix"));
  });
  const qsizetype at = lines.indexOf(QStringLiteral("one"));
  ASSERT_GE(at, 0) << lines.join(u'|').toStdString();
  EXPECT_EQ(lines.mid(at, 6), (QStringList{"one", "two", "three", "four", "", "six"}));
}

// The folders above the file do not exist, and Open must fail and not make them. Close has to fail
// as well, so a caller that looks only at the last status still learns of it.
TEST_F(ReportWriterTest, FileThatCannotBeCreatedIsReported) {
  ReportWriter report(db_, QStringLiteral("Hill Farm"), options_);
  const ReportFileStatus status = report.Open(TestHome() + QStringLiteral("/missing/folder/r.htm"));
  EXPECT_FALSE(status.ok);
  EXPECT_TRUE(status.message.contains(QStringLiteral("could not be created"))) << status.message.toStdString();
  EXPECT_FALSE(report.Close().ok);
}

// A prefix with a key other than 0 gives either an anchor, such as CON.7, or a link, such as
// #SPE.3, which jumps to the anchor of that name. Labels and values are escaped, and a label that
// is not empty gets a colon.
TEST_F(ReportWriterTest, FieldRowsMakeAnchorsLinksAndSubHeadings) {
  // Builds the expected lines around value. Pieces of one tag are lines of their own and are
  // compared with their spaces: the style piece ends with a space in the label cell and starts
  // with one in the value cell.
  const auto row = [&](const QString& label, const QStringList& value, bool large = false) {
    QStringList lines = {"<tr>", "<td valign=top style='width:120pt'><p class=NC "};
    if (large) lines += "style='font-size:12.0pt' ";
    lines += {"align=right>", "<b>", label, "</b>", "</p></td>", "<td valign=top style='width:380pt'><p class=NC"};
    if (large) lines += " style='font-size:12.0pt'";
    lines += ">";
    lines += value;
    lines += "</p></td></tr>";
    return lines;
  };
  struct Case {
    std::function<void(ReportWriter&)> write;
    QStringList expected;
  };
  // The first case sets the three flags and gets large type, the anchor and the number in
  // brackets; the second leaves them out and gets a plain link. The last case shows that label
  // number 0 alone makes no sub-heading: with a label text the value stays plain.
  const Case cases[] = {
      {[](ReportWriter& r) { r.WriteFieldRow(10306, QStringLiteral("Name"), QStringLiteral("Bess"), u"CON", 7, true, true, true); },
       row("Name:", {"<a name=\"CON.7\">", "Bess [7]", "</a>"}, true)},
      {[](ReportWriter& r) { r.WriteFieldRow(10321, QStringLiteral("Specie"), QStringLiteral("Goat"), u"SPE", 3); },
       row("Specie:", {"<a href=\"#SPE.3\">", "Goat", "</a>"})},
      // Key 0 or no prefix: neither anchor nor link.
      {[](ReportWriter& r) { r.WriteFieldRow(10321, QStringLiteral("Specie"), QStringLiteral("Goat"), u"SPE", 0); },
       row("Specie:", {"Goat"})},
      {[](ReportWriter& r) { r.WriteFieldRow(10321, QStringLiteral("Specie"), QStringLiteral("Goat"), u"", 3); },
       row("Specie:", {"Goat"})},
      // An empty label shows "&nbsp"; with no label number it is a bold sub-heading.
      {[](ReportWriter& r) { r.WriteFieldRow(0, QString(), QStringLiteral("Contact 1")); },
       row("&nbsp", {"<b>", "Contact 1", "</b>"})},
      {[](ReportWriter& r) { r.WriteFieldRow(0, QStringLiteral("Tag <b>"), QStringLiteral("a&b")); },
       row("Tag &lt;b&gt;:", {"a&amp;b"})},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.expected);
}

// The name ends in the characters that close an HTML comment. The headings repeat it in a comment
// line, where it would end the comment early if it were not escaped.
TEST_F(ReportWriterTest, HeadingsAndDividersShowNamesAsText) {
  auto animal = std::make_unique<AnimalRecord>();
  animal->AFID_ANI = 12;
  CopyToField(animal->NAME, u"Bess -->");
  // With false the visible heading leaves the record number out, while the comment line still
  // carries [12]. The anchor ANI.12 has the form that the links from BuildSharedEventLinks point
  // to.
  EXPECT_EQ(Written([&](ReportWriter& r) { r.WriteAnimalHeading(*animal, false); }),
            (QStringList{"<!-- Bess --&gt; [12] -->",
                         "<div style='border-top:solid windowtext 3pt;border-bottom:solid windowtext 3pt'>", "<p>",
                         "<h2 align=center>", "<a name=\"ANI.12\">", "Bess --&gt;", "</a>", "</h2>", "</p>", "</div>",
                         "&nbsp;"}));
  EXPECT_EQ(Written([&](ReportWriter& r) { r.WriteAnimalSubHeading(AnimalSubHeading::Financial, *animal, false); }),
            (QStringList{"<!-- Financial Records for Bess --&gt; [12] -->",
                         "<div style='border-top:solid windowtext 1.5pt'>", "<p>", "<h4 align=center>",
                         "Financial Records for Bess --&gt;", "</h4>", "</p>", "</div>"}));
  EXPECT_EQ(Written([&](ReportWriter& r) { r.WriteListSectionHeading(kTextContacts); }),
            (QStringList{"<!-- Contacts -->",
                         "<div style='border-top:solid windowtext 3pt;border-bottom:solid windowtext 3pt'>", "<p>",
                         "<h1 align=center>Contacts</h1></p>", "</div>", "&nbsp;"}));
}

// An Arabic name with its number: the name is isolated, so a browser draws it whole and
// the record number after it, not before.
TEST_F(ReportWriterTest, ARightToLeftNameKeepsItsNumberAfterIt) {
  auto animal = std::make_unique<AnimalRecord>();
  animal->AFID_ANI = 6;
  // Digits and brackets have no strong direction and are placed by the text around them, so
  // without the bdi element the name could mix with the [6] after it. The Latin names in the other
  // tests are written without bdi.
  CopyToField(animal->NAME, u"\u0628\u0642\u0631\u0629 \u0661\u0662 (\u0623)");
  const QStringList lines = Written([&](ReportWriter& r) { r.WriteAnimalSubHeading(AnimalSubHeading::Events, *animal, true); });
  EXPECT_TRUE(lines.contains(QString::fromUtf16(u"Events for <bdi>\u0628\u0642\u0631\u0629 \u0661\u0662 (\u0623)</bdi> [6]")))
      << lines.join(u'\n').toStdString();
}

// Links three contact keys to one goat, though no contact 999 is added. Contacts that get a row
// are marked as used in the cache, and the one that is not linked must stay unmarked. The label
// stands in the first row only.
TEST_F(ReportWriterTest, ContactRowsSkipMissingContactsAndMarkTheOthers) {
  const RecordId species = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId goat = AddAnimal(db_, species, u"Bess");
  const auto contact = [&](const char16_t* name) {
    return Add<ContactRecord>(kTableContacts, [&](ContactRecord& c) { CopyToField(c.NAME, name); });
  };
  const RecordId ann = contact(u"Ann <Smith>");
  const RecordId bob = contact(u"Bob");
  const RecordId other = contact(u"Not linked");
  ASSERT_TRUE(WriteContactLinks(db_, {ann, 999, bob}, goat, kLinkAnimal, kContactOwner));
  options_.Rin = 0;
  const QStringList lines = Written([&](ReportWriter& r) {
    // The caches are loaded before the rows are written, as the marks checked below are kept in
    // them.
    ASSERT_EQ(r.caches().Load(r.failures(), db_, false), 1);
    r.WriteContactLinkRows(goat, kLinkAnimal, kContactOwner, 10716, QStringLiteral("Owner"), true, true);
    EXPECT_TRUE(r.caches()[ReportCacheKind::Contacts].IsUsed(ann));
    EXPECT_TRUE(r.caches()[ReportCacheKind::Contacts].IsUsed(bob));
    EXPECT_FALSE(r.caches()[ReportCacheKind::Contacts].IsUsed(other));
  });
  const QString text = lines.join(u'\n');
  EXPECT_TRUE(text.contains(QStringLiteral("Owner:\n</b>"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("<a href=\"#CON.%1\">\nAnn &lt;Smith&gt; [%1]\n</a>").arg(ann)));
  EXPECT_TRUE(text.contains(QStringLiteral("&nbsp\n</b>"))) << "the second owner's label";
  EXPECT_TRUE(text.contains(QStringLiteral("Bob [%1]").arg(bob)));
  EXPECT_EQ(lines.count(QStringLiteral("<tr>")), 2) << "the missing contact 999 gets no row";
}

// The capacity bounds the finished text. At 30 the first name takes 9 characters once escaped;
// separator and long name would make it 9 + 5 + 50 = 64, so that item is dropped whole. Building
// goes on, and C fits with 9 + 5 + 1 = 15.
TEST_F(ReportWriterTest, LinkListsDropWhatOverflowsAndKeepShorterOnes) {
  const RecordId species = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId goat = AddAnimal(db_, species, u"Bess");
  const auto category = [&](const char16_t* name) {
    const RecordId key = Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, name); });
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = key;
      x.AFID_ANI = goat;
    });
    return key;
  };
  const RecordId a = category(u"A & B");
  const RecordId longName = category(u"Bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
  const RecordId c = category(u"C");
  Written([&](ReportWriter& r) {
    EXPECT_EQ(r.BuildCategoryLinks(goat, 1001, false), QStringLiteral("A &amp; B<br/>%1<br/>C").arg(
                                                               QString(50, u'B').replace(1, 49, QString(49, u'b'))));
    // Room for the first and the last only: the long one is left out, "C" still fits.
    EXPECT_EQ(r.BuildCategoryLinks(goat, 30, false), QStringLiteral("A &amp; B<br/>C"));
    ASSERT_EQ(r.caches().Load(r.failures(), db_, false), 1);
    // arg fills the lowest marker that is left, so the calls must follow the order of the markers:
    // first key, long name's key, long name, last key. Building with links also marks the
    // categories in the cache, as checked below for the long one.
    EXPECT_EQ(r.BuildCategoryLinks(goat, 1001, true),
              QStringLiteral("<a href=\"#CAT.%1\">A &amp; B</a><br/><a href=\"#CAT.%2\">%3</a><br/><a href=\"#CAT.%4\">C</a>")
                  .arg(a)
                  .arg(longName)
                  .arg(QString(50, u'B').replace(1, 49, QString(49, u'b')))
                  .arg(c));
    EXPECT_TRUE(r.caches()[ReportCacheKind::Categories].IsUsed(longName));
  });
}

// An item is taken while the list with it still fits the capacity (a terminator
// included); its separator counts once.
TEST_F(ReportWriterTest, LinkListsTakeAnItemWhileItFits) {
  const RecordId species = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId goat = AddAnimal(db_, species, u"Bess");
  for (const char16_t* name : {u"AAAA", u"BBBBBBBBBB"}) {
    const RecordId key = Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, name); });
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = key;
      x.AFID_ANI = goat;
    });
  }
  // The capacities stand on either side of a limit: 20 just holds both items and 19 is one short,
  // 5 just holds AAAA with its terminator and 4 is one short. When no item fits, the result is
  // empty and not a cut name.
  struct Case {
    int capacity;
    const char* expected;
  };
  // "AAAA" (4), then "<br/>" (5) and "BBBBBBBBBB" (10): 19 characters and a terminator.
  for (const Case& c : {Case{20, "AAAA<br/>BBBBBBBBBB"}, Case{19, "AAAA"}, Case{5, "AAAA"}, Case{4, ""}}) {
    Written([&](ReportWriter& r) {
      EXPECT_EQ(r.BuildCategoryLinks(goat, c.capacity, false), QString::fromLatin1(c.expected)) << c.capacity;
    });
  }
}

// The link lists order names as the program's lists do: by the collation, whatever the
// case of the first letter.
TEST_F(ReportWriterTest, LinkListsOrderNamesAsTheListsDo) {
  const RecordId species = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId goat = AddAnimal(db_, species, u"Bess");
  // By character code the capitals would come first: Beef, Zulu, alpha, beta. The collation puts
  // alpha first, and Beef before beta because its third letter, e, sorts ahead of t.
  for (const char16_t* name : {u"Beef", u"Zulu", u"alpha", u"beta"}) {
    const RecordId key = Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, name); });
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = key;
      x.AFID_ANI = goat;
    });
  }
  const RecordId event = AddEvent(db_);
  LinkEvent(db_, event, goat);
  // Holds the keys in the order of adding: 0 is Zed, 1 is amy, 2 is Bob, 3 is bob. The expected
  // links therefore take them as 1, 2, 3, 0.
  std::vector<RecordId> others;
  for (const char16_t* name : {u"Zed", u"amy", u"Bob", u"bob"}) {
    others.push_back(AddAnimal(db_, species, name));
    LinkEvent(db_, event, others.back());
  }
  Written([&](ReportWriter& r) {
    EXPECT_EQ(r.BuildCategoryLinks(goat, 1001, false), QStringLiteral("alpha<br/>Beef<br/>beta<br/>Zulu"));
    // Names that differ only in case stay in the order of their keys.
    EXPECT_EQ(r.BuildSharedEventLinks(event, goat, 1001, true),
              QStringLiteral("<a href=\"#ANI.%1\">amy [%1]</a><br/><a href=\"#ANI.%2\">Bob [%2]</a><br/>"
                             "<a href=\"#ANI.%3\">bob [%3]</a><br/><a href=\"#ANI.%4\">Zed [%4]</a>")
                  .arg(others[1])
                  .arg(others[2])
                  .arg(others[3])
                  .arg(others[0]));
  });
}

// The animal given as the second argument is left out of its own list, and the others come by
// name, not in the order they were linked. The last argument adds the record number to the text;
// the link holds the key either way.
TEST_F(ReportWriterTest, SharedEventLinksListTheOtherAnimalsByName) {
  const RecordId species = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId bess = AddAnimal(db_, species, u"Bess");
  const RecordId zed = AddAnimal(db_, species, u"Zed");
  const RecordId amy = AddAnimal(db_, species, u"Amy");
  const RecordId event = AddEvent(db_);
  for (RecordId animal : {bess, zed, amy}) LinkEvent(db_, event, animal);
  Written([&](ReportWriter& r) {
    EXPECT_EQ(r.BuildSharedEventLinks(event, bess, 1001, true),
              QStringLiteral("<a href=\"#ANI.%1\">Amy [%1]</a><br/><a href=\"#ANI.%2\">Zed [%2]</a>").arg(amy).arg(zed));
    EXPECT_EQ(r.BuildSharedEventLinks(event, zed, 1001, false),
              QStringLiteral("<a href=\"#ANI.%1\">Amy</a><br/><a href=\"#ANI.%2\">Bess</a>").arg(amy).arg(bess));
  });
}

}  // namespace
