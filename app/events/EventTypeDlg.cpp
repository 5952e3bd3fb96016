/*
 * Runs two dialogs around one shared group of classification radios with their Born and Died
 * boxes: an editor for an event type and a small selector that only picks a classification. The
 * editor turns the bits of the record's flags into ticks, keeps boxes open or closed as the
 * classification and the ticks change, and on OK gathers the ticks into flags again for saving.
 * Changes that affect a type already used by events are confirmed first, in the click handlers,
 * and a declined change is put back. The handlers hang on the clicked signals, which a tick set by
 * code does not raise, so putting a control back does not start them again.
 */
#include "events/EventTypeDlg.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/events/EventTypeSave.h"
#include "db/rows/ChangeTracking.h"
#include "db/events/EventTypes.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/reference/ReferenceEditing.h"

#include <QButtonGroup>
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

#include <memory>
#include <string_view>

namespace {

constexpr int kNameCapacity = 51;
// Both capacities count the closing zero, so the edits accept 50 characters for the name and 15
// for the label.
constexpr int kLabelCapacity = 16;

// The radios of the classifications 1 to 10 (Born and Died share their group's radio).
constexpr int kRadioOf[] = {kLifeGeneralRadio, kAcquisitionRadio, kAcquisitionRadio, kTerminationRadio,
                            kTerminationRadio, kCareGeneralRadio, kRoutineRadio,     kInjuryRadio,
                            kIllnessRadio,     kSpecialRadio};
constexpr int kLifeCycleRadios[] = {kLifeGeneralRadio, kAcquisitionRadio, kTerminationRadio};
// showRecord closes one of these two lists when the stored type belongs to the other, so a new
// radio must be added to its list as well as to kRadioOf and classification().
constexpr int kAnimalCareRadios[] = {kCareGeneralRadio, kRoutineRadio, kInjuryRadio, kIllnessRadio, kSpecialRadio};

// The field boxes with their bits, in the order of the groups.
struct FieldBox {
  int id;
  int32_t bit;
  TextId text;
};
// showRecord and enteredFlags walk this table and kTreatmentBoxes with a fixed count of 3. A
// fourth row would get its box from build, but its bit would be neither shown nor saved until that
// count changes too.
constexpr FieldBox kGeneralBoxes[] = {{EditEventTypeDlg::kEndDate, kEventEndDate, kTextEndDate},
                                      {EditEventTypeDlg::kReason, kEventReason, kTextReason},
                                      {EditEventTypeDlg::kSecondParty, kEventSecondParty, kText2ndParty}};
constexpr FieldBox kMedicationBoxes[] = {
    {EditEventTypeDlg::kMedication, kEventMedication, kTextMedicationName},
    {EditEventTypeDlg::kDeliveryLocation, kEventDeliveryLocation, kTextDeliveryLocation},
    {EditEventTypeDlg::kDosage, kEventDosage, kTextDosage},
    {EditEventTypeDlg::kCostPerTreatment, kEventCostPerTreatment, kTextCostPerTreatment},
    {EditEventTypeDlg::kAdministeredBy, kEventAdministeredBy, kTextAdministeredBy},
    {EditEventTypeDlg::kNextPlanned, kEventNextPlanned, kTextNextPlannedProcedure}};
// Kept out of the tables because weight does not follow the care classification: it is open for
// each type but a born one, where it is ticked and closed.
constexpr FieldBox kWeightBox = {EditEventTypeDlg::kWeight, kEventWeight, kTextWeight};
constexpr FieldBox kTreatmentBoxes[] = {{EditEventTypeDlg::kSymptoms, kEventSymptoms, kTextSymptoms},
                                        {EditEventTypeDlg::kDiagnosis, kEventDiagnosis, kTextDiagnosis},
                                        {EditEventTypeDlg::kTreatment, kEventTreatment, kTextTreatment}};

QString DialogTitle(TextId kind) {
  return ProductTitle() + QStringLiteral(" - ") + Text(kTextEventType) + QStringLiteral(" (") + Text(kind) + u')';
}

}  // namespace

// ---- The classification group ----

EventClassificationGroup::EventClassificationGroup(QWidget* dialog, DialogLayout* layout, bool bornDiedOnly)
    : box_(new QGroupBox(Text(kTextClassification), dialog)), radios_(new QButtonGroup(dialog)) {
  layout->registerControl(kClassGroupId, box_);
  const auto radio = [&](QWidget* parent, int id, TextId text) {
    auto* button = new QRadioButton(Text(text), parent);
    // The radios sit in two group boxes, and radios are exclusive only among those with the same
    // parent unless a button group joins them. The group makes all of them one choice, and using
    // the control id as the button id lets checkedId and idClicked deliver the radio constants
    // directly.
    radios_->addButton(button, id);
    layout->registerControl(id, button);
    return button;
  };
  const auto onlyText = [&](TextId text) {
    return bornDiedOnly ? Text(text) + QStringLiteral(" (") + Text(kTextOnly) + u')' : Text(text);
  };
  auto* life = new QGroupBox(Text(kTextLifeCycle), box_);
  layout->registerControl(kLifeCycleGroupId, life);
  auto* lifeGrid = new QGridLayout(life);
  lifeGrid->addWidget(radio(life, kLifeGeneralRadio, kTextGeneral), 0, 0);
  lifeGrid->addWidget(radio(life, kAcquisitionRadio, kTextAcquisition), 1, 0);
  born_ = new QCheckBox(onlyText(kTextBorn), life);
  layout->registerControl(kBornBox, born_);
  lifeGrid->addWidget(born_, 1, 1);
  lifeGrid->addWidget(radio(life, kTerminationRadio, kTextTermination), 2, 0);
  died_ = new QCheckBox(onlyText(kTextDied), life);
  layout->registerControl(kDiedBox, died_);
  lifeGrid->addWidget(died_, 2, 1);
  lifeGrid->setRowStretch(3, 1);

  auto* care = new QGroupBox(Text(kTextAnimalCare), box_);
  layout->registerControl(kAnimalCareGroupId, care);
  auto* careColumn = new QVBoxLayout(care);
  careColumn->addWidget(radio(care, kCareGeneralRadio, kTextGeneral));
  careColumn->addWidget(radio(care, kRoutineRadio, kTextRoutineMaintenance));
  careColumn->addWidget(radio(care, kInjuryRadio, kTextInjury));
  careColumn->addWidget(radio(care, kIllnessRadio, kTextIllness));
  careColumn->addWidget(radio(care, kSpecialRadio, kTextSpecialTreatment));

  auto* row = new QHBoxLayout(box_);
  row->addWidget(life);
  row->addWidget(care);

  layout->setTip(kAcquisitionRadio, kTextEventsWhereAnimalJoinsTheAcrefield, kTextAcquisition);
  layout->setTip(kTerminationRadio, kTextEventsWhereAnimalLeavesTheAcrefield,
                 kTextTermination);
}

// Sets the ticks but not which boxes are open, and raises no idClicked, so callers bring the
// enabled state in line themselves, through enableBornDied or enableFields.
void EventClassificationGroup::select(int classification) {
  const bool known = classification >= 1 && classification <= 10;
  // Classifications start at 1 and the table at 0: 7 reads entry 6, the routine radio. A value
  // outside 1 to 10, such as the 0 of an empty record, falls back to entry 0, the general life
  // cycle radio.
  radios_->button(kRadioOf[known ? classification - 1 : 0])->setChecked(true);
  born_->setChecked(classification == kEventClassBorn);
  died_->setChecked(classification == kEventClassDied);
}

int EventClassificationGroup::selectedRadio() const { return radios_->checkedId(); }

// The reverse of select: the radio gives the classification, and the Born or Died box refines it
// only under its own radio. A Born tick left over under another radio is therefore ignored. The
// default covers the general life cycle radio and also the -1 that checkedId gives when nothing is
// checked.
int16_t EventClassificationGroup::classification() const {
  switch (selectedRadio()) {
    case kAcquisitionRadio: return born_->isChecked() ? kEventClassBorn : kEventClassAcquisition;
    case kTerminationRadio: return died_->isChecked() ? kEventClassDied : kEventClassTermination;
    case kCareGeneralRadio: return kEventClassCareGeneral;
    case kRoutineRadio: return kEventClassRoutine;
    case kInjuryRadio: return kEventClassInjury;
    case kIllnessRadio: return kEventClassIllness;
    case kSpecialRadio: return kEventClassSpecial;
    default: return kEventClassGeneral;
  }
}

// Leaves the ticks alone. A caller that moves to another radio has to clear them first, or a
// closed box would keep a tick the user cannot remove.
void EventClassificationGroup::enableBornDied() {
  born_->setEnabled(selectedRadio() == kAcquisitionRadio);
  died_->setEnabled(selectedRadio() == kTerminationRadio);
}

// ---- The event type editor ----

EditEventTypeDlg::EditEventTypeDlg(EventTypeRecord& record, DbHandle database, QWidget* parent)
    : QDialog(parent), record_(record), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EditEventTypeDlg"));
  // The order matters: bindControls looks up by id what build has registered, and showRecord
  // writes through the pointers that bindControls sets.
  build();
  bindControls();
  showRecord();
  name_->setFocus();
  layout_->ready = true;
}

// The field boxes are named by the ids of the field tables, so they are found by id.
QCheckBox* EditEventTypeDlg::box(int id) const { return layout_->requireControl<QCheckBox>(id); }

void EditEventTypeDlg::bindControls() {
  name_ = layout_->requireControl<QLineEdit>(kName);
  secondPartyLabel_ = layout_->requireControl<QLineEdit>(kSecondPartyLabel);
  location_ = layout_->requireControl<QComboBox>(kLocation);
  time_ = layout_->requireControl<QCheckBox>(kTime);
  andLabel_ = layout_->requireControl<QLabel>(kAndLabel);
}

// Creates, registers and connects the controls without the record's values, which showRecord fills
// in. Each control that is later found by id must be registered here.
void EditEventTypeDlg::build() {
  setWindowTitle(DialogTitle(record_.AFID_ETY != 0 ? kTextEdit : kTextNew));
  auto* nameLabel = new QLabel(Text(kTextType), this);
  layout_->registerControl(kNameLabel, nameLabel);
  auto* name = new QLineEdit(this);
  name->setMaxLength(kNameCapacity - 1);
  layout_->registerControl(kName, name);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(name, 1);

  classes_ = std::make_unique<EventClassificationGroup>(this, layout_, false);

  const auto addBoxes = [this](QGroupBox* group, QBoxLayout* column, const FieldBox* boxes, size_t count) {
    for (size_t n = 0; n < count; ++n) {
      auto* check = new QCheckBox(Text(boxes[n].text), group);
      layout_->registerControl(boxes[n].id, check);
      column->addWidget(check);
      // Copied so that the lambda holds the id and bit by value; it runs long after this loop and
      // its pointer are gone.
      const FieldBox field = boxes[n];
      connect(check, &QCheckBox::clicked, this, [this, field] { onFieldBoxClicked(field.id, field.bit); });
    }
  };
  auto* fields = new QGroupBox(Text(kTextUsesTheseFields), this);
  layout_->registerControl(kFieldsGroup, fields);
  auto* general = new QGroupBox(Text(kTextGeneral), fields);
  layout_->registerControl(kGeneralGroup, general);
  auto* generalColumn = new QVBoxLayout(general);
  addBoxes(general, generalColumn, kGeneralBoxes, std::size(kGeneralBoxes));
  auto* partyLabel = new QLineEdit(general);
  partyLabel->setMaxLength(kLabelCapacity - 1);
  layout_->registerControl(kSecondPartyLabel, partyLabel);
  generalColumn->addWidget(partyLabel);
  generalColumn->addStretch(1);
  auto* medication = new QGroupBox(Text(kTextMedication), fields);
  layout_->registerControl(kMedicationGroup, medication);
  auto* medicationColumn = new QVBoxLayout(medication);
  addBoxes(medication, medicationColumn, kMedicationBoxes, std::size(kMedicationBoxes));
  medicationColumn->addStretch(1);
  auto* characteristics = new QGroupBox(Text(kTextCharacteristics), fields);
  layout_->registerControl(kCharacteristicsGroup, characteristics);
  auto* characteristicsColumn = new QVBoxLayout(characteristics);
  addBoxes(characteristics, characteristicsColumn, &kWeightBox, 1);
  auto* treatment = new QGroupBox(Text(kTextTreatment), fields);
  layout_->registerControl(kTreatmentGroup, treatment);
  auto* treatmentColumn = new QVBoxLayout(treatment);
  addBoxes(treatment, treatmentColumn, kTreatmentBoxes, std::size(kTreatmentBoxes));
  auto* rightColumn = new QVBoxLayout;
  rightColumn->addWidget(characteristics);
  rightColumn->addWidget(treatment);
  rightColumn->addStretch(1);
  auto* fieldsRow = new QHBoxLayout(fields);
  fieldsRow->addWidget(general);
  fieldsRow->addWidget(medication);
  fieldsRow->addLayout(rightColumn);

  auto* defaults = new QGroupBox(Text(kTextDefaults), this);
  layout_->registerControl(kDefaultsGroup, defaults);
  auto* today = new QCheckBox(Text(kTextTodaysDate), defaults);
  layout_->registerControl(kTodaysDate, today);
  auto* andLabel = new QLabel(Text(kTextAnd), defaults);
  layout_->registerControl(kAndLabel, andLabel);
  auto* time = new QCheckBox(Text(kTextTime), defaults);
  layout_->registerControl(kTime, time);
  auto* locationLabel = new QLabel(Text(kTextLocation), defaults);
  layout_->registerControl(kLocationLabel, locationLabel);
  auto* location = new QComboBox(defaults);
  location->setMinimumContentsLength(20);
  layout_->registerControl(kLocation, location);
  QToolButton* newLocation = layout_->addBitmapButton(kNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorNone);
  layout_->setTip(kNewLocation, kTextCreateNewItemInList, kTextNew);
  auto* defaultsRow = new QHBoxLayout(defaults);
  defaultsRow->addWidget(today);
  defaultsRow->addWidget(andLabel);
  defaultsRow->addWidget(time);
  defaultsRow->addSpacing(12);
  defaultsRow->addWidget(locationLabel);
  defaultsRow->addWidget(location, 1);
  defaultsRow->addWidget(newLocation);

  auto* shared = new QCheckBox(Text(kTextSharedEvent), this);
  layout_->registerControl(kShared, shared);
  layout_->setTip(kShared, kTextEventsThatCanBeSharedWith,
                  kTextSharedEvent);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel);
  buttons->insertWidget(0, shared);

  auto* main = new QVBoxLayout(this);
  main->addLayout(nameRow);
  main->addWidget(classes_->box());
  main->addWidget(fields);
  main->addWidget(defaults);
  main->addLayout(buttons);

  connect(classes_->radios(), &QButtonGroup::idClicked, this, &EditEventTypeDlg::onClassificationClicked);
  connect(classes_->born(), &QCheckBox::clicked, this, &EditEventTypeDlg::onBornClicked);
  connect(classes_->died(), &QCheckBox::clicked, this, &EditEventTypeDlg::onDiedClicked);
  connect(newLocation, &QToolButton::clicked, this, &EditEventTypeDlg::onNewLocation);
  connect(ok, &QPushButton::clicked, this, &EditEventTypeDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &EditEventTypeDlg::reject);
}

// Fills the controls from record_. The ticks have to be in place before enableFields runs, since
// that reads the medication and second party boxes to decide what is open, and the locking of the
// other group comes last.
void EditEventTypeDlg::showRecord() {
  name_->setText(QString::fromUtf16(record_.NAME));
  secondPartyLabel_->setText(QString::fromUtf16(record_.PARTY2));
  classes_->select(record_.TYPE);
  previousRadio_ = classes_->selectedRadio();
  // A born type is never shared and always records the weight.
  if (record_.TYPE == kEventClassBorn) record_.FLAGS = (record_.FLAGS & ~kEventShared) | kEventWeight;
  for (const FieldBox* boxes : {kGeneralBoxes, kMedicationBoxes, kTreatmentBoxes}) {
    // In the list the arrays have decayed to pointers and lost their size, so the table is
    // recognised by its address: six rows for medication, three for the other two.
    const size_t count = boxes == kMedicationBoxes ? std::size(kMedicationBoxes) : 3;
    for (size_t n = 0; n < count; ++n) box(boxes[n].id)->setChecked((record_.FLAGS & boxes[n].bit) != 0);
  }
  box(kWeight)->setChecked((record_.FLAGS & kEventWeight) != 0);
  FillLocationCombo(this, location_, database_, record_.AFID_LOC, 1);
  box(kTodaysDate)->setChecked((record_.FLAGS & kEventTodaysDate) != 0);
  time_->setChecked(false);
  for (QWidget* control : std::initializer_list<QWidget*>{time_, andLabel_}) {
    control->setEnabled(false);
    control->hide();
  }
  box(kShared)->setChecked((record_.FLAGS & kEventShared) != 0);
  setSharedAndWeightFree(record_.TYPE != kEventClassBorn);
  enableFields();
  // A stored type stays in its group.
  const bool careStored = IsAnimalCareClassification(record_.TYPE);
  // 1 to 5 are the classifications that kRadioOf maps to life cycle radios. A stored 4, for
  // example, closes the care radios, while a TYPE of 0 leaves them open.
  const bool lifeStored = record_.TYPE >= 1 && record_.TYPE <= 5;
  for (int id : kAnimalCareRadios) layout_->requireControl<QRadioButton>(id)->setEnabled(!lifeStored);
  for (int id : kLifeCycleRadios) layout_->requireControl<QRadioButton>(id)->setEnabled(!careStored);
  if (careStored) {
    classes_->born()->setEnabled(false);
    classes_->died()->setEnabled(false);
  }
}

// Only opens or closes the two boxes. The values a born type needs, not shared and with weight,
// are set by showRecord and onBornClicked.
void EditEventTypeDlg::setSharedAndWeightFree(bool free) {
  box(kShared)->setEnabled(free);
  box(kWeight)->setEnabled(free);
}

// Brings the open and closed state in line with the classification now chosen and must run after
// each change of it. Outside animal care the medication and treatment boxes are also unticked, so
// moving a type to a life cycle class drops those bits from what enteredFlags returns.
void EditEventTypeDlg::enableFields() {
  const bool care = IsAnimalCareClassification(classes_->classification());
  for (int id : {int(kEndDate), int(kReason), int(kSecondParty)}) box(id)->setEnabled(true);
  secondPartyLabel_->setEnabled(box(kSecondParty)->isChecked());
  if (care) {
    classes_->born()->setEnabled(false);
    classes_->died()->setEnabled(false);
  } else {
    // Born and died keep the state their stored group left them in.
    if (!(IsAnimalCareClassification(record_.TYPE))) classes_->enableBornDied();
  }
  for (const FieldBox& field : kMedicationBoxes) {
    QCheckBox* check = box(field.id);
    if (!care) check->setChecked(false);
    // The medication box opens with any care class, and the other five need its tick as well. With
    // a care class chosen and medication unticked, it is the only one of the six left open.
    check->setEnabled(care && (field.id == kMedication || box(kMedication)->isChecked()));
  }
  for (const FieldBox& field : kTreatmentBoxes) {
    if (!care) box(field.id)->setChecked(false);
    box(field.id)->setEnabled(care);
  }
}

// A record without a key has not been stored, so no event can refer to it and the count is
// skipped.
bool EditEventTypeDlg::typeInUse() {
  if (record_.AFID_ETY == 0) return false;
  int inUse = 1;
  if (!CountEventsByEventType(database_, record_.AFID_ETY, &inUse)) return false;  // a failed count asks nothing
  return inUse != 0;
}

// Returns true to go ahead, at once when no event uses the type and otherwise on Yes. Callers have
// already seen the control change, so on false they must put it back.
bool EditEventTypeDlg::confirmBornDiedChange() {
  if (!typeInUse()) return true;
  return MessageBox(this,
                    Text(kTextChangingThisValueWillCauseBorn),
                    ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Asks only when a click has just unticked a field that the stored type uses. The box already
// holds its new state here, and comparing with record_.FLAGS means that a field ticked and
// unticked again in the same session raises no question. The count in the database stands last so
// that it runs only when the cheaper tests leave it open.
bool EditEventTypeDlg::confirmFieldRemoval(int id, int32_t bit) {
  if (record_.AFID_ETY == 0 || box(id)->isChecked() || (record_.FLAGS & bit) == 0 || !typeInUse()) return true;
  return MessageBox(this,
                    Text(kTextThisEventTypeIsInUse),
                    ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The new radio is already checked when this runs, so the Born and Died ticks are what still tells
// the previous choice. With Born ticked and Termination clicked, leavesBorn is true; a No checks
// Acquisition again and leaves the Born tick untouched.
void EditEventTypeDlg::onClassificationClicked(int radio) {
  const auto returnTo = [this](int id) {
    classes_->radios()->button(id)->setChecked(true);
    previousRadio_ = id;
  };
  const bool born = classes_->born()->isChecked();
  const bool died = classes_->died()->isChecked();
  const bool leavesBorn = born && radio != kAcquisitionRadio;
  const bool leavesDied = died && radio != kTerminationRadio;
  if (leavesBorn && !confirmBornDiedChange()) return returnTo(kAcquisitionRadio);
  // The test of leavesBorn keeps one click to one question, even with both boxes ticked.
  if (!leavesBorn && leavesDied && !confirmBornDiedChange()) return returnTo(kTerminationRadio);
  // The ticks go before enableFields, which may close these boxes but does not clear them.
  if (radio != kAcquisitionRadio) classes_->born()->setChecked(false);
  if (radio != kTerminationRadio) classes_->died()->setChecked(false);
  // Staying on Acquisition with Born ticked keeps the born type's invariant.
  setSharedAndWeightFree(!classes_->born()->isChecked());
  previousRadio_ = radio;
  enableFields();
}

// The box has already toggled when this runs, so declining toggles it back, whichever way the
// click went.
void EditEventTypeDlg::onBornClicked() {
  QCheckBox* born = classes_->born();
  if (!confirmBornDiedChange()) {
    born->setChecked(!born->isChecked());
    return;
  }
  // A tick applies the born rule, and setSharedAndWeightFree below then locks the two boxes in
  // that state. Removing the tick only opens them again; shared stays off and weight stays on
  // until the user changes them.
  if (born->isChecked()) {
    box(kShared)->setChecked(false);
    box(kWeight)->setChecked(true);
  }
  setSharedAndWeightFree(!born->isChecked());
}

// Died puts no condition on the shared and weight boxes, so only the question is needed here.
void EditEventTypeDlg::onDiedClicked() {
  QCheckBox* died = classes_->died();
  if (!confirmBornDiedChange()) died->setChecked(!died->isChecked());
}

void EditEventTypeDlg::onFieldBoxClicked(int id, int32_t bit) {
  if (!confirmFieldRemoval(id, bit)) {
    // A refusal can only follow an untick, because confirmFieldRemoval lets a ticked box through,
    // so ticking is the right way back.
    box(id)->setChecked(true);
    return;
  }
  if (id == kMedication) {
    if (!box(kMedication)->isChecked()) {
      // The dependent fields lose their ticks together with medication, under the one question
      // already asked for it. Ticking medication again opens them but does not bring the ticks
      // back.
      for (const FieldBox& field : kMedicationBoxes)
        if (field.id != kMedication) box(field.id)->setChecked(false);
    }
    enableFields();
  } else if (id == kSecondParty) {
    secondPartyLabel_->setEnabled(box(kSecondParty)->isChecked());
  }
}

void EditEventTypeDlg::onNewLocation() {
  const RecordId added = LocationListAdd(this, database_, nullptr, 0);
  // A zero key means that nothing was added, and the combo then keeps its list and choice.
  // Otherwise it is filled again, with the new key passed where showRecord passes the record's own
  // location.
  if (added != 0) FillLocationCombo(this, location_, database_, added, 1);
}

// Starts from zero and collects ticks, whether or not the box is open: the closed but ticked
// weight box of a born type still gives its bit. Nothing is taken over from record_.FLAGS, so a
// new flag bit needs a box read here, or pressing OK would drop it.
int32_t EditEventTypeDlg::enteredFlags() const {
  int32_t flags = 0;
  for (const FieldBox* boxes : {kGeneralBoxes, kMedicationBoxes, kTreatmentBoxes}) {
    const size_t count = boxes == kMedicationBoxes ? std::size(kMedicationBoxes) : 3;
    for (size_t n = 0; n < count; ++n)
      if (box(boxes[n].id)->isChecked()) flags |= boxes[n].bit;
  }
  if (box(kWeight)->isChecked()) flags |= kEventWeight;
  if (box(kTodaysDate)->isChecked()) flags |= kEventTodaysDate;
  if (box(kTodaysDate)->isChecked() && box(kTime)->isChecked()) flags |= kEventTime;
  if (box(kShared)->isChecked()) flags |= kEventShared;
  return flags;
}

// Compares the entries with the record, saves only when something differs and closes only when the
// save succeeds.
void EditEventTypeDlg::accept() {
  const QString name = TrimmedText(u'B', LeftWhole(name_->text(), 255));
  const QString label = TrimmedText(u'B', LeftWhole(secondPartyLabel_->text(), 15));
  const int16_t classification = classes_->classification();
  const int32_t flags = enteredFlags();
  RecordId location = 0;
  const QString locationName = location_->currentText();
  // The location is found by the name shown in the combo. An empty text, an unknown name and a
  // failed lookup all leave the key at 0.
  if (!locationName.isEmpty()) {
    LocationRecord found{};
    if (FindLocationByName(database_, Utf16Chars(locationName), &found)) location = found.AFID_LOC;
  }
  // Unchanged entries end with the same result as Cancel, and nothing is written. showRecord has
  // already applied the born rule to record_.FLAGS, so that adjustment alone does not count as a
  // change.
  if (name == QString::fromUtf16(record_.NAME) && label == QString::fromUtf16(record_.PARTY2) &&
      classification == record_.TYPE && flags == record_.FLAGS && location == record_.AFID_LOC) {
    done(2);
    return;
  }
  const EventTypeEntry entry{Utf16Chars(name), Utf16Chars(label), classification, flags, location};
  const EventTypeSave save = SaveEventTypeEntry(database_, record_, entry);
  if (!save) {
    // A refusal brings its own message; without one the failure came from the database and its
    // result is shown instead.
    if (save.refused) {
      ShowErrorBox(this, save.refused->message);
    } else {
      ShowDbError(this, save.result);
    }
    // Only a refusal of the second party label puts the focus there. Other refusals and database
    // errors send it to the name.
    const bool onLabel =
        save.refused && save.refused->field == static_cast<int32_t>(EventTypeField::kSecondPartyLabel);
    if (QWidget* control = layout_->control(onLabel ? kSecondPartyLabel : kName)) control->setFocus();
    return;
  }
  done(1);
}

// Escape and the window's close button also arrive here, so they give the caller 2 like Cancel,
// rather than the 0 that QDialog would return.
void EditEventTypeDlg::reject() { done(2); }

// ---- The classification selector ----

SelectEventClassificationDlg::SelectEventClassificationDlg(EventTypeRecord& record, QWidget* parent)
    : QDialog(parent), record_(record), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("SelectEventClassificationDlg"));
  setWindowTitle(DialogTitle(kTextListSelection));
  classes_ = std::make_unique<EventClassificationGroup>(this, layout_, true);
  auto* select = new QPushButton(Text(kTextSelect), this);
  auto* deselect = new QPushButton(Text(kTextDeselect), this);
  auto* cancel = new QPushButton(Text(kTextCancel), this);
  select->setDefault(true);
  layout_->registerControl(kSelect, select);
  layout_->registerControl(kDeselect, deselect);
  layout_->registerControl(kCancel, cancel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(select);
  buttons->addWidget(deselect);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(classes_->box());
  main->addLayout(buttons);
  // Ties the dialog to its size hint, so the user cannot resize it.
  main->setSizeConstraint(QLayout::SetFixedSize);

  // Opens on the general life cycle class whatever record_.TYPE holds; the record is only an
  // output here.
  classes_->select(kEventClassGeneral);
  classes_->enableBornDied();
  // Follows the editor's order, clearing ticks before closing boxes, but asks no question, since
  // choosing here changes no stored type.
  connect(classes_->radios(), &QButtonGroup::idClicked, this, [this] {
    const int radio = classes_->selectedRadio();
    if (radio != kAcquisitionRadio) classes_->born()->setChecked(false);
    if (radio != kTerminationRadio) classes_->died()->setChecked(false);
    classes_->enableBornDied();
  });
  // Select and Deselect hand back the classification in the same way; the caller tells them apart
  // by the dialog result alone.
  connect(select, &QPushButton::clicked, this, [this] { finish(kSelected); });
  connect(deselect, &QPushButton::clicked, this, [this] { finish(kDeselected); });
  connect(cancel, &QPushButton::clicked, this, &SelectEventClassificationDlg::reject);
  layout_->ready = true;
}

// Leaves record_.TYPE as it was, since only finish writes it.
void SelectEventClassificationDlg::reject() { done(2); }

// The classification is stored before done, so the record is filled by the time the caller sees
// the result.
void SelectEventClassificationDlg::finish(int result) {
  record_.TYPE = classes_->classification();
  done(result);
}
