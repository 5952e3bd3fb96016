// The editor of one alternate name or identifier (dialog 1354 with its one page): the
// value's type and text (identifiers also a comment) and the animals it belongs to. In
// write mode it writes the value row and the animals' link rows itself, all in one
// transaction; in check mode it only checks the input and hands the value back.
#pragma once

#include "db/records/AnimalRecords.h"
#include "ui/editors/EditorPage.h"

#include "TWACODBC.h"

#include <QDialog>

#include <cstdint>

class DialogLayout;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class RecordListView;

inline constexpr int32_t kValueWriteMode = 0;
inline constexpr int32_t kValueCheckMode = 1;

struct NameEditParams {
  // The animal the editor is opened for (0: none); 0 after a write-mode OK that took it
  // off the value.
  RecordId animal = 0;
  int32_t mode = kValueWriteMode;
  NameTypeRecord type{};
  // The animal's link (key 0: none, a new value); after a write-mode OK the stored link,
  // zeroed when the animal was taken off.
  NameXrefRecord link{};
  // The value (key 0 for a new one); after OK as saved (write mode) or as entered.
  AltNameRecord value{};
};

struct IdEditParams {
  RecordId animal = 0;
  int32_t mode = kValueWriteMode;
  IdTypeRecord type{};
  IdXrefRecord link{};
  IdentifierRecord value{};
};

// What the page copies in on OK.
struct ValuePageBlock : PageBlock {
  char16_t value[256] = {};
  char16_t comment[256] = {};
};

// The page (1379 names, 1377 identifiers): the read-only type, the value and (identifiers)
// the comment.
class ValuePage : public EditorPage {
  Q_OBJECT

 public:
  enum ControlId : int { kTypeLabel = 1284, kType = 1293, kValueLabel = 1468, kValue = 1469, kCommentLabel = 1291,
                         kComment = 1292 };

  ValuePage(const QString& typeName, const char16_t* value, const char16_t* comment, QWidget* parent);

  DialogLayout* dialogLayout() const { return layout_; }

 protected:
  void focusFirstField() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  DialogLayout* layout_;
  QPlainTextEdit* value_;
  QPlainTextEdit* comment_ = nullptr;
};

class EditValueDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1354;
  enum ControlId : int { kTabs = 1307, kAnimals = 1147, kHelp = 6, kAdd = 1264, kDelete = 1054, kOk = 1, kCancel = 2 };

  EditValueDlg(NameEditParams& params, DbHandle database, QWidget* parent = nullptr);
  EditValueDlg(IdEditParams& params, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* animals() const { return animals_; }
  ValuePage* page() const { return page_; }

  void accept() override;
  void reject() override;  // 2; nothing is written

 private:
  void build();
  void fillAnimals();
  void updateButtons();
  void onAdd();
  void onDelete();
  // Write mode: the value and the links in one transaction. False after a failure that
  // was shown.
  template <class Params>
  bool writeValue(Params& params, const ValuePageBlock& block, const std::vector<RecordId>& animals);

  NameEditParams* names_ = nullptr;
  IdEditParams* ids_ = nullptr;
  DbHandle database_;
  DialogLayout* layout_;
  QTabWidget* tabs_ = nullptr;
  ValuePage* page_ = nullptr;
  RecordListView* animals_ = nullptr;
  QWidget* add_ = nullptr;
  QWidget* delete_ = nullptr;
  QWidget* ok_ = nullptr;
};

// Run the editor modally: 1 after OK, 2 on Cancel.
int RunEditNameDialog(QWidget* parent, DbHandle database, NameEditParams& params);
int RunEditIdDialog(QWidget* parent, DbHandle database, IdEditParams& params);
