// The date criterion panels of the query dialog: Date (every query type), End Date and
// Modified (the events query). One panel class serves the three; they differ in the
// switches of the query block they read and the date test they write.
#pragma once

#include "queries/QueryPanel.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

enum class QueryDateKind { Date, EndDate, Modified };

class QueryDatePanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1390;
  enum ControlId : int {
    kModifierGroup = 1628,
    kEqual = 1629,
    kNotEqual = 1635,
    kBefore = 1630,
    kOnOrBefore = 1636,
    kBetween = 1631,
    kFromTo = 1637,
    kAfter = 1632,
    kOnOrAfter = 1638,
    kDateGroup = 1633,
    kDate1 = 1288,
    kTime1 = 1289,
    kCalendar1 = 1055,
    kCalculator1 = 1060,
    kDate2 = 1312,
    kTime2 = 1291,
    kCalendar2 = 1056,
    kCalculator2 = 1061,
    kIgnoreTime = 1643,
    kNoDate = 1644,
    kFreeForm = 1645,
  };

  QueryDatePanel(QueryDateKind kind, QueryParams& params, QWidget* parent = nullptr);

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  bool hasTimes() const;
  bool offersNoDate() const;
  bool offersFreeForm() const;
  bool twoDates() const;
  int checkedModifier() const;
  // One row of the dates: its edits (with their ids, which errors name) and buttons.
  struct DateRow {
    int dateId = 0;
    int timeId = 0;
    QLineEdit* date = nullptr;
    QLineEdit* time = nullptr;
    QToolButton* calendar = nullptr;
    QToolButton* calculator = nullptr;
  };
  // Reads and checks one date with its time into the outputs; false after recording
  // the error in the block.
  bool readDateField(PageBlock& block, const DateRow& row, decltype(DateCriterion::Date1)& date, int32_t* time) const;
  void openCalendar(QLineEdit* date, QLineEdit* time);
  void openCalculator(QLineEdit* date);

  QueryDateKind kind_;
  QButtonGroup* modifiers_ = nullptr;  // each radio's id is its control id
  DateRow rows_[2];
  QCheckBox* ignoreTime_;
  QCheckBox* noDate_;
  QCheckBox* freeForm_;
};

QWidget* CreateDatePanel(QWidget* parent);
QWidget* CreateEndDatePanel(QWidget* parent);
QWidget* CreateModifiedPanel(QWidget* parent);
