// The pedigree of one animal in the Add Pedigree dialog (1384): three generations of
// ancestors as a tree of buttons, each position chosen from a list of animals, made new,
// or removed; OK and Apply write the parent links of the tree. Also the animal picker
// through which a pedigree position (here and in the details pane) is chosen.
#pragma once

#include "core/texts/TextTable.h"
#include "db/animals/PedigreeRules.h"
#include "db/animals/PedigreeSlots.h"

#include "TWACODBC.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class DialogLayout;
class QAbstractButton;
class QPushButton;
class QToolButton;
class RecordListView;

// Creates a new animal from a list of animals, the shape of the generic list dialog's
// add slot: (window, database, list or none, select the new row, category, species,
// current key, gender) -> the new animal's key, 0 when none was created.
using NewAnimalFromList =
    std::function<RecordId(QWidget*, DbHandle, RecordListView*, int, RecordId, RecordId, RecordId, int)>;
// Writes the pedigree report of an animal under a title, and shows or sends it.
using PedigreeReportWriter = std::function<void(QWidget*, const QString& title, RecordId animal)>;

// The animals of every category of `species` (0: all) and `gender` (kAnyGender: any) in
// the generic list dialog as a picker, `current` selected; `newAnimal` (when given) is
// its New button. The chosen animal's key, 0 when nothing was chosen.
RecordId SelectAnimalFromList(QWidget* window, DbHandle database, TextId title, RecordId species,
                              RecordId current, int gender, const NewAnimalFromList& newAnimal = {});

// The picker's title for a pedigree position (Dam, Sire, Grand Dam ...) and the gender
// of the animals it offers (2 for the dam positions, 1 for the sire positions).
struct PedigreePositionTitle {
  TextId text;
  int gender;
};
PedigreePositionTitle PedigreePickerTitle(int32_t relation);

// Shows why the pedigree rules refuse a choice (10638 a descendant, 11993 an ancestor
// conflict); true when they refuse it.
bool RefusedPedigreeChoice(QWidget* window, PedigreeChoice choice);

// Lets the user choose the animal of `relation` from the animals of slot 0's species and
// the position's gender. A choice that stands below the position (10638) or repeats an
// animal of the pedigree (11993) is refused with a message and changes nothing; else the
// position and its ancestors are filled from the choice. 1 when the position changed.
int PickPedigreeAnimal(QWidget* window, DbHandle database, Pedigree& pedigree, int32_t relation,
                       const NewAnimalFromList& newAnimal = {});

class PedigreeDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1384;
  enum ControlId : int {
    kTreeFrame = 1793,
    kSeparator = 1260,
    kNew = 1798,
    kRemove = 1398,
    kList = 1796,
    kReports = 1148,
    kHelp = 6,
    kOk = 1,
    kApply = 4,
    kCancel = 2,
    kSlotButtonFirst = 1266,  // + slot; the animal itself is 1496
    kAnimalButton = 1496,
  };

  struct Services {
    NewAnimalFromList newAnimal;          // New; hidden when not given
    PedigreeReportWriter pedigreeReport;  // Reports; greyed when not given
  };

  PedigreeDlg(DbHandle database, RecordId animal, Services services, QWidget* parent = nullptr);
  ~PedigreeDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  const Pedigree& pedigree() const { return *pedigree_; }
  // The id of a slot's button.
  static int SlotButtonId(int slot) { return slot == 0 ? kAnimalButton : kSlotButtonFirst + slot; }
  // Selects the position of `slot` as a click on its button does.
  void selectSlot(int slot);

  // OK: writes the parent links; ends with 1, or stays open after a failed write.
  void accept() override;
  void reject() override;  // 2, or 1 once Apply or New stored something

 private:
  void build();
  void showTree();
  void updateActions();
  void markChanged();
  bool writeParents();
  void onList();
  void onNew();
  void onRemove();
  void onApply();
  void onReports();

  DbHandle database_;
  Services services_;
  DialogLayout* layout_;
  QWidget* tree_ = nullptr;  // the frame the boxes and their joining lines are drawn in
  std::array<QPushButton*, kPedigreeSlotCount> slotButtons_{};
  QToolButton* new_ = nullptr;
  QToolButton* remove_ = nullptr;
  QToolButton* list_ = nullptr;
  QToolButton* reports_ = nullptr;
  QPushButton* apply_ = nullptr;
  std::unique_ptr<Pedigree> pedigree_;
  int selectedSlot_ = 0;
  bool written_ = false;  // Apply or New stored something: the caller refreshes even after Cancel
};

// Opens dialog 1384 on the animal; its result (1 after OK, 2 after Cancel).
int ShowPedigreeDialog(QWidget* window, DbHandle database, RecordId animal, PedigreeDlg::Services services);
