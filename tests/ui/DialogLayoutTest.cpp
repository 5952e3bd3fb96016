// Dialogs on the framework: controls by id, anchors, minimum size, saved placement,
// wait cursor, tips, help.
#include "SampleDialog.h"

#include "core/AppMessage.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include "support/ChildProcess.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/desktop/DevicePlacement.h"
#include "ui/desktop/Help.h"
#include "ui/TextFitting.h"

#include "TWACMisc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

uint32_t Stored(const char16_t* name) {
  uint32_t value = 0;
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, name, &value);
  return value;
}

void Store(const char16_t* name, uint32_t value) {
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, name, value);
}

// The position value of a window at `place` (the program's pixels): the screen's pixels.
uint32_t StoredPlace(const QRect& place) {
  const QPoint device = ToDevicePixels(place.topLeft(), QGuiApplication::primaryScreen());
  return PackPlacement(device.x(), device.y());
}

}  // namespace

TEST(DialogLayout, ControlsAreFoundByIdAndAnchorsBecomeSizePolicies) {
  SampleDialog dialog;
  DialogLayout* layout = DialogLayout::Of(&dialog);
  ASSERT_EQ(layout, dialog.layout);
  EXPECT_EQ(DialogLayout::Of(dialog.list), layout);
  EXPECT_EQ(layout->control<RecordListView>(SampleDialog::kList), dialog.list);
  EXPECT_NE(layout->control<QToolButton>(SampleDialog::kNew), nullptr);
  EXPECT_EQ(layout->control<QLabel>(SampleDialog::kNew), nullptr) << "wrong type";
  EXPECT_EQ(layout->control(4711), nullptr);
  EXPECT_EQ(layout->controlId(dialog.list), SampleDialog::kList);
  EXPECT_FALSE(layout->control<QToolButton>(SampleDialog::kNew)->icon().isNull());

  struct Case {
    int anchor;
    QSizePolicy::Policy horizontal;
    QSizePolicy::Policy vertical;
  };
  const Case cases[] = {{kAnchorGrow, QSizePolicy::Expanding, QSizePolicy::Expanding},
                        {kAnchorBottomRight, QSizePolicy::Fixed, QSizePolicy::Fixed},
                        {kAnchorBottomGrowWidth, QSizePolicy::Expanding, QSizePolicy::Fixed},
                        {kAnchorRightGrowHeight, QSizePolicy::Fixed, QSizePolicy::Expanding}};
  for (const Case& c : cases) {
    QLineEdit edit;
    layout->registerControl(900 + c.anchor, &edit, c.anchor);
    EXPECT_EQ(edit.sizePolicy().horizontalPolicy(), c.horizontal) << c.anchor;
    EXPECT_EQ(edit.sizePolicy().verticalPolicy(), c.vertical) << c.anchor;
  }
  EXPECT_EQ(layout->control(901), nullptr) << "a destroyed control is not handed out";
}

TEST(DialogLayoutDeathTest, RequiredControlOfAnotherTypeOrMissingIdAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SampleDialog dialog;
  dialog.setObjectName(QStringLiteral("SampleDialog"));
  DialogLayout* layout = dialog.layout;
  EXPECT_EQ(layout->requireControl<RecordListView>(SampleDialog::kList), dialog.list);
  EXPECT_EQ(layout->requireControl<QWidget>(SampleDialog::kNew), layout->control(SampleDialog::kNew));
  EXPECT_DEATH(layout->requireControl<QLabel>(SampleDialog::kNew),
               "Control 1333 of dialog 'SampleDialog' is a QToolButton, not a QLabel");
  EXPECT_DEATH(layout->requireControl<QLineEdit>(4711), "Control 4711 of dialog 'SampleDialog' is not registered");
}

// A read-only box shows the whole text the program puts in it, from its start; a box the
// user types in, or one of a fixed width, keeps its size.
TEST(DialogLayout, ReadOnlyBoxesWidenToTheirWholeText) {
  QDialog dialog;
  DialogLayout* layout = CreateDialogLayout(&dialog);
  auto* grid = new QGridLayout(&dialog);
  const auto box = [&](int id, bool readOnly) {
    auto* edit = new QLineEdit(&dialog);
    edit->setReadOnly(readOnly);
    layout->registerControl(id, edit, kAnchorFixed);
    grid->addWidget(edit, id - 900, 0);
    return edit;
  };
  QLineEdit* shown = box(900, true);
  QLineEdit* typed = box(901, false);
  QLineEdit* fixed = box(902, true);
  fixed->setFixedWidth(48);
  grid->setColumnStretch(1, 1);
  dialog.show();
  Settle();
  const int before = shown->width();
  const QString range = QStringLiteral("Between 24 February 2026 and 4 March 2026");
  for (QLineEdit* edit : {shown, typed, fixed}) edit->setText(range);
  Settle();
  EXPECT_GE(shown->width(), LineEditWidthFor(shown, range));
  EXPECT_GE(dialog.width(), shown->width()) << "the dialog makes room";
  EXPECT_EQ(shown->cursorPosition(), 0) << "read from its start";
  EXPECT_EQ(typed->width(), before);
  EXPECT_EQ(fixed->width(), 48);
  shown->setText(QStringLiteral("1 Mar"));
  Settle();
  EXPECT_EQ(shown->width(), before) << "a short text gives the room back";
}

// A box cut at its maximum length, whether the text is set, pasted at the end or typed in
// the middle, keeps whole characters: an emoji that would lose its second half is left
// out, the cursor stays where the user was.
TEST(DialogLayout, BoxesCutAtTheirLengthKeepWholeCharacters) {
  const QString cow = QStringLiteral("\U0001F404");  // two UTF-16 units
  const QString a = QStringLiteral("a");
  const QString b = QStringLiteral("b");
  const struct {
    const char* how;
    QString before;
    int cursor;  // where the insert goes; -1: setText
    QString added;
    QString kept;
    int keptCursor;
  } cases[] = {
      {"set", QString(), -1, QString(254, u'a') + cow, QString(254, u'a'), 254},
      {"set", QString(), -1, QString(253, u'a') + cow, QString(253, u'a') + cow, 255},
      {"pasted at the end", QString(254, u'a'), 254, cow, QString(254, u'a'), 254},
      {"typed in the middle", a + b + QString(252, u'c'), 1, cow + u'x', a + b + QString(252, u'c'), 1},
      {"typed in the middle", a + b + QString(251, u'c'), 1, cow + u'x', a + cow + b + QString(251, u'c'), 3},
  };
  QDialog dialog;
  DialogLayout* layout = CreateDialogLayout(&dialog);
  auto* edit = new QLineEdit(&dialog);
  edit->setMaxLength(255);
  layout->registerControl(900, edit);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.cursor < 0) {
      edit->setText(c.added);
    } else {
      edit->setText(c.before);
      edit->setCursorPosition(c.cursor);
      edit->insert(c.added);
    }
    EXPECT_EQ(edit->text(), c.kept);
    EXPECT_EQ(edit->cursorPosition(), c.keptCursor);
  }
}

TEST(DialogLayout, GrowsWithItsAnchorsAndNeverBelowItsFirstSize) {
  SampleDialog dialog;
  dialog.show();
  Settle();
  const QSize first = dialog.layout->initialSize();
  EXPECT_EQ(dialog.minimumSize(), first);
  // It opened wider, to show its list's columns; it grows from its first size.
  dialog.resize(first);
  Settle();
  auto* ok = dialog.layout->control(SampleDialog::kOk);
  auto* add = dialog.layout->control(SampleDialog::kNew);
  const QSize okSize = ok->size();
  const QSize listSize = dialog.list->size();
  const QPoint okFromCorner = QPoint(dialog.width(), dialog.height()) - ok->geometry().topLeft();
  const int addFromRight = dialog.width() - add->x();

  dialog.resize(first.width() + 120, first.height() + 80);
  Settle();
  EXPECT_EQ(ok->size(), okSize) << "mode 3 keeps its size";
  EXPECT_EQ(QPoint(dialog.width(), dialog.height()) - ok->geometry().topLeft(), okFromCorner)
      << "mode 3 keeps its distance from the right and bottom edges";
  EXPECT_EQ(dialog.width() - add->x(), addFromRight) << "mode 4 stays at the right edge";
  EXPECT_EQ(dialog.list->width(), listSize.width() + 120);
  EXPECT_EQ(dialog.list->height(), listSize.height() + 80);

  dialog.resize(first.width() - 50, first.height() - 50);
  Settle();
  EXPECT_EQ(dialog.size(), first) << "never below the first size";

  // An explicit minimum takes the place of the first size; a fixed height stays at it.
  dialog.layout->setMinimumSize(QSize(first.width() + 10, first.height() + 20));
  dialog.layout->setResizable(true, false);
  dialog.resize(first.width() + 200, first.height() + 200);
  Settle();
  EXPECT_EQ(dialog.width(), first.width() + 200);
  EXPECT_EQ(dialog.height(), first.height() + 20);
}

TEST(DialogLayout, PlacementIsSavedAndComesBackAtTheNextOpen) {
  QSize first;
  QPoint inside;
  {
    SampleDialog dialog;
    first = dialog.layout->initialSize();
    dialog.show();
    Settle();
    EXPECT_EQ(Stored(u"SampleSize"), 0u) << "opening alone saves nothing";
    dialog.resize(first.width() + 100, first.height() + 60);
    dialog.move(140, 90);
    Settle();
    inside = dialog.geometry().topLeft();
    dialog.close();
  }
  // What is kept is the place of the window's inside, below the frame.
  EXPECT_EQ(Stored(u"SampleSize"), PackPlacement(first.width() + 100, first.height() + 60));
  EXPECT_EQ(Stored(u"SamplePos"), PackPlacement(inside.x(), inside.y()));
  {
    SampleDialog again;
    EXPECT_EQ(again.size(), QSize(first.width() + 100, first.height() + 60));
    EXPECT_EQ(again.geometry().topLeft(), inside);
    again.show();
    Settle();
    // A place past the left or top edge is not remembered; a frame at the screen's edge
    // is on the screen (where the window system brings a window pushed past it).
    again.move(-20, 50);
    again.layout->flushPlacement();
    EXPECT_EQ(Stored(u"SamplePos"), PackPlacement(inside.x(), inside.y())) << "past the left edge";
    again.move(30, 0);
    Settle();
    again.layout->flushPlacement();
    EXPECT_EQ(Stored(u"SamplePos"), PackPlacement(again.geometry().x(), again.geometry().y())) << "at the top edge";
    // After a resize the position is saved whatever it is.
    again.resize(first.width() + 10, first.height() + 10);
    Settle();
    again.layout->flushPlacement();
    EXPECT_EQ(Stored(u"SamplePos"), PackPlacement(again.geometry().x(), again.geometry().y()));
    EXPECT_EQ(again.x(), 30);
    // Maximizing does not save the size, however soon after the user's resize it comes.
    const uint32_t before = Stored(u"SampleSize");
    again.showMaximized();
    Settle();
    again.layout->flushPlacement();
    EXPECT_EQ(Stored(u"SampleSize"), before);
    EXPECT_FALSE(again.layout->sizeChanged());
  }
}

// A window with a saved placement and a line of text, nothing else.
class PlacedWindow : public QDialog {
 public:
  PlacedWindow() : layout(new DialogLayout(this)) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Where was I left?"), this));
    resize(320, 200);
    layout->restorePlacement(QStringLiteral("Sample"));
  }
  DialogLayout* layout;
};

// A window closed maximized opens maximized again, and keeps the size and place it had
// before it was maximized for when the user restores it, in whatever order the window
// system tells it of the change: what it reports in the same batch of notices as the
// maximized state is the maximized size and place, what it reported before is the user's,
// unless its frame reaches past the screen's area: a maximized window's frame is dropped.
TEST(DialogLayout, AWindowClosedMaximizedOpensMaximizedWithItsNormalPlacement) {
  enum class Notices { ProgramState, SizeThenState, AlmostThenSizeThenState, SizeLongBeforeState, UsersFullScreen };
  const struct {
    Notices notices;
    const char* what;
  } cases[] = {
      {Notices::ProgramState, "maximized by the program: the state, then the maximized size"},
      {Notices::SizeThenState, "maximized by the window system: the maximized size and place, then the state"},
      {Notices::AlmostThenSizeThenState, "a size a little under the screen's area first, then the maximized one"},
      {Notices::SizeLongBeforeState,
       "on a busy machine: the maximized size and place, the frame dropped, in a batch of their own, the state 300 ms "
       "later"},
      {Notices::UsersFullScreen, "the user's own size, as large as the screen's area, then maximized"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QRect normal;
    {
      PlacedWindow dialog;
      dialog.show();
      // Once its frame has settled: a window reaching past the screen before then is
      // brought back into it.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.layout->awaitingFrame(); }));
      Settle();
      // Where the window system puts the inside of a maximized window.
      const QRect area = dialog.screen()->availableGeometry();
      const QRect maximized = area - dialog.windowHandle()->frameMargins();
      if (c.notices == Notices::UsersFullScreen) {
        dialog.setGeometry(maximized);
      } else {
        // Larger than it opened, within the screen (at a scale, the screen is small).
        const QSize size = (dialog.layout->initialSize() + QSize(120, 80)).boundedTo(maximized.size() - QSize(9, 7));
        dialog.setGeometry(QRect(maximized.topLeft() + QPoint((maximized.width() - size.width()) / 2 + 1,
                                                              (maximized.height() - size.height()) / 3 + 1),
                                 size));
      }
      Settle();
      normal = dialog.geometry();
      // The window system's notices come as it sends them: those sent together in one batch.
      QWindow* handle = dialog.windowHandle();
      switch (c.notices) {
        case Notices::ProgramState: dialog.setWindowState(Qt::WindowMaximized); break;
        case Notices::AlmostThenSizeThenState:
          handle->setGeometry(maximized.adjusted(0, 0, -6, -4));
          handle->setWindowStates(Qt::WindowMaximized);
          break;
        case Notices::SizeLongBeforeState:
          // A window manager that drops the frame of a maximized window gives its inside the
          // whole area. The batch is handled before the state comes, as when the window
          // manager is held up between the two.
          handle->setGeometry(area);
          Settle();
          ASSERT_EQ(dialog.size(), area.size());
          ASSERT_FALSE(dialog.isMaximized());
          handle->setWindowStates(Qt::WindowMaximized);
          break;
        case Notices::SizeThenState:
        case Notices::UsersFullScreen: handle->setWindowStates(Qt::WindowMaximized); break;
      }
      Settle();
      ASSERT_TRUE(dialog.isMaximized());
      dialog.close();
    }
    EXPECT_EQ(Stored(u"SampleMaximized"), 1u);
    EXPECT_EQ(Stored(u"SampleSize"), PackPlacement(normal.width(), normal.height()));
    EXPECT_EQ(Stored(u"SamplePos"), StoredPlace(normal));
    {
      PlacedWindow again;
      EXPECT_TRUE(again.windowState() & Qt::WindowMaximized) << "maximized before it shows";
      again.show();
      Settle();
      EXPECT_TRUE(again.isMaximized());
      again.showNormal();
      (void)QTest::qWaitFor([&] { return !again.isMaximized() && again.geometry() == normal; });
      EXPECT_EQ(again.geometry(), normal) << "restored to the size and place it had before";
      EXPECT_EQ(Stored(u"SampleMaximized"), 0u);
      // Maximized and restored by the window system, and closed: it opens where it was.
      again.windowHandle()->setWindowStates(Qt::WindowMaximized);
      Settle();
      ASSERT_TRUE(again.isMaximized());
      again.windowHandle()->setWindowStates(Qt::WindowNoState);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !again.isMaximized() && again.geometry() == normal; }));
      again.close();
    }
    EXPECT_EQ(Stored(u"SampleSize"), PackPlacement(normal.width(), normal.height()));
    EXPECT_EQ(Stored(u"SamplePos"), StoredPlace(normal));
    PlacedWindow normalAgain;
    EXPECT_FALSE(normalAgain.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(normalAgain.geometry(), normal);
  }
}

// The same at the fractional scales of users' screens, where the window system's whole
// pixels are not the program's: the place is kept to the pixel. The scale is set as the
// program starts: the test runs in the program started again.
TEST(DialogLayout, AWindowMaximizedAndRestoredKeepsItsPlaceAtFractionalScales) {
  for (const char* scale : {"1.75", "1.25"}) {
    SCOPED_TRACE(std::string("scale ") + scale);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(scale));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    EndWithTestProgram(run);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=DialogLayout.AWindowClosedMaximizedOpensMaximizedWithItsNormalPlacement")});
    ASSERT_TRUE(run.waitForFinished(-1));
    const QByteArray said = run.readAll();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
  }
}

TEST(DialogLayout, StoredSizeSmallerThanTheDialogOpensAtItsFirstSize) {
  Store(u"SampleSize", PackPlacement(100, 80));
  SampleDialog dialog;
  EXPECT_EQ(dialog.size(), dialog.layout->initialSize());
  EXPECT_EQ(Stored(u"SamplePos"), 0u);
  // Width larger, height smaller: each raised on its own.
  Store(u"SampleSize", PackPlacement(700, 10));
  SampleDialog wide;
  EXPECT_EQ(wide.size(), QSize(700, wide.layout->initialSize().height()));
}

TEST(DialogLayout, ASavedPlacementOffTheScreenOpensWithinIt) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    uint32_t size;
    uint32_t position;
  };
  const Case cases[] = {
      {"larger than the screen", PackPlacement(30000, 30000), PackPlacement(10, 10)},
      {"far right and below", PackPlacement(1, 1), PackPlacement(32000, 32000)},
      {"far left and above", PackPlacement(1, 1), PackPlacement(-32000, -32000)},
  };
  for (const Case& c : cases) {
    Store(u"SampleSize", c.size);
    Store(u"SamplePos", c.position);
    SampleDialog dialog;
    EXPECT_TRUE(screen.contains(QRect(dialog.pos(), dialog.size()))) << c.what;
    EXPECT_GE(dialog.width(), dialog.minimumWidth()) << c.what;
  }
}

TEST(DialogLayout, WaitCursorHeapAndTipsGoWithTheLayout) {
  auto* dialog = new SampleDialog;
  DialogLayout* layout = dialog->layout;
  layout->setWaitCursor(true);
  layout->setWaitCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  layout->setWaitCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "on twice, off once: balanced";
  {
    WaitCursorScope scope(layout);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  const QString tip = layout->control(SampleDialog::kNew)->toolTip();
  EXPECT_TRUE(tip.contains("New")) << tip.toStdString();
  EXPECT_TRUE(tip.contains("Create new item in list")) << tip.toStdString();

  // The utility library's progress call reaches a progress bar.
  QProgressBar bar;
  fnProgressMsg(&bar, 140);
  EXPECT_EQ(bar.value(), 100);

  EXPECT_NE(layout->heap.New<int>(), nullptr);
  layout->setWaitCursor(true);
  DestroyDialogLayout(dialog);
  EXPECT_EQ(DialogLayout::Of(dialog), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the layout put the cursor back";
  delete dialog;
}

TEST(Help, TopicOpensItsPageOrSaysHelpIsMissing) {
  UiScript ui;
  std::vector<QUrl> opened;
  SetHelpOpenHook([&](const QUrl& url) { opened.push_back(url); });
  ui.planAnswer(IDOK);
  EXPECT_FALSE(ShowHelpTopic("::/html/AFNoSuchTopic.htm#Part"));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Help is not installed.");
  EXPECT_TRUE(HelpTopicUrl("::/html/../secret.htm").isEmpty());

  QDir().mkpath(HelpFolderPath());
  const QString page = HelpFolderPath() + "AFTestTopic.htm";
  QFile file(page);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(ShowHelpTopic("::/html/AFTestTopic.htm#Anchor"));
  QFile::remove(page);
  SetHelpOpenHook(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toLocalFile(), page);
  EXPECT_EQ(opened[0].fragment(), "Anchor");
}

TEST(DialogLayout, SampleDialogScreenshot) {
  SampleDialog dialog;
  dialog.show();
  Settle();
  SelectListRow(dialog.list, 1);
  SaveScreenshot(dialog, "sample-dialog");
  // Nothing overlaps: the list, the side buttons and the bottom row are apart.
  const QRect list = dialog.list->geometry();
  for (int id : {SampleDialog::kNew, SampleDialog::kEdit, SampleDialog::kDelete, SampleDialog::kOk,
                 SampleDialog::kCancel, SampleDialog::kHelp}) {
    const QRect control = dialog.layout->control(id)->geometry();
    EXPECT_FALSE(list.intersects(control)) << id;
    EXPECT_TRUE(dialog.rect().contains(control)) << id;
  }
}

TEST(DialogLayout, PrivateMessagesReachTheirHandlers) {
  SampleDialog dialog;
  std::vector<std::pair<intptr_t, intptr_t>> refills;
  dialog.layout->onMessage(kMsgRefill, [&](intptr_t wParam, intptr_t lParam) { refills.push_back({wParam, lParam}); });
  PostAppMessage(&dialog, kMsgRefill, 1, 2);
  PostAppMessage(&dialog, kMsgClose, 3, 4);  // no handler: left to the dialog
  Settle();
  ASSERT_EQ(refills.size(), 1u);
  EXPECT_EQ(refills[0], std::make_pair(intptr_t(1), intptr_t(2)));
}
