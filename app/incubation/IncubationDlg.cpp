/*
 * Edits one egg's incubation on a copy in memory and hands the copy to SaveIncubation when OK is
 * pressed. build() creates the controls and registers them by id, bindControls() fetches them back
 * as pointers, and load() fills them, so the three have to run in that order. Handlers change the
 * shared IncubationEditParams first and then call the show functions, which redraw from it. The
 * estimate is the exception: it is worked out from the period fields and the status combo, so
 * those must be filled before it. ShowIncubationEditor sets up the parameters, runs the dialog and
 * passes back the saved row.
 */
#include "incubation/IncubationDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "core/texts/TextBuffer.h"
#include "incubation/IncubationPickers.h"
#include "incubation/IncubationStatusCombo.h"

#include "core/AppMessage.h"
#include "core/dates/DateArithmetic.h"
#include "core/breeding/IncubationDates.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextNumber.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/breeding/Incubations.h"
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
#include "ui/prompts/DbErrorBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace {

// The regional part is asked for on each call, not kept, so an estimate drawn later follows the
// settings of that moment.
uint32_t DisplayFlags() { return kDateLongWords | RegionalDateFlags(); }

// A row of the method list: the method it shows, owned by the dialog's block.
struct MethodRow {
  // The record is owned by a unique_ptr in params_.methods. Growth of that vector moves the
  // pointers and not the records, so the address holds until the entry is erased or the vector
  // cleared; the list must then be rebuilt.
  IncubationXrefRecord* method;
};

// The index of a source is shared by kPeriodEdits, sources_, periodEdits_ and the rows in
// showPeriods(), so a change of order here has to be made in all of them. Index 0, the species, is
// also the fallback of the estimate.
constexpr int kSources[4] = {IncubationDlg::kSpecieSource, IncubationDlg::kHenBreedSource,
                             IncubationDlg::kCockBreedSource, IncubationDlg::kHenSource};

// A dialog that also handles the list-column message of its method list.
class ColumnMessageFilter : public QObject {
 public:
  using QObject::QObject;
  // Answers false for other events, which lets them go on to the dialog. The type test must come
  // before the cast to AppMessageEvent, and the cast to QWidget holds because the filter is
  // installed on the dialog itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != AppMessageEvent::Type()) return false;
    return HandleListColumnsChanged(static_cast<QWidget*>(watched), *static_cast<AppMessageEvent*>(event));
  }
};

}  // namespace

// The reference to `params` is kept, so the caller's block has to outlive the dialog. Whether the
// egg is new is settled here from its key and stays fixed, since both load() and the save depend
// on it.
IncubationDlg::IncubationDlg(DbHandle database, IncubationEditParams& params, QWidget* parent)
    : QDialog(parent),
      database_(database),
      params_(params),
      isNew_(params.incubation->AFID_INC == 0),
      layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("IncubationDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextIncubation));
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  installEventFilter(new ColumnMessageFilter(this));
  build();
  bindControls();
  load();
  layout_->restorePlacement(QStringLiteral("IncubationSize"), QStringLiteral("IncubationPos"));
  // Set last: the selection handler of the method list checks this flag, so selections made while
  // load() fills the list do not run showStatusControls() on a half-filled dialog.
  layout_->ready = true;
}

void IncubationDlg::build() {
  // The helpers register each control under its id at once; bindControls() later looks the
  // controls up by these ids, so one that is not registered can't be found there.
  const auto label = [&](int id, const QString& text, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    layout_->registerControl(id, widget);
    return widget;
  };
  const auto button = [&](int id, int normal, int pressed, int anchor, TextId tipText, TextId titleText) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, anchor);
    layout_->setTip(id, tipText, titleText);
    return widget;
  };
  const auto readOnly = [&](int id, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setMinimumWidth(160);
    layout_->registerControl(id, edit, kAnchorGrowWidth);
    return edit;
  };

  // Egg information, on the left.
  auto* egg = new QGroupBox(Text(kTextEggInformation), this);
  layout_->registerControl(kEggGroup, egg, kAnchorGrowWidth);
  auto* grid = new QGridLayout(egg);
  // The label of a line is placed with `row` and its field with `row++`, so the pair shares one
  // grid line and the next helper call starts on the following one.
  int row = 0;
  grid->addWidget(label(kEggIdLabel, Text(kTextIdentification), egg), row, 0);
  auto* eggId = new QLineEdit(egg);
  eggId->setMaxLength(255);
  layout_->registerControl(kEggId, eggId, kAnchorGrowWidth);
  grid->addWidget(eggId, row++, 1);

  // The label starts empty because its wording depends on the animals; showLabels() sets it.
  // `cock` is captured by value and tells pickParent() which parent the two buttons change.
  const auto animalLine = [&](int labelId, int editId, int newId, int pickId, bool cock) {
    grid->addWidget(label(labelId, QString(), egg), row, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(readOnly(editId, egg), 1);
    QToolButton* created = button(newId, kBitmapNew, kBitmapNewPressed, kAnchorFixed, kTextQuickCreateANewAnimalFor, kTextNew);
    QToolButton* listed =
        button(pickId, 332, 333, kAnchorFixed, kTextSelectTheAnimalFromAList, kTextList);
    line->addWidget(created);
    line->addWidget(listed);
    grid->addLayout(line, row++, 1);
    connect(created, &QToolButton::clicked, this, [this, cock] { pickParent(cock, kPickNew); });
    connect(listed, &QToolButton::clicked, this, [this, cock] { pickParent(cock, kPickFromList); });
  };
  animalLine(kHenLabel, kHen, kNewHen, kPickHen, false);
  animalLine(kCockLabel, kCock, kNewCock, kPickCock, true);

  // `end` is captured for both buttons and chooses between the end date and the lay date in
  // pickDate(). The field is read-only, so a date enters the record only through the calendar or
  // the calculator.
  const auto dateLine = [&](int labelId, const QString& text, int editId, int calendarId, int calculatorId,
                            bool end) {
    grid->addWidget(label(labelId, text, egg), row, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(readOnly(editId, egg), 1);
    const auto [calendar, calculator] = AddDateButtons(layout_, calendarId, calculatorId, kAnchorFixed);
    line->addWidget(calendar);
    line->addWidget(calculator);
    grid->addLayout(line, row++, 1);
    connect(calendar, &QToolButton::clicked, this, [this, end] { pickDate(end, false); });
    connect(calculator, &QToolButton::clicked, this, [this, end] { pickDate(end, true); });
  };
  dateLine(kLayDateLabel, Text(kTextLayDate), kLayDate, kLayCalendar, kLayCalculator, false);

  grid->addWidget(label(kLocationLabel, Text(kTextLocation), egg), row, 0);
  auto* locationLine = new QHBoxLayout;
  auto* location = new QComboBox(egg);
  layout_->registerControl(kLocation, location, kAnchorGrowWidth);
  QToolButton* newLocation = button(kNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorFixed, kTextCreateNewItemInList, kTextNew);
  locationLine->addWidget(location, 1);
  locationLine->addWidget(newLocation);
  grid->addLayout(locationLine, row++, 1);

  grid->addWidget(label(kStatusLabel, Text(kTextStatus), egg), row, 0);
  auto* status = new QComboBox(egg);
  layout_->registerControl(kStatus, status);
  grid->addWidget(status, row++, 1, Qt::AlignLeft);

  dateLine(kEndDateLabel, Text(kTextEndDate), kEndDate, kEndCalendar, kEndCalculator, true);

  grid->addWidget(label(kCommentLabel, Text(kTextComment), egg), row, 0, Qt::AlignTop);
  auto* comment = new QPlainTextEdit(egg);
  comment->setTabChangesFocus(true);
  comment->setFixedHeight(70);
  layout_->registerControl(kComment, comment, kAnchorGrowWidth);
  grid->addWidget(comment, row++, 1);
  grid->setColumnStretch(1, 1);

  // The periods and the estimate, on the right.
  auto* periods = new QGroupBox(Text(kTextIncubation), this);
  layout_->registerControl(kPeriodGroup, periods, kAnchorRightGrowHeight);
  buildPeriods(periods);

  // The methods below.
  methods_ = new RecordListView(this);
  methods_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout_->registerControl(kMethods, methods_, kAnchorGrow);
  PrepareListView(methods_, 1370, 0);
  methods_->watchColumnChanges(kMethods);
  // The texts are made from the method record when the list asks for them, not stored in the row.
  // After a method is edited, a refresh of its row is therefore enough to show the new values.
  methods_->records()->setTextFunction([this](const void* record, int column) {
    const auto* row = static_cast<const MethodRow*>(record);
    return row && row->method ? IncubationMethodGetText(database_, *row->method, column) : QString();
  });
  methods_->setMinimumHeight(110);
  auto* methodButtons = new QVBoxLayout;
  QToolButton* add = button(kAddMethod, kBitmapNew, kBitmapNewPressed, kAnchorBottom, kTextAddItemToList,
                            kTextAdd);
  QToolButton* edit = button(kEditMethod, kBitmapEdit, kBitmapEditPressed, kAnchorBottom, kTextEditItemInList, kTextEdit);
  QToolButton* remove = button(kRemoveMethod, 346, 347, kAnchorBottom, kTextRemoveItemFromList, kTextRemove);
  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  layout_->setHelpTopic(QStringLiteral("::/html/AFIncubation.htm"), kHelp);
  methodButtons->addWidget(add);
  methodButtons->addWidget(edit);
  methodButtons->addWidget(remove);
  methodButtons->addStretch(1);
  methodButtons->addWidget(help);
  auto* methodsLine = new QHBoxLayout;
  methodsLine->addWidget(methods_, 1);
  methodsLine->addLayout(methodButtons);

  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);

  auto* top = new QHBoxLayout;
  top->addWidget(egg, 3);
  top->addWidget(periods, 2);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(methodsLine, 1);
  main->addLayout(buttons);

  // activated is sent only for a choice by the user, so filling the combo from code does not write
  // to the record. Storing the key at once lets later refills of the combo select the right
  // location again.
  connect(location, &QComboBox::activated, this,
          [this, location] { params_.incubation->LOCATION = SelectedLocationKey(location); });
  // The handler uses the member location_, which is still null while build() runs but is bound
  // before any click can arrive. Key 0 means that no location was added, and the current choice
  // stays.
  connect(newLocation, &QToolButton::clicked, this, [this] {
    const RecordId key = LocationListAdd(this, database_, nullptr, 0);
    if (key == 0) return;
    params_.incubation->LOCATION = key;
    FillLocationCombo(this, location_, database_, key, 1);
  });
  connect(status, &QComboBox::activated, this, [this] { onStatusChosen(); });
  connect(add, &QToolButton::clicked, this, &IncubationDlg::addMethod);
  connect(edit, &QToolButton::clicked, this, &IncubationDlg::editMethod);
  connect(remove, &QToolButton::clicked, this, &IncubationDlg::removeMethod);
  connect(methods_, &QAbstractItemView::doubleClicked, this, &IncubationDlg::editMethod);
  // Edit and Remove depend on the selected row, so each change of selection evaluates the buttons
  // again.
  connect(methods_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (layout_->ready) showStatusControls();
  });
  connect(ok, &QPushButton::clicked, this, &IncubationDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &IncubationDlg::reject);
}

void IncubationDlg::buildPeriods(QWidget* group) {
  auto* grid = new QGridLayout(group);
  const int labels[3] = {kMinLabel, kAvgLabel, kMaxLabel};
  const int numbers[3] = {10757, 10758, 10759};
  const char16_t* texts[3] = {u"Min.", u"Avg.", u"Max."};
  for (int i = 0; i < 3; ++i) {
    auto* heading = new QLabel(Text(numbers[i], texts[i]), group);
    heading->setAlignment(Qt::AlignCenter);
    layout_->registerControl(labels[i], heading, kAnchorRight);
    grid->addWidget(heading, 0, i + 1);
  }
  auto* sources = new QButtonGroup(group);
  for (int r = 0; r < 4; ++r) {
    auto* radio = new QRadioButton(group);
    layout_->registerControl(kSources[r], radio, kAnchorRight);
    sources->addButton(radio);
    grid->addWidget(radio, r + 1, 0);
    // clicked comes from the user and not from setChecked(), so the default choice made in load()
    // does not calculate an estimate before the period fields are filled.
    connect(radio, &QRadioButton::clicked, this, [this] { showEstimate(); });
    for (int c = 0; c < 3; ++c) {
      auto* edit = new QLineEdit(group);
      edit->setReadOnly(true);
      edit->setAlignment(Qt::AlignRight);
      edit->setFixedWidth(48);
      layout_->registerControl(kPeriodEdits[r][c], edit, kAnchorRight);
      grid->addWidget(edit, r + 1, c + 1);
    }
  }
  auto* estimateLine = new QHBoxLayout;
  auto* estimateLabel = new QLabel(Text(kTextEstimated), group);
  layout_->registerControl(kEstimateLabel, estimateLabel, kAnchorRight);
  auto* estimate = new QLineEdit(group);
  estimate->setReadOnly(true);
  // Wide enough for a range of two long dates.
  estimate->setMinimumWidth(
      estimate->fontMetrics().horizontalAdvance(FormatStoredDate(QStringLiteral("e2020093020200930"), 1) + QStringLiteral("MM")));
  layout_->registerControl(kEstimate, estimate, kAnchorRight);
  estimateLine->addWidget(estimateLabel);
  estimateLine->addWidget(estimate, 1);
  grid->addLayout(estimateLine, 5, 0, 1, 4);
  auto* reason = new QPlainTextEdit(group);
  reason->setReadOnly(true);
  reason->setTabChangesFocus(true);
  reason->setFixedHeight(56);
  layout_->registerControl(kNoEstimateReason, reason, kAnchorGrowWidth);
  grid->addWidget(reason, 6, 0, 1, 4);
  grid->setRowStretch(7, 1);
  grid->setColumnStretch(0, 1);
}

// Needs the finished build(), because each lookup goes by a registered id. From here on the other
// methods use the pointers and no longer ask the layout.
void IncubationDlg::bindControls() {
  eggId_ = layout_->requireControl<QLineEdit>(kEggId);
  henLabel_ = layout_->requireControl<QLabel>(kHenLabel);
  cockLabel_ = layout_->requireControl<QLabel>(kCockLabel);
  hen_ = layout_->requireControl<QLineEdit>(kHen);
  cock_ = layout_->requireControl<QLineEdit>(kCock);
  newHen_ = layout_->requireControl<QWidget>(kNewHen);
  pickHen_ = layout_->requireControl<QWidget>(kPickHen);
  newCock_ = layout_->requireControl<QWidget>(kNewCock);
  pickCock_ = layout_->requireControl<QWidget>(kPickCock);
  layDate_ = layout_->requireControl<QLineEdit>(kLayDate);
  endDate_ = layout_->requireControl<QLineEdit>(kEndDate);
  // The end date's label, field and two buttons are kept together so that showStatusControls() can
  // show or hide them as one.
  const int endDateIds[4] = {kEndDateLabel, kEndDate, kEndCalendar, kEndCalculator};
  for (int i = 0; i < 4; ++i) endDateControls_[i] = layout_->requireControl<QWidget>(endDateIds[i]);
  location_ = layout_->requireControl<QComboBox>(kLocation);
  status_ = layout_->requireControl<QComboBox>(kStatus);
  comment_ = layout_->requireControl<QPlainTextEdit>(kComment);
  addMethod_ = layout_->requireControl<QWidget>(kAddMethod);
  editMethod_ = layout_->requireControl<QWidget>(kEditMethod);
  removeMethod_ = layout_->requireControl<QWidget>(kRemoveMethod);
  for (int r = 0; r < 4; ++r) {
    sources_[r] = layout_->requireControl<QRadioButton>(kSources[r]);
    for (int c = 0; c < 3; ++c) periodEdits_[r][c] = layout_->requireControl<QLineEdit>(kPeriodEdits[r][c]);
  }
  estimate_ = layout_->requireControl<QLineEdit>(kEstimate);
  noEstimateReason_ = layout_->requireControl<QPlainTextEdit>(kNoEstimateReason);
}

// The order matters: the opening animal must be in the record before labels, parents and periods
// are read from it, and the status combo, the checked source and the methods must be ready before
// showPeriods(), which ends by calculating the estimate.
void IncubationDlg::load() {
  IncubationRecord& egg = *params_.incubation;
  eggId_->setText(Str(egg.EGGID));
  // A new egg opened for an animal keeps that animal as its hen (a female) or cock.
  if (egg.AFID_HEN == 0 && egg.AFID_COCK == 0 && params_.animal != 0) {
    const bool hen = params_.animalGender == kGenderFemale;
    (hen ? egg.AFID_HEN : egg.AFID_COCK) = params_.animal;
    // The animal the dialog was opened for is fixed in its role, so the New and List buttons of
    // that side go away while those of the other parent stay. An egg that already has a hen or a
    // cock keeps both pairs.
    QWidget* const buttons[2] = {hen ? newHen_ : newCock_, hen ? pickHen_ : pickCock_};
    for (QWidget* button : buttons) {
      button->setEnabled(false);
      button->setVisible(false);
    }
  }
  showLabels();
  showParents();
  showDates();
  FillLocationCombo(this, location_, database_, egg.LOCATION, 1);
  FillIncubationStatusCombo(status_, egg.STATUS);
  comment_->setPlainText(Str(egg.COMMENTS));
  // The species is the one source that showPeriods() never disables, which makes it a valid first
  // choice for any egg.
  sources_[0]->setChecked(true);

  // A new egg has key 0 and no stored methods, so there is nothing to read for it.
  if (!isNew_) CheckDbResult(this, LoadIncubationMethods(database_, egg.AFID_INC, &params_.methods));
  // Selects the last method. With no methods the index is 0 - 1 = -1, which stands for no
  // selection.
  fillMethods(int(params_.methods.size()) - 1);
  showPeriods();
  showStatusControls();
}

// Rebuilds the rows in the order of params_.methods. selectedMethod() takes a row number as an
// index into that vector, so the two orders must stay the same. It has to run after each removal,
// as the old rows still point to freed records.
void IncubationDlg::fillMethods(int selected) {
  methods_->records()->clear();
  for (auto& method : params_.methods) InsertListItem(methods_, INT_MAX, MethodRow{method.get()});
  SelectListRow(methods_, selected);
}

// Gives -1 both when nothing is selected and when the row lies beyond the vector, so a caller may
// index params_.methods with any result that is not negative.
int IncubationDlg::selectedMethod() const {
  const int row = GetSelectedListItem(methods_);
  return row >= 0 && size_t(row) < params_.methods.size() ? row : -1;
}

// The wording for hen and cock depends on both parents and the opening animal, so it is fetched
// again after a parent changes. The same words go in parentheses after the breed and animal
// sources, which keeps those in step with the parent labels.
void IncubationDlg::showLabels() {
  const IncubationRecord& egg = *params_.incubation;
  const HenCockLabels labels = GetHenCockLabels(database_, egg.AFID_HEN, egg.AFID_COCK, params_.animal);
  henLabel_->setText(labels.hen);
  cockLabel_->setText(labels.cock);
  sources_[0]->setText(Text(kTextSpecie));
  const QString breed = Text(kTextBreed);
  sources_[1]->setText(breed + " (" + labels.hen + ")");
  sources_[2]->setText(breed + " (" + labels.cock + ")");
  sources_[3]->setText(Text(kTextAnimal) + " (" + labels.hen + ")");
}

// One record buffer serves both reads, so the hen's name has to reach its field before the cock is
// read over it. A failed read is reported and the method goes on.
void IncubationDlg::showParents() {
  const IncubationRecord& egg = *params_.incubation;
  auto animal = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database_, egg.AFID_HEN, *animal, ReadAnimal)) ShowDbError(this, DbLastFailure(database_));
  hen_->setText(Str(animal->NAME));
  if (!ReadRecordInto(database_, egg.AFID_COCK, *animal, ReadAnimal)) ShowDbError(this, DbLastFailure(database_));
  cock_->setText(Str(animal->NAME));
}

// The fields only display; accept() does not read them back. Code that changes a date in the
// record must call this to make it visible.
void IncubationDlg::showDates() {
  const IncubationRecord& egg = *params_.incubation;
  layDate_->setText(DisplayDate(egg.DATE));
  endDate_->setText(DisplayDate(egg.ENDDATE));
}

// Takes the periods for the current hen and cock and unpacks each 32-bit triple into minimum,
// average and maximum. A source that is not shown gets empty fields and, apart from the species, a
// disabled button. The estimate comes last because it reads the texts written here.
void IncubationDlg::showPeriods() {
  const IncubationRecord& egg = *params_.incubation;
  const IncubationPeriods periods = ReadIncubationPeriods(database_, egg.AFID_HEN, egg.AFID_COCK);
  const struct {
    bool shown;
    int32_t triple;
  } rows[4] = {{periods.specieShown, periods.specie},
               {periods.henBreedShown, periods.henBreed},
               {periods.cockBreedShown, periods.cockBreed},
               {periods.henShown, periods.hen}};
  for (int r = 0; r < 4; ++r) {
    const GestationTriple days = GestationTriple::Unpack(rows[r].triple);
    const int values[3] = {days.minimum, days.average, days.maximum};
    for (int c = 0; c < 3; ++c)
      periodEdits_[r][c]->setText(rows[r].shown ? DigitsFieldText(values[c]) : QString());
    // The species row stays open: it is where the estimate falls back to.
    if (r > 0) sources_[r]->setEnabled(rows[r].shown);
  }
  showEstimate();
}

void IncubationDlg::showEstimate() {
  // The species counts unless one of the other three buttons is checked.
  int source = 0;
  for (int r : {1, 2, 3})
    if (sources_[r]->isChecked()) {
      source = r;
      break;
    }
  GestationTriple days;
  int* parts[3] = {&days.minimum, &days.average, &days.maximum};
  for (int c = 0; c < 3; ++c) {
    // Each number is taken from the text on display and limited to 0 to 999 before packing: 21
    // stays 21, while 1200 would become 999.
    const auto value = static_cast<uint>(std::clamp<long long>(DigitsFieldNumber(periodEdits_[source][c]->text()), 0, 999));
    *parts[c] = int(std::min(value, 999u));
  }
  // The status comes from the combo and not from the record, so the estimate follows what the user
  // sees.
  int16_t status = 0;
  ReadIncubationStatusCombo(status_, &status);
  // The first entry of the vector is taken as the start of incubation, so the order of the methods
  // affects the estimate; an empty string stands for no method yet.
  const QString firstStart = params_.methods.empty() ? QString() : Str(params_.methods.front()->DATE);
  const HatchEstimate estimate =
      DialogHatchEstimate(status, Str(params_.incubation->DATE), firstStart, days.pack());
  // Without a date the field is cleared, so an earlier estimate does not stay on display. The
  // reason is written in either case, which also clears an old one.
  estimate_->setText(
      estimate.date.isEmpty() ? QString() : FormatStoredDate(estimate.date, DisplayFlags()).trimmed());
  noEstimateReason_->setPlainText(estimate.reason);
}

// The end date follows the status in the record, the method buttons follow the one in the combo.
// onStatusChosen() makes the two agree, by storing the new code or by setting the combo back,
// before it calls this.
void IncubationDlg::showStatusControls() {
  int16_t status = 0;
  ReadIncubationStatusCombo(status_, &status);
  const bool end = IncubationEndDateShown(params_.incubation->STATUS);
  for (QWidget* control : endDateControls_) {
    control->setVisible(end);
    control->setEnabled(end);
  }
  const IncubationMethodButtons buttons =
      IncubationMethodButtonsFor(status, selectedMethod(), int(params_.methods.size()));
  const std::pair<QWidget*, bool> states[3] = {
      {addMethod_, buttons.add}, {editMethod_, buttons.edit}, {removeMethod_, buttons.remove}};
  for (const auto& [button, on] : states) {
    button->setVisible(on);
    button->setEnabled(on);
  }
}

// Some statuses can't keep data already entered, so the user is asked before it is dropped. The
// record keeps its old status until the answer is known, and that old value is what the combo
// returns to after a No.
void IncubationDlg::onStatusChosen() {
  IncubationRecord& egg = *params_.incubation;
  auto* combo = status_;
  int16_t code = 0;
  ReadIncubationStatusCombo(combo, &code);
  if (code == egg.STATUS) return;
  // True means go ahead. On No the combo is set back here, so the callers only have to leave the
  // record alone.
  const auto ask = [&](TextId text) {
    if (MessageBox(this, Text(text), ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES) return true;
    SelectIncubationStatus(combo, egg.STATUS);
    return false;
  };
  // Stays true when the new status has nothing to discard, and the change then goes through
  // without a question.
  bool changed = true;
  // Stasis allows neither an end date nor methods, so one question covers both. For example, an
  // egg with two methods and no end date is still asked about, and Yes empties the list.
  if (code == kIncubationStasis) {
    if (egg.ENDDATE[0] || !params_.methods.empty()) {
      changed = ask(kTextEndDateWillBeSetToBlankAnd);
      if (changed) {
        egg.ENDDATE[0] = u'\0';
        params_.methods.clear();
        // clear() has just freed the records, so the pointer to the current one and the list rows,
        // which hold addresses too, must go before anything uses them.
        params_.currentMethod = nullptr;
        fillMethods(-1);
      }
    }
  } else if (code == kIncubationUnconfirmed || code == kIncubationFertile) {
    if (egg.ENDDATE[0]) {
      changed = ask(kTextEndDateWillBeSetToBlankIf);
      if (changed) egg.ENDDATE[0] = u'\0';
    }
  }
  if (changed) egg.STATUS = code;
  showDates();
  showEstimate();
  showStatusControls();
}

// The picker gets the present parents and the opening animal as context. Key 0 means nothing was
// picked and leaves the egg unchanged; otherwise labels, names and periods are redrawn, and
// showPeriods() brings the estimate up to date.
void IncubationDlg::pickParent(bool cock, int way) {
  IncubationRecord& egg = *params_.incubation;
  const IncubationPickContext context{egg.AFID_HEN, egg.AFID_COCK, params_.animal, params_.animalGender};
  const RecordId animal = PickIncubationAnimal(this, database_, cock ? kPickEggCock : kPickEggHen, way, context);
  if (animal == 0) return;
  (cock ? egg.AFID_COCK : egg.AFID_HEN) = animal;
  showLabels();
  showParents();
  showPeriods();
}

// Keeps the dates in the order lay date, method starts, end date. With an egg laid on 1 March and
// methods starting on 3 and 10 March, the lay calendar ends at 3 March and the end calendar begins
// at 10 March.
void IncubationDlg::pickDate(bool end, bool calculator) {
  IncubationRecord& egg = *params_.incubation;
  auto& field = end ? egg.ENDDATE : egg.DATE;
  const QString firstStart = params_.methods.empty() ? QString() : Str(params_.methods.front()->DATE);
  const QString lastStart = params_.methods.empty() ? QString() : Str(params_.methods.back()->DATE);
  if (calculator) {
    // The calculator works on a copy, so leaving it without a date keeps the record as it was.
    // What is stored afterwards is the date returned by the check, which need not be the one
    // chosen.
    char16_t chosen[256];
    CopyToField(chosen, field);
    if (!ShowDateCalculatorForDate(this, chosen, 256)) return;
    const DateChainCheck check = end ? CheckEndDate(Str(chosen), lastStart, Str(egg.DATE))
                                     : CheckLayDate(Str(chosen), firstStart, Str(egg.ENDDATE));
    if (!check.message.isEmpty()) MessageBox(this, check.message, ProductTitle(), MB_OK | MB_ICONWARNING);
    CopyToField(field, Utf16Chars(check.date));
  } else {
    char16_t today[16];
    GetTodayStoredDate(today, 16);
    std::u16string earliest, latest;
    if (end) {
      // The end date is bounded below by the start of the last method or, without one, by the lay
      // date, and above by today.
      earliest = (!lastStart.isEmpty() ? lastStart : Str(egg.DATE)).toStdU16String();
      latest = today;
    } else {
      // The lay date is bounded above by the first of these that exists: the start of the first
      // method, the end date, today. It has no lower bound, so `earliest` stays empty and is
      // passed as null.
      latest = (!firstStart.isEmpty() ? firstStart : egg.ENDDATE[0] ? Str(egg.ENDDATE) : Str(today)).toStdU16String();
    }
    if (!ShowCalendarForDate(this, field, 256, nullptr, earliest.empty() ? nullptr : earliest.c_str(), 0,
                             latest.empty() ? nullptr : latest.c_str(), 0))
      return;
  }
  showDates();
  showEstimate();
}

// The blank method joins the vector before its dialog opens, because that dialog works on a row
// number: with two methods present the new one is row 2. If the dialog does not succeed, the list
// is rebuilt from whatever the vector then holds.
void IncubationDlg::addMethod() {
  params_.methods.push_back(std::make_unique<IncubationXrefRecord>());
  const int row = int(params_.methods.size()) - 1;
  fillMethods(row);
  if (!EditIncubationMethod(this, database_, params_, row, true)) fillMethods(int(params_.methods.size()) - 1);
  methods_->records()->refreshAll();
  // Refilled from the record, which already has the user's latest choice of location, so that
  // choice survives.
  FillLocationCombo(this, location_, database_, params_.incubation->LOCATION, 1);
  showStatusControls();
  showEstimate();
}

// A double-click arrives here without passing the Edit button, so the selection is checked again
// instead of relying on the button's state.
void IncubationDlg::editMethod() {
  const int row = selectedMethod();
  if (row < 0) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  EditIncubationMethod(this, database_, params_, row, false);
  methods_->records()->refreshRow(row);
  FillLocationCombo(this, location_, database_, params_.incubation->LOCATION, 1);
  // A changed method can alter its start date, and the first start goes into the estimate.
  showStatusControls();
  showEstimate();
}

void IncubationDlg::removeMethod() {
  const int row = selectedMethod();
  if (row < 0) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (MessageBox(this, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // A stored method's row is deleted when OK saves.
  if (params_.currentMethod == params_.methods[size_t(row)].get()) params_.currentMethod = nullptr;
  // Erasing frees the record, so the current-method pointer had to be cleared before this, and the
  // list is rebuilt right after it without a selection.
  params_.methods.erase(params_.methods.begin() + row);
  fillMethods(-1);
  showStatusControls();
  // If the first method was removed, the next one now gives the start used for the estimate.
  showEstimate();
}

// Collects what the handlers have not stored yet: identification and comment are read only here,
// location and status once more from their combos. Dates, parents and methods are in the block
// already.
void IncubationDlg::accept() {
  IncubationRecord& egg = *params_.incubation;
  // An identification of blanks alone identifies nothing.
  const QString eggId = LeftWhole(eggId_->text(), 255).trimmed();
  // Checked before anything is copied, so a missing identification leaves the record untouched and
  // the dialog open.
  if (eggId.isEmpty()) {
    ShowFieldError(this, eggId_, kFieldPlain, kTextIdentification, kTextErrorMissingInformation);
    return;
  }
  CopyToField(egg.EGGID, Utf16Chars(eggId));
  egg.LOCATION = SelectedLocationKey(location_);
  ReadIncubationStatusCombo(status_, &egg.STATUS);
  // The text is cut to 8192 characters first and trimmed after, so blanks left at the cut
  // disappear too.
  const QString comment = LeftWhole(comment_->toPlainText(), 8192).trimmed();
  CopyToField(egg.COMMENTS, Utf16Chars(comment));
  // After a failed save the dialog stays open with all entries, and OK can be pressed again.
  if (!CheckDbResult(this, SaveIncubation(database_, egg, isNew_, params_.methods))) return;
  done(1);
}

// Ends with a code other than the 1 of accept(), which is how ShowIncubationEditor tells the two
// apart. Escape and closing the window come here too, as QDialog sends both to reject().
void IncubationDlg::reject() { done(2); }

// Works on its own copy, so the caller's `incubation` never changes. `params` is declared before
// the dialog that refers to it and so outlives it.
int ShowIncubationEditor(QWidget* parent, DbHandle database, const IncubationRecord& incubation, RecordId animal,
                         IncubationRecord* saved) {
  IncubationEditParams params;
  *params.incubation = incubation;
  if (animal != 0) {
    auto record = std::make_unique<AnimalRecord>();
    // An animal that can't be read ends the call with 0 before any dialog opens, the same answer
    // as after Cancel.
    if (!ReadRecordInto(database, animal, *record, ReadAnimal)) return 0;
    params.animal = record->AFID_ANI;
    params.animalGender = record->GENDER;
  }
  IncubationDlg dialog(database, params, parent);
  if (RunModal(dialog) != 1) return 0;
  // Reached only after a save, so after Cancel the caller's `saved` keeps its former contents.
  if (saved) *saved = *params.incubation;
  return 1;
}

// Starts from a blank record, which the editor treats as a new egg; the animal then becomes its
// hen or cock in load().
int ShowAddIncubationDialog(QWidget* parent, DbHandle database, RecordId animal) {
  if (animal == 0) return 0;
  const auto incubation = std::make_unique<IncubationRecord>();
  return ShowIncubationEditor(parent, database, *incubation, animal);
}
