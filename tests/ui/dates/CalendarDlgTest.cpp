// The calendar and the date calculator, driven through their launchers as a date field
// would use them.
#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "support/DialogDriving.h"
#include "support/LanguageCases.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// Fixes the region to locale 1033 and the clock to 20 May 2021, 14:07:09, so that date formats and
// "today" come out the same on every run.
class DateDialogs : public testing::Test {
 protected:
  void SetUp() override {
    SetRegionalState(RegionalStateForLocale(1033));
    SetClockForTests(QDateTime(QDate(2021, 5, 20), QTime(14, 7, 9)));
  }
  // Both settings are made through free functions and would outlast the fixture, so they are taken
  // back here before another test runs.
  void TearDown() override {
    SetClockForTests(std::nullopt);
    SetRegionalState(RegionalState{});
  }
  UiScript ui;
};

QString Edit(QDialog& dialog, int id) { return Control<QLineEdit>(dialog, id)->text(); }

// Runs one calculation on an open calculator: start date, counts, "+" or "-".
QDate Calculate(QDialog& dialog, QDate start, const QString& days, const QString& months, const QString& years,
                int sign) {
  Control<QDateEdit>(dialog, DateCalculatorDlg::kStart)->setDate(start);
  Control<QLineEdit>(dialog, DateCalculatorDlg::kDays)->setText(days);
  Control<QLineEdit>(dialog, DateCalculatorDlg::kMonths)->setText(months);
  Control<QLineEdit>(dialog, DateCalculatorDlg::kYears)->setText(years);
  // `sign` is the id of the button to press, kAdd or kSubtract, not a number to multiply by. The
  // counts must be in their fields before the press.
  Press(dialog, sign);
  return Control<QDateEdit>(dialog, DateCalculatorDlg::kResult)->date();
}

TEST_F(DateDialogs, CalculatorCountsAndShowsDistances) {
  SystemTime date = SystemTimeOf(QDate(2010, 6, 1));
  DateCalculatorDlg dialog(date);
  dialog.show();
  using D = DateCalculatorDlg;
  // 31 January plus one month would be 31 February, so the day is held at the month's last, the
  // 28th. The next case crosses a leap day: the day before 1 March 2012 is 29 February.
  EXPECT_EQ(Calculate(dialog, {2010, 1, 31}, "", "1", "", D::kAdd), QDate(2010, 2, 28));
  EXPECT_EQ(Calculate(dialog, {2012, 3, 1}, "1", "", "", D::kSubtract), QDate(2012, 2, 29));
  // 300 years back would be 1710, which is refused. The result then shows the start date, not the
  // 29 February 2012 of the calculation before. The same count forward is accepted, so the size of
  // the count is not what is refused.
  EXPECT_EQ(Calculate(dialog, {2010, 6, 1}, "", "", "300", D::kSubtract), QDate(2010, 6, 1)) << "refused";
  EXPECT_EQ(Calculate(dialog, {2010, 6, 1}, "", "", "300", D::kAdd), QDate(2310, 6, 1));
  Control<QLineEdit>(dialog, D::kDays)->setText("12345");
  EXPECT_EQ(Edit(dialog, D::kDays), "123") << "three digits at most";
  Control<QLineEdit>(dialog, D::kDays)->clear();
  // Typed key by key, because setText() does not go through a line edit's validator. The field is
  // cleared first: with three digits in it there would be no room for the 4.
  QTest::keyClicks(Control<QLineEdit>(dialog, D::kDays), "4x-");
  EXPECT_EQ(Edit(dialog, D::kDays), "4") << "digits only";

  // A distance has no sign: 11 January back to 1 January gives 10 days. Exactly one year shows as
  // 12 months and "0" days with the years left empty, while two equal dates leave all three counts
  // empty.
  const struct {
    QDate start, result;
    const char* days;
    const char* months;
    const char* years;
  } distances[] = {{{2010, 1, 1}, {2010, 3, 15}, "14", "2", ""},
                   {{2010, 1, 11}, {2010, 1, 1}, "10", "", ""},
                   {{2010, 1, 1}, {2011, 1, 1}, "0", "12", ""},
                   {{2010, 1, 1}, {2010, 1, 1}, "", "", ""}};
  for (const auto& d : distances) {
    Control<QDateEdit>(dialog, D::kStart)->setDate(d.start);
    Control<QDateEdit>(dialog, D::kResult)->setDate(d.result);
    // Setting the date from code does not click the calendar, so the signal is sent by hand.
    // calendarWidget() gives a widget only while the date edit has its calendar pop-up turned on.
    Q_EMIT Control<QDateEdit>(dialog, D::kResult)->calendarWidget()->clicked(d.result);  // a pick from the drop-down
    QApplication::processEvents();
    EXPECT_EQ(Edit(dialog, D::kDays), d.days);
    EXPECT_EQ(Edit(dialog, D::kMonths), d.months);
    EXPECT_EQ(Edit(dialog, D::kYears), d.years);
  }

  // Reset brings back the date the dialog was built with, 1 June 2010, in both fields, although
  // the loop left them at 1 January. The three counts are joined so that one comparison shows them
  // all empty.
  Press(dialog, D::kReset);
  EXPECT_EQ(Control<QDateEdit>(dialog, D::kStart)->date(), QDate(2010, 6, 1));
  EXPECT_EQ(Control<QDateEdit>(dialog, D::kResult)->date(), QDate(2010, 6, 1));
  EXPECT_EQ(Edit(dialog, D::kDays) + Edit(dialog, D::kMonths) + Edit(dialog, D::kYears), "");
  SaveScreenshot(dialog, "date-calculator");
}

// A distance shows in the region's digits, as every digits field, and counts again as
// it shows.
TEST_F(DateDialogs, CalculatorDistancesShowInTheRegionsDigits) {
  const struct {
    const char* locale;
    const char16_t* days;  // 14
    const char16_t* months;  // 2
    const char16_t* years;  // 1
  } regions[] = {{"ar_EG", u"\u0661\u0664", u"\u0662", u"\u0661"},
                 {"fa_IR", u"\u06F1\u06F4", u"\u06F2", u"\u06F1"},
                 {"mr_IN", u"\u0967\u096A", u"\u0968", u"\u0967"}};
  for (const auto& region : regions) {
    SCOPED_TRACE(region.locale);
    // Declared before the dialog, so the language is in force while the dialog is built and is
    // taken back only after the dialog is gone.
    const ScopedRegionLanguage language(region.locale);
    SystemTime date = SystemTimeOf(QDate(2010, 6, 1));
    DateCalculatorDlg dialog(date);
    dialog.show();
    using D = DateCalculatorDlg;
    Control<QDateEdit>(dialog, D::kStart)->setDate({2010, 1, 1});
    // From 1 January 2010, one year leads to 1 January 2011, two months to 1 March and 14 days to
    // 15 March.
    Control<QDateEdit>(dialog, D::kResult)->setDate({2011, 3, 15});
    Q_EMIT Control<QDateEdit>(dialog, D::kResult)->calendarWidget()->clicked({2011, 3, 15});
    QApplication::processEvents();
    EXPECT_EQ(Edit(dialog, D::kDays), QString::fromUtf16(region.days));
    EXPECT_EQ(Edit(dialog, D::kMonths), QString::fromUtf16(region.months));
    EXPECT_EQ(Edit(dialog, D::kYears), QString::fromUtf16(region.years));
    // The result is overwritten with an unrelated date, so the check below passes only if Add
    // reads the counts back from the region's digits and works the date out again.
    Control<QDateEdit>(dialog, D::kResult)->setDate({2000, 1, 1});
    Press(dialog, D::kAdd);
    EXPECT_EQ(Control<QDateEdit>(dialog, D::kResult)->date(), QDate(2011, 3, 15));
  }
}

TEST_F(DateDialogs, CalculatorLaunchersStartFromTheFieldAndWriteOnlyOnOk) {
  QDate opened;
  // The plan runs while the launcher's call is still open, so it is made before the call, and
  // `opened` carries the start date out. Only the result field is changed: what OK writes is the
  // result, not the start.
  auto pickAndKeep = [&](QDialog& dialog) {
    opened = Control<QDateEdit>(dialog, DateCalculatorDlg::kStart)->date();
    Control<QDateEdit>(dialog, DateCalculatorDlg::kResult)->setDate(QDate(1995, 3, 4));
    Press(dialog, DateCalculatorDlg::kOk);
  };
  // A text with only a year opens on 1 January of that year. OK replaces the whole text, "About"
  // included.
  QString field = "About 1995";
  ui.planDialog(pickAndKeep);
  EXPECT_EQ(ShowDateCalculator(nullptr, field), 1);
  EXPECT_EQ(opened, QDate(1995, 1, 1));
  EXPECT_EQ(field, "4 Mar 1995");

  // Text that holds no date opens the calculator on today, which is the fixture's clock. Cancel
  // returns 0 and leaves the text as it was.
  field = "whenever it rains";
  ui.planDialog([&](QDialog& dialog) {
    opened = Control<QDateEdit>(dialog, DateCalculatorDlg::kStart)->date();
    Press(dialog, DateCalculatorDlg::kCancel);
  });
  EXPECT_EQ(ShowDateCalculator(nullptr, field), 0);
  EXPECT_EQ(opened, QDate(2021, 5, 20));
  EXPECT_EQ(field, "whenever it rains");

  char16_t stored[18] = u"a00000304";  // month and day without a year: today
  ui.planDialog(pickAndKeep);
  EXPECT_EQ(ShowDateCalculatorForDate(nullptr, stored, 18), 1);
  EXPECT_EQ(opened, QDate(2021, 5, 20));
  EXPECT_EQ(QString::fromUtf16(stored), "a19950304");
}

TEST_F(DateDialogs, CalendarPicksDateAndTimeClearsAndResets) {
  QString date = "About 1995";
  QString time = "9:15 PM";
  ui.planDialog([](QDialog& dialog) {
    auto* calendar = Control<QCalendarWidget>(dialog, CalendarDlg::kCalendar);
    auto* picker = Control<TimePicker>(dialog, CalendarDlg::kTime);
    EXPECT_EQ(calendar->selectedDate(), QDate(1995, 1, 1));
    EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    EXPECT_TRUE(picker->hasTime());
    EXPECT_EQ(picker->time(), QTime(21, 15));
    // Changed once to show that Reset brings back the opening date and time, then changed again so
    // that OK has values to write that differ from those it opened with.
    calendar->setSelectedDate(QDate(1996, 2, 29));
    picker->timeEdit()->setTime(QTime(6, 5));
    Press(dialog, CalendarDlg::kReset);
    EXPECT_EQ(calendar->selectedDate(), QDate(1995, 1, 1));
    EXPECT_EQ(picker->time(), QTime(21, 15));
    calendar->setSelectedDate(QDate(1996, 2, 29));
    picker->timeEdit()->setTime(QTime(6, 5));
    SaveScreenshot(dialog, "calendar");
    Press(dialog, CalendarDlg::kOk);
  });
  EXPECT_EQ(ShowCalendar(nullptr, date, &time), 1);
  EXPECT_EQ(date, "29 Feb 1996");
  EXPECT_EQ(time, "06:05");

  // With its box unchecked the time is written as an empty text, and the launcher still returns 1.
  ui.planDialog([](QDialog& dialog) {
    Control<TimePicker>(dialog, CalendarDlg::kTime)->checkBox()->setChecked(false);
    Press(dialog, CalendarDlg::kOk);
  });
  EXPECT_EQ(ShowCalendar(nullptr, date, &time), 1);
  EXPECT_EQ(time, "") << "no time";

  // Clear closes the calendar by itself, without OK, and counts as a change: the launcher returns
  // 1 and both texts are empty.
  ui.planDialog([](QDialog& dialog) { Press(dialog, CalendarDlg::kClear); });
  EXPECT_EQ(ShowCalendar(nullptr, date, &time), 1);
  EXPECT_EQ(date + time, "");

  date = "4 Mar 1995";
  ui.planDialog([](QDialog& dialog) {
    // Read as a property because QAbstractButton has no isDefault() of its own.
    EXPECT_TRUE(Control<QAbstractButton>(dialog, CalendarDlg::kCancel)->property("default").toBool());
    EXPECT_FALSE(Control(dialog, CalendarDlg::kTime)->isEnabled()) << "the field has no time";
    Press(dialog, CalendarDlg::kCancel);
  });
  EXPECT_EQ(ShowCalendar(nullptr, date, nullptr), 0);
  EXPECT_EQ(date, "4 Mar 1995");
}

// Enter presses the button that has the focus and picks the day shown on the days; where
// neither has the focus, it cancels.
TEST_F(DateDialogs, CalendarEnterPressesTheFocusedButtonAndPicksTheDayOnTheDays) {
  // Each case first picks another date and time, so the texts tell what Enter did: new values were
  // accepted, empty ones cleared, and the old ones mean that the calendar was cancelled.
  const struct {
    const char* what;
    int focus;  // the control given the focus
    Qt::Key key;
    int result;
    const char* date;
    const char* time;
  } cases[] = {
      {"OK", CalendarDlg::kOk, Qt::Key_Return, 1, "29 Feb 1996", "06:05"},
      {"OK, Enter of the keypad", CalendarDlg::kOk, Qt::Key_Enter, 1, "29 Feb 1996", "06:05"},
      {"the days", CalendarDlg::kCalendar, Qt::Key_Return, 1, "29 Feb 1996", "06:05"},
      {"Clear", CalendarDlg::kClear, Qt::Key_Return, 1, "", ""},
      {"Cancel", CalendarDlg::kCancel, Qt::Key_Return, 0, "4 Mar 1995", "9:15 PM"},
      {"the time", CalendarDlg::kTime, Qt::Key_Return, 0, "4 Mar 1995", "9:15 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString date = "4 Mar 1995";
    QString time = "9:15 PM";
    ui.planDialog([&](QDialog& dialog) {
      dialog.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
      Control<QCalendarWidget>(dialog, CalendarDlg::kCalendar)->setSelectedDate(QDate(1996, 2, 29));
      Control<TimePicker>(dialog, CalendarDlg::kTime)->timeEdit()->setTime(QTime(6, 5));
      QWidget* control = Control(dialog, c.focus);
      // The picker is made of several widgets, so the focus goes to its time edit, where a user
      // would type.
      if (auto* picker = qobject_cast<TimePicker*>(control)) control = picker->timeEdit();
      control->setFocus(Qt::TabFocusReason);
      Settle();
      // A control may pass the focus on to a widget inside it, so a focused descendant counts too,
      // and the key goes to whichever widget really has the focus.
      ASSERT_TRUE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
      QTest::keyClick(QApplication::focusWidget(), c.key);
      Settle();
      EXPECT_FALSE(dialog.isVisible()) << "Enter closed the calendar";
    });
    EXPECT_EQ(ShowCalendar(nullptr, date, &time), c.result);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
}

TEST_F(DateDialogs, CalendarForAStoredDateKeepsItsLimitsAndStoredTime) {
  char16_t stored[18] = u"a20210510";
  int32_t time = 1530001;  // 15:30:00 on the 24-hour clock
  ui.planDialog([](QDialog& dialog) {
    auto* calendar = Control<QCalendarWidget>(dialog, CalendarDlg::kCalendar);
    // The limits are the two stored dates given to the launcher below, 1 and 31 May 2021.
    EXPECT_EQ(calendar->minimumDate(), QDate(2021, 5, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2021, 5, 31));
    EXPECT_EQ(Control<TimePicker>(dialog, CalendarDlg::kTime)->time(), QTime(15, 30));
    calendar->setSelectedDate(QDate(2021, 6, 15));  // beyond the maximum: held at it
    Press(dialog, CalendarDlg::kOk);
  });
  // 18 is the length of `stored` in characters. 15 June was picked, so the limit's 31 May is
  // written, and the untouched time comes back as the same number.
  EXPECT_EQ(ShowCalendarForDate(nullptr, stored, 18, &time, u"a20210501", 0, u"a20210531", 0), 1);
  EXPECT_EQ(QString::fromUtf16(stored), "a20210531");
  EXPECT_EQ(time, 1530001);

  // Called without limits this time. Clear leaves an empty stored date and a time of 0.
  ui.planDialog([](QDialog& dialog) { Press(dialog, CalendarDlg::kClear); });
  EXPECT_EQ(ShowCalendarForDate(nullptr, stored, 18, &time), 1);
  EXPECT_EQ(QString::fromUtf16(stored), "");
  EXPECT_EQ(time, 0);
}

}  // namespace
