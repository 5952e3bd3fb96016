#include "db/AppFolderFarm.h"

#include "core/files/FolderEntries.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/SwapRecord.h"

#include <QJsonObject>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace {

// The farm's media hold, beside the usual pictures, names that are not UTF-8: a picture
// and a folder.
class SwapRecordMediaTest : public AppFolderFarmTest {
 protected:
  // A file name that is not UTF-8: the system names files by bytes, and a farm's folder
  // may hold such a name, written by another program or copied from another system.
  static inline const QByteArray kNotUtf8 = QByteArrayLiteral("pic\xff.jpg");

  static void WriteBytes(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
  }

  static QByteArray ReadBytes(const QByteArray& path) {
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    char block[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, block, sizeof block)) > 0;) content.append(block, n);
    if (fd >= 0) ::close(fd);
    return content;
  }

  // Gives `to` the times of `from`.
  static void CopyTimes(const QByteArray& from, const QByteArray& to) {
    struct stat info {};
    ASSERT_EQ(::lstat(from.constData(), &info), 0);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
  }

  // Waits until the clock the system stamps files with has passed the last change of
  // `path`: a change made then shows in the time of the entry's change even where the
  // system stamps files by coarse ticks.
  static void WaitForTheFileClockToPass(const QByteArray& path) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.constData(), &info), 0);
    const auto before = [&](const timespec& now) {
      return now.tv_sec < info.st_ctim.tv_sec || (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec <= info.st_ctim.tv_nsec);
    };
    timespec now {};
    do {
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (before(now));
  }

  // Copies the folder `from` to `to` (which must not exist), each entry by the bytes of its
  // name; with `sameTimes`, every entry keeps its times, as a copy that keeps them does.
  static void CopyFolder(const QByteArray& from, const QByteArray& to, bool sameTimes) {
    ASSERT_EQ(::mkdir(to.constData(), 0755), 0);
    // Opened by the bytes of its path: a name that is not UTF-8 does not survive a QString.
    const FolderFd folder(::open(from.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    ASSERT_TRUE(folder.valid()) << from.constData();
    for (const QByteArray& name : EntryNamesAt(folder.get())) {
      const QByteArray source = from + '/' + name;
      const QByteArray target = to + '/' + name;
      struct stat info {};
      ASSERT_EQ(::lstat(source.constData(), &info), 0);
      if (S_ISDIR(info.st_mode)) {
        CopyFolder(source, target, sameTimes);
      } else {
        WriteBytes(target, ReadBytes(source));
      }
      if (sameTimes) CopyTimes(source, target);
    }
    if (sameTimes) CopyTimes(from, to);
  }

  void SetUp() override {
    AppFolderFarmTest::SetUp();
    media_ = QFile::encodeName(FarmMediaFolder(QStringLiteral("Hill")));
    WriteBytes(media_ + '/' + kNotUtf8, QByteArray(3000, 'a'));
    ASSERT_EQ(::mkdir((media_ + "/notes/\xfe").constData(), 0755), 0);
    WriteBytes(media_ + "/notes/\xfe/deep.jpg", QByteArray(700, 'b'));
  }

  // The record a restore takes of the farm's files as they are now.
  SwapRecord Take() const {
    const QString database = FarmDatabasePath(QStringLiteral("Hill"));
    struct stat staged {};
    EXPECT_EQ(::stat(QFile::encodeName(database).constData(), &staged), 0);
    return SwapRecord::Take(database, QFile::decodeName(media_), staged, QStringLiteral("none"));
  }

  QByteArray media_;
};

// What a start finds where the restore recorded the farm's media, and whether it is the
// farm's media as recorded. Names that are not UTF-8 count as any other, and the bytes
// the record holds decide over names, sizes and times.
TEST_F(SwapRecordMediaTest, TheMediaAreTheRecordedOnesOnlyWhileTheyHoldTheRecordedBytes) {
  const QByteArray copy = QFile::encodeName(app_) + "Media/copy";
  struct Case {
    const char* what;
    std::function<QByteArray(const QByteArray& media)> change;  // answers where to look
    bool farmMedia;
  };
  const std::vector<Case> cases = {
      {"untouched", [](const QByteArray& media) { return media; }, true},
      {"copied with new times and inode numbers",
       [&](const QByteArray& media) {
         CopyFolder(media, copy, false);
         return copy;
       },
       true},
      {"a picture of a name that is not UTF-8 changed",
       [](const QByteArray& media) {
         WriteBytes(media + '/' + kNotUtf8, QByteArray(3000, 'z'));
         return media;
       },
       false},
      {"a picture of a name that is not UTF-8 made a folder",
       [](const QByteArray& media) {
         const QByteArray picture = media + '/' + kNotUtf8;
         EXPECT_EQ(::unlink(picture.constData()), 0);
         EXPECT_EQ(::mkdir(picture.constData(), 0755), 0);
         return media;
       },
       false},
      {"a picture of a name that is not UTF-8 gone",
       [](const QByteArray& media) {
         EXPECT_EQ(::unlink((media + '/' + kNotUtf8).constData()), 0);
         return media;
       },
       false},
      {"a picture in a folder of a name that is not UTF-8 changed",
       [](const QByteArray& media) {
         WriteBytes(media + "/notes/\xfe/deep.jpg", QByteArray(700, 'c'));
         return media;
       },
       false},
      {"copied with the same names, sizes and times over other bytes",
       [&](const QByteArray& media) {
         CopyFolder(media, copy, true);
         const QByteArray picture = copy + "/1.jpg";
         WriteBytes(picture, QByteArray(40000, 'x'));
         CopyTimes(media + "/1.jpg", picture);
         CopyTimes(media, copy);
         return copy;
       },
       false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Each case from the media as recorded.
    const QString scratch = app_ + QStringLiteral("Media/was");
    ASSERT_EQ(::rename(media_.constData(), QFile::encodeName(scratch).constData()), 0);
    CopyFolder(QFile::encodeName(scratch), media_, true);
    const SwapRecord record = Take();
    const QByteArray where = each.change(media_);
    RecordedFiles files(record);
    EXPECT_EQ(files.IsFarmMedia(QFile::decodeName(where)), each.farmMedia);
    ASSERT_EQ(RemoveEntryBelow(QFile::decodeName(media_)), 0);
    ASSERT_EQ(RemoveEntryBelow(QFile::decodeName(copy)), 0);
    ASSERT_EQ(::rename(QFile::encodeName(scratch).constData(), media_.constData()), 0);
  }
}

// What the restore reads of the farm's files while it unpacks is what the record would
// read when taken, and only while nothing it was read from changed: a picture or the
// database rewritten in place to the same size with its times set back, a picture added
// or removed, after the read had ended, are read again.
TEST_F(SwapRecordMediaTest, TheContentReadAheadIsTakenOnlyWhileTheFilesAreAsRead) {
  const QString database = FarmDatabasePath(QStringLiteral("Hill"));
  const QByteArray databaseFile = QFile::encodeName(database);
  // Rewrites `path` in place with other bytes of its size, and gives it back its times
  // (kept meanwhile on a file outside the farm's folders).
  const QByteArray times = QFile::encodeName(app_) + "Temp/times";
  const auto rewrite = [&](const QByteArray& path) {
    QByteArray other = ReadBytes(path);
    for (char& b : other) b = char(~b);
    WriteBytes(times, {});
    CopyTimes(path, times);
    WaitForTheFileClockToPass(path);
    WriteBytes(path, other);
    CopyTimes(times, path);
    ASSERT_EQ(::unlink(times.constData()), 0);
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"untouched", [] {}},
      {"a picture rewritten with its size and times", [&] { rewrite(media_ + "/notes/\xfe/deep.jpg"); }},
      {"a picture added", [&] { WriteBytes(media_ + "/2.jpg", QByteArray(10, 'n')); }},
      {"a picture removed", [&] { ASSERT_EQ(::unlink((media_ + "/1_t.jpg").constData()), 0); }},
      {"the database rewritten with its size and times", [&] { rewrite(databaseFile); }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const QString scratch = app_ + QStringLiteral("Media/was");
    const QString databaseWas = database + QStringLiteral(".was");
    ASSERT_TRUE(QFile::copy(database, databaseWas));
    ASSERT_EQ(::rename(media_.constData(), QFile::encodeName(scratch).constData()), 0);
    CopyFolder(QFile::encodeName(scratch), media_, true);
    {
      FarmContentAhead ahead(database, QFile::decodeName(media_));
      // The read has ended, and holds what the files hold.
      const QString mediaRead = ahead.MediaContent(QFile::decodeName(media_));
      const QString databaseRead = ahead.DatabaseContent(database);
      const SwapRecord unchanged = Take();
      EXPECT_EQ(mediaRead, unchanged.farmMediaContent);
      EXPECT_EQ(databaseRead, unchanged.farmDatabaseContent);
      each.change();
      struct stat staged {};
      ASSERT_EQ(::stat(databaseFile.constData(), &staged), 0);
      const SwapRecord withRead = SwapRecord::Take(database, QFile::decodeName(media_), staged,
                                                   QStringLiteral("none"), &ahead);
      const SwapRecord read = Take();
      QJsonObject expected, taken;
      read.WriteTo(&expected);
      withRead.WriteTo(&taken);
      EXPECT_EQ(taken, expected);
    }
    ASSERT_EQ(RemoveEntryBelow(QFile::decodeName(media_)), 0);
    ASSERT_EQ(::rename(QFile::encodeName(scratch).constData(), media_.constData()), 0);
    ASSERT_TRUE(QFile::remove(database));
    ASSERT_TRUE(QFile::rename(databaseWas, database));
  }
}

// What a rename's or a delete's marker records of the database comes from the read begun
// while the user answered, only while the entry at the farm's name is the very file that
// was read, unchanged: a database rewritten in place with its size and times, another
// file renamed into its place, or a link to it there, are read again as a marker taken
// without the read would read them.
TEST_F(SwapRecordMediaTest, AMarkerTakesTheDatabaseReadAheadOnlyWhileItIsTheFileAsRead) {
  const QString database = FarmDatabasePath(QStringLiteral("Hill"));
  const QByteArray databaseFile = QFile::encodeName(database);
  const QByteArray kept = QFile::encodeName(app_) + "Temp/kept.db";
  const QByteArray times = QFile::encodeName(app_) + "Temp/times";
  const auto inverted = [&] {
    QByteArray other = ReadBytes(databaseFile);
    for (char& b : other) b = char(~b);
    return other;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool readAgain;
  };
  const std::vector<Case> cases = {
      {"untouched", [] {}, false},
      {"rewritten in place with its size and times",
       [&] {
         const QByteArray other = inverted();
         WriteBytes(times, {});
         CopyTimes(databaseFile, times);
         WaitForTheFileClockToPass(databaseFile);
         WriteBytes(databaseFile, other);
         CopyTimes(times, databaseFile);
       },
       true},
      {"another file renamed into its place",
       [&] {
         WriteBytes(times, inverted());
         CopyTimes(databaseFile, times);
         ASSERT_EQ(::rename(times.constData(), databaseFile.constData()), 0);
       },
       true},
      {"a link to it in its place",
       [&] {
         ASSERT_EQ(::rename(databaseFile.constData(), (databaseFile + ".read").constData()), 0);
         ASSERT_EQ(::symlink((databaseFile + ".read").constData(), databaseFile.constData()), 0);
       },
       true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    ASSERT_TRUE(QFile::copy(database, QFile::decodeName(kept)));
    {
      FarmContentAhead ahead(database, QString());
      struct stat read {};
      ASSERT_EQ(::lstat(databaseFile.constData(), &read), 0);
      const QString content = ahead.DatabaseContentOf(read);
      EXPECT_EQ(content, MarkedDatabase::Take(QStringLiteral("Hill")).content);
      each.change();
      struct stat now {};
      ASSERT_EQ(::lstat(databaseFile.constData(), &now), 0);
      EXPECT_EQ(ahead.DatabaseContentOf(now).isEmpty(), each.readAgain);
      QJsonObject expected, taken;
      MarkedDatabase::Take(QStringLiteral("Hill")).WriteTo(&expected);
      MarkedDatabase::Take(QStringLiteral("Hill"), &ahead).WriteTo(&taken);
      EXPECT_EQ(taken, expected);
      EXPECT_EQ(taken[QStringLiteral("databaseContent")].toString() == content, !each.readAgain);
    }
    ::unlink(databaseFile.constData());
    ::unlink((databaseFile + ".read").constData());
    ASSERT_EQ(::rename(kept.constData(), databaseFile.constData()), 0);
  }
}

}  // namespace
