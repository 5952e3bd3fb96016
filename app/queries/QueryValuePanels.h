// The text criterion panel (an event's comment or a financial record's memo: up to four
// words and how they must occur) and the egg Weight panel (a weight in ounces or grams
// with a comparison) of the query dialog.
#pragma once

#include "queries/QueryPanel.h"
#include "queries/QueryPanelControls.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class QueryTextPanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1415;
  enum ControlId : int {
    kModifierGroup = 1904,
    kExact = 1893,
    kBeginsWith = 1894,
    kContainsAny = 1895,
    kContainsAll = 1900,
    kDoesNotContain = 1896,
    kTextGroup = 1897,
    kWord1 = 1898,
    kWord2 = 1899,
    kWord3 = 1901,
    kWord4 = 1902,
    kIgnoreCase = 1903,
  };
  static constexpr int kWordCount = 4;

  QueryTextPanel(QueryParams& params, QWidget* parent = nullptr);
  // "Memo" for the financial query, else "Comment".
  QString criterionTitle() const override;

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  int checkedModifier() const;

  QueryRadioGroup modifiers_;
  QLineEdit* words_[kWordCount] = {};
  QCheckBox* ignoreCase_ = nullptr;
};

class QueryWeightPanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1411;
  enum ControlId : int {
    kModifierGroup = 1870,
    kEqual = 1871,
    kNotEqual = 1872,
    kLess = 1873,
    kLessOrEqual = 1874,
    kBetween = 1875,
    kFromTo = 1876,
    kGreater = 1877,
    kGreaterOrEqual = 1878,
    kUnitGroup = 1879,
    kOunces = 1812,
    kGrams = 1813,
    kAmountGroup = 1811,
    kLabel = 1458,
    kWhole1 = 1867,
    kSeparator1 = 1869,
    kFraction1 = 1868,
    kWhole2 = 1880,
    kSeparator2 = 1881,
    kFraction2 = 1882,
  };

  QueryWeightPanel(QueryParams& params, QWidget* parent = nullptr);

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;
  bool event(QEvent* event) override;

 private:
  int checkedModifier() const;
  void switchUnit(int radioId);

  QueryRadioGroup modifiers_;
  QueryRadioGroup units_;
  QLabel* label_ = nullptr;
  AmountPair first_;
  AmountPair second_;
};

QWidget* CreateTextPanel(QWidget* parent);
QWidget* CreateWeightPanel(QWidget* parent);
