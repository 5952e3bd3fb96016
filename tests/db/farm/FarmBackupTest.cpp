#include "db/AppFolderFarm.h"

#include "core/dates/Clock.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmLock.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/UserAccounts.h"
#include "core/texts/TextBuffer.h"
#include "support/FarmHeldElsewhere.h"
#include "support/ProcessLimits.h"
#include "support/FailingRenames.h"

#include "support/OtherUser.h"

#include "TWACMisc.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <zip.h>

namespace {

// The entries of an archive: name and comment.
std::vector<std::pair<QString, QString>> Entries(const QString& path) {
  std::vector<std::pair<QString, QString>> entries;
  int error = 0;
  zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_uint32_t length = 0;
    const char* comment = zip_file_get_comment(archive, zip_uint64_t(i), &length, 0);
    entries.emplace_back(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)),
                         comment ? QString::fromUtf8(comment, length) : QString());
  }
  zip_discard(archive);
  return entries;
}

// An archive of the given entries (name, content), written by libzip itself.
void WriteRawArchive(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_TRUE(archive);
  for (const auto& [name, content] : entries) {
    zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    ASSERT_GE(zip_file_add(archive, name.constData(), source, 0), 0) << name.constData();
  }
  ASSERT_EQ(zip_close(archive), 0);
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// Receives a job's messages, frees the status texts and can press Cancel at the first
// progress past 0.
class JobWindow : public QObject {
 public:
  bool cancelAtProgress = false;
  bool event(QEvent* event) override {
    if (event->type() != AppMessageEvent::Type()) return QObject::event(event);
    const auto* message = static_cast<AppMessageEvent*>(event);
    if (message->number() == kMsgWorkStatus) fnTWACMisc_Free(reinterpret_cast<void*>(message->lParam()));
    if (message->number() == kMsgWorkPercent && message->wParam() > 0 && cancelAtProgress) ProgressCancelled = 1;
    return true;
  }
};

// Runs `work` on a worker while this thread delivers the job's messages.
template <class Work>
void RunBeside(Work work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  worker.join();
  QCoreApplication::processEvents();
}

class FarmBackupTest : public AppFolderFarmTest {
 protected:
  void TearDown() override {
    ProgressCancelled = 0;
    SetClockForTests(std::nullopt);
  }
  QString Backup(const QString& farm, const QString& description) {
    JobProgress progress;
    QString path, error;
    EXPECT_EQ(BackupFarm(farm, description, progress, &path, &error), ArchiveResult::Ok) << error.toStdString();
    return path;
  }
  ArchiveResult Restore(const QString& farm, const QString& archive, QString* error = nullptr) {
    JobProgress progress;
    QString reason;
    return RestoreFarm(farm, archive, progress, error ? error : &reason);
  }
  // No scratch folder, marker or file set aside remains; the farm's lock file may.
  void ExpectNoScratchLeft() {
    EXPECT_TRUE(QDir(app_ + QStringLiteral("Temp")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QStringList databases = QDir(app_ + QStringLiteral("Databases")).entryList(QDir::Files | QDir::Hidden);
    databases.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".lock")); });
    EXPECT_EQ(databases, QStringList{QStringLiteral("Hill.db")});
    EXPECT_TRUE(QDir(app_ + QStringLiteral("Media")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(QStringLiteral(".replaced"))
                    .isEmpty());
    EXPECT_TRUE(QDir(app_ + QStringLiteral("Backups")).entryList(QDir::Files | QDir::Hidden)
                    .filter(QRegularExpression(QStringLiteral("\\.bdb\\.")))
                    .isEmpty());
  }
};

// A backup whose archive cannot take its name (here on a disk that fails the rename, as
// one pulled out does) says the system's reason, names the archive and what to do, and
// leaves nothing behind.
TEST_F(FarmBackupTest, ABackupWhoseArchiveCannotTakeItsNameSaysWhy) {
  if (!InCopyFailingRenamesOnto(QStringLiteral("Hill_20210305_140709.bdb"))) return;
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  const auto before = AllFiles();
  JobProgress progress;
  QString path, error;
  EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error), ArchiveResult::Failed);
  EXPECT_EQ(error, app_ + QStringLiteral("Backups/Hill_20210305_140709.bdb: the backup was written but could not "
                                         "take its name (Input/output error), and is not kept. Check that the disk "
                                         "of the backups folder is attached and may be written, then make the "
                                         "backup again."));
  EXPECT_EQ(AllFiles(), before);
  ExpectNoScratchLeft();
}

TEST_F(FarmBackupTest, RoundTripGivesTheSameRowsAndFiles) {
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  const QString database = FarmDatabasePath(QStringLiteral("Hill"));
  const QStringList rows = Rows(database);
  ASSERT_EQ(rows.filter(QStringLiteral("dbAnimals|")).size(), 3);
  auto media = Files(app_ + QStringLiteral("Media/Hill"));

  const QString archive = Backup(QStringLiteral("Hill"), QStringLiteral("Before shearing"));
  EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("Hill_20210305_140709.bdb"));
  // The database first with the description, the media by their paths, no Thumbs.db.
  const std::vector<std::pair<QString, QString>> expected = {{QStringLiteral("Hill.db"), QStringLiteral("Before shearing")},
                                                              {QStringLiteral("1.jpg"), QString()},
                                                              {QStringLiteral("1_t.jpg"), QString()},
                                                              {QStringLiteral("notes/old.pdf"), QString()}};
  EXPECT_EQ(Entries(archive), expected);

  // The farm changes after the backup: other rows, a media file gone, another added.
  ASSERT_TRUE(QFile::remove(database));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
  ASSERT_TRUE(QFile::remove(app_ + QStringLiteral("Media/Hill/1.jpg")));
  WriteMedia(QStringLiteral("Hill/new.jpg"), 100, 9);

  // A name that differs only in case restores the farm under its own spelling.
  ASSERT_EQ(Restore(QStringLiteral("HILL"), archive), ArchiveResult::Ok);
  EXPECT_FALSE(QDir(app_ + QStringLiteral("Databases")).entryList().contains(QStringLiteral("HILL.db")));
  EXPECT_EQ(Rows(database), rows);
  media.erase(QStringLiteral("Thumbs.db"));
  EXPECT_EQ(Files(app_ + QStringLiteral("Media/Hill")), media);
  ExpectNoScratchLeft();
}

TEST_F(FarmBackupTest, FilesOfOneNameInDifferentFoldersStayApart) {
  WriteMedia(QStringLiteral("Hill/a.jpg"), 2000, 11);
  WriteMedia(QStringLiteral("Hill/thumbs/a.jpg"), 300, 12);
  WriteMedia(QStringLiteral("Hill/thumbs/deeper/a.jpg"), 40, 13);
  auto media = Files(app_ + QStringLiteral("Media/Hill"));
  media.erase(QStringLiteral("Thumbs.db"));
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  QDir(app_ + QStringLiteral("Media/Hill")).removeRecursively();
  ASSERT_EQ(Restore(QStringLiteral("Hill"), archive), ArchiveResult::Ok);
  EXPECT_EQ(Files(app_ + QStringLiteral("Media/Hill")), media);
}

TEST_F(FarmBackupTest, AnArchiveOfFlatNamesStillRestores) {
  const QByteArray database = FileBytes(FarmDatabasePath(QStringLiteral("Hill")));
  const QStringList rows = Rows(FarmDatabasePath(QStringLiteral("Hill")));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Other"), 0));
  ASSERT_TRUE(QFile::remove(FarmDatabasePath(QStringLiteral("Hill"))));
  ASSERT_TRUE(QFile::rename(FarmDatabasePath(QStringLiteral("Other")), FarmDatabasePath(QStringLiteral("Hill"))));
  const QString archive = app_ + QStringLiteral("Backups/Hill_20200101_000000.bdb");
  WriteRawArchive(archive, {{"Hill.db", database}, {"1.jpg", "one"}, {"old.pdf", "two"}});
  QDir(app_ + QStringLiteral("Media/Hill")).removeRecursively();
  ASSERT_EQ(Restore(QStringLiteral("Hill"), archive), ArchiveResult::Ok);
  EXPECT_EQ(FileBytes(app_ + QStringLiteral("Media/Hill/1.jpg")), QByteArray("one"));
  EXPECT_EQ(FileBytes(app_ + QStringLiteral("Media/Hill/old.pdf")), QByteArray("two"));
  EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Hill"))), rows);
}

// Pictures and folders whose names are not UTF-8 are the farm's like any other: backed
// up under the bytes of their names and restored to the same names.
TEST_F(FarmBackupTest, NamesThatAreNotUtf8AreBackedUpAndRestoredAsTheirBytes) {
  const QByteArray media = QFile::encodeName(app_) + "Media/Hill/";
  const auto plant = [](const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
  };
  plant(media + "pic\xff.jpg", "not utf-8");
  ASSERT_EQ(::mkdir((media + "d\xe9t").constData(), 0755), 0);
  plant(media + "d\xe9t/caf\xe9.jpg", "latin-1");
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  ASSERT_EQ(RemoveEntryBelow(app_ + QStringLiteral("Media/Hill")), 0);
  ASSERT_EQ(Restore(QStringLiteral("Hill"), archive), ArchiveResult::Ok);
  EXPECT_EQ(FileBytes(QFile::decodeName(media + "1.jpg")).size(), 40000);
  for (const auto& [name, content] : {std::pair<QByteArray, QByteArray>{"pic\xff.jpg", "not utf-8"},
                                      {"d\xe9t/caf\xe9.jpg", "latin-1"}}) {
    const int fd = ::open((media + name).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << name.toHex().constData();
    char bytes[64] = {};
    EXPECT_EQ(QByteArray(bytes, qsizetype(::read(fd, bytes, sizeof bytes))), content);
    ::close(fd);
  }
}

// Every file below the open folder `fd`, by its path below it as the bytes the folders
// name it by, with its content.
void FilesAsBytes(int fd, const QByteArray& prefix, std::map<QByteArray, QByteArray>* files) {
  for (const QByteArray& name : EntryNamesAt(fd)) {
    const FolderFd sub(OpenSubFolderAt(fd, name));
    if (sub.valid()) {
      FilesAsBytes(sub.get(), prefix + name + '/', files);
      continue;
    }
    const int file = ::openat(fd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    QByteArray content(64, '\0');
    const ssize_t got = file >= 0 ? ::read(file, content.data(), size_t(content.size())) : -1;
    if (file >= 0) ::close(file);
    (*files)[prefix + name] = got < 0 ? QByteArray("<unreadable>") : content.left(got);
  }
}

// A backup holds whatever names the farm's pictures have, and its restore gives them back
// byte for byte: every byte but '/' and NUL (a backslash, a tab, a line break, the other
// control characters, bytes that are not UTF-8), in the names of files and of folders.
TEST_F(FarmBackupTest, EveryNameAFolderCanHoldIsBackedUpAndRestoredAsItsBytes) {
  const QByteArray media = QFile::encodeName(app_) + "Media/Hill/";
  const auto plant = [](const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toHex().constData();
    EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
  };
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == '/') continue;
    const QByteArray each(1, char(byte));
    plant(media + "n" + each + ".jpg", "byte " + QByteArray::number(byte));
    // The byte alone, where it makes a name ("." does not).
    if (byte != '.') plant(media + each, "alone " + QByteArray::number(byte));
  }
  for (const QByteArray& name : {QByteArray("a\\b.jpg"), QByteArray("caf\xc3\xa9\x01.jpg"), QByteArray("\xc3" "x"),
                                 QByteArray("\xff\xfe\tx\n"), QByteArray("..."), QByteArray(".. "), QByteArray("  ")})
    plant(media + name, name.toHex());
  const QByteArray folder = "d\\\t\x1b\xe9\x7f";
  ASSERT_EQ(::mkdir((media + folder).constData(), 0755), 0);
  ASSERT_EQ(::mkdir((media + folder + "/\n").constData(), 0755), 0);
  plant(media + folder + "/\r.jpg", "in a folder");
  plant(media + folder + "/\n/\\", "deeper");
  std::map<QByteArray, QByteArray> before;
  FilesAsBytes(FolderFd(OpenFolderNoLink(QFile::decodeName(media))).get(), {}, &before);
  before.erase("Thumbs.db");

  JobProgress progress;
  QString archive, error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok)
      << error.toStdString();
  ASSERT_EQ(RemoveEntryBelow(app_ + QStringLiteral("Media/Hill")), 0);
  ASSERT_EQ(Restore(QStringLiteral("Hill"), archive, &error), ArchiveResult::Ok) << error.toStdString();
  std::map<QByteArray, QByteArray> after;
  FilesAsBytes(FolderFd(OpenFolderNoLink(QFile::decodeName(media))).get(), {}, &after);
  EXPECT_EQ(after, before);
}

// A name the restore would not take back is never written: the write fails naming the
// file and why, and leaves no archive.
TEST_F(FarmBackupTest, AnEntryNameTheRestoreWouldRefuseIsNeverWritten) {
  const FolderFd media(OpenFolderNoLink(app_ + QStringLiteral("Media/Hill")));
  ASSERT_TRUE(media.valid());
  const QString archive = app_ + QStringLiteral("Backups/Hill_20200101_000000.bdb");
  const FolderFd backups(OpenFolderNoLink(app_ + QStringLiteral("Backups")));
  for (const QByteArray& entry : {QByteArray("../1.jpg"), QByteArray("a//1.jpg"), QByteArray("/1.jpg"),
                                  QByteArray("a/./1.jpg"), QByteArray("a/"), QByteArray()}) {
    SCOPED_TRACE(entry.constData());
    JobProgress progress;
    QString error;
    const std::vector<ArchiveFile> files{{media.get(), "1.jpg", QStringLiteral("the picture"), entry}};
    EXPECT_EQ(WriteArchive(backups.get(), archive, files, QString(), progress, &error), ArchiveResult::Failed);
    EXPECT_TRUE(error.startsWith(QStringLiteral("the picture: a backup cannot be restored under this name: ")))
        << error.toStdString();
    EXPECT_EQ(EntryPathFlaw(entry), error.section(QStringLiteral("under this name: "), 1));
    EXPECT_FALSE(QFileInfo::exists(archive));
  }
}

// An archive names an entry by bytes: marked as UTF-8, or unmarked from a system that
// names files by bytes, they are the file's name; unmarked from the earlier programs'
// system, a name that is not UTF-8 is in that system's old code page.
TEST_F(FarmBackupTest, AnEntrysNameIsReadAsTheSystemThatWroteItMeantIt) {
  struct Case {
    QByteArray entry;
    zip_uint8_t system;
    QByteArray file;
  };
  const std::vector<Case> cases = {
      {"pic\xff.jpg", ZIP_OPSYS_UNIX, "pic\xff.jpg"},
      {"caf\xc3\xa9.jpg", ZIP_OPSYS_UNIX, "caf\xc3\xa9.jpg"},
      {"caf\xc3\xa9.jpg", ZIP_OPSYS_DOS, "caf\xc3\xa9.jpg"},
      {"caf\x82.jpg", ZIP_OPSYS_DOS, "caf\xc3\xa9.jpg"},
  };
  const QByteArray database = FileBytes(FarmDatabasePath(QStringLiteral("Hill")));
  for (const Case& each : cases) {
    SCOPED_TRACE(each.entry.toHex().toStdString() + " from system " + std::to_string(each.system));
    const QString archive = app_ + QStringLiteral("Backups/Hill_20200101_000000.bdb");
    WriteRawArchive(archive, {{"Hill.db", database}, {each.entry, "picture"}});
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), 0, &error);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip_file_set_external_attributes(zip, 1, 0, each.system, 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
    ASSERT_EQ(Restore(QStringLiteral("Hill"), archive), ArchiveResult::Ok);
    const QByteArray media = QFile::encodeName(app_) + "Media/Hill";
    EXPECT_EQ(EntryNamesAt(FolderFd(OpenFolderNoLink(QFile::decodeName(media))).get()),
              std::vector<QByteArray>{each.file});
  }
}

TEST_F(FarmBackupTest, AFarmWithoutMediaGivesTheDatabaseAlone) {
  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 1));
  QDir(app_ + QStringLiteral("Media")).removeRecursively();
  const QString archive = Backup(QStringLiteral("Dale"), QString());
  ASSERT_EQ(Entries(archive).size(), 1u);
  EXPECT_EQ(Entries(archive)[0].first, QStringLiteral("Dale.db"));
  EXPECT_TRUE(QDir(app_ + QStringLiteral("Media")).exists());
  // Restoring it to a farm that has media leaves the farm without them.
  WriteMedia(QStringLiteral("Dale/x.jpg"), 10, 1);
  ASSERT_EQ(Restore(QStringLiteral("Dale"), archive), ArchiveResult::Ok);
  EXPECT_FALSE(QDir(app_ + QStringLiteral("Media/Dale")).exists());
}

TEST_F(FarmBackupTest, BadArchivesRestoreNothingAndLoseNothing) {
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  const QString good = Backup(QStringLiteral("Hill"), QStringLiteral("good"));
  const QByteArray goodBytes = FileBytes(good);
  const QByteArray database = FileBytes(FarmDatabasePath(QStringLiteral("Hill")));
  const QString backups = app_ + QStringLiteral("Backups/");

  struct Case {
    const char* what;
    QString farm;
    QString file;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, const QString& farm, const QString& file, const QByteArray& bytes) {
    QFile out(backups + file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    cases.push_back({what, farm, backups + file});
  };
  add("truncated archive", QStringLiteral("Hill"), QStringLiteral("Hill_20210305_140710.bdb"),
      goodBytes.left(goodBytes.size() * 3 / 5));
  add("not an archive", QStringLiteral("Hill"), QStringLiteral("Hill_20210305_140711.bdb"), QByteArray("hello"));
  WriteRawArchive(backups + QStringLiteral("Hill_20210305_140712.bdb"), {{"Hill.db", database}, {"../x", "escaped"}});
  cases.push_back({"entry ../x", QStringLiteral("Hill"), backups + QStringLiteral("Hill_20210305_140712.bdb")});
  WriteRawArchive(backups + QStringLiteral("Hill_20210305_140713.bdb"), {{"Hill.db", database}, {"/tmp/abs", "x"}});
  cases.push_back({"absolute entry", QStringLiteral("Hill"), backups + QStringLiteral("Hill_20210305_140713.bdb")});
  WriteRawArchive(backups + QStringLiteral("Hill_20210305_140714.bdb"), {{"Hill.db", "not a database at all"}});
  cases.push_back({"damaged database", QStringLiteral("Hill"), backups + QStringLiteral("Hill_20210305_140714.bdb")});
  WriteRawArchive(backups + QStringLiteral("Hill_20210305_140715.bdb"), {{"1.jpg", "picture"}});
  cases.push_back({"no database", QStringLiteral("Hill"), backups + QStringLiteral("Hill_20210305_140715.bdb")});
  // Databases the program cannot use: the options table alone, a format from the future.
  const QString edited = app_ + QStringLiteral("edited.db");
  const auto editedDatabase = [&](const char* sql) {
    QFile::remove(edited);
    EXPECT_TRUE(QFile::copy(FarmDatabasePath(QStringLiteral("Hill")), edited));
    EXPECT_EQ(SqliteExec(edited, sql), QString());
    const QByteArray bytes = FileBytes(edited);
    QFile::remove(edited);
    return bytes;
  };
  QByteArray dropAllButOptions;
  for (const QString& table :
       SqliteRows(FarmDatabasePath(QStringLiteral("Hill")), "SELECT name FROM sqlite_master WHERE type='table'").rows) {
    if (table != QStringLiteral("dbOptions")) dropAllButOptions += "DROP TABLE " + table.toUtf8() + ";";
  }
  WriteRawArchive(backups + QStringLiteral("Hill_20210305_140716.bdb"),
                  {{"Hill.db", editedDatabase(dropAllButOptions.constData())}});
  cases.push_back({"options table alone", QStringLiteral("Hill"), backups + QStringLiteral("Hill_20210305_140716.bdb")});
  WriteRawArchive(backups + QStringLiteral("Hill_20210305_140717.bdb"),
                  {{"Hill.db", editedDatabase("DELETE FROM dbOptions WHERE OPTKEY = 2; INSERT INTO dbOptions "
                                                 "(OPTKEY, MODIFIED, TEXTVALUE, LONGVALUE) VALUES (2, 0, '0026', 0)")}});
  cases.push_back({"newer format", QStringLiteral("Hill"), backups + QStringLiteral("Hill_20210305_140717.bdb")});
  WriteRawArchive(backups + QStringLiteral("Hill_20210305_140718.bdb"), {{"Hill.db", database}, {"a/../../x", "up"}});
  cases.push_back({"entry a/../../x", QStringLiteral("Hill"), backups + QStringLiteral("Hill_20210305_140718.bdb")});
  QFile::copy(good, backups + QStringLiteral(".._20210305_140709.bdb"));
  cases.push_back({"farm named ..", QStringLiteral(".."), backups + QStringLiteral(".._20210305_140709.bdb")});

  const auto before = AllFiles();
  for (const Case& c : cases) {
    EXPECT_EQ(Restore(c.farm, c.file), ArchiveResult::Failed) << c.what;
    EXPECT_EQ(AllFiles(), before) << c.what;
  }
  EXPECT_FALSE(QFile::exists(app_ + QStringLiteral("x")));
  EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs")));
  // The command never gets that far with the last one: its name does not parse.
  EXPECT_EQ(ParseBackupFileName(u".._20210305_140709.bdb", nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr),
            0);
}

TEST_F(FarmBackupTest, ARestoredFarmKeepsTheModeOwnerAndGroupOfTheFarmItReplaces) {
  const QString database = FarmDatabasePath(QStringLiteral("Hill"));
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  const auto access = [&] {
    struct stat info {};
    ::stat(QFile::encodeName(database).constData(), &info);
    return std::tuple(info.st_mode & 07777, info.st_uid, info.st_gid);
  };
  // Shared with every user of the folder, or kept to its owner: whatever the umask of
  // whoever restores it, and whoever that is (the administrator, when the test may).
  const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
  for (const mode_t kept : {mode_t(0666), mode_t(0600), mode_t(0640)}) {
    SCOPED_TRACE(kept);
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), kept), 0);
    ASSERT_EQ(::chown(QFile::encodeName(database).constData(), owner, group), 0);
    const mode_t before = ::umask(022);
    const ArchiveResult restored = Restore(QStringLiteral("Hill"), archive);
    ::umask(before);
    ASSERT_EQ(restored, ArchiveResult::Ok);
    EXPECT_EQ(access(), std::tuple(kept, owner, group));
  }
}

// Where the farm's pictures are kept elsewhere through the user's own link (at the
// farm's media folder, which the restore keeps, or at Media, to another file system),
// the restore brings back the backup's database and pictures into the folder the link
// leads to, keeps the link, and leaves no scratch folder there or in the application
// folder.
TEST_F(FarmBackupTest, ARestoreThroughTheUsersOwnLinkPutsThePicturesWhereTheLinkLeads) {
  const QString database = FarmDatabasePath(QStringLiteral("Hill"));
  const QStringList rows = Rows(database);
  auto backedUp = Files(app_ + QStringLiteral("Media/Hill"));
  backedUp.erase(QStringLiteral("Thumbs.db"));
  const QString archive = Backup(QStringLiteral("Hill"), QString());

  struct stat app {};
  struct stat shm {};
  const bool otherDisk = ::stat(QFile::encodeName(app_).constData(), &app) == 0 &&
                         ::stat("/dev/shm", &shm) == 0 && shm.st_dev != app.st_dev;
  const QString disk = QStringLiteral("/dev/shm/acrefield-restore-%1").arg(::getpid());
  const auto removeDisk = qScopeGuard([&] { QDir(disk).removeRecursively(); });
  const struct {
    const char* name;
    QString link;    // the link, in the place of the folder it leads to
    QString target;  // where the folder is moved to
  } cases[] = {
      {"the farm's media folder a link", app_ + QStringLiteral("Media/Hill"), app_ + QStringLiteral("Pictures/Hill")},
      {"the farm's media folder a link to another file system", app_ + QStringLiteral("Media/Hill"),
       disk + QStringLiteral("/Hill")},
      {"Media a link to another file system", app_ + QStringLiteral("Media"), disk + QStringLiteral("/Media")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.target.startsWith(disk) && !otherDisk) {
      std::cout << "[  SKIPPED ] " << c.name << ": /dev/shm is no other file system here\n";
      continue;
    }
    // The farm changes after the backup: other rows, other pictures.
    ASSERT_TRUE(QFile::remove(database));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
    ASSERT_TRUE(QDir(app_ + QStringLiteral("Media/Hill")).removeRecursively());
    WriteMedia(QStringLiteral("Hill/new.jpg"), 100, 9);
    WriteMedia(QStringLiteral("Hill/1.jpg"), 50, 8);
    ASSERT_NE(Rows(database), rows);

    ASSERT_TRUE(QDir().mkpath(QFileInfo(c.target).absolutePath()));
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(c.target).absolutePath()).constData(), 0755), 0);
    ASSERT_EQ(std::system(("cp -a '" + c.link.toStdString() + "' '" + c.target.toStdString() + "'").c_str()), 0);
    ASSERT_TRUE(QDir(c.link).removeRecursively());
    ASSERT_TRUE(QFile::link(c.target, c.link));

    QString error;
    EXPECT_EQ(Restore(QStringLiteral("Hill"), archive, &error), ArchiveResult::Ok) << error.toStdString();
    EXPECT_EQ(Rows(database), rows);
    EXPECT_TRUE(QFileInfo(c.link).isSymLink());
    EXPECT_EQ(QFileInfo(c.link).symLinkTarget(), c.target);
    const QString pictures = c.target.endsWith(QStringLiteral("/Hill")) ? c.target : c.target + QStringLiteral("/Hill");
    EXPECT_EQ(Files(pictures), backedUp);
    EXPECT_EQ(Files(app_ + QStringLiteral("Media/Hill")), backedUp);
    ExpectNoScratchLeft();
    const QString media = c.link.endsWith(QStringLiteral("/Hill")) ? QFileInfo(c.target).absolutePath() : c.target;
    for (const QString& folder : {media, pictures})
      EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
          << folder.toStdString() << ": a hidden entry is left";

    ASSERT_TRUE(QFile::remove(c.link));
    ASSERT_EQ(std::system(("cp -a '" + c.target.toStdString() + "' '" + c.link.toStdString() + "'").c_str()), 0);
    ASSERT_TRUE(QDir(c.target).removeRecursively());
  }
}

TEST_F(FarmBackupTest, AFarmAnotherProgramHoldsIsNotRestored) {
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  WriteMedia(QStringLiteral("Hill/new.jpg"), 100, 9);
  const auto before = AllFiles();
  FarmLock held;
  ASSERT_EQ(TryLockFarm(app_ + QStringLiteral("Databases/"), QStringLiteral("hill"), &held), FarmLockResult::Taken);
  EXPECT_EQ(Restore(QStringLiteral("Hill"), archive), ArchiveResult::InUse);
  EXPECT_EQ(AllFiles(), before);
  held.Release();
  EXPECT_EQ(Restore(QStringLiteral("Hill"), archive), ArchiveResult::Ok);
}

// A read lock another program holds on the farm's database keeps every program from
// changing the farm: the restore is refused, saying who holds it and how to go on, and
// nothing changes.
TEST_F(FarmBackupTest, AFarmAReadLockKeepsFromChangesIsNotRestoredAndTheRefusalSaysWhoHoldsIt) {
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  const auto before = AllFiles();
  const QString database = FarmDatabasePath(QStringLiteral("Hill"));
  const FarmDatabaseReadLocked reader(database, ReadLock::Record);
  ASSERT_TRUE(reader.held());
  JobProgress progress;
  QString error;
  EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Failed);
  EXPECT_EQ(error, KeptBackFarmText(QStringLiteral("Hill"), reader, UserAccountName(::geteuid()), database));
  EXPECT_EQ(AllFiles(), before);
}

// The restored database is locked before it takes the farm's name, and the restore holds
// it from then on: at no step does another program find the farm free, also where older
// programs' lock file cannot be held (something else is at its name).
TEST_F(FarmBackupTest, NoOtherProgramTakesTheFarmWhileItsRestoreSwapsItsFiles) {
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  const QString databases = app_ + QStringLiteral("Databases/");
  ASSERT_TRUE(QDir().mkpath(FarmLockPath(databases, QStringLiteral("Hill"))));
  QStringList said;
  JobProgress progress;
  QString error;
  EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error,
                        [&](RestoreStep) {
                          const FarmHeldElsewhere other(databases, QStringLiteral("Hill"));
                          said << other.said();
                        }),
            ArchiveResult::Ok)
      << error.toStdString();
  EXPECT_EQ(said.join(u',').toStdString(), QStringList(5, QStringLiteral("in use")).join(u',').toStdString());
  const FarmHeldElsewhere after(databases, QStringLiteral("Hill"));
  EXPECT_EQ(after.said().toStdString(), "taken");
}

TEST_F(FarmBackupTest, AnArchiveLargerThanTheFreeSpaceIsNotUnpacked) {
  // Entries that declare 4 GB each, a thousand of them: more than any test disk holds.
  const QString archive = app_ + QStringLiteral("Backups/Hill_20210305_140720.bdb");
  std::vector<std::pair<QByteArray, QByteArray>> entries{{"Hill.db", FileBytes(FarmDatabasePath(QStringLiteral("Hill")))}};
  for (int i = 0; i < 1000; ++i) entries.emplace_back("m" + QByteArray::number(i), "x");
  WriteRawArchive(archive, entries);
  QFile file(archive);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  const auto declare = [&](const char* signature, int sizeOffset, int nameLengthOffset, int nameOffset) {
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
      const int nameLength = uchar(bytes[at + nameLengthOffset]) | uchar(bytes[at + nameLengthOffset + 1]) << 8;
      if (bytes.mid(at + nameOffset, nameLength).startsWith("m")) bytes.replace(at + sizeOffset, 4, "\xf0\xff\xff\xff", 4);
    }
  };
  declare("PK\x03\x04", 22, 26, 30);
  declare("PK\x01\x02", 24, 28, 46);
  file.seek(0);
  file.write(bytes);
  file.close();
  const auto before = AllFiles();
  QString error;
  EXPECT_EQ(Restore(QStringLiteral("Hill"), archive, &error), ArchiveResult::Failed);
  EXPECT_TRUE(error.contains(QStringLiteral("free disk space"))) << error.toStdString();
  EXPECT_EQ(AllFiles(), before);
}

// A file that cannot be written whole (a full disk, here the process's file size limit)
// fails the backup and the restore with the file and the system's reason, and changes
// nothing; the jobs' texts show both below "Backup Failed" and "Restore Failed".
TEST_F(FarmBackupTest, AFileThatCannotBeWrittenWholeNamesTheReason) {
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  WriteMedia(QStringLiteral("Hill/big.dat"), 1 << 20, 7);
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 8, 9)));
  const QString unwritten = app_ + QStringLiteral("Backups/Hill_20210305_140809.bdb");
  const auto before = AllFiles();
  // Room for the database's copy, not for the archive or the picture.
  const qint64 database = QFileInfo(FarmDatabasePath(QStringLiteral("Hill"))).size();
  ASSERT_LT(database, 512 << 10);
  JobProgress progress;
  QString path, backupError, restoreError;
  ZipJobParams backupJob, restoreJob;
  backupJob.farmName = QStringLiteral("Hill");
  restoreJob.farmName = QStringLiteral("Hill");
  restoreJob.archivePath = archive;
  ArchiveResult backup, restore;
  {
    const ScopedFileSizeLimit full(rlim_t(database + (64 << 10)));
    ASSERT_TRUE(full.ok());
    backup = BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &backupError);
    restore = Restore(QStringLiteral("Hill"), archive, &restoreError);
    BackupThread(&backupJob);
    RestoreThread(&restoreJob);
  }
  EXPECT_EQ(backup, ArchiveResult::Failed);
  EXPECT_TRUE(backupError.startsWith(unwritten + QStringLiteral(": "))) << backupError.toStdString();
  EXPECT_TRUE(backupError.contains(SystemErrorText(EFBIG))) << backupError.toStdString();
  EXPECT_EQ(restore, ArchiveResult::Failed);
  EXPECT_TRUE(restoreError.contains(QStringLiteral("/big.dat: "))) << restoreError.toStdString();
  EXPECT_TRUE(restoreError.contains(SystemErrorText(EFBIG))) << restoreError.toStdString();
  EXPECT_EQ(backupJob.errorText, QStringLiteral("Backup Failed\n\n") + backupError);
  // The restore unpacks into a scratch folder of a name of its own each time.
  const QString restoreText = restoreJob.errorText;
  EXPECT_TRUE(restoreText.startsWith(QStringLiteral("Restore Failed\n\n"))) << restoreText.toStdString();
  EXPECT_TRUE(restoreText.contains(QStringLiteral("/big.dat: ") + SystemErrorText(EFBIG))) << restoreText.toStdString();
  EXPECT_EQ(AllFiles(), before);
}

TEST_F(FarmBackupTest, CancelLeavesNoHalfArchiveAndKeepsTheEarlierOne) {
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  WriteMedia(QStringLiteral("Hill/big.dat"), 24 << 20, 7);
  const QString first = Backup(QStringLiteral("Hill"), QStringLiteral("first"));
  const auto before = AllFiles();

  JobWindow window;
  window.cancelAtProgress = true;
  ArchiveResult result = ArchiveResult::Ok;
  RunBeside([&] {
    JobProgress progress(&window);
    QString path, error;
    result = BackupFarm(QStringLiteral("Hill"), QStringLiteral("second"), progress, &path, &error);
  });
  EXPECT_EQ(result, ArchiveResult::Cancelled);
  EXPECT_EQ(AllFiles(), before);
  EXPECT_EQ(Entries(first)[0].second, QStringLiteral("first"));
}

TEST_F(FarmBackupTest, CancelDuringRestoreKeepsTheFarm) {
  WriteMedia(QStringLiteral("Hill/big.dat"), 24 << 20, 7);
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  ASSERT_TRUE(QFile::remove(app_ + QStringLiteral("Media/Hill/big.dat")));
  const auto before = AllFiles();
  JobWindow window;
  window.cancelAtProgress = true;
  ArchiveResult result = ArchiveResult::Ok;
  RunBeside([&] {
    JobProgress progress(&window);
    QString error;
    result = RestoreFarm(QStringLiteral("Hill"), archive, progress, &error);
  });
  EXPECT_EQ(result, ArchiveResult::Cancelled);
  EXPECT_EQ(AllFiles(), before);
}

// The restore reads the farm's present files ahead on a thread of its own while it
// unpacks: a Cancel while that read runs, with the farm's pictures large enough that it
// runs on past the unpacking, leaves the farm's every file and row as before, or, where
// the Cancel came too late, as restored; never a mix. The restore ends only once the read
// has ended: nothing of it runs on.
TEST_F(FarmBackupTest, CancelWhileTheRestoreReadsAheadLeavesTheFarmBeforeOrAfter) {
  const QString archive = Backup(QStringLiteral("Hill"), QString());
  const QStringList restoredRows = Rows(FarmDatabasePath(QStringLiteral("Hill")));
  auto restoredMedia = Files(app_ + QStringLiteral("Media/Hill"));
  restoredMedia.erase(QStringLiteral("Thumbs.db"));
  ASSERT_TRUE(QFile::remove(FarmDatabasePath(QStringLiteral("Hill"))));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 6));
  for (int i = 0; i < 4; ++i) WriteMedia(QStringLiteral("Hill/now%1.dat").arg(i), 16 << 20, 30 + i);
  const QStringList rows = Rows(FarmDatabasePath(QStringLiteral("Hill")));
  const auto before = AllFiles();
  JobWindow window;
  window.cancelAtProgress = true;
  ArchiveResult result = ArchiveResult::Failed;
  QString error;
  RunBeside([&] {
    JobProgress progress(&window);
    result = RestoreFarm(QStringLiteral("Hill"), archive, progress, &error);
  });
  ASSERT_TRUE(result == ArchiveResult::Cancelled || result == ArchiveResult::Ok) << error.toStdString();
  if (result == ArchiveResult::Cancelled) {
    EXPECT_EQ(AllFiles(), before);
    EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Hill"))), rows);
  } else {
    EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Hill"))), restoredRows);
    auto media = Files(app_ + QStringLiteral("Media/Hill"));
    media.erase(QStringLiteral("Thumbs.db"));
    EXPECT_EQ(media, restoredMedia);
    ExpectNoScratchLeft();
  }
}

TEST_F(FarmBackupTest, ListingShowsTheFarmsBackupsWithTheirDescriptions) {
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill_B"), 1));
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  Backup(QStringLiteral("Hill"), QStringLiteral("spring"));
  Backup(QStringLiteral("Hill_B"), QStringLiteral("other farm"));
  SetClockForTests(QDateTime(QDate(2022, 12, 31), QTime(23, 59, 58)));
  Backup(QStringLiteral("Hill"), QStringLiteral("winter"));
  const QString backups = app_ + QStringLiteral("Backups/");
  WriteRawArchive(backups + QStringLiteral("hill_20200101_000000.bdb"), {{"1.jpg", "picture"}});
  WriteRawArchive(backups + QStringLiteral("Hill_2021-3-5.bdb"), {{"1.jpg", "picture"}});

  std::vector<BackupListRow> rows;
  std::vector<UnreadBackup> unread;
  JobProgress progress;
  ASSERT_EQ(ListBackups(QStringLiteral("Hill"), &rows, &unread, progress), ArchiveResult::Ok);
  EXPECT_TRUE(unread.empty());
  QStringList seen;
  for (const BackupListRow& row : rows) {
    seen << QStringLiteral("%1 %2-%3-%4 %5:%6:%7 %8")
                .arg(row.fileName)
                .arg(row.time.year)
                .arg(row.time.month)
                .arg(row.time.day)
                .arg(row.time.hour)
                .arg(row.time.minute)
                .arg(row.time.second)
                .arg(QString::fromUtf16(row.description));
  }
  seen.sort();
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Hill_20210305_140709.bdb 2021-3-5 14:7:9 spring"),
                               QStringLiteral("Hill_20221231_235958.bdb 2022-12-31 23:59:58 winter"),
                               QStringLiteral("hill_20200101_000000.bdb 2020-1-1 0:0:0 ")}));

  // An archive that cannot be read, or a folder at a backup's name, is named with the
  // reason; the others are listed.
  QFile bad(backups + QStringLiteral("Hill_20230101_000000.bdb"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("garbage");
  bad.close();
  ASSERT_TRUE(QDir().mkpath(backups + QStringLiteral("Hill_20240101_000000.bdb/Hill_20240101_000000.bdb")));
  rows.clear();
  EXPECT_EQ(ListBackups(QStringLiteral("Hill"), &rows, &unread, progress), ArchiveResult::Ok);
  EXPECT_EQ(rows.size(), 3u);
  ASSERT_EQ(unread.size(), 2u);
  EXPECT_EQ(unread[0].fileName, QStringLiteral("Hill_20230101_000000.bdb"));
  EXPECT_FALSE(unread[0].why.isEmpty());
  EXPECT_EQ(unread[1].fileName, QStringLiteral("Hill_20240101_000000.bdb"));
  EXPECT_TRUE(unread[1].why.endsWith(QStringLiteral("is a folder, not a plain file"))) << unread[1].why.toStdString();
}

// In a backups folder the family shares, another user's backup that this user may not
// read is named as such, and this user's own backups are listed.
TEST_F(FarmBackupTest, ABackupThisUserMayNotReadIsNamedAndTheOthersListed) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root";
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/backups-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(shared.path()).constData(), SharedFolderKind::Sticky));
  const QString backups = shared.path() + u'/';
  WriteRegistryString(0, ProductKeyPath, u"Backups", kLocationsSubKey, backups.toStdU16String().c_str());
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  const QString readable = Backup(QStringLiteral("Hill"), QStringLiteral("spring"));
  SetClockForTests(QDateTime(QDate(2022, 12, 31), QTime(23, 59, 58)));
  const QString mine = Backup(QStringLiteral("Hill"), QStringLiteral("winter"));
  SetClockForTests(std::nullopt);
  ASSERT_EQ(::chmod(QFile::encodeName(readable).constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0600), 0);
  // The other user's settings name the same backups folder.
  QTemporaryDir settings(QDir::tempPath() + QStringLiteral("/settings-XXXXXX"));
  ASSERT_TRUE(settings.isValid());
  ASSERT_EQ(::chown(QFile::encodeName(settings.path()).constData(), kOtherUser, kOtherUser), 0);

  EXPECT_EQ(AsOtherUser([&] {
              ::setenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()).constData(), 1);
              WriteRegistryString(0, ProductKeyPath, u"Backups", kLocationsSubKey, backups.toStdU16String().c_str());
              std::vector<BackupListRow> rows;
              std::vector<UnreadBackup> unread;
              JobProgress progress;
              if (ListBackups(QStringLiteral("Hill"), &rows, &unread, progress) != ArchiveResult::Ok) return 1;
              if (rows.size() != 1 || QString::fromUtf16(rows[0].description) != QStringLiteral("spring")) return 2;
              if (unread.size() != 1 || unread[0].fileName != QFileInfo(mine).fileName() ||
                  !unread[0].why.endsWith(SystemErrorText(EACCES)))
                return 3;
              return 0;
            }),
            0);
}

// In a backups folder others may write, an archive under this farm's name may be another
// user's, or a link to a file elsewhere. The listing says whose each archive is and names
// a link as unread; a restore reads only the plain file of the owner it was chosen with,
// so that an archive put in the place of the one chosen restores nothing.
TEST_F(FarmBackupTest, AnArchiveIsListedWithItsOwnerAndRestoredOnlyAsThatOwnersPlainFile) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user's archive needs a test run as root";
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  const QString mine = Backup(QStringLiteral("Hill"), QStringLiteral("mine"));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Vale"), 5));
  SetClockForTests(QDateTime(QDate(2022, 1, 1), QTime(0, 0, 0)));
  const QString vale = Backup(QStringLiteral("Vale"), QStringLiteral("theirs"));
  const QStringList valeRows = Rows(FarmDatabasePath(QStringLiteral("Vale")));
  const QString backups = app_ + QStringLiteral("Backups/");
  const QString theirs = backups + QStringLiteral("Hill_20220101_000000.bdb");
  ASSERT_TRUE(QFile::rename(vale, theirs));
  ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), kOtherUser, kOtherUser), 0);
  const QString link = backups + QStringLiteral("Hill_20230101_000000.bdb");
  ASSERT_EQ(::symlink(QFile::encodeName(mine).constData(), QFile::encodeName(link).constData()), 0);
  const QString me = UserAccountName(::geteuid());
  const QString other = UserAccountName(kOtherUser);

  std::vector<BackupListRow> rows;
  std::vector<UnreadBackup> unread;
  JobProgress progress;
  ASSERT_EQ(ListBackups(QStringLiteral("Hill"), &rows, &unread, progress), ArchiveResult::Ok);
  QStringList seen;
  for (const BackupListRow& row : rows)
    seen << QStringLiteral("%1 %2 %3").arg(row.fileName).arg(row.owner).arg(row.otherOwner);
  seen.sort();
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Hill_20210305_140709.bdb %1 ").arg(::geteuid()),
                               QStringLiteral("Hill_20220101_000000.bdb %1 %2").arg(kOtherUser).arg(other)}));
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(unread[0].fileName, QFileInfo(link).fileName());
  EXPECT_TRUE(unread[0].why.contains(QStringLiteral("symbolic link"))) << unread[0].why.toStdString();

  struct Case {
    const char* what;
    QString archive;
    std::optional<uid_t> chosenAs;
    QString said;
  };
  const Case cases[] = {
      {"another user's archive where this user's was chosen", theirs, std::nullopt, QStringLiteral("belongs to ") + other},
      {"this user's archive where another user's was chosen", mine, kOtherUser, QStringLiteral("belongs to ") + me},
      {"a link to this user's archive", link, std::nullopt, QStringLiteral("symbolic link")},
  };
  const auto before = AllFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), c.archive, progress, &error, {}, c.chosenAs), ArchiveResult::Failed);
    EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
    EXPECT_EQ(AllFiles(), before);
  }
  // Chosen as that user's, it gives the farm that user's rows.
  QString error;
  EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), theirs, progress, &error, {}, kOtherUser), ArchiveResult::Ok)
      << error.toStdString();
  EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Hill"))), valeRows);
}

// Which classes of an archive in the farm's group a file lets read it: only a class every
// user of which the system would let open the file.
TEST(ArchiveReadersTest, AClassIsLetInOnlyWhereNoneOfItsUsersIsKeptOut) {
  using namespace permissions;
  constexpr gid_t kFarmGroup = 500;
  constexpr mode_t kBoth = S_IRGRP | S_IROTH;
  struct Case {
    const char* what;
    mode_t mode;
    gid_t group;
    AccessList list;
    mode_t letIn;
  };
  const Case cases[] = {
      {"readable by all", 0644, kFarmGroup, {}, kBoth},
      {"readable by all, of another group", 0644, 77, {}, kBoth},
      {"its group's, the farm's", 0640, kFarmGroup, {}, S_IRGRP},
      {"its group's, another", 0640, 77, {}, 0},
      {"the owner's alone", 0600, kFarmGroup, {}, 0},
      {"others but not its group", 0604, kFarmGroup, {}, 0},
      {"not its owner", 0044, kFarmGroup, {}, 0},
      {"a user kept out by its access list",
       0644,
       kFarmGroup,
       {{kOwner, 6, 0}, {kUser, 0, 1234}, {kOwningGroup, 4, 0}, {kMask, 4, 0}, {kOthers, 4, 0}},
       0},
      {"a group kept out by its access list",
       0644,
       kFarmGroup,
       {{kOwner, 6, 0}, {kOwningGroup, 4, 0}, {kGroup, 0, 88}, {kMask, 4, 0}, {kOthers, 4, 0}},
       S_IRGRP},
      {"a user let in by its access list",
       0640,
       kFarmGroup,
       {{kOwner, 6, 0}, {kUser, 4, 1234}, {kOwningGroup, 4, 0}, {kMask, 4, 0}, {kOthers, 0, 0}},
       S_IRGRP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct stat info {};
    info.st_mode = S_IFREG | c.mode;
    info.st_uid = 1000;
    info.st_gid = c.group;
    EXPECT_EQ(ReadersLetIn(info, c.list, kFarmGroup), c.letIn);
  }
}

TEST(BackupFileNameTest, ParsesOnlyNamesOfFarms) {
  struct Case {
    const char16_t* file;
    int result;
    const char16_t* farm;
    int numbers[6];
  };
  const Case cases[] = {
      {u"X_20210305_140709.bdb", 1, u"X", {2021, 3, 5, 14, 7, 9}},
      {u"Hill Top_20210305_140709.bdb", 1, u"Hill Top", {2021, 3, 5, 14, 7, 9}},
      {u"_20210305_140709.bdb", 0, u"", {}},
      {u"X_2021O305_140709.bdb", 0, u"", {}},
      {u"X_-0210305_140709.bdb", 0, u"", {}},
      {u".._20210305_140709.bdb", 0, u"", {}},
      {u"a/b_20210305_140709.bdb", 0, u"", {}},
      {u" X_20210305_140709.bdb", 0, u"", {}},
      {u"12345678901234567890123456789012345_20210305_140709.bdb", 1, u"12345678901234567890123456789012345",
       {2021, 3, 5, 14, 7, 9}},
      {u"123456789012345678901234567890123456_20210305_140709.bdb", 0, u"", {}},
  };
  for (const Case& c : cases) {
    char16_t farm[36] = {u'?'};
    int n[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(ParseBackupFileName(c.file, farm, 36, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]), c.result)
        << QString::fromUtf16(c.file).toStdString();
    EXPECT_EQ(QString::fromUtf16(farm), QString::fromUtf16(c.farm));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(n[i], c.numbers[i]);
  }
}

TEST_F(FarmBackupTest, FarmNamesFollowOneRule) {
  QChar bad;
  EXPECT_EQ(CheckFarmName(QStringLiteral("Hill"), true), FarmNameCheck::Taken);
  EXPECT_EQ(CheckFarmName(QStringLiteral("hILL"), true), FarmNameCheck::Taken);
  EXPECT_EQ(CheckFarmName(QStringLiteral("hILL"), false), FarmNameCheck::Valid);
  EXPECT_EQ(CheckFarmName(QString(), true), FarmNameCheck::Empty);
  EXPECT_EQ(CheckFarmName(QString(35, u'a'), true), FarmNameCheck::Valid);
  EXPECT_EQ(CheckFarmName(QString(36, u'a'), true), FarmNameCheck::TooLong);
  for (const char16_t* name : {u"a.b", u"a,b", u"a~b", u"a/b", u"a\\b", u"a\tb"}) {
    EXPECT_EQ(CheckFarmName(QString::fromUtf16(name), true, &bad), FarmNameCheck::BadCharacter);
    EXPECT_EQ(bad, QString::fromUtf16(name)[1]);
  }
  EXPECT_EQ(ExistingFarmName(QStringLiteral("HILL")), QStringLiteral("Hill"));
}

}  // namespace
