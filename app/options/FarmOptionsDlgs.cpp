/*
 * Builds the egg and milking option dialogs on a common frame and carries the choices from the
 * caller's settings into the controls and back. The constructors register their controls by number
 * in the layout, fetch those used later into members and set them from the settings. accept()
 * gathers the controls into a copy of the settings, hands the copy over for storing and closes
 * with 1 only when that succeeds; a failure leaves the dialog open with the user's input. The
 * frame supplies the defaults group and the button row, which each constructor must place itself.
 */
#include "options/FarmOptionsDlgs.h"


#include "core/quantities/EggSizes.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ContactListRows.h"
#include "ui/OkCancelRow.h"
#include "ui/editors/MilkingHowGroup.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Region combo positions and the schemes they stand for.
constexpr std::array kRegionChoices = {std::pair{kEggRegionUnitedStates, kTextUnitedStates},
                                       std::pair{kEggRegionCanada, kTextCanada},
                                       std::pair{kEggRegionEurope, kTextEurope},
                                       std::pair{kEggRegionAustralia, kTextAustralia},
                                       std::pair{kEggRegionNewZealand, kTextNewZealand},
                                       std::pair{kEggRegionCustom, kTextCustom}};

// The id given here is the one that requireControl() is later asked for, so the two must agree.
QRadioButton* Radio(DialogLayout* layout, QWidget* parent, int id, TextId text) {
  auto* radio = new QRadioButton(Text(text), parent);
  layout->registerControl(id, radio);
  return radio;
}

QGroupBox* Group(DialogLayout* layout, QWidget* parent, int id, TextId text) {
  auto* group = new QGroupBox(Text(text), parent);
  layout->registerControl(id, group);
  return group;
}

}  // namespace

// ---- The shared frame ----

FarmOptionsDlg::FarmOptionsDlg(DbHandle database, TextId subject, QWidget* parent)
    : QDialog(parent), database_(database), layout_(new DialogLayout(this)) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextOptions) + QStringLiteral(" (") +
                 Text(subject) + QStringLiteral(")"));
}

// Builds the group, sets it from the three stored values and fills today_, now_ and location_.
// Those members are null until this has run, and both accept() methods read them, so a derived
// constructor has to call it.
QWidget* FarmOptionsDlg::defaultsGroup(int32_t today, int32_t now, int32_t location) {
  QGroupBox* group = Group(layout_, this, kDefaultsGroup, kTextDefaults);
  auto* todayBox = new QCheckBox(Text(kTextTodaysDate), group);
  auto* nowBox = new QCheckBox(Text(kTextTime), group);
  auto* andLabel = new QLabel(Text(kTextAnd), group);
  auto* locationLabel = new QLabel(Text(kTextLocation), group);
  auto* combo = new QComboBox(group);
  layout_->registerControl(kToday, todayBox);
  layout_->registerControl(kNow, nowBox);
  layout_->registerControl(kAnd, andLabel);
  layout_->registerControl(kLocationLabel, locationLabel);
  layout_->registerControl(kLocation, combo, kAnchorGrowWidth);
  QToolButton* newLocation = layout_->addBitmapButton(kNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorNone);
  layout_->setTip(kNewLocation, kTextCreateNewItemInList, kTextNew);
  locationLabel->setBuddy(combo);

  auto* grid = new QGridLayout(group);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(todayBox);
  dateRow->addWidget(andLabel);
  dateRow->addWidget(nowBox);
  dateRow->addStretch(1);
  grid->addLayout(dateRow, 0, 0, 1, 3);
  grid->addWidget(locationLabel, 1, 0);
  grid->addWidget(combo, 1, 1);
  grid->addWidget(newLocation, 1, 2);
  grid->setColumnStretch(1, 1);

  todayBox->setChecked(today != 0);
  nowBox->setChecked(now != 0);
  // Time can be chosen only along with Today's Date. Unticking the date also clears the time, so
  // that accept() then stores 0 for both.
  nowBox->setEnabled(today != 0);
  connect(todayBox, &QCheckBox::toggled, this, [nowBox](bool on) {
    nowBox->setEnabled(on);
    if (!on) nowBox->setChecked(false);
  });
  FillLocationCombo(this, combo, database_, location, 1);
  connect(newLocation, &QToolButton::clicked, this, [this, combo] {
    // A key of 0 means no location was added and leaves the combo alone. Otherwise the list is
    // read again with the new key in the place where the stored location was passed above.
    const RecordId added = LocationListAdd(this, database_, nullptr, 0);
    if (added) FillLocationCombo(this, combo, database_, added, 1);
  });
  today_ = layout_->requireControl<QCheckBox>(kToday);
  now_ = layout_->requireControl<QCheckBox>(kNow);
  location_ = layout_->requireControl<QComboBox>(kLocation);
  return group;
}

// Help goes in at position 0, ahead of OK and Cancel. The clicks are connected to QDialog's slots,
// but these are virtual, so they reach the accept() and reject() of the derived dialog.
QWidget* FarmOptionsDlg::buttonRow(const QString& helpTopic) {
  auto* row = new QWidget(this);
  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  const auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, row, kOk, kCancel, kAnchorBottomRight);
  row->setLayout(buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->insertWidget(0, help);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout_->setHelpTopic(helpTopic, kHelp);
  return row;
}

void FarmOptionsDlg::warnNotSet() {
  MessageBox(this, Text(kTextOptionsMustBeSetBeforeFirst), ProductTitle(), MB_OK | MB_ICONWARNING);
}

// ---- Eggs ----

EggOptionsDlg::EggOptionsDlg(DbHandle database, EggSettings& settings, QWidget* parent)
    : FarmOptionsDlg(database, kTextEggs, parent), settings_(settings) {
  QGroupBox* size = Group(layout_, this, kSizeGroup, kTextSize);
  auto* region = new QComboBox(size);
  // Items are added in the order of kRegionChoices because chosenRegion() uses the combo position
  // as an index into that array. The scheme is also kept as item data, which findData() searches
  // below.
  for (const auto& [scheme, text] : kRegionChoices) region->addItem(Text(text), scheme);
  layout_->registerControl(kRegion, region);
  auto* regionLabel = new QLabel(Text(kTextRegion), size);
  regionLabel->setBuddy(region);
  layout_->registerControl(kRegionLabel, regionLabel);
  auto* sizeGrid = new QGridLayout(size);
  sizeGrid->addWidget(regionLabel, 0, 0);
  sizeGrid->addWidget(region, 0, 1);
  // Grid row 0 holds the region, so size class c sits in row c and the weight check box in the row
  // after the last class. Class 1 gets the ids 1764 and 1804, class 2 gets 1763 and 1803.
  for (int sizeClass = 1; sizeClass <= kEggSizeClasses; ++sizeClass) {
    auto* generic = new QLineEdit(size);
    generic->setReadOnly(true);
    generic->setFocusPolicy(Qt::NoFocus);
    // Wide enough for a typical size text with its weight range, plus 16 pixels for the frame and
    // margins.
    generic->setMinimumWidth(generic->fontMetrics().horizontalAdvance(QStringLiteral("Size 0 (1.59-1.76oz)")) + 16);
    auto* name = new QLineEdit(size);
    name->setMaxLength(255);
    layout_->registerControl(GenericField(sizeClass), generic);
    layout_->registerControl(NameField(sizeClass), name, kAnchorGrowWidth);
    sizeGrid->addWidget(generic, sizeClass, 0);
    sizeGrid->addWidget(name, sizeClass, 1);
  }
  auto* includeWeight = new QCheckBox(Text(kTextIncludeWeightWithValue), size);
  layout_->registerControl(kIncludeWeight, includeWeight);
  sizeGrid->addWidget(includeWeight, kEggSizeClasses + 1, 1);
  sizeGrid->setColumnStretch(1, 1);

  QGroupBox* weight = Group(layout_, this, kWeightGroup, kTextWeight);
  QRadioButton* ounces = Radio(layout_, weight, kOunces, kTextOunces);
  QRadioButton* grams = Radio(layout_, weight, kGrams, kTextGrams);
  auto* weightColumn = new QVBoxLayout(weight);
  weightColumn->addWidget(ounces);
  weightColumn->addWidget(grams);
  weightColumn->addStretch(1);

  // These members must be filled before refreshSizeColumns() is first called below, as it goes
  // through all of them.
  region_ = layout_->requireControl<QComboBox>(kRegion);
  includeWeight_ = layout_->requireControl<QCheckBox>(kIncludeWeight);
  grams_ = layout_->requireControl<QRadioButton>(kGrams);
  for (int c = 1; c <= kEggSizeClasses; ++c) {
    genericFields_[c - 1] = layout_->requireControl<QLineEdit>(GenericField(c));
    nameFields_[c - 1] = layout_->requireControl<QLineEdit>(NameField(c));
  }

  // A stored scheme of 0 starts the combo at the default region.
  const int scheme = settings_.scheme ? settings_.scheme : DefaultEggRegion();
  const int position = region->findData(scheme);
  // The generic scheme is not offered in the combo and shows as no selection; a scheme that is not
  // found shows as the first entry.
  region->setCurrentIndex(scheme == kEggRegionGeneric ? -1 : (position >= 0 ? position : 0));
  includeWeight->setChecked(settings_.includeWeight != 0);
  QWidget* defaults = defaultsGroup(settings_.today, settings_.now, settings_.location);
  // This tests the stored scheme and not the local one, which may already hold the default region.
  // Only settings that were never set take the unit from the locale; otherwise the stored unit
  // counts.
  const bool inGrams = settings_.scheme == kEggRegionNotSet ? IsMetricLocale() != 0 : settings_.grams == 1;
  (inGrams ? grams : ounces)->setChecked(true);
  // The region, the check box and the unit have to be set by now, since the texts are made from
  // them. For the custom scheme the refresh leaves the name fields alone, so the stored names are
  // filled in here.
  if (refreshSizeColumns() == kEggRegionCustom)
    for (int c = 1; c <= kEggSizeClasses; ++c)
      nameFields_[c - 1]->setText(QString::fromUtf16(settings_.customNames[c - 1]));

  auto* right = new QVBoxLayout;
  right->addWidget(weight);
  right->addWidget(defaults);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(size, 3);
  top->addLayout(right, 2);
  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(buttonRow(QStringLiteral("::/html/AFOptions.htm#OptionsEggs")));

  // Connected after the initial selection, so that only later changes arrive here. Choosing Custom
  // loads the names from the settings again: names typed earlier were overwritten by the other
  // scheme's texts when the user left Custom.
  connect(region, &QComboBox::currentIndexChanged, this, [this] {
    if (refreshSizeColumns() != kEggRegionCustom) return;
    for (int c = 1; c <= kEggSizeClasses; ++c)
      nameFields_[c - 1]->setText(QString::fromUtf16(settings_.customNames[c - 1]));
  });
  // A change of unit or of the weight box only needs new texts. With the custom scheme the refresh
  // changes just the generic column, and names being typed stay.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{ounces, grams, includeWeight})
    connect(button, &QAbstractButton::clicked, this, [this] { refreshSizeColumns(); });

  layout_->restorePlacement(QStringLiteral("Options"));
  layout_->ready = true;
  // The constructor is still running here, so the warning comes up before RunModal() shows the
  // dialog.
  if (!settings_.fromOptionsMenu && settings_.scheme == kEggRegionNotSet) warnNotSet();
}

// No selection counts as United States. Any other position indexes kRegionChoices: 0 gives United
// States, 1 gives Canada.
int EggOptionsDlg::chosenRegion() const {
  const int position = region_->currentIndex();
  return position < 0 ? kEggRegionUnitedStates : kRegionChoices[size_t(position)].first;
}

// Rewrites both columns from the region, unit and weight controls, and makes the names editable
// only for the custom scheme. Custom names are never written here; callers that want the stored
// ones set them when the returned scheme is custom.
int EggOptionsDlg::refreshSizeColumns() {
  const int region = chosenRegion();
  const bool custom = region == kEggRegionCustom;
  includeWeight_->setVisible(!custom);
  const int grams = grams_->isChecked() ? 1 : 0;
  const int withRange = includeWeight_->isChecked() ? 1 : 0;
  for (int c = 1; c <= kEggSizeClasses; ++c) {
    auto* name = nameFields_[c - 1];
    name->setReadOnly(!custom);
    // Read-only names are also taken out of the tab order.
    name->setFocusPolicy(custom ? Qt::StrongFocus : Qt::NoFocus);
    // The generic column passes a fixed 1 where the name column passes the state of the weight
    // check box, so ticking that box affects the names alone.
    genericFields_[c - 1]->setText(EggSizeClassText(kEggRegionGeneric, grams, 1, c, 0));
    if (!custom) name->setText(EggSizeClassText(region, grams, withRange, c, 0));
  }
  return region;
}

void EggOptionsDlg::accept() {
  // Working on a copy keeps the caller's settings unchanged when a name is refused. It also
  // carries over what is not set below, such as the custom names when another scheme is chosen.
  EggSettings chosen = settings_;
  chosen.scheme = chosenRegion();
  if (chosen.scheme == kEggRegionCustom) {
    QString names[kEggSizeClasses];
    for (int c = 1; c <= kEggSizeClasses; ++c)
      names[c - 1] = TrimmedText(u'B', nameFields_[c - 1]->text());
    int failedClass = 0;
    QString message;
    // The names are checked after trimming, in the same form in which they are stored. The failed
    // class counts from 1, so class 3 puts the error on nameFields_[2].
    if (!ValidateCustomEggSizes(names, &failedClass, &message)) {
      ShowFieldError(this, nameFields_[failedClass - 1], kFieldPlain, Text(kTextCustom), message);
      return;
    }
    // utf16() points into the string's own buffer, which stays valid here because the names array
    // outlives the loop.
    for (int c = 1; c <= kEggSizeClasses; ++c)
      CopyToField(chosen.customNames[c - 1], reinterpret_cast<const char16_t*>(names[c - 1].utf16()));
  }
  chosen.includeWeight = includeWeight_->isChecked() ? 1 : 0;
  chosen.today = today_->isChecked() ? 1 : 0;
  chosen.now = now_->isChecked() ? 1 : 0;
  chosen.location = SelectedLocationKey(location_);
  chosen.grams = grams_->isChecked() ? 1 : 0;
  // A failed write is reported and the dialog stays open: nothing closes as if saved.
  if (!StoreEggSettings(database_, settings_, chosen)) {
    ReportDbError(this, database_, u"ACFMOptions", __LINE__);
    return;
  }
  done(1);
}

// Cancel, Escape and the window's close button all end here. QDialog's own reject() would give 0,
// while callers are promised 2.
void EggOptionsDlg::reject() { done(2); }

// ---- Milking ----

MilkingOptionsDlg::MilkingOptionsDlg(DbHandle database, MilkingSettings& settings,
                                     const MilkerContactActions& contacts, QWidget* parent)
    : FarmOptionsDlg(database, kTextMilking, parent),
      settings_(settings),
      contacts_(contacts),
      milkers_(new RecordListView(this)) {
  how_ = AddMilkingHowGroup(layout_, this, true);
  QGroupBox* how = how_.group;
  ShowMilkingHow(how_, settings_.how);

  QGroupBox* quantity = Group(layout_, this, kQuantityGroup, kTextQuantity);
  auto* quantityColumn = new QVBoxLayout(quantity);
  const TextId units[] = {kTextPoundsAndOunces, kTextKilograms, kTextGallons, kTextQuarts, kTextLiters};
  // The unit itself is the index into units[], so the texts must stay in the order of the units:
  // unit 0 is Pounds and Ounces with id 1532, unit 4 is Liters with id 1536.
  for (int unit = kMilkPoundsOunces; unit <= kMilkLiters; ++unit)
    quantityColumn->addWidget(Radio(layout_, quantity, UnitButton(unit), units[unit]));
  for (int unit = kMilkPoundsOunces; unit <= kMilkLiters; ++unit)
    unitButtons_[unit] = layout_->requireControl<QRadioButton>(UnitButton(unit));
  // Any stored unit outside the range falls back to the locale's: kilograms where it is metric,
  // pounds and ounces elsewhere. The index into unitButtons_ is therefore within bounds, and one
  // button is always checked at the start.
  const int unit = settings_.unit >= kMilkPoundsOunces && settings_.unit <= kMilkLiters
                       ? settings_.unit
                       : (IsMetricLocale() ? kMilkKilograms : kMilkPoundsOunces);
  unitButtons_[unit]->setChecked(true);

  layout_->registerControl(kMilkers, milkers_, kAnchorGrow);
  milkers_->records()->setTextFunction(ListedRowText);
  PrepareListView(milkers_, 1090, 2);
  milkers_->setSorting(1);
  milkers_->watchColumnChanges(1090);
  auto* milkerButtons = new QVBoxLayout;
  const struct {
    int id, normal, pressed;
    TextId tip;
    TextId title;
  } buttons[] = {{kAddMilker, 162, 161, kTextCreateNewItemInList, kTextNew},
                 {kEditMilker, 166, 165, kTextEditItemInList, kTextEdit},
                 {kRemoveMilker, 346, 347, kTextRemoveItemFromList, kTextRemove},
                 {kPickMilkers, 332, 333, kTextListOfItems, kTextList}};
  // The order of the table is the order of the buttons from top to bottom. They have to exist
  // before the fetches below.
  for (const auto& b : buttons) {
    milkerButtons->addWidget(layout_->addBitmapButton(b.id, b.normal, b.pressed, kAnchorRight));
    layout_->setTip(b.id, b.tip, b.title);
  }
  milkerButtons->addStretch(1);
  addMilker_ = layout_->requireControl<QToolButton>(kAddMilker);
  editMilker_ = layout_->requireControl<QToolButton>(kEditMilker);
  removeMilker_ = layout_->requireControl<QToolButton>(kRemoveMilker);
  pickMilkers_ = layout_->requireControl<QToolButton>(kPickMilkers);
  fillMilkers(SplitMilkerKeys(settings_.milkers));
  // The selection signal is not connected yet while the list is first filled, so the state of the
  // edit and remove buttons is set by a direct call.
  onMilkerSelection();
  connect(milkers_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MilkingOptionsDlg::onMilkerSelection);
  connect(removeMilker_, &QToolButton::clicked, this, [this] {
    // The row is looked up at the click and not remembered, because refilling and sorting move the
    // rows. Removing takes the milker out of this list; the stored settings follow only when
    // accept() writes them.
    const int row = GetSelectedListItem(milkers_);
    if (row < 0) return;
    if (MessageBox(this, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
      milkers_->records()->removeRecordAt(row);
  });
  connect(addMilker_, &QToolButton::clicked, this, [this] {
    const int32_t added = contacts_.add(this, database_, kContactTypeMilker);
    if (!added) return;
    // The keys are read back from the list, so milkers added or removed since the dialog opened
    // are kept as they are now. A contact already listed is not added twice, but is still
    // selected.
    std::vector<int32_t> keys = milkerKeys();
    if (std::find(keys.begin(), keys.end(), added) == keys.end()) keys.push_back(added);
    fillMilkers(keys, added);
  });
  connect(editMilker_, &QToolButton::clicked, this, [this] {
    const RecordId contact = SelectedContactKey(milkers_);
    // After a save the whole list is read again, so that a changed name is shown and sorted in its
    // new place, with the same contact selected.
    if (contact && contacts_.edit(this, database_, contact)) fillMilkers(milkerKeys(), contact);
  });
  connect(pickMilkers_, &QToolButton::clicked, this, [this] {
    // No value means the user cancelled and leaves the list as it is, whereas an empty vector is a
    // choice and empties it.
    if (auto chosen = contacts_.pick(this, database_, milkerKeys(), kContactTypeMilker, kTextMilker))
      fillMilkers(*chosen);
  });
  // The edit button is not handled here because it also depends on the selection;
  // onMilkerSelection() sees to it.
  addMilker_->setVisible(contacts_.add != nullptr);
  pickMilkers_->setVisible(contacts_.pick != nullptr);

  auto* options = new QVBoxLayout;
  options->addWidget(how);
  options->addWidget(quantity);
  options->addStretch(1);
  auto* milkersRow = new QHBoxLayout;
  milkersRow->addWidget(milkers_, 1);
  milkersRow->addLayout(milkerButtons);
  auto* right = new QVBoxLayout;
  right->addLayout(milkersRow, 1);
  right->addWidget(defaultsGroup(settings_.today, settings_.now, settings_.location));
  auto* top = new QHBoxLayout;
  top->addLayout(options);
  top->addLayout(right, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(top, 1);
  column->addWidget(buttonRow(QStringLiteral("::/html/AFOptions.htm#OptionsMilking")));

  layout_->restorePlacement(QStringLiteral("Options"));
  layout_->ready = true;
  if (!settings_.fromOptionsMenu && settings_.unit == kMilkUnitNotSet) warnNotSet();
}

// Replaces all rows with the contacts of the given keys, read afresh from the database, and
// selects the one equal to selectKey. A key whose contact can't be read, or comes back with key 0,
// gets no row; it is then also absent from milkerKeys() and from what accept() stores.
void MilkingOptionsDlg::fillMilkers(const std::vector<int32_t>& keys, int32_t selectKey) {
  milkers_->records()->clear();
  for (int32_t key : keys) {
    auto contact = std::make_unique<ContactRecord>();
    ContactRecord* slot = contact.get();
    if (!ReadContact(database_, key, &slot) || contact->AFID_CON == 0) continue;
    InsertListItem(milkers_, milkers_->records()->count(), std::move(*ListedContact(*contact)), key == selectKey);
  }
  SetListSortFirstColumn(layout_, 1);
  // Sorting waits until every row is in. The arrow is given the same column and direction values
  // as the sort, so that the header agrees with the rows.
  milkers_->records()->sortRowsByText(0, 1, ListCollator());
  SetListSortArrow(milkers_, 0, 1);
}

// The rows are the only place where the dialog keeps its current milkers. The keys come in row
// order, so the stored list follows the sorting on screen.
std::vector<int32_t> MilkingOptionsDlg::milkerKeys() const {
  std::vector<int32_t> keys;
  for (int row = 0; row < milkers_->records()->count(); ++row)
    keys.push_back(ListedContactAt(milkers_, row)->key);
  return keys;
}

// Shows and enables the edit and remove buttons only while a row is selected. Edit also needs the
// caller's edit function, which keeps its click handler from calling a null pointer.
void MilkingOptionsDlg::onMilkerSelection() {
  const bool selected = GetSelectedListItem(milkers_) >= 0;
  for (QToolButton* button : {editMilker_, removeMilker_}) {
    const bool offered = selected && (button != editMilker_ || contacts_.edit != nullptr);
    button->setVisible(offered);
    button->setEnabled(offered);
  }
}

void MilkingOptionsDlg::accept() {
  MilkingSettings chosen = settings_;
  chosen.today = today_->isChecked() ? 1 : 0;
  chosen.now = now_->isChecked() ? 1 : 0;
  chosen.location = SelectedLocationKey(location_);
  chosen.how = CheckedMilkingHow(how_);
  // If no button were checked, the unit copied from the settings would stay.
  for (int unit = kMilkPoundsOunces; unit <= kMilkLiters; ++unit)
    if (unitButtons_[unit]->isChecked()) chosen.unit = unit;
  // The joined keys are held in a named string so that the pointer from utf16() is still valid
  // while the text is copied.
  const QString milkers = JoinMilkerKeys(milkerKeys());
  CopyToField(chosen.milkers, reinterpret_cast<const char16_t*>(milkers.utf16()));
  // On failure the error is reported and the dialog stays open with the list and choices intact,
  // so OK can be tried again.
  if (!StoreMilkingSettings(database_, settings_, chosen)) {
    ReportDbError(this, database_, u"ACFMOptions", __LINE__);
    return;
  }
  done(1);
}

void MilkingOptionsDlg::reject() { done(2); }

// The dialog holds a reference to the settings, so the caller's record must live until this
// returns; the modal run makes that so for a local variable.
int RunEggOptions(QWidget* parent, DbHandle database, EggSettings& settings) {
  EggOptionsDlg dialog(database, settings, parent);
  return RunModal(dialog);
}

// The contact functions are copied into the dialog, so a temporary such as the default argument
// will do, unlike the settings, which are held by reference.
int RunMilkingOptions(QWidget* parent, DbHandle database, MilkingSettings& settings,
                      const MilkerContactActions& contacts) {
  MilkingOptionsDlg dialog(database, settings, contacts, parent);
  return RunModal(dialog);
}
