/*
 * Shows one offspring with its born event and lets the user change the event's type, comment and
 * weight; the animal's own fields, the date and the location are display only. showAnimal draws
 * entry_.row.animal and showBornEvent draws entry_.bornEvent, both into widgets that build must
 * have made first. Typed values stay in the widgets until accept has checked the type and copies
 * them to entry_.bornEvent; the code here issues no database write itself. The animal is changed
 * through the editAnimal_ callback, after which its row is read again and redrawn.
 */
#include "animals/OffspringDlg.h"

#include "core/AppMessage.h"
#include "core/quantities/Quantity.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/rows/ChoiceRows.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/QueryIo.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/OkCancelRow.h"
#include "ui/editors/EditorFields.h"
#include "ui/quantities/WeightEntry.h"
#include "ui/KeyFilters.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/quantities/QuantityEdit.h"
#include "ui/RunModal.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr int16_t kClassificationBorn = 3;
constexpr int kOffspringTextCapacity = 256;

// The event types of one classification by name, each item's data its key, `select`
// selected (nothing when it is not among them).
void FillBornEventTypes(QComboBox* combo, DbHandle database, RecordId select) {
  std::vector<EventTypeRecord> types;
  // The outcome of the read does not stop the fill: the list is rebuilt from whatever types holds,
  // so with no types it ends up empty.
  ShowDbError(combo->window(), ReadEventTypesOfClassification(database, kClassificationBorn, &types));
  // The sort ignores case, and being stable it keeps names that differ only in case in the order
  // they were read.
  std::stable_sort(types.begin(), types.end(), [](const EventTypeRecord& a, const EventTypeRecord& b) {
    return QString::fromUtf16(a.NAME).compare(QString::fromUtf16(b.NAME), Qt::CaseInsensitive) < 0;
  });
  combo->clear();
  for (const EventTypeRecord& type : types) combo->addItem(QString::fromUtf16(type.NAME), type.AFID_ETY);
  // findData answers -1 for a key that is not listed, which leaves the combo without a selection;
  // accept then refuses until a type is chosen.
  combo->setCurrentIndex(combo->findData(select));
}

// The name stored under `key`, with the record type deduced from the reader passed in, so one
// helper serves species and breeds. Key 0 and a failed read both give an empty string without a
// message.
template <class Record>
QString NameOf(DbHandle database, RecordId key, int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) {
  if (key == 0) return {};
  auto record = std::make_unique<Record>();
  if (!ReadRecordInto(database, key, *record, read)) return {};
  return QString::fromUtf16(record->NAME);
}

}  // namespace

// The order matters: build creates the widgets that the later calls use, and layout_->ready is set
// last, once placement and contents are in.
OffspringDlg::OffspringDlg(OffspringEntry& entry, DbHandle database, EditAnimalFunction editAnimal, QWidget* parent)
    : QDialog(parent),
      entry_(entry),
      database_(database),
      editAnimal_(std::move(editAnimal)),
      layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("OffspringDlg"));
  build();
  layout_->restorePlacement(QStringLiteral("Offspring"));
  showAnimal();
  showBornEvent();
  name_->setFocus();
  layout_->ready = true;
}

void OffspringDlg::build() {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextOffspringInformation));
  const auto label = [this](int id, TextId text, QWidget* parent) {
    auto* widget = new QLabel(Text(text), parent);
    if (id != 0) layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  // The capacity also cuts text set by code, since QLineEdit truncates to its maximum length: a
  // species name over 50 characters is shown shortened.
  const auto readOnly = [this](int id, int capacity, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setMaxLength(capacity);
    layout_->registerControl(id, edit, kAnchorNone);
    return edit;
  };

  // The animal.
  auto* animal = new QGroupBox(Text(kTextAnimal), this);
  layout_->registerControl(kAnimalGroup, animal, kAnchorGrow);
  auto* animalGrid = new QGridLayout(animal);
  animalGrid->addWidget(label(1265, kTextName, animal), 0, 0);
  name_ = readOnly(kName, 255, animal);
  name_->setPlaceholderText(Text(kTextNameMostCommonlyUsedForAnimal));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(name_, 1);
  QToolButton* editButton = layout_->addBitmapButton(kEditAnimal, 166, 165, kAnchorNone);
  layout_->setTip(kEditAnimal, kTextEditTheAnimal, kTextEdit);
  // Without a callback there is nothing to open, so the button is hidden; onEditAnimal checks for
  // the callback as well.
  editButton->setVisible(static_cast<bool>(editAnimal_));
  nameRow->addWidget(editButton);
  animalGrid->addLayout(nameRow, 0, 1, 1, 3);
  animalGrid->addWidget(label(1272, kTextSpecie, animal), 1, 0);
  specie_ = readOnly(kSpecie, 50, animal);
  animalGrid->addWidget(specie_, 1, 1);
  animalGrid->addWidget(label(1269, kTextBreed, animal), 1, 2);
  breed_ = readOnly(kBreed, 50, animal);
  animalGrid->addWidget(breed_, 1, 3);
  animalGrid->addWidget(label(1277, kTextUserRef, animal), 2, 0);
  userRef_ = readOnly(kUserRef, 255, animal);
  userRef_->setPlaceholderText(Text(kTextUserDefinedReferenceValueAssignedTo));
  // Wide enough to show the whole placeholder hint, with 24 pixels to spare.
  userRef_->setMinimumWidth(userRef_->fontMetrics().horizontalAdvance(userRef_->placeholderText()) + 24);
  animalGrid->addWidget(userRef_, 2, 1, 1, 3);
  active_ = new QCheckBox(Text(kTextActive), animal);
  active_->setEnabled(false);
  layout_->registerControl(kActive, active_, kAnchorNone);
  auto* gender = new QGroupBox(Text(kTextGender), animal);
  layout_->registerControl(kGenderGroup, gender, kAnchorNone);
  auto* genderRow = new QHBoxLayout(gender);
  QRadioButton** nextGender = genders_;
  // Fills genders_ in the order unknown, male, female; showAnimal picks the radios by these
  // positions 0, 1 and 2, so both must change together.
  for (const auto& [id, text] : {std::tuple{kUnknown, kTextUnknown}, std::tuple{kMale, kTextMale},
                                         std::tuple{kFemale, kTextFemale}}) {
    auto* radio = *nextGender++ = new QRadioButton(Text(text), gender);
    layout_->registerControl(id, radio, kAnchorNone);
    genderRow->addWidget(radio);
  }
  // Created without text because the word depends on the gender; showAnimal sets it.
  fixed_ = new QCheckBox(gender);
  fixed_->setEnabled(false);
  layout_->registerControl(kFixed, fixed_, kAnchorNone);
  genderRow->addWidget(fixed_);
  genderRow->addStretch(1);
  animalGrid->addWidget(active_, 3, 0);
  animalGrid->addWidget(gender, 3, 1, 1, 3);
  animalGrid->setColumnStretch(1, 1);
  animalGrid->setColumnStretch(3, 1);

  // The born event.
  auto* born = new QGroupBox(Text(kTextBorn), this);
  layout_->registerControl(kBornGroup, born, kAnchorBottomGrowWidth);
  auto* bornGrid = new QGridLayout(born);
  bornGrid->addWidget(label(kTypeLabel, kTextType, born), 0, 0);
  type_ = new QComboBox(born);
  type_->setMinimumContentsLength(20);
  layout_->registerControl(kType, type_, kAnchorBottom);
  bornGrid->addWidget(type_, 0, 1);
  bornGrid->addWidget(label(1286, kTextDate, born), 0, 2);
  date_ = readOnly(kDate, 255, born);
  bornGrid->addWidget(date_, 0, 3);
  bornGrid->addWidget(label(1279, kTextLocation, born), 1, 0);
  location_ = new QComboBox(born);
  location_->setEnabled(false);
  layout_->registerControl(kLocation, location_, kAnchorNone);
  bornGrid->addWidget(location_, 1, 1, 1, 3);
  bornGrid->addWidget(label(1291, kTextComment, born), 2, 0);
  comment_ = new QLineEdit(born);
  // At most 255 characters, which leaves one of the 256 places for the terminator.
  comment_->setMaxLength(kOffspringTextCapacity - 1);
  layout_->registerControl(kComment, comment_, kAnchorNone);
  bornGrid->addWidget(comment_, 2, 1, 1, 3);

  weight_ = new WeightEntry(layout_, born);
  // Must follow the creation of the WeightEntry, which is handed layout_ and brings the kilograms
  // field with it. The pointer is kept for accept and reject.
  kilogramsEdit_ = layout_->requireControl<QWidget>(kKilogramsEdit);
  bornGrid->addWidget(weight_, 3, 0, 1, 4);
  bornGrid->setColumnStretch(1, 1);
  bornGrid->setColumnStretch(3, 1);

  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);

  auto* main = new QVBoxLayout(this);
  main->addWidget(animal, 1);
  main->addWidget(born);
  main->addLayout(buttons);

  connect(editButton, &QToolButton::clicked, this, &OffspringDlg::onEditAnimal);
  connect(ok, &QPushButton::clicked, this, &OffspringDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &OffspringDlg::reject);
}

// Runs at opening and again after an edit, so it sets every animal field anew. The row holds
// species and breed as keys, hence the lookups for their names.
void OffspringDlg::showAnimal() {
  const ListedAnimal& animal = entry_.row.animal;
  name_->setText(animal.NAME);
  specie_->setText(NameOf(database_, animal.AFID_SPE, &ReadSpecie));
  breed_->setText(NameOf(database_, animal.AFID_BRE, &ReadBreed));
  userRef_->setText(animal.USERREF);
  // A row without an animal key yet (0) is shown as active whatever its flags say.
  active_->setChecked((animal.FLAGS & kAnimalActive) || animal.AFID_ANI == 0);
  const QRadioButton* shown = animal.GENDER == kGenderMale     ? genders_[1]
                              : animal.GENDER == kGenderFemale ? genders_[2]
                                                               : genders_[0];
  // Enabling just the matching radio makes the group read-only without greying the answer. Qt
  // ignores unchecking the checked radio of an exclusive group, but the loop still ends right:
  // going from unknown to female, the first pass leaves unknown checked and the last one, checking
  // female, clears it.
  for (QRadioButton* radio : genders_) {
    radio->setChecked(radio == shown);
    radio->setEnabled(radio == shown);
  }
  fixed_->setText(animal.GENDER == kGenderMale     ? Text(kTextNeutered)
                  : animal.GENDER == kGenderFemale ? Text(kTextSpayed)
                                                   : Text(kTextFixed));
  fixed_->setChecked(animal.FLAGS & kAnimalFixed);
}

void OffspringDlg::showBornEvent() {
  const EventRecord& event = entry_.bornEvent;
  FillBornEventTypes(type_, database_, event.AFID_ETY);
  uint32_t dateFlags = kDateLongWords;
  if (IsRegionalDateDisplay()) dateFlags |= kDateNumeric;
  date_->setText(event.DATE[0] ? FormatStoredDate(QString::fromUtf16(event.DATE), dateFlags) : QString());
  FillLocationCombo(this, location_, database_, event.AFID_LOC, 1);
  comment_->setText(QString::fromUtf16(event.COMMENT));
  // WEIGHT packs unit and amount into one 32-bit value; it is taken as unsigned before being
  // split, and accept casts it back to signed.
  const uint32_t weight = static_cast<uint32_t>(event.WEIGHT);
  setWeight(QuantityUnitOf(weight), QuantityAmount(weight));
}

void OffspringDlg::setWeight(int unit, uint32_t amount) { weight_->setWeight(unit, amount); }

uint32_t OffspringDlg::typedWeight() const { return weight_->quantity(); }

void OffspringDlg::onEditAnimal() {
  if (!editAnimal_) return;
  auto copy = std::make_unique<AnimalRecord>();
  // A read can succeed and still leave key 0, so both are tested before the editor opens.
  if (!ReadRecordInto(database_, entry_.row.animal.AFID_ANI, *copy, &ReadAnimal) || copy->AFID_ANI == 0) {
    ShowLibraryError(this, database_);
    return;
  }
  copy->TitleId = kTextOffspring.number;
  CopyToField(copy->Title, kTextOffspring.text);
  copy->ParentsFixed = 1;
  copy->SpecieLocked = 1;
  // With any other result the entry and the display stay as they were.
  if (editAnimal_(this, *copy) != 1) return;
  // The row is taken from the stored animal, not from the edited copy. If this read fails, the
  // previous row is kept.
  auto stored = std::make_unique<AnimalRecord>();
  if (ReadRecordInto(database_, copy->AFID_ANI, *stored, &ReadAnimal) && stored->AFID_ANI != 0)
    entry_.row.animal = ListAnimal(*stored);
  // The born event is deliberately not redrawn, as that would overwrite a type, comment or weight
  // typed but not yet accepted.
  showAnimal();
}

void OffspringDlg::accept() {
  auto found = std::make_unique<EventTypeRecord>();
  const QString typeName = type_->currentIndex() < 0 ? QString() : type_->currentText();
  // A refusal leaves the dialog open and entry_ untouched, because the first assignment comes
  // after this check. The key stored is that of the type found by name, not the combo item's data.
  if (typeName.isEmpty() || !FindEventTypeByName(database_, Utf16Chars(typeName), found.get())) {
    ShowFieldError(this, type_, kFieldDropDownList, kTextEventType, kTextErrorMissingInformation);
    return;
  }
  entry_.bornEvent.AFID_ETY = found->AFID_ETY;
  CopyToField(entry_.bornEvent.COMMENT, TrimmedText(u'B', comment_->text()));
  entry_.bornEvent.WEIGHT = static_cast<int32_t>(typedWeight());
  RestoreKeyHandling(kilogramsEdit_);
  done(1);
}

// Escape and closing the window arrive here too. The result is 2, not Qt's usual 0; the born event
// keeps its old values, while an animal already edited through the button stays edited.
void OffspringDlg::reject() {
  RestoreKeyHandling(kilogramsEdit_);
  done(2);
}
