// Where the Tab key went can be seen: every kind of control a user reaches with Tab in
// the programs' windows looks different while it has the keyboard focus.
#include "support/DialogDriving.h"
#include "support/TabWalk.h"
#include "ui/DialogLayout.h"
#include "ui/dates/DatePickers.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The record type behind List(). The text function casts an untyped pointer back to it, so each
// item put into such a list has to be a ListedName; another type would be read as if it were one.
struct ListedName {
  std::u16string name;
};

// A list of the programs' kind with rows, with check boxes or without, nothing selected.
RecordListView* List(QWidget* parent, bool checkBoxes) {
  auto* list = new RecordListView(parent);
  // The column number is ignored, so a row gives its name as the text of whichever column asks.
  list->records()->setTextFunction([](const void* record, int) {
    return QString::fromStdU16String(static_cast<const ListedName*>(record)->name);
  });
  PrepareListView(list, 1015, 0, checkBoxes);
  for (const char16_t* name : {u"Layers", u"Breeding stock", u"Culls"}) InsertListItem(list, 99, ListedName{name});
  // A fixed size keeps the dialog's layout from stretching the list, so it is pictured at 220 by
  // 120 with the focus and without it.
  list->setFixedSize(220, 120);
  return list;
}

// Each kind gets a dialog of its own, with the control between two line edits. Tab brings the
// focus in, a picture is taken, further Tabs take the focus out, and a second picture of the same
// control is measured against the first. Only the focus has moved between the two, so a difference
// is put down to it.
TEST(FocusShown, EveryKindOfControlLooksDifferentWhileTabHasBroughtTheFocusToIt) {
  struct Kind {
    const char* what;
    // Makes the control as a child of the dialog and returns the widget that goes into the column.
    // The DialogLayout is passed along for controls that are made through it, such as the bitmap
    // button.
    std::function<QWidget*(QDialog&, DialogLayout&)> make;
  };
  const Kind kinds[] = {
      {"line edit", [](QDialog& d, DialogLayout&) { return new QLineEdit(QStringLiteral("Daisy"), &d); }},
      {"read-only line edit",
       [](QDialog& d, DialogLayout&) {
         auto* edit = new QLineEdit(QStringLiteral("Daisy"), &d);
         edit->setReadOnly(true);
         return edit;
       }},
      {"text of several lines",
       [](QDialog& d, DialogLayout&) {
         auto* text = new QPlainTextEdit(QStringLiteral("Notes"), &d);
         // By default this control takes Tab as text. Without this line the focus would never
         // leave it and the check before the second picture would fail.
         text->setTabChangesFocus(true);
         return text;
       }},
      {"push button with a text", [](QDialog& d, DialogLayout&) { return new QPushButton(QStringLiteral("Breeds"), &d); }},
      {"bitmap button", [](QDialog&, DialogLayout& layout) {
         return layout.addBitmapButton(1647, kBitmapNew, kBitmapNewPressed, kAnchorFixed);
       }},
      {"push button with only an icon",
       [](QDialog& d, DialogLayout&) {
         auto* button = new QPushButton(&d);
         button->setIcon(IconForBitmap(kBitmapNew));
         return button;
       }},
      {"check box", [](QDialog& d, DialogLayout&) { return new QCheckBox(QStringLiteral("Show all"), &d); }},
      {"radio button", [](QDialog& d, DialogLayout&) { return new QRadioButton(QStringLiteral("Milking"), &d); }},
      {"drop-down list",
       [](QDialog& d, DialogLayout&) {
         auto* combo = new QComboBox(&d);
         combo->addItems({QStringLiteral("Cattle"), QStringLiteral("Chickens")});
         return combo;
       }},
      {"drop-down with an edit",
       [](QDialog& d, DialogLayout&) {
         auto* combo = new QComboBox(&d);
         combo->setEditable(true);
         combo->addItems({QStringLiteral("Cattle"), QStringLiteral("Chickens")});
         return combo;
       }},
      {"date picker", [](QDialog& d, DialogLayout&) { return new DatePicker(&d); }},
      {"time edit", [](QDialog& d, DialogLayout&) { return new QTimeEdit(&d); }},
      {"list", [](QDialog& d, DialogLayout&) { return List(&d, false); }},
      {"check list", [](QDialog& d, DialogLayout&) { return List(&d, true); }},
      {"empty list",
       [](QDialog& d, DialogLayout&) {
         RecordListView* list = List(&d, false);
         // Clearing comes after List() has set up the columns, so what remains is a prepared list
         // with no row that could carry the mark.
         list->records()->clear();
         return list;
       }},
      {"month calendar", [](QDialog& d, DialogLayout&) { return new QCalendarWidget(&d); }},
      {"tabs",
       [](QDialog& d, DialogLayout&) {
         auto* tabs = new QTabWidget(&d);
         // The pages hold nothing that takes the focus, so Tab can only stop at the tab bar, which
         // is a child of the control.
         tabs->addTab(new QWidget, QStringLiteral("General"));
         tabs->addTab(new QWidget, QStringLiteral("Medication"));
         return tabs;
       }},
      {"group box with a check box",
       [](QDialog& d, DialogLayout&) {
         auto* group = new QGroupBox(QStringLiteral("Reminders"), &d);
         // A group box accepts the focus only when it is checkable; a plain one would be passed
         // over and Tab would land in the line edit after it.
         group->setCheckable(true);
         // Constructing the layout with the group installs it there, so group->layout() is not
         // null on the next line.
         new QVBoxLayout(group);
         group->layout()->addWidget(new QLabel(QStringLiteral("Days"), group));
         return group;
       }},
      {"page of text", [](QDialog& d, DialogLayout&) { return new QTextBrowser(&d); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    QDialog dialog;
    auto* layout = new DialogLayout(&dialog);
    auto* column = new QVBoxLayout(&dialog);
    // Qt's tab order follows the order in which widgets are made, not their place in the column.
    // The control therefore has to be made after this field and before the next one.
    auto* before = new QLineEdit(&dialog);
    QWidget* control = kind.make(dialog, *layout);
    auto* after = new QLineEdit(&dialog);
    column->addWidget(before);
    column->addWidget(control);
    column->addWidget(after);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    before->setFocus(Qt::TabFocusReason);
    Settle();
    QTest::keyClick(before, Qt::Key_Tab);
    Settle();
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit in a part of the control, such as the view inside a calendar, so a child
    // counts as well as the control itself.
    ASSERT_TRUE(focus == control || control->isAncestorOf(focus)) << "Tab went to a " << focus->metaObject()->className();
    const QImage focused = control->grab().toImage();
    // Tab goes through the parts of a date or time before it leaves them.
    for (int part = 0; part < 4 && (control->hasFocus() || control->isAncestorOf(QApplication::focusWidget())); ++part) {
      // The key goes to whichever widget has the focus at that moment. A time shown as hour,
      // minute and AM/PM takes three Tabs, two between its parts and one to leave, which is within
      // the limit of four.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      Settle();
    }
    // If the focus were still inside, the second picture would show the mark too, and the
    // comparison would blame the control for a missing one.
    ASSERT_FALSE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    const QImage unfocused = control->grab().toImage();
    const FocusMark mark = MeasureFocusMark(focused, unfocused);
    EXPECT_TRUE(mark.shows()) << mark.changed << " pixels change by 3:1, a line around it is " << mark.needed;
  }
}

// A window opened by keys shows where its focus is from the start, before a key moves it;
// one opened by a click shows it once a key does.
TEST(FocusShown, AWindowOpenedByKeysShowsItsFirstFocus) {
  struct Case {
    const char* what;
    // Both the way the dialog is opened and the expected result: true presses a key in the opener
    // first and requires a mark, false leaves the click as the last input and requires none.
    bool byKeys;
    std::function<QWidget*(QDialog&)> make;
  };
  const Case cases[] = {
      {"drop-down list", true,
       [](QDialog& d) {
         auto* combo = new QComboBox(&d);
         combo->addItems({QStringLiteral("Hilltop"), QStringLiteral("Riverside")});
         return combo;
       }},
      {"radio button", true, [](QDialog& d) { return new QRadioButton(QStringLiteral("Snooze"), &d); }},
      {"drop-down list opened by a click", false,
       [](QDialog& d) {
         auto* combo = new QComboBox(&d);
         combo->addItems({QStringLiteral("Hilltop"), QStringLiteral("Riverside")});
         return combo;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDialog opener;
    auto* field = new QLineEdit(&opener);
    new QVBoxLayout(&opener);
    opener.layout()->addWidget(field);
    new DialogLayout(&opener);
    opener.show();
    opener.activateWindow();
    // Keyboard focus belongs to the active window, so being exposed is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    // The order matters: the click comes first in every case, so that with byKeys the key is the
    // last input before the dialog opens.
    QTest::mouseClick(field, Qt::LeftButton);
    if (c.byKeys) QTest::keyClick(field, Qt::Key_A);
    Settle();

    QDialog dialog(&opener);
    new DialogLayout(&dialog);
    auto* column = new QVBoxLayout(&dialog);
    // Made before the other field, so it is first in the tab order and gets the focus when the
    // dialog opens. The test never sets that focus itself.
    QWidget* control = c.make(dialog);
    auto* after = new QLineEdit(&dialog);
    column->addWidget(control);
    column->addWidget(after);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), control);
    const QImage focused = control->grab().toImage();
    // Moved by the program and not by a key, because a key pressed in this dialog could itself
    // make the focus show.
    after->setFocus(Qt::OtherFocusReason);
    Settle();
    const FocusMark mark = MeasureFocusMark(focused, control->grab().toImage());
    // Compared for equality, so a mark after a click fails just as a missing one after a key does.
    EXPECT_EQ(mark.shows(), c.byKeys) << mark.changed << " pixels change by 3:1, a line around it is " << mark.needed;
  }
}

}  // namespace
