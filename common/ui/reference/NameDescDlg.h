// The shared dialog for simple records: a name, an optional description and an
// optional check box. The caller's save function validates and stores the entry.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;
class DialogLayout;

struct NameDescParams;

// Answers non-zero when the entry was accepted and stored; 0 keeps the dialog open (the
// function reports the problem itself).
using NameDescSave = std::function<int(QDialog* dialog, NameDescParams* params, const char16_t* name,
                                       const char16_t* description, int checked)>;

struct NameDescParams {
  int32_t db = 0;
  int32_t titleId = 0;
  char16_t title[256] = {};
  int32_t recordId = 0;  // 0 for a new record
  uint16_t kind = 0;
  char16_t name[256] = {};
  int32_t nameLimit = 0;  // 0 shows the name read-only
  int32_t nameLabelId = 0;
  char16_t nameLabel[256] = {};
  char16_t description[256] = {};
  int32_t descriptionLimit = 0;
  int32_t descriptionLabelId = 0;  // 0: no description field
  char16_t descriptionLabel[256] = {};
  int32_t checked = 0;
  int32_t checkTextId = 0;  // 0: no check box
  char16_t checkText[256] = {};
  char16_t helpTopic[256] = {};
  int32_t alwaysSave = 0;  // save even when nothing was changed
  NameDescSave save;
};

class NameDescDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1350;
  enum ControlId : int {
    kNameLabel = 1265,
    kNameEdit = 1266,
    kDescriptionEdit = 1267,
    kDescriptionLabel = 1268,
    kCheckBox = 1283,
    kHelpButton = 6,
    kOkButton = 1,
    kCancelButton = 2,
  };

  NameDescDlg(NameDescParams& params, QWidget* parent = nullptr);

  DialogLayout* layout() const { return layout_; }

  // Ends with IDOK when the save function accepted the entry, IDCANCEL when the user
  // cancelled or nothing changed.
  void accept() override;
  void reject() override;

 private:
  NameDescParams& params_;
  DialogLayout* layout_;
  QLineEdit* nameEdit_;
  QLineEdit* descriptionEdit_;
  QCheckBox* checkBox_;
};

// Runs dialog 1350 modally on `params`; IDOK or IDCANCEL.
int RunNameDescDialog(QWidget* parent, NameDescParams& params);
