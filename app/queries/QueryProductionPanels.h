// The criterion panels of the milking and egg queries: the milk Quantity (an amount in
// any milk unit with a comparison) and How (hand, machine, unspecified) panels, and the
// egg Quantity (a count with a comparison) and Size (size classes and "No Value") panels.
#pragma once

#include "queries/QueryPanel.h"
#include "queries/QueryPanelControls.h"

#include "core/quantities/EggSizes.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class QueryMilkQuantityPanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1392;
  enum ControlId : int {
    kModifierGroup = 1636,
    kUnitGroup = 1640,
    kAmountGroup = 1515,
    kLabel = 1528,
    kWhole1 = 1529,
    kSeparator1 = 1530,
    kFraction1 = 1531,
    kWhole2 = 1537,
    kSeparator2 = 1538,
    kFraction2 = 1539,
  };

  QueryMilkQuantityPanel(QueryParams& params, QWidget* parent = nullptr);

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;
  bool event(QEvent* event) override;

 private:
  void switchUnit(int radioId);

  QueryRadioGroup modifiers_;
  QueryRadioGroup units_;
  QLabel* label_ = nullptr;
  AmountPair first_;
  AmountPair second_;
};

class QueryMilkHowPanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1393;
  enum ControlId : int { kGroup = 1524, kHand = 1455, kMachine = 1456, kUnspecified = 1458 };

  QueryMilkHowPanel(QueryParams& params, QWidget* parent = nullptr);

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  QCheckBox* hand_ = nullptr;
  QCheckBox* machine_ = nullptr;
  QCheckBox* unspecified_ = nullptr;
};

class QueryEggQuantityPanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1412;
  enum ControlId : int { kModifierGroup = 1636, kAmountGroup = 1515, kLabel = 1528, kCount1 = 1529, kCount2 = 1531 };

  QueryEggQuantityPanel(QueryParams& params, QWidget* parent = nullptr);

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  QueryRadioGroup modifiers_;
  QLineEdit* count1_ = nullptr;
  QLineEdit* count2_ = nullptr;
};

class QueryEggSizePanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1413;
  // Size codes 1 to 8 have the boxes 1891, 1884 ... 1890 and the name fields 1804 down to 1797.
  enum ControlId : int { kGroup = 1850, kNoValue = 1892 };
  static int BoxOfCode(int code);
  static int NameOfCode(int code) { return 1805 - code; }

  QueryEggSizePanel(QueryParams& params, QWidget* parent = nullptr);

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  QCheckBox* sizeBoxes_[kEggSizeClasses] = {};  // size code c at c - 1
  QCheckBox* noValue_ = nullptr;
};

QWidget* CreateMilkQuantityPanel(QWidget* parent);
QWidget* CreateMilkHowPanel(QWidget* parent);
QWidget* CreateEggQuantityPanel(QWidget* parent);
QWidget* CreateEggSizePanel(QWidget* parent);
