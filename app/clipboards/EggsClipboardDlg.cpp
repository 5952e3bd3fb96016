/*
 * Enters eggs in batches, per bird or per flock, over several pages that share one set of row
 * widgets. ShowEggsClipboard builds the dialog and calls start, which must succeed before the
 * dialog runs. The records of all pages live in entries_; readPage copies the widgets into the
 * current page's entries and showPage copies them back, so a page change or OK reads first.
 * Choosing a subject is what makes a row used, and enableRows and enablePages follow from the
 * entries. accept inserts the used rows one by one and keeps those not written for another try.
 */
#include "clipboards/EggsClipboardDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "clipboards/ClipboardAnimalCombo.h"
#include "clipboards/ClipboardBatch.h"
#include "clipboards/ClipboardDateTime.h"
#include "clipboards/ClipboardPagedUi.h"
#include "options/FarmOptionsDlgs.h"
#include "production/EggEditor.h"
#include "reference/Categories.h"
#include "reference/SpecieDlg.h"

#include "core/quantities/QuantityEntry.h"
#include "core/AppMessage.h"
#include "core/prompts/PromptSettings.h"
#include "core/quantities/Quantity.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextNumber.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/production/ProductionRecords.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/KeyFilters.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/quantities/QuantityEdit.h"
#include "ui/quantities/NumberRow.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"
#include "ui/combos/SpeciesCombos.h"
#include "db/reference/SpeciesRules.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// One line of control ids per visible row, in the field order of RowControls. The same ids serve a
// row on each page, because the widgets are reused and just their contents change.
const EggsClipboardDlg::RowControls EggsClipboardDlg::kRowControls[kRowsPerPage] = {
    {1564, 1800, 1282, 1816, 1817, 1818, 1541, 1281, 1866, 1540},
    {1569, 1801, 1284, 1819, 1820, 1821, 1542, 1283, 1867, 1547},
    {1570, 1802, 1287, 1822, 1823, 1824, 1543, 1285, 1868, 1554},
    {1571, 1803, 1292, 1825, 1826, 1827, 1548, 1290, 1869, 1561},
    {1572, 1804, 1294, 1828, 1829, 1830, 1549, 1291, 1870, 1568},
    {1577, 1805, 1296, 1831, 1832, 1833, 1550, 1293, 1871, 1576},
};

namespace {

// Refills the combo with `select` chosen. With key 0 nothing stays selected, so index -1 means
// "not chosen yet" while index 0 is a deliberate "no location"; readPage refuses the first and
// accepts the second.
void FillRowLocations(QWidget* owner, QComboBox* combo, DbHandle database, RecordId select) {
  FillLocationCombo(owner, combo, database, select, 1);
  combo->setItemText(0, Text(kTextNoLocation));
  if (select == 0) combo->setCurrentIndex(-1);
}

// Selects the location whose name is `name` (not found: no selection).
void SelectLocationByName(QComboBox* combo, const QString& name) {
  // Starts at 1 because row 0 is the "no location" entry, not a location's name.
  for (int i = 1; i < combo->count(); ++i)
    if (combo->itemText(i) == name) {
      combo->setCurrentIndex(i);
      return;
    }
}

// Gives an empty name for key 0 and for a record that cannot be read. showPage shows both as no
// location, and onSubjectChosen then applies no default.
QString LocationName(DbHandle database, RecordId location) {
  if (location == 0) return {};
  auto record = std::make_unique<LocationRecord>();
  if (!ReadRecordInto(database, location, *record, ReadLocation)) return {};
  return TrimmedText(u'B', QString::fromUtf16(record->NAME));
}

}  // namespace

// ---- The prompt ----

EggsClipboardPromptDlg::EggsClipboardPromptDlg(DbHandle database, EggPromptParams& params, QWidget* parent)
    : QDialog(parent), database_(database), params_(params), layout_(CreateDialogLayout(this)) {
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextEggsClipboard));
  auto* outer = new QVBoxLayout(this);
  // Builds one choice with its description beneath and stores the radio in byBird_ or byFlock_.
  // Both radios have the dialog as parent, which makes Qt treat them as exclusive, and both must
  // exist before one is checked below.
  const auto option = [&](int radioId, int textId, TextId text, TextId description) {
    auto* radio = new QRadioButton(Text(text), this);
    (radioId == kByBird ? byBird_ : byFlock_) = radio;
    layout_->registerControl(radioId, radio);
    auto* label = new QLabel(Text(description), this);
    label->setWordWrap(true);
    label->setContentsMargins(24, 0, 0, 6);
    layout_->registerControl(textId, label);
    outer->addWidget(radio);
    outer->addWidget(label);
  };
  option(kByFlock, kByFlockText, kTextByFlock, kTextThisOptionAllowsYouToEnterEggInformationAt);
  option(kByBird, kByBirdText, kTextByBird, kTextThisOptionAllowsYouToEnterEggInformationPer);
  auto* categoryLine = new QHBoxLayout;
  auto* categoryLabel = new QLabel(Text(kTextCategory), this);
  layout_->registerControl(kCategoryLabel, categoryLabel);
  auto* category = new QComboBox(this);
  category_ = category;
  layout_->registerControl(kCategory, category, kAnchorGrowWidth);
  categoryLine->addSpacing(24);
  categoryLine->addWidget(categoryLabel);
  categoryLine->addWidget(category, 1);
  outer->addLayout(categoryLine);
  FillCategoryCombo(this, category, database_, params_.category, 1, 0);
  (params_.byBird ? byBird_ : byFlock_)->setChecked(true);

  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottomRight);
  layout_->setHelpTopic(QStringLiteral("::/html/AFEgg.htm#ClipboardPrompt"), kHelp);
  auto* options = new QPushButton(Text(kTextOptions), this);
  layout_->registerControl(kOptions, options, kAnchorBottom);
  const auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  buttons->insertWidget(0, help);
  buttons->insertWidget(1, options);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &EggsClipboardPromptDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &EggsClipboardPromptDlg::reject);
  // The settings are loaded afresh on each click, so the options do not open with a copy from when
  // the prompt was built.
  connect(options, &QPushButton::clicked, this, [this] {
    EggSettings settings;
    LoadEggSettings(database_, settings);
    RunEggOptions(this, database_, settings);
  });
  layout_->setResizable(true, false);
  layout_->restorePlacement(QStringLiteral("EggClipPromptSize"), QStringLiteral("EggClipPromptPos"));
  layout_->ready = true;
}

// Hands the choices back through params_. The category is reset first, so it stays 0 when entry is
// by flock, when no category is selected or when its name is not found.
void EggsClipboardPromptDlg::accept() {
  params_.category = 0;
  params_.byBird = byBird_->isChecked() ? 1 : 0;
  auto* category = category_;
  if (params_.byBird && category->currentIndex() >= 0) {
    auto found = std::make_unique<CategoryRecord>();
    const QString name = category->currentText();
    if (FindCategoryByName(database_, Utf16Chars(name), found.get())) params_.category = found->AFID_CAT;
  }
  layout_->flushPlacement();
  done(1);
}

// ---- The clipboard ----

EggsClipboardDlg::EggsClipboardDlg(DbHandle database, bool byBird, RecordId category, QWidget* parent)
    : QDialog(parent),
      database_(database),
      byBird_(byBird),
      category_(category),
      layout_(CreateDialogLayout(this)),
      entries_(size_t(kRowsPerPage * kPages)) {
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextEggsClipboard));
  // Creates the widgets without their data. Loading can fail, so it is left to start, which can
  // report that with its return value.
  build();
  layout_->setResizable(true, false);
  layout_->restorePlacement(QStringLiteral("EggClipSize"), QStringLiteral("EggClipPos"));
}

void EggsClipboardDlg::build() {
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  const ClipboardDateRow dateRow = AddClipboardDateRow(layout_, this);
  dateTime_ = dateRow.fields;
  top->addLayout(dateRow.row, 1);
  auto* weight = new QGroupBox(Text(kTextWeight), this);
  layout_->registerControl(kWeightGroup, weight);
  auto* units = new QHBoxLayout(weight);
  // Both radios have the group box as parent, so they exclude each other without affecting the
  // page radios.
  auto* ounces = new QRadioButton(Text(kTextOunces), weight);
  auto* grams = new QRadioButton(Text(kTextGrams), weight);
  layout_->registerControl(kOunces, ounces);
  layout_->registerControl(kGrams, grams);
  ounces_ = ounces;
  grams_ = grams;
  units->addWidget(ounces);
  units->addWidget(grams);
  // clicked is not emitted by setChecked, so choosing the initial unit in start does not run
  // onUnit.
  connect(ounces, &QRadioButton::clicked, this, [this] { onUnit(0); });
  connect(grams, &QRadioButton::clicked, this, [this] { onUnit(1); });
  top->addWidget(weight);
  outer->addLayout(top);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  layout_->registerControl(kRowsFrame, frame, kAnchorGrowWidth);
  auto* grid = new QGridLayout(frame);
  const auto heading = [&](int id, const QString& text, int column, int span) {
    auto* label = new QLabel(text, frame);
    layout_->registerControl(id, label);
    grid->addWidget(label, 0, column, 1, span);
  };
  heading(kQuantityHeading, QStringLiteral("#"), 0, 1);
  heading(kSubjectHeading, byBird_ ? Text(kTextAnimal) : Text(kTextSpecie), 1, 1);
  heading(kSizeHeading, Text(kTextSize), 2, 1);
  heading(kWeightHeading, Text(kTextWeight), 3, 3);
  for (int row = 0; row < kRowsPerPage; ++row) buildRow(grid, row);
  grid->setColumnStretch(9, 1);
  outer->addWidget(frame, 1);
  // The message's values are not used; the row is found by which whole-number edit has the focus.
  // Its hundredths edit then gets the focus with its text selected, ready to be typed over.
  layout_->onMessage(kMsgDecimalSeparator, [this](intptr_t, intptr_t) {
    for (const RowWidgets& c : rows_) {
      if (!c.weightWhole->hasFocus()) continue;
      auto* next = c.weightHundredths;
      next->setFocus();
      next->selectAll();
      return;
    }
  });

  pageBar_ = AddClipboardPageBar(this, layout_, kPages,
                                 byBird_ ? QStringLiteral("::/html/AFEgg.htm#ClipboardByBird")
                                         : QStringLiteral("::/html/AFEgg.htm#ClipboardByFlock"),
                                 [this](int page) { onPage(page); });
  outer->addLayout(pageBar_.row);
}

// Creates the widgets of one visible row and wires them by row number, not by entry. The handlers
// look the entry up when they run, so the same connections work on whichever page is shown.
void EggsClipboardDlg::buildRow(QGridLayout* grid, int visibleRow) {
  const RowControls& c = kRowControls[visibleRow];
  QWidget* frame = grid->parentWidget();
  const int line = visibleRow + 1;
  QLineEdit* quantity = ClipboardDigitsEdit(frame, 4);
  layout_->registerControl(c.quantity, quantity);
  grid->addWidget(quantity, line, 0);
  QComboBox* subject = nullptr;
  if (byBird_) {
    auto* birds = new ClipboardAnimalCombo(frame);
    // The bird list is refilled just before it drops down, because a choice in another row changes
    // which birds are taken.
    birds->beforePopup = [this, visibleRow] { fillBirdCombo(visibleRow); };
    subject = birds;
  } else {
    subject = new QComboBox(frame);
    subject->setMinimumContentsLength(14);
  }
  connect(subject, &QComboBox::activated, this, [this, visibleRow] { onSubjectChosen(visibleRow); });
  layout_->registerControl(c.subject, subject);
  grid->addWidget(subject, line, 1);
  auto* size = new QComboBox(frame);
  size->setMinimumContentsLength(10);
  layout_->registerControl(c.size, size);
  grid->addWidget(size, line, 2);
  QLineEdit* whole = ClipboardDigitsEdit(frame, 4);
  auto* point = new QLabel(PairSeparatorText(u'.'), frame);
  QLineEdit* hundredths = ClipboardDigitsEdit(frame, 2, false);
  SubclassNumericEdit(whole);
  layout_->registerControl(c.weightWhole, whole);
  layout_->registerControl(c.weightPoint, point);
  layout_->registerControl(c.weightHundredths, hundredths);
  // The number row spans columns 3 to 5, like the weight heading above it, so the color edit
  // starts at column 6.
  grid->addWidget(NumberRow(frame, {whole, point, hundredths}), line, 3, 1, 3);
  auto* color = new QLineEdit(frame);
  color->setMaxLength(255);
  color->setPlaceholderText(Text(kTextColor));
  color->setFixedWidth(color->fontMetrics().horizontalAdvance(QStringLiteral("Speckled brown")) + 12);
  layout_->registerControl(c.color, color);
  grid->addWidget(color, line, 6);
  auto* location = new QComboBox(frame);
  location->setMinimumContentsLength(12);
  layout_->registerControl(c.location, location);
  grid->addWidget(location, line, 7);
  QToolButton* newLocation = layout_->addBitmapButton(c.newLocation, kBitmapNew, kBitmapNewPressed, kAnchorNone);
  // The button shows only on used rows; its column keeps its place meanwhile.
  QSizePolicy keepPlace = newLocation->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  newLocation->setSizePolicy(keepPlace);
  layout_->setTip(c.newLocation, kTextCreateNewItemInList, kTextNew);
  grid->addWidget(newLocation, line, 8);
  connect(newLocation, &QToolButton::clicked, this, [this, visibleRow] { onNewLocation(visibleRow); });
  auto* comment = new QLineEdit(frame);
  comment->setMaxLength(255);
  comment->setPlaceholderText(Text(kTextComment));
  comment->setMinimumWidth(comment->fontMetrics().horizontalAdvance(QStringLiteral("A comment on the eggs")));
  layout_->registerControl(c.comment, comment, kAnchorGrowWidth);
  grid->addWidget(comment, line, 9);
  // The order must match the fields of RowWidgets. Several of them are line edits, so two swapped
  // ones would still compile.
  rows_[visibleRow] = {quantity, subject, size, whole, point, hundredths, color, location, newLocation, comment};
}

// Loads data in order of dependence: settings before the unit and the size names, species before
// birds, size names before the size combos. Returns false when the settings, species or birds are
// not to be had, and the dialog must then not be run.
bool EggsClipboardDlg::start() {
  if (!LoadEggSettingsForUse(this, database_, settings_, sizeNames_)) return false;
  species_ = LoadClipboardSpecies(this, database_, kSpeciesEggs, kTextEggs);
  if (!species_) return false;
  if (byBird_) {
    // The end entry is removed so that empty() means there are no birds.
    birds_ = WithoutEndEntry(QueryClipboardRows(this, database_, category_, species_.get(), 0));
    if (birds_.empty()) {
      SayNoEligibleAnimals(this, kTextEggs);
      return false;
    }
  }
  ShowClipboardToday(dateTime_, settings_.today, settings_.now);
  unit_ = settings_.grams ? 1 : 0;
  (unit_ ? grams_ : ounces_)->setChecked(true);
  FillEggSizeNames(sizeNames_, settings_, unit_, 0);
  for (int r = 0; r < kRowsPerPage; ++r) {
    const RowWidgets& c = rows_[r];
    if (!byBird_) FillSpecieCombo(c.subject, this, database_, 0, kSpeciesEggs, 1);
    PrepareDecimalWeightEntry(unit_, nullptr, c.weightWhole,
                              c.weightPoint, c.weightHundredths);
    fillSizeCombo(r, 0);
    FillRowLocations(this, c.location, database_, 0);
  }
  // No row is used yet, so this leaves the subject combos as the enabled part of the rows, and
  // enablePages opens page 1 alone.
  enableRows(-1, false);
  enablePages(false);
  layout_->ready = true;
  return true;
}

void EggsClipboardDlg::fillSizeCombo(int visibleRow, int16_t code) {
  FillEggSizeCombo(rows_[visibleRow].size, sizeNames_, code, settings_, unit_);
}

// Looks at the entries of all pages, so a bird chosen on another page counts as taken too.
std::vector<RecordId> EggsClipboardDlg::takenBirds() const {
  return TakenAnimals(entries_, [](const EggRecord& entry) { return entry.AFID_ANI; });
}

// The row's own bird is in the taken list as well, which is why its key is passed separately.
void EggsClipboardDlg::fillBirdCombo(int visibleRow) {
  FillClipboardAnimalCombo(rows_[visibleRow].subject, birds_, takenBirds(),
                           entryAt(visibleRow).AFID_ANI);
}

// Stores the key of the chosen subject in the entry. Choosing nothing resets the whole record and
// so drops its other stored values, while switching from one subject to another keeps them.
void EggsClipboardDlg::onSubjectChosen(int visibleRow) {
  const RowWidgets& c = rows_[visibleRow];
  auto* subject = c.subject;
  EggRecord& entry = entryAt(visibleRow);
  const QString defaultLocation = LocationName(database_, settings_.location);
  bool focus = subject->currentIndex() >= 0;
  if (subject->currentIndex() < 0) {
    entry = EggRecord{};
  } else if (byBird_) {
    entry.AFID_ANI = SelectedAnimalKey(subject);
    if (entry.AFID_ANI == 0) entry = EggRecord{};
  } else {
    const RecordId species = subject->currentData().toInt();
    focus = species != 0;
    if (species == 0) entry = EggRecord{};
    entry.AFID_SPE = species;
  }
  if (isUsed(entry)) {
    auto* quantity = c.quantity;
    // An empty quantity starts at 1; one already typed stays when the subject is changed.
    if (quantity->text().isEmpty()) quantity->setText(DigitsFieldText(1));
    if (!defaultLocation.isEmpty()) SelectLocationByName(c.location, defaultLocation);
  }
  // This comes before the focus change below, because a disabled edit cannot take the focus. It
  // also clears the row's widgets if the row has just become unused.
  enableRows(visibleRow, false);
  enablePages(false);
  if (focus && isUsed(entry)) {
    auto* quantity = c.quantity;
    quantity->setFocus();
    quantity->selectAll();
  }
}

void EggsClipboardDlg::enableHeader(bool disable) {
  EnableClipboardDateRow(dateTime_, !disable);
  ounces_->setEnabled(!disable);
  grams_->setEnabled(!disable);
}

// Brings the widgets in line with the entries, for one row or, with -1, for all visible rows. The
// subject stays enabled on an unused row, since that is where an entry begins.
void EggsClipboardDlg::enableRows(int visibleRow, bool disable) {
  for (int r = 0; r < kRowsPerPage; ++r) {
    if (visibleRow >= 0 && r != visibleRow) continue;
    const RowWidgets& c = rows_[r];
    const bool used = isUsed(entryAt(r));
    c.subject->setEnabled(!disable);
    for (QWidget* control : std::initializer_list<QWidget*>{c.quantity, c.size, c.weightWhole, c.weightHundredths,
                                                            c.color, c.location, c.comment})
      control->setEnabled(!disable && used);
    c.newLocation->setVisible(!disable && used);
    // Unused rows are emptied from here on, which showPage relies on because it skips their edits.
    // With `disable` the contents stay as they are.
    if (used || disable) continue;
    for (QLineEdit* edit : {c.quantity, c.weightWhole, c.weightHundredths, c.color, c.comment}) edit->clear();
    c.size->setCurrentIndex(0);
    c.location->setCurrentIndex(-1);
  }
}

// The flags cover the rows of all pages. Filling the last row of page 1 opens page 2, and emptying
// it closes page 2 again unless that page or a later one holds a used row.
void EggsClipboardDlg::enablePages(bool disable) {
  const auto used = UsedRowFlags(entries_, [this](const EggRecord& entry) { return isUsed(entry); });
  EnableClipboardPages(pageBar_, used, kRowsPerPage, disable);
}

// Copies the widgets of the used rows into their entries, top to bottom, and stops with an error
// at the first one refused. Rows above it are already stored by then; the next call reads the
// whole page again.
bool EggsClipboardDlg::readPage() {
  for (int r = 0; r < kRowsPerPage; ++r) {
    EggRecord& entry = entryAt(r);
    if (!isUsed(entry)) continue;
    const RowWidgets& c = rows_[r];
    bool numeric = false;
    const uint32_t quantity = AsciiDigits(c.quantity->text()).trimmed().toUInt(&numeric);
    // The limit of 9999 fits int16_t. The text "12" gives 12, while empty or non-numeric text
    // fails toUInt and is stored as 0 without an error.
    entry.QUANTITY = int16_t(numeric && quantity <= 9999 ? quantity : 0);
    entry.SIZE = EggSizeCodeOfRow(sizeNames_, c.size->currentIndex());
    auto* whole = c.weightWhole;
    auto* hundredths = c.weightHundredths;
    // The edits are read in the unit shown, but the range check takes no unit and showPage
    // converts to unit_ again, so the stored weight does not depend on the unit chosen.
    entry.WEIGHT = int32_t(ReadDecimalWeight(unit_, whole, hundredths, whole, hundredths));
    QString maximum;
    if (!IsEggWeightInRange(uint32_t(entry.WEIGHT), &maximum)) {
      ShowFieldError(this, whole, kFieldPlain, Text(kTextWeight),
                     FillPlaceholders(Text(kTextValidRangeIsTo), {QStringLiteral("0"), maximum}));
      return false;
    }
    CopyToField(entry.COLOR, TrimmedText(u'B', c.color->text()));
    auto* location = c.location;
    if (location->currentIndex() < 0) {
      ShowFieldError(this, location, kFieldDropDownList, kTextLocation, kTextErrorMissingInformation);
      return false;
    }
    entry.AFID_LOC = SelectedLocationKey(location);
    CopyToField(entry.COMMENT, TrimmedText(u'B', c.comment->text()));
  }
  return true;
}

// Loads the current page's entries into the widgets. For an unused row just the subject is reset,
// so a caller must follow with enableRows, which clears the other edits and sets what is enabled.
void EggsClipboardDlg::showPage() {
  for (int r = 0; r < kRowsPerPage; ++r) {
    const RowWidgets& c = rows_[r];
    const EggRecord& entry = entryAt(r);
    auto* subject = c.subject;
    if (!isUsed(entry)) {
      if (byBird_) {
        ClearClipboardAnimalCombo(subject);
      } else {
        subject->setCurrentIndex(0);
      }
      continue;
    }
    if (byBird_)
      FillClipboardAnimalCombo(subject, birds_, takenBirds(), entry.AFID_ANI);
    else
      FillSpecieCombo(subject, this, database_, entry.AFID_SPE, kSpeciesEggs, 1);
    c.quantity->setText(DigitsFieldText(uint16_t(entry.QUANTITY)));
    fillSizeCombo(r, entry.SIZE);
    auto* whole = c.weightWhole;
    auto* hundredths = c.weightHundredths;
    // A weight of 0 is shown as empty edits, not as zeros.
    if (entry.WEIGHT != 0) {
      ShowDecimalWeight(unit_, ConvertDecimalWeight(uint32_t(entry.WEIGHT), unit_) / 100, whole, hundredths, whole,
                        hundredths);
    } else {
      whole->clear();
      hundredths->clear();
    }
    c.color->setText(QString::fromUtf16(entry.COLOR));
    // An entry without a location shows "<< No Location >>", which is what it holds.
    auto* location = c.location;
    const QString name = LocationName(database_, entry.AFID_LOC);
    if (name.isEmpty())
      location->setCurrentIndex(0);
    else
      SelectLocationByName(location, name);
    c.comment->setText(QString::fromUtf16(entry.COMMENT));
  }
}

// readPage has to run while page_ still names the page shown. If page_ changed first, the old
// page's text would land in the new page's entries.
void EggsClipboardDlg::onPage(int page) {
  // Clicking the radio that is already checked reports its page again, and nothing needs to be
  // read or shown then.
  if (page == page_) return;
  if (!readPage()) {
    // The clicked radio is checked by now, so the old page's radio is checked again. setChecked
    // does not emit idClicked, so onPage is not entered a second time.
    CheckClipboardPage(pageBar_, page_);
    return;
  }
  page_ = page;
  showPage();
  enableRows(-1, false);
}

// Converts just the visible rows. The weights stored for other pages do not depend on the unit,
// and showPage converts them when their page is opened.
void EggsClipboardDlg::onUnit(int unit) {
  if (unit == unit_) return;
  for (int r = 0; r < kRowsPerPage; ++r) {
    const RowWidgets& c = rows_[r];
    if (settings_.includeWeight) {
      auto* size = c.size;
      // The size code is taken before the combo is refilled and selected again after it. The name
      // list is shared by all rows, so it is rebuilt once, on the first pass.
      const int16_t code = EggSizeCodeOfRow(sizeNames_, size->currentIndex());
      if (r == 0) FillEggSizeNames(sizeNames_, settings_, unit, 0);
      FillEggSizeCombo(size, sizeNames_, code, settings_, unit);
    }
    SwitchDecimalWeightUnit(unit ? kRadioWeightMetric : kRadioWeightImperial, unit_, nullptr,
                            c.weightWhole, c.weightPoint,
                            c.weightHundredths);
  }
  // unit_ changes last, because the calls above still need the unit that the edits were showing.
  unit_ = unit;
}

// Lets the user add a location and then refreshes the combos. The row whose button was clicked
// selects the new location, or stays as it was when the returned key is 0. Other rows that had a
// selection keep it across the refill.
void EggsClipboardDlg::onNewLocation(int visibleRow) {
  const RecordId added = LocationListAdd(this, database_, nullptr, 0);
  for (int r = 0; r < kRowsPerPage; ++r) {
    auto* combo = rows_[r].location;
    if (r == visibleRow) {
      if (added != 0) FillRowLocations(this, combo, database_, added);
      continue;
    }
    if (combo->currentIndex() < 0) continue;
    FillRowLocations(this, combo, database_, SelectedLocationKey(combo));
    // "No location" has key 0, for which FillRowLocations leaves nothing selected. Index 0 is put
    // back, or readPage would ask for a location the user has already decided on.
    if (combo->currentIndex() < 0) combo->setCurrentIndex(0);
  }
}

// Locks or unlocks the dialog around the batch write. The helpers take a `disable` flag, hence the
// reversed value.
void EggsClipboardDlg::enableAll(bool enable) {
  enableHeader(!enable);
  enableRows(-1, !enable);
  enablePages(!enable);
  pageBar_.ok->setEnabled(enable);
  pageBar_.cancel->setEnabled(enable);
}

// Works on a copy, so the date and time do not enter the stored entry. A row kept after a failed
// insert therefore takes the date and time read at the next OK.
bool EggsClipboardDlg::writeEntry(EggRecord& entry, const char16_t* date, int32_t time) {
  EggRecord record = entry;
  CopyToField(record.DATE, date);
  record.TIME = time;
  return CheckDbResult(this, InsertEgg(database_, record));
}

// The checks come before the dialog is locked, so an early return leaves it usable. Just the
// visible page is read here, because onPage does not leave a page until readPage has accepted it.
void EggsClipboardDlg::accept() {
  if (!readPage()) return;
  char16_t date[256] = {};
  int32_t time = 0;
  if (!ReadClipboardDateTime(this, dateTime_, date, 256, &time)) return;
  const auto used = [this](const EggRecord& entry) { return isUsed(entry); };
  if (std::none_of(entries_.begin(), entries_.end(), used)) {
    ShowFieldError(this, rows_[0].subject, kFieldDropDownList,
                   byBird_ ? kTextAnimal : kTextSpecie, kTextErrorMissingInformation);
    return;
  }
  enableAll(false);
  // With used rows A, B and C where B fails, A is written and cleared, B and C move to the first
  // two rows, and C is not tried.
  const BatchWriteResult result = WriteRowsInOrder<EggRecord>(
      entries_, used, [&](EggRecord& entry) { return writeEntry(entry, date, time); },
      [&](EggRecord& entry) {
        // A written bird leaves the list, so it is not offered again if a later row fails and the
        // dialog stays open. This must come before the entry is reset, which would lose the key
        // compared here.
        if (byBird_) std::erase_if(birds_, [&](const ClipboardAnimal& a) { return a.AFID_ANI == entry.AFID_ANI; });
        entry = EggRecord{};
      });
  EndClipboardBatch(this, layout_, pageBar_, result, [this] {
    // The kept rows are now at the front, so page_ goes to 0 before showPage loads them. enableAll
    // then clears the unused rows and opens the pages that still apply.
    page_ = 0;
    showPage();
    enableAll(true);
  });
}

// Returns 1 when the batch was written in full, and 2 when the prompt was cancelled, start failed
// or the dialog was cancelled. A cancel after a partly written batch also gives 2.
int ShowEggsClipboard(QWidget* owner, DbHandle database, bool skipPrompt, RecordId category) {
  EggPromptParams prompt;
  int32_t last = 0;
  ReadRegistryDword(0, ProductKeyPath, &last, kDefaultsSubKey, u"LastEggClipboard");
  prompt.byBird = last != 0 ? 1 : 0;
  prompt.category = category;
  if (skipPrompt) {
    // Without the prompt, entry is by bird for the given category, and the remembered choice is
    // not rewritten.
    prompt.byBird = 1;
  } else {
    EggsClipboardPromptDlg promptDialog(database, prompt, owner);
    // The prompt writes its choices into `prompt`. A cancel returns before the remembered choice
    // is stored.
    if (RunModal(promptDialog) != 1) return 2;
    const int32_t remembered = prompt.byBird ? 1 : 0;
    WriteRegistryDword(0, ProductKeyPath, &remembered, kDefaultsSubKey, u"LastEggClipboard");
  }
  EggsClipboardDlg dialog(database, prompt.byBird != 0, prompt.category, owner);
  if (!dialog.start()) return 2;
  return RunModal(dialog) == 1 ? 1 : 2;
}
