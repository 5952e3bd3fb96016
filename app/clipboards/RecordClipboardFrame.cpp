/*
 * Provides the frame of a dialog that lists records for one species at a time, with buttons to
 * add, edit, delete, export and e-mail. The constructor builds the widgets; open then brings the
 * species and animals, makes the first fill and must return true before the dialog is run. Later
 * refills go through fill, which has fillRows supply the rows and then sets the buttons from the
 * list's contents and selection. layout_->ready keeps the species and selection handlers quiet
 * until the first fill is done.
 */
#include "clipboards/RecordClipboardFrame.h"

#include "animals/AnimalListRows.h"

#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/dates/StoredDate.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/KeyFilters.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBitmapExport = 356;
constexpr int kBitmapExportPressed = 357;
constexpr int kBitmapEmail = 336;
constexpr int kBitmapEmailPressed = 337;

}  // namespace

RecordClipboardFrame::RecordClipboardFrame(DbHandle database, const Texts& texts, int fullRange, int showYear,
                                           QWidget* parent)
    : QDialog(parent),
      database_(database),
      layout_(CreateDialogLayout(this)),
      texts_(texts),
      fullRange_(fullRange),
      showYear_(showYear) {
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(texts.title));
  build(texts);
  // Wide enough for the buttons and both check boxes in one line and several columns.
  resize(std::max(sizeHint().width(), 900), 440);
  // Comes after resize, which would otherwise override a restored size. The prefix from texts
  // gives each kind of dialog its own pair of setting names.
  layout_->restorePlacement(QString::fromUtf16(texts.placement) + QStringLiteral("Size"),
                            QString::fromUtf16(texts.placement) + QStringLiteral("Pos"));
}

void RecordClipboardFrame::build(const Texts&) {
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* speciesLabel = new QLabel(Text(kTextSpecie), this);
  layout_->registerControl(kSpeciesLabel, speciesLabel);
  speciesCombo_ = new QComboBox(this);
  speciesCombo_->setMinimumContentsLength(20);
  layout_->registerControl(kSpecies, speciesCombo_);
  auto* completed = new QCheckBox(Text(kTextShowRecordsMarkedAsCompleted), this);
  layout_->registerControl(kShowCompleted, completed);
  showCompleted_ = completed;
  top->addWidget(speciesLabel);
  top->addWidget(speciesCombo_);
  top->addSpacing(12);
  top->addWidget(completed);
  top->addStretch(1);
  outer->addLayout(top);

  list_ = new RecordListView(this);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout_->registerControl(kList, list_, kAnchorGrow);
  outer->addWidget(list_, 1);

  auto* buttons = new QHBoxLayout;
  const struct {
    int id, normal, pressed;
    TextId tip;
    TextId title;
  } kButtons[] = {
      {kAdd, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList, kTextNew},
      {kEdit, kBitmapEdit, kBitmapEditPressed, kTextEditItemInList, kTextEdit},
      {kDelete, kBitmapDelete, kBitmapDeletePressed, kTextDeleteItemInList, kTextDelete},
      {kExport, kBitmapExport, kBitmapExportPressed, kTextExportTheEntireListToA, kTextExport},
      {kEmail, kBitmapEmail, kBitmapEmailPressed, kTextEmailTheEntireList, kTextEmail},
  };
  for (const auto& b : kButtons) {
    QToolButton* button = layout_->addBitmapButton(b.id, b.normal, b.pressed, kAnchorBottom);
    layout_->setTip(b.id, b.tip, b.title);
    buttons->addWidget(button);
  }
  auto* fullRange = new QCheckBox(Text(kTextShowFullDateRangeUsingAvailable), this);
  auto* showYear = new QCheckBox(Text(kTextAlwaysShowYear), this);
  layout_->registerControl(kFullRange, fullRange, kAnchorBottom);
  layout_->registerControl(kShowYear, showYear, kAnchorBottom);
  // Both boxes are set before their toggled handlers are connected below, so the initial state
  // does not refresh a list that has no rows yet.
  fullRange->setChecked(fullRange_ != 0);
  showYear->setChecked(showYear_ != 0);
  buttons->addSpacing(12);
  buttons->addWidget(fullRange);
  buttons->addWidget(showYear);
  buttons->addStretch(1);
  outer->addLayout(buttons);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout_->registerControl(kLine, line, kAnchorBottomGrowWidth);
  outer->addWidget(line);
  auto* exitLine = new QHBoxLayout;
  exitLine->addStretch(1);
  auto* exit = new QPushButton(Text(kTextExit), this);
  layout_->registerControl(kExit, exit, kAnchorBottomRight);
  exitLine->addWidget(exit);
  outer->addLayout(exitLine);

  // The buttons are looked up by id, so the loop above must have created them first.
  connect(layout_->requireControl<QToolButton>(kAdd), &QToolButton::clicked, this, [this] { addRecord(); });
  connect(layout_->requireControl<QToolButton>(kEdit), &QToolButton::clicked, this, [this] { editRecord(); });
  connect(layout_->requireControl<QToolButton>(kDelete), &QToolButton::clicked, this, [this] { deleteRecord(); });
  connect(layout_->requireControl<QToolButton>(kExport), &QToolButton::clicked, this, [this] { exportList(false); });
  connect(layout_->requireControl<QToolButton>(kEmail), &QToolButton::clicked, this, [this] { exportList(true); });
  connect(list_, &QAbstractItemView::doubleClicked, this, [this] { editRecord(); });
  connect(speciesCombo_, &QComboBox::currentIndexChanged, this, [this] {
    // Changes made before ready is set are ignored, because open does the first fill itself.
    if (layout_->ready) fill(false);
  });
  // Needs no such check: clicked comes only from the user, and open has finished by the time the
  // dialog can be used.
  connect(completed, &QCheckBox::clicked, this, [this] { fill(false); });
  // The two boxes change how dates show, not which rows there are: rows are redrawn,
  // not sorted again.
  connect(fullRange, &QCheckBox::toggled, this, [this](bool on) {
    fullRange_ = on ? 1 : 0;
    list_->records()->refreshAll();
  });
  connect(showYear, &QCheckBox::toggled, this, [this](bool on) {
    showYear_ = on ? 1 : 0;
    list_->records()->refreshAll();
  });
  connect(exit, &QPushButton::clicked, this, [this] {
    layout_->flushPlacement();
    done(2);
  });
  updateButtons(false);
}

// Expects to be called once, as a second call would connect the selection handler again and run it
// twice per change. When no species has animals it says so and returns false, with the species box
// still empty and ready not set.
bool RecordClipboardFrame::open(SpeciesArray species, std::vector<ClipboardAnimal> animals) {
  species_ = std::move(species);
  // The closing entry is dropped so that the vector holds real animals only; pickAnimal adds one
  // again to its own copy.
  animals_ = WithoutEndEntry(std::move(animals));
  const QStringList names = SpeciesNamesWithAnimals(species_.get(), animals_);
  if (names.isEmpty()) {
    MessageBox(this, Text(texts_.noAnimals), ProductTitle(), MB_OK | MB_ICONERROR);
    return false;
  }
  QStringList sorted = names;
  // After sorting, a position in the box no longer says where the species is in species_, which is
  // why shownSpecies searches by name.
  sorted.sort(Qt::CaseInsensitive);
  {
    // Clearing and refilling the box changes its current index. The signals stay blocked for this
    // block only, and the fill below takes their place.
    const QSignalBlocker quiet(speciesCombo_);
    speciesCombo_->clear();
    speciesCombo_->addItems(sorted);
    speciesCombo_->setCurrentIndex(0);
  }
  // The connection belongs to the view's present selection model. Giving the list another model
  // would replace it, and the handler would have to be connected again.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!layout_->ready) return;
    updateButtons(true);
    selectionChanged();
  });
  // Runs before ready is set, so selection changes during this fill are ignored; fill sets the
  // buttons itself at the end.
  fill(false);
  layout_->ready = true;
  return true;
}

bool RecordClipboardFrame::showCompleted() const {
  return showCompleted_->isChecked();
}

// Null while the box has no current entry, so callers check the result before using it.
const SpecieRecord* RecordClipboardFrame::shownSpecies() const {
  return speciesCombo_->currentIndex() < 0 ? nullptr : FindSpeciesByName(species_.get(), speciesCombo_->currentText());
}

// Built from the current settings on each call, so a value kept from before the year box was
// toggled would be out of date. With regional display on and the year box off, both flags are set;
// with the reverse, the result is 0.
uint32_t RecordClipboardFrame::dateFlags() const {
  uint32_t flags = 0;
  if (IsRegionalDateDisplay()) flags |= kDateNumeric;
  if (!showYear_) flags |= kDateYearAfter360Days;
  return flags;
}

// The buttons that depend on rows or a selection are hidden first, so none is offered for the old
// rows during the refill. Without a shown species fillRows is not called.
void RecordClipboardFrame::fill(bool refresh) {
  updateButtons(false);
  if (const SpecieRecord* species = shownSpecies()) fillRows(*species, refresh);
  updateButtons(true);
}

// With withSelection false the list counts as having neither rows nor a selection, whatever it
// holds. For an editable list of three rows with none selected, true shows Add and Export, and
// E-mail if it is available, but hides Edit and Delete.
void RecordClipboardFrame::updateButtons(bool withSelection) {
  const bool selected = withSelection && GetSelectedListItem(list_) >= 0;
  const bool rows = withSelection && list_->records()->count() > 0;
  const auto show = [this](int id, bool on) {
    QWidget* button = layout_->requireControl<QWidget>(id);
    button->setEnabled(on);
    button->setVisible(on);
  };
  show(kAdd, editable_);
  show(kEdit, editable_ && selected);
  show(kDelete, selected);
  show(kExport, rows);
  // Lists offer e-mail once the program can send it.
  show(kEmail, rows && EmailComposerAvailable());
}

void RecordClipboardFrame::exportList(bool email) {
  // Without a shown species there is no name to pass along with the list, and nothing is exported.
  const SpecieRecord* species = shownSpecies();
  if (!species) return;
  ExportList(this, list_, texts_.title.number, QString::fromUtf16(texts_.title.text),
             speciesCombo_->currentText(), email);
}

// Lets the user pick one of the animals given to open, with the shown species' key passed in the
// parameters. Returns 0 without opening the picker when no species is shown.
RecordId RecordClipboardFrame::pickAnimal(TextId title,
                                          int32_t (*select)(QWidget* window, RecordListView* list)) {
  const SpecieRecord* species = shownSpecies();
  if (!species) return 0;
  // The picker's fill reads an array ended by an all-zero entry.
  std::vector<ClipboardAnimal> offered = animals_;
  offered.push_back(ClipboardAnimal{});
  ListDialogParams params;
  params.db = database_;
  params.titleId = title.number;
  CopyToField(params.title, title.text);
  params.context2 = species->AFID_SPE;
  params.columnListId = 1040;
  params.sortSlot = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  UseAnimalListDialog(params);
  // Holds offered by reference, so params must not be used after this method returns. Both are
  // locals here, and the result is read as soon as RunListDialog is back.
  params.fill = [&offered](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare&, int sortSlot, int32_t,
                           int32_t speciesKey, int32_t, uint16_t, int32_t, int32_t) {
    return list ? ClipboardAnimalListFill(dialog, db, list, sortSlot, speciesKey, offered.data()) : 0;
  };
  // Captures the caller's function pointer by value and only adapts its result to int.
  params.select1 = [select](QDialog* dialog, RecordListView* list) { return int(select(dialog, list)); };
  RunListDialog(this, params);
  return params.result1;
}
