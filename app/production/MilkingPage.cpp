// The Milking page of the milking editor (template 1386).
#include "production/MilkingEditor.h"

#include "reference/ContactLinkLists.h"
#include "reference/ContactsManager.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/QuantityEntry.h"
#include "core/AppMessage.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/reference/ContactLinks.h"
#include "db/production/ProductionRecords.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/KeyFilters.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/editors/MilkingHowGroup.h"
#include "ui/quantities/QuantityEdit.h"
#include "ui/quantities/NumberRow.h"
#include "ui/editors/DigitsValidator.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kContactColumnSet = 1090;
constexpr int kMilkerSubSet = 2;

// The width fits two digits more than asked for, plus 12 pixels: a two-digit edit is as wide as
// four zeros and the margin. The length limit is separate and comes from DigitsFieldLength.
QLineEdit* DigitsEdit(QWidget* parent, int digits) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(DigitsFieldLength(digits));
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, u'0')) + 12);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

}  // namespace

void ShowCream(KeptValue<int16_t>& kept, int16_t cream, QLineEdit* whole, QLineEdit* hundredths) {
  const CreamTexts texts = CreamTextsOf(cream);
  // In the region's digits, as the amount fields show theirs.
  for (auto [edit, text] : {std::pair{whole, AmountFieldText(texts.whole)},
                            std::pair{hundredths, AmountFieldText(texts.hundredths)}}) {
    // The limit has to grow before setText(), since QLineEdit cuts text that exceeds its maximum
    // length. It never shrinks here.
    edit->setMaxLength(std::max<int>(edit->maxLength(), int(text.size())));
    edit->setText(text);
  }
  // The texts are read back from the edits, so the later comparison uses exactly what the controls
  // hold.
  kept.keep(cream, {whole->text(), hundredths->text()});
}

// With "5" and "05" still in the edits, the stored number comes back as it was, without a trip
// through text. Changing either edit makes both texts count.
int16_t ReadCream(const KeptValue<int16_t>& kept, const QLineEdit* whole, const QLineEdit* hundredths) {
  return kept.untouched({whole->text(), hundredths->text()}).value_or(CreamFromTexts(whole->text(), hundredths->text()));
}

MilkingGeneralPage::MilkingGeneralPage(MilkingEditParams& params, DbHandle database, QWidget* parent)
    : ProductionPage(database, parent), params_(params) {
  setObjectName(QStringLiteral("MilkingGeneralPage"));
  build();
  showRecord();
  // Edit and Remove start shown; from now on they follow the milkers' selection.
  layout_->ready = true;
}

// Builds the controls in grid rows from date (0) to milkers (6), the row that takes spare height,
// and keeps pointers to those used later. It must run before showRecord(), which fills them.
// Controls are registered under their ids, by which a failed check names its field.
void MilkingGeneralPage::build() {
  auto* grid = new QGridLayout(this);
  addDateRow(grid, 0);
  addLocationRow(grid, 1);

  const MilkingHowGroup how = how_ = AddMilkingHowGroup(layout_, this, false);
  how.buttons->addStretch(1);
  grid->addWidget(how.group, 2, 0, 1, 2);

  auto* creamLabel = new QLabel(Text(kTextCream), this);
  layout_->registerControl(kCreamLabel, creamLabel);
  grid->addWidget(creamLabel, 3, 0);
  QLineEdit* creamWhole = DigitsEdit(this, 2);
  QLineEdit* creamHundredths = DigitsEdit(this, 2);
  creamHundredths->setAlignment(Qt::AlignLeft);
  auto* point = new QLabel(PairSeparatorText(u'.'), this);
  auto* percent = new QLabel(QStringLiteral("%"), this);
  layout_->registerControl(kCreamWhole, creamWhole);
  layout_->registerControl(kCreamPoint, point);
  layout_->registerControl(kCreamHundredths, creamHundredths);
  layout_->registerControl(kCreamPercent, percent);
  creamWhole_ = creamWhole;
  creamHundredths_ = creamHundredths;
  // Changes the edit's key handling; closePage() undoes it for this edit and for the whole part of
  // the quantity, so a further edit treated this way needs its own restore there.
  SubclassNumericEdit(creamWhole);
  auto* creamLine = new QHBoxLayout;
  creamLine->addWidget(NumberRow(this, {creamWhole, point, creamHundredths, percent}));
  creamLine->addStretch(1);
  grid->addLayout(creamLine, 3, 1);

  auto* quantity = new QGroupBox(Text(kTextQuantity), this);
  layout_->registerControl(kQuantityGroup, quantity, kAnchorFixed);
  auto* quantityBox = new QVBoxLayout(quantity);
  auto* units = new QHBoxLayout;
  const TextId unitTexts[] = {kTextPoundsAndOunces, kTextKilograms, kTextGallons, kTextQuarts, kTextLiters};
  for (int unit = 0; unit < 5; ++unit) {
    auto* radio = new QRadioButton(Text(unitTexts[unit]), quantity);
    layout_->registerControl(UnitButton(unit), radio);
    unitButtons_[unit] = radio;
    units->addWidget(radio);
    // The clicked signal is not sent by setChecked(), so showRecord() can select the unit without
    // starting a conversion.
    connect(radio, &QRadioButton::clicked, this, [this, unit] { switchUnit(unit); });
  }
  quantityBox->addLayout(units);
  auto* amount = new QHBoxLayout;
  auto* amountLabel = new QLabel(quantity);
  QLineEdit* whole = DigitsEdit(quantity, 2);
  auto* separator = new QLabel(quantity);
  QLineEdit* fraction = DigitsEdit(quantity, 3);
  fraction->setAlignment(Qt::AlignLeft);
  layout_->registerControl(kQuantityLabel, amountLabel);
  layout_->registerControl(kQuantityWhole, whole);
  layout_->registerControl(kQuantitySeparator, separator);
  layout_->registerControl(kQuantityFraction, fraction);
  quantityLabel_ = amountLabel;
  quantityWhole_ = whole;
  quantitySeparator_ = separator;
  quantityFraction_ = fraction;
  SubclassNumericEdit(whole, separator);
  amount->addWidget(amountLabel);
  amount->addWidget(NumberRow(quantity, {whole, separator, fraction}));
  amount->addStretch(1);
  quantityBox->addLayout(amount);
  grid->addWidget(quantity, 4, 0, 1, 2);
  // A decimal separator moves the focus from a whole part to its fraction and selects the text
  // there, so the next digit replaces it. With the focus in any other control nothing happens.
  layout_->onMessage(kMsgDecimalSeparator, [creamWhole, creamHundredths, whole, fraction](intptr_t, intptr_t) {
    QLineEdit* next = creamWhole->hasFocus() ? creamHundredths : whole->hasFocus() ? fraction : nullptr;
    if (!next) return;
    next->setFocus();
    next->selectAll();
  });

  addCommentRow(grid, 5);

  milkers_ = new RecordListView(this);
  layout_->registerControl(kMilkers, milkers_, kAnchorGrowWidth);
  milkers_->records()->setTextFunction(ListedRowText);
  PrepareListView(milkers_, kContactColumnSet, kMilkerSubSet);
  milkers_->setSorting(1);
  milkers_->watchColumnChanges(kContactColumnSet);
  milkers_->setMinimumHeight(80);
  auto* milkerLine = new QHBoxLayout;
  milkerLine->addWidget(milkers_, 1);
  auto* milkerButtons = new QVBoxLayout;
  // The tip is set by control id, so the button must be added first. The lambda captures locals by
  // reference and is used only while build() runs.
  const auto button = [&](int id, int normal, int pressed, TextId tipText, TextId titleText, void (MilkingGeneralPage::*slot)()) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, kAnchorRight);
    layout_->setTip(id, tipText, titleText);
    milkerButtons->addWidget(widget);
    connect(widget, &QToolButton::clicked, this, slot);
    return widget;
  };
  button(kNewMilker, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList, kTextNew,
         &MilkingGeneralPage::onNewMilker);
  editMilker_ = button(kEditMilker, kBitmapEdit, kBitmapEditPressed, kTextEditItemInList, kTextEdit,
         &MilkingGeneralPage::onEditMilker);
  removeMilker_ = button(kRemoveMilker, kBitmapDelete, kBitmapDeletePressed, kTextRemoveItemFromList, kTextRemove,
         &MilkingGeneralPage::onRemoveMilker);
  button(kPickMilker, 332, 333, kTextListOfItems, kTextList, &MilkingGeneralPage::onPickMilker);
  milkerButtons->addStretch(1);
  milkerLine->addLayout(milkerButtons);
  grid->addLayout(milkerLine, 6, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(6, 1);
  // Selection changes are ignored until the constructor sets ready, so filling the list in
  // showRecord() does not hide Edit and Remove.
  connect(milkers_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (layout_->ready) updateMilkerButtons();
  });
}

// A stored milking (nonzero key) shows its own values. A new one takes date, time, location,
// milking method, unit and milkers from the settings, while cream and comment come from the empty
// record.
void MilkingGeneralPage::showRecord() {
  const MilkingRecord& record = params_.record;
  const MilkingSettings& settings = params_.settings;
  const bool stored = record.AFID_MLK != 0;
  showDateTime(stored, record.DATE, record.TIME, settings.today, settings.now);
  fillLocations(stored ? record.AFID_LOC : settings.location);
  const int how = stored ? record.HOW : settings.how;
  ShowMilkingHow(how_, how);
  ShowCream(keptCream_, record.CREAM, creamWhole_, creamHundredths_);

  const auto quantity = static_cast<uint32_t>(record.QUANTITY);
  // The last two decimal digits of a stored quantity are its unit code: a value ending in 03 gives
  // 3, Quarts. The unsigned cast above keeps the remainder from being negative. A code outside 0
  // to 4, such as 57, falls back to 0, Pounds and Ounces, so the index into unitButtons_ stays in
  // range.
  int unit = stored ? static_cast<int>(quantity % 100) : settings.unit;
  if (unit < 0 || unit > 4) unit = 0;
  params_.currentUnit = unit;
  unitButtons_[unit]->setChecked(true);
  // Only a stored quantity is kept beside its texts, so that ReadKeptQuantity can work from the
  // original number; a new milking starts at 0 with nothing kept.
  if (stored)
    ShowKeptQuantity(keptQuantity_, quantity, unit, quantityWhole_, quantityFraction_);
  else
    ShowQuantity(unit, 0, quantityWhole_, quantityFraction_);
  PrepareQuantityEntry(unit, quantityLabel_, quantityWhole_,
                       quantitySeparator_, quantityFraction_);
  comment_->setText(QString::fromUtf16(record.COMMENT));

  // A stored milking lists the contacts linked to its key. A new one has no key yet, so its list
  // is filled from the contact keys in the settings, and these are linked only when it is saved.
  if (stored)
    FillLinkedContactList(this, database_, milkers_, {}, 1, record.AFID_MLK, kLinkMilking, kContactMilker);
  else
    FillContactListFromIds(this, database_, milkers_, {}, 1, 0, SplitMilkerKeys(settings.milkers), 0);
}

// The conversion needs the unit being left as well as the one chosen. Going from Kilograms to
// Liters passes currentUnit 1 and button 1536 (1532 + 4); the result must be stored in
// currentUnit, because the next switch starts from it.
void MilkingGeneralPage::switchUnit(int unit) {
  params_.currentUnit =
      SwitchKeptQuantityUnit(keptQuantity_, UnitButton(unit), params_.currentUnit, quantityLabel_, quantityWhole_,
                             quantitySeparator_, quantityFraction_);
  auto* whole = quantityWhole_;
  whole->setFocus();
  whole->selectAll();
}

// Without a selected row both buttons are hidden as well as disabled.
void MilkingGeneralPage::updateMilkerButtons() {
  const bool selected = GetSelectedListItem(milkers_) >= 0;
  for (QToolButton* button : {editMilker_, removeMilker_}) {
    button->setEnabled(selected);
    button->setVisible(selected);
  }
}

// A key of 0 means no contact was added. Otherwise the contact joins this page's list, and its
// link to the milking waits for rowsWritten().
void MilkingGeneralPage::onNewMilker() {
  const RecordId added = ContactListAdd(this, database_, nullptr, 0, kContactMilker);
  if (added != 0) AddContactToCheckList(this, database_, milkers_, added, 0, 0);
}

void MilkingGeneralPage::onEditMilker() { ContactListEdit(this, database_, milkers_); }

// Takes the milker off the page's list only. The links are written from that list on saving, so
// cancelling the editor leaves the stored ones alone.
void MilkingGeneralPage::onRemoveMilker() {
  const int row = GetSelectedListItem(milkers_);
  if (row < 0) return;
  if (MessageBox(this, Text(kTextAreYouSureYouWantToRemove), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  milkers_->records()->removeRecordAt(row);
  updateMilkerButtons();
}

// The selected milker's key is handed to the contacts list, and a returned 0 leaves the milkers
// unchanged.
void MilkingGeneralPage::onPickMilker() {
  const RecordId selected = SelectedContactKey(milkers_);
  const RecordId chosen =
      ShowContactsList(this, database_, selected, kContactMilker, kTextMilker, 1);
  if (chosen != 0) AddContactToCheckList(this, database_, milkers_, chosen, 1, 0);
}

// Copies the controls into the block's record. Date, time and location are checked in that order,
// and the first refusal ends the copying after cream is read, leaving method, comment and quantity
// unread.
void MilkingGeneralPage::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<MilkingPageBlock&>(pageBlock);
  MilkingRecord& record = block.record;
  // Cream is read even when an earlier field is refused.
  const auto readRest = [&] {
    record.CREAM = ReadCream(keptCream_, creamWhole_, creamHundredths_);
  };
  if (!readDateTime(block, record.DATE, &record.TIME) || !readLocation(block, false, &record.AFID_LOC)) {
    readRest();
    return;
  }
  record.HOW = CheckedMilkingHow(how_);
  readRest();
  CopyToField(record.COMMENT, enteredComment());
  // The checked radio decides the unit used for reading, not params_.currentUnit.
  for (int unit = 0; unit < 5; ++unit) {
    if (!unitButtons_[unit]->isChecked()) continue;
    record.QUANTITY = static_cast<int32_t>(ReadKeptQuantity(keptQuantity_, unit, quantityWhole_, quantityFraction_));
    return;
  }
  // Reached only when no unit is checked; the failure is attached to the first unit button, id
  // 1532.
  record.QUANTITY = 0;
  block.fail(UnitButton(0), 0, kTextQuantity, kTextErrorMissingInformation);
}

// Called through save()'s callback while the milking is being saved, when the record must already
// have its key for the links. The outcome is reported in block.ok.
void MilkingGeneralPage::rowsWritten(PageBlock& pageBlock) {
  auto& block = static_cast<MilkingPageBlock&>(pageBlock);
  block.ok = WriteContactLinks(window(), database_, milkers_, block.record.AFID_MLK, kLinkMilking, kContactMilker);
}

// Undoes the two SubclassNumericEdit calls of build(). The frame gets here through PageClose,
// after OK as well as after Cancel.
void MilkingGeneralPage::closePage() {
  RestoreKeyHandling(creamWhole_);
  RestoreKeyHandling(quantityWhole_);
}
