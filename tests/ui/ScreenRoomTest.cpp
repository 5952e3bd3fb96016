// A window yields to its screen whatever its layout asks: one pinned to its contents' size,
// or with more rows than the screen has room for, scrolls its contents and keeps its
// buttons in view; a saved placement that fits the screen comes back as saved.
#include "core/settings/SettingsStore.h"
#include "core/settings/WindowPlacement.h"
#include "support/DialogDriving.h"
#include "ui/DialogLayout.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A form of `rows` fields, on the window itself or on a tab page, above OK and Cancel.
class FormDialog : public QDialog {
 public:
  FormDialog(int rows, bool pinned, bool onTab) : layout(new DialogLayout(this)) {
    auto* main = new QVBoxLayout(this);
    QWidget* holder = this;
    if (onTab) {
      auto* tabs = new QTabWidget(this);
      holder = new QWidget(tabs);
      tabs->addTab(holder, QStringLiteral("Page"));
      main->addWidget(tabs);
    }
    auto* form = new QFormLayout;
    for (int row = 0; row < rows; ++row) {
      auto* field = new QLineEdit(holder);
      fields.push_back(field);
      form->addRow(QStringLiteral("Field %1").arg(row), field);
    }
    if (onTab)
      holder->setLayout(form);
    else
      main->addLayout(form);
    ok = new QPushButton(QStringLiteral("OK"), this);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    if (pinned) main->setSizeConstraint(QLayout::SetFixedSize);
  }

  DialogLayout* layout;
  std::vector<QLineEdit*> fields;
  QPushButton* ok;
  QPushButton* cancel;
};

bool InScrollArea(const QWidget* widget) {
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    if (qobject_cast<const QScrollArea*>(up)) return true;
  return false;
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(ScreenRoom, AWindowTallerThanItsScreenScrollsItsContentsAndKeepsItsButtonsInView) {
  struct Case {
    const char* what;
    bool pinned;
    bool onTab;
  };
  const Case cases[] = {
      {"pinned to its contents", true, false},
      {"free to resize", false, false},
      {"fields on a tab page", false, true},
  };
  const int rows = Available().height() / 10;  // far more than fit
  for (const Case& c : cases) {
    FormDialog dialog(rows, c.pinned, c.onTab);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << c.what;
    Settle();
    EXPECT_LE(dialog.height(), Available().height()) << c.what;
    EXPECT_LE(dialog.minimumHeight(), Available().height()) << c.what << ": cannot be made small enough";
    for (QPushButton* button : {dialog.ok, dialog.cancel}) {
      EXPECT_FALSE(InScrollArea(button)) << c.what;
      EXPECT_TRUE(dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint()), button->size()))) << c.what;
    }
    // Nothing squeezed: the fields keep their height and scroll.
    for (QLineEdit* field : dialog.fields) {
      EXPECT_TRUE(InScrollArea(field)) << c.what;
      EXPECT_GE(field->height(), field->minimumSizeHint().height()) << c.what;
    }
    // Tab goes through the fields in their order, as before they moved, then the buttons.
    QWidget* at = dialog.fields.front();
    for (size_t n = 1; n < dialog.fields.size(); ++n) {
      at = at->nextInFocusChain();
      while (!(at->focusPolicy() & Qt::TabFocus)) at = at->nextInFocusChain();
      ASSERT_EQ(at, dialog.fields[n]) << c.what << ": field " << n;
    }
  }
}

// The field that takes the focus shows in the area that scrolls, however the focus came.
TEST(ScreenRoom, TheFieldThatTakesTheFocusScrollsIntoView) {
  struct Case {
    const char* what;
    bool fromBottom;  // the area scrolled to its end first
    std::function<QWidget*(FormDialog&)> focus;  // moves the focus; answers the field
  };
  const Case cases[] = {
      {"Tab past Cancel", true,
       [](FormDialog& d) {
         QTest::keyClick(d.cancel, Qt::Key_Tab);
         return d.fields.front();
       }},
      {"Shift+Tab from OK", false,
       [](FormDialog& d) {
         QTest::keyClick(d.ok, Qt::Key_Backtab);
         return d.fields.back();
       }},
      {"its mnemonic", false,
       [](FormDialog& d) {
         QTest::keyClick(&d, Qt::Key_Z, Qt::AltModifier);
         return d.fields.back();
       }},
      {"the program", false,
       [](FormDialog& d) {
         d.fields[d.fields.size() * 2 / 3]->setFocus();
         return d.fields[d.fields.size() * 2 / 3];
       }},
  };
  const int rows = Available().height() / 10;  // far more than fit
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormDialog dialog(rows, false, false);
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->buddy() == dialog.fields.back()) label->setText(QStringLiteral("&Zebra"));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Settle();
    auto* area = dialog.findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the fields scroll";
    bar->setValue(c.fromBottom ? bar->maximum() : 0);
    (c.fromBottom ? dialog.cancel : dialog.ok)->setFocus();
    Settle();
    QWidget* field = c.focus(dialog);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), field) << QApplication::focusWidget()->metaObject()->className();
    const QRect shown(field->mapTo(area->viewport(), QPoint()), field->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << "at " << shown.y() << " of " << area->viewport()->height();
  }
}

// A window that cannot fit opens as large as its screen allows, scrolling only the rest;
// one that fits opens as large as its contents ask. Either keeps the size the user gives
// it for its next opening, also without a placement of its own.
TEST(ScreenRoom, AWindowOpensAsLargeAsItsContentsOrScreenAllowAndKeepsTheSizeTheUserGivesIt) {
  struct Case {
    const char* what;
    int rows;
    bool pinned;
    bool onTab;
  };
  const int many = Available().height() / 10;
  const Case cases[] = {
      {"taller than its screen, pinned to its contents", many, true, false},
      {"taller than its screen, free to resize", many, false, false},
      {"taller than its screen, fields on a tab page", many, false, true},
      {"fitting, free to resize", 3, false, false},
      {"fitting, fields on a tab page", 3, false, true},
  };
  int named = 0;
  for (const Case& c : cases) {
    const QString name = QStringLiteral("Form%1").arg(++named);
    QSize given;
    {
      FormDialog dialog(c.rows, c.pinned, c.onTab);
      dialog.setObjectName(name);
      dialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << c.what;
      Settle();
      // The framework leaves room for a window manager's frame, which this screen has not.
      const QSize room = Available().size() - QSize(60, 60);
      const QSize wants = static_cast<QWidget&>(dialog).layout()->totalSizeHint().boundedTo(room);
      EXPECT_GE(dialog.width(), wants.width()) << c.what;
      EXPECT_GE(dialog.height(), wants.height()) << c.what;
      // The user makes it wider, narrower, shorter or taller, as far as it lets them.
      given = dialog.size();
      for (const QSize change : {QSize(80, 0), QSize(-40, 0), QSize(0, -30), QSize(0, 30)}) {
        const QSize size = dialog.size() + change;
        if (size == size.expandedTo(dialog.minimumSize()).boundedTo(dialog.maximumSize()).boundedTo(room)) {
          given = size;
          break;
        }
      }
      dialog.resize(given);
      Settle();
      ASSERT_EQ(dialog.size(), given) << c.what;
      dialog.close();
    }
    FormDialog again(c.rows, c.pinned, c.onTab);
    again.setObjectName(name);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again)) << c.what;
    Settle();
    EXPECT_EQ(again.size(), given) << c.what;
  }
}

TEST(ScreenRoom, APinnedWindowThatFitsKeepsItsContentsSizeAndFollowsThem) {
  FormDialog dialog(3, true, false);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  Settle();
  const QSize designed = dialog.layout->initialSize();
  EXPECT_EQ(dialog.size(), designed);
  EXPECT_EQ(dialog.minimumSize(), designed);
  EXPECT_EQ(dialog.maximumSize(), designed) << "it does not grow past its contents";
  EXPECT_FALSE(InScrollArea(dialog.fields.front())) << "what fits does not scroll";
  // A control that comes to need more room makes it taller, as its layout asks.
  dialog.fields.back()->setMinimumHeight(dialog.fields.back()->height() + 100);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.height() >= designed.height() + 100; }, 5000));
  EXPECT_EQ(dialog.size(), dialog.maximumSize());
}

TEST(ScreenRoom, APlacementSavedFillingTheScreenComesBackAsSaved) {
  // No window of the program has a frame yet; the placement was saved with one around it.
  const QRect area = Available();
  const QRect saved = area.adjusted(1, 20, -1, -5);
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"FullSize", PackPlacement(saved.width(), saved.height()));
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"FullPos", PackPlacement(saved.x(), saved.y()));
  FormDialog dialog(3, false, false);
  dialog.layout->restorePlacement(QStringLiteral("Full"));
  EXPECT_EQ(dialog.geometry(), saved);
  // One that reaches past the screen is still brought onto it.
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"FullSize",
                      PackPlacement(area.width() + 100, area.height() + 100));
  FormDialog larger(3, false, false);
  larger.layout->restorePlacement(QStringLiteral("Full"));
  EXPECT_TRUE(area.contains(larger.geometry()));
}

// A list of two columns, the first `firstWidth` wide and the last stretching over the rest,
// above OK and Cancel.
class ListDialog : public QDialog {
 public:
  explicit ListDialog(int firstWidth) : layout(new DialogLayout(this)), list(new QTreeView(this)) {
    auto* model = new QStandardItemModel(0, 2, list);
    model->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Action")});
    for (int row = 0; row < 5; ++row)
      model->appendRow({new QStandardItem(QStringLiteral("Setting %1").arg(row)), new QStandardItem(QStringLiteral("Ask"))});
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->header()->setStretchLastSection(true);
    list->header()->resizeSection(0, firstWidth);
    auto* main = new QVBoxLayout(this);
    main->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(QStringLiteral("OK"), this));
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel"), this));
    main->addLayout(buttons);
  }

  DialogLayout* layout;
  QTreeView* list;
};

TEST(ScreenRoom, AWindowOpensWideEnoughForItsListsColumnsAsFarAsItsScreenAllows) {
  struct Case {
    const char* what;
    double firstOfScreen;  // the first column's width, as a share of the screen's
    bool fits;             // whether the screen has room for both columns
  };
  const Case cases[] = {
      {"a little wider than the list asks", 0.2, true},
      {"wider than two thirds of the screen", 0.8, true},
      {"wider than the screen", 1.5, false},
  };
  // The framework leaves room for a window manager's frame, which this screen has not.
  const int room = Available().width() - 60;
  for (const Case& c : cases) {
    ListDialog dialog(static_cast<int>(Available().width() * c.firstOfScreen));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << c.what;
    Settle();
    const QHeaderView* head = dialog.list->header();
    EXPECT_LE(dialog.width(), Available().width()) << c.what;
    if (c.fits) {
      EXPECT_GE(head->sectionSize(1), head->sectionSizeHint(1)) << c.what << ": the last column shows its title";
      EXPECT_EQ(dialog.list->horizontalScrollBar()->maximum(), 0) << c.what << ": nothing is scrolled out of view";
    } else {
      EXPECT_GE(dialog.width(), room) << c.what << ": as wide as its screen lets it";
    }
    // The least it can be made is what it was before its columns widened it.
    EXPECT_LE(dialog.minimumWidth(), Available().width() * 2 / 3) << c.what;
    dialog.close();
  }
}

}  // namespace
