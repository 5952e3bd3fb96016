// The Animals criterion panel of the milking, eggs-by-bird and financial queries: a
// category list and the animals of the chosen category with check boxes (females of
// the query's species for milking and eggs), with the two Hide filters of the main
// window. Choosing another category or filter refills the animals and keeps the checks
// of the animals still listed.
#pragma once

#include "queries/QueryPanel.h"

#include "db/records/RecordBasics.h"
#include <vector>

class QCheckBox;
class RecordListView;

class QueryAnimalsPanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1389;
  enum ControlId : int { kCategories = 1247, kAnimals = 1248, kHideNotActive = 1626, kHideNotOwned = 1625 };

  QueryAnimalsPanel(QueryParams& params, QWidget* parent = nullptr);

  RecordListView* categories() const { return categories_; }
  RecordListView* animals() const { return animals_; }
  // The keys of the checked animals, in list order.
  std::vector<RecordId> checkedAnimals() const;

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  void fillCategories();
  // Refills the animal list for the selected category, keeping the checks of the
  // animals that stay listed.
  void refillAnimals();
  RecordId selectedCategory(bool* any) const;

  RecordListView* categories_;
  RecordListView* animals_;
  QCheckBox* hideNotActive_;
  QCheckBox* hideNotOwned_;
  bool femalesOnly_;
};

QWidget* CreateAnimalsPanel(QWidget* parent);
