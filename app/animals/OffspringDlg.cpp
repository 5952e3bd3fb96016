#include "animals/OffspringDlg.h"

#include "core/AppMessage.h"
#include "core/Quantity.h"
#include "core/RegionalState.h"
#include "core/StoredDate.h"
#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/AnimalLists.h"
#include "db/ChoiceRows.h"
#include "ui/DbErrorBox.h"
#include "db/QueryIo.h"
#include "db/Queries.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/OkCancelRow.h"
#include "ui/EditorFields.h"
#include "ui/WeightEntry.h"
#include "ui/KeyFilters.h"
#include "ui/LocationCombo.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"
#include "ui/QuantityEdit.h"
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
  ShowDbError(combo->window(), ReadEventTypesOfClassification(database, kClassificationBorn, &types));
  std::stable_sort(types.begin(), types.end(), [](const EventTypeRecord& a, const EventTypeRecord& b) {
    return QString::fromUtf16(a.NAME).compare(QString::fromUtf16(b.NAME), Qt::CaseInsensitive) < 0;
  });
  combo->clear();
  for (const EventTypeRecord& type : types) combo->addItem(QString::fromUtf16(type.NAME), type.AFID_ETY);
  combo->setCurrentIndex(combo->findData(select));
}

template <class Record>
QString NameOf(DbHandle database, RecordId key, int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) {
  if (key == 0) return {};
  auto record = std::make_unique<Record>();
  if (!ReadRecordInto(database, key, *record, read)) return {};
  return QString::fromUtf16(record->NAME);
}

QLineEdit* Edit(DialogLayout* layout, int id) { return layout->control<QLineEdit>(id); }

}  // namespace

OffspringDlg::OffspringDlg(OffspringEntry& entry, DbHandle database, EditAnimalFunction editAnimal, QWidget* parent)
    : QDialog(parent),
      entry_(entry),
      database_(database),
      editAnimal_(std::move(editAnimal)),
      layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("OffspringDlg"));
  build();
  layout_->restorePlacement(QStringLiteral("Offspring"));
  ShowOffspringAnimal(this, database_, entry_);
  ShowOffspringBornEvent(this, database_, entry_);
  layout_->control(kName)->setFocus();
  layout_->ready = true;
}

void OffspringDlg::build() {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextOffspringInformation));
  const auto label = [this](int id, TextId text, QWidget* parent) {
    auto* widget = new QLabel(Text(text), parent);
    if (id != 0) layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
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
  QLineEdit* name = readOnly(kName, 255, animal);
  name->setPlaceholderText(Text(kTextNameMostCommonlyUsedForAnimal));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(name, 1);
  QToolButton* editButton = layout_->addBitmapButton(kEditAnimal, 166, 165, kAnchorNone);
  layout_->setTip(kEditAnimal, kTextEditTheAnimal, kTextEdit);
  editButton->setVisible(static_cast<bool>(editAnimal_));
  nameRow->addWidget(editButton);
  animalGrid->addLayout(nameRow, 0, 1, 1, 3);
  animalGrid->addWidget(label(1272, kTextSpecie, animal), 1, 0);
  animalGrid->addWidget(readOnly(kSpecie, 50, animal), 1, 1);
  animalGrid->addWidget(label(1269, kTextBreed, animal), 1, 2);
  animalGrid->addWidget(readOnly(kBreed, 50, animal), 1, 3);
  animalGrid->addWidget(label(1277, kTextUserRef, animal), 2, 0);
  QLineEdit* userRef = readOnly(kUserRef, 255, animal);
  userRef->setPlaceholderText(Text(kTextUserDefinedReferenceValueAssignedTo));
  userRef->setMinimumWidth(userRef->fontMetrics().horizontalAdvance(userRef->placeholderText()) + 24);
  animalGrid->addWidget(userRef, 2, 1, 1, 3);
  auto* active = new QCheckBox(Text(kTextActive), animal);
  active->setEnabled(false);
  layout_->registerControl(kActive, active, kAnchorNone);
  auto* gender = new QGroupBox(Text(kTextGender), animal);
  layout_->registerControl(kGenderGroup, gender, kAnchorNone);
  auto* genderRow = new QHBoxLayout(gender);
  for (const auto& [id, number, text] : {std::tuple{kUnknown, kTextUnknown.number, kTextUnknown.text}, std::tuple{kMale, kTextMale.number, kTextMale.text},
                                         std::tuple{kFemale, kTextFemale.number, kTextFemale.text}}) {
    auto* radio = new QRadioButton(Text(number, text), gender);
    layout_->registerControl(id, radio, kAnchorNone);
    genderRow->addWidget(radio);
  }
  auto* fixed = new QCheckBox(gender);
  fixed->setEnabled(false);
  layout_->registerControl(kFixed, fixed, kAnchorNone);
  genderRow->addWidget(fixed);
  genderRow->addStretch(1);
  animalGrid->addWidget(active, 3, 0);
  animalGrid->addWidget(gender, 3, 1, 1, 3);
  animalGrid->setColumnStretch(1, 1);
  animalGrid->setColumnStretch(3, 1);

  // The born event.
  auto* born = new QGroupBox(Text(kTextBorn), this);
  layout_->registerControl(kBornGroup, born, kAnchorBottomGrowWidth);
  auto* bornGrid = new QGridLayout(born);
  bornGrid->addWidget(label(kTypeLabel, kTextType, born), 0, 0);
  auto* type = new QComboBox(born);
  type->setMinimumContentsLength(20);
  layout_->registerControl(kType, type, kAnchorBottom);
  bornGrid->addWidget(type, 0, 1);
  bornGrid->addWidget(label(1286, kTextDate, born), 0, 2);
  bornGrid->addWidget(readOnly(kDate, 255, born), 0, 3);
  bornGrid->addWidget(label(1279, kTextLocation, born), 1, 0);
  auto* location = new QComboBox(born);
  location->setEnabled(false);
  layout_->registerControl(kLocation, location, kAnchorNone);
  bornGrid->addWidget(location, 1, 1, 1, 3);
  bornGrid->addWidget(label(1291, kTextComment, born), 2, 0);
  auto* comment = new QLineEdit(born);
  comment->setMaxLength(kOffspringTextCapacity - 1);
  layout_->registerControl(kComment, comment, kAnchorNone);
  bornGrid->addWidget(comment, 2, 1, 1, 3);

  weight_ = new WeightEntry(layout_, born);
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

void ShowOffspringAnimal(OffspringDlg* dialog, DbHandle database, const OffspringEntry& entry) {
  DialogLayout* layout = dialog->dialogLayout();
  const ListedAnimal& animal = entry.row.animal;
  Edit(layout, OffspringDlg::kName)->setText(animal.NAME);
  Edit(layout, OffspringDlg::kSpecie)->setText(NameOf(database, animal.AFID_SPE, &ReadSpecie));
  Edit(layout, OffspringDlg::kBreed)->setText(NameOf(database, animal.AFID_BRE, &ReadBreed));
  Edit(layout, OffspringDlg::kUserRef)->setText(animal.USERREF);
  layout->control<QCheckBox>(OffspringDlg::kActive)->setChecked((animal.FLAGS & kAnimalActive) || animal.AFID_ANI == 0);
  const int shown = animal.GENDER == kGenderMale     ? OffspringDlg::kMale
                    : animal.GENDER == kGenderFemale ? OffspringDlg::kFemale
                                                     : OffspringDlg::kUnknown;
  for (int id : {OffspringDlg::kUnknown, OffspringDlg::kMale, OffspringDlg::kFemale}) {
    auto* radio = layout->control<QRadioButton>(id);
    radio->setChecked(id == shown);
    radio->setEnabled(id == shown);
  }
  auto* fixed = layout->control<QCheckBox>(OffspringDlg::kFixed);
  fixed->setText(animal.GENDER == kGenderMale     ? Text(kTextNeutered)
                 : animal.GENDER == kGenderFemale ? Text(kTextSpayed)
                                                  : Text(kTextFixed));
  fixed->setChecked(animal.FLAGS & kAnimalFixed);
}

void ShowOffspringBornEvent(OffspringDlg* dialog, DbHandle database, const OffspringEntry& entry) {
  DialogLayout* layout = dialog->dialogLayout();
  const EventRecord& event = entry.bornEvent;
  FillBornEventTypes(layout->control<QComboBox>(OffspringDlg::kType), database, event.AFID_ETY);
  uint32_t dateFlags = kDateLongWords;
  if (IsRegionalDateDisplay()) dateFlags |= kDateNumeric;
  Edit(layout, OffspringDlg::kDate)
      ->setText(event.DATE[0] ? FormatStoredDate(QString::fromUtf16(event.DATE), dateFlags) : QString());
  FillLocationCombo(dialog, OffspringDlg::kLocation, nullptr, database, event.AFID_LOC, 1);
  Edit(layout, OffspringDlg::kComment)->setText(QString::fromUtf16(event.COMMENT));
  const uint32_t weight = static_cast<uint32_t>(event.WEIGHT);
  dialog->setWeight(QuantityUnitOf(weight), QuantityAmount(weight));
}

void OffspringDlg::setWeight(int unit, uint32_t amount) { weight_->setWeight(unit, amount); }

uint32_t OffspringDlg::typedWeight() const { return weight_->quantity(); }

void OffspringDlg::onEditAnimal() {
  if (!editAnimal_) return;
  auto copy = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database_, entry_.row.animal.AFID_ANI, *copy, &ReadAnimal) || copy->AFID_ANI == 0) {
    ShowLibraryError(this, database_);
    return;
  }
  copy->TitleId = kTextOffspring.number;
  CopyToField(copy->Title, kTextOffspring.text);
  copy->ParentsFixed = 1;
  copy->SpecieLocked = 1;
  if (editAnimal_(this, *copy) != 1) return;
  auto stored = std::make_unique<AnimalRecord>();
  if (ReadRecordInto(database_, copy->AFID_ANI, *stored, &ReadAnimal) && stored->AFID_ANI != 0)
    entry_.row.animal = ListAnimal(*stored);
  ShowOffspringAnimal(this, database_, entry_);
}

void OffspringDlg::accept() {
  auto* type = layout_->control<QComboBox>(kType);
  auto found = std::make_unique<EventTypeRecord>();
  const QString typeName = type->currentIndex() < 0 ? QString() : type->currentText();
  if (typeName.isEmpty() || !FindEventTypeByName(database_, Utf16Chars(typeName), found.get())) {
    ShowFieldError(this, type, kFieldDropDownList, kTextEventType, kTextErrorMissingInformation);
    return;
  }
  entry_.bornEvent.AFID_ETY = found->AFID_ETY;
  CopyToBuffer(TrimmedText(u'B', Edit(layout_, kComment)->text()), entry_.bornEvent.COMMENT, kOffspringTextCapacity);
  entry_.bornEvent.WEIGHT = static_cast<int32_t>(typedWeight());
  RestoreKeyHandling(layout_->control(kKilogramsEdit));
  done(1);
}

void OffspringDlg::reject() {
  RestoreKeyHandling(layout_->control(kKilogramsEdit));
  done(2);
}
