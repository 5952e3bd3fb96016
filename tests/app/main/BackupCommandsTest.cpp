/*
 * Drives the backup and restore commands on real farm databases and real zip archives in a test
 * application folder. `BackupAt` fixes the clock and answers the description dialog, so each
 * archive has a name and a list row known in advance. The restore tests then plan what happens in
 * the list dialog, run the command, and compare the database rows with those read before the farm
 * was changed. Dialogs and message boxes are modal, so each answer has to be planned before the
 * call that opens them.
 */
#include "main/BackupCommands.h"

#include "core/dates/Clock.h"
#include "core/files/UserAccounts.h"
#include "db/AppFolderFarm.h"
#include "support/LongPaths.h"
#include "support/OtherUser.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/reference/NameDescDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <zip.h>

#include <fcntl.h>

namespace {

// Reads the comment of the archive's first entry, where the backup's description is expected. An
// archive that cannot be opened gives the text "<no archive>", so it is not mistaken for an empty
// description.
QString FirstComment(const QString& archive) {
  int error = 0;
  zip_t* zip = zip_open(archive.toUtf8().constData(), ZIP_RDONLY, &error);
  if (!zip) return QStringLiteral("<no archive>");
  zip_uint32_t length = 0;
  const char* comment = zip_file_get_comment(zip, 0, &length, 0);
  // The comment's memory belongs to the open archive, so it is copied before the archive is
  // closed; the length is passed because libzip reports it separately.
  const QString text = comment ? QString::fromUtf8(comment, length) : QString();
  // Closes the archive without writing anything back.
  zip_discard(zip);
  return text;
}

// Joins the first two columns of each row in list order, such as "2021-03-05 14:07:09|Spring", so
// one comparison covers count, order and texts.
QStringList ListTexts(RecordListView* list) {
  QStringList rows;
  for (int row = 0; row < list->records()->count(); ++row)
    rows << list->records()->cellText(row, 0) + u'|' + list->records()->cellText(row, 1);
  return rows;
}

class BackupCommandsTest : public AppFolderFarmTest {
 protected:
  // The clock override outlives the test object, so a fixed time left in place would reach the
  // tests that follow.
  void TearDown() override { SetClockForTests(std::nullopt); }
  QString Backups(const QString& name) const { return app_ + QStringLiteral("Backups/") + name; }

  // Backs the farm up at `when` through the menu command with the typed description.
  void BackupAt(const QString& farm, const QDateTime& when, const QString& typed) {
    // The archive's name comes from this time: Hill at 2021-03-05 14:07:09 becomes
    // `Hill_20210305_140709.bdb`. Two backups of one farm therefore need different times to get
    // different names.
    SetClockForTests(when);
    UiScript script;
    script.planDialog([&](QDialog& dialog) {
      auto* description = DialogLayout::Of(&dialog)->control<QLineEdit>(NameDescDlg::kDescriptionEdit);
      ASSERT_TRUE(description);
      // The name may be shown disabled or read-only; the check fails only if the user could type
      // in it.
      EXPECT_FALSE(DialogLayout::Of(&dialog)->control<QLineEdit>(NameDescDlg::kNameEdit)->isEnabled() &&
                   !DialogLayout::Of(&dialog)->control<QLineEdit>(NameDescDlg::kNameEdit)->isReadOnly());
      description->setText(typed);
      dialog.accept();
    });
    EXPECT_EQ(RunBackupCommand(nullptr, farm), 1);
  }
};

TEST_F(BackupCommandsTest, MenuBackupStoresTheTrimmedDescriptionOrTheDefault) {
  // The two spaces before and the one after the typed text must be gone from the stored comment.
  BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)), QStringLiteral("  Before shearing "));
  EXPECT_EQ(FirstComment(Backups(QStringLiteral("Hill_20210305_140709.bdb"))), QStringLiteral("Before shearing"));
  // An empty description is replaced by the default text rather than stored empty.
  BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2021, 3, 6), QTime(8, 0, 0)), QString());
  EXPECT_EQ(FirstComment(Backups(QStringLiteral("Hill_20210306_080000.bdb"))), QStringLiteral("User initiated backup"));
}

TEST_F(BackupCommandsTest, AFailedBackupIsShownAndAnswersZero) {
  UiScript script;
  script.planAnswer(IDOK);
  // `RunBackup` takes the description as an argument, so only the error box is planned and no
  // description dialog.
  EXPECT_EQ(RunBackup(nullptr, QStringLiteral("Nowhere"), QStringLiteral("x")), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text,
            "Backup Failed\n\n" + FarmDatabasePath(QStringLiteral("Nowhere")) + ": the database file does not exist");
  EXPECT_EQ(script.boxes()[0].flags, MB_OK | MB_ICONERROR);
}

TEST_F(BackupCommandsTest, RestoreListPicksABackupAndTheFarmComesBack) {
  // The name `Hill_B` begins with "Hill_", just as the archives of Hill do, so matching by prefix
  // alone would list its backup under Hill.
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill_B"), 1));
  BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)), QStringLiteral("Spring"));
  BackupAt(QStringLiteral("Hill_B"), QDateTime(QDate(2021, 4, 1), QTime(9, 0, 0)), QStringLiteral("Other farm"));
  // Made last but dated first, so the expected order can come only from the backup's time, not
  // from the order of creation.
  BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2020, 12, 31), QTime(23, 59, 58)), QStringLiteral("Winter"));
  // Read before the database is replaced by a different farm of the same name; the last check can
  // succeed only if the restore really put the old data back.
  const QStringList rows = Rows(FarmDatabasePath(QStringLiteral("Hill")));
  ASSERT_TRUE(QFile::remove(FarmDatabasePath(QStringLiteral("Hill"))));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 7));

  UiScript script;
  script.planDialog([&](QDialog& dialog) {
    auto* layout = DialogLayout::Of(&dialog);
    auto* filter = layout->control<QComboBox>(ListManagerDlg::kFilterCombo);
    auto* list = layout->control<RecordListView>(ListManagerDlg::kList);
    ASSERT_TRUE(filter && list);
    QCoreApplication::processEvents();
    EXPECT_EQ(filter->count(), 2);
    EXPECT_EQ(filter->currentText(), QStringLiteral("Hill"));
    // Oldest first; Hill_B's backup is not Hill's.
    EXPECT_EQ(ListTexts(list), (QStringList{QStringLiteral("2020-12-31 23:59:58|Winter"),
                                            QStringLiteral("2021-03-05 14:07:09|Spring")}));
    dialog.resize(560, 300);
    SaveScreenshot(dialog, "restore-list");
    // Two rows selected: Select refuses.
    list->selectAll();
    // `accept()` opens the message box before it returns, so the answer has to be waiting already.
    script.planAnswer(IDOK);
    dialog.accept();
    ASSERT_FALSE(script.boxes().empty());
    EXPECT_EQ(script.boxes().back().text, QStringLiteral("Please select one item only from the list"));
    // Row 1 is the Spring backup, since the list is sorted oldest first; the question below must
    // name its date, 03/05/2021 at 14:07:09.
    SelectListRow(list, 1);
    script.planAnswer(IDYES);  // Restore then open?
    dialog.accept();
  });
  // Shows that the command called the function it was given, which stands for closing the open
  // farm.
  bool closed = false;
  const QString restored = RunRestoreCommand(nullptr, QStringLiteral("Hill"), [&] { closed = true; });
  EXPECT_TRUE(closed);
  EXPECT_EQ(restored, QStringLiteral("Hill"));
  EXPECT_EQ(script.boxes().back().text,
            QStringLiteral("Restore then open Acrefield 'Hill' with backup created on 03/05/2021 at 14:07:09?"));
  EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Hill"))), rows);
}

// Another user of a shared backups folder puts an archive of theirs there under this
// farm's name, newer than this user's own. The list says whose it is, and the restore of
// it asks again naming that user, with No as the default answer; only a Yes restores it.
TEST_F(BackupCommandsTest, AnotherUsersBackupIsMarkedAndRestoredOnlyWhenTheQuestionNamingThemIsAnswered) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user's archive needs a test run as root";
  BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)), QStringLiteral("Spring"));
  // The foreign archive is a real backup of another farm, so a Yes restores it successfully and
  // leaves rows that differ from Hill's. Its bytes are kept, the file is removed, and the other
  // user writes them back under Hill's name.
  ASSERT_TRUE(CreateFarm(QStringLiteral("Vale"), 5));
  BackupAt(QStringLiteral("Vale"), QDateTime(QDate(2022, 1, 1), QTime(0, 0, 0)), QStringLiteral("Theirs"));
  const QStringList hillRows = Rows(FarmDatabasePath(QStringLiteral("Hill")));
  const QStringList valeRows = Rows(FarmDatabasePath(QStringLiteral("Vale")));
  QFile vale(Backups(QStringLiteral("Vale_20220101_000000.bdb")));
  ASSERT_TRUE(vale.open(QIODevice::ReadOnly));
  const QByteArray archive = vale.readAll();
  vale.close();
  ASSERT_TRUE(vale.remove());
  // The other user must be able to reach the folder and create files in it before `AsOtherUser`
  // runs. The macro is needed because a fatal failure inside the helper returns only from the
  // helper.
  ASSERT_NO_FATAL_FAILURE(LetOtherUsersFindTheFolder());
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(Backups(QString())).constData(), SharedFolderKind::Sticky));
  const QByteArray theirs = QFile::encodeName(Backups(QStringLiteral("Hill_20220101_000000.bdb")));
  // The file belongs to whoever creates it, so the creation itself has to run as the other user.
  // `O_EXCL` makes it fail if the name is already taken, and mode 0644 lets this user read the
  // archive. The answer is 0 only if opening, the whole write and closing all succeeded.
  ASSERT_EQ(AsOtherUser([&] {
              const int fd = ::open(theirs.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
              const bool written = fd >= 0 && ::write(fd, archive.constData(), size_t(archive.size())) == archive.size();
              return written && ::close(fd) == 0 ? 0 : 1;
            }),
            0);
  const QString owner = UserAccountName(kOtherUser);

  // No comes first because it must leave Hill's own rows in place; after Yes the farm holds Vale's
  // rows and the No case could not be checked.
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    // A new script for each answer keeps `boxes()` to this turn's question, so its size must be 1.
    UiScript script;
    script.planDialog([&](QDialog& dialog) {
      auto* list = DialogLayout::Of(&dialog)->control<RecordListView>(ListManagerDlg::kList);
      QCoreApplication::processEvents();
      ASSERT_EQ(ListTexts(list), (QStringList{QStringLiteral("2021-03-05 14:07:09|Spring"),
                                              QStringLiteral("2022-01-01 00:00:00|(belongs to %1) Theirs").arg(owner)}));
      SelectListRow(list, 1);
      script.planAnswer(answer);
      dialog.accept();
    });
    const QString restored = RunRestoreCommand(nullptr, QStringLiteral("Hill"), {});
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text,
              QStringLiteral("Restore then open Acrefield 'Hill' with backup created on 01/01/2022 at 00:00:00?\n\n"
                             "This backup belongs to the user %1, not to you: the farm would hold whatever that "
                             "user put in it.")
                  .arg(owner));
    // With Yes and No shown, the second button is No, so pressing Enter at once does not restore.
    EXPECT_EQ(script.boxes()[0].flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(restored, answer == IDYES ? QStringLiteral("Hill") : QString());
    EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Hill"))), answer == IDYES ? valeRows : hillRows);
  }
}

// Deletes the first and last of three backups, so a wrong row shift after the first removal would
// show up in the row that is left.
TEST_F(BackupCommandsTest, DeletingBackupsRemovesFilesAndRows) {
  BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)), QStringLiteral("a"));
  BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2021, 3, 6), QTime(14, 7, 9)), QStringLiteral("b"));
  BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2021, 3, 7), QTime(14, 7, 9)), QStringLiteral("c"));
  UiScript script;
  script.planDialog([&](QDialog& dialog) {
    auto* list = DialogLayout::Of(&dialog)->control<RecordListView>(ListManagerDlg::kList);
    QCoreApplication::processEvents();
    ASSERT_EQ(list->records()->count(), 3);
    // `Select` adds to the selection without clearing it, so the second call keeps row 0; `Rows`
    // extends each choice to the whole row.
    list->selectionModel()->select(list->records()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->records()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    script.planAnswer(IDNO);
    // The answer is 1 after No as well as after Yes, so only the row count tells whether anything
    // was deleted.
    EXPECT_EQ(BackupListDelete(&dialog, list), 1);
    EXPECT_EQ(list->records()->count(), 3);
    script.planAnswer(IDYES);
    EXPECT_EQ(BackupListDelete(&dialog, list), 1);
    EXPECT_EQ(script.boxes().back().text, QStringLiteral("Are you sure you want to delete these items?"));
    EXPECT_EQ(ListTexts(list), QStringList{QStringLiteral("2021-03-06 14:07:09|b")});
    dialog.reject();
  });
  // The dialog was rejected, so no farm name comes back, although backups were deleted while it
  // was open.
  EXPECT_TRUE(RunRestoreCommand(nullptr, QStringLiteral("Hill"), {}).isEmpty());
  // The replacement turns 141709 into 140709, so the one file expected is
  // `Hill_20210306_140709.bdb`, the backup described as "b".
  EXPECT_EQ(QDir(app_ + QStringLiteral("Backups")).entryList(QDir::Files),
            QStringList{QStringLiteral("Hill_20210306_141709.bdb").replace(QStringLiteral("141709"),
                                                                           QStringLiteral("140709"))});
}

// The application folder below a home whose path passes 300 characters: every file of
// the farm passes the fixed widths of other platforms.
class LongPathBackupCommandsTest : public BackupCommandsTest {
 protected:
  // Moves the home folder of the inherited fixture, so `BackupAt` and the other helpers work
  // unchanged on long paths.
  QString Home() const override { return DeepFolder(TestHome(), 300); }
};

// File > Backup and File > Restore with the pictures, into the application folder's own
// Backups folder and into a chosen one whose backups' paths pass 600 characters: each
// backup is where its folder says and gives the farm back whole. A backup that fails
// says why, naming the whole folder.
TEST_F(LongPathBackupCommandsTest, BackupAndRestoreKeepEveryPathWholeAndAFailureSaysWhy) {
  const QString database = FarmDatabasePath(QStringLiteral("Hill"));
  // Guards the premise of the test: with shorter paths it would pass without trying what it is
  // meant for.
  ASSERT_GT(QString(app_ + QStringLiteral("Media/Hill/notes/old.pdf")).size(), 300);
  const QString chosen = DeepFolder(TestHome() + QStringLiteral("/Chosen backups"), 600);
  // Rows and media are read once before the loop. Each turn must restore exactly this state, which
  // is also what the next turn backs up.
  const QStringList rows = Rows(database);
  auto media = Files(app_ + QStringLiteral("Media/Hill"));
  media.erase(QStringLiteral("Thumbs.db"));  // never backed up
  for (const QString& setting : {QString(), chosen}) {
    SCOPED_TRACE(setting.size());
    WriteRegistryString(0, ProductKeyPath, u"Backups", kLocationsSubKey, setting.toStdU16String().c_str());
    // The setting is stored without a final slash, while `BackupsFolder()` answers with one; an
    // empty setting means the application folder's own Backups.
    const QString folder = setting.isEmpty() ? app_ + QStringLiteral("Backups/") : setting + u'/';
    EXPECT_EQ(BackupsFolder(), folder);
    BackupAt(QStringLiteral("Hill"), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)), QStringLiteral("Spring"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Hill_20210305_140709.bdb")});
    EXPECT_EQ(FirstComment(folder + QStringLiteral("Hill_20210305_140709.bdb")), QStringLiteral("Spring"));

    // The farm changes after the backup: other rows, a picture gone, another added.
    ASSERT_TRUE(QFile::remove(database));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 7));
    ASSERT_TRUE(QFile::remove(app_ + QStringLiteral("Media/Hill/1.jpg")));
    // With `1.jpg` removed and `new.jpg` added, the media comparison after the restore requires
    // the old picture back and the new one gone, so a restore that only adds files would fail.
    WriteMedia(QStringLiteral("Hill/new.jpg"), 100, 9);

    UiScript script;
    script.planDialog([&](QDialog& dialog) {
      auto* list = DialogLayout::Of(&dialog)->control<RecordListView>(ListManagerDlg::kList);
      QCoreApplication::processEvents();
      ASSERT_EQ(ListTexts(list), QStringList{QStringLiteral("2021-03-05 14:07:09|Spring")});
      SelectListRow(list, 0);
      script.planAnswer(IDYES);  // Restore then open?
      dialog.accept();
    });
    EXPECT_EQ(RunRestoreCommand(nullptr, QStringLiteral("Hill"), {}), QStringLiteral("Hill"));
    ASSERT_EQ(script.boxes().size(), 1u) << "the question alone: " << script.boxes().back().text.toStdString();
    EXPECT_EQ(Rows(database), rows);
    EXPECT_EQ(Files(app_ + QStringLiteral("Media/Hill")), media);
    // Leaves the folder without this turn's archive once its contents have been checked.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("Hill_20210305_140709.bdb")));
  }

  // A file in the way of a backups folder longer than any error text of fixed width.
  const QString blocked = DeepFolder(TestHome() + QStringLiteral("/Blocked"), 1100);
  // A plain file takes the place of a parent folder, so `in the way/Backups` cannot be created
  // whatever the user's rights are.
  QFile inTheWay(blocked + QStringLiteral("/in the way"));
  ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
  inTheWay.close();
  const QString refused = blocked + QStringLiteral("/in the way/Backups");
  WriteRegistryString(0, ProductKeyPath, u"Backups", kLocationsSubKey, refused.toStdU16String().c_str());
  UiScript script;
  script.planAnswer(IDOK);
  EXPECT_EQ(RunBackup(nullptr, QStringLiteral("Hill"), QStringLiteral("x")), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  // Only the start is compared: the full folder with its final slash, then a colon. The reason
  // after it is left open, and the whole text is printed on a mismatch.
  EXPECT_TRUE(script.boxes()[0].text.startsWith("Backup Failed\n\n" + refused + "/: "))
      << script.boxes()[0].text.toStdString();
  EXPECT_EQ(script.boxes()[0].flags, MB_OK | MB_ICONERROR);
}

}  // namespace
