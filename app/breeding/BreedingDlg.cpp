/*
 * Lets the user edit one breeding in memory and writes it only on OK. The launchers at the end
 * read the records and run the dialog, whose constructor creates the controls, looks them up by id
 * and then loads the data; each step uses what the one before left. Edits go into the dialog's own
 * copy of the breeding and into dams_. The pages share params_, whose currentResult points to the
 * selected dam's entry, so a change of selection or of the dam rows passes through showDam(),
 * which swaps that pointer and refreshes the pages.
 */
#include "breeding/BreedingDlg.h"

#include "animals/AnimalListRows.h"
#include "animals/EditAnimalLaunchers.h"
#include "breeding/BreedingPickers.h"
#include "reference/ContactLinkLists.h"
#include "breeding/BreedingCombos.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/breeding/BreedingRules.h"
#include "db/breeding/BreedingSave.h"
#include "db/reference/ContactLinks.h"
#include "db/rows/RowAccess.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "ui/editors/TextEntryDlg.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/prompts/FieldRefusalBox.h"
#include "ui/quantities/AmountField.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <climits>
#include <cstdio>

namespace {

// Contact links of the owner role: of an animal, and of a breeding's sire.
constexpr int kTargetAnimal = 1;
// load() reads the owner role with this target for a stored breeding, which has its own list of
// owners, and with the animal target for a new one, which starts from the sire's present owners.
constexpr int kTargetBreeding = 3;
constexpr int kOwnerRole = 1;

// The row of the dams list: the index of its dam row, which holds what the list shows.
struct DamListRow {
  // An index stays valid when the list is sorted or dams_.rows reallocates, but not after a
  // removal: with dams 0, 1 and 2, erasing dam 0 makes the list row holding 1 show the former dam
  // 2. The list is therefore refilled whenever a row is added or erased.
  size_t index;
};

}  // namespace

// The record is copied, so cancelling leaves the caller's untouched. params_ gets its pointers
// before build() because the pages take params_ when they are created; the pointer to the dams
// stays valid as rows come and go, since it addresses the vector and not its elements.
BreedingDlg::BreedingDlg(DbHandle database, const BreedingRecord& breeding, RecordId animal, QWidget* parent)
    : QDialog(parent),
      database_(database),
      layout_(CreateDialogLayout(this)),
      breeding_(std::make_unique<BreedingRecord>(breeding)),
      animal_(animal) {
  setObjectName(QStringLiteral("BreedingDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextBreeding));
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  params_.breeding = breeding_.get();
  params_.dams = &dams_.rows;
  build();
  bindControls();
  load(animal);
  layout_->restorePlacement(QStringLiteral("BreedingSize"), QStringLiteral("BreedingPos"));
  // Set last: until then the list's selection signal is ignored, and load() shows the first dam by
  // calling selectDam() through fillDams().
  layout_->ready = true;
}

BreedingDlg::~BreedingDlg() = default;

// The controls used after building; a registry that does not hold them as these types
// is a programming fault, caught here rather than at first use.
void BreedingDlg::bindControls() {
  sire_ = layout_->requireControl<QLineEdit>(kSire);
  newSire_ = layout_->requireControl<QWidget>(kNewSire);
  pickSire_ = layout_->requireControl<QWidget>(kPickSire);
  type_ = layout_->requireControl<QComboBox>(kType);
  feeType_ = layout_->requireControl<QComboBox>(kFeeType);
  fee_ = layout_->requireControl<QLineEdit>(kFee);
  location_ = layout_->requireControl<QComboBox>(kLocation);
  behavior_ = layout_->requireControl<QPlainTextEdit>(kBehavior);
  dateLabel_ = layout_->requireControl<QLabel>(kDateLabel);
  date_ = layout_->requireControl<QLineEdit>(kDate);
  time_ = layout_->requireControl<QLineEdit>(kTime);
  removedLabel_ = layout_->requireControl<QLabel>(kRemovedLabel);
  removed_ = layout_->requireControl<QLineEdit>(kRemoved);
  removedTime_ = layout_->requireControl<QLineEdit>(kRemovedTime);
  removeDam_ = layout_->requireControl<QWidget>(kRemoveDam);
  damNotes_ = layout_->requireControl<QWidget>(kDamNotes);
  damOwners_ = layout_->requireControl<QWidget>(kDamOwners);
}

// Registers the controls under the ids bindControls() asks for and leaves their values to load().
// The type, dam list and tab signals are connected at the end, so adding the first tab, which
// already emits currentChanged, refreshes no page.
void BreedingDlg::build() {
  auto* top = new QGridLayout;
  const auto label = [&](int id, TextId text, int row, int column) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget);
    top->addWidget(widget, row, column);
    return widget;
  };
  const auto dateLine = [&](int row, int labelId, TextId text, int dateId, int timeId,
                            int calendarId, int calculatorId, bool removal) {
    label(labelId, text, row, 0);
    auto* line = new QHBoxLayout;
    for (int id : {dateId, timeId}) {
      auto* edit = new QLineEdit(this);
      // Date and time cannot be typed: pickDate() is the one way to change them, so a new date
      // always passes its check against the dams' deliveries.
      edit->setReadOnly(true);
      layout_->registerControl(id, edit, kAnchorFixed);
      edit->setMaximumWidth(id == dateId ? 160 : 90);
      line->addWidget(edit);
    }
    const auto [calendar, calculator] = AddDateButtons(layout_, calendarId, calculatorId, kAnchorFixed);
    line->addWidget(calendar);
    line->addWidget(calculator);
    line->addStretch(1);
    top->addLayout(line, row, 1);
    // Both buttons lead to pickDate(); removal tells it which of the two dates to change. It is
    // captured by value because the handler runs long after this helper has returned.
    connect(calendar, &QToolButton::clicked, this, [this, removal] { pickDate(removal, false); });
    connect(calculator, &QToolButton::clicked, this, [this, removal] { pickDate(removal, true); });
  };

  // The sire with his pickers, notes and owners at the time.
  auto* sireGroup = new QGroupBox(Text(kTextSire), this);
  layout_->registerControl(kSireGroup, sireGroup, kAnchorGrowWidth);
  auto* sireLine = new QHBoxLayout(sireGroup);
  auto* sireLabel = new QLabel(Text(kTextSire), sireGroup);
  layout_->registerControl(kSireLabel, sireLabel);
  auto* sire = new QLineEdit(sireGroup);
  sire->setReadOnly(true);
  layout_->registerControl(kSire, sire, kAnchorGrowWidth);
  sireLine->addWidget(sireLabel);
  sireLine->addWidget(sire, 1);
  const auto sireButton = [&](int id, int normal, int pressed, TextId tip, TextId title,
                              void (BreedingDlg::*action)()) {
    QToolButton* button = layout_->addBitmapButton(id, normal, pressed, kAnchorFixed);
    // A tip number of 0 means no tip yet. The owners button gets its tip later from
    // showOwnersTip(), as the text depends on the contacts.
    if (tip.number) layout_->setTip(id, tip, title);
    sireLine->addWidget(button);
    connect(button, &QToolButton::clicked, this, action);
  };
  sireButton(kNewSire, kBitmapNew, kBitmapNewPressed, kTextQuickCreateANewAnimalFor, kTextNew, &BreedingDlg::onNewSire);
  sireButton(kPickSire, 332, 333, kTextSelectTheAnimalFromAList, kTextList, &BreedingDlg::onPickSire);
  sireButton(kSireNotes, 329, 331, TextId{0, nullptr}, TextId{0, nullptr}, &BreedingDlg::onSireNotes);
  sireButton(kSireOwners, 342, 343, TextId{0, nullptr}, TextId{0, nullptr}, &BreedingDlg::onSireOwners);
  top->addWidget(sireGroup, 0, 0, 1, 2);
  label(kTypeLabel, kTextType, 1, 0);
  auto* type = new QComboBox(this);
  layout_->registerControl(kType, type, kAnchorGrowWidth);
  top->addWidget(type, 1, 1);
  label(kLocationLabel, kTextLocation, 2, 0);
  auto* location = new QComboBox(this);
  layout_->registerControl(kLocation, location, kAnchorGrowWidth);
  auto* locationLine = new QHBoxLayout;
  locationLine->addWidget(location, 1);
  QToolButton* newLocation = layout_->addBitmapButton(kNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorFixed);
  layout_->setTip(kNewLocation, kTextCreateNewItemInList, kTextNew);
  locationLine->addWidget(newLocation);
  connect(newLocation, &QToolButton::clicked, this, &BreedingDlg::onNewLocation);
  top->addLayout(locationLine, 2, 1);
  dateLine(3, kDateLabel, kTextDate, kDate, kTime, kDateCalendar, kDateCalculator, false);
  dateLine(4, kRemovedLabel, kTextRemoved, kRemoved, kRemovedTime, kRemovedCalendar, kRemovedCalculator, true);
  label(1389, kTextFeeType, 5, 0);
  auto* feeLine = new QHBoxLayout;
  auto* feeType = new QComboBox(this);
  layout_->registerControl(kFeeType, feeType, kAnchorFixed);
  auto* fee = new QLineEdit(this);
  fee->setMaxLength(10);
  layout_->registerControl(kFee, fee, kAnchorFixed);
  fee->setMaximumWidth(120);
  feeLine->addWidget(feeType);
  feeLine->addWidget(new QLabel(Text(kTextFee), this));
  feeLine->addWidget(fee);
  feeLine->addStretch(1);
  top->addLayout(feeLine, 5, 1);
  label(kBehaviorLabel, kTextBehavior, 6, 0);
  auto* behavior = new QPlainTextEdit(this);
  behavior->setTabChangesFocus(true);
  behavior->setMaximumHeight(60);
  layout_->registerControl(kBehavior, behavior, kAnchorGrowWidth);
  top->addWidget(behavior, 6, 1);
  top->setColumnStretch(1, 1);

  // Dams on the left, the selected dam's pages on the right.
  auto* damsBox = new QVBoxLayout;
  damsBox->addWidget(new QLabel(Text(kTextDam), this));
  damList_ = new RecordListView(this);
  layout_->registerControl(kDams, damList_, kAnchorGrowHeight);
  PrepareListView(damList_, 1040, 1);
  // The list asks for its texts when it draws, so the function goes from the record to the dam row
  // each time; a record without a dam row gives an empty text.
  damList_->records()->setTextFunction([this](const void* record, int column) {
    const BreedingDamRow* dam = damOfRecord(record);
    return dam ? BreedingAnimalText(dam->listed, column, true) : QString();
  });
  // layout_->sort is read at each comparison, not captured, so the order follows the column and
  // direction in force at that moment.
  damList_->setSorting(1, [this](const void* first, const void* second) {
    return damListCompare(first, second, layout_->sort.column, layout_->sort.direction);
  });
  damList_->watchColumnChanges(1040);
  damList_->setMinimumWidth(220);
  damsBox->addWidget(damList_, 1);
  auto* damLine = new QHBoxLayout;
  const auto damButton = [&](int id, int normal, int pressed, void (BreedingDlg::*action)()) {
    QToolButton* button = layout_->addBitmapButton(id, normal, pressed, kAnchorBottom);
    damLine->addWidget(button);
    // The help button passes no action; it is tied to its topic by setHelpTopic() below.
    if (action) connect(button, &QToolButton::clicked, this, action);
  };
  damButton(kHelp, kBitmapHelp, kBitmapHelpPressed, nullptr);
  damLine->addStretch(1);
  damButton(kAddDam, kBitmapNew, kBitmapNewPressed, &BreedingDlg::onAddDam);
  layout_->setTip(kAddDam, kTextAddItemToList, kTextAdd);
  damButton(kRemoveDam, kBitmapDelete, kBitmapDeletePressed, &BreedingDlg::onRemoveDam);
  layout_->setTip(kRemoveDam, kTextRemoveItemFromList, kTextRemove);
  damButton(kDamNotes, 329, 331, &BreedingDlg::onDamNotes);
  damButton(kDamOwners, 342, 343, &BreedingDlg::onDamOwners);
  damsBox->addLayout(damLine);
  layout_->setHelpTopic(QStringLiteral("::/html/AFBreeding.htm"), kHelp);

  tabs_ = new QTabWidget(this);
  layout_->registerControl(kTabs, tabs_, kAnchorGrow);
  // The order of pages_ must match the order of the addTab() calls, because the tab handler uses
  // the tab index as an index into pages_, and load() opens tab 1, the results page.
  pages_[0] = new BreedingHeatPage(params_, database_, tabs_);
  pages_[1] = new BreedingResultsPage(params_, database_, tabs_);
  pages_[2] = new BreedingRemindersPage(params_, database_, tabs_);
  pages_[3] = new BreedingGestationPage(params_, database_, tabs_);
  for (QWidget* page : pages_) ScrollWhenSqueezed(page);
  tabs_->addTab(pages_[0], Text(kTextHeatCycle));
  tabs_->addTab(pages_[1], Text(kTextResults));
  tabs_->addTab(pages_[2], Text(kTextBreedingRemindersTab));
  tabs_->addTab(pages_[3], Text(kTextGestation));

  auto* middle = new QHBoxLayout;
  middle->addLayout(damsBox, 2);
  middle->addWidget(tabs_, 3);

  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);

  // On a small screen the fields above and the pages scroll; the dams' list keeps its
  // buttons in view.
  auto* main = new QVBoxLayout(this);
  main->addWidget(ScrollingArea(top, this));
  main->addLayout(middle, 1);
  main->addLayout(buttons);

  // activated fires on a user's choice only, not when load() fills the combo, which is why load()
  // calls showDateLabels() itself.
  connect(type, &QComboBox::activated, this, [this] {
    showDateLabels();
    showCurrentDam();
  });
  connect(damList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (layout_->ready) onDamSelected();
  });
  // The pages work on the same entry, so the one coming to the front is shown it afresh. Qt
  // reports index -1 when no tab is current, hence the range check before the cast to size_t.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0 && index < int(pages_.size())) pages_[size_t(index)]->showResult(params_.currentResult);
  });
  connect(ok, &QPushButton::clicked, this, &BreedingDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &BreedingDlg::reject);
}

// Fills the dialog in dependency order: first the opened animal, which may settle the sire, then
// the dams and owners, then the controls. A failed read shows its error and loading goes on with
// what there is.
void BreedingDlg::load(RecordId animal) {
  auto opened = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database_, animal, *opened, ReadAnimal)) ShowDbError(this, DbLastFailure(database_));
  animalGender_ = opened->GENDER;
  BreedingRecord& b = *breeding_;
  // A male fills an empty sire only, so a sire already stored in the breeding is never replaced.
  // This comes before the owners are read, as a new breeding takes them from the sire set here.
  if (b.AFID_SIRE == 0 && opened->GENDER == kGenderMale) b.AFID_SIRE = opened->AFID_ANI;
  if (b.AFID_BRD != 0) {
    // A breeding of a whole herd has a row to read for each dam.
    const BusyCursorScope busy(this);
    CheckDbResult(this, LoadDamRows(database_, b.AFID_BRD, &dams_));
    sireOwners_ = GetLinkedContactIds(database_, b.AFID_BRD, kTargetBreeding, kOwnerRole);
  } else {
    if (b.AFID_SIRE != 0) sireOwners_ = GetLinkedContactIds(database_, b.AFID_SIRE, kTargetAnimal, kOwnerRole);
    // A new breeding opened for a female starts with her as its one dam; opened for a male it
    // starts without dams.
    if (opened->GENDER == kGenderFemale) NewBreedingDamRow(database_, animal, &dams_.rows.emplace_back());
  }
  auto sire = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database_, b.AFID_SIRE, *sire, ReadAnimal)) ShowDbError(this, DbLastFailure(database_));
  sireSpecies_ = sire->AFID_SPE;
  sire_->setText(Str(sire->NAME));
  // The animal the dialog was opened for stays its sire.
  const bool sireFixed = b.AFID_SIRE != 0 && b.AFID_SIRE == opened->AFID_ANI;
  for (QWidget* button : {newSire_, pickSire_}) {
    button->setVisible(!sireFixed);
    button->setEnabled(!sireFixed);
  }
  showOwnersTip(kSireOwners, sireOwners_, kTextSire);
  showNotesButton(kSireNotes, b.COMMENTS);

  FillBreedingTypeCombo(type_, b.TYPE);
  // Must follow the filling of the type combo, because the labels are derived from its selected
  // entry.
  showDateLabels();
  FillFeeTypeCombo(feeType_, b.FEETYPE);
  ShowAmountField(fee_, Str(b.FEE));
  fillLocations(b.LOCATION);
  behavior_->setPlainText(Str(b.BEHAVIOR));
  showDates();

  const std::vector<BreedingDamRow>& rows = dams_.rows;
  // The first dam is the default, and the opened animal wins if she is among the dams. With dams
  // 12, 40 and 57, opening for 40 selects 40, while opening for sire 9 selects 12.
  RecordId selected = rows.empty() ? 0 : rows.front().listed.AFID_ANI;
  for (const BreedingDamRow& row : rows)
    if (row.listed.AFID_ANI == animal) selected = animal;
  fillDams(selected);
  tabs_->setCurrentIndex(1);
  // Asked for after the dams are listed, so the message appears once for the whole breeding,
  // however many rows are marked.
  if (std::any_of(rows.begin(), rows.end(), [](const BreedingDamRow& row) { return row.bornEventsDiffer; }))
    MessageBox(this,
               Text(kTextOneOrMoreBornEventsFor),
               ProductTitle(), MB_OK | MB_ICONERROR);
}

// Rebuilds the whole list from dams_.rows and selects the given dam, or none for 0. It must run
// after each change to the rows, since the list's records hold indexes into them.
void BreedingDlg::fillDams(RecordId selectedDam) {
  // A breeding may have thousands of dams: their rows take a while.
  const BusyCursorScope busy(this);
  // Lets go of the shown dam's entry while the list is still intact, so that emptying it leaves no
  // page on an entry whose row is gone.
  showDam(nullptr);
  damList_->records()->clear();
  // The names and dates the rows show are worked out once for all the dams, and the rows
  // go in as one insertion.
  std::vector<ListedAnimal*> listed;
  listed.reserve(dams_.rows.size());
  for (BreedingDamRow& row : dams_.rows) listed.push_back(&row.listed);
  CompleteListedAnimals(database_, listed);
  std::vector<DamListRow> rows;
  rows.reserve(dams_.rows.size());
  for (size_t i = 0; i < dams_.rows.size(); ++i) rows.push_back(DamListRow{i});
  damList_->records()->insertRecords(0, std::move(rows));
  // Rows added or removed keep the order the user chose.
  const ListSortState order = layout_->lists[0];
  if (order.column >= 0) damList_->records()->sortRows([this, order](const void* first, const void* second) {
    return damListCompare(first, second, order.column, order.direction);
  });
  int selected = -1;
  // Looked up after sorting, because the dam's list row may differ from her index in dams_.rows.
  // The extra test of selectedDam keeps 0 from matching a row whose key is 0.
  for (int row = 0; row < damList_->records()->count(); ++row)
    if (const BreedingDamRow* dam = damOfListRow(row); dam && dam->listed.AFID_ANI == selectedDam && selectedDam)
      selected = row;
  selectDam(selected);
}

BreedingDamRow* BreedingDlg::damOfRecord(const void* record) {
  const auto* listed = static_cast<const DamListRow*>(record);
  // The bounds check turns a record left over from a longer dams_.rows into null, which callers
  // treat as no dam. The pointer is good only until rows are added or erased.
  return listed && listed->index < dams_.rows.size() ? &dams_.rows[listed->index] : nullptr;
}

BreedingDamRow* BreedingDlg::damOfListRow(int row) {
  // A negative row, which stands for no selection, becomes a null record and so a null dam.
  return damOfRecord(row < 0 ? nullptr : damList_->records()->recordAt<DamListRow>(row));
}

int BreedingDlg::damListCompare(const void* first, const void* second, int column, int direction) {
  const BreedingDamRow* a = damOfRecord(first);
  const BreedingDamRow* b = damOfRecord(second);
  // A record without a dam counts as equal to any other, so it has no influence on the order.
  return a && b ? CompareBreedingAnimals(a->listed, b->listed, column, direction, true) : 0;
}

// Calls onDamSelected() itself because the signal is ignored before the layout is ready and is not
// sent when the selection stays the same. If both happen, the second call finds the dam already
// shown and her entry held, so nothing is read twice.
void BreedingDlg::selectDam(int row) {
  SelectListRow(damList_, row);
  onDamSelected();
}

void BreedingDlg::onDamSelected() { showDam(damOfListRow(GetSelectedListItem(damList_))); }

// Moves the pages from one dam to another, letting go of the former entry before taking the new
// one, so untouched entries do not pile up in a breeding with many dams. Dams are compared by
// animal key, not by pointer, as the rows may have moved in between.
void BreedingDlg::showDam(BreedingDamRow* row) {
  const RecordId dam = row ? row->listed.AFID_ANI : 0;
  if (shownDam_ != dam) {
    // The pointer is cleared before the release, which may free the entry it points to.
    params_.currentResult = nullptr;
    // The former dam must be found before shownDam_ is reset, as the search compares with it. If
    // her row has been erased there is nothing to release.
    const auto shown = std::find_if(dams_.rows.begin(), dams_.rows.end(),
                                    [&](const BreedingDamRow& each) { return each.listed.AFID_ANI == shownDam_; });
    shownDam_ = 0;
    if (shown != dams_.rows.end()) CheckDbResult(this, ReleaseDamEntry(database_, *breeding_, dams_, *shown));
  }
  // A row that already holds an entry keeps it, with the user's changes. If reading fails, the
  // error is shown and the dialog goes on as if no dam were selected: buttons hidden, pages given
  // null.
  if (row && !row->entry && !CheckDbResult(this, HoldDamEntry(database_, *breeding_, dams_, *row))) row = nullptr;
  shownDam_ = row ? dam : 0;
  params_.currentResult = row ? row->entry.get() : nullptr;
  showDamButtons(params_.currentResult);
  showCurrentDam();
}

void BreedingDlg::showDamButtons(const BreedingResultEntry* row) {
  for (QWidget* button : {removeDam_, damNotes_, damOwners_}) {
    button->setVisible(row != nullptr);
    button->setEnabled(row != nullptr);
  }
  if (!row) return;
  showNotesButton(kDamNotes, row->result.COMMENTS);
  showOwnersTip(kDamOwners, row->owners, kTextDam);
}

// The icon tells whether there are notes: the first character alone decides, so a text of one
// blank counts as notes. It must be called again after each edit.
void BreedingDlg::showNotesButton(int buttonId, const char16_t* notes) {
  if (notes[0])
    layout_->setBitmapButton(buttonId, 328, 330);
  else
    layout_->setBitmapButton(buttonId, 329, 331);
}

// The owners' names are put together at run time, so the tip is passed as a TextId with number 0
// that points to the text itself. Call it again whenever the owner list changes.
void BreedingDlg::showOwnersTip(int buttonId, const std::vector<RecordId>& owners, TextId title) {
  std::vector<char16_t> text(4096, u'\0');
  CopyToBuffer(Text(kTextOwnerSAtTimeOfBreeding), text.data(), int(text.size()));
  FormatContactNames(database_, owners, text.data(), int(text.size()));
  layout_->setTip(buttonId, TextId{0, text.data()}, title);
}

// A sire must fit the dams, so his species comes from their rows. Without a sire and with an
// opened animal that is not female there is nothing to go by, and the result is 0, which makes the
// callers stop silently.
RecordId BreedingDlg::sireSpecies() {
  if (breeding_->AFID_SIRE == 0 && animalGender_ != kGenderFemale) return 0;
  return PickSireSpecie(this, database_, dams_.rows);
}

// Once a sire is set he decides the species. Before that the dams already listed do, provided the
// dialog was opened for a female; otherwise the result is 0 and no dam can be added.
RecordId BreedingDlg::damSpecies() {
  if (breeding_->AFID_SIRE != 0) return PickDamSpecie(this, database_, sireSpecies_);
  if (animalGender_ == kGenderFemale) return PickSireSpecie(this, database_, dams_.rows);
  return 0;
}

void BreedingDlg::setSire(RecordId sire) {
  auto record = std::make_unique<AnimalRecord>();
  // A failed read or a record with key 0 leaves the former sire in place. Everything is taken from
  // the record only after this test, so key, species and name change together; damSpecies() relies
  // on the species matching the sire.
  if (!ReadRecordInto(database_, sire, *record, ReadAnimal) || record->AFID_ANI == 0) return;
  breeding_->AFID_SIRE = sire;
  sireSpecies_ = record->AFID_SPE;
  sire_->setText(Str(record->NAME));
  if (sireOwners_.empty()) {
    sireOwners_ = GetLinkedContactIds(database_, sire, kTargetAnimal, kOwnerRole);
    showOwnersTip(kSireOwners, sireOwners_, kTextSire);
  }
}

void BreedingDlg::onPickSire() {
  const RecordId species = sireSpecies();
  if (species == 0) return;
  if (const RecordId sire = PickAnimalFromList(this, database_, kTextSire, species, kGenderMale)) setSire(sire);
}

void BreedingDlg::onNewSire() {
  const RecordId species = sireSpecies();
  if (species == 0) return;
  if (const RecordId sire = QuickCreateAnimal(this, database_, species, kGenderMale, true, kTextSire))
    setSire(sire);
}

namespace {

// Edits notes in the text-entry dialog titled for the sire or a dam; true after OK.
bool EditNotes(QWidget* owner, char16_t (&notes)[8193], TextId who) {
  // The editing is done on a copy, and the notes are overwritten only after OK, so cancelling
  // leaves them as they were. The array reference carries the field's size, which keeps a shorter
  // field from being passed by mistake.
  std::vector<char16_t> text = EditableCopy(notes);
  TextEntryParams params;
  CopyToField(params.title, FillPlaceholders(Text(kTextBreedingNotesFor), {Text(who)}));
  params.capacity = int(text.size());
  params.text = text.data();
  if (RunTextEntryDialog(owner, params) != IDOK) return false;
  CopyToField(notes, text.data());
  return true;
}

}  // namespace

void BreedingDlg::onSireNotes() {
  if (EditNotes(this, breeding_->COMMENTS, kTextSire)) showNotesButton(kSireNotes, breeding_->COMMENTS);
}

void BreedingDlg::onDamNotes() {
  BreedingResultEntry* row = params_.currentResult;
  // The notes are written straight into the entry held for the shown dam and reach the database
  // only with the save. Without a shown dam there is no entry to edit.
  if (row && EditNotes(this, row->result.COMMENTS, kTextDam)) showNotesButton(kDamNotes, row->result.COMMENTS);
}

void BreedingDlg::onSireOwners() {
  auto picked = PickLinkedContacts(this, database_, sireOwners_, kOwnerRole, kTextOwnerAtBreeding);
  // An empty result means cancelled and differs from an empty list, which is a valid choice and
  // removes all the owners.
  if (!picked) return;
  sireOwners_ = std::move(*picked);
  showOwnersTip(kSireOwners, sireOwners_, kTextSire);
}

void BreedingDlg::onDamOwners() {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  auto picked = PickLinkedContacts(this, database_, row->owners, kOwnerRole, kTextOwnerAtBreeding);
  if (!picked) return;
  row->owners = std::move(*picked);
  showOwnersTip(kDamOwners, row->owners, kTextDam);
}

void BreedingDlg::fillLocations(RecordId selected) {
  // With location tracking on there is no "no location" entry: one must be chosen.
  FillLocationCombo(this, location_, database_, selected,
                    GetLocationTracking() ? 0 : 1);
}

void BreedingDlg::onNewLocation() {
  // A result of 0 means nothing was added, and the combo keeps its entries and selection.
  // Otherwise it is filled again, as the new location has to appear in it, and the new one is
  // selected.
  if (const RecordId added = LocationListAdd(this, database_, nullptr, 0)) fillLocations(added);
}

void BreedingDlg::showCurrentDam() {
  // All the pages get the same pointer, hidden ones too; null tells them that no dam is shown.
  for (BreedingPage* page : pages_) page->showResult(params_.currentResult);
}

void BreedingDlg::showDateLabels() {
  // The flag starts at 0 so that the labels have a defined form even if the combo yields no type.
  int32_t flag = 0;
  GetBreedingTypeSel(type_, nullptr, &flag);
  dateLabel_->setText(BreedingDateLabel(flag));
  removedLabel_->setText(BreedingRemovalDateLabel(flag));
}

void BreedingDlg::showDates() {
  const BreedingRecord& b = *breeding_;
  date_->setText(DisplayDate(b.DATE));
  // A time is shown only beside a date, and 0 counts as no time given. A date with TIME 0
  // therefore leaves the time field blank.
  time_->setText(b.DATE[0] && b.TIME ? FormatTime(b.TIME) : QString());
  removed_->setText(DisplayDate(b.RMVDATE));
  removedTime_->setText(b.RMVDATE[0] && b.RMVTIME ? FormatTime(b.RMVTIME) : QString());
}

// The date dialogs write straight into the breeding, so the former date and time are saved first
// and put back if the new ones are refused. A change is accepted only when the dams' gestations
// could be stored with it.
void BreedingDlg::pickDate(bool removal, bool calculator) {
  BreedingRecord& b = *breeding_;
  char16_t* date = removal ? b.RMVDATE : b.DATE;
  int32_t* time = removal ? &b.RMVTIME : &b.TIME;
  char16_t formerDate[kStoredDateCapacity] = {};
  CopyText(date, formerDate, kStoredDateCapacity, 0);
  const int32_t formerTime = *time;
  int ok = 0;
  if (calculator) {
    ok = ShowDateCalculatorForDate(this, date, kStoredDateCapacity);
    // The calculator yields a date without a time, so the former time, which belonged to another
    // day, is dropped.
    if (ok) *time = 0;
  } else if (removal) {
    // The calendar is also given the other of the two dates, or null when that one is not set.
    ok = ShowCalendarForDate(this, date, kStoredDateCapacity, time, b.DATE[0] ? b.DATE : nullptr, b.TIME);
  } else {
    ok = ShowCalendarForDate(this, date, kStoredDateCapacity, time, nullptr, 0, b.RMVDATE[0] ? b.RMVDATE : nullptr,
                             b.RMVTIME);
  }
  if (!ok) return;
  // The dams whose entry is not held are read to check their deliveries.
  const auto storeGestations = [&](bool* fit) {
    const BusyCursorScope busy(this);
    return StoreDamGestations(database_, b, dams_, fit);
  };
  bool fit = true;
  const DbResult stored = storeGestations(&fit);
  if (!stored || !fit) {
    // A delivery would lie further from the breeding than a gestation holds: the date
    // has the wrong year, and is refused.
    CopyText(formerDate, date, kStoredDateCapacity, 0);
    *time = formerTime;
    (void)storeGestations(&fit);
    if (!stored)
      ShowDbError(this, stored);
    else
      MessageBox(this, ElapsedGestationTooLongText(), ProductTitle(), MB_OK | MB_ICONWARNING);
  }
  showDates();
  showCurrentDam();
}

void BreedingDlg::onAddDam() {
  const RecordId species = damSpecies();
  if (species == 0) return;
  const RecordId dam = PickAnimalFromList(this, database_, kTextDam, species, kGenderFemale);
  if (dam == 0) return;
  // A dam has one row per breeding: rows are found by animal key, so a second row for the same dam
  // could not be told from the first.
  if (std::any_of(dams_.rows.begin(), dams_.rows.end(),
                  [&](const BreedingDamRow& row) { return row.listed.AFID_ANI == dam; })) {
    MessageBox(this, Text(kTextDamIsAlreadyInList), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  BreedingDamRow row;
  // The row is built aside and added only on success, so a failed read leaves the list unchanged.
  if (!NewBreedingDamRow(database_, dam, &row)) return;
  dams_.rows.push_back(std::move(row));
  fillDams(dam);
}

void BreedingDlg::onRemoveDam() {
  const BreedingDamRow* row = damOfListRow(GetSelectedListItem(damList_));
  if (!row) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  // The animal the dialog was opened for stays in the breeding, just as load() hides the sire
  // buttons when he is that animal.
  if (row->listed.AFID_ANI == animal_) {
    MessageBox(this, Text(kTextThisItemNotEligibleForRemoval), ProductTitle(),
               MB_OK | MB_ICONERROR);
    return;
  }
  if (MessageBox(this, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Her entry goes with her row.
  params_.currentResult = nullptr;
  shownDam_ = 0;
  // The row pointer is turned into a position by subtracting the start of the vector: for the
  // third dam, 2. This has to happen before the erase, which invalidates the pointer.
  dams_.rows.erase(dams_.rows.begin() + (row - dams_.rows.data()));
  fillDams(0);
}

// Gathers what the controls hold and leaves the verdict to CheckBreedingEntry(). The sire and the
// dates are not gathered, as setSire() and pickDate() have already put them into the breeding.
bool BreedingDlg::checkFields() {
  BreedingEntry entry;
  entry.typeChosen = GetBreedingTypeSel(type_, &entry.type, &entry.typeDateLabels) >= 0;
  GetFeeTypeSel(feeType_, &entry.feeType);
  entry.feeText = fee_->text().trimmed();
  entry.locationChosen = location_->currentIndex() >= 0;
  // The key is read only when an entry is selected; locationChosen tells the check whether it may
  // be used.
  if (entry.locationChosen) entry.location = SelectedLocationKey(location_);
  entry.behavior = behavior_->toPlainText().trimmed();
  entry.damCount = dams_.rows.size();
  const FieldCheck refused = CheckBreedingEntry(*breeding_, entry);
  if (!refused) return true;
  // The table maps the refused field to its control, so a field that the check can refuse needs a
  // line here.
  ShowRefusal(this, *refused,
              {{BreedingField::kSire, sire_, kFieldPlain},
               {BreedingField::kFee, fee_, kFieldPlain},
               {BreedingField::kFeeType, feeType_, kFieldDropDownList},
               {BreedingField::kLocation, location_, kFieldDropDownList},
               {BreedingField::kDate, date_, kFieldPlain},
               {BreedingField::kRemoved, removed_, kFieldPlain},
               {BreedingField::kDams, damList_, kFieldPlain}});
  return false;
}

void BreedingDlg::accept() {
  if (!checkFields()) return;
  DbResult saved;
  {
    // The dams whose entry is not held are read again as they are written.
    const BusyCursorScope busy(this);
    // The save runs in its own block so that the busy cursor is gone before an error box opens. If
    // it fails the dialog stays open with the user's input, and OK can be tried again.
    saved = SaveBreeding(database_, *breeding_, sireOwners_, dams_);
  }
  if (!CheckDbResult(this, saved)) return;
  done(1);
}

// Ends with 2 instead of Qt's usual 0 for a rejected dialog. The launchers test for 1 alone, so
// they report anything else as not saved.
void BreedingDlg::reject() { done(2); }

// ---- Launchers ----

namespace {

// Whether the animal may be used for a breeding: a neutered or spayed one after asking,
// one of unknown gender never.
bool MayBreed(QWidget* owner, const AnimalRecord& animal) {
  const QString breeding = Text(kTextBreedingTable).left(50);
  if (animal.GENDER != kGenderMale && animal.GENDER != kGenderFemale) {
    MessageBox(owner, Text(kTextAnimalNotEligibleForGenderIs).replace(QStringLiteral("%s"), breeding),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return false;
  }
  if (!(animal.FLAGS & kAnimalFixed)) return true;
  QString question = Text(kTextAnimalHasBeenAreYouSure);
  // The placeholders are filled one after the other: once the first "%s" is replaced, the next
  // search finds the second. In "A %s B %s" the first becomes neutered or spayed and the second
  // the breeding text, so the two calls must not change places.
  question.replace(question.indexOf(u"%s"), 2,
                   animal.GENDER == kGenderMale ? Text(kTextNeutered) : Text(kTextSpayed));
  question.replace(question.indexOf(u"%s"), 2, breeding);
  return MessageBox(owner, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

int ShowAddBreedingDialog(QWidget* owner, DbHandle database, RecordId animal) {
  if (animal == 0) return 0;
  auto record = std::make_unique<AnimalRecord>();
  // The gender and neutering questions come before the dialog exists, so a refusal returns 0 just
  // as a cancelled dialog does.
  if (!ReadRecordInto(database, animal, *record, ReadAnimal) || !MayBreed(owner, *record)) return 0;
  // A record with key 0 makes load() treat the breeding as new. It is kept on the heap because it
  // is large: its notes alone take 8193 × 2 = 16,386 bytes.
  auto breeding = std::make_unique<BreedingRecord>();
  BreedingDlg dialog(database, *breeding, animal, owner);
  return RunModal(dialog) == 1 ? 1 : 0;
}

int ShowEditBreedingDialog(QWidget* owner, DbHandle database, RecordId breeding, RecordId animal) {
  auto record = std::make_unique<BreedingRecord>();
  // The key is tested besides the read result, because a record with key 0 would open as a new
  // breeding instead of the stored one. MayBreed() is not asked here, so a breeding stays editable
  // after its animal was neutered or spayed.
  if (!ReadRecordInto(database, breeding, *record, ReadBreeding) || record->AFID_BRD == 0) return 0;
  BreedingDlg dialog(database, *record, animal, owner);
  return RunModal(dialog) == 1 ? 1 : 0;
}
