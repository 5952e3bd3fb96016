/*
 * Shows an animal's ancestors as a tree of buttons and lets the user fill or empty the positions.
 * The Pedigree record is the shared state: the constructor fills it, showTree draws it,
 * updateActions derives the offered buttons from it and from selectedSlot_, and the List, New and
 * Remove handlers change it. Those changes stay in memory until OK or Apply passes the record to
 * WritePedigreeParents. Two free functions, the animal picker and PickPedigreeAnimal, run the
 * choice from a list and also work without this dialog.
 */
#include "animals/PedigreeDlg.h"

#include "animals/AnimalListRows.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/animals/PedigreeParents.h"
#include "db/animals/PedigreeRules.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/RunModal.h"

#include <QFrame>
#include <QPainter>
#include <QPointer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int kPedigreeAnimalColumns = 1040;
constexpr int kReportBitmap = 149;
constexpr int kReportBitmapPressed = 150;

// Where a slot sits in the tree: its generation (column) and its rows of eight.
struct SlotPlace {
  int column;
  int row;
  int rowSpan;
};
// Slots run depth first: the animal, the dam's side (1 to 7), then the sire's side (8 to 14). The
// row span halves with each generation, so ancestors lie within the rows of their child: slot 8
// covers rows 4 to 7, slot 9 rows 4 and 5, slot 10 rows 6 and 7. An entry moved here has to move
// in the two id tables below as well.
constexpr SlotPlace kPlaces[kPedigreeSlotCount] = {
    {0, 0, 8}, {1, 0, 4}, {2, 0, 2}, {2, 2, 2}, {3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {3, 3, 1},
    {1, 4, 4}, {2, 4, 2}, {2, 6, 2}, {3, 4, 1}, {3, 5, 1}, {3, 6, 1}, {3, 7, 1},
};
// The caption and the connecting line of each slot's position (0: none).
constexpr int kCaptionIds[kPedigreeSlotCount] = {0,    1491, 1493, 1494, 1500, 1501, 1502, 1503,
                                                 1492, 1498, 1499, 1504, 1505, 1506, 1507};
constexpr int kLineIds[kPedigreeSlotCount] = {0, 1508, 1510, 1511, 0, 0, 0, 0, 1509, 1512, 1513, 0, 0, 0, 0};

// Goes from the slot to its child and asks whether the child's dam belongs in this slot. Slot 0
// has no child and so gives false.
bool IsDamSlot(int slot) {
  const int child = PedigreeSlotOf(PedigreeChildOf(PedigreeRelationOf(slot)));
  return child >= 0 && PedigreeDamSlotOf(child) == slot;
}

// The slot whose dam or sire `slot` is; -1 for slot 0.
int ChildSlotOf(int slot) { return PedigreeSlotOf(PedigreeChildOf(PedigreeRelationOf(slot))); }

// The frame of the tree: it draws the line that joins each shown box to the boxes of its
// dam and sire, from the box's right edge across to theirs.
class PedigreeTreeFrame : public QFrame {
 public:
  using QFrame::QFrame;
  // Indexed by slot and filled by PedigreeDlg::build. A QPointer turns null when its button is
  // destroyed, and paintEvent then skips the line.
  std::array<QPointer<QWidget>, kPedigreeSlotCount> boxes;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 2));
    // Each line is drawn from the ancestor's side, so slot 0, which is nobody's parent here, is
    // left out.
    for (int slot = 1; slot < kPedigreeSlotCount; ++slot) {
      const QWidget* parent = boxes[size_t(slot)];
      const int child = ChildSlotOf(slot);
      const QWidget* offspring = child >= 0 ? boxes[size_t(child)].data() : nullptr;
      // Hiding a position hides the button inside it too, so a hidden ancestor gets no line.
      if (!parent || !offspring || !parent->isVisibleTo(this) || !offspring->isVisibleTo(this)) continue;
      const QRect from(offspring->mapTo(this, QPoint()), offspring->size());
      const QRect to(parent->mapTo(this, QPoint()), parent->size());
      // The line turns halfway across the gap. With the child's right edge at 160 and the parent's
      // left edge at 200, it leaves at 161, turns at 180 and ends at 200.
      const int elbow = (from.right() + to.left()) / 2;
      const QPoint points[4] = {{from.right() + 1, from.center().y()}, {elbow, from.center().y()},
                                {elbow, to.center().y()}, {to.left(), to.center().y()}};
      painter.drawPolyline(points, 4);
    }
  }
};

}  // namespace

bool RefusedPedigreeChoice(QWidget* window, PedigreeChoice choice) {
  if (choice == PedigreeChoice::kAllowed) return false;
  // Any refusal other than a descendant gets the text about the conflict the choice causes.
  const bool descendant = choice == PedigreeChoice::kDescendant;
  MessageBox(window,
             descendant ? Text(kTextTheAnimalNotEligibleForSelectionAsItIs)
                        : Text(kTextTheAnimalNotEligibleForSelectionAsItCauses),
             ProductTitle(), MB_OK | MB_ICONERROR);
  return true;
}

// ---- The animal picker ----

RecordId SelectAnimalFromList(QWidget* window, DbHandle database, TextId title, RecordId species,
                              RecordId current, int gender, const NewAnimalFromList& newAnimal) {
  ListDialogParams params;
  params.db = database;
  params.titleId = title.number;
  CopyToField(params.title, title.text);
  // These values return to the callbacks below as selectKey, speciesKey, category and
  // genderFilter. AnimalListFill and newAnimal take the three keys in the opposite order, category
  // first, so keep the two orders apart when changing either side.
  params.context1 = current;
  params.context2 = species;
  params.context3 = 0;  // every category
  params.kind = static_cast<uint16_t>(gender);
  params.columnListId = kPedigreeAnimalColumns;
  params.sortSlot = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  UseAnimalListDialog(params);
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare&, int sortSlot, int32_t selectKey,
                   int32_t speciesKey, int32_t category, uint16_t genderFilter, int32_t, int32_t) {
    return list ? AnimalListFill(dialog, db, list, sortSlot, category, speciesKey, selectKey, genderFilter) : 0;
  };
  if (newAnimal) {
    // newAnimal is held by reference; it has to outlive the dialog, which it does because
    // RunListDialog is called before this function returns.
    params.onNew = [&newAnimal](QDialog* dialog, int32_t db, RecordListView* list, int select, int32_t selectKey,
                                int32_t speciesKey, int32_t category, uint16_t genderFilter) {
      return static_cast<int>(newAnimal(dialog, db, list, select, category, speciesKey, selectKey, genderFilter));
    };
  }
  params.select1 = [](QDialog* dialog, RecordListView* list) { return static_cast<int>(AnimalListSelect(dialog, list)); };
  RunListDialog(window, params);
  // The chosen key is read from the parameters after the dialog has ended; the return value of
  // RunListDialog is not used.
  return params.result1;
}

// Slots 1 and 8 have fixed titles. For the others IsDamSlot picks the wording and the gender
// together, so a position titled as a dam lists females and one titled as a sire lists males.
PedigreePositionTitle PedigreePickerTitle(int32_t relation) {
  const int slot = PedigreeSlotOf(relation);
  const bool dam = IsDamSlot(slot);
  switch (slot) {
    case 1: return {kTextDam, kGenderFemale};
    case 8: return {kTextSire, kGenderMale};
    case 2:
    case 3:
    case 9:
    case 10: return dam ? PedigreePositionTitle{kTextGrandDam, kGenderFemale} : PedigreePositionTitle{kTextGrandSire, kGenderMale};
    default:
      // A relation without a slot, or the animal itself, gets an empty title and no gender limit.
      if (slot < 0 || slot == 0) return {{0, u""}, kAnyGender};
      return dam ? PedigreePositionTitle{kTextGGDam, kGenderFemale} : PedigreePositionTitle{kTextGGSire, kGenderMale};
  }
}

int PickPedigreeAnimal(QWidget* window, DbHandle database, Pedigree& pedigree, int32_t relation,
                       const NewAnimalFromList& newAnimal) {
  const int slot = PedigreeSlotOf(relation);
  // Slot 0 is the animal the pedigree belongs to, so it can't be replaced through the picker; an
  // unknown relation is turned away here too.
  if (slot <= 0) return 0;
  const PedigreePositionTitle title = PedigreePickerTitle(relation);
  const RecordId current = pedigree.slots[slot].AFID_ANI;
  const RecordId chosen = SelectAnimalFromList(window, database, title.text, pedigree.slots[0].AFID_SPE,
                                               current, title.gender, newAnimal);
  if (chosen == 0) return 0;
  // The rules are checked after the picker has closed, so a refused choice ends the attempt and
  // the user has to open the list again.
  if (RefusedPedigreeChoice(window, ChoosePedigreeAncestor(database, chosen, relation, pedigree))) return 0;
  // Choosing the animal that already stands there counts as no change, which keeps onList from
  // enabling Apply.
  return chosen == current ? 0 : 1;
}

// ---- Dialog 1384 ----

PedigreeDlg::PedigreeDlg(DbHandle database, RecordId animal, Services services, QWidget* parent)
    : QDialog(parent),
      database_(database),
      services_(std::move(services)),
      layout_(CreateDialogLayout(this)),
      pedigree_(std::make_unique<Pedigree>()) {
  setObjectName(QStringLiteral("PedigreeDlg"));
  // The order matters: showTree and selectSlot use the buttons that build creates, and showTree
  // reads the slots that FillPedigreeSlots loads.
  build();
  layout_->restorePlacement(QStringLiteral("Pedigree"));
  FillPedigreeSlots(database_, kPedigreeAnimal, animal, *pedigree_);
  showTree();
  // Slot 0 has no settable parent position, so the dialog opens with New, List and Remove hidden.
  selectSlot(0);
  slotButtons_[0]->setFocus();
  layout_->ready = true;
}

PedigreeDlg::~PedigreeDlg() = default;

void PedigreeDlg::build() {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextPedigreeTitle));
  // The tree is drawn black on white, as on paper.
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);
  setAutoFillBackground(true);

  auto* tree = new PedigreeTreeFrame(this);
  tree_ = tree;
  tree->setFrameShape(QFrame::StyledPanel);
  layout_->registerControl(kTreeFrame, tree, kAnchorGrow);
  auto* grid = new QGridLayout(tree);
  grid->setHorizontalSpacing(12);
  // Names the inner positions by slot number and leaves the eight great-grandparents to IsDamSlot.
  // It is not called for slot 0, which has no caption.
  const auto captionOf = [](int slot) -> TextId {
    switch (slot) {
      case 1: return kTextPedigreeDam;
      case 8: return kTextPedigreeSire;
      case 2:
      case 9: return kTextPedigreeGrandDam;
      case 3:
      case 10: return kTextPedigreeGrandSire;
      default: return IsDamSlot(slot) ? kTextPedigreeGGDam : kTextPedigreeGGSire;
    }
  };
  for (int slot = 0; slot < kPedigreeSlotCount; ++slot) {
    auto* position = new QWidget(tree);
    QSizePolicy keepPlace = position->sizePolicy();
    // A hidden position keeps its space, so the tree doesn't shift when showTree hides or shows
    // ancestors.
    keepPlace.setRetainSizeWhenHidden(true);
    position->setSizePolicy(keepPlace);
    position->setObjectName(QStringLiteral("position%1").arg(slot));
    // The caption over the box; the box on the line that comes in from its child.
    auto* box = new QVBoxLayout(position);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    constexpr int kLineLength = 14;
    if (slot != 0) {
      const TextId caption = captionOf(slot);
      auto* label = new QLabel(Text(caption), position);
      label->setContentsMargins(kLineLength, 0, 0, 0);
      layout_->registerControl(kCaptionIds[slot], label, kAnchorNone);
      box->addWidget(label);
      auto* line = new QFrame(position);
      line->setFixedSize(kLineLength, 2);
      line->setAutoFillBackground(true);
      QPalette black = line->palette();
      black.setColor(QPalette::Window, Qt::black);
      line->setPalette(black);
      // The lines of the last generation have no id; they are created and laid out like the others
      // but not registered.
      if (kLineIds[slot]) layout_->registerControl(kLineIds[slot], line, kAnchorNone);
      row->addWidget(line, 0, Qt::AlignVCenter);
    }
    auto* button = new QPushButton(position);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setMinimumWidth(150);
    layout_->registerControl(SlotButtonId(slot), button, kAnchorNone);
    // The frame gets the same buttons as slotButtons_, because it needs their places to draw the
    // joining lines.
    tree->boxes[size_t(slot)] = button;
    slotButtons_[size_t(slot)] = button;
    row->addWidget(button, 1);
    box->addLayout(row);
    const SlotPlace& place = kPlaces[slot];
    grid->addWidget(position, place.row, place.column, place.rowSpan, 1, Qt::AlignVCenter);
    // The slot is captured by value, as the loop variable is gone by the time a click arrives.
    connect(button, &QPushButton::clicked, this, [this, slot] { selectSlot(slot); });
  }
  for (int column = 0; column < 4; ++column) grid->setColumnStretch(column, 1);

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  layout_->registerControl(kSeparator, separator, kAnchorBottomGrowWidth);

  QToolButton* newButton = new_ = layout_->addBitmapButton(kNew, 162, 161, kAnchorBottom);
  QToolButton* remove = remove_ = layout_->addBitmapButton(kRemove, 346, 347, kAnchorBottom);
  QToolButton* list = list_ = layout_->addBitmapButton(kList, 332, 333, kAnchorBottom);
  QToolButton* reports = reports_ =
      layout_->addBitmapButton(kReports, kReportBitmap, kReportBitmapPressed, kAnchorBottom);
  QToolButton* help = layout_->addBitmapButton(kHelp, 153, 341, kAnchorBottom);
  layout_->setTip(kNew, kTextCreateNewAnimalForPedigree, kTextNew);
  layout_->setTip(kRemove, kTextRemoveFromPedigree, kTextRemove);
  layout_->setTip(kList, kTextSelectTheAnimalFromAList, kTextList);
  layout_->setTip(kReports, kTextCreatePedigreeReport, kTextReports);
  layout_->setHelpTopic(QStringLiteral("::/html/AFPedigree.htm"), kHelp);
  reports->setEnabled(static_cast<bool>(services_.pedigreeReport));

  const auto [buttons, ok, apply, cancel] =
      MakeOkApplyCancelRow(layout_, this, kOk, kApply, kCancel, kAnchorBottomRight);
  apply_ = apply;
  apply->setEnabled(false);

  // Counts the insert positions at the front of the button row: New, Remove and List take 0 to 2,
  // the gap 3, Reports 4 and Help 5, ahead of what the row already held.
  int at = 0;
  for (QWidget* action : {static_cast<QWidget*>(newButton), static_cast<QWidget*>(remove), static_cast<QWidget*>(list)}) {
    QSizePolicy keepPlace = action->sizePolicy();
    // updateActions hides and shows these three as the selection moves; keeping their space stops
    // the rest of the row from jumping.
    keepPlace.setRetainSizeWhenHidden(true);
    action->setSizePolicy(keepPlace);
    buttons->insertWidget(at++, action);
  }
  buttons->insertSpacing(at++, 12);
  buttons->insertWidget(at++, reports);
  buttons->insertWidget(at++, help);

  auto* main = new QVBoxLayout(this);
  main->addWidget(tree, 1);
  main->addWidget(separator);
  main->addLayout(buttons);

  connect(newButton, &QToolButton::clicked, this, &PedigreeDlg::onNew);
  connect(remove, &QToolButton::clicked, this, &PedigreeDlg::onRemove);
  connect(list, &QToolButton::clicked, this, &PedigreeDlg::onList);
  connect(reports, &QToolButton::clicked, this, &PedigreeDlg::onReports);
  connect(ok, &QPushButton::clicked, this, &PedigreeDlg::accept);
  connect(apply, &QPushButton::clicked, this, &PedigreeDlg::onApply);
  connect(cancel, &QPushButton::clicked, this, &PedigreeDlg::reject);
}

void PedigreeDlg::showTree() {
  for (int slot = 0; slot < kPedigreeSlotCount; ++slot) {
    const AnimalRecord& animal = pedigree_->slots[slot];
    slotButtons_[size_t(slot)]->setText(QString::fromUtf16(animal.NAME));
    // A grandparent's or great-grandparent's position shows once its child has a name.
    const int child = ChildSlotOf(slot);
    // The test looks one step down: slots 4 and 5 depend on the name in slot 2. The dam and the
    // sire are children's parents of slot 0 and show even when empty, so that they can be filled.
    const bool shown = slot == 0 || child == 0 || (child > 0 && pedigree_->slots[child].NAME[0] != 0);
    slotButtons_[size_t(slot)]->parentWidget()->setVisible(shown);
  }
  // A change can hide the position that was selected, and the actions must not work on one the
  // user can't see. isVisibleTo also gives the right answer in the constructor, before the dialog
  // itself is on screen.
  if (!slotButtons_[size_t(selectedSlot_)]->parentWidget()->isVisibleTo(this)) selectSlot(0);
  tree_->update();  // the joining lines follow the boxes shown
}

void PedigreeDlg::selectSlot(int slot) {
  if (slot < 0 || slot >= kPedigreeSlotCount) return;
  selectedSlot_ = slot;
  // setChecked doesn't emit clicked, so this doesn't call selectSlot again.
  slotButtons_[size_t(slot)]->setChecked(true);
  updateActions();
}

void PedigreeDlg::updateActions() {
  const int slot = selectedSlot_;
  const int child = ChildSlotOf(slot);
  // A parent can be set only on a stored animal whose parents are not those of a
  // breeding result: those are shown, never written over.
  const bool settable = slot > 0 && child >= 0 && pedigree_->slots[child].AFID_ANI != 0 &&
                        pedigree_->slots[child].AFID_BRX == 0;
  // Remove needs an animal in the position, while List and New are offered for an empty one too.
  const bool occupied = slot > 0 && pedigree_->slots[slot].AFID_ANI != 0;
  new_->setVisible(settable && services_.newAnimal);
  list_->setVisible(settable);
  remove_->setVisible(settable && occupied);
}

void PedigreeDlg::markChanged() {
  pedigree_->changed = 1;
  apply_->setEnabled(true);
  // The report callback receives the animal's key and not this tree, so Reports is withdrawn until
  // onApply has written the changes.
  reports_->setVisible(false);
  reports_->setEnabled(false);
}

// On failure the database's message is shown and false comes back, which makes accept keep the
// dialog open and onApply leave Apply enabled.
bool PedigreeDlg::writeParents() {
  const DbResult written = WritePedigreeParents(database_, *pedigree_);
  if (written) return true;
  MessageBox(this, QString::fromStdU16String(written.message), ProductTitle(), MB_OK | MB_ICONERROR);
  return false;
}

void PedigreeDlg::onList() {
  const int32_t relation = PedigreeRelationOf(selectedSlot_);
  // A cancelled, refused or unchanged choice gives 0 and leaves Apply and Reports as they were.
  if (PickPedigreeAnimal(this, database_, *pedigree_, relation, services_.newAnimal)) markChanged();
  showTree();
  updateActions();
  layout_->setTip(kList, kTextSelectTheAnimalFromAList, kTextList);
}

void PedigreeDlg::onNew() {
  if (!services_.newAnimal) return;
  const int32_t relation = PedigreeRelationOf(selectedSlot_);
  const PedigreePositionTitle title = PedigreePickerTitle(relation);
  // No list is involved here, so the list, select, category and current key arguments are empty;
  // the species comes from slot 0 and the gender from the position.
  const RecordId key = services_.newAnimal(this, database_, nullptr, 0, 0, pedigree_->slots[0].AFID_SPE, 0, title.gender);
  if (key != 0) {
    // The new animal exists once its key comes back, even though its link to the child is still
    // unwritten. Setting this now makes a later Cancel return 1, so the caller refreshes.
    written_ = true;
    markChanged();
    FillPedigreeSlots(database_, relation, key, *pedigree_);
    showTree();
  }
  updateActions();
  layout_->setTip(kNew, kTextCreateNewAnimalForPedigree, kTextNew);
}

void PedigreeDlg::onRemove() {
  markChanged();
  // Key 0 in place of an animal's key empties the position. showTree then hides the positions that
  // hung on its name.
  FillPedigreeSlots(database_, PedigreeRelationOf(selectedSlot_), 0, *pedigree_);
  showTree();
  updateActions();
  layout_->setTip(kRemove, kTextRemoveFromPedigree, kTextRemove);
}

void PedigreeDlg::onApply() {
  // After a failed write everything below is skipped, so the tree still counts as changed and the
  // user can try Apply again.
  if (!writeParents()) return;
  written_ = true;
  pedigree_->changed = 0;
  apply_->setEnabled(false);
  reports_->setVisible(true);
  reports_->setEnabled(static_cast<bool>(services_.pedigreeReport));
}

void PedigreeDlg::onReports() {
  const RecordId key = pedigree_->slots[0].AFID_ANI;
  if (key == 0 || !services_.pedigreeReport) return;
  auto animal = std::make_unique<AnimalRecord>();
  // The name for the title is read from the database again rather than taken from slot 0. A failed
  // read, or a record that comes back with key 0, ends without a report.
  if (!ReadRecordInto(database_, key, *animal, &ReadAnimal) || animal->AFID_ANI == 0) return;
  services_.pedigreeReport(this, Text(kTextPedigreeFor) + u' ' + QString::fromUtf16(animal->NAME), key);
  layout_->setTip(kReports, kTextCreatePedigreeReport, kTextReports);
}

void PedigreeDlg::accept() {
  // The links are written whether or not Apply is enabled, so OK after an Apply writes them once
  // more.
  if (!writeParents()) return;
  done(1);
}

// Escape and the window's close button also end here in a QDialog, so they report 1 as well once
// Apply or New has stored something.
void PedigreeDlg::reject() { done(written_ ? 1 : 2); }

int ShowPedigreeDialog(QWidget* window, DbHandle database, RecordId animal, PedigreeDlg::Services services) {
  PedigreeDlg dialog(database, animal, std::move(services), window);
  return RunModal(dialog);
}
