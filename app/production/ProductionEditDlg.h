// The frame that the milking and egg editors share (dialog 1354): one tab with the
// record's page, the list of the animal the record belongs to, Help, OK and Cancel.
// OK has the page check its fields, then the editor writes the record and what hangs
// off it; a refused field or a failed write keeps the dialog open with what was typed.
#pragma once

#include "core/texts/TextTable.h"
#include "db/records/RecordBasics.h"
#include "ui/editors/EditorPage.h"
#include "ui/editors/TabPages.h"

#include "TWACODBC.h"

#include <QDialog>

#include <array>
#include <memory>

class DialogLayout;
class QTabWidget;
class RecordListView;

class ProductionEditDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1354;
  enum ControlId : int { kTabs = 1307, kAnimals = 1147, kHelp = 6, kAddAnimals = 1264, kRemoveAnimal = 1054, kOk = 1, kCancel = 2 };

  struct Frame {
    TextId title;               // the record kind's name, also the tab's title
    const char16_t* sizeName;   // placement values
    const char16_t* positionName;
    const char16_t* helpTopic;
  };

  DialogLayout* dialogLayout() const { return layout_; }
  QTabWidget* tabs() const { return tabs_; }
  RecordListView* animals() const { return animals_; }
  EditorPage* page() const { return page_; }

  void accept() override;  // OK: check, write, end with 1
  void reject() override;  // Cancel: end with 2, nothing written

 protected:
  // `stored`: the record has a key (the title says Edit, else New); `animal`: the animal
  // listed (0: none).
  ProductionEditDlg(const Frame& frame, bool stored, DbHandle database, RecordId animal, QWidget* parent);
  // Puts the page into the tab control; called once by the editor's constructor.
  void setPage(EditorPage* page);

  // A cleared block for the page to fill (shared: it deletes as the editor's own type).
  virtual std::shared_ptr<PageBlock> newBlock() const = 0;
  // Writes the record of a checked block and, through the page, what hangs off it; 1
  // when everything was written (or nothing had changed), else 0 after the failure
  // was shown.
  virtual int save(PageBlock& block) = 0;

  DbHandle database_;

 private:
  void closePage();

  DialogLayout* layout_;
  QTabWidget* tabs_ = nullptr;
  RecordListView* animals_ = nullptr;
  EditorPage* page_ = nullptr;
  std::array<TabPageEntry, 2> pages_{};
  Frame frame_;
};
