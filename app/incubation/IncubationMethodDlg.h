// The Incubation Method dialog (1417): one period of an egg's incubation, under a brooding
// hen or in an incubator, from a start date, at a location, with a comment. It works on
// the Incubation dialog's block, so its date bounds follow the egg and the other methods.
#pragma once

#include "db/breeding/Incubations.h"
#include "db/records/IncubationRecords.h"
#include "TWACODBC.h"

#include <QDialog>
#include <QString>

#include <memory>

class DialogLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// What the Incubation dialog edits: the animal it was opened for, the incubation, and its
// methods in list order (a method with key 0 is not stored yet).
struct IncubationEditParams {
  RecordId animal = 0;  // 0 when opened on a stored incubation
  int16_t animalGender = 0;
  std::unique_ptr<IncubationRecord> incubation = std::make_unique<IncubationRecord>();
  IncubationMethods methods;
  IncubationXrefRecord* currentMethod = nullptr;  // the row the method dialog works on
};

class IncubationMethodDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1417;
  enum ControlId : int {
    kIncubator = 1924,
    kHenLabel = 1906,
    kHen = 1909,
    kNewHen = 1912,
    kPickHen = 1915,
    kStartLabel = 1286,
    kStart = 1288,
    kStartCalendar = 1055,
    kStartCalculator = 1060,
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1408,
    kCommentLabel = 1291,
    kComment = 1292,
    kOk = 1,
    kCancel = 2,
  };

  // Edits params.methods[row], which is params.currentMethod.
  IncubationMethodDlg(DbHandle database, IncubationEditParams& params, int row, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;  // OK: checks the fields, ends with 1
  void reject() override;  // Cancel: ends with 2

 private:
  void build();
  void bindControls();
  void showHen();
  void showStart();
  void onIncubator(bool on);
  void pickHen(int way);
  void pickStart(bool calculator);

  DbHandle database_;
  IncubationEditParams& params_;
  IncubationXrefRecord& method_;
  int row_;
  DialogLayout* layout_;

  // The controls read and changed after build(), fetched once from the layout.
  QLabel* henLabel_ = nullptr;
  QCheckBox* incubator_ = nullptr;
  QLineEdit* hen_ = nullptr;
  QWidget* newHen_ = nullptr;
  QWidget* pickHen_ = nullptr;
  QLineEdit* start_ = nullptr;
  QComboBox* location_ = nullptr;
  QPlainTextEdit* comment_ = nullptr;
};

// Runs the method dialog on params.methods[row] (params.currentMethod must point at it).
// OK keeps the edited row and answers 1. Cancel answers 0: a stored row gets back every
// field it had; a new one (`isNew`) is taken out of the methods and currentMethod is null.
int EditIncubationMethod(QWidget* dialog, DbHandle database, IncubationEditParams& params, int row, bool isNew);

// The method list's cell texts: Method (the brooding hen's name, or "Incubator"), Start
// Date, Location and Comment.
QString IncubationMethodGetText(DbHandle database, const IncubationXrefRecord& method, int column);
