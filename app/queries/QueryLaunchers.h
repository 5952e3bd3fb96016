// The four ways into the query dialog: events, milking, eggs (by bird or by flock,
// asked first) and financial records. Each decides which criterion starts switched on
// and how the date panels behave, and runs the dialog over a block of its own.
#pragma once

#include "clipboards/EggsClipboardDlg.h"

#include "TWACODBC.h"
#include "db/records/RecordBasics.h"
#include <QDialog>

class DialogLayout;
class QComboBox;
class QRadioButton;

// Each answers 1; the dialog's result is not passed on.
int ShowEventsQuery(QWidget* owner, DbHandle database, RecordId category);
int ShowMilkingQuery(QWidget* owner, DbHandle database, RecordId category);
int ShowEggsQuery(QWidget* owner, DbHandle database, RecordId category);
int ShowFinancialQuery(QWidget* owner, DbHandle database, RecordId category);

// "Eggs Query": by Flock or by Bird, the category whose birds are offered, and the
// farm's egg options. OK (1) writes the choice into the block; Cancel ends with 2.
class EggsQueryPromptDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1408;
  enum ControlId : int {
    kByBird = 1860,
    kByFlock = 1861,
    kBirdText = 1862,
    kFlockText = 1863,
    kCategoryLabel = 1864,
    kCategory = 1865,
    kOptions = 3,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  EggsQueryPromptDlg(DbHandle database, EggPromptParams& params, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }
  void accept() override;
  void reject() override;

 private:
  DbHandle database_;
  EggPromptParams& params_;
  DialogLayout* layout_;
  QRadioButton* byBird_ = nullptr;
  QComboBox* category_ = nullptr;
};
