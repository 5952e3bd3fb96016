// Select Animals (dialog 1356), in its least form: every animal of the farm in a check-box
// list; OK appends the ticked animals that the caller's list does not hold yet. For a
// born event it refuses animals born of a breeding result, and for a non-shared event
// type a second animal. Browsing by category is not offered yet.
#pragma once

#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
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
  enum ControlId : int { kList = 1147, kOk = 1, kCancel = 2 };

  SelectAnimalsDlg(SelectAnimalsParams& params, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* list() const { return list_; }

  void accept() override;
  void reject() override;  // 2

 private:
  void onTickToggled(int row, bool ticked);

  SelectAnimalsParams& params_;
  DialogLayout* layout_;
  RecordListView* list_;
};

// Runs the dialog modally; 1 after OK.
int RunSelectAnimals(SelectAnimalsParams& params, DbHandle database);
