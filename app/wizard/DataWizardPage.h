// A page of the ready-made data wizard (template 1368): the stored rows of its table,
// ticked, with the data files' entries the farm lacks, unticked; on Categories,
// Locations and Species the user may type further names. The species page keeps the
// ticks of dependent species (hybrids and their dam and sire species) in step after
// asking. The page answers the wizard's page messages (DataWizardRows.h) and hands the
// worker a snapshot of its rows with its apply routine.
#pragma once

#include "wizard/DataWizardRows.h"

#include "TWACODBC.h"

#include <QWidget>

class DialogLayout;
class QCheckBox;
class QLineEdit;
class QPushButton;
class RecordListView;

enum class WizardPageKind { Categories = 1, Locations = 2, Lists = 3, Species = 4 };

class WizardPage : public QWidget {
  Q_OBJECT

 public:
  enum ControlId : int { kNameEdit = 1250, kDescriptionEdit = 1255, kOffSiteBox = 1373, kAddButton = 1260, kList = 1256 };

  WizardPage(WizardPageKind kind, DbHandle database, QWidget* parent = nullptr);

  WizardPageKind kind() const { return kind_; }
  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* list() const { return list_; }
  QString helpTopic() const;

  // The Add button: checks the typed name and adds the entry ticked; 1 when added, 0
  // after an error box.
  int addTypedEntry();
  // The apply routine over a copy of the rows and their ticks as they are now.
  std::function<void(WizardApplyParams&)> applyRoutine() const;

 private:
  void fill(DbHandle database);
  // The order of two rows of this page's kind under the page's current sort.
  int compareRows(const void* a, const void* b) const;
  void sortAtStart();
  void onTickToggled(int row, bool ticked);
  void keepDependentsInStep(int row, bool ticked);
  void selectAll();
  void showApplyError(const WizardApplyParams& params);

  WizardPageKind kind_;
  DialogLayout* layout_;
  QLineEdit* name_;
  QLineEdit* description_;
  QCheckBox* offSite_;
  QPushButton* add_;
  RecordListView* list_;
};

// The text of a page's tab and the keys of its help topic.
QString WizardPageTitle(WizardPageKind kind);
