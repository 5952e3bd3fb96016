// The Report Options dialog: what goes into a farm report and whether it is shown or
// mailed; for the pedigree report only the latter. It works on the caller's options and
// changes them only on OK.
#pragma once

#include "db/reports/ReportOptions.h"

#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class ReportOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1385;          // the farm reports
  static constexpr int kPedigreeDialogId = 1403;  // the pedigree: Display or Email only
  enum ControlId : int {
    kSummary = 1526,
    kDetails = 1527,
    kCategory = 1865,
    kIncludeGroup = 1512,
    kEvents = 1513,
    kCharacteristics = 1514,
    kMilking = 1528,
    kEggs = 1529,
    kFinancial = 1532,
    kClipboardsGroup = 1530,
    kBreeding = 1533,
    kIncubation = 1531,
    kShowDetailsGroup = 1516,
    kContacts = 1515,
    kCategories = 1517,
    kSpecies = 1518,
    kBreeds = 1523,
    kLocations = 1519,
    kEventTypes = 1520,
    kMedications = 1521,
    kLists = 1522,
    kRin = 1524,
    kUnpopulated = 1525,
    kHelp = 6,
    kDisplay = 1780,
    kEmail = 1781,
    kOk = 1,
    kCancel = 2,
  };

  // `options` as the caller filled them (DefaultReportOptions); Kind 9 gives the small
  // form. `database` fills the category list of a By Category report. Email is offered
  // only when `emailOffered`. OK ends with 1 and the options updated; Cancel with 2.
  ReportOptionsDlg(ReportOptions& options, DbHandle database, bool emailOffered, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 private:
  void enableBoxes(bool forAllData);
  void updateOk();

  ReportOptions& options_;
  bool emailOffered_;
  DialogLayout* layout_;
  QRadioButton* email_ = nullptr;
  QPushButton* ok_ = nullptr;
  // Not built for a pedigree report.
  QCheckBox* summary_ = nullptr;
  QCheckBox* details_ = nullptr;
  QCheckBox* unpopulated_ = nullptr;
  QComboBox* category_ = nullptr;
};

// Whether a report may go out by e-mail: the e-mail settings were tested and an e-mail
// editor is there to take the file.
bool ReportEmailOffered();

// Runs the dialog modally on `options`; 1 on OK, 2 on Cancel.
int RunReportOptions(QWidget* owner, ReportOptions& options, DbHandle database);
