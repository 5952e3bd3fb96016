// The multimedia editor takes a chosen picture in, and copies it into the farm on OK, off
// the window's thread: the window paints meanwhile under the busy cursor, which stays up
// until the new item is listed; an editor closed meanwhile drops the work, a decode
// included at the next block of its read; and a picture
// whose header claims more pixels than the program holds is refused naming its size.
#include "media/EditMediaDlg.h"
#include "CraftedPictures.h"
#include "HeldRead.h"
#include "HeldWorker.h"
#include "MediaFarmFixture.h"
#include "PictureTestUtil.h"
#include "media/MediaListDlg.h"
#include "media/PictureBox.h"
#include "support/DialogDriving.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "support/WindowPaints.h"
#include "ui/lists/ListView.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool WaitCursorUp() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::WaitCursor;
}

class PictureTakeInTest : public MediaFarmTest {
 protected:
  void SetUp() override {
    MediaFarmTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(TestHome() + QStringLiteral("/pictures")));
    chosen_ = TestHome() + QStringLiteral("/pictures/calf.jpg");
    ASSERT_TRUE(WriteTestPicture(chosen_, 1200, 800, 96, Qt::blue));
  }

  QStringList MediaFiles() const {
    return QDir(QFileInfo(GetMediaCopyPath(farm_, 1, QStringLiteral("jpg"))).absolutePath())
        .entryList(QDir::Files | QDir::Hidden);
  }
  // What this user's scratch folders in Temp hold: nothing once the editor is gone.
  QStringList TempEntries() const {
    return QDir(app_ + QStringLiteral("Temp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QStringList StoredItems() const {
    return SqliteRows(QString::fromStdU16String(path_), "SELECT COUNT(*) FROM dbObjects").rows;
  }

  QString chosen_;
};

TEST_F(PictureTakeInTest, TheWindowPaintsUnderTheBusyCursorFromTheChoiceUntilTheItemIsListed) {
  AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  HeldWorker held("EditMultimediaDlg");
  UiScript script;
  MultimediaListDlg list(nullptr, owner_);
  list.show();
  int listed = 0;
  bool busyWhenListed = false;
  QObject::connect(list.itemList()->records(), &QAbstractItemModel::rowsInserted, &list, [&] {
    ++listed;
    busyWhenListed = WaitCursorUp();
  });

  script.planDialog([](QDialog& notice) { notice.done(1); });  // all files are copies
  script.planChoice(chosen_);
  script.planDialog([&](QDialog& dialog) {
    auto& editor = static_cast<EditMultimediaDlg&>(dialog);
    auto* ok = Control<QPushButton>(editor, IDOK);
    // The chooser answers once the editor is on the screen; the picture is then prepared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs));
    EXPECT_TRUE(editor.busy());
    EXPECT_TRUE(WaitCursorUp()) << "from the first step of the preparation";
    EXPECT_FALSE(ok->isEnabled());
    ExpectTheWindowPaints(editor);
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.busy(); }, kStateWaitMs));
    EXPECT_FALSE(WaitCursorUp()) << "the picture is taken in";
    EXPECT_EQ(Control<QLineEdit>(editor, kMediaOriginal)->text(), chosen_);
    EXPECT_TRUE(ok->isEnabled());

    editor.accept();  // the copy into the farm
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs));
    EXPECT_TRUE(WaitCursorUp()) << "while the file is copied";
    EXPECT_EQ(listed, 0);
    ExpectTheWindowPaints(editor);
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isVisible(); }, kStateWaitMs));
    EXPECT_EQ(editor.result(), 1);
  });
  list.addItem();

  EXPECT_EQ(listed, 1);
  EXPECT_TRUE(busyWhenListed) << "until the item is listed";
  EXPECT_EQ(list.itemList()->records()->count(), 2);
  EXPECT_EQ(QString::fromUtf16(list.itemAt(GetSelectedListItem(list.itemList()))->row.ORIGINAL), chosen_);
  // Its thumbnail is rendered off the window's thread too, under the busy cursor.
  if (list.previewing()) {
    EXPECT_TRUE(WaitCursorUp());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.previewing(); }, kStateWaitMs));
  }
  EXPECT_FALSE(WaitCursorUp());
  const QImage shown = list.picture()->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());
  const QColor sky = shown.pixelColor(shown.width() / 2, shown.height() / 4);
  EXPECT_TRUE(sky.blue() > sky.red() + 100 && sky.blue() > sky.green() + 100) << "the new item's picture";
  EXPECT_EQ(script.unusedAnswers(), 0u);
  EXPECT_TRUE(script.boxes().empty());
}

// The editor goes while its worker holds a piece: the piece is dropped, nothing is shown
// or written for it, and its files go with it.
TEST_F(PictureTakeInTest, AnEditorClosedWhileItsWorkerRunsDropsTheWork) {
  enum class Step { Preparing, Copying };
  enum class Close { Cancel, Destroyed };
  const struct {
    const char* name;
    Step step;
    Close close;
  } cases[] = {
      {"Cancel while the picture is prepared", Step::Preparing, Close::Cancel},
      {"the editor destroyed while the picture is prepared", Step::Preparing, Close::Destroyed},
      {"Cancel while the picture is copied into the farm", Step::Copying, Close::Cancel},
      {"the editor destroyed while the picture is copied into the farm", Step::Copying, Close::Destroyed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiScript script;
    auto item = NewOwnedItem(true);
    {
      HeldWorker held("EditMultimediaDlg");
      script.planChoice(chosen_);
      auto editor = std::make_unique<EditMultimediaDlg>(nullptr, owner_, *item);
      editor->show();
      ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs));
      if (c.step == Step::Copying) {
        held.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->busy(); }, kStateWaitMs));
        editor->accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs));
      }
      ASSERT_TRUE(editor->busy());
      if (c.close == Close::Cancel) {
        editor->reject();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_NE(editor->result(), 1);
        EXPECT_FALSE(editor->busy());
        EXPECT_FALSE(WaitCursorUp());
      }
      editor.reset();
    }
    // A result posted before the close would arrive now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.boxes().empty());
    EXPECT_FALSE(WaitCursorUp());
    EXPECT_EQ(item->row.AFID_OBJ, 0);
    EXPECT_EQ(StoredItems(), QStringList{"0"});
    EXPECT_EQ(MediaFiles(), QStringList());
    EXPECT_EQ(TempEntries(), QStringList());
  }
}

// Cancel while the chosen picture is decoded in the middle of its file: the decode takes
// no further block of the file, and the editor closes leaving the farm as it was.
TEST_F(PictureTakeInTest, CancelWhileTheChosenPictureIsReadEndsItsReadAtTheNextBlock) {
  ASSERT_TRUE(WriteNoisyPicture(chosen_));
  UiScript script;
  auto item = NewOwnedItem(true);
  {
    HeldRead held(4);
    script.planChoice(chosen_);
    auto editor = std::make_unique<EditMultimediaDlg>(nullptr, owner_, *item);
    editor->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs));
    ASSERT_TRUE(editor->busy());
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->busy());
    EXPECT_LE(held.blocksAfterStop(), 1) << "blocks read after Cancel";
    EXPECT_FALSE(WaitCursorUp());
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_EQ(item->row.AFID_OBJ, 0);
  EXPECT_EQ(StoredItems(), QStringList{"0"});
  EXPECT_EQ(MediaFiles(), QStringList());
  EXPECT_EQ(TempEntries(), QStringList());
}

TEST_F(PictureTakeInTest, APictureLargerThanTheProgramHoldsIsRefusedNamingItsSize) {
  const QString small = TestHome() + QStringLiteral("/small.jpg");
  ASSERT_TRUE(WriteTestPicture(small, 64, 48));
  const struct {
    int width, height;
    bool tooLarge;
    QByteArray bytes;
  } cases[] = {
      {60000, 60000, true, JpegClaiming(small, 60000, 60000)},
      {10001, 10000, true, JpegClaiming(small, 10001, 10000)},  // one column more than the program holds
      {65535, 2, false, JpegClaiming(small, 65535, 2)},  // wide, but few pixels: refused for its damage, not its size
      // A GIF whose one frame is a pixel is decoded into its screen: the screen's size.
      {13000, 13000, true, CraftedGif(13000, 13000, {QRect(0, 0, 1, 1)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const QString claimed = TestHome() + QStringLiteral("/pictures/claimed-%1x%2.%3")
                                             .arg(c.width)
                                             .arg(c.height)
                                             .arg(c.bytes.startsWith("GIF") ? "gif" : "jpg");
    const QByteArray& bytes = c.bytes;
    ASSERT_FALSE(bytes.isEmpty());
    QFile file(claimed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    ASSERT_LT(QFileInfo(claimed).size(), 10 * 1024);

    UiScript script;
    script.planChoice(claimed);
    script.planAnswer(IDOK);
    auto item = NewOwnedItem(true);
    EditMultimediaDlg editor(nullptr, owner_, *item);
    editor.show();
    // The editor of a new item closes when its first file is refused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isVisible(); }, kStateWaitMs));
    EXPECT_NE(editor.result(), 1);
    ASSERT_EQ(script.boxes().size(), 1u);
    const QString text = script.boxes()[0].text;
    if (c.tooLarge) {
      EXPECT_EQ(text, QStringLiteral("The picture '%1' cannot be added: it is %2 x %3 pixels, more than the 100 "
                                     "million pixels this program can hold in memory.")
                          .arg(claimed)
                          .arg(c.width)
                          .arg(c.height));
    } else {
      EXPECT_TRUE(text.startsWith(QStringLiteral("The file %1 cannot be added: the picture").arg(claimed)))
          << text.toStdString();
    }
    EXPECT_EQ(script.boxes()[0].flags & 0xF0, MB_ICONERROR);
    EXPECT_EQ(StoredItems(), QStringList{"0"});
    EXPECT_EQ(TempEntries(), QStringList());
  }
}

}  // namespace
