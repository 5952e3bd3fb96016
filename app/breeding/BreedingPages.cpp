/*
 * Shows and edits one dam's result in a breeding through four pages: heat dates, the outcome with
 * its dates and offspring, reminder dates, and the gestation estimate. The pages work on
 * params_.currentResult, which may be null, and field edits go straight into that record in
 * memory. A page's fill() turns the record into controls and runs each time the page is shown. On
 * the results page the offspring are held twice, in the record and in the list rows:
 * fillOffspring() copies record to list and rebuildOffspring() copies list to record, so a change
 * on one side must be followed by the matching copy. Creating, linking and editing offspring also
 * reads or changes animals in the database.
 */
#include "breeding/BreedingPages.h"

#include "core/quantities/DecimalAmount.h"
#include "breeding/BreedingCombos.h"
#include "breeding/OffspringLinkRules.h"
#include "breeding/BreedingPickers.h"

#include "animals/AnimalListRows.h"
#include "animals/AnimalEdits.h"
#include "animals/EditAnimalDlg.h"
#include "animals/EditAnimalLaunchers.h"
#include "animals/OffspringDlg.h"

#include "core/breeding/BreedingDates.h"
#include "core/breeding/BreedingVocabulary.h"
#include "core/dates/DateArithmetic.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextNumber.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/breeding/BreedingHistory.h"
#include "db/breeding/BreedingSave.h"
#include "db/events/EventLifeCycle.h"
#include "db/rows/RowAccess.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "ui/editors/DigitsValidator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <tuple>

namespace {

// Any answer other than Yes counts as a refusal, so callers can treat a false result as "stop
// here" without telling the cases apart.
bool Ask(QWidget* window, const QString& question) {
  return MessageBox(window, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Long qualifier words, in the locale's order when the user asked for it.
QString DisplayTime(const char16_t* storedDate, int32_t time) {
  // A time is shown only beside a date, and a stored 0 means that no time was entered. With an
  // empty date and a time of 930 the result is blank, as it is for a filled date with time 0.
  return storedDate[0] && time != 0 ? FormatTime(time) : QString();
}

// The capacity N comes from the type of the destination, so this works for real arrays only. Where
// the destination is a plain pointer, as for the date in pickDate(), CopyText must be called with
// the capacity spelled out.
template <size_t N>
void CopyDate(char16_t (&to)[N], const char16_t* from) {
  CopyText(from, to, int(N), 0);
}

QLabel* Label(DialogLayout* layout, QWidget* parent, int id, TextId text) {
  auto* label = new QLabel(Text(text), parent);
  layout->registerControl(id, label);
  return label;
}

// Indexed by the same 0 to 4 as kHeatLabels and kHeatEdits, and used twice: as the caption of a
// heat's row and as the field name in the message about a missing earlier heat. The order must
// therefore follow HEAT1 to HEAT5.
constexpr TextId kHeatTexts[5] = {kText1stHeat, kText2ndHeat, kText3rdHeat, kText4thHeat, kText5thHeat};

}  // namespace

// plainName matters for column 0 alone, where it returns the bare NAME. Everything else goes
// through FormatAnimalColumn, which wants a whole list row, so the animal is copied into a
// temporary one whose other members keep their defaults.
QString BreedingAnimalText(const ListedAnimal& animal, int column, bool plainName) {
  if (column == 0 && plainName) return animal.NAME;
  auto row = std::make_unique<AnimalListRow>();
  row->animal = animal;
  return FormatAnimalColumn(*row, column);
}

// The animal is taken by value, so completing it changes this copy and not the caller's. That
// keeps the animal inside a BreedingOffspring entry as it was read, while the list row gets the
// completed one for display.
ListedAnimal CompletedListing(DbHandle database, ListedAnimal animal) {
  CompleteAnimalRow(database, animal);
  return animal;
}

// Negative, zero or positive in the usual way, with the sign turned when direction is below zero.
// Example: BornKey 3 against 7 in column 5 gives -1, and 1 when sorting downwards. The plainName
// flag has to match the one used for display, or the order would not follow the texts the user
// sees.
int CompareBreedingAnimals(const ListedAnimal& a, const ListedAnimal& b, int column, int direction, bool plainName) {
  int order = 0;
  if (column == 5 || column == 6) {
    // Born and died columns compare by their keys and not by the formatted text. The keys are
    // compared as unsigned, so a negative one sorts after every positive one: -1 becomes
    // 4294967295.
    const uint32_t ka = uint32_t(column == 5 ? a.BornKey : a.DiedKey);
    const uint32_t kb = uint32_t(column == 5 ? b.BornKey : b.DiedKey);
    order = ka < kb ? -1 : ka > kb ? 1 : 0;
  } else {
    order = CompareListTexts(BreedingAnimalText(a, column, plainName), BreedingAnimalText(b, column, plainName));
  }
  return direction < 0 ? -order : order;
}

// ---- BreedingPage ----

BreedingPage::BreedingPage(BreedingEditParams& params, DbHandle database, QWidget* parent)
    : EditorPage(parent), params_(params), database_(database), layout_(CreateDialogLayout(this)) {
  // A child widget does not paint its own background by default; without this the white Window
  // colour set below would not show.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
}

// Passing null is allowed and stands for no selected dam; each page's fill() has a branch for it.
// The pointer is only kept, not copied, so the entry must stay alive and in place for as long as
// it is the current one.
void BreedingPage::showResult(BreedingResultEntry* row) {
  params_.currentResult = row;
  fill();
}

// Refilling at every showing is what keeps the pages in step. A new type or conception date chosen
// on the results page changes the due date and the gestation estimate, and those pages are not
// told of it in any other way here.
void BreedingPage::pageShown() {
  fill();
  EditorPage::pageShown();
}

// The edit starts as a child of the page. When it is added to a grid that belongs to an inner
// widget, as on the gestation page, Qt moves it under that widget, and so hiding the inner widget
// hides the edit too.
QLineEdit* BreedingPage::readOnlyEdit(int id) {
  auto* edit = new QLineEdit(this);
  edit->setReadOnly(true);
  layout_->registerControl(id, edit, kAnchorFixed);
  return edit;
}

// ---- Heat Cycle ----

BreedingHeatPage::BreedingHeatPage(BreedingEditParams& params, DbHandle database, QWidget* parent)
    : BreedingPage(params, database, parent) {
  setObjectName(QStringLiteral("BreedingHeatPage"));
  auto* outer = new QVBoxLayout(this);
  notice_ = new QLabel(this);
  layout_->registerControl(kNotice, notice_, kAnchorFixed);
  outer->addWidget(notice_);
  // The rows sit in a widget of their own so that fill() can hide and disable them in one step and
  // leave just the notice.
  rows_ = new QWidget(this);
  auto* grid = new QGridLayout(rows_);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int n = 0; n < 5; ++n) {
    grid->addWidget(Label(layout_, rows_, kHeatLabels[n], kHeatTexts[n]), n, 0);
    heatEdits_[n] = new QLineEdit(rows_);
    heatEdits_[n]->setReadOnly(true);
    layout_->registerControl(kHeatEdits[n], heatEdits_[n], kAnchorFixed);
    grid->addWidget(heatEdits_[n], n, 1);
    QToolButton* calendar = AddCalendarButton(layout_, kHeatCalendars[n], kAnchorFixed);
    if (n == 0) firstCalendar_ = calendar;
    grid->addWidget(calendar, n, 2);
    // n is captured by value because the click comes long after the loop has ended; by reference
    // each button would read a dead variable.
    connect(calendar, &QToolButton::clicked, this, [this, n] { pickHeat(n); });
  }
  grid->addWidget(Label(layout_, rows_, 1669, kTextNextHeat), 5, 0);
  nextHeat_ = new QLineEdit(rows_);
  nextHeat_->setReadOnly(true);
  layout_->registerControl(kNextHeat, nextHeat_, kAnchorFixed);
  grid->addWidget(nextHeat_, 5, 1);
  grid->addWidget(Label(layout_, rows_, 1671, kTextFullRange), 6, 0);
  fullRange_ = new QLineEdit(rows_);
  fullRange_->setReadOnly(true);
  layout_->registerControl(kFullRange, fullRange_, kAnchorFixed);
  grid->addWidget(fullRange_, 6, 1);
  grid->setColumnStretch(3, 1);
  outer->addWidget(rows_);
  outer->addStretch(1);
  layout_->ready = true;
}

void BreedingHeatPage::focusFirstField() {
  // When heat does not apply, fill() disables the whole rows_ widget, and its children then report
  // themselves as disabled too, so the focus is not sent to a hidden button.
  if (firstCalendar_->isEnabled()) firstCalendar_->setFocus();
}

void BreedingHeatPage::fill() {
  BreedingResultEntry* row = params_.currentResult;
  // Stays all null without a current result; the loop below reads an entry only when there is a
  // row.
  const char16_t* heats[5] = {};
  if (row) {
    const BreedingXrefRecord& r = row->result;
    const char16_t* stored[5] = {r.HEAT1, r.HEAT2, r.HEAT3, r.HEAT4, r.HEAT5};
    std::copy(std::begin(stored), std::end(stored), heats);
  }
  for (int n = 0; n < 5; ++n) heatEdits_[n]->setText(row ? DisplayDate(heats[n]) : QString());
  showNextHeat();
  // A heat figure on either the breed or the species is enough. With breed 0 and species set the
  // rows are still shown; with both at 0 the notice takes their place.
  const bool applies = row && (row->dam.breed.HEAT != 0 || row->dam.species.HEAT != 0);
  if (!row)
    notice_->setText(Text(kTextNoDamSelected));
  else if (!applies)
    notice_->setText(Text(kTextNotApplicable));
  // The notice text is set only in the two cases where it becomes visible, so an old text may
  // remain in the hidden label.
  notice_->setVisible(!applies);
  rows_->setVisible(applies);
  rows_->setEnabled(applies);
}

// Computes both lines from the record and not from the edits, so a picked heat must be stored
// before this runs. The two NextHeatDate calls differ only in the flag after the cycle: 0 for the
// next heat, 1 for the full range.
void BreedingHeatPage::showNextHeat() {
  nextHeat_->clear();
  fullRange_->clear();
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  const BreedingXrefRecord& r = row->result;
  const char16_t* heats[5] = {r.HEAT1, r.HEAT2, r.HEAT3, r.HEAT4, r.HEAT5};
  const int32_t cycle = DamHeatTriple(row->dam);
  char16_t date[kStoredDateCapacity] = {};
  NextHeatDate(r.TYPE, heats, cycle, 0, date, kStoredDateCapacity);
  nextHeat_->setText(DisplayDate(date));
  NextHeatDate(r.TYPE, heats, cycle, 1, date, kStoredDateCapacity);
  fullRange_->setText(DisplayDate(date));
}

// The array holds pointers into the record itself, so storing through heats[n] edits the result
// directly. There is no separate step that copies the edits back.
void BreedingHeatPage::pickHeat(int n) {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  BreedingXrefRecord& r = row->result;
  char16_t* heats[5] = {r.HEAT1, r.HEAT2, r.HEAT3, r.HEAT4, r.HEAT5};
  // Heats must be entered in order. Picking the third one (n = 2) while HEAT2 is empty is refused,
  // and the message names the second heat as the missing field.
  if (n > 0 && heats[n - 1][0] == 0) {
    ShowFieldError(this, heatEdits_[n - 1], kFieldPlain, kHeatTexts[n - 1], kTextErrorMissingInformation);
    return;
  }
  // Between the previous heat and the next one (or today).
  char16_t today[kStoredDateCapacity] = {};
  GetTodayStoredDate(today, kStoredDateCapacity);
  const char16_t* earliest = n > 0 ? heats[n - 1] : nullptr;
  // The test n < 4 comes first so that the fifth heat never looks at heats[5]. Example: for n = 1
  // the range runs from HEAT1 to HEAT3 if that is filled, and otherwise to today.
  const char16_t* latest = n < 4 && heats[n + 1][0] ? heats[n + 1] : today;
  char16_t picked[kStoredDateCapacity] = {};
  // The calendar works on a copy, so a cancelled dialog leaves the stored heat alone. Copying a
  // fixed number of characters both ways relies on each HEAT field holding at least
  // kStoredDateCapacity of them.
  std::copy_n(heats[n], kStoredDateCapacity, picked);
  if (ShowCalendarForDate(this, picked, kStoredDateCapacity, nullptr, earliest, 0, latest, 0)) {
    std::copy_n(picked, kStoredDateCapacity, heats[n]);
    heatEdits_[n]->setText(DisplayDate(heats[n]));
  }
  showNextHeat();
}

// ---- Results ----

BreedingResultsPage::BreedingResultsPage(BreedingEditParams& params, DbHandle database, QWidget* parent)
    : BreedingPage(params, database, parent) {
  setObjectName(QStringLiteral("BreedingResultsPage"));
  auto* grid = new QGridLayout(this);
  type_ = new QComboBox(this);
  layout_->registerControl(kType, type_, kAnchorFixed);
  FillBreedingResultTypeCombo(type_, -1);
  grid->addWidget(Label(layout_, this, 1391, kTextType), 0, 0);
  grid->addWidget(type_, 0, 1, 1, 4);

  // Builds one line of date, time, calendar and calculator. The controls are not kept here but
  // found again by their ids in bindControls(). Both buttons end in pickDate(); the delivery flag,
  // captured by value, tells which of the two dates is meant.
  const auto dateRow = [&](int row, int labelId, TextId text, int dateId, int timeId,
                           int calendarId, int calculatorId, bool delivery) {
    grid->addWidget(Label(layout_, this, labelId, text), row, 0);
    grid->addWidget(readOnlyEdit(dateId), row, 1);
    grid->addWidget(readOnlyEdit(timeId), row, 2);
    const auto [calendar, calculator] = AddDateButtons(layout_, calendarId, calculatorId, kAnchorFixed);
    grid->addWidget(calendar, row, 3);
    grid->addWidget(calculator, row, 4);
    connect(calendar, &QToolButton::clicked, this, [this, delivery] { pickDate(delivery, false); });
    connect(calculator, &QToolButton::clicked, this, [this, delivery] { pickDate(delivery, true); });
  };
  dateRow(1, kConceptionLabel, kTextConception, kConception, kConceptionTime, kConceptionCalendar,
          kConceptionCalculator, false);
  dateRow(2, kDeliveryLabel, kTextDelivered, kDelivery, kDeliveryTime, kDeliveryCalendar, kDeliveryCalculator,
          true);

  grid->addWidget(Label(layout_, this, kLocationLabel, kTextLocation), 3, 0);
  location_ = new QComboBox(this);
  layout_->registerControl(kLocation, location_, kAnchorGrowWidth);
  grid->addWidget(location_, 3, 1, 1, 3);
  QToolButton* newLocation = layout_->addBitmapButton(kNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorFixed);
  layout_->setTip(kNewLocation, kTextCreateNewItemInList, kTextNew);
  grid->addWidget(newLocation, 3, 4);

  offspring_ = new RecordListView(this);
  layout_->registerControl(kOffspring, offspring_, kAnchorGrow);
  PrepareListView(offspring_, 1040, 2);
  // The list hands its records over as untyped pointers. The casts here and in the sort function
  // hold because this page inserts nothing but OffspringListRow into the list.
  offspring_->records()->setTextFunction([](const void* record, int column) {
    return BreedingAnimalText(static_cast<const OffspringListRow*>(record)->listed, column, false);
  });
  // Column and direction are read from layout_->sort at each comparison, not captured once, so the
  // comparison follows whatever sort is current. The plain name flag is false here as in the text
  // function, which keeps order and display consistent.
  offspring_->setSorting(1, [this](const void* first, const void* second) {
    return CompareBreedingAnimals(static_cast<const OffspringListRow*>(first)->listed,
                                  static_cast<const OffspringListRow*>(second)->listed, layout_->sort.column,
                                  layout_->sort.direction, false);
  });
  offspring_->watchColumnChanges(1040);
  offspring_->setMinimumHeight(80);
  grid->addWidget(offspring_, 4, 0, 1, 4);
  auto* offspringButtons = new QVBoxLayout;
  const auto button = [&](int id, int bitmap, int pressed, TextId tip, TextId title, void (BreedingResultsPage::*action)()) {
    QToolButton* b = layout_->addBitmapButton(id, bitmap, pressed, kAnchorFixed);
    layout_->setTip(id, tip, title);
    offspringButtons->addWidget(b);
    connect(b, &QToolButton::clicked, this, action);
  };
  button(kNewOffspring, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList, kTextNew,
         &BreedingResultsPage::onNewOffspring);
  button(kLinkOffspring, 332, 333, kTextListOfItems, kTextList,
         &BreedingResultsPage::onLinkOffspring);
  button(kEditOffspring, kBitmapEdit, kBitmapEditPressed, kTextEditItemInList, kTextEdit,
         &BreedingResultsPage::onEditOffspring);
  button(kRemoveOffspring, kBitmapDelete, kBitmapDeletePressed, kTextRemoveItemFromList, kTextRemove,
         &BreedingResultsPage::onRemoveOffspring);
  offspringButtons->addStretch(1);
  grid->addLayout(offspringButtons, 4, 4);

  auto* stillbornLabel = new QLabel(QStringLiteral("Stillborn"), this);
  layout_->registerControl(kStillbornLabel, stillbornLabel);
  grid->addWidget(stillbornLabel, 5, 0);
  stillborn_ = new QLineEdit(this);
  // Two digits at most, so the value lies between 0 and 99 and the narrowing to int16_t further
  // down cannot overflow.
  stillborn_->setMaxLength(2);
  stillborn_->setValidator(NewDigitsValidator(stillborn_, 2));
  layout_->registerControl(kStillborn, stillborn_, kAnchorFixed);
  grid->addWidget(stillborn_, 5, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(4, 1);

  // activated is sent when the user chooses an entry, not when code sets the index. That lets
  // fill() and the rollback in onTypeChosen() select a type without starting the handler again.
  connect(type_, &QComboBox::activated, this, &BreedingResultsPage::onTypeChosen);
  connect(location_, &QComboBox::activated, this, &BreedingResultsPage::onLocationChosen);
  connect(newLocation, &QToolButton::clicked, this, &BreedingResultsPage::onNewLocation);
  // The edit and remove buttons depend on a selected row, so each change of selection works out
  // the visible fields anew.
  connect(offspring_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showFields(); });
  // textEdited comes from typing alone, so the setText in fill() does not write back into the
  // record.
  connect(stillborn_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (params_.currentResult) params_.currentResult->result.STILLBORN = int16_t(DigitsFieldNumber(text));
  });
  // Has to follow the building of every row and button, since it looks them up by id, and has to
  // precede any showFields(), which uses the arrays it fills.
  bindControls();
  layout_->ready = true;
}

// The controls made by the row builders above; a registry that does not hold them as
// these types is a programming fault, caught here rather than at first use.
void BreedingResultsPage::bindControls() {
  conception_ = layout_->requireControl<QLineEdit>(kConception);
  conceptionTime_ = layout_->requireControl<QLineEdit>(kConceptionTime);
  deliveryLabel_ = layout_->requireControl<QLabel>(kDeliveryLabel);
  delivery_ = layout_->requireControl<QLineEdit>(kDelivery);
  deliveryTime_ = layout_->requireControl<QLineEdit>(kDeliveryTime);
  // Writes the widgets one after another in the order of the ids, without knowing the size of the
  // target. Each member array must have exactly as many places as its list has ids, at present 5,
  // 8, 5 and 2, because showFields() walks the arrays from end to end. Adding an id here means
  // enlarging the array too.
  const auto bind = [this](std::initializer_list<int> ids, QWidget** widgets) {
    for (int id : ids) *widgets++ = layout_->requireControl<QWidget>(id);
  };
  bind({kConceptionLabel, kConception, kConceptionTime, kConceptionCalendar, kConceptionCalculator},
       conceptionFields_);
  bind({kDeliveryLabel, kDelivery, kDeliveryTime, kDeliveryCalendar, kDeliveryCalculator, kLocationLabel, kLocation,
        kNewLocation},
       deliveryFields_);
  bind({kOffspring, kStillbornLabel, kStillborn, kNewOffspring, kLinkOffspring}, offspringFields_);
  bind({kEditOffspring, kRemoveOffspring}, offspringRowButtons_);
}

void BreedingResultsPage::focusFirstField() { type_->setFocus(); }

void BreedingResultsPage::fill() {
  BreedingResultEntry* row = params_.currentResult;
  // Uses the outer row to decide between text and blank, so in the branch without a result the
  // empty date and the 0 passed in are mere placeholders.
  const auto show = [&](QLineEdit* dateEdit, QLineEdit* timeEdit, const char16_t* date, int32_t time) {
    dateEdit->setText(row ? DisplayDate(date) : QString());
    timeEdit->setText(row ? DisplayTime(date, time) : QString());
  };
  if (row) {
    BreedingXrefRecord& r = row->result;
    // A stored type that the combo does not offer leaves it without a selection, instead of
    // keeping the type of the dam shown before.
    if (SelectVocabularyCode(type_, r.TYPE) < 0) type_->setCurrentIndex(-1);
    show(conception_, conceptionTime_, r.CONCPTNDATE, r.CONCPTNTIME);
    show(delivery_, deliveryTime_, r.DLVDATE, r.DLVTIME);
    location_->clear();
    FillLocationCombo(this, location_, database_, r.LOCATION, GetLocationTracking() ? 0 : 1);
    stillborn_->setText(DigitsFieldText(uint16_t(r.STILLBORN)));
    // The same date field serves three outcomes, so its caption follows the type: miscarried,
    // aborted, or delivered for everything else.
    deliveryLabel_->setText(r.TYPE == kResultMiscarried ? Text(kTextMiscarried)
                  : r.TYPE == kResultAborted  ? Text(kTextAborted)
                                              : Text(kTextDelivered));
  } else {
    type_->setCurrentIndex(-1);
    show(conception_, conceptionTime_, u"", 0);
    show(delivery_, deliveryTime_, u"", 0);
    stillborn_->clear();
  }
  // The list is refilled before showFields() runs, because the latter asks which row is selected
  // and would otherwise judge by the former dam's rows.
  fillOffspring();
  showFields();
}

// Each list row carries two things: the entry, which is what rebuildOffspring() copies back to the
// record, and a completed listing that serves display and sorting. Only the entry must be edited
// to change what is kept.
void BreedingResultsPage::fillOffspring() {
  offspring_->records()->clear();
  if (!params_.currentResult) return;
  for (const BreedingOffspring& entry : params_.currentResult->offspring)
    InsertListItem(offspring_, INT_MAX, OffspringListRow{entry, CompletedListing(database_, entry.animal)});
}

// Decides from the type which groups of controls apply, with -1 standing for no selected dam. A
// group that does not apply is both hidden and disabled. The edit and remove buttons also need a
// selected row.
void BreedingResultsPage::showFields() {
  BreedingResultEntry* row = params_.currentResult;
  const int type = row ? row->result.TYPE : -1;
  const auto set = [](std::span<QWidget* const> widgets, bool on) {
    for (QWidget* widget : widgets) {
      widget->setVisible(on);
      widget->setEnabled(on);
    }
  };
  type_->setEnabled(row != nullptr);
  set(conceptionFields_, ResultKeepsConception(type));
  set(deliveryFields_, ResultKeepsDelivery(type));
  set(offspringFields_, ResultKeepsOffspring(type));
  set(offspringRowButtons_, ResultKeepsOffspring(type) && GetSelectedListItem(offspring_) >= 0);
}

void BreedingResultsPage::onTypeChosen() {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  int16_t code = 0;
  // No valid selection, or the type that is already stored, ends here, so choosing the same entry
  // again neither asks a question nor clears anything.
  if (GetBreedingResultTypeSel(type_, &code) < 0 || code == row->result.TYPE) return;
  BreedingXrefRecord& r = row->result;
  // Must be worked out while r.TYPE still holds the former type, since the answer depends on the
  // pair of old and new. The new code is stored only after the clearing.
  const ResultTypeChange clears = ResultTypeChangeClears(r.TYPE, code);
  // The user is asked only if something entered would really be lost. A location alone is enough:
  // with no delivery date or time but LOCATION 12, a change that clears the delivery still asks.
  // If the affected groups are empty, the change goes through silently.
  const bool recorded = (clears.conception && (r.CONCPTNDATE[0] || r.CONCPTNTIME)) ||
                        (clears.delivery && (r.DLVDATE[0] || r.DLVTIME || r.LOCATION)) ||
                        (clears.offspring && (!row->offspring.empty() || r.STILLBORN));
  if (recorded &&
      MessageBox(this,
                 Text(kTextChangingToThisValueWillCause),
                 ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    // The combo already shows the new choice at this point, so a refusal has to select the stored
    // type again or the display and the record would differ.
    SelectVocabularyCode(type_, r.TYPE);
    return;
  }
  if (clears.conception) {
    r.CONCPTNDATE[0] = 0;
    r.CONCPTNTIME = 0;
  }
  if (clears.delivery) {
    r.DLVDATE[0] = 0;
    r.DLVTIME = 0;
    r.LOCATION = 0;
  }
  if (clears.offspring) {
    // Empties the record's entries only; the list rows go when fill() runs at the end. In between,
    // rebuildOffspring() must not be called, as it would bring the entries back from the list.
    row->offspring.clear();
    r.STILLBORN = 0;
  }
  r.TYPE = code;
  // The delivery date was kept from the former type: the gestation is cut, and said so.
  if (!StoreElapsedGestation(*params_.breeding, r))
    MessageBox(this, ElapsedGestationTooLongText(), ProductTitle(), MB_OK | MB_ICONWARNING);
  fill();
}

void BreedingResultsPage::pickDate(bool delivery, bool calculator) {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  BreedingXrefRecord& r = row->result;
  const BreedingRecord& b = *params_.breeding;
  // Both pointers lead into the record, so the dialogs below write the new date and time directly
  // into it. That is why the former values are saved first: they are needed if the new date turns
  // out to be unacceptable.
  char16_t* date = delivery ? r.DLVDATE : r.CONCPTNDATE;
  int32_t* time = delivery ? &r.DLVTIME : &r.CONCPTNTIME;
  char16_t formerDate[kStoredDateCapacity] = {};
  CopyDate(formerDate, date);
  const int32_t formerTime = *time;
  int ok = 0;
  if (calculator) {
    ok = ShowDateCalculatorForDate(this, date, kStoredDateCapacity);
    // The calculator yields a date without a time, so the time belonging to the former date is
    // dropped.
    if (ok) *time = 0;
  } else if (delivery) {
    // The earliest delivery is the first known of conception, removal and breeding date. Example:
    // with no conception, a removal on the 12th and a breeding on the 10th, the limit is the 12th.
    // The time below is chosen by the same tests, so that it belongs to the chosen date.
    const bool conceived = r.CONCPTNDATE[0] != 0;
    const char16_t* earliest = conceived ? r.CONCPTNDATE : b.RMVDATE[0] ? b.RMVDATE : b.DATE;
    const int32_t earliestTime = conceived ? r.CONCPTNTIME : b.RMVDATE[0] ? b.RMVTIME : b.TIME;
    ok = ShowCalendarForDate(this, date, kStoredDateCapacity, time, earliest[0] ? earliest : nullptr, earliestTime);
  } else {
    // A conception lies between the breeding date and the removal date; if there is no removal,
    // the delivery date is the upper limit, and with neither there is none.
    const char16_t* latest = b.RMVDATE[0] ? b.RMVDATE : r.DLVDATE[0] ? r.DLVDATE : nullptr;
    const int32_t latestTime = b.RMVDATE[0] ? b.RMVTIME : r.DLVTIME;
    ok = ShowCalendarForDate(this, date, kStoredDateCapacity, time, b.DATE[0] ? b.DATE : nullptr, b.TIME, latest,
                             latestTime);
  }
  if (!ok) return;
  // The record holds the new date by now. On a refusal the date and the time are put back first
  // and the gestation is then stored a second time, so that it is derived from the restored dates;
  // the order of these steps matters.
  if (!StoreElapsedGestation(b, r)) {
    // A gestation longer than its column holds: a date with the wrong year, refused.
    CopyText(formerDate, date, kStoredDateCapacity, 0);
    *time = formerTime;
    (void)StoreElapsedGestation(b, r);
    MessageBox(this, ElapsedGestationTooLongText(), ProductTitle(), MB_OK | MB_ICONWARNING);
    fill();
    return;
  }
  // The offspring's born events follow the delivery date.
  if (delivery)
    for (BreedingOffspring& entry : row->offspring) CopyDate(entry.bornEvent.DATE, r.DLVDATE);
  // The record's entries were changed above, and fill() rebuilds the list rows from them. If the
  // list were left as it was, the next rebuildOffspring() would bring the former born dates back.
  fill();
}

void BreedingResultsPage::onLocationChosen() {
  if (params_.currentResult) setLocation(SelectedLocationKey(location_));
}

void BreedingResultsPage::onNewLocation() {
  if (!params_.currentResult) return;
  const RecordId added = LocationListAdd(this, database_, nullptr, 0);
  if (added == 0) return;
  // The record takes the new location first; the combo is then emptied and filled again, because
  // its present entries were read before the location was created.
  setLocation(added);
  location_->clear();
  FillLocationCombo(this, location_, database_, added, GetLocationTracking() ? 0 : 1);
}

// Needs a current result; both callers test for one before they get here.
void BreedingResultsPage::setLocation(RecordId location) {
  params_.currentResult->result.LOCATION = location;
  // The list rows are what the offspring are rebuilt from, so they take the location too.
  for (int i = 0; i < offspring_->records()->count(); ++i)
    if (auto* listed = offspring_->records()->recordAt<OffspringListRow>(i)) listed->entry.bornEvent.AFID_LOC = location;
  rebuildOffspring();
}

void BreedingResultsPage::onRemoveOffspring() {
  BreedingResultEntry* row = params_.currentResult;
  const int selected = GetSelectedListItem(offspring_);
  if (!row || selected < 0) return;
  if (MessageBox(this, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Only the list row is taken out, and rebuilding then drops the entry from the record. The
  // animal is not deleted by this method.
  offspring_->records()->removeRecordAt(selected);
  rebuildOffspring();
  // The removed row was the selected one, so the edit and remove buttons have to be judged again.
  showFields();
}

// ---- Reminders ----

BreedingRemindersPage::BreedingRemindersPage(BreedingEditParams& params, DbHandle database, QWidget* parent)
    : BreedingPage(params, database, parent) {
  setObjectName(QStringLiteral("BreedingRemindersPage"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(layout_, this, kDueDateLabel, kTextDueDate), 0, 0);
  dueDate_ = readOnlyEdit(kDueDate);
  grid->addWidget(dueDate_, 0, 1);
  for (int n = 0; n < 5; ++n) {
    // The numbered caption is a placeholder; for each reminder the species defines, fill()
    // replaces it with the species' own label.
    reminderLabels_[n] = new QLabel(QStringLiteral("Reminder %1").arg(n + 1), this);
    layout_->registerControl(kLabels[n], reminderLabels_[n], kAnchorFixed);
    grid->addWidget(reminderLabels_[n], n + 1, 0);
    reminderEdits_[n] = readOnlyEdit(kEdits[n]);
    grid->addWidget(reminderEdits_[n], n + 1, 1);
  }
  fullRange_ = new QCheckBox(Text(kTextShowFullDateRangeUsingAvailable), this);
  layout_->registerControl(kFullRange, fullRange_, kAnchorFixed);
  grid->addWidget(fullRange_, 6, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(7, 1);
  // The check box is not stored in the record. It only changes how the dates are worked out, so a
  // click simply fills the page again.
  connect(fullRange_, &QCheckBox::clicked, this, [this] { fill(); });
  layout_->ready = true;
}

void BreedingRemindersPage::focusFirstField() { dueDate_->setFocus(); }

void BreedingRemindersPage::fill() {
  BreedingResultEntry* row = params_.currentResult;
  const BreedingRecord* breeding = params_.breeding;
  QLineEdit* due = dueDate_;
  due->clear();
  const SpecieRecord* species = row ? &row->dam.species : nullptr;
  // These pointers lead into the dam's species record and are valid only while the current row is;
  // they are used within this call and not kept.
  const char16_t* labels[5] = {};
  int16_t speciesDays[5] = {};
  int16_t breedDays[5] = {};
  if (species) {
    const char16_t* l[5] = {species->BRDREM1L, species->BRDREM2L, species->BRDREM3L, species->BRDREM4L,
                            species->BRDREM5L};
    const int16_t s[5] = {species->BRDREM1D, species->BRDREM2D, species->BRDREM3D, species->BRDREM4D,
                          species->BRDREM5D};
    const BreedRecord& b = row->dam.breed;
    const int16_t d[5] = {b.BRDREM1D, b.BRDREM2D, b.BRDREM3D, b.BRDREM4D, b.BRDREM5D};
    std::copy(l, l + 5, labels);
    std::copy(s, s + 5, speciesDays);
    std::copy(d, d + 5, breedDays);
  }
  const int full = fullRange_->isChecked() ? 1 : 0;
  const int type = row ? row->result.TYPE : -1;
  const int32_t gestation = row ? DamGestationTriple(row->dam) : 0;
  char16_t date[kStoredDateCapacity] = {};
  // Only a confirmed pregnancy has a computed due date. Types that keep a delivery show the
  // recorded delivery date in the same field, and the rest leave it blank.
  if (row && breeding && type == kResultConfirmed) {
    DueDateFromGestation(breeding->DATE, breeding->RMVDATE, row->result.CONCPTNDATE, gestation, full, date,
                         kStoredDateCapacity);
    due->setText(DisplayDate(date));
  } else if (row && breeding && ResultKeepsDelivery(type)) {
    due->setText(DisplayDate(row->result.DLVDATE));
  }
  for (int n = 0; n < 5; ++n) {
    QLabel* label = reminderLabels_[n];
    QLineEdit* edit = reminderEdits_[n];
    // The species alone decides whether a reminder exists. A number of days on the breed has no
    // effect if the species has 0 for that reminder.
    const bool shown = row && speciesDays[n] != 0;
    label->setVisible(shown);
    edit->setVisible(shown);
    edit->clear();
    if (!shown) continue;
    label->setText(Str(labels[n]));
    // The breed's days take precedence, with 0 meaning that the breed sets none. Species 14 and
    // breed 0 give 14; species 14 and breed 10 give 10.
    const int16_t lead = breedDays[n] != 0 ? breedDays[n] : speciesDays[n];
    if (!breeding) continue;
    if (type == kResultConfirmed) {
      // -1 marks a reminder as not applicable. Since the breed takes precedence, a breed with -1
      // switches off a reminder that its species defines.
      if (lead == -1) {
        edit->setText(Text(kTextNA));
      } else {
        DueDateLessDays(breeding->DATE, breeding->RMVDATE, row->result.CONCPTNDATE, gestation, lead, full, date,
                        kStoredDateCapacity);
        edit->setText(DisplayDate(date));
      }
    } else if (ResultKeepsDelivery(type)) {
      // Once there is a delivery to record, a reminder ahead of it has no meaning. For types that
      // are neither confirmed nor keep a delivery, the field stays empty from the clear() above.
      edit->setText(Text(kTextNA));
    }
  }
}

// ---- Gestation ----

namespace {

// The gestation source of a result's FLAGS (low four bits): species 0, breed 4, the
// animal 8, the dam's history 1, with this sire 2; breed wins over animal over history.
int GestationSourceOf(int32_t flags) {
  // The order of the tests is the precedence when several bits are set: flags 6 (4 and 2) give the
  // breed, flags 3 (1 and 2) the dam's history. Flags 16 have none of the low four bits and give
  // 0, the species.
  if (flags & 4) return 4;
  if (flags & 8) return 8;
  if (flags & 1) return 1;
  if (flags & 2) return 2;
  return 0;
}

}  // namespace

BreedingGestationPage::BreedingGestationPage(BreedingEditParams& params, DbHandle database, QWidget* parent)
    : BreedingPage(params, database, parent) {
  setObjectName(QStringLiteral("BreedingGestationPage"));
  auto* outer = new QVBoxLayout(this);
  table_ = new QWidget(this);
  auto* grid = new QGridLayout(table_);
  grid->setContentsMargins(0, 0, 0, 0);
  conceptionLabel_ = Label(layout_, table_, 1301, kTextConception);
  grid->addWidget(conceptionLabel_, 0, 0);
  conception_ = readOnlyEdit(kConception);
  grid->addWidget(conception_, 0, 1, 1, 4);
  deliveryLabel_ = Label(layout_, table_, kDeliveryLabel, kTextDelivered);
  grid->addWidget(deliveryLabel_, 1, 0);
  delivery_ = readOnlyEdit(kDelivery);
  grid->addWidget(delivery_, 1, 1, 1, 4);
  auto* countHeader = new QLabel(QStringLiteral("#"), table_);
  layout_->registerControl(1446, countHeader);
  grid->addWidget(countHeader, 2, 1);
  grid->addWidget(Label(layout_, table_, 1426, kTextMin), 2, 2);
  grid->addWidget(Label(layout_, table_, 1428, kTextAvg), 2, 3);
  grid->addWidget(Label(layout_, table_, 1430, kTextMax), 2, 4);
  sources_ = new QButtonGroup(this);
  const QString damSire = Text(kTextDam) + QStringLiteral(" / ") + Text(kTextSire);
  struct SourceRow {
    int radio, source;
    QString text;
    int count;  // 0: the row has no count
    const int* edits;
  };
  // The position in this table is the index into sourceDays_, which fill() and shownDays() rely
  // on: species 0, breed 1, animal 2, dam 3, dam with sire 4. The second value is the source
  // number kept in FLAGS. Moving a row means changing both methods as well.
  const SourceRow rows[] = {{kSpecie, 0, Text(kTextSpecie), 0, kSpecieDays},
                            {kBreed, 4, Text(kTextBreed), 0, kBreedDays},
                            {kAnimal, 8, Text(kTextAnimal), 0, kAnimalDays},
                            {kDamHistory, 1, Text(kTextDam), 1450, kDamHistoryDays},
                            {kDamSireHistory, 2, damSire, 1451, kDamSireHistoryDays}};
  // Moves on only for rows that have a count, so historyCounts_[0] belongs to the dam's history
  // and [1] to the history with this sire. fill() pairs them with its two histories in that order.
  QLineEdit** nextCount = historyCounts_;
  for (int index = 0; index < 5; ++index) {
    const SourceRow& row = rows[index];
    const int line = 3 + index;
    auto* radio = new QRadioButton(row.text, table_);
    layout_->registerControl(row.radio, radio, kAnchorFixed);
    // The source number doubles as the button's id in the group. A click therefore delivers the
    // value to store in FLAGS, and a stored source finds its button directly.
    sources_->addButton(radio, row.source);
    grid->addWidget(radio, line, 0);
    if (row.count != 0) {
      auto* count = readOnlyEdit(row.count);
      count->setMaximumWidth(60);
      grid->addWidget(count, line, 1);
      *nextCount++ = count;
    }
    for (int i = 0; i < 3; ++i) {
      auto* edit = readOnlyEdit(row.edits[i]);
      edit->setMaximumWidth(60);
      grid->addWidget(edit, line, i + 2);
      sourceDays_[index][i] = edit;
    }
  }
  outer->addWidget(table_);
  auto* bands = new QHBoxLayout;
  for (int i = 0; i < 5; ++i) {
    bands_[i] = new QLabel(this);
    bands_[i]->setAlignment(Qt::AlignCenter);
    layout_->registerControl(kBands[i], bands_[i], kAnchorFixed);
    bands->addWidget(bands_[i], 1);
  }
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  layout_->registerControl(kProgress, progress_, kAnchorGrowWidth);
  outer->addWidget(progress_);
  outer->addLayout(bands);
  estimate_ = new QLabel(this);
  estimate_->setWordWrap(true);
  // Room for the longest estimate from the start, so that a wrapped text never squeezes
  // the table above it.
  estimate_->setMinimumHeight(estimate_->fontMetrics().lineSpacing() * 3);
  layout_->registerControl(kEstimate, estimate_, kAnchorGrow);
  outer->addWidget(estimate_);
  recalculate_ = new QPushButton(Text(kTextRecalculate), this);
  layout_->registerControl(kRecalculate, recalculate_, kAnchorFixed);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(recalculate_);
  outer->addLayout(buttons);
  outer->addStretch(1);
  // idClicked reports clicks by the user; the setChecked in fill() does not send it, so showing a
  // stored source does not write FLAGS.
  connect(sources_, &QButtonGroup::idClicked, this, &BreedingGestationPage::onSourceChosen);
  // Filling again reads the dam's history from the database once more, besides working out the
  // estimate.
  connect(recalculate_, &QPushButton::clicked, this, [this] { fill(); });
  layout_->ready = true;
}

void BreedingGestationPage::focusFirstField() { recalculate_->setFocus(); }

void BreedingGestationPage::fill() {
  BreedingResultEntry* row = params_.currentResult;
  // The breeding is required as well as the row, because the history query and the estimate both
  // dereference it.
  const bool shown = row != nullptr && params_.breeding != nullptr;
  table_->setVisible(shown);
  progress_->setVisible(shown);
  recalculate_->setVisible(shown);
  for (QLabel* band : bands_) band->setVisible(shown);
  if (!shown) {
    // With everything else hidden, the estimate label serves as the page's notice.
    estimate_->setText(Text(kTextNoDamSelected));
    return;
  }
  const BreedingXrefRecord& r = row->result;
  conception_->setText(DisplayDate(r.CONCPTNDATE));
  delivery_->setText(DisplayDate(r.DLVDATE));
  deliveryLabel_->setText(r.TYPE == kResultMiscarried ? Text(kTextMiscarried)
                : r.TYPE == kResultAborted  ? Text(kTextAborted)
                                            : Text(kTextDelivered));
  // The dates the result's type keeps; an unknown type leaves them as they are.
  if (r.TYPE >= 0 && r.TYPE <= 5) {
    const bool conception = ResultKeepsConception(r.TYPE), delivery = ResultKeepsDelivery(r.TYPE);
    for (auto [widget, on] : {std::pair<QWidget*, bool>{conceptionLabel_, conception}, {conception_, conception},
                              {deliveryLabel_, delivery}, {delivery_, delivery}}) {
      widget->setVisible(on);
      widget->setEnabled(on);
    }
  }
  // Writes the numbers into the edits from left to right as minimum, average and maximum. The list
  // must not hold more than the three values the array has room for.
  const auto show = [&](QLineEdit* const (&edits)[3], std::initializer_list<int> numbers) {
    QLineEdit* const* edit = edits;
    for (int number : numbers) (*edit++)->setText(DigitsFieldText(number));
  };
  // Species, breed and animal each store their three day counts packed into one 32-bit number,
  // which is taken apart here.
  const auto triple = [&](QLineEdit* const (&edits)[3], int32_t packed) {
    const GestationTriple days = GestationTriple::Unpack(packed);
    show(edits, {days.minimum, days.average, days.maximum});
  };
  triple(sourceDays_[0], row->dam.species.GESTATION);
  triple(sourceDays_[1], row->dam.breed.GESTATION);
  triple(sourceDays_[2], row->dam.dam.GESTATION);
  // The history is read from the stored results each time (the current result with its
  // gestation as edited here). A failed read keeps what the history rows showed and
  // counts them as nothing.
  DamGestationHistory history;
  // The record passed in is the one being edited, which may differ from its stored state; the dam
  // and the sire select whose results are counted.
  const bool loaded = LoadDamGestationHistory(database_, &r, r.AFID_ANI, params_.breeding->AFID_SIRE, &history);
  if (!loaded) {
    ReportDbError(this, database_, u"ACFMBreeding", __LINE__);
  } else {
    const GestationHistory* histories[2] = {&history.all, &history.withSire};
    for (int i = 0; i < 2; ++i) {
      const GestationHistory& h = *histories[i];
      historyCounts_[i]->setText(DigitsFieldText(h.count));
      show(sourceDays_[3 + i], {h.lowest, h.mean, h.highest});
    }
  }
  int source = GestationSourceOf(r.FLAGS);
  if (!sources_->button(source)) source = 0;
  sources_->button(source)->setChecked(true);
  // For the two history sources the figures come from the history just read and not from the
  // edits, since after a failed read those may still show earlier numbers. A failed read thus
  // leaves the history at its initial values for the estimate.
  const GestationHistory& chosen = source == 1 ? history.all : history.withSire;
  showEstimate(source == 1 || source == 2 ? GestationTriple{chosen.lowest, chosen.mean, chosen.highest}
                                          : shownDays(source));
}

// Turns a source number into its table row, for example 8 into row 2, with species as the
// fallback, and reads the days back from the edits. The estimate so uses the very numbers the user
// sees.
GestationTriple BreedingGestationPage::shownDays(int source) const {
  const int index = source == 4 ? 1 : source == 8 ? 2 : source == 1 ? 3 : source == 2 ? 4 : 0;
  const auto day = [&](int i) { return static_cast<int>(DigitsFieldNumber(sourceDays_[index][i]->text())); };
  return GestationTriple{day(0), day(1), day(2)};
}

void BreedingGestationPage::onSourceChosen(int source) {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  // Replaces the low four bits and leaves the higher ones alone. FLAGS 0x24 with source 8 becomes
  // 0x28; with source 0, the species, it becomes 0x20.
  row->result.FLAGS = (row->result.FLAGS & ~0xF) | source;
  showEstimate(shownDays(source));
}

// Needs both a current result and a breeding, as neither is tested here. The text is set even when
// the estimate is not valid, while the bar and the bands are then hidden.
void BreedingGestationPage::showEstimate(const GestationTriple& days) {
  BreedingResultEntry* row = params_.currentResult;
  const GestationEstimate estimate = EstimateGestation(*params_.breeding, row->result, uint16_t(days.minimum),
                                                       uint16_t(days.average), uint16_t(days.maximum));
  for (int i = 0; i < 5; ++i) bands_[i]->setText(estimate.bands[i]);
  estimate_->setText(estimate.text);
  progress_->setValue(estimate.valid ? estimate.progress : 0);
  // Yellow up to 45, green to 84, red after.
  const int at = estimate.valid ? estimate.progress : 0;
  const QColor colour = at <= 45 ? QColor(255, 255, 0) : at <= 84 ? QColor(0, 255, 0) : QColor(255, 0, 0);
  QPalette palette = progress_->palette();
  // The bar's filled part is coloured through the Highlight role, in a copy of its own palette, so
  // the other colours stay as they are.
  palette.setColor(QPalette::Highlight, colour);
  progress_->setPalette(palette);
  // This has the last word on visibility: fill() first shows the bar and bands, and an invalid
  // estimate then hides them again, so showEstimate() must come after that.
  for (QLabel* band : bands_) band->setVisible(estimate.valid);
  progress_->setVisible(estimate.valid);
}

// ---- The Results page's offspring ----

RecordId BreedingResultsPage::offspringSpecies() {
  const BreedingRecord& b = *params_.breeding;
  // The species of a new or linked offspring is chosen from those of both parents, so there has to
  // be a sire. 0 tells the callers to stop, whether the sire is missing, cannot be read, or no
  // species was picked.
  if (b.AFID_SIRE == 0) {
    ShowFieldError(this, nullptr, kFieldPlain, kTextSire, kTextErrorMissingInformation);
    return 0;
  }
  auto sire = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database_, b.AFID_SIRE, *sire, ReadAnimal)) return 0;
  return PickOffspringSpecie(this, database_, sire->AFID_SPE, params_.currentResult->dam.dam.AFID_SPE);
}

bool BreedingResultsPage::runOffspringDialog(BreedingOffspring& entry) {
  // The dialog edits a separate entry. The caller's link and born event are overwritten only at
  // the end, after the dialog was accepted and the animal read again, so a cancelled dialog leaves
  // them as they were.
  auto shown = std::make_unique<OffspringEntry>();
  shown->row.animal = entry.animal;
  shown->bornLink = entry.bornLink;
  PutBornEvent(entry.bornEvent, shown->bornEvent);
  OffspringDlg dialog(*shown, database_,
                      [database = database_](QWidget* parent, AnimalRecord& animal) {
                        return RunEditAnimal(parent, database, animal);
                      },
                      this);
  if (RunModal(dialog) != 1) return false;
  // Edit Animal may have changed the animal: take it as stored.
  if (!ReadBreedingAnimal(database_, entry.animal.AFID_ANI, entry.animal)) {
    ShowDbError(this, DbLastFailure(database_));
    return false;
  }
  entry.bornLink = shown->bornLink;
  entry.bornEvent = KeptBornEvent(shown->bornEvent);
  return true;
}

// The row goes into the list first, and the record is then rebuilt from the list; adding to the
// record alone would be undone by the next rebuild.
void BreedingResultsPage::addOffspringRow(const BreedingOffspring& entry) {
  InsertListItem(offspring_, INT_MAX, OffspringListRow{entry, CompletedListing(database_, entry.animal)}, true);
  rebuildOffspring();
  showFields();
}

// Makes the list the source: the record's entries are thrown away and written again in the order
// of the list rows. Anything changed in row->offspring alone is lost here, so such changes need
// fillOffspring() before this runs.
void BreedingResultsPage::rebuildOffspring() {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  row->offspring.clear();
  for (int i = 0; i < offspring_->records()->count(); ++i)
    if (const auto* listed = offspring_->records()->recordAt<OffspringListRow>(i)) row->offspring.push_back(listed->entry);
}

void BreedingResultsPage::onNewOffspring() {
  BreedingResultEntry* row = params_.currentResult;
  if (!row) return;
  const RecordId species = offspringSpecies();
  if (species == 0) return;
  // From here on the animal exists in the database, whatever becomes of the link. That is the
  // reason for the question at the end, when the dialog was not accepted.
  const RecordId key = QuickCreateAnimal(this, database_, species, 0, false, kTextOffspring);
  if (key == 0) return;
  auto entry = std::make_unique<BreedingOffspring>();
  if (!ReadBreedingAnimal(database_, key, entry->animal)) {
    ShowDbError(this, DbLastFailure(database_));
    return;
  }
  // The dialog opens with the delivery's date and location as the proposal for the born event.
  CopyToField(entry->bornEvent.DATE, row->result.DLVDATE);
  entry->bornEvent.AFID_LOC = row->result.LOCATION;
  if (runOffspringDialog(*entry)) {
    addOffspringRow(*entry);
    return;
  }
  // The animal was made for this offspring only: unlinked it would be left over.
  QString question = Text(0, u"The new animal '%s' is not linked as an offspring. Delete it again?");
  question.replace(QStringLiteral("%s"), entry->animal.NAME);
  if (Ask(this, question)) DeleteAnimal(this, database_, key);
}

void BreedingResultsPage::onLinkOffspring() {
  BreedingResultEntry* row = params_.currentResult;
  if (!row || !params_.dams) return;
  const RecordId species = offspringSpecies();
  if (species == 0) return;
  const RecordId chosen = PickAnimalFromList(this, database_, kTextOffspring, species, kAnyGender);
  if (chosen == 0) return;
  auto record = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database_, chosen, *record, ReadAnimal) || record->AFID_ANI == 0) return;
  const AnimalRecord& animal = *record;
  auto entry = std::make_unique<BreedingOffspring>();
  entry->animal = ListAnimal(animal);
  const BreedingRecord& b = *params_.breeding;

  // Stays 0 when the animal belongs to no breeding. Otherwise AFID_BRX leads to a dam's result,
  // and that record names the breeding, which the refusal check needs to tell this breeding from
  // another.
  RecordId linkedBreeding = 0;
  if (animal.AFID_BRX != 0) {
    auto linked = std::make_unique<BreedingXrefRecord>();
    if (ReadRecordInto(database_, animal.AFID_BRX, *linked, ReadBreedingXref)) linkedBreeding = linked->AFID_BRD;
  }
  // The order follows the refusal codes from 10617 to 10621, since the code minus 10617 is the
  // index: 10619 picks the third text. A new refusal needs a text at the matching place.
  static constexpr const char16_t* kRefusals[] = {
      u"The animal is not eligible to be added as an offspring. (Animal is Sire)",
      u"The animal is not eligible to be added as an offspring. (Animal is already in Dam list)",
      u"The animal is not eligible to be added as an offspring. (Already an offspring for another Dam in list)",
      u"The animal is not eligible to be added as an offspring. (Already listed as an offspring for this Dam)",
      u"The animal is not eligible to be added as an offspring. (Already referenced in another breeding event)",
  };
  if (const int refusal = OffspringLinkRefusal(animal, linkedBreeding, b, *params_.dams, *row); refusal != 0) {
    MessageBox(this, Text(refusal, kRefusals[refusal - 10617]), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  // Indexed by the question's code minus 10622: the father, the mother, then both.
  static constexpr const char16_t* kParentQuestions[] = {
      u"The father of this animal as defined in the animals record does not match the current sire.  Continue and "
      u"override the value in the animal record?",
      u"The mother of this animal as defined in the animals record does not match the current dam.  Continue and "
      u"override the value in the animal record?",
      u"The father/mother of this animal as defined in the animals record does not match the current sire/dam.  "
      u"Continue and override the value in the animal record?",
  };
  // Unlike a refusal, a mismatch of parents can be accepted by the user; 0 means there is nothing
  // to ask.
  if (const int question = OffspringParentsQuestion(animal, b.AFID_SIRE, row->result.AFID_ANI);
      question != 0 && !Ask(this, Text(question, kParentQuestions[question - 10622])))
    return;

  // Looks for a born event the animal already has, so that an existing one is taken over instead
  // of a second one being started. A database failure ends the linking.
  if (!CheckDbResult(this, FindOffspringBornEvent(database_, chosen, *entry))) return;
  BornEvent& born = entry->bornEvent;
  // The views compare the texts up to their terminators. Comparing the arrays directly would
  // compare addresses, and comparing their bytes could trip over leftovers behind the terminator.
  const bool differs = std::u16string_view(born.DATE) != std::u16string_view(row->result.DLVDATE) ||
                       born.AFID_LOC != row->result.LOCATION;
  if (differs) {
    CopyToField(born.DATE, row->result.DLVDATE);
    born.AFID_LOC = row->result.LOCATION;
    // An event id other than 0 means the born event is already stored, so the user must agree to
    // the delivery's date and location replacing its own. A fresh event takes them without a
    // question. Only the local entry has changed so far, so a No leaves nothing to undo.
    if (born.AFID_EVT != 0 &&
        !Ask(this, Text(kTextThisAnimalAlreadyHasBornInformation)))
      return;
  }
  if (runOffspringDialog(*entry)) addOffspringRow(*entry);
}

void BreedingResultsPage::onEditOffspring() {
  const int selected = GetSelectedListItem(offspring_);
  auto* listed = selected < 0 ? nullptr : offspring_->records()->recordAt<OffspringListRow>(selected);
  if (!listed || !params_.currentResult) return;
  // Works directly on the entry inside the list row, which the dialog changes only when it is
  // accepted.
  if (!runOffspringDialog(listed->entry)) return;
  // The animal may have been edited from within the dialog, so the display copy is made anew
  // before the row is redrawn; then the record takes over the changed entry.
  listed->listed = CompletedListing(database_, listed->entry.animal);
  offspring_->records()->refreshRow(selected);
  rebuildOffspring();
}
