// Pictures added and shown while the Temp folder of the application folder is shared with
// another user (kOtherUser), who has put entries of its own where a program might write:
// a link to a file of this user's, a FIFO, and a file of its own that everyone may write.
// The editor and the thumbnails touch none of them, and the farm gets this user's picture.
#include "media/EditMediaDlg.h"
#include "MediaFarmFixture.h"
#include "PictureTestUtil.h"
#include "media/MediaListDlg.h"
#include "media/PictureBox.h"
#include "support/DialogDriving.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/lists/ListView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Names in Temp a program could pick for a picture it prepares or a thumbnail.
const char* const kGuessedNames[] = {"$$IMAGE_00000000$$.BMP", "$$THUMB$$.BMP"};

// Whether a thumbnail shows the blue sky of the chosen picture (WriteTestPicture).
bool BlueSky(const QImage& image) {
  if (image.isNull()) return false;
  const QColor sky = image.pixelColor(image.width() / 2, image.height() / 4);
  return sky.blue() > sky.red() + 100 && sky.blue() > sky.green() + 100;
}

class SharedTempPictureTest : public MediaFarmTest {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
    MediaFarmTest::SetUp();
    temp_ = app_ + QStringLiteral("Temp");
    ASSERT_TRUE(QDir().mkpath(temp_));
    chosen_ = TestHome() + QStringLiteral("/pictures/moo.png");
    ASSERT_TRUE(QDir().mkpath(TestHome() + QStringLiteral("/pictures")));
    ASSERT_TRUE(WriteTestPicture(chosen_, 300, 200, 96, Qt::blue));
    // A private file of this user's, for links of the other user's to lead to.
    diary_ = TestHome() + QStringLiteral("/diary.txt");
    QFile own(diary_);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly) && own.write("calving on Tuesday") > 0);
    own.close();
    ASSERT_TRUE(own.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  }

  // Everything in Temp, hidden entries and FIFOs included.
  QStringList TempEntries() const {
    QStringList names =
        QDir(temp_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
  }

  // Adds the chosen picture through the editor of a new item; its key, 0 when not added.
  int32_t AddThroughTheEditor(UiScript& script) {
    script.planChoice(chosen_);
    auto item = NewOwnedItem(false);
    EditMultimediaDlg editor(nullptr, owner_, *item);
    editor.show();
    // The chooser opens once the editor is on screen; a file refused closes the editor.
    const auto original = Control<QLineEdit>(editor, kMediaOriginal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return original->text() == chosen_ || !editor.isVisible(); }));
    if (!editor.isVisible()) return 0;
    AcceptAndWait(editor);
    return editor.result() == 1 ? item->row.AFID_OBJ : 0;
  }

  QString temp_;
  QString chosen_;
  QString diary_;
};

TEST_F(SharedTempPictureTest, AnAddAndItsThumbnailsTouchNothingTheOtherUserPutInTemp) {
  // The other user's own picture, for a file others may write.
  QImage red(300, 200, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray othersPicture;
  QBuffer buffer(&othersPicture);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "BMP"));

  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const PlantCase& p : kPlants) {
      SCOPED_TRACE(std::string(kind == SharedFolderKind::Sticky ? "sticky" : "group") + " Temp, " + p.name);
      ASSERT_TRUE(QDir(temp_).removeRecursively() && QDir().mkpath(temp_));
      ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(temp_).constData(), kind));
      std::map<QString, EntryState> planted;
      for (const char* name : kGuessedNames) {
        const QString path = temp_ + u'/' + QLatin1String(name);
        ASSERT_TRUE(PlantEntry(path, p.plant, diary_, othersPicture));
        planted[path] = StateOf(path);
      }
      const EntryState diaryBefore = StateOf(diary_);
      const auto untouched = [&] {
        EXPECT_EQ(StateOf(diary_), diaryBefore) << "this user's own file";
        for (const auto& [path, state] : planted) EXPECT_EQ(StateOf(path), state) << path.toStdString();
        EXPECT_EQ(TempEntries(), QStringList({kGuessedNames[0], kGuessedNames[1]})) << "nothing of this user's stays";
      };

      UiScript script;
      const int32_t key = AddThroughTheEditor(script);
      ASSERT_NE(key, 0);
      EXPECT_TRUE(script.boxes().empty());
      auto stored = NewMediaItem();
      MediaObjectRecord* slot = &stored->row;
      ASSERT_EQ(ReadMediaObject(db_, key, &slot), 1);
      const QString copy = MediaItemCopyPath(owner_.farmName, stored->row);
      EXPECT_EQ(QImage(copy).convertToFormat(QImage::Format_RGB32),
                QImage(chosen_).convertToFormat(QImage::Format_RGB32))
          << "the farm keeps the picture this user chose";
      untouched();

      // The main window's picture and the multimedia list's preview.
      PictureBox box;
      box.resize(208, 208);
      box.setPicturePath(copy);
      ShowMediaFile(&box, copy);
      EXPECT_TRUE(QTest::qWaitFor([&] { return BlueSky(box.pixmap().toImage()); }));
      {
        MultimediaListDlg list(nullptr, owner_);
        list.show();
        int row = 0;
        while (row < list.itemList()->records()->count() && list.keyAt(row) != key) ++row;
        SelectListRow(list.itemList(), row);
        EXPECT_TRUE(QTest::qWaitFor([&] { return BlueSky(list.picture()->pixmap().toImage()); }));
      }
      untouched();
    }
  }
}

TEST_F(SharedTempPictureTest, APictureThatCannotBePreparedIsNamedAsTheUserChoseIt) {
  const struct {
    const char* name;
    std::function<void()> arrange;
    QString said;  // besides the chosen file
  } cases[] = {
      {"a damaged picture",
       [&] {
         QFile file(chosen_);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("\x89PNG\r\n\x1a\n not a picture after all");
       },
       QStringLiteral("the picture")},
      {"a file in the place of Temp",
       [&] {
         ASSERT_TRUE(QDir(temp_).removeRecursively());
         QFile file(temp_);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       },
       temp_ + QStringLiteral(": Not a directory")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteTestPicture(chosen_, 300, 200, 96, Qt::blue));
    ASSERT_NO_FATAL_FAILURE(c.arrange());
    UiScript script;
    script.planAnswer(IDOK);
    EXPECT_EQ(AddThroughTheEditor(script), 0);
    ASSERT_EQ(script.boxes().size(), 1u);
    const QString text = script.boxes()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The file %1 cannot be added: ").arg(chosen_))) << text.toStdString();
    EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
    EXPECT_EQ(SqliteRows(QString::fromStdU16String(path_), "SELECT COUNT(*) FROM dbObjects").rows, QStringList{"0"});
    if (QFileInfo(temp_).isDir()) {
      EXPECT_EQ(TempEntries(), QStringList());
    }
  }
}

// The editor's picture lies in a folder of this user's alone while the editor is open, is
// read through what it holds open even when another member of a group folder swapped the
// folder's name for one of its own, and is gone when the editor closes, whichever way.
TEST_F(SharedTempPictureTest, TheEditorsPictureIsItsOwnUntilItCloses) {
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(temp_).constData(), SharedFolderKind::Group));
  const QString second = TestHome() + QStringLiteral("/pictures/calf.png");
  ASSERT_TRUE(WriteTestPicture(second, 120, 90, 96, Qt::green));

  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    UiScript script;
    script.planChoice(chosen_);
    auto item = NewOwnedItem(false);
    EditMultimediaDlg editor(nullptr, owner_, *item);
    editor.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QLineEdit>(editor, kMediaOriginal)->text() == chosen_; }));
    const QStringList open = TempEntries();
    ASSERT_EQ(open.size(), 1) << open.join(u' ').toStdString();
    const QString folder = temp_ + u'/' + open[0];
    const EntryState held = StateOf(folder);
    EXPECT_TRUE(S_ISDIR(held.mode) && (held.mode & 0777) == 0700 && held.owner == ::geteuid());

    if (!ok) {
      // Another choice takes the place of the first, in the same folder.
      script.planChoice(second);
      ASSERT_TRUE(editor.browse());
      WaitUntilTaken(editor);
      EXPECT_EQ(TempEntries(), open);
      EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "its picture and its owner file";
      editor.reject();
      EXPECT_EQ(TempEntries(), QStringList()) << "cancelled";
      continue;
    }
    // The other user moves the folder aside and puts one of its own under its name, with
    // links to this user's file at every name the first held.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QString aside = temp_ + QStringLiteral("/aside");
    ASSERT_EQ(::rename(QFile::encodeName(folder).constData(), QFile::encodeName(aside).constData()), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
    for (const QString& name : names)
      ASSERT_TRUE(QFile::link(diary_, folder + u'/' + name));
    const EntryState diaryBefore = StateOf(diary_);
    AcceptAndWait(editor);
    EXPECT_EQ(editor.result(), 1);
    EXPECT_EQ(QImage(MediaItemCopyPath(owner_.farmName, item->row)).convertToFormat(QImage::Format_RGB32),
              QImage(chosen_).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(StateOf(diary_), diaryBefore);
    EXPECT_TRUE(QDir(aside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        << "emptied through what it held";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), names)
        << "the other user's folder is left alone";
  }
}

}  // namespace
