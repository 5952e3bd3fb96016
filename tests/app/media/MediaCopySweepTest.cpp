// Deletes of records with media killed after their rows were committed and before their
// copies went (SIGKILL at each copy's deletion), then the next open's sweep: the copies
// no row names go, every copy a row names and the user's own files stay.
#include "MediaFarmFixture.h"

#include "db/animals/AnimalWrites.h"
#include "media/MediaCopySweep.h"
#include "media/StagedMediaCopy.h"
#include "support/ScratchLeftovers.h"
#include "support/StopAtFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <vector>

namespace {

class MediaCopySweepTest : public MediaFarmTest {
 protected:
  void SetUp() override {
    if (!IsStoppedCopy()) return MediaFarmTest::SetUp();
    // The copy works on the farm of the test that started it.
    path_ = (WorkingHome() + QStringLiteral("/Acrefield Manager/Databases/Home.db")).toStdU16String();
    ASSERT_EQ(fnODBCGetHandle(&db_, 0), 1);
    Open();
  }

  QString MediaFolder() const { return app_ + QStringLiteral("Media/") + farm_; }
  QStringList MediaFiles() const {
    QStringList files;
    QDirIterator it(MediaFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(MediaFolder()).relativeFilePath(it.next());
    files.sort();
    return files;
  }
  QString CopyOf(int32_t key) {
    auto row = std::make_unique<MediaObjectRecord>();
    MediaObjectRecord* slot = row.get();
    EXPECT_EQ(ReadMediaObject(db_, key, &slot), 1);
    return MediaItemCopyPath(farm_, *row);
  }
};

TEST_F(MediaCopySweepTest, CopiesADeleteKilledAfterItsCommitLeftGoAtTheNextOpen) {
  const QString farm = QStringLiteral("Home");
  if (IsStoppedCopy()) {
    if (ChildRole() == QStringLiteral("animal")) {
      (void)DeleteAnimalCascade(db_, 7, [&](const MediaObjectRecord& item) { return MediaItemCopyPath(farm, item); });
    } else {
      auto row = std::make_unique<MediaObjectRecord>();
      MediaObjectRecord* slot = row.get();
      if (ReadMediaObject(db_, ChildRole().toInt(), &slot) == 1) DeleteMediaItem(db_, farm, *row);
    }
    return;
  }
  const auto user = [&](const QString& name) {
    QDir().mkpath(QFileInfo(MediaFolder() + u'/' + name).absolutePath());
    QFile file(MediaFolder() + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own");
  };
  for (int kill = 0; kill < 4; ++kill) {
    SCOPED_TRACE(kill);
    QDir(MediaFolder()).removeRecursively();
    Exec("DELETE FROM dbObjects");
    owner_.ownerKey = 7;
    const int32_t first = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
    const int32_t second = AddPicture(QStringLiteral("bella"), Qt::red, false);
    const int32_t third = AddPicture(QStringLiteral("clover"), Qt::green, false);
    owner_.ownerKey = 8;
    const int32_t kept = AddPicture(QStringLiteral("ram"), Qt::blue, true);
    const int32_t single = AddPicture(QStringLiteral("lamb"), Qt::white, false);
    // Files of the user's that only look like copies, or lie where copies never do.
    for (const char* name : {"notes.pdf", "0000001.BMP", "00000001.BMP.txt", "old/00000099.BMP", "a00000099.BMP"})
      user(QString::fromLatin1(name));
    const QString keptCopy = QFileInfo(CopyOf(kept)).fileName();
    const QStringList gone = kill < 3 ? QStringList{CopyOf(first), CopyOf(second), CopyOf(third)}
                                      : QStringList{CopyOf(single)};
    // Killed before the deletion of the first, second or third copy of the animal's, or
    // of the one item's.
    const QString at = QFileInfo(gone[kill < 3 ? kill : 0]).canonicalFilePath();
    ASSERT_TRUE(KillCopyAt(at, kill < 3 ? QStringLiteral("animal") : QString::number(single)));
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM dbObjects"), QStringList{kill < 3 ? "2" : "4"});

    EXPECT_EQ(RemoveUnnamedMediaCopies(db_, farm_), kill < 3 ? 3 - kill : 1);
    for (const QString& copy : gone) EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    QStringList expected{keptCopy, QStringLiteral("notes.pdf"), QStringLiteral("0000001.BMP"),
                         QStringLiteral("00000001.BMP.txt"), QStringLiteral("old/00000099.BMP"),
                         QStringLiteral("a00000099.BMP")};
    // The copies of the rows that were not deleted.
    for (const int32_t key : kill < 3 ? std::vector<int32_t>{single} : std::vector<int32_t>{first, second, third})
      expected << QFileInfo(CopyOf(key)).fileName();
    expected.sort();
    EXPECT_EQ(MediaFiles(), expected);
  }
}

// The sweep names each row's copy as the program does when it shows the item: whatever
// the stored original's blanks, tabs, case or odd characters, no copy a row names goes,
// also where two rows hold one original; a copy no row names still goes.
TEST_F(MediaCopySweepTest, TheSweepKeepsTheCopyOfEveryRowAsTheProgramShowsIt) {
  if (IsStoppedCopy()) return;
  const struct {
    int32_t key;
    const char* original;
  } rows[] = {
      {11, "/photos/ewe.jpg "},        {12, "/photos/ewe.jpg\t"},     {13, "  /photos/ram.PNG  "},
      {14, "/photos/notes.pdf "},      {15, "/photos/Notes.PDF\t "},  {16, "/photos/a b.c d.jpg  "},
      {17, "/photos/\xc3\xa9t\xc3\xa9 (1).Jpeg \t "},                {18, "/photos/no extension "},
      {19, "/photos/report.Doc"},      {20, "/photos/x.tar.gz  "},    {21, "/photos/ewe.jpg "},
  };
  QDir(MediaFolder()).removeRecursively();
  Exec("DELETE FROM dbObjects");
  for (const auto& row : rows) {
    const QByteArray original = QByteArray(row.original).replace('\'', "''");
    Exec(QStringLiteral("INSERT INTO dbObjects (AFID_OBJ, AFID_XXX, TARGET, MODIFIED, ORIGINAL) "
                        "VALUES (%1, 7, 1, 0, '%2')")
             .arg(row.key)
             .arg(QString::fromUtf8(original))
             .toUtf8()
             .constData());
  }
  // The copies where the program looks for them when it shows the owner's items.
  QStringList shown;
  ASSERT_TRUE(QDir().mkpath(MediaFolder()));
  ASSERT_EQ(ForEachMediaItem(nullptr, db_, 7, kMediaOwnerAnimal,
                             [&](const MediaItem& item) {
                               const QString copy = MediaItemCopyPath(farm_, item.row);
                               QFile file(copy);
                               if (!copy.isEmpty() && file.open(QIODevice::WriteOnly)) file.write("copy");
                               shown << QFileInfo(copy).fileName();
                             }),
            1);
  ASSERT_EQ(int(shown.size()), int(std::size(rows)));
  ASSERT_FALSE(shown.contains(QString()));
  QFile unnamed(MediaFolder() + QStringLiteral("/00000099.BMP"));
  ASSERT_TRUE(unnamed.open(QIODevice::WriteOnly));
  unnamed.close();

  EXPECT_EQ(RemoveUnnamedMediaCopies(db_, farm_), 1);
  shown.removeDuplicates();
  shown.sort();
  EXPECT_EQ(MediaFiles(), shown);
}

// The copies a save staged beside the ones they replace and that its kill left: the open
// puts in place one whose row is stored as it was staged for, even one just written; one
// staged for a row never written stays while a save may still be using it and goes once
// abandoned; a link, a folder or a name the program never gives stays.
TEST_F(MediaCopySweepTest, TheOpenSettlesStagedCopiesByTheirRows) {
  if (IsStoppedCopy()) return;
  QDir(MediaFolder()).removeRecursively();
  Exec("DELETE FROM dbObjects");
  const int32_t key = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const QString copy = CopyOf(key);
  const QString name = QFileInfo(copy).fileName();
  auto row = std::make_unique<MediaObjectRecord>();
  MediaObjectRecord* slot = row.get();
  ASSERT_EQ(ReadMediaObject(db_, key, &slot), 1);
  const QByteArray saved = MediaRowToken(*row);
  CopyToField(row->ORIGINAL, TestHome() + QStringLiteral("/never-written.png"));
  const QByteArray unsaved = MediaRowToken(*row);
  ASSERT_NE(saved, unsaved);
  const auto staged = [&](const QByteArray& token, char random) {
    return QStringLiteral(".copy-") + QString::fromLatin1(token) + u'-' + QString(16, QChar(random)) + u'-' + name;
  };
  const auto write = [&](const QString& file, const QByteArray& content) {
    QFile out(MediaFolder() + u'/' + file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
  };
  const QString elsewhere = TestHome() + QStringLiteral("/elsewhere.BMP");
  write(staged(unsaved, 'a'), "staged for a row never written");
  write(staged(unsaved, 'b'), "abandoned, for a row never written");
  ASSERT_TRUE(MakeAbandoned(MediaFolder() + u'/' + staged(unsaved, 'b')));
  QFile outside(elsewhere);
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("elsewhere");
  outside.close();
  ASSERT_TRUE(QFile::link(elsewhere, MediaFolder() + u'/' + staged(saved, 'c')));
  ASSERT_TRUE(QDir().mkpath(MediaFolder() + u'/' + staged(saved, 'd')));
  write(QStringLiteral(".copy-") + QString::fromLatin1(saved) + QStringLiteral("-0000000000000000-daisy.BMP"), "no copy's name");
  const QString noRow = QStringLiteral(".copy-") + QString::fromLatin1(saved) + QStringLiteral("-eeeeeeeeeeeeeeee-00000077.BMP");
  write(noRow, "for a row never written");
  write(staged(saved, 'f'), "the new copy");

  RemoveUnnamedMediaCopies(db_, farm_);
  QFile placed(copy);
  ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
  EXPECT_EQ(placed.readAll(), QByteArray("the new copy"));
  QStringList left{name, staged(unsaved, 'a'), staged(saved, 'c'), staged(saved, 'd'), noRow,
                   QStringLiteral(".copy-") + QString::fromLatin1(saved) + QStringLiteral("-0000000000000000-daisy.BMP")};
  left.sort();
  EXPECT_EQ(QDir(MediaFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name),
            left);
  EXPECT_TRUE(QFileInfo(elsewhere).isFile());
}

// A copy staged for a row is the row's while the row names the file it was made of: one
// staged under the token the program before gave, and one whose row's comment and date
// were saved again since (a save whose copy could not be put in place, edited again
// before the next open), are put in place. One the open cannot put in place (here a
// folder holds the copy's name) stays, however old, for a later open, and is never swept
// as abandoned.
TEST_F(MediaCopySweepTest, ACopyStagedForTheRowIsPlacedWhileTheRowNamesItsFile) {
  if (IsStoppedCopy()) return;
  const struct {
    const char* name;
    bool earlierToken;
    bool savedAgain;
    bool nameHeld;
  } cases[] = {{"under the earlier token", true, false, false},
               {"row saved again since", false, true, false},
               {"its name held by a folder at first", false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(MediaFolder()).removeRecursively();
    Exec("DELETE FROM dbObjects");
    const int32_t key = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
    const QString copy = CopyOf(key);
    auto row = std::make_unique<MediaObjectRecord>();
    MediaObjectRecord* slot = row.get();
    ASSERT_EQ(ReadMediaObject(db_, key, &slot), 1);
    const QByteArray token = c.earlierToken ? EarlierMediaRowToken(*row) : MediaRowToken(*row);
    const QString staged = MediaFolder() + QStringLiteral("/.copy-") + QString::fromLatin1(token) + u'-' +
                           QString(16, u'b') + u'-' + QFileInfo(copy).fileName();
    const auto content = [](const QString& path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    QFile out(staged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("the new copy");
    out.close();
    ASSERT_TRUE(MakeAbandoned(staged));
    if (c.savedAgain)
      Exec(QStringLiteral("UPDATE dbObjects SET COMMENT = 'edited since', TIMESTAMP = '20991231235959' WHERE "
                          "AFID_OBJ = %1")
               .arg(key)
               .toUtf8()
               .constData());
    if (c.nameHeld) {
      ASSERT_TRUE(QFile::remove(copy));
      ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/in the way")));
      RemoveUnnamedMediaCopies(db_, farm_);
      EXPECT_EQ(content(staged), "the new copy");
      ASSERT_TRUE(QDir(copy).removeRecursively());
    }

    RemoveUnnamedMediaCopies(db_, farm_);
    EXPECT_EQ(content(copy), "the new copy");
    EXPECT_FALSE(QFileInfo::exists(staged));
  }
}

}  // namespace
