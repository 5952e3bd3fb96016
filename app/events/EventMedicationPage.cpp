#include "events/EventMedicationPage.h"

#include "events/MedInventoryList.h"
#include "events/MedInventoryDlg.h"
#include "events/Medications.h"
#include "db/MedInventoryRules.h"

#include "reference/ContactCombo.h"
#include "reference/ContactsManager.h"
#include "reference/LookupLists.h"

#include "core/DecimalAmount.h"
#include "core/StoredDate.h"
#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/ContactLinks.h"
#include "db/EventTypes.h"
#include "db/Queries.h"
#include "db/RowAccess.h"
#include "ui/CalendarDlg.h"
#include "ui/DateButtons.h"
#include "ui/DateCalculatorDlg.h"
#include "ui/DateCueBanner.h"
#include "ui/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/Icons.h"
#include "ui/ListManagerDlg.h"
#include "ui/ListView.h"
#include "ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kAdministeredByRole = 16;

// A combo of the page, its kind of lookup entry and the title of its errors.
struct EntryCombo {
  int comboId;
  int16_t kind;
  int titleNumber;
  const char16_t* title;
};
constexpr EntryCombo kRouteCombo{EventMedicationPage::kRoute, kListRoute, kTextRouteOfAdministration.number, kTextRouteOfAdministration.text};
constexpr EntryCombo kMethodCombo{EventMedicationPage::kMethod, kListDeliveryMethod, kTextDeliveryMethod.number, kTextDeliveryMethod.text};
constexpr EntryCombo kLocationCombo{EventMedicationPage::kDeliveryLocation, kListDeliveryLocation, kTextDeliveryLocation.number, kTextDeliveryLocation.text};
constexpr EntryCombo kUnitsCombo{EventMedicationPage::kUnits, kListUnits, kTextUnits.number, kTextUnits.text};

}  // namespace

EventMedicationPage::EventMedicationPage(EventEditParams& params, DbHandle database, QWidget* parent)
    : EditorPage(parent), params_(params), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EventMedicationPage"));
  build();
  const bool inventory =
      params_.inventoryItem.AFID_MIN != 0 || (params_.event.AFID_EVT == 0 && ReadDefaultMedInventory() == 1);
  layout_->control<QCheckBox>(kUseInventory)->setChecked(inventory);
  showStoredEvent();
  enableFields(params_.eventType.FLAGS);
  setInventoryMode(inventory, false);
  layout_->ready = true;
}

void EventMedicationPage::build() {
  auto* grid = new QGridLayout(this);
  int line = 0;
  const auto label = [&](int id, const QString& text) {
    auto* widget = new QLabel(text, this);
    layout_->registerControl(id, widget);
    grid->addWidget(widget, line, 0);
    return widget;
  };
  const auto button = [&](int id, int normal, int pressed, int tip, const char16_t* tipText, int titleNumber,
                          const char16_t* titleText) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, kAnchorFixed);
    if (tip) layout_->setTip(id, tip, tipText, titleNumber, titleText);
    return widget;
  };
  const auto newButton = [&](int id) {
    return button(id, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList.number, kTextCreateNewItemInList.text, kTextNew.number, kTextNew.text);
  };
  const auto listButton = [&](int id) { return button(id, 332, 333, kTextListOfItems.number, kTextListOfItems.text, kTextList.number, kTextList.text); };
  const auto defaultButton = [&](int id) {
    return button(id, 354, 355, kTextSetToDefaultValueFromInventory.number, kTextSetToDefaultValueFromInventory.text, kTextDefault.number, kTextDefault.text);
  };
  const auto readOnly = [&](int id) {
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    layout_->registerControl(id, edit, kAnchorGrowWidth);
    return edit;
  };
  const auto combo = [&](int id) {
    auto* widget = new QComboBox(this);
    widget->setMinimumContentsLength(16);
    layout_->registerControl(id, widget, kAnchorGrowWidth);
    return widget;
  };
  const auto row = [&](std::initializer_list<QWidget*> widgets) {
    auto* box = new QHBoxLayout;
    bool first = true;
    for (QWidget* widget : widgets) {
      box->addWidget(widget, first ? 1 : 0);
      first = false;
    }
    grid->addLayout(box, line++, 1);
  };

  auto* useInventory = new QCheckBox(Text(kTextUseMedicalInventory), this);
  layout_->registerControl(kUseInventory, useInventory);
  grid->addWidget(useInventory, line++, 1);
  label(kMedicationLabel, Text(kTextMedication));
  row({readOnly(kMedication), listButton(kMedicationList)});
  label(kFormLabel, Text(kTextFormOfMedication));
  row({readOnly(kForm), listButton(kFormList)});
  label(kLotLabel, Text(kTextLotNumber));
  auto* lot = new QLineEdit(this);
  lot->setMaxLength(20);
  layout_->registerControl(kLot, lot);
  row({lot});
  label(kSourceLabel, Text(kTextSourceOfMedication));
  row({readOnly(kSource), listButton(kSourceList)});
  auto* sourceSummary = new QHBoxLayout;
  for (int id : {int(kSourcePhone), int(kSourceEmail), int(kSourceWeb)}) {
    auto* summary = new QLabel(this);
    layout_->registerControl(id, summary);
    sourceSummary->addWidget(summary, 1);
  }
  sourceSummary->addWidget(layout_->addBitmapButton(kSourceEmailButton, 336, 337, kAnchorFixed));
  sourceSummary->addWidget(layout_->addBitmapButton(kSourceWebButton, 334, 335, kAnchorFixed));
  grid->addLayout(sourceSummary, line++, 1);

  label(kRouteLabel, Text(kTextRouteOfAdministration));
  row({combo(kRoute), newButton(kNewRoute), defaultButton(kRouteDefault)});
  label(kMethodLabel, Text(kTextDeliveryMethod));
  row({combo(kMethod), newButton(kNewMethod), defaultButton(kMethodDefault)});
  label(kDeliveryLocationLabel, Text(kTextDeliveryLocation));
  row({combo(kDeliveryLocation), newButton(kNewDeliveryLocation)});
  label(kDoseLabel, Text(kTextDosage) + QStringLiteral(" / ") + Text(kTextUnits));
  auto* dose = new QLineEdit(this);
  dose->setMaxLength(10);
  dose->setMaximumWidth(110);
  layout_->registerControl(kDose, dose);
  auto* doseLine = new QHBoxLayout;
  doseLine->addWidget(dose);
  doseLine->addWidget(combo(kUnits), 1);
  doseLine->addWidget(newButton(kNewUnits));
  grid->addLayout(doseLine, line++, 1);
  label(kFrequencyLabel, Text(kTextFrequencyDurationLabel));
  auto* frequency = new QLineEdit(this);
  frequency->setMaxLength(25);
  layout_->registerControl(kFrequency, frequency);
  row({frequency});
  label(kCostLabel, Text(kTextCostPerTreatment));
  auto* cost = new QLineEdit(this);
  cost->setMaxLength(10);
  cost->setMaximumWidth(110);
  layout_->registerControl(kCost, cost);
  auto* perAnimal = new QCheckBox(Text(kTextPerAnimal), this);
  layout_->registerControl(kPerAnimal, perAnimal);
  auto* costLine = new QHBoxLayout;
  costLine->addWidget(cost);
  costLine->addWidget(perAnimal);
  costLine->addStretch(1);
  grid->addLayout(costLine, line++, 1);
  label(kNextPlannedLabel, Text(kTextNextPlannedProcedure));
  auto* nextPlanned = new QLineEdit(this);
  nextPlanned->setMaxLength(255);
  SetDateCueBanner(nextPlanned);
  layout_->registerControl(kNextPlanned, nextPlanned, kAnchorGrowWidth);
  const auto [calendar, calculator] = AddDateButtons(layout_, kNextPlannedCalendar, kNextPlannedCalculator, kAnchorFixed);
  row({nextPlanned, calendar, calculator});
  label(kAdministeredByLabel, Text(kTextAdministeredBy));
  row({combo(kAdministeredBy), newButton(kNewAdministeredBy), listButton(kAdministeredByList)});
  auto* administeredSummary = new QHBoxLayout;
  for (int id : {int(kAdministeredPhone), int(kAdministeredEmail), int(kAdministeredWeb)}) {
    auto* summary = new QLabel(this);
    layout_->registerControl(id, summary);
    administeredSummary->addWidget(summary, 1);
  }
  administeredSummary->addWidget(layout_->addBitmapButton(kAdministeredEmailButton, 336, 337, kAnchorFixed));
  administeredSummary->addWidget(layout_->addBitmapButton(kAdministeredWebButton, 334, 335, kAnchorFixed));
  grid->addLayout(administeredSummary, line++, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(line, 1);

  connect(useInventory, &QCheckBox::clicked, this, [this](bool on) { setInventoryMode(on, true); });
  connect(layout_->control<QToolButton>(kMedicationList), &QToolButton::clicked, this,
          &EventMedicationPage::onMedicationList);
  connect(layout_->control<QToolButton>(kFormList), &QToolButton::clicked, this, &EventMedicationPage::onFormList);
  connect(layout_->control<QToolButton>(kSourceList), &QToolButton::clicked, this, &EventMedicationPage::onSourceList);
  connect(layout_->control<QToolButton>(kSourceEmailButton), &QToolButton::clicked, this,
          [this] { OpenContactEmail(this, database_, nullptr, layout_->control<QLineEdit>(kSource)); });
  connect(layout_->control<QToolButton>(kSourceWebButton), &QToolButton::clicked, this,
          [this] { OpenContactWebPage(this, database_, nullptr, layout_->control<QLineEdit>(kSource)); });
  for (const EntryCombo& entry : {kRouteCombo, kMethodCombo, kLocationCombo, kUnitsCombo}) {
    const int newId = entry.comboId == kRoute    ? kNewRoute
                      : entry.comboId == kMethod ? kNewMethod
                      : entry.comboId == kUnits  ? kNewUnits
                                                 : kNewDeliveryLocation;
    connect(layout_->control<QToolButton>(newId), &QToolButton::clicked, this, [this, entry] {
      const RecordId added = AddListEntry(this, database_, entry.kind, entry.titleNumber, entry.title, nullptr, 0);
      if (added != 0) fillEntries(entry.comboId, entry.kind, added);
    });
  }
  connect(layout_->control<QToolButton>(kRouteDefault), &QToolButton::clicked, this,
          [this] { fillEntries(kRoute, kListRoute, params_.inventoryItem.AFID_ROUTE); });
  connect(layout_->control<QToolButton>(kMethodDefault), &QToolButton::clicked, this,
          [this] { fillEntries(kMethod, kListDeliveryMethod, params_.inventoryItem.AFID_DM); });
  const auto pickDate = [this](bool useCalculator) {
    auto* edit = layout_->control<QLineEdit>(kNextPlanned);
    QString text = edit->text();
    if (useCalculator ? ShowDateCalculator(this, text) : ShowCalendar(this, text, nullptr)) edit->setText(text);
  };
  connect(calendar, &QToolButton::clicked, this, [pickDate] { pickDate(false); });
  connect(calculator, &QToolButton::clicked, this, [pickDate] { pickDate(true); });
  auto* administered = layout_->control<QComboBox>(kAdministeredBy);
  connect(administered, &QComboBox::activated, this, [this] { showAdministeredBySummary(); });
  connect(layout_->control<QToolButton>(kNewAdministeredBy), &QToolButton::clicked, this, [this, administered] {
    const RecordId added = ContactListAdd(this, database_, nullptr, 0, kAdministeredByRole);
    if (added == 0) return;
    FillContactCombo(this, administered, database_, kAdministeredByRole, added, 1);
    showAdministeredBySummary();
  });
  connect(layout_->control<QToolButton>(kAdministeredByList), &QToolButton::clicked, this, [this, administered] {
    const RecordId current = administered->currentData().toInt();
    const RecordId chosen =
        ShowContactsList(this, database_, current, kAdministeredByRole, kTextAdministeredBy.number, kTextAdministeredBy.text, 1);
    if (chosen == 0) return;
    AddContactType(database_, chosen, kAdministeredByRole);
    FillContactCombo(this, administered, database_, kAdministeredByRole, chosen, 1);
    showAdministeredBySummary();
  });
  connect(layout_->control<QToolButton>(kAdministeredEmailButton), &QToolButton::clicked, this,
          [this, administered] { OpenContactEmail(this, database_, administered, nullptr); });
  connect(layout_->control<QToolButton>(kAdministeredWebButton), &QToolButton::clicked, this,
          [this, administered] { OpenContactWebPage(this, database_, administered, nullptr); });
}

void EventMedicationPage::showStoredEvent() {
  const EventRecord& event = params_.event;
  const MedInventoryRecord& item = params_.inventoryItem;
  const bool fromItem = item.AFID_MIN != 0;
  if (fromItem) {
    layout_->control<QLineEdit>(kMedication)->setText(Str(params_.medicationName));
    layout_->control<QLineEdit>(kForm)->setText(Str(params_.formName));
    layout_->control<QLineEdit>(kLot)->setText(Str(item.LOT));
    showSource(item.AFID_SM);
  } else {
    if (event.AFID_MEDNAME != 0) {
      auto medication = std::make_unique<MedicationRecord>();
      if (ReadRecordInto(database_, event.AFID_MEDNAME, *medication, ReadMedication))
        layout_->control<QLineEdit>(kMedication)->setText(TrimmedText(u'B', Str(medication->NAME)));
    }
    layout_->control<QLineEdit>(kForm)->setText(ListEntryName(database_, event.AFID_FORM));
    layout_->control<QLineEdit>(kLot)->setText(Str(event.LOT));
    showSource(event.AFID_SM);
  }
  fillEntries(kRoute, kListRoute, event.AFID_ROUTE);
  fillEntries(kMethod, kListDeliveryMethod, event.AFID_DM);
  fillEntries(kDeliveryLocation, kListDeliveryLocation, event.AFID_DL);
  fillEntries(kUnits, kListUnits, event.AFID_UNITS);
  layout_->control<QLineEdit>(kDose)->setText(Str(event.DOSE));
  layout_->control<QLineEdit>(kFrequency)->setText(Str(event.FREQDUR));
  layout_->control<QLineEdit>(kCost)->setText(Str(event.CPT));
  layout_->control<QCheckBox>(kPerAnimal)->setChecked(event.CPTTYPE == 1);
  if (event.NEXTPLANNED[0] != 0)
    layout_->control<QLineEdit>(kNextPlanned)->setText(FormatStoredDate(Str(event.NEXTPLANNED), FieldDateDisplayFlags()));
  FillContactCombo(this, layout_->control<QComboBox>(kAdministeredBy), database_, kAdministeredByRole, event.AFID_AB,
                   1);
  showAdministeredBySummary();
}

void EventMedicationPage::fillEntries(int comboId, int16_t kind, RecordId select) {
  FillListEntryCombo(this, comboId, nullptr, database_, select, kind, 1);
}

void EventMedicationPage::showSource(RecordId contact) {
  auto record = std::make_unique<ContactRecord>();
  const bool found = contact != 0 && ReadRecordInto(database_, contact, *record, ReadContact) && record->AFID_CON != 0;
  layout_->control<QLineEdit>(kSource)->setText(found ? TrimmedText(u'B', Str(record->NAME)) : QString());
  ShowContactSummary(this, database_, found ? record.get() : nullptr, nullptr, layout_->control<QLabel>(kSourcePhone),
                     layout_->control<QLabel>(kSourceEmail), layout_->control<QToolButton>(kSourceEmailButton),
                     layout_->control<QLabel>(kSourceWeb), layout_->control<QToolButton>(kSourceWebButton));
}

void EventMedicationPage::showAdministeredBySummary() {
  ShowContactSummary(this, database_, nullptr, layout_->control<QComboBox>(kAdministeredBy),
                     layout_->control<QLabel>(kAdministeredPhone), layout_->control<QLabel>(kAdministeredEmail),
                     layout_->control<QToolButton>(kAdministeredEmailButton),
                     layout_->control<QLabel>(kAdministeredWeb), layout_->control<QToolButton>(kAdministeredWebButton));
}

void EventMedicationPage::enableFields(int32_t flags) {
  const auto set = [this](int id, bool enabled, bool shown) {
    QWidget* control = layout_->control(id);
    control->setEnabled(enabled);
    control->setVisible(shown);
  };
  for (int id : {int(kMedicationLabel), int(kMedication), int(kMedicationList), int(kFormLabel), int(kForm),
                 int(kRouteLabel), int(kRoute), int(kNewRoute), int(kMethodLabel), int(kMethod), int(kNewMethod),
                 int(kLotLabel), int(kLot), int(kSourceLabel), int(kSource)})
    set(id, true, true);
  const bool location = (flags & kEventDeliveryLocation) != 0;
  set(kDeliveryLocationLabel, location, true);
  set(kDeliveryLocation, location, true);
  set(kNewDeliveryLocation, location, location);
  const bool dose = (flags & kEventDosage) != 0;
  for (int id : {int(kDoseLabel), int(kDose), int(kUnits), int(kFrequencyLabel), int(kFrequency)}) set(id, dose, true);
  set(kNewUnits, dose, dose);
  const bool cost = (flags & kEventCostPerTreatment) != 0;
  for (int id : {int(kCostLabel), int(kCost), int(kPerAnimal)}) set(id, cost, true);
  const bool next = (flags & kEventNextPlanned) != 0;
  set(kNextPlannedLabel, next, true);
  set(kNextPlanned, next, true);
  set(kNextPlannedCalendar, next, next);
  set(kNextPlannedCalculator, next, next);
  const bool administered = (flags & kEventAdministeredBy) != 0;
  set(kAdministeredByLabel, administered, true);
  set(kAdministeredBy, administered, true);
  set(kNewAdministeredBy, administered, administered);
  set(kAdministeredByList, administered, administered);
}

bool EventMedicationPage::inventoryMode() const { return layout_->control<QCheckBox>(kUseInventory)->isChecked(); }

void EventMedicationPage::setInventoryMode(bool on, bool clear) {
  layout_->control<QCheckBox>(kUseInventory)->setChecked(on);
  if (on && clear) {
    for (int id : {int(kMedication), int(kForm), int(kLot)}) layout_->control<QLineEdit>(id)->clear();
    showSource(0);
    params_.inventoryItem = MedInventoryRecord{};
    params_.medicationName[0] = 0;
    params_.formName[0] = 0;
  }
  for (int id : {int(kFormList), int(kSourceList)}) {
    layout_->control(id)->setEnabled(!on);
    layout_->control(id)->setVisible(!on);
  }
  layout_->control<QLineEdit>(kLot)->setReadOnly(on);
  for (int id : {int(kRouteDefault), int(kMethodDefault)}) {
    layout_->control(id)->setEnabled(on);
    layout_->control(id)->setVisible(on);
  }
}

void EventMedicationPage::onMedicationList() {
  if (!inventoryMode()) {
    auto current = std::make_unique<MedicationRecord>();
    const QString name = layout_->control<QLineEdit>(kMedication)->text();
    if (!name.isEmpty()) FindMedicationByName(database_, Utf16Chars(name), current.get());
    const RecordId chosen = ShowMedicationsList(this, database_, current->AFID_MED, 1);
    if (chosen == 0 || chosen == current->AFID_MED) return;
    auto medication = std::make_unique<MedicationRecord>();
    if (ReadRecordInto(database_, chosen, *medication, ReadMedication))
      layout_->control<QLineEdit>(kMedication)->setText(TrimmedText(u'B', Str(medication->NAME)));
    return;
  }
  const RecordId chosen =
      ShowMedInventoryList(this, database_, params_.inventoryItem.AFID_MIN, kMedInventoryActive, 1);
  auto* route = layout_->control<QComboBox>(kRoute);
  auto* method = layout_->control<QComboBox>(kMethod);
  bool failed = false;
  const RecordId currentRoute = entryKey(kRoute, kListRoute, &failed);
  const RecordId currentMethod = entryKey(kMethod, kListDeliveryMethod, &failed);
  if (chosen == 0) {
    fillEntries(kRoute, kListRoute, currentRoute);
    fillEntries(kMethod, kListDeliveryMethod, currentMethod);
    return;
  }
  auto item = std::make_unique<MedInventoryRecord>();
  if (!ReadRecordInto(database_, chosen, *item, ReadMedInventory) || item->AFID_MIN == 0) return;
  TrimText(u'B', item->LOT);
  params_.inventoryItem = *item;
  auto medication = std::make_unique<MedicationRecord>();
  if (!ReadRecordInto(database_, item->AFID_MEDNAME, *medication, ReadMedication)) ClearRecord(*medication);
  TrimText(u'B', medication->NAME);
  CopyToField(params_.medicationName, medication->NAME);
  CopyToField(params_.formName, ListEntryName(database_, item->AFID_FORM));
  layout_->control<QLineEdit>(kMedication)->setText(Str(params_.medicationName));
  layout_->control<QLineEdit>(kForm)->setText(Str(params_.formName));
  layout_->control<QLineEdit>(kLot)->setText(Str(item->LOT));
  showSource(item->AFID_SM);
  fillEntries(kRoute, kListRoute, route->currentText().isEmpty() ? item->AFID_ROUTE : currentRoute);
  fillEntries(kMethod, kListDeliveryMethod, method->currentText().isEmpty() ? item->AFID_DM : currentMethod);
}

void EventMedicationPage::onFormList() {
  ListDialogParams params = ListEntryListParams(database_, kListForm);
  const QString current = layout_->control<QLineEdit>(kForm)->text();
  auto held = std::make_unique<ListEntryRecord>();
  if (!current.isEmpty() && FindListEntryByName(database_, Utf16Chars(current), kListForm, held.get()))
    params.presetId = held->AFID_LST;
  params.titleId = kTextFormOfMedication.number;
  CopyToField(params.title, kTextFormOfMedication.text);
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.select1 = [](QDialog* dialog, RecordListView* list) { return ListEntryListSelect(dialog, list); };
  RunListDialog(this, params);
  if (params.result1 != 0)
    layout_->control<QLineEdit>(kForm)->setText(ListEntryName(database_, params.result1));
}

void EventMedicationPage::onSourceList() {
  auto current = std::make_unique<ContactRecord>();
  const QString name = layout_->control<QLineEdit>(kSource)->text();
  if (!name.isEmpty()) FindContactByName(database_, Utf16Chars(name), current.get());
  const RecordId chosen = ShowContactsList(this, database_, current->AFID_CON, kContactMedicationSource, kTextSourceOfMedication.number, kTextSourceOfMedication.text, 1);
  if (chosen == 0 || chosen == current->AFID_CON) return;
  AddContactType(database_, chosen, kContactMedicationSource);
  showSource(chosen);
}

void EventMedicationPage::focusFirstField() {
  if (layout_->ready) layout_->control(kMedication)->setFocus();
}

RecordId EventMedicationPage::entryKey(int comboId, int16_t kind, bool* failed) const {
  const QString name = layout_->control<QComboBox>(comboId)->currentText();
  if (name.isEmpty()) return 0;
  auto entry = std::make_unique<ListEntryRecord>();
  if (!FindListEntryByName(database_, Utf16Chars(name), kind, entry.get()) || entry->AFID_LST == 0) {
    *failed = true;
    return 0;
  }
  return entry->AFID_LST;
}

void EventMedicationPage::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<EventPageBlock&>(pageBlock);
  EventRecord& event = block.event;
  const int32_t flags = params_.eventType.FLAGS;
  const bool inventory = inventoryMode();
  bool entered = false;
  const auto text = [this](int id) { return TrimmedText(u'B', layout_->control<QLineEdit>(id)->text()); };
  const auto entry = [&](const EntryCombo& combo, int32_t* into) {
    if (!block.ok) return;
    bool failed = false;
    *into = static_cast<int32_t>(entryKey(combo.comboId, combo.kind, &failed));
    if (*into != 0) entered = true;
    if (failed) block.fail(combo.comboId, kFieldDropDownList, combo.titleNumber, combo.title, kTextErrorMissingInformation.number, kTextErrorMissingInformation.text);
  };

  // 1. Form and lot live on the event only outside inventory mode.
  if (inventory) {
    event.AFID_FORM = 0;
    event.LOT[0] = 0;
  } else {
    const QString form = text(kForm);
    if (!form.isEmpty()) {
      auto found = std::make_unique<ListEntryRecord>();
      if (FindListEntryByName(database_, Utf16Chars(form), kListForm, found.get())) event.AFID_FORM = found->AFID_LST;
    }
    if (event.AFID_FORM != 0) entered = true;
    CopyToField(event.LOT, text(kLot).left(20));
    if (event.LOT[0] != 0) entered = true;
  }
  // 2. Route, delivery method and delivery location.
  entry(kRouteCombo, &event.AFID_ROUTE);
  entry(kMethodCombo, &event.AFID_DM);
  if (flags & kEventDeliveryLocation) entry(kLocationCombo, &event.AFID_DL);
  // 3.-6. Dose, units and frequency belong together.
  if (block.ok && (flags & kEventDosage)) {
    auto* doseEdit = layout_->control<QLineEdit>(kDose);
    const DecimalAmount dose = ReadDecimalAmount(doseEdit->text(), 11);
    if (dose.status == DecimalAmountStatus::kNotNumber) {
      block.fail(kDose, 0, kTextDose, kTextErrorMustBeNumeric);
    } else if (dose.status == DecimalAmountStatus::kTooLong) {
      block.fail(kDose, 0, kTextDose.number, kTextDose.text, 0, kAmountTooLongText);
    } else if (dose.status == DecimalAmountStatus::kNumber) {
      entered = true;
      if (dose.value != 0) {
        CopyToField(event.DOSE, dose.text);
        doseEdit->setText(dose.text);
      }
    }
    const bool hasDose = event.DOSE[0] != 0;  // a dose of 0 is entered but not stored
    entry(kUnitsCombo, &event.AFID_UNITS);
    CopyToField(event.FREQDUR, text(kFrequency).left(25));
    if (event.FREQDUR[0] != 0) entered = true;
    if (block.ok) {
      if (hasDose && event.AFID_UNITS == 0)
        block.fail(kUnits, kFieldDropDownList, kTextUnits, kTextErrorMissingInformation);
      else if (!hasDose && (event.AFID_UNITS != 0 || event.FREQDUR[0] != 0))
        block.fail(kDose, 0, kTextDose, kTextErrorMissingInformation);
    }
  }
  // 7. Cost per treatment.
  if (block.ok && (flags & kEventCostPerTreatment)) {
    auto* costEdit = layout_->control<QLineEdit>(kCost);
    const DecimalAmount cost = ReadDecimalAmount(costEdit->text(), 11);
    if (cost.status == DecimalAmountStatus::kNotNumber) {
      block.fail(kCost, 0, kTextCostPerTreatment, kTextErrorMustBeNumeric);
    } else if (cost.status == DecimalAmountStatus::kTooLong) {
      block.fail(kCost, 0, kTextCostPerTreatment.number, kTextCostPerTreatment.text, 0, kAmountTooLongText);
    } else if (cost.status == DecimalAmountStatus::kNumber && cost.value != 0) {
      entered = true;
      CopyToField(event.CPT, cost.text);
      costEdit->setText(cost.text);
    }
    if (layout_->control<QCheckBox>(kPerAnimal)->isChecked()) event.CPTTYPE = 1;
  }
  // 8. Next planned procedure.
  event.nextPlannedExact = 0;
  if (block.ok && (flags & kEventNextPlanned)) {
    const QString next = text(kNextPlanned);
    if (!next.isEmpty()) {
      entered = true;
      ParseDateText(Utf16Chars(next), event.NEXTPLANNED, 256);
      event.nextPlannedExact = IsExactStoredDate(event.NEXTPLANNED) ? 1 : 0;
    }
  }
  // 9. Source (also after an error).
  event.AFID_SM = 0;
  if (!inventory) {
    const QString source = text(kSource);
    if (!source.isEmpty()) {
      auto contact = std::make_unique<ContactRecord>();
      if (FindContactByName(database_, Utf16Chars(source), contact.get())) event.AFID_SM = contact->AFID_CON;
    }
    if (event.AFID_SM != 0) entered = true;
  }
  if (!block.ok) return;
  // 10. Administered by.
  if (flags & kEventAdministeredBy) {
    event.AFID_AB = layout_->control<QComboBox>(kAdministeredBy)->currentData().toInt();
    if (event.AFID_AB != 0) entered = true;
  }
  // 11. The medication itself.
  bool medication = false;
  if (inventory) {
    event.AFID_MIN = params_.inventoryItem.AFID_MIN;
    medication = event.AFID_MIN != 0;
  } else {
    const QString name = text(kMedication).left(50);
    if (!name.isEmpty()) {
      auto found = std::make_unique<MedicationRecord>();
      if (FindMedicationByName(database_, Utf16Chars(name), found.get())) event.AFID_MEDNAME = found->AFID_MED;
    }
    medication = event.AFID_MEDNAME != 0;
  }
  if (!medication && entered)
    block.fail(kMedication, kFieldDropDownList, kTextMedication, kTextErrorMissingInformation);
}
