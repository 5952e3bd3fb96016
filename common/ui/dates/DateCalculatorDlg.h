// "Date Calculator" (dialog 1358): counts days, months and years forward or back from a
// date, or shows the distance between two dates; and the launchers of the Calculator
// button beside a date field.
#pragma once

#include "core/dates/SystemTime.h"

#include <QDialog>

class DatePicker;
class DialogLayout;
class QLineEdit;

class DateCalculatorDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1358;
  enum ControlId : int {
    kStart = 1302,
    kDaysLabel = 1303,
    kDays = 1304,
    kMonthsLabel = 1305,
    kMonths = 1306,
    kYearsLabel = 1307,
    kYears = 1308,
    kAdd = 4,
    kSubtract = 5,
    kResult = 1309,
    kReset = 3,
    kOk = 1,
    kCancel = 2,
  };

  // `date`: the starting date in, the chosen date out (on OK).
  DateCalculatorDlg(SystemTime& date, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  // "+" (add) and "-": the counts of the edits from the start date into the result.
  void calculate(bool add);
  // The distance between the two pickers into the edits.
  void showDateDifference();
  void resetCalculator();

  void accept() override;
  void reject() override;

 private:
  SystemTime& date_;
  const SystemTime start_;
  DialogLayout* layout_;
  DatePicker* startPicker_;
  DatePicker* resultPicker_;
  QLineEdit* days_;
  QLineEdit* months_;
  QLineEdit* years_;
};

// The Calculator button of a date field (display text): on OK the field gets the chosen
// date in the display form and 1 is returned; else 0 with the field unchanged.
int ShowDateCalculator(QWidget* parent, QString& dateText);
// The same for a stored date (at least 10 characters of room): "a" + the chosen date.
int ShowDateCalculatorForDate(QWidget* parent, char16_t* storedDate, int capacity);
