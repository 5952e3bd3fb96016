/*
 * Drives the multimedia list and its item editor as a user would, against a scratch farm, then
 * checks the stored rows, the copies on disk and the boxes shown. A UiScript stands in for the
 * user: its answers, chooser paths and dialog handlers are queued before the step that opens the
 * box or dialog, and the boxes it met are read back afterwards. The database, the owner and the
 * application folder come from the farm fixture and are shared by the dialogs and the checks. The
 * editor reads a chosen file in the background, so a test waits for the path to appear before it
 * presses OK. The last test repeats adding and showing a picture with the application folder at a
 * very deep path.
 */
#include "media/EditMediaDlg.h"
#include "MediaFarmFixture.h"
#include "PictureTestUtil.h"
#include "core/dates/Clock.h"
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "media/MediaListDlg.h"
#include "media/MediaFiles.h"
#include "media/PictureLibrary.h"
#include "media/PictureBox.h"
#include "support/DialogDriving.h"
#include "support/LongPaths.h"
#include "support/PlantedEntries.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/reference/NameDescDlg.h"

#include "TWACODBCReadOnly.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QImageReader>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Adds to the farm fixture the steps that several tests share: finding an item's row by its key,
// making a picture outside the application folder, and running an add that has to fail.
class MultimediaDlgTest : public MediaFarmTest {
 protected:
  // Searches the rows from the top for the item's key and gives -1 when no row has it. The callers
  // pass the result straight on as a row number, so they ask only for items that are listed. They
  // ask again for each use, so a list that was filled anew or sorted differently does not mislead
  // them.
  int RowOf(MultimediaListDlg& dialog, int32_t key) {
    for (int row = 0; row < dialog.itemList()->records()->count(); ++row)
      if (dialog.keyAt(row) == key) return row;
    return -1;
  }

  // A picture of the user's, as the editor's chooser answers it.
  QString UsersPicture() {
    // The editor refuses files of the application folder, so the user's picture gets a folder of
    // its own under the test home.
    const QString original = TestHome() + QStringLiteral("/pictures/moo.png");
    QDir().mkpath(TestHome() + QStringLiteral("/pictures"));
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(WriteTestPicture(original, 120, 80, 96, Qt::blue));
    return original;
  }

  // Adds `original` as `item` through the editor, where OK is refused: the editor stays
  // open with the user's input, and what it showed is the one box, returned.
  MessageBoxCall RefusedAdd(const QString& original, MediaItem& item) {
    // The chooser of a new item opens by itself once the editor is shown, so its answer is queued
    // before show().
    UiScript script;
    script.planChoice(original);
    EditMultimediaDlg editor(nullptr, owner_, item);
    editor.show();
    // The chooser's file is read once the editor is on screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Control<QLineEdit>(editor, kMediaOriginal)->text() == original; }));
    // Answers the one box in which the refusal is told. It is queued only after the file was
    // taken, so a box during the reading would not use it up.
    script.planAnswer(IDOK);
    AcceptAndWait(editor);
    // 1 is the result of an accepted dialog. A refused OK must not set it, and must not hide the
    // window either.
    EXPECT_NE(editor.result(), 1);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(Control<QLineEdit>(editor, kMediaOriginal)->text(), original);
    EXPECT_EQ(script.boxes().size(), 1u);
    // With no box the size check above has already failed the test. The empty call then keeps the
    // return from indexing an empty list.
    return script.boxes().empty() ? MessageBoxCall{} : script.boxes()[0];
  }
};

TEST_F(MultimediaDlgTest, MakingAnItemPrimaryClearsThePreviousOne) {
  // Two items, the first of them primary, so that the change has to write two rows: the flag set
  // on one and taken from the other.
  const int32_t first = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const int32_t second = AddPicture(QStringLiteral("bella"), Qt::red, false);
  UiScript script;
  MultimediaListDlg dialog(nullptr, owner_);
  dialog.show();
  // Runs the event loop for a moment, so that what the dialog queued while being shown is done
  // before the test acts on it.
  QTest::qWait(10);

  SelectListRow(dialog.itemList(), RowOf(dialog, first));
  script.planAnswer(IDOK);  // already the primary
  dialog.makePrimary();
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_TRUE(script.boxes()[0].text.contains(QStringLiteral("already the Primary")));

  SelectListRow(dialog.itemList(), RowOf(dialog, second));
  // For an item that is not the primary the box is a question, and only Yes makes the change.
  script.planAnswer(IDYES);
  dialog.makePrimary();
  EXPECT_EQ(StoredFlags(second), kMediaPrimaryFlag);
  EXPECT_EQ(StoredFlags(first), 0);
  // Column 0 marks the primary with an asterisk. The list must show the change at once, without
  // being opened again.
  EXPECT_EQ(dialog.itemList()->records()->cellText(RowOf(dialog, second), 0), QStringLiteral("*"));
  EXPECT_EQ(dialog.itemList()->records()->cellText(RowOf(dialog, first), 0), QString());
}

// A row keeps the item's key and its texts: the preview, the editor and the row after
// OK show the item as stored now, changed behind the open list.
TEST_F(MultimediaDlgTest, ThePreviewAndTheEditorShowTheItemAsStoredNow) {
  const int32_t first = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const int32_t second = AddPicture(QStringLiteral("bella"), Qt::red, false);
  UiScript script;
  MultimediaListDlg dialog(nullptr, owner_);
  dialog.show();
  QTest::qWait(10);
  // The other row is selected first, so that selecting the second item later is a real change of
  // selection and loads its preview after the update.
  SelectListRow(dialog.itemList(), RowOf(dialog, first));
  // Written straight to the database, past the dialog, so the open list still holds the old text
  // for this row.
  Exec(("UPDATE dbObjects SET COMMENT = 'bella in the barn' WHERE AFID_OBJ = " + std::to_string(second)).c_str());

  SelectListRow(dialog.itemList(), RowOf(dialog, second));
  EXPECT_EQ(Control<QLineEdit>(dialog, kMediaComment)->text(), QStringLiteral("bella in the barn"));
  // editItem() does not return until the editor is closed. The handler must therefore be queued
  // first; it does the user's part while the editor is open.
  script.planDialog([](QDialog& editor) {
    auto* comment = Control<QLineEdit>(editor, kMediaComment);
    EXPECT_EQ(comment->text(), QStringLiteral("bella in the barn"));
    comment->setText(QStringLiteral("bella at pasture"));
    static_cast<EditMultimediaDlg&>(editor).accept();
  });
  dialog.editItem();
  // The new comment has to arrive in three places: the row's text in column 4, the item read for
  // that row, and the preview's own field.
  EXPECT_EQ(dialog.itemList()->records()->cellText(RowOf(dialog, second), 4), QStringLiteral("bella at pasture"));
  EXPECT_EQ(QString::fromUtf16(dialog.itemAt(RowOf(dialog, second))->row.COMMENT), QStringLiteral("bella at pasture"));
  EXPECT_EQ(Control<QLineEdit>(dialog, kMediaComment)->text(), QStringLiteral("bella at pasture"));
}

TEST_F(MultimediaDlgTest, APrimaryMustBeChosenAgainAfterItsDelete) {
  const int32_t first = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const int32_t second = AddPicture(QStringLiteral("bella"), Qt::red, false);
  // The copy is named by the item's key in decimal, filled with zeros to eight digits: key 1 gives
  // 00000001.BMP.
  const QString firstCopy = app_ + QStringLiteral("Media/Home/%1.BMP").arg(first, 8, 10, QLatin1Char('0'));
  // Without this check a wrong path would let the later test for the file's absence pass although
  // nothing was deleted.
  ASSERT_TRUE(QFile::exists(firstCopy));
  UiScript script;
  MultimediaListDlg dialog(nullptr, owner_);
  dialog.show();
  QTest::qWait(10);

  SelectListRow(dialog.itemList(), RowOf(dialog, first));
  script.planAnswer(IDYES);  // delete?
  script.planAnswer(IDOK);   // the primary has been deleted
  dialog.deleteItem();
  EXPECT_EQ(dialog.itemList()->records()->count(), 1);
  EXPECT_FALSE(QFile::exists(firstCopy));
  ASSERT_EQ(script.boxes().size(), 2u);
  EXPECT_TRUE(script.boxes()[1].text.contains(QStringLiteral("Primary has been deleted")));

  // One item is left and it is not primary, so the list may not close yet. The refusal is a box of
  // its own and needs its own answer.
  script.planAnswer(IDOK);  // closing is refused
  dialog.closeList();
  EXPECT_TRUE(dialog.isVisible());

  SelectListRow(dialog.itemList(), RowOf(dialog, second));
  script.planAnswer(IDYES);
  dialog.makePrimary();
  // No answer is queued for this second closing: with a primary chosen it must go through without
  // a box.
  dialog.closeList();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 1);
  // Shows that each planned box really came, the question before the new primary included.
  EXPECT_EQ(script.unusedAnswers(), 0u);
}

// The farm's pictures are kept through the user's own link on a disk that is not there
// now: an item is not deleted, which would leave its picture behind there; the box names
// the link and says to connect the disk.
TEST_F(MultimediaDlgTest, AnItemWhosePictureIsOnADiskNotThereIsNotDeleted) {
  const int32_t key = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const QString media = app_ + QStringLiteral("Media/Home");
  // A link cannot be made under a name that is taken, so the real folder goes first, with the copy
  // inside it.
  ASSERT_TRUE(QDir(media).removeRecursively());
  // The link's target does not exist. Making such a link still works, and following it fails, just
  // as with a disk that is not mounted.
  ASSERT_TRUE(QFile::link(TestHome() + QStringLiteral("/disk-not-mounted/Home"), media));
  UiScript script;
  MultimediaListDlg dialog(nullptr, owner_);
  dialog.show();
  QTest::qWait(10);

  SelectListRow(dialog.itemList(), RowOf(dialog, key));
  // A single answer is enough: the refusal comes in place of the question whether to delete.
  script.planAnswer(IDOK);
  dialog.deleteItem();
  EXPECT_EQ(script.unusedAnswers(), 0u);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_TRUE(script.boxes()[0].text.contains(media + QStringLiteral(" is a symbolic link to ")))
      << script.boxes()[0].text.toStdString();
  EXPECT_TRUE(script.boxes()[0].text.contains(QStringLiteral("Connect the disk"))) << script.boxes()[0].text.toStdString();
  EXPECT_EQ(dialog.itemList()->records()->count(), 1);
  // Counted in the database file as well, because the list could still show a row whose record is
  // already gone.
  EXPECT_EQ(SqliteRows(QString::fromStdU16String(path_), "SELECT COUNT(*) FROM dbObjects").rows, QStringList{"1"});
}

TEST_F(MultimediaDlgTest, AnOwnerWithoutMediaOpensTheEditorAndCancellingClosesBoth) {
  UiScript script;
  bool listClosed = false;
  // Handlers are used in the order in which the dialogs open: the list first, then the editor on
  // top of it. The list's handler keeps waiting while the editor is handled inside that wait, and
  // ends once the list has closed too.
  script.planDialog([&](QDialog& list) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }, 20000));
    listClosed = true;
  });
  script.planDialog([&](QDialog& editor) {
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Acrefield Manager - Multimedia"));
    QTest::qWait(10);  // the chooser opens at once; the user cancels it
  });
  script.planChoice(QString());
  EXPECT_EQ(RunMultimediaList(nullptr, owner_), 1);
  EXPECT_TRUE(listClosed);
  // A second request would mean that the editor had opened its chooser again after the cancel.
  EXPECT_EQ(script.chooserRequests().size(), 1u);
}

TEST_F(MultimediaDlgTest, TheEditorAddsAPictureWithItsCopyAndMetadata) {
  const QString original = TestHome() + QStringLiteral("/pictures/moo.png");
  QDir().mkpath(TestHome() + QStringLiteral("/pictures"));
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // The title holds an ampersand and a closing tag, which would break the metadata XML if they
  // were stored unescaped. Reading the same text back below proves the round trip.
  image.setText(QStringLiteral("Title"), QStringLiteral("Moo & </value>"));
  ASSERT_TRUE(image.save(original));

  UiScript script;
  script.planChoice(original);
  auto item = NewOwnedItem(true);
  EditMultimediaDlg editor(nullptr, owner_, *item);
  editor.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QLineEdit>(editor, kMediaOriginal)->text() == original; }));
  AcceptAndWait(editor);
  EXPECT_EQ(editor.result(), 1);
  ASSERT_NE(item->row.AFID_OBJ, 0);
  EXPECT_EQ(item->row.FLAGS, kMediaPrimaryFlag);
  // Nothing was typed as a comment, so the item takes the file's name.
  EXPECT_EQ(QString::fromUtf16(item->row.COMMENT), QStringLiteral("moo.png"));
  const QString copy = MediaItemCopyPath(owner_.farmName, item->row);
  // The original is a PNG, yet the copy in the farm is a bitmap, in the picture's full size of 300
  // by 200.
  EXPECT_TRUE(copy.endsWith(QStringLiteral(".BMP")));
  EXPECT_EQ(QImageReader(copy).size(), QSize(300, 200));

  auto stored = std::make_unique<MediaObjectRecord>();
  // ReadMediaObject takes the address of a pointer to the record, so the pointer needs a variable
  // of its own; the unique_ptr keeps the ownership.
  MediaObjectRecord* slot = stored.get();
  ASSERT_EQ(ReadMediaObject(db_, item->row.AFID_OBJ, &slot), 1);
  const std::vector<MetadataEntry> rows = ParseMetadataXml(QString::fromUtf16(stored->METADATA));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(MetadataEntryText(rows[0], 1), QStringLiteral("Moo & </value>"));
  EXPECT_EQ(QString::fromUtf16(stored->ORIGINAL), original);
  // The original's time is kept as fourteen digits, year to second, such as 20310506070809.
  EXPECT_EQ(QString::fromUtf16(stored->ORIGTS).size(), 14);
}

TEST_F(MultimediaDlgTest, ARefusedWriteShowsOneBoxAndKeepsTheEditorOpen) {
  const QString original = UsersPicture();
  // The trigger makes the database itself refuse each insert into this table while reading still
  // works, so the add fails only at its last step, when the copy has already been made.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbObjects BEGIN SELECT RAISE(ABORT, 'refused'); END");

  auto item = NewOwnedItem(false);
  const MessageBoxCall box = RefusedAdd(original, *item);
  EXPECT_TRUE(box.text.contains(QStringLiteral("refused")));
  // The mask keeps only the bits for the box's icon, so the check does not depend on its buttons:
  // 0x11, an error box with OK and Cancel, gives 0x10, which is MB_ICONERROR.
  EXPECT_EQ(box.flags & 0xF0, MB_ICONERROR);
  // A key of 0 marks an item that is not stored. A failed insert must leave it so, or a later OK
  // would take the item for an existing row.
  EXPECT_EQ(item->row.AFID_OBJ, 0);
  // The copy made for the item goes with it.
  EXPECT_TRUE(QDir(QFileInfo(GetMediaCopyPath(farm_, 1, QStringLiteral("png"))).absolutePath())
                  .isEmpty(QDir::Files | QDir::Hidden));
}

// A farm open for viewing only: the picture is refused with the sentence that says why,
// before its copy is written into the farm's media folder; the editor keeps the input.
TEST_F(MultimediaDlgTest, APictureAddedToAFarmOpenForViewingIsRefusedBeforeItsCopyIsWritten) {
  const QString original = UsersPicture();
  // Opens the farm's database again on the same handle, this time for reading only; the editor
  // works through that connection.
  ASSERT_EQ(fnODBCOpenDatabase(db_, kDatabaseSqlite, path_.c_str(), kOpenReadOnly | kOpenWaitLong, u"test", __LINE__),
            1);
  // Only the folder of this path is wanted; the key and the file type just complete the call.
  const QString media = QFileInfo(GetMediaCopyPath(farm_, 1, QStringLiteral("png"))).absolutePath();
  // The folder must be missing beforehand, or its absence at the end would say nothing about the
  // refused add.
  ASSERT_FALSE(QFileInfo::exists(media));

  auto item = NewOwnedItem(false);
  EXPECT_EQ(RefusedAdd(original, *item).text.toStdString(),
            "This change was not made: you may only view the Acrefield 'Home'. It was opened for viewing only. To "
            "change it, open it again.");
  EXPECT_EQ(item->row.AFID_OBJ, 0);
  EXPECT_FALSE(QFileInfo::exists(media)) << "nothing was written for a copy, its folder neither";
}

// A link put in place of the farm's media folder (to another farm's pictures, say): the
// editor names it once, writes no item and no copy, and stays open with the user's input.
TEST_F(MultimediaDlgTest, AMediaFolderThatMayNotHoldTheFarmsPicturesIsNamedAndNothingIsWritten) {
  const QString original = UsersPicture();
  const QString media = QFileInfo(GetMediaCopyPath(farm_, 1, QStringLiteral("png"))).absolutePath();
  const QString elsewhere = TestHome() + QStringLiteral("/elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  // Clears the name for the link, while the next line makes sure that the folder above it exists.
  QDir(media).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(media).absolutePath()));
  // Making a link that belongs to another user takes root rights. The skip leaves the test here,
  // so on an ordinary run nothing below is checked.
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user's link needs a test run as root";
  ASSERT_TRUE(PlantOthersLink(media, elsewhere));

  auto item = NewOwnedItem(false);
  const QString box = RefusedAdd(original, *item).text;
  EXPECT_TRUE(box.startsWith(QStringLiteral("The file %1 cannot be added: ").arg(original))) << box.toStdString();
  EXPECT_TRUE(box.contains(media + QStringLiteral(" is a symbolic link"))) << box.toStdString();
  EXPECT_EQ(item->row.AFID_OBJ, 0);
  EXPECT_EQ(SqliteRows(QString::fromStdU16String(path_), "SELECT COUNT(*) FROM dbObjects").rows, QStringList{"0"});
  // Looks behind the link: a copy written through it would land here. Hidden entries count too,
  // while the dot entries are left out because each folder has them.
  EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(MultimediaDlgTest, TheChooserStartsInTheUsersPicturesUntilAFolderWasUsed) {
  UiScript script;
  // Opens the editor on a new item, answers its chooser with `choice`; where it started.
  const auto startOfChooser = [&](const QString& choice) {
    script.planChoice(choice);
    auto item = NewMediaItem();
    item->ownerKey = owner_.ownerKey;
    item->ownerKind = owner_.ownerKind;
    EditMultimediaDlg editor(nullptr, owner_, *item);
    editor.show();
    QTest::qWait(10);
    editor.reject();
    // The script is shared by all calls of this lambda and its requests add up, so the last one
    // belongs to the editor just closed.
    return script.chooserRequests().empty() ? QString() : script.chooserRequests().back().startPath;
  };
  EXPECT_EQ(startOfChooser(QString()), QDir::homePath()) << "no Pictures folder: home";
  const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
  QDir().mkpath(pictures);
  EXPECT_EQ(startOfChooser(QString()), pictures);

  const QString used = QDir::homePath() + QStringLiteral("/barn photos");
  QDir().mkpath(used);
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(used + QStringLiteral("/calf.png")));
  // The editor is rejected after the choice and no item is saved, yet the folder counts as used:
  // the next chooser starts there.
  startOfChooser(used + QStringLiteral("/calf.png"));
  EXPECT_EQ(startOfChooser(QString()), used) << "the folder last used";
}

TEST_F(MultimediaDlgTest, RefusesFilesOfTheApplicationFolderAndWritesNothingUnchanged) {
  const int32_t key = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  UiScript script;
  auto item = NewMediaItem();
  // Reads the stored row straight into the item's own record, so the editor opens on it as on an
  // existing item.
  MediaObjectRecord* slot = &item->row;
  ASSERT_EQ(ReadMediaObject(db_, key, &slot), 1);
  const QString stamp = QString::fromUtf16(item->row.TIMESTAMP);

  EditMultimediaDlg editor(nullptr, owner_, *item);
  editor.show();
  QTest::qWait(10);
  // A path inside the farm's media folder: the application's own copies may not be taken as
  // originals.
  script.planChoice(app_ + QStringLiteral("Media/Home/00000001.BMP"));
  script.planAnswer(IDOK);
  EXPECT_FALSE(editor.browse());
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Path not permitted for this action (Multimedia)"));
  EXPECT_EQ(script.boxes()[0].flags & 0xF0, MB_ICONERROR);

  SetClockForTests(ClockNow().addSecs(60));  // a write would give a later time stamp
  editor.accept();
  // OK with nothing changed still closes the editor as accepted; only the write is left out.
  EXPECT_EQ(editor.result(), 1);
  auto stored = std::make_unique<MediaObjectRecord>();
  MediaObjectRecord* storedSlot = stored.get();
  ASSERT_EQ(ReadMediaObject(db_, key, &storedSlot), 1);
  EXPECT_EQ(QString::fromUtf16(stored->TIMESTAMP), stamp);
}

TEST_F(MultimediaDlgTest, ReloadingAChangedOriginalReplacesTheCopyAndItsTimeStamp) {
  const int32_t key = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  auto item = NewMediaItem();
  MediaObjectRecord* slot = &item->row;
  ASSERT_EQ(ReadMediaObject(db_, key, &slot), 1);
  const QString original = QString::fromUtf16(item->row.ORIGINAL);
  // Replaces the original under the same path. The new size of 320 by 240 is how the check at the
  // end knows the new copy.
  ASSERT_TRUE(WriteTestPicture(original, 320, 240, 96, Qt::red));
  QFile file(original);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // The time is set after the picture is written, since writing would renew it. It is given in
  // UTC, so the expected 20310506070809 does not depend on the machine's time zone.
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9), QTimeZone::utc()),
                               QFileDevice::FileModificationTime));
  file.close();

  UiScript script;
  // Queued before show(), because the editor compares the original with the stored time stamp
  // while it opens and tells of the change then.
  script.planAnswer(IDOK);  // the original has changed
  EditMultimediaDlg editor(nullptr, owner_, *item);
  editor.show();
  QTest::qWait(10);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_TRUE(script.boxes()[0].text.startsWith(QStringLiteral("Original file has changed")));
  editor.reload();
  // The new picture is read in the background; pressing OK is left until the editor has taken it.
  WaitUntilTaken(editor);
  AcceptAndWait(editor);
  EXPECT_EQ(editor.result(), 1);

  auto stored = std::make_unique<MediaObjectRecord>();
  MediaObjectRecord* storedSlot = stored.get();
  ASSERT_EQ(ReadMediaObject(db_, key, &storedSlot), 1);
  EXPECT_EQ(QString::fromUtf16(stored->ORIGTS), QStringLiteral("20310506070809"));
  EXPECT_EQ(QImageReader(MediaItemCopyPath(owner_.farmName, *stored)).size(), QSize(320, 240));
}

TEST_F(MultimediaDlgTest, CalendarAndCalculatorEditTheDateFieldAndCancelLeavesIt) {
  const int32_t key = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);  // dated 1 March 2024
  auto item = NewMediaItem();
  MediaObjectRecord* slot = &item->row;
  ASSERT_EQ(ReadMediaObject(db_, key, &slot), 1);
  UiScript script;
  EditMultimediaDlg editor(nullptr, owner_, *item);
  editor.show();
  QTest::qWait(10);
  auto* date = Control<QLineEdit>(editor, kMediaDate);
  const struct {
    int id, bitmap;
    const char* tip;
  } buttons[] = {{kMediaCalendar, kBitmapCalendar, "Select the date from a calendar"},
                 {kMediaCalculator, kBitmapCalculator, "Calculate date by adding or subtracting days, months or years"},
                 {kMediaNewLocation, kBitmapNew, "Create new item in list"}};
  for (const auto& button : buttons) {
    auto* tool = Control<QToolButton>(editor, button.id);
    ASSERT_NE(tool, nullptr) << button.id;
    // Icons have no comparison of their own, so both are drawn at 16 pixels and the images
    // compared.
    EXPECT_EQ(tool->icon().pixmap(16).toImage(), IconForBitmap(button.bitmap).pixmap(16).toImage()) << button.id;
    EXPECT_TRUE(tool->toolTip().contains(QString::fromUtf8(button.tip))) << button.id;
    EXPECT_TRUE(tool->isEnabled()) << button.id;
  }

  // Each handler notes here the date its dialog opened with. Press() comes back only after the
  // dialog has closed, so the value can be checked right after it.
  QDate opened;
  script.planDialog([&](QDialog& calendar) {
    opened = Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->selectedDate();
    EXPECT_FALSE(Control(calendar, CalendarDlg::kTime)->isEnabled()) << "the date field has no time";
    // A leap day, chosen so that adding a year in the calculator meets a date that does not exist.
    Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(QDate(1996, 2, 29));
    Press(calendar, CalendarDlg::kOk);
  });
  Press(editor, kMediaCalendar);
  EXPECT_EQ(opened, QDate(2024, 3, 1));
  // The parsed form is a letter followed by year, month and day, here 1996, 02 and 29.
  EXPECT_EQ(ParseDateText(date->text()), QStringLiteral("a19960229"));

  script.planDialog([&](QDialog& calculator) {
    opened = Control<QDateEdit>(calculator, DateCalculatorDlg::kStart)->date();
    Control<QLineEdit>(calculator, DateCalculatorDlg::kYears)->setText(QStringLiteral("1"));
    Press(calculator, DateCalculatorDlg::kAdd);
    Press(calculator, DateCalculatorDlg::kOk);
  });
  Press(editor, kMediaCalculator);
  // The calculator starts from what the calendar has just put in the field, not from the stored 1
  // March 2024.
  EXPECT_EQ(opened, QDate(1996, 2, 29));
  const QString calculated = date->text();
  // 29 February 1996 plus one year falls back to 28 February, as 1997 has no 29th.
  EXPECT_EQ(ParseDateText(calculated), QStringLiteral("a19970228"));

  // Cancel in either dialog, even after changing its choice, leaves the field alone.
  script.planDialog([](QDialog& calendar) {
    Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(QDate(2001, 1, 1));
    Press(calendar, CalendarDlg::kCancel);
  });
  Press(editor, kMediaCalendar);
  script.planDialog([](QDialog& calculator) {
    Control<QLineEdit>(calculator, DateCalculatorDlg::kDays)->setText(QStringLiteral("5"));
    // Add works out 5 March 1997 inside the calculator only; Cancel must keep it from the field.
    Press(calculator, DateCalculatorDlg::kAdd);
    Press(calculator, DateCalculatorDlg::kCancel);
  });
  Press(editor, kMediaCalculator);
  EXPECT_EQ(date->text(), calculated);

  // A new location is added, selected and stored with the item.
  script.planDialog([](QDialog& dialog) {
    Control<QLineEdit>(dialog, NameDescDlg::kNameEdit)->setText(QStringLiteral("North paddock"));
    Press(dialog, NameDescDlg::kOkButton);
  });
  Press(editor, kMediaNewLocation);
  auto* location = Control<QComboBox>(editor, kMediaLocation);
  EXPECT_EQ(location->currentText(), QStringLiteral("North paddock"));

  editor.accept();
  EXPECT_EQ(editor.result(), 1);
  auto stored = std::make_unique<MediaObjectRecord>();
  MediaObjectRecord* storedSlot = stored.get();
  ASSERT_EQ(ReadMediaObject(db_, key, &storedSlot), 1);
  EXPECT_EQ(QString::fromUtf16(stored->DATE), QStringLiteral("a19970228"));
  EXPECT_EQ(stored->AFID_LOC, location->currentData().toInt());
  // Without this line the check above would also pass with no location at all, since missing data
  // reads as 0 on both sides.
  EXPECT_NE(stored->AFID_LOC, 0);
}

TEST_F(MultimediaDlgTest, ANewItemKeepsItsDateButtonsOffUntilAFileIsChosen) {
  const QString original = TestHome() + QStringLiteral("/notes.txt");
  QFile file(original);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A plain text file: the buttons come on for any kind of file that is taken, not for pictures
  // alone.
  file.write("calving notes");
  file.close();
  UiScript script;
  auto item = NewMediaItem();
  EditMultimediaDlg editor(nullptr, owner_, *item);
  script.planChoice(original);
  editor.show();  // the chooser opens once the editor is up
  // Checked before the event loop runs again, so the chooser has not opened yet and the item still
  // has no file.
  for (int id : {kMediaCalendar, kMediaCalculator, kMediaNewLocation}) EXPECT_FALSE(Control(editor, id)->isEnabled()) << id;
  QTest::qWait(10);
  for (int id : {kMediaCalendar, kMediaCalculator, kMediaNewLocation}) EXPECT_TRUE(Control(editor, id)->isEnabled()) << id;
}

TEST_F(MultimediaDlgTest, ScreenshotOfTheEditor) {
  const int32_t key = AddPicture(QStringLiteral("Daisy in the meadow"), QColor(230, 200, 40), true);
  auto item = NewMediaItem();
  MediaObjectRecord* slot = &item->row;
  ASSERT_EQ(ReadMediaObject(db_, key, &slot), 1);
  UiScript script;
  EditMultimediaDlg editor(nullptr, owner_, *item);
  editor.show();
  QTest::qWait(50);
  // Nothing is asserted about the look; the test only has to open the editor on a stored picture
  // and save the image.
  SaveScreenshot(editor, "multimedia-editor");
}

TEST_F(MultimediaDlgTest, ScreenshotOfTheListWithThumbnails) {
  AddPicture(QStringLiteral("Daisy in the meadow"), QColor(230, 200, 40), true);
  AddPicture(QStringLiteral("Bella at the show"), QColor(200, 60, 50), false);
  AddPicture(QStringLiteral("Calf, first day"), QColor(60, 110, 200), false);
  UiScript script;
  MultimediaListDlg dialog(nullptr, owner_);
  dialog.resize(900, 560);
  dialog.show();
  QTest::qWait(50);
  // One picture per selected item: the preview shows the selected item's thumbnail.
  for (int row = 0; row < 3; ++row) {
    SelectListRow(dialog.itemList(), row);
    // Thumbnails are made in the background, so the grab waits for this row's own; otherwise the
    // image could show the picture of the row before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.previewing(); }));
    EXPECT_FALSE(dialog.picture()->pixmap().isNull());
    EXPECT_FALSE(dialog.grab().isNull());
    SaveScreenshot(dialog, ("multimedia-list-" + std::to_string(row + 1)).c_str());
  }
}

// The application folder below a home whose path passes 300 characters.
class LongPathMultimediaDlgTest : public MultimediaDlgTest {
 protected:
  // Only the application folder moves down to the deep path. TestHome() stays short, so the user's
  // own pictures still have paths that an item can keep.
  QString Home() const override { return DeepFolder(TestHome(), 300); }
};

// A picture added through the editor gets its copy deep in the media folder and is shown
// from there. A file whose own path is longer than an item keeps of it is refused with
// the whole path and the reason, and nothing is written for it.
TEST_F(LongPathMultimediaDlgTest, APictureIsAddedAndShownAndAnOriginalTooLongToKeepIsRefused) {
  const QString original = TestHome() + QStringLiteral("/pictures/moo.png");
  QDir().mkpath(TestHome() + QStringLiteral("/pictures"));
  ASSERT_TRUE(WriteTestPicture(original, 300, 200, 96, Qt::blue));
  UiScript script;
  script.planChoice(original);
  auto item = NewOwnedItem(true);
  {
    EditMultimediaDlg editor(nullptr, owner_, *item);
    editor.show();
    // The inner block ends the editor's life before the list opens, so the list shows what was
    // stored and not what the editor holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QLineEdit>(editor, kMediaOriginal)->text() == original; }));
    AcceptAndWait(editor);
    EXPECT_EQ(editor.result(), 1);
  }
  const QString copy = MediaItemCopyPath(owner_.farmName, item->row);
  EXPECT_TRUE(copy.startsWith(app_ + QStringLiteral("Media/Home/"))) << copy.toStdString();
  EXPECT_EQ(QImageReader(copy).size(), QSize(300, 200));
  {
    MultimediaListDlg list(nullptr, owner_);
    list.show();
    SelectListRow(list.itemList(), RowOf(list, item->row.AFID_OBJ));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.picture()->pixmap().isNull(); }));
    // The blue sky of the picture, not an icon for a file that did not show.
    const QImage shown = list.picture()->pixmap().toImage();
    // Taken from the middle of the upper half. The thumbnail is scaled, so the colour is not
    // compared exactly: blue must lead red and green by more than 100 of 255.
    const QColor sky = shown.pixelColor(shown.width() / 2, shown.height() / 4);
    EXPECT_TRUE(sky.blue() > sky.red() + 100 && sky.blue() > sky.green() + 100) << sky.name().toStdString();
  }

  // With a folder path of 256 characters, the nine of "/calf.png" bring it to 265, just past the
  // 260 that an item keeps. The next line makes sure of it.
  const QString tooLong = DeepFolder(TestHome() + QStringLiteral("/deep pictures"), 256) + QStringLiteral("/calf.png");
  ASSERT_GT(tooLong.size(), 260);
  ASSERT_TRUE(WriteTestPicture(tooLong, 120, 80, 96, Qt::red));
  // Read before the refused choice: a file that is not taken must not change the folder where the
  // next chooser starts.
  const QString lastFolder = LocationSetting(u"LastObject");
  // Opened on the item saved above, so the field already holds the first picture's path, and the
  // refusal has to leave it there.
  EditMultimediaDlg editor(nullptr, owner_, *item);
  editor.show();
  script.planChoice(tooLong);
  script.planAnswer(IDOK);
  EXPECT_FALSE(editor.browse());
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text,
            QStringLiteral("The file %1 cannot be added: its path has %2 characters, and a multimedia item keeps at "
                           "most 260 of the path of its file. Move the file to a folder with a shorter path, then "
                           "add it from there.")
                .arg(tooLong)
                .arg(tooLong.size()));
  EXPECT_EQ(script.boxes()[0].flags & 0xF0, MB_ICONERROR);
  EXPECT_EQ(Control<QLineEdit>(editor, kMediaOriginal)->text(), original);
  EXPECT_EQ(LocationSetting(u"LastObject"), lastFolder);
}

}  // namespace
