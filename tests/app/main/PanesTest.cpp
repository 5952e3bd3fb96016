// The main window's look with a farm open, and its panes: minimum sizes, and the
// splitter positions saved when moved and found again at the next start.
#include "MainProgramFixture.h"

#include "main/MainCommands.h"

#include "core/settings/WindowPlacement.h"
#include "media/PictureBox.h"
#include "support/Screenshot.h"
#include "ui/DialogLayout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QToolButton>

namespace {

// Starts the program and measures the main window's controls from inside it. PlanMainWindow plans
// a callback, AcrefieldMain then runs the program, and the callback ends it through ExitProgram,
// so the checks run while the window is up. DragSplitter moves the panes with mouse events, and
// StoredValue reads what the window saved, giving 0 where nothing is stored yet. The test of moved
// panes starts the program twice, the second start reading what the first one left.
uint32_t StoredValue(const QString& name) {
  uint32_t value = 0;
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, reinterpret_cast<const char16_t*>(name.utf16()), &value);
  return value;
}

// Drags the handle of a two-pane splitter by `delta` pixels with the mouse.
void DragSplitter(QSplitter* splitter, int delta) {
  // Handle 1 lies between the two panes; QSplitter keeps handle 0 hidden.
  QSplitterHandle* handle = splitter->handle(1);
  const QPoint start = handle->rect().center();
  const QPoint end = splitter->orientation() == Qt::Horizontal ? start + QPoint(delta, 0) : start + QPoint(0, delta);
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
  // The handle follows a move only while the left button is reported as held, and works out its
  // new place from the global position, so the event is built with both.
  QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, end);
}

// No two of the window's visible controls overlap, and each lies inside the window.
void ExpectNoOverlaps(MainDlg& main) {
  std::vector<std::pair<int, QRect>> rects;
  for (const ControlSlot& slot : main.dialogLayout()->controls()) {
    if (!slot.widget || !slot.widget->isVisible()) continue;
    // A control inside a splitter has its position relative to that parent, so it is mapped to the
    // window before rectangles are compared.
    const QRect rect(slot.widget->mapTo(&main, QPoint(0, 0)), slot.widget->size());
    EXPECT_TRUE(main.rect().contains(rect)) << "control " << slot.id << " is clipped";
    if (slot.id != MainDlg::kEmailStatus) {  // empty until e-mail is set up
      EXPECT_GT(rect.width(), 8) << "control " << slot.id;
      EXPECT_GT(rect.height(), 8) << "control " << slot.id;
    }
    rects.emplace_back(slot.id, rect);
  }
  for (size_t i = 0; i < rects.size(); ++i) {
    // Starting at i + 1 compares each pair once and no control with itself. Neighbours may touch:
    // one covering columns 0 to 99 does not intersect one that starts at 100.
    for (size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_FALSE(rects[i].second.intersects(rects[j].second))
          << "controls " << rects[i].first << " and " << rects[j].first << " overlap";
    }
  }
  EXPECT_LE(main.menuBar()->geometry().bottom(), main.farmCombo()->mapTo(&main, QPoint(0, 0)).y());
}

}  // namespace

TEST_F(MainProgramTest, TheMainWindowWithAFarmOpenShowsEveryControlInItsPlace) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    const std::pair<int, const char*> registered[] = {
        {MainDlg::kFarms, "QComboBox"},           {MainDlg::kOwners, "QToolButton"},
        {MainDlg::kEmailStatus, "QLabel"},        {MainDlg::kEmail, "QToolButton"},
        {MainDlg::kCategories, "RecordListView"}, {MainDlg::kAnimals, "RecordListView"},
        {MainDlg::kPicture, "PictureBox"},        {MainDlg::kDetails1, "RecordListView"},
        {MainDlg::kDetails2, "RecordListView"},   {MainDlg::kHelp, "QToolButton"},
        {MainDlg::kLogs, "QToolButton"},          {MainDlg::kLogLine, "QLineEdit"},
        {MainDlg::kUndo, "QToolButton"},          {MainDlg::kSave, "QToolButton"},
        {MainDlg::kCancelEdits, "QToolButton"},
    };
    for (const auto& [id, className] : registered) {
      QWidget* control = main.dialogLayout()->control(id);
      ASSERT_NE(control, nullptr) << id;
      // className() names the exact class, so a subclass with its own Q_OBJECT would fail here.
      EXPECT_STREQ(control->metaObject()->className(), className) << id;
    }
    // These three are registered but hidden, so ExpectNoOverlaps passes over them.
    for (int id : {MainDlg::kUndo, MainDlg::kSave, MainDlg::kCancelEdits})
      EXPECT_FALSE(main.dialogLayout()->control(id)->isVisible()) << id;
    EXPECT_TRUE(main.dialogLayout()->control<QLineEdit>(MainDlg::kLogLine)->isReadOnly());
    ExpectNoOverlaps(main);
    EXPECT_FALSE(main.grab().isNull());
    SaveScreenshot(main, "main-window");

    // The commands of later parts are greyed; Exit and the built ones are not.
    for (QAction* action : main.menuBar()->findChildren<QAction*>()) {
      const int command = action->data().toInt();
      // Entries without a command number, such as separators, give 0 and are skipped.
      if (command != 0 && action->isEnabled()) {
        EXPECT_TRUE(command == MainDlg::kExitCommand || IsMainCommandAvailable(command)) << command;
      }
    }

    // The window grows: the left column and the top row keep their sizes.
    const QSize categories = main.list(MainDlg::kCategories)->size();
    const QSize animals = main.list(MainDlg::kAnimals)->size();
    main.resize(main.size() + QSize(200, 120));
    QApplication::processEvents();
    EXPECT_EQ(main.list(MainDlg::kCategories)->width(), categories.width());
    // The list takes the added height in full: 400 pixels high before, 520 after.
    EXPECT_EQ(main.list(MainDlg::kCategories)->height(), categories.height() + 120);
    EXPECT_EQ(main.list(MainDlg::kAnimals)->size(), animals);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainProgramTest, MovedPanesAreSavedAndComeBackAtTheNextStart) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  // Kept outside the callbacks, since the first run fills them and the second compares against
  // them.
  QSize windowSize, categories, animals, details1;
  UiScript first;
  PlanMainWindow(first, [&](MainDlg& main) {
    // First start: no pane values yet; the window's own are written.
    EXPECT_EQ(StoredValue(QStringLiteral("MainCatagoryPos")), 0u);
    EXPECT_TRUE(QTest::qWaitFor([] { return StoredValue(QStringLiteral("MainAFSize")) != 0u; }, 5000));
    // Four different distances, so that a size restored to the wrong pane would show.
    DragSplitter(main.panes().columns, 40);
    DragSplitter(main.panes().top, -30);
    DragSplitter(main.panes().rows, 25);
    DragSplitter(main.panes().bottom, 35);
    // Measured after the last drag, because one handle can change several lists.
    windowSize = main.size();
    categories = main.list(MainDlg::kCategories)->size();
    animals = main.list(MainDlg::kAnimals)->size();
    details1 = main.list(MainDlg::kDetails1)->size();
    // One stored number packs two: for a size the low part is the width and the high part the
    // height, for a position x and y.
    const PlacementPair stored = UnpackPlacement(StoredValue(QStringLiteral("MainAnimalSize")));
    EXPECT_EQ(QSize(stored.low, stored.high), animals);
    const PlacementPair position = UnpackPlacement(StoredValue(QStringLiteral("MainDetails2Pos")));
    // Positions are saved from the corner of the window's frame, not of its client area. With a 4
    // pixel border and a 30 pixel title bar, a list at (300, 200) is stored as (304, 230).
    EXPECT_EQ(QPoint(position.low, position.high),
              main.list(MainDlg::kDetails2)->mapTo(&main, QPoint(0, 0)) +
                  (main.geometry().topLeft() - main.frameGeometry().topLeft()));
    ExitProgram(main);
  });
  ASSERT_EQ(AcrefieldMain(), 0);
  // This value was 0 when the first run began, so that run must have written it.
  ASSERT_NE(StoredValue(QStringLiteral("MainCatagoryPos")), 0u);

  UiScript second;
  PlanMainWindow(second, [&](MainDlg& main) {
    EXPECT_EQ(main.size(), windowSize);
    EXPECT_EQ(main.list(MainDlg::kCategories)->width(), categories.width());
    EXPECT_EQ(main.list(MainDlg::kAnimals)->size(), animals);
    EXPECT_EQ(main.list(MainDlg::kDetails1)->size(), details1);
    ExitProgram(main);
  });
  ASSERT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainProgramTest, SplittersStopAtThePanesMinimumSizes) {
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    // The drags of 1000 pixels overshoot on purpose: the handle stops where a pane reaches its
    // minimum, so the exact size is known whatever it was before. A pane that could collapse would
    // end at 0 instead.
    DragSplitter(main.panes().columns, -1000);
    EXPECT_EQ(main.list(MainDlg::kCategories)->width(), kMinCategoriesWidth);
    DragSplitter(main.panes().top, 1000);
    EXPECT_EQ(main.findChild<PictureBox*>()->width(), kMinPictureWidth);
    DragSplitter(main.panes().rows, 1000);
    EXPECT_EQ(main.list(MainDlg::kDetails1)->height(), kMinDetails1Height);
    DragSplitter(main.panes().bottom, 1000);
    EXPECT_EQ(main.list(MainDlg::kDetails2)->width(), kMinDetailsWidth);
    // The window cannot be made narrower than its panes allow.
    main.resize(100, 100);
    QApplication::processEvents();
    // At least the minimum, not equal to it, since the smallest window may leave a pane some spare
    // room.
    EXPECT_GE(main.list(MainDlg::kDetails2)->width(), kMinDetailsWidth);
    EXPECT_GE(main.findChild<PictureBox*>()->width(), kMinPictureWidth);
    ExitProgram(main);
  });
  // No farm is made in this test, so the start's offer of a new one is cancelled. It has to be
  // planned before AcrefieldMain runs.
  PlanNewFarmCancelled(script);
  EXPECT_EQ(AcrefieldMain(), 0);
}
