// Select Animals (dialog 1356): the user browses the animals by category, ticks some,
// and OK appends the ticked animals that the caller's list does not hold yet. For a born
// event it refuses animals born of a breeding result, and with the one-animal flag a
// second tick.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class QCheckBox;
class RecordListView;

struct SelectAnimalsParams {
  QWidget* owner = nullptr;
  RecordListView* target = nullptr;  // rows of AnimalListRow
  int bornEvent = 0;
  int singleAnimal = 0;
};

class SelectAnimalsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1356;
  enum ControlId : int { kCategories = 1247, kList = 1248, kSelectAll = 1079, kOk = 1, kCancel = 2 };

  SelectAnimalsDlg(SelectAnimalsParams& params, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* categories() const { return categories_; }
  RecordListView* list() const { return list_; }

  // Shows the animals of `category` (0: all); with `categoriesToo` the category list is
  // filled again first. The ticks made so far are lost.
  void refill(bool categoriesToo, RecordId category);

  void accept() override;
  void reject() override;  // 2

 private:
  void onCategoryChosen();
  void onTickToggled(int row, bool ticked);
  void onSelectAll(bool checked);

  SelectAnimalsParams& params_;
  DbHandle database_;
  DialogLayout* layout_;
  RecordListView* categories_;
  RecordListView* list_;
  QCheckBox* selectAll_;
  // Set while the dialog takes a tick back itself, so that change is not checked again.
  bool untickingItself_ = false;
};

// Runs the dialog modally; 1 after OK.
int RunSelectAnimals(SelectAnimalsParams& params, DbHandle database);
