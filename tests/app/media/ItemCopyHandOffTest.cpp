// What OK's copy of a stored item's new file into the farm leaves when the editor is
// closed while it runs (Cancel, Escape, the close button, the editor destroyed as at the
// program's end): the item's row and the farm's copy wholly as they were, nothing of the
// new copy left, and the close never waiting for the rest of the copy. While the copy
// runs the fields take no input, so that what the user sees is what is saved.
#include "media/EditMediaDlg.h"
#include "HeldWorker.h"
#include "MediaFarmFixture.h"
#include "media/MediaListDlg.h"
#include "media/StagedMediaCopy.h"
#include "support/DialogDriving.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/lists/ListView.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Holds the copy that StagedMediaCopy writes after its first block, until the test lets
// it go or the copy is stopped; counts the blocks written.
class HeldCopy {
 public:
  HeldCopy() {
    StagedMediaCopy::SetStepHookForTests([this](int64_t, const std::atomic<bool>& cancelled) {
      std::unique_lock lock(mutex_);
      if (++blocks_ > 1) return;
      holding_ = true;
      // A stop raises its flag without a word to this thread: the flag is looked at again
      // every few milliseconds.
      while (!released_ && !cancelled) changed_.wait_for(lock, std::chrono::milliseconds(5));
      holding_ = false;
    });
  }
  ~HeldCopy() {
    release();
    StagedMediaCopy::SetStepHookForTests(nullptr);
  }
  HeldCopy(const HeldCopy&) = delete;
  HeldCopy& operator=(const HeldCopy&) = delete;

  bool holding() const { return holding_; }
  int blocks() const { return blocks_; }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> holding_{false};
  std::atomic<int> blocks_{0};
  bool released_ = false;
};

class ItemCopyHandOffTest : public MediaFarmTest {
 protected:
  void SetUp() override {
    MediaFarmTest::SetUp();
    original_ = TestHome() + QStringLiteral("/papers/herd.pdf");
    replacement_ = TestHome() + QStringLiteral("/papers/herd-2025.pdf");
    ASSERT_TRUE(QDir().mkpath(TestHome() + QStringLiteral("/papers")));
    WriteFile(original_, QByteArray(1000, 'o'));
    // Large enough for many blocks; of the same kind, so that it takes the old copy's name.
    WriteFile(replacement_, QByteArray(24 * 1024 * 1024 + 5, 'n'));
    auto item = NewRowOfOwner(true);
    MediaObjectRecord& row = item->row;
    CopyToField(row.COMMENT, QStringLiteral("herd.pdf"));
    CopyToField(row.ORIGINAL, original_);
    QString stamp, date;
    ASSERT_TRUE(GetFileTimestamps(original_, &stamp, &date));
    CopyToField(row.ORIGTS, stamp);
    GetNowTimestamp(row.TIMESTAMP);
    ASSERT_EQ(WriteMediaObject(db_, row, false), 1);
    key_ = row.AFID_OBJ;
    copy_ = MediaItemCopyPath(owner_.farmName, row);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy_).absolutePath()));
    WriteFile(copy_, "the farm's copy of herd.pdf");
  }

  static void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
  }
  static QByteArray Digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "missing";
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(&file);
    return digest.result().toHex();
  }
  // The item's row as stored, and what the media folder holds (its hidden entries too).
  QStringList StoredRow() const {
    return SqliteRows(QString::fromStdU16String(path_),
                      QStringLiteral("SELECT COMMENT, ORIGINAL, ORIGTS, TIMESTAMP FROM dbObjects WHERE AFID_OBJ = %1")
                          .arg(key_)
                          .toUtf8()
                          .constData())
        .rows;
  }
  QStringList MediaEntries() const {
    return QDir(QFileInfo(copy_).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  std::unique_ptr<MediaItem> StoredItem() {
    auto item = NewMediaItem();
    EXPECT_EQ(ReadMediaItem(nullptr, owner_, key_, *item), 1);
    return item;
  }

  QString original_;
  QString replacement_;
  int32_t key_ = 0;
  QString copy_;
};

TEST_F(ItemCopyHandOffTest, AnEditorClosedWhileOKCopiesLeavesTheItemAndItsCopyAsTheyWere) {
  enum class Close { CancelButton, Escape, CloseButton, Destroyed };
  const struct {
    const char* name;
    Close close;
  } cases[] = {
      {"Cancel", Close::CancelButton},
      {"Escape", Close::Escape},
      {"the close button", Close::CloseButton},
      {"the editor destroyed, as at the program's end", Close::Destroyed},
  };
  const QStringList rowBefore = StoredRow();
  const QByteArray copyBefore = Digest(copy_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiScript script;
    auto item = StoredItem();
    {
      HeldCopy held;
      auto editor = std::make_unique<EditMultimediaDlg>(nullptr, owner_, *item);
      editor->show();
      script.planChoice(replacement_);
      ASSERT_TRUE(editor->browse());
      ASSERT_EQ(Control<QLineEdit>(*editor, kMediaOriginal)->text(), replacement_);
      editor->accept();
      ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs)) << "the copy half written";
      switch (c.close) {
        case Close::CancelButton:
          QTest::mouseClick(Control<QPushButton>(*editor, IDCANCEL), Qt::LeftButton);
          break;
        case Close::Escape: QTest::keyClick(editor.get(), Qt::Key_Escape); break;
        case Close::CloseButton: editor->close(); break;
        case Close::Destroyed: editor.reset(); break;
      }
      // The close returned with the copy stopped at its next step.
      EXPECT_EQ(held.blocks(), 1) << "the copy went on after the close";
      if (editor) {
        EXPECT_FALSE(editor->isVisible());
        EXPECT_NE(editor->result(), 1);
        EXPECT_FALSE(editor->busy());
      }
      EXPECT_EQ(StoredRow(), rowBefore);
      EXPECT_EQ(Digest(copy_), copyBefore) << "the farm's copy replaced";
      EXPECT_EQ(MediaEntries(), QStringList{QFileInfo(copy_).fileName()}) << "nothing of the new copy left";
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.boxes().empty());
    EXPECT_EQ(StoredRow(), rowBefore);
    EXPECT_EQ(Digest(copy_), copyBefore);
    EXPECT_EQ(MediaEntries(), QStringList{QFileInfo(copy_).fileName()});
  }

  // The editor opened again saves the new file whole, with its row.
  UiScript script;
  auto item = StoredItem();
  EditMultimediaDlg editor(nullptr, owner_, *item);
  editor.show();
  script.planChoice(replacement_);
  ASSERT_TRUE(editor.browse());
  AcceptAndWait(editor);
  EXPECT_EQ(editor.result(), 1);
  EXPECT_EQ(StoredRow().value(0).section(u'|', 0, 1), QStringLiteral("herd-2025.pdf|") + replacement_);
  EXPECT_EQ(Digest(copy_), Digest(replacement_));
  EXPECT_EQ(MediaEntries(), QStringList{QFileInfo(copy_).fileName()});
}

// What the fields show while OK's copy runs is what is saved: they take no input until it
// ends, so that nothing typed meanwhile is dropped without a word.
TEST_F(ItemCopyHandOffTest, WhileOKCopiesTheFieldsTakeNoInputAndWhatTheyShowIsSaved) {
  UiScript script;
  auto item = StoredItem();
  EditMultimediaDlg editor(nullptr, owner_, *item);
  editor.show();
  script.planChoice(replacement_);
  ASSERT_TRUE(editor.browse());
  auto* comment = Control<QLineEdit>(editor, kMediaComment);
  auto* date = Control<QLineEdit>(editor, kMediaDate);
  const QString dateShown = date->text();
  {
    HeldWorker held("EditMultimediaDlg");
    editor.accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs));
    for (const int id : {int(kMediaDate), int(kMediaLocation), int(kMediaComment), int(kMediaMetadataList),
                         int(kMediaCalendar), int(kMediaCalculator), int(kMediaNewLocation)})
      EXPECT_FALSE(Control<QWidget>(editor, id)->isEnabled()) << "control " << id;
    comment->setFocus();
    QTest::keyClicks(comment, " and the calves");
    QTest::keyClicks(date, "1.1.2025");
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isVisible(); }, kStateWaitMs));
  }
  EXPECT_EQ(editor.result(), 1);
  EXPECT_EQ(StoredRow().value(0).section(u'|', 0, 0), comment->text());
  EXPECT_EQ(date->text(), dateShown);
  EXPECT_EQ(StoredRow().value(0).section(u'|', 0, 0), QString::fromUtf16(item->row.COMMENT));
  EXPECT_TRUE(script.boxes().empty());
}

}  // namespace
