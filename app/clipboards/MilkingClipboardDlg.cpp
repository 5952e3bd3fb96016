/*
 * Runs a paged entry dialog in which the milkings of many animals are typed and then written row
 * by row. The records of all pages live in rows_, while one set of widgets is reused for whichever
 * page is showing. Chosen animals and milkers go into the records at once; quantity, comment,
 * cream and How stay in the widgets until readPage copies them, so it must run before page_
 * changes or rows are written. The constructor builds the widgets, start fills them and must
 * return true before the dialog is run, and accept writes the filled rows and empties those that
 * went in.
 */
#include "clipboards/MilkingClipboardDlg.h"

#include "clipboards/ClipboardAnimalCombo.h"
#include "clipboards/ClipboardBatch.h"
#include "clipboards/ClipboardDateTime.h"
#include "clipboards/ClipboardPagedUi.h"
#include "production/MilkingEditor.h"
#include "reference/ContactLinkLists.h"

#include "core/quantities/QuantityEntry.h"
#include "core/AppMessage.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/reference/ContactLinks.h"
#include "db/rows/KeyCounters.h"
#include "db/production/ProductionRecords.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/KeyFilters.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/editors/MilkingHowGroup.h"
#include "ui/prompts/Prompt.h"
#include "ui/quantities/QuantityEdit.h"
#include "ui/quantities/NumberRow.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"
#include "ui/prompts/DbErrorBox.h"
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

// The numbers follow the field order of RowControls. They are not evenly spaced (the animal ids of
// the first four rows are 1281, 1283, 1285 and 1290), so they are looked up here and not computed
// as UnitButton does.
const MilkingClipboardDlg::RowControls MilkingClipboardDlg::kRowControls[kRowsPerPage] = {
    {1281, 1537, 1538, 1539, 1540, 1541, 1542, 1543, 1282, 1525},
    {1283, 1544, 1545, 1546, 1547, 1548, 1549, 1550, 1284, 1529},
    {1285, 1551, 1552, 1553, 1554, 1555, 1556, 1557, 1287, 1530},
    {1290, 1558, 1559, 1560, 1561, 1562, 1563, 1564, 1292, 1531},
    {1293, 1565, 1566, 1567, 1568, 1569, 1570, 1571, 1294, 1572},
    {1295, 1573, 1574, 1575, 1576, 1577, 1578, 1579, 1296, 1580},
    {1297, 1581, 1582, 1583, 1584, 1585, 1586, 1587, 1298, 1588},
    {1299, 1589, 1590, 1591, 1592, 1593, 1594, 1595, 1300, 1596},
    {1301, 1597, 1598, 1599, 1600, 1601, 1602, 1603, 1302, 1604},
    {1303, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1304, 1612},
    {1305, 1613, 1614, 1615, 1616, 1617, 1618, 1619, 1306, 1620},
};

namespace {

constexpr int kBitmapMilkers = 342;
constexpr int kBitmapMilkersPressed = 343;

// The choices of a row's How list after its empty first entry (the common How).
constexpr struct {
  TextId text;
  // Kept as the entry's item data and written to the record's HOW. Since 0 is a real choice here,
  // a row that follows the common How needs a different value, -1.
  int16_t how;
} kMilkingHows[] = {{kTextHand, 1}, {kTextMachine, 2}, {kTextUnspecified, 0}};

}  // namespace

// rows_ gets its full 11 * 9 = 99 entries here, so rowAt can index a row of any page without
// growing the vector.
MilkingClipboardDlg::MilkingClipboardDlg(DbHandle database, bool categorySelected, RecordId category, QWidget* parent)
    : QDialog(parent),
      database_(database),
      categorySelected_(categorySelected),
      category_(category),
      layout_(CreateDialogLayout(this)),
      rows_(size_t(kRowsPerPage * kPages)) {
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextMilkingClipboard));
  build();
  layout_->setResizable(true, false);
  layout_->restorePlacement(QStringLiteral("MilkClipSize"), QStringLiteral("MilkClipPos"));
}

// Creates and registers the widgets only. The location list, the common How and the checked unit
// stay unset until start has read the settings.
void MilkingClipboardDlg::build() {
  auto* outer = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  const ClipboardDateRow dateRow = AddClipboardDateRow(layout_, this);
  dateTime_ = dateRow.fields;
  top->addLayout(dateRow.row, 0, 0);

  auto* locationLine = new QHBoxLayout;
  auto* locationLabel = new QLabel(Text(kTextLocation), this);
  layout_->registerControl(kLocationLabel, locationLabel);
  auto* location = new QComboBox(this);
  location->setMinimumContentsLength(16);
  layout_->registerControl(kLocation, location);
  location_ = location;
  QToolButton* newLocation = newLocation_ = layout_->addBitmapButton(kNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorFixed);
  layout_->setTip(kNewLocation, kTextCreateNewItemInList, kTextNew);
  locationLine->addWidget(locationLabel);
  locationLine->addWidget(location, 1);
  locationLine->addWidget(newLocation);
  top->addLayout(locationLine, 0, 1);
  connect(newLocation, &QToolButton::clicked, this, [this, location] {
    const RecordId added = LocationListAdd(this, database_, nullptr, 0);
    // A zero key means that nothing was added, and the list keeps its selection. Otherwise the
    // list is refilled with the new key in the place where start passes the location from the
    // settings.
    if (added != 0) FillLocationCombo(this, location, database_, added, 1);
  });

  const MilkingHowGroup how = how_ = AddMilkingHowGroup(layout_, this, false);
  QToolButton* defaults = layout_->addBitmapButton(kDefaultMilkers, kBitmapMilkers, kBitmapMilkersPressed, kAnchorFixed);
  defaultMilkersButton_ = defaults;
  how.buttons->addWidget(defaults);
  connect(defaults, &QToolButton::clicked, this, &MilkingClipboardDlg::onDefaultMilkers);
  top->addWidget(how.group, 1, 0);

  auto* quantity = new QGroupBox(Text(kTextQuantity), this);
  layout_->registerControl(kQuantityGroup, quantity, kAnchorFixed);
  auto* units = new QHBoxLayout(quantity);
  // The position in this array is the unit number held in unit_ and the settings: 0 is pounds and
  // ounces, 4 is liters. Reordering the texts would put wrong labels on the buttons.
  const TextId unitTexts[] = {kTextPoundsAndOunces, kTextKilograms, kTextGallons, kTextQuarts, kTextLiters};
  for (int unit = 0; unit < 5; ++unit) {
    auto* radio = new QRadioButton(Text(unitTexts[unit]), quantity);
    layout_->registerControl(UnitButton(unit), radio);
    unitButtons_[unit] = radio;
    units->addWidget(radio);
    // Qt emits clicked for a user's click but not for setChecked, so checking the initial button
    // in start does not run onUnit.
    connect(radio, &QRadioButton::clicked, this, [this, unit] { onUnit(unit); });
  }
  top->addWidget(quantity, 1, 1);
  outer->addLayout(top);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  layout_->registerControl(kRowsFrame, frame, kAnchorGrowWidth);
  auto* grid = new QGridLayout(frame);
  const auto heading = [&](int id, const QString& text, int column, int span) {
    auto* label = new QLabel(text, frame);
    // The cream and How columns lie to the right of the comment, which takes the extra width, so
    // their headings are anchored right like the controls below them.
    layout_->registerControl(id, label, id == kCreamHeading || id == kHowHeading ? kAnchorRight : kAnchorNone);
    grid->addWidget(label, 0, column, 1, span);
    return label;
  };
  heading(kAnimalHeading, Text(kTextAnimal), 0, 1);
  quantityHeading_ = heading(kQuantityHeading, Text(kTextWeight), 1, 3);
  heading(kCommentHeading, Text(kTextComment), 4, 1);
  heading(kCreamHeading, QStringLiteral("% ") + Text(kTextCream), 5, 3);
  heading(kHowHeading, Text(kTextHow), 8, 1);
  for (int row = 0; row < kRowsPerPage; ++row) buildRow(grid, row);
  grid->setColumnStretch(4, 1);
  outer->addWidget(frame, 1);
  // Moves the focus from a whole-number field to the fraction field of the same row and selects
  // its text, so the next digits replace it. With 12 typed in the whole field, the separator and
  // then 5 leave 12 and 5 in the two fields. If no such field has the focus, nothing happens.
  layout_->onMessage(kMsgDecimalSeparator, [this](intptr_t, intptr_t) {
    for (const RowWidgets& c : rowWidgets_) {
      QLineEdit* next = c.quantityWhole->hasFocus() ? c.quantityFraction
                        : c.creamWhole->hasFocus()  ? c.creamFraction
                                                    : nullptr;
      if (!next) continue;
      next->setFocus();
      next->selectAll();
      return;
    }
  });

  pageBar_ = AddClipboardPageBar(this, layout_, kPages, QStringLiteral("::/html/AFMilking.htm#Clipboard"),
                                 [this](int page) { onPage(page); });
  outer->addLayout(pageBar_.row);

  layout_->setTip(kDefaultMilkers, kTextMilkerSToApplyToEach, kTextMilker);
}

// The handlers capture the visible row and not a record, because the same widgets serve all pages.
// rowAt adds the page when a handler runs: visible row 3 is record 3 on page 0 and record 2 * 11 +
// 3 = 25 on page 2.
void MilkingClipboardDlg::buildRow(QGridLayout* grid, int visibleRow) {
  const RowControls& c = kRowControls[visibleRow];
  QWidget* frame = grid->parentWidget();
  const int line = visibleRow + 1;
  auto* animal = new ClipboardAnimalCombo(frame);
  // The list is filled each time it opens, since the animals still free depend on what the other
  // rows have chosen by then.
  animal->beforePopup = [this, visibleRow] { fillAnimalCombo(visibleRow); };
  // Qt emits activated only when the user picks an entry, so filling or clearing the list from
  // showPage does not run onAnimalChosen.
  connect(animal, &QComboBox::activated, this, [this, visibleRow] { onAnimalChosen(visibleRow); });
  layout_->registerControl(c.animal, animal);
  grid->addWidget(animal, line, 0);
  QLineEdit* whole = ClipboardDigitsEdit(frame, 2);
  auto* separator = new QLabel(frame);
  QLineEdit* fraction = ClipboardDigitsEdit(frame, 3, false);
  SubclassNumericEdit(whole, separator);
  layout_->registerControl(c.quantityWhole, whole);
  layout_->registerControl(c.separator, separator);
  layout_->registerControl(c.quantityFraction, fraction);
  grid->addWidget(NumberRow(frame, {whole, separator, fraction}), line, 1, 1, 3);
  auto* comment = new QLineEdit(frame);
  comment->setMaxLength(255);
  layout_->registerControl(c.comment, comment, kAnchorGrowWidth);
  grid->addWidget(comment, line, 4);
  QLineEdit* creamWhole = ClipboardDigitsEdit(frame, 2);
  auto* point = new QLabel(PairSeparatorText(u'.'), frame);
  QLineEdit* creamFraction = ClipboardDigitsEdit(frame, 2, false);
  SubclassNumericEdit(creamWhole);
  layout_->registerControl(c.creamWhole, creamWhole, kAnchorRight);
  layout_->registerControl(c.creamPoint, point, kAnchorRight);
  layout_->registerControl(c.creamFraction, creamFraction, kAnchorRight);
  grid->addWidget(NumberRow(frame, {creamWhole, point, creamFraction}), line, 5, 1, 3);
  auto* how = new QComboBox(frame);
  how->addItem(QString());
  for (const auto& choice : kMilkingHows) how->addItem(Text(choice.text), int(choice.how));
  layout_->registerControl(c.how, how, kAnchorRight);
  grid->addWidget(how, line, 8);
  QToolButton* milkers = layout_->addBitmapButton(c.milkers, kBitmapMilkers, kBitmapMilkersPressed, kAnchorRight);
  grid->addWidget(milkers, line, 9);
  rowWidgets_[visibleRow] = {animal, whole, separator, fraction, comment, creamWhole, creamFraction, how, milkers};
  connect(milkers, &QToolButton::clicked, this, [this, visibleRow] { onRowMilkers(visibleRow); });
}

// The settings come first because the date, location, common How, unit and default milkers are
// taken from them, and the quantity fields can be prepared only once unit_ is known.
// layout_->ready is set last, and only on success.
bool MilkingClipboardDlg::start() {
  settings_ = MilkingSettings{};
  if (!LoadMilkingSettingsForUse(this, database_, settings_)) return false;
  ShowClipboardToday(dateTime_, settings_.today, settings_.now);
  FillLocationCombo(this, location_, database_, settings_.location, 1);
  ShowMilkingHow(how_, settings_.how);
  // The number indexes the five unit buttons, so a stored value outside 0 to 4 falls back to 0; a
  // stored 7, for example, selects pounds and ounces.
  unit_ = settings_.unit < 0 || settings_.unit > 4 ? 0 : settings_.unit;
  unitButtons_[unit_]->setChecked(true);
  // Zero keys are left out. The others are appended to defaultMilkers_, so this expects the list
  // to be empty, as it is when start runs once per dialog.
  for (RecordId key : SplitMilkerKeys(settings_.milkers))
    if (key != 0) defaultMilkers_.push_back(key);
  showDefaultMilkersTip();
  for (int row = 0; row < kRowsPerPage; ++row) {
    const RowWidgets& c = rowWidgets_[row];
    // All rows share one quantity heading, so only row 0 passes it on.
    PrepareQuantityEntry(unit_, row == 0 ? quantityHeading_ : nullptr,
                         c.quantityWhole, c.separator,
                         c.quantityFraction);
    showRowMilkersTip(row);
  }
  // -1 stands for all visible rows. None has an animal yet, so only the animal lists become
  // usable.
  enableRows(-1, false);
  enablePages(false);

  species_ = LoadClipboardSpecies(this, database_, kSpeciesMilking, kTextMilking);
  if (!species_) return false;
  // Without a selected category nothing is queried, eligible_ stays empty and the message below
  // covers that case too.
  if (categorySelected_)
    eligible_ = WithoutEndEntry(QueryClipboardRows(this, database_, category_, species_.get(), 0));
  if (eligible_.empty()) {
    SayNoEligibleAnimals(this, kTextMilking);
    return false;
  }
  layout_->ready = true;
  return true;
}

// Covers the rows of all pages, not just the visible one. No readPage is needed first, because
// onAnimalChosen stores the animal in its record at once.
std::vector<RecordId> MilkingClipboardDlg::takenAnimals() const {
  return TakenAnimals(rows_, [](const MilkingClipboardRow& row) { return row.record.AFID_ANI; });
}

// The row's own animal is among the taken ones as well, so it is passed separately as the current
// choice.
void MilkingClipboardDlg::fillAnimalCombo(int visibleRow) {
  FillClipboardAnimalCombo(rowWidgets_[visibleRow].animal, eligible_, takenAnimals(),
                           rowAt(visibleRow).record.AFID_ANI);
}

void MilkingClipboardDlg::onAnimalChosen(int visibleRow) {
  const RowWidgets& c = rowWidgets_[visibleRow];
  const RecordId animal = SelectedAnimalKey(c.animal);
  MilkingClipboardRow& row = rowAt(visibleRow);
  // Choosing no animal resets the whole record, its milkers and How included, and enableRows then
  // empties the widgets. Changing from one animal to another replaces only the key, so amounts
  // already typed stay in the row.
  if (animal == 0)
    row = MilkingClipboardRow{};
  else
    row.record.AFID_ANI = animal;
  showRowMilkersTip(visibleRow);
  enableRows(visibleRow, false);
  enablePages(false);
  if (animal != 0) {
    auto* whole = c.quantityWhole;
    whole->setFocus();
    whole->selectAll();
  }
}

// A visibleRow of -1 handles all rows of the page, any other value just that one. The animal list
// depends on disable alone, since an empty row must still be able to get an animal; the other
// controls also need the row to have one.
void MilkingClipboardDlg::enableRows(int visibleRow, bool disable) {
  for (int r = 0; r < kRowsPerPage; ++r) {
    if (visibleRow >= 0 && r != visibleRow) continue;
    const RowWidgets& c = rowWidgets_[r];
    const bool used = rowAt(r).record.AFID_ANI != 0;
    c.animal->setEnabled(!disable);
    for (QWidget* control : std::initializer_list<QWidget*>{c.quantityWhole, c.quantityFraction, c.comment,
                                                            c.creamWhole, c.creamFraction, c.how, c.milkers})
      control->setEnabled(!disable && used);
    // Only an unused row is emptied, and only while the page is being enabled. Disabling the page
    // for a write therefore leaves all text in place.
    if (used || disable) continue;
    for (QLineEdit* edit : {c.quantityWhole, c.quantityFraction, c.comment, c.creamWhole, c.creamFraction})
      edit->clear();
    c.how->setCurrentIndex(0);
  }
}

// Takes the flags from all rows, so it has to run again whenever a row gains or loses its animal.
void MilkingClipboardDlg::enablePages(bool disable) {
  const auto used = UsedRowFlags(rows_, [](const MilkingClipboardRow& row) { return row.record.AFID_ANI != 0; });
  EnableClipboardPages(pageBar_, used, kRowsPerPage, disable);
}

void MilkingClipboardDlg::enableDefaults(bool disable) {
  EnableClipboardDateRow(dateTime_, !disable);
  for (QWidget* control : std::initializer_list<QWidget*>{location_, newLocation_, how_.hand, how_.machine,
                                                          how_.unspecified, defaultMilkersButton_})
    control->setEnabled(!disable);
  for (QRadioButton* unit : unitButtons_) unit->setEnabled(!disable);
}

// Copies the typed fields of the showing page into its records. Rows without an animal are skipped
// and keep their default record. The animal and the milkers are not read here, because their own
// handlers have already stored them.
void MilkingClipboardDlg::readPage() {
  for (int r = 0; r < kRowsPerPage; ++r) {
    MilkingRecord& record = rowAt(r).record;
    if (record.AFID_ANI == 0) continue;
    const RowWidgets& c = rowWidgets_[r];
    // unit_ must still be the unit in which the fields are shown; this is why onUnit changes it
    // only after switching the rows.
    record.QUANTITY = int32_t(ReadKeptQuantity(keptQuantities_[r], unit_, c.quantityWhole, c.quantityFraction));
    CopyToField(record.COMMENT, TrimmedText(u'B', c.comment->text()));
    record.CREAM = ReadCream(keptCreams_[r], c.creamWhole, c.creamFraction);
    auto* how = c.how;
    // Goes by the index because the empty first entry carries no data: its toInt would give 0,
    // which means Unspecified, instead of the -1 that follows the common How.
    record.HOW = how->currentIndex() <= 0 ? int16_t(-1) : int16_t(how->currentData().toInt());
  }
}

// Fills the widgets from the records of page_, which the caller must have set already. Both
// callers enable the rows afterwards, and that step is needed to finish the empty ones.
void MilkingClipboardDlg::showPage() {
  for (int r = 0; r < kRowsPerPage; ++r) {
    const RowWidgets& c = rowWidgets_[r];
    const MilkingRecord& record = rowAt(r).record;
    auto* animal = c.animal;
    // What was kept belongs to the record shown in this row before. Left in place, it could be
    // taken for the amount of the new record when the page is read.
    keptQuantities_[r] = KeptQuantity{};
    keptCreams_[r].forget();
    // Only the animal list is cleared here; the remaining widgets of an empty row are cleared by
    // the enableRows call that follows showPage.
    if (record.AFID_ANI == 0) {
      ClearClipboardAnimalCombo(animal);
      continue;
    }
    FillClipboardAnimalCombo(animal, eligible_, takenAnimals(), record.AFID_ANI);
    auto* whole = c.quantityWhole;
    auto* fraction = c.quantityFraction;
    // A quantity of 0 is shown as two empty fields, not as a typed zero.
    if (record.QUANTITY != 0) {
      ShowKeptQuantity(keptQuantities_[r], uint32_t(record.QUANTITY), unit_, whole, fraction);
    } else {
      whole->clear();
      fraction->clear();
    }
    c.comment->setText(QString::fromUtf16(record.COMMENT));
    auto* creamWhole = c.creamWhole;
    auto* creamFraction = c.creamFraction;
    ShowCream(keptCreams_[r], record.CREAM, creamWhole, creamFraction);
    auto* how = c.how;
    // A HOW of 0 is found at index 3, the Unspecified entry, and 2 at index 2. Both -1 and a value
    // not in the list end at index 0, the empty entry.
    const int index = record.HOW < 0 ? -1 : how->findData(int(record.HOW));
    how->setCurrentIndex(index < 0 ? 0 : index);
    showRowMilkersTip(r);
  }
}

void MilkingClipboardDlg::onPage(int page) {
  if (page == page_) return;
  // rowAt works from page_, so the page must be read before page_ changes; otherwise the typed
  // values would land in the records of the new page.
  readPage();
  page_ = page;
  showPage();
  enableRows(-1, false);
}

// Only the visible rows are switched. Quantities of other pages rest in their records, and
// showPage shows them in whatever unit is current by then. The new unit is passed as its button id
// and the old one as a plain number: going from 0 to 4 passes 1536 and 0.
void MilkingClipboardDlg::onUnit(int unit) {
  if (unit == unit_) return;
  for (int r = 0; r < kRowsPerPage; ++r) {
    const RowWidgets& c = rowWidgets_[r];
    SwitchKeptQuantityUnit(keptQuantities_[r], UnitButton(unit), unit_, r == 0 ? quantityHeading_ : nullptr,
                           c.quantityWhole, c.separator, c.quantityFraction);
  }
  unit_ = unit;
}

void MilkingClipboardDlg::onRowMilkers(int visibleRow) {
  MilkingClipboardRow& row = rowAt(visibleRow);
  const std::vector<RecordId> preset = row.milkers.value_or(std::vector<RecordId>{});
  auto picked = PickLinkedContacts(this, database_, preset, kContactMilker, kTextMilker);
  // No result leaves the row's milkers as they were. An empty list is a result and is stored, but
  // the tip and writeRow treat it like no list at all.
  if (!picked) return;
  row.milkers = std::move(*picked);
  showRowMilkersTip(visibleRow);
}

// Filled rows without milkers of their own follow a change made here too, because writeRow looks
// up the default milkers only at the moment of writing.
void MilkingClipboardDlg::onDefaultMilkers() {
  auto picked = PickLinkedContacts(this, database_, defaultMilkers_, kContactMilker, kTextMilkerSToApplyToEach);
  if (!picked) return;
  defaultMilkers_ = std::move(*picked);
  showDefaultMilkersTip();
}

void MilkingClipboardDlg::showRowMilkersTip(int visibleRow) {
  const MilkingClipboardRow& row = rowAt(visibleRow);
  QWidget* button = rowWidgets_[visibleRow].milkers;
  const QString title = Text(kTextMilker);
  // This is the same test writeRow uses to fall back on the default milkers, so the two must
  // change together or the tip would announce other milkers than those saved.
  if (!row.milkers || row.milkers->empty()) {
    button->setToolTip(title + QStringLiteral("\n") + Text(kTextNoneSelectedDefaultAsDefinedAbove));
    return;
  }
  char16_t names[1024] = {};
  CopyToField(names, Text(kTextMilkerSOfThisAnimal));
  FormatContactNames(database_, *row.milkers, names, 1024);
  button->setToolTip(title + QStringLiteral("\n") + QString::fromUtf16(names));
}

void MilkingClipboardDlg::showDefaultMilkersTip() {
  char16_t names[1024] = {};
  CopyToField(names, Text(kTextMilkerSToApplyToEach));
  FormatContactNames(database_, defaultMilkers_, names, 1024);
  defaultMilkersButton_->setToolTip(Text(kTextMilker) + QStringLiteral("\n") + QString::fromUtf16(names));
}

// Locks the dialog during the batch and frees it afterwards, OK and Cancel included. The three
// helpers take a disable flag, hence the negations.
void MilkingClipboardDlg::enableAll(bool enable) {
  enableDefaults(!enable);
  enableRows(-1, !enable);
  enablePages(!enable);
  pageBar_.ok->setEnabled(enable);
  pageBar_.cancel->setEnabled(enable);
}

bool MilkingClipboardDlg::writeRow(MilkingClipboardRow& row, const char16_t* date, int32_t time, int32_t location,
                                   int16_t how) {
  // The common values go into a copy. A row that fails keeps its HOW of -1, so the next try takes
  // the date, time, location and How set by then.
  MilkingRecord record = row.record;
  CopyToField(record.DATE, date);
  record.TIME = time;
  record.AFID_LOC = location;
  // Only -1 takes the common How. With Machine (2) set for all, a row at -1 is written as 2, while
  // one set to Unspecified stays 0.
  if (record.HOW == -1) record.HOW = how;
  const std::vector<RecordId>& milkers = row.milkers && !row.milkers->empty() ? *row.milkers : defaultMilkers_;
  // The milking and its milker links are one change: a row is either written whole or
  // stays in the clipboard for another try.
  return CheckDbResult(this, InsertMilkingWithMilkers(database_, record, milkers));
}

void MilkingClipboardDlg::accept() {
  // Must come first, since the checks and the writing below look only at the records. The early
  // returns that follow leave the dialog open with nothing written.
  readPage();
  char16_t date[256] = {};
  int32_t time = 0;
  if (!ReadClipboardDateTime(this, dateTime_, date, 256, &time)) return;
  const int32_t location = SelectedLocationKey(location_);
  const int16_t how = CheckedMilkingHow(how_);
  const auto used = [](const MilkingClipboardRow& row) { return row.record.AFID_ANI != 0; };
  if (std::none_of(rows_.begin(), rows_.end(), used)) {
    ShowFieldError(this, rowWidgets_[0].animal, kFieldDropDownList, kTextAnimal, kTextErrorMissingInformation);
    return;
  }
  enableAll(false);
  const BatchWriteResult result = WriteRowsInOrder<MilkingClipboardRow>(
      rows_, used, [&](MilkingClipboardRow& row) { return writeRow(row, date, time, location, how); },
      [&](MilkingClipboardRow& row) {
        // The animal is removed from the offered ones before the row is reset, as the reset would
        // turn the key compared here into 0. With the row empty, a further OK does not write it
        // twice.
        std::erase_if(eligible_, [&](const ClipboardAnimal& a) { return a.AFID_ANI == row.record.AFID_ANI; });
        row = MilkingClipboardRow{};
      });
  EndClipboardBatch(this, layout_, pageBar_, result, [this] {
    // Sets the page directly, because onPage(0) would return at once when page 0 is already
    // showing and leave the written rows on the screen.
    page_ = 0;
    showPage();
    enableAll(true);
  });
}

int ShowMilkingClipboard(QWidget* owner, DbHandle database, bool categorySelected, RecordId category) {
  MilkingClipboardDlg dialog(database, categorySelected, category, owner);
  if (!dialog.start()) return 2;
  // Any result other than 1 becomes 2, so the caller sees the same value for a cancelled dialog as
  // for one that could not start.
  return RunModal(dialog) == 1 ? 1 : 2;
}
