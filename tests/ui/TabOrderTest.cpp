// The Tab key in a window with tabs: the tabs, then the page in front as it is laid out,
// then what follows the tabs; a hidden page's controls are out of the cycle until the
// user brings the page forward. Windows are built as the programs' tabbed editors and
// the query window build theirs, with their controls made in another order than they
// are laid out, left to right and right to left.
#include "support/DialogDriving.h"
#include "support/ReadingOrder.h"
#include "support/TabWalk.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorPage.h"
#include "ui/editors/TabPages.h"
#include "ui/icons/Icons.h"
#include "ui/KeyFilters.h"
#include "ui/lists/ListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page as the editors' pages are: its own layout, its first field focused when it is
// shown, its controls made from the bottom up.
class SamplePage : public EditorPage {
 public:
  explicit SamplePage(QWidget* parent, bool withGroup) : EditorPage(parent), layout_(new DialogLayout(this)) {
    QRadioButton* radios[2] = {};
    QGroupBox* group = nullptr;
    if (withGroup) {
      group = new QGroupBox(QStringLiteral("Unit"), this);
      radios[1] = new QRadioButton(QStringLiteral("Centimetres"), group);
      radios[0] = new QRadioButton(QStringLiteral("Inches"), group);
      radios[0]->setChecked(true);
    }
    auto* notes = new QLineEdit(this);
    auto* kind = new QComboBox(this);
    kind->addItems({QStringLiteral("Heat"), QStringLiteral("Service")});
    auto* pick = new QToolButton(this);
    pick->setText(QStringLiteral("..."));
    first_ = new QLineEdit(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 0);
    auto* dateLine = new QHBoxLayout;
    dateLine->addWidget(first_, 1);
    dateLine->addWidget(pick);
    grid->addLayout(dateLine, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Kind"), this), 1, 0);
    grid->addWidget(kind, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Notes"), this), 2, 0);
    grid->addWidget(notes, 2, 1);
    if (group) {
      auto* units = new QHBoxLayout(group);
      units->addWidget(radios[0]);
      units->addWidget(radios[1]);
      grid->addWidget(group, 3, 0, 1, 2);
    }
    layout_->ready = true;
  }
  QWidget* firstField() const { return first_; }

 protected:
  void focusFirstField() override {
    if (layout_->ready) first_->setFocus();
  }
  void checkAndCopy(PageBlock&) override {}

 private:
  DialogLayout* layout_;
  QLineEdit* first_;
};

QWidget* MakePage(QWidget* parent) { return new SamplePage(parent, false); }
QWidget* MakeGroupPage(QWidget* parent) { return new SamplePage(parent, true); }

// How the window around the tabs is laid out.
enum class Shape {
  kQuery,     // the tabs above a row of a check box and a button, a list and the buttons
  kEditor,    // the tabs above a list and the buttons
  kBreeding,  // fields above; below, a list beside the tabs; the buttons
};

struct TabbedWindow {
  std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
  QTabWidget* tabs = nullptr;
  TabPageEntry pages[4] = {
      {0, 1, nullptr, 0, u"General", 0, MakePage},
      {0, 2, nullptr, 0, u"Medication", 0, MakeGroupPage},
      {0, 3, nullptr, 0, u"Treatment", 0, MakePage},
      {kTabTableEnd, 0, nullptr, 0, u"", 0, nullptr},
  };
};

RecordListView* SampleList(QWidget* parent) {
  auto* list = new RecordListView(parent);
  PrepareListView(list, 1015, 0);
  list->setMinimumHeight(80);
  return list;
}

// Built as the windows are: what lies around the tabs first, the tabs and their pages
// after it.
std::unique_ptr<TabbedWindow> Build(Shape shape) {
  auto window = std::make_unique<TabbedWindow>();
  QDialog* dialog = window->dialog.get();
  auto* layout = new DialogLayout(dialog);
  auto* column = new QVBoxLayout(dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
  auto* help = layout->addBitmapButton(6, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  RecordListView* list = SampleList(dialog);
  QCheckBox* doNotFilter = nullptr;
  QPushButton* getResults = nullptr;
  QGridLayout* fields = nullptr;
  if (shape == Shape::kQuery) {
    getResults = new QPushButton(QStringLiteral("Get Results"), dialog);
    doNotFilter = new QCheckBox(QStringLiteral("Do not filter"), dialog);
  }
  if (shape == Shape::kBreeding) {
    fields = new QGridLayout;
    auto* location = new QComboBox(dialog);
    auto* sire = new QLineEdit(dialog);
    fields->addWidget(new QLabel(QStringLiteral("Sire"), dialog), 0, 0);
    fields->addWidget(sire, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Location"), dialog), 1, 0);
    fields->addWidget(location, 1, 1);
  }
  window->tabs = new QTabWidget(dialog);
  for (TabPageEntry& entry : window->pages)
    if (entry.marker != kTabTableEnd) AddTabPage(entry, window->tabs);
  ShowTabPage(window->pages, window->tabs, 1, 0, 0);
  SubclassTabFocus(window->tabs);
  QObject::connect(window->tabs, &QTabWidget::currentChanged, dialog, [pages = window->pages, tabs = window->tabs](int index) {
    ShowTabPage(pages, tabs, index + 1, 0, 0);
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  switch (shape) {
    case Shape::kQuery: {
      column->addWidget(window->tabs);
      auto* criteria = new QHBoxLayout;
      criteria->addWidget(doNotFilter, 1);
      criteria->addWidget(getResults);
      column->addLayout(criteria);
      column->addWidget(list, 1);
      break;
    }
    case Shape::kEditor:
      column->addWidget(window->tabs);
      column->addWidget(list, 1);
      break;
    case Shape::kBreeding: {
      column->addWidget(ScrollingArea(fields, dialog));
      auto* middle = new QHBoxLayout;
      middle->addWidget(list, 2);
      middle->addWidget(window->tabs, 3);
      column->addLayout(middle, 1);
      break;
    }
  }
  column->addLayout(buttons);
  dialog->resize(640, 520);
  return window;
}

struct ShapeCase {
  const char* what;
  Shape shape;
};

const ShapeCase kShapes[] = {
    {"query window", Shape::kQuery},
    {"editor with tabs", Shape::kEditor},
    {"breeding window", Shape::kBreeding},
};

}  // namespace

TEST(TabOrder, TabGoesFromTheTabsThroughThePageInFrontToWhatFollowsOnEveryPageBothWays) {
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    std::unique_ptr<RightToLeftApplication> rightToLeft;
    if (direction == Qt::RightToLeft) rightToLeft = std::make_unique<RightToLeftApplication>();
    for (const ShapeCase& shape : kShapes) {
      SCOPED_TRACE(std::string(shape.what) + (direction == Qt::RightToLeft ? ", right to left" : ", left to right"));
      const std::unique_ptr<TabbedWindow> window = Build(shape.shape);
      window->dialog->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialog.get()));
      ASSERT_EQ(window->dialog->isRightToLeft(), direction == Qt::RightToLeft);
      // TabWalkFaults walks each page in front in turn.
      for (const QString& fault : TabWalkFaults(*window->dialog)) ADD_FAILURE() << fault.toStdString();
    }
  }
}

TEST(TabOrder, ShiftTabFromAPageReachesTheTabsAndFocusGivenOtherwiseGoesIntoThePage) {
  for (const ShapeCase& shape : kShapes) {
    SCOPED_TRACE(shape.what);
    const std::unique_ptr<TabbedWindow> window = Build(shape.shape);
    window->dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialog.get()));
    window->dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->dialog.get()));
    QTabBar* bar = window->tabs->tabBar();
    for (int page = 0; page < window->tabs->count(); ++page) {
      SCOPED_TRACE(page);
      bar->setCurrentIndex(page);
      Settle();
      QWidget* first = static_cast<SamplePage*>(window->tabs->widget(page))->firstField();
      ASSERT_EQ(QApplication::focusWidget(), first) << "the page brought forward has its first field focused";
      QTest::keyClick(first, Qt::Key_Backtab);
      Settle();
      EXPECT_EQ(QApplication::focusWidget(), bar) << "Shift+Tab from the page's first field";
      QTest::keyClick(bar, Qt::Key_Tab);
      Settle();
      EXPECT_EQ(QApplication::focusWidget(), first) << "Tab from the tabs";
      // Given the focus by the program (as when the window opens on them), the tabs hand
      // it to the page's first field.
      bar->setFocus(Qt::OtherFocusReason);
      Settle();
      EXPECT_EQ(QApplication::focusWidget(), first);
    }
  }
}
