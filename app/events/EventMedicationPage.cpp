/*
 * Builds and runs the medication page of the event editor, where a treatment is described either
 * by an item from the medical inventory or by medication, form, lot and source entered on the
 * event itself. The constructor builds the controls, fills them from the shared params, then
 * applies the event type's bits and the inventory mode. Most fields hold just a name, so the list
 * buttons and checkAndCopy look keys up again by that name. checkAndCopy validates the page and
 * writes it into the editor's block; it asks for a medication as soon as another counted field is
 * filled.
 */
#include "events/EventMedicationPage.h"

#include "events/MedInventoryList.h"
#include "events/MedInventoryDlg.h"
#include "events/Medications.h"
#include "db/events/MedInventoryRules.h"

#include "reference/ContactCombo.h"
#include "reference/ContactsManager.h"
#include "reference/LookupLists.h"

#include "core/quantities/DecimalAmount.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/reference/ContactLinks.h"
#include "db/events/EventTypes.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/quantities/AmountField.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DateCueBanner.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/Prompt.h"
#include "ui/combos/ListEntryCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <utility>

namespace {

// The same role goes to filling the combo, adding a contact, opening the list and tagging the
// chosen contact. These calls must agree, or a contact picked in one place may not turn up in
// another.
constexpr int kAdministeredByRole = 16;

// A combo of the page, its kind of lookup entry and the title of its errors.
struct EntryCombo {
  // Holds the control id and not a widget, because these constants exist before any page does.
  // entryCombo() turns the id into the page's combo.
  int comboId;
  int16_t kind;
  TextId title;
};
constexpr EntryCombo kRouteCombo{EventMedicationPage::kRoute, kListRoute, kTextRouteOfAdministration};
constexpr EntryCombo kMethodCombo{EventMedicationPage::kMethod, kListDeliveryMethod, kTextDeliveryMethod};
constexpr EntryCombo kLocationCombo{EventMedicationPage::kDeliveryLocation, kListDeliveryLocation, kTextDeliveryLocation};
constexpr EntryCombo kUnitsCombo{EventMedicationPage::kUnits, kListUnits, kTextUnits};

}  // namespace

// The order is needed: build() creates every control the later calls use, and the ready flag comes
// last so that focusFirstField() does nothing while the page is being set up. The mode is applied
// with clear off, which keeps the stored values just shown.
EventMedicationPage::EventMedicationPage(EventEditParams& params, DbHandle database, QWidget* parent)
    : EditorPage(parent), params_(params), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EventMedicationPage"));
  build();
  // An event with an inventory item always opens in inventory mode. The user's default counts only
  // for a new event: with the default at 1 and AFID_EVT 0 the box is ticked, while a stored event
  // without an item opens unticked whatever the default is.
  const bool inventory =
      params_.inventoryItem.AFID_MIN != 0 || (params_.event.AFID_EVT == 0 && ReadDefaultMedInventory() == 1);
  useInventory_->setChecked(inventory);
  showStoredEvent();
  enableFields(params_.eventType.FLAGS);
  setInventoryMode(inventory, false);
  layout_->ready = true;
}

// Lays out a grid with labels in column 0 and fields in column 1. label() uses the current line
// without moving on, and row() or a line++ ends it, so each label has to be created before its
// row.
void EventMedicationPage::build() {
  auto* grid = new QGridLayout(this);
  int line = 0;
  const auto label = [&](int id, const QString& text) {
    auto* widget = new QLabel(text, this);
    layout_->registerControl(id, widget);
    grid->addWidget(widget, line, 0);
    return widget;
  };
  const auto button = [&](int id, int normal, int pressed, TextId tip, TextId title) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, kAnchorFixed);
    if (tip.number) layout_->setTip(id, tip, title);
    return widget;
  };
  const auto newButton = [&](int id) {
    return button(id, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList, kTextNew);
  };
  const auto listButton = [&](int id) { return button(id, 332, 333, kTextListOfItems, kTextList); };
  const auto defaultButton = [&](int id) {
    return button(id, 354, 355, kTextSetToDefaultValueFromInventory, kTextDefault);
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
  // The first widget takes the spare width and the others keep their own size, so a field grows
  // while the buttons beside it stay at its right.
  const auto row = [&](std::initializer_list<QWidget*> widgets) {
    auto* box = new QHBoxLayout;
    bool first = true;
    for (QWidget* widget : widgets) {
      box->addWidget(widget, first ? 1 : 0);
      first = false;
    }
    grid->addLayout(box, line++, 1);
  };

  // The ids must come in the order phone, email, web, email button, web button, since they are
  // used by position. The line takes a grid row of its own with no label in column 0.
  const auto summaryLine = [&](ContactSummaryControls& summary, std::array<int, 5> ids) {
    auto* box = new QHBoxLayout;
    QLabel** labels[3] = {&summary.phone, &summary.email, &summary.web};
    for (int i = 0; i < 3; ++i) {
      *labels[i] = new QLabel(this);
      layout_->registerControl(ids[i], *labels[i]);
      box->addWidget(*labels[i], 1);
    }
    summary.emailButton = layout_->addBitmapButton(ids[3], 336, 337, kAnchorFixed);
    summary.webButton = layout_->addBitmapButton(ids[4], 334, 335, kAnchorFixed);
    box->addWidget(summary.emailButton);
    box->addWidget(summary.webButton);
    grid->addLayout(box, line++, 1);
  };

  useInventory_ = new QCheckBox(Text(kTextUseMedicalInventory), this);
  layout_->registerControl(kUseInventory, useInventory_);
  grid->addWidget(useInventory_, line++, 1);
  medicationLabel_ = label(kMedicationLabel, Text(kTextMedication));
  medication_ = readOnly(kMedication);
  medicationList_ = listButton(kMedicationList);
  row({medication_, medicationList_});
  formLabel_ = label(kFormLabel, Text(kTextFormOfMedication));
  form_ = readOnly(kForm);
  formList_ = listButton(kFormList);
  row({form_, formList_});
  lotLabel_ = label(kLotLabel, Text(kTextLotNumber));
  lot_ = new QLineEdit(this);
  lot_->setMaxLength(20);
  layout_->registerControl(kLot, lot_);
  row({lot_});
  sourceLabel_ = label(kSourceLabel, Text(kTextSourceOfMedication));
  source_ = readOnly(kSource);
  sourceList_ = listButton(kSourceList);
  row({source_, sourceList_});
  summaryLine(sourceSummary_, {kSourcePhone, kSourceEmail, kSourceWeb, kSourceEmailButton, kSourceWebButton});

  routeLabel_ = label(kRouteLabel, Text(kTextRouteOfAdministration));
  route_ = combo(kRoute);
  newRoute_ = newButton(kNewRoute);
  routeDefault_ = defaultButton(kRouteDefault);
  row({route_, newRoute_, routeDefault_});
  methodLabel_ = label(kMethodLabel, Text(kTextDeliveryMethod));
  method_ = combo(kMethod);
  newMethod_ = newButton(kNewMethod);
  methodDefault_ = defaultButton(kMethodDefault);
  row({method_, newMethod_, methodDefault_});
  deliveryLocationLabel_ = label(kDeliveryLocationLabel, Text(kTextDeliveryLocation));
  deliveryLocation_ = combo(kDeliveryLocation);
  newDeliveryLocation_ = newButton(kNewDeliveryLocation);
  row({deliveryLocation_, newDeliveryLocation_});
  doseLabel_ = label(kDoseLabel, Text(kTextDosage) + QStringLiteral(" / ") + Text(kTextUnits));
  dose_ = new QLineEdit(this);
  dose_->setMaxLength(10);
  dose_->setMaximumWidth(110);
  layout_->registerControl(kDose, dose_);
  units_ = combo(kUnits);
  newUnits_ = newButton(kNewUnits);
  // Built by hand and not with row(), because here the second widget, the units combo, should grow
  // while the dose field keeps its limited width.
  auto* doseLine = new QHBoxLayout;
  doseLine->addWidget(dose_);
  doseLine->addWidget(units_, 1);
  doseLine->addWidget(newUnits_);
  grid->addLayout(doseLine, line++, 1);
  frequencyLabel_ = label(kFrequencyLabel, Text(kTextFrequencyDurationLabel));
  frequency_ = new QLineEdit(this);
  frequency_->setMaxLength(25);
  layout_->registerControl(kFrequency, frequency_);
  row({frequency_});
  costLabel_ = label(kCostLabel, Text(kTextCostPerTreatment));
  cost_ = new QLineEdit(this);
  cost_->setMaxLength(10);
  cost_->setMaximumWidth(110);
  layout_->registerControl(kCost, cost_);
  perAnimal_ = new QCheckBox(Text(kTextPerAnimal), this);
  layout_->registerControl(kPerAnimal, perAnimal_);
  auto* costLine = new QHBoxLayout;
  costLine->addWidget(cost_);
  costLine->addWidget(perAnimal_);
  costLine->addStretch(1);
  grid->addLayout(costLine, line++, 1);
  nextPlannedLabel_ = label(kNextPlannedLabel, Text(kTextNextPlannedProcedure));
  nextPlanned_ = new QLineEdit(this);
  nextPlanned_->setMaxLength(255);
  SetDateCueBanner(nextPlanned_);
  layout_->registerControl(kNextPlanned, nextPlanned_, kAnchorGrowWidth);
  const auto [calendar, calculator] = AddDateButtons(layout_, kNextPlannedCalendar, kNextPlannedCalculator, kAnchorFixed);
  nextPlannedCalendar_ = calendar;
  nextPlannedCalculator_ = calculator;
  row({nextPlanned_, calendar, calculator});
  administeredByLabel_ = label(kAdministeredByLabel, Text(kTextAdministeredBy));
  administeredBy_ = combo(kAdministeredBy);
  newAdministeredBy_ = newButton(kNewAdministeredBy);
  administeredByList_ = listButton(kAdministeredByList);
  row({administeredBy_, newAdministeredBy_, administeredByList_});
  summaryLine(administeredSummary_, {kAdministeredPhone, kAdministeredEmail, kAdministeredWeb, kAdministeredEmailButton,
                                     kAdministeredWebButton});
  grid->setColumnStretch(1, 1);
  // The empty row after the last one takes all spare height, which keeps the fields together at
  // the top.
  grid->setRowStretch(line, 1);

  // The clicked signal comes from the user's click and not from setChecked(), so opening a stored
  // event or calling setInventoryMode() from code does not run the clearing path.
  connect(useInventory_, &QCheckBox::clicked, this, [this](bool on) { setInventoryMode(on, true); });
  connect(medicationList_, &QToolButton::clicked, this, &EventMedicationPage::onMedicationList);
  connect(formList_, &QToolButton::clicked, this, &EventMedicationPage::onFormList);
  connect(sourceList_, &QToolButton::clicked, this, &EventMedicationPage::onSourceList);
  // The contact helpers take either a combo or a line edit, and the other argument is null. The
  // source is a line edit, while administered by is a combo.
  connect(sourceSummary_.emailButton, &QToolButton::clicked, this,
          [this] { OpenContactEmail(this, database_, nullptr, source_); });
  connect(sourceSummary_.webButton, &QToolButton::clicked, this,
          [this] { OpenContactWebPage(this, database_, nullptr, source_); });
  // Pairs each lookup combo with its New button so that one handler serves all four.
  const std::pair<EntryCombo, QToolButton*> newEntryButtons[] = {
      {kRouteCombo, newRoute_}, {kMethodCombo, newMethod_}, {kLocationCombo, newDeliveryLocation_}, {kUnitsCombo, newUnits_}};
  for (const auto& [entry, newButton] : newEntryButtons) {
    // The entry is captured by value because the array and the loop variables are gone by the time
    // the button is clicked. A key of 0 means nothing was added, and the combo is then left alone.
    connect(newButton, &QToolButton::clicked, this, [this, entry] {
      const RecordId added = AddListEntry(this, database_, entry.kind, entry.title, nullptr, 0);
      if (added != 0) fillEntries(entryCombo(entry.comboId), entry.kind, added);
    });
  }
  // The default buttons replace the present choice with the inventory item's own key, even when
  // the user had picked something else. setInventoryMode() shows them only in inventory mode.
  connect(routeDefault_, &QToolButton::clicked, this,
          [this] { fillEntries(route_, kListRoute, params_.inventoryItem.AFID_ROUTE); });
  connect(methodDefault_, &QToolButton::clicked, this,
          [this] { fillEntries(method_, kListDeliveryMethod, params_.inventoryItem.AFID_DM); });
  // The dialogs work on a copy of the text, so a cancelled calendar or calculator leaves the field
  // unchanged. The lambda holds only the page pointer, so the two connections can keep copies of
  // it.
  const auto pickDate = [this](bool useCalculator) {
    QString text = nextPlanned_->text();
    if (useCalculator ? ShowDateCalculator(this, text) : ShowCalendar(this, text, nullptr)) nextPlanned_->setText(text);
  };
  connect(calendar, &QToolButton::clicked, this, [pickDate] { pickDate(false); });
  connect(calculator, &QToolButton::clicked, this, [pickDate] { pickDate(true); });
  // The activated signal is sent for a choice by the user and not when code changes the selection.
  // That is why each place below that refills this combo also calls showAdministeredBySummary()
  // itself.
  connect(administeredBy_, &QComboBox::activated, this, [this] { showAdministeredBySummary(); });
  connect(newAdministeredBy_, &QToolButton::clicked, this, [this] {
    const RecordId added = ContactListAdd(this, database_, nullptr, 0, kAdministeredByRole);
    if (added == 0) return;
    FillContactCombo(this, administeredBy_, database_, kAdministeredByRole, added, 1);
    showAdministeredBySummary();
  });
  connect(administeredByList_, &QToolButton::clicked, this, [this] {
    const RecordId current = administeredBy_->currentData().toInt();
    const RecordId chosen =
        ShowContactsList(this, database_, current, kAdministeredByRole, kTextAdministeredBy, 1);
    if (chosen == 0) return;
    // The contact is given the role before the combo is refilled, because a contact chosen from
    // the list may not have had it yet.
    AddContactType(database_, chosen, kAdministeredByRole);
    FillContactCombo(this, administeredBy_, database_, kAdministeredByRole, chosen, 1);
    showAdministeredBySummary();
  });
  connect(administeredSummary_.emailButton, &QToolButton::clicked, this,
          [this] { OpenContactEmail(this, database_, administeredBy_, nullptr); });
  connect(administeredSummary_.webButton, &QToolButton::clicked, this,
          [this] { OpenContactWebPage(this, database_, administeredBy_, nullptr); });
}

// Medication, form, lot and source come from the inventory item when there is one, otherwise from
// the event. Route, method, location, dose and the rest are always the event's, since they
// describe this treatment and not the stock it came from.
void EventMedicationPage::showStoredEvent() {
  const EventRecord& event = params_.event;
  const MedInventoryRecord& item = params_.inventoryItem;
  const bool fromItem = item.AFID_MIN != 0;
  if (fromItem) {
    // These two names were put into the params along with the item, so they need no further read
    // here.
    medication_->setText(Str(params_.medicationName));
    form_->setText(Str(params_.formName));
    lot_->setText(Str(item.LOT));
    showSource(item.AFID_SM);
  } else {
    if (event.AFID_MEDNAME != 0) {
      auto medication = std::make_unique<MedicationRecord>();
      if (ReadRecordInto(database_, event.AFID_MEDNAME, *medication, ReadMedication))
        medication_->setText(TrimmedText(u'B', Str(medication->NAME)));
    }
    form_->setText(ListEntryName(database_, event.AFID_FORM));
    lot_->setText(Str(event.LOT));
    showSource(event.AFID_SM);
  }
  fillEntries(route_, kListRoute, event.AFID_ROUTE);
  fillEntries(method_, kListDeliveryMethod, event.AFID_DM);
  fillEntries(deliveryLocation_, kListDeliveryLocation, event.AFID_DL);
  fillEntries(units_, kListUnits, event.AFID_UNITS);
  ShowAmountField(dose_, Str(event.DOSE));
  frequency_->setText(Str(event.FREQDUR));
  ShowAmountField(cost_, Str(event.CPT));
  perAnimal_->setChecked(event.CPTTYPE == 1);
  // An event without a planned date leaves the field empty, so the cue banner stays visible.
  if (event.NEXTPLANNED[0] != 0)
    nextPlanned_->setText(FormatStoredDate(Str(event.NEXTPLANNED), FieldDateDisplayFlags()));
  FillContactCombo(this, administeredBy_, database_, kAdministeredByRole, event.AFID_AB,
                   1);
  showAdministeredBySummary();
}

void EventMedicationPage::fillEntries(QComboBox* combo, int16_t kind, RecordId select) {
  FillListEntryCombo(this, combo, database_, select, kind, 1);
}

// The delivery location is the default branch, so a further EntryCombo needs a case of its own
// here; without one its checks would read the delivery location's combo.
QComboBox* EventMedicationPage::entryCombo(int comboId) const {
  switch (comboId) {
    case kRoute: return route_;
    case kMethod: return method_;
    case kUnits: return units_;
    default: return deliveryLocation_;
  }
}

// A key of 0, a failed read or an empty record all clear the name and the contact summary. The key
// itself is not kept: checkAndCopy() and onSourceList() find the contact again by the name shown.
void EventMedicationPage::showSource(RecordId contact) {
  auto record = std::make_unique<ContactRecord>();
  const bool found = contact != 0 && ReadRecordInto(database_, contact, *record, ReadContact) && record->AFID_CON != 0;
  source_->setText(found ? TrimmedText(u'B', Str(record->NAME)) : QString());
  ShowContactSummary(this, database_, found ? record.get() : nullptr, nullptr, sourceSummary_.phone,
                     sourceSummary_.email, sourceSummary_.emailButton, sourceSummary_.web, sourceSummary_.webButton);
}

void EventMedicationPage::showAdministeredBySummary() {
  ShowContactSummary(this, database_, nullptr, administeredBy_, administeredSummary_.phone, administeredSummary_.email,
                     administeredSummary_.emailButton, administeredSummary_.web, administeredSummary_.webButton);
}

// Medication, form, lot, source, route and method are on for every event type, and the rest follow
// the type's bits. The form and source list buttons, the default buttons and the lot's read-only
// state are left out, because they belong to setInventoryMode().
void EventMedicationPage::enableFields(int32_t flags) {
  const auto set = [](QWidget* control, bool enabled, bool shown) {
    control->setEnabled(enabled);
    control->setVisible(shown);
  };
  for (QWidget* control : std::initializer_list<QWidget*>{medicationLabel_, medication_, medicationList_, formLabel_, form_,
                                                          routeLabel_, route_, newRoute_, methodLabel_, method_, newMethod_,
                                                          lotLabel_, lot_, sourceLabel_, source_})
    set(control, true, true);
  // A field whose bit is clear stays visible but disabled, while its buttons disappear. Without
  // the delivery location bit, for example, the label and combo are greyed and the New button is
  // hidden.
  const bool location = (flags & kEventDeliveryLocation) != 0;
  set(deliveryLocationLabel_, location, true);
  set(deliveryLocation_, location, true);
  set(newDeliveryLocation_, location, location);
  const bool dose = (flags & kEventDosage) != 0;
  for (QWidget* control : std::initializer_list<QWidget*>{doseLabel_, dose_, units_, frequencyLabel_, frequency_})
    set(control, dose, true);
  set(newUnits_, dose, dose);
  const bool cost = (flags & kEventCostPerTreatment) != 0;
  for (QWidget* control : std::initializer_list<QWidget*>{costLabel_, cost_, perAnimal_}) set(control, cost, true);
  const bool next = (flags & kEventNextPlanned) != 0;
  set(nextPlannedLabel_, next, true);
  set(nextPlanned_, next, true);
  set(nextPlannedCalendar_, next, next);
  set(nextPlannedCalculator_, next, next);
  const bool administered = (flags & kEventAdministeredBy) != 0;
  set(administeredByLabel_, administered, true);
  set(administeredBy_, administered, true);
  set(newAdministeredBy_, administered, administered);
  set(administeredByList_, administered, administered);
}

bool EventMedicationPage::inventoryMode() const { return useInventory_->isChecked(); }

// Switches who owns form, lot and source: the inventory item, or the event itself. Clearing
// happens only when the mode is switched on with clear set. Switching it off keeps the texts on
// the page, so what the item supplied can be carried on as the event's own entry.
void EventMedicationPage::setInventoryMode(bool on, bool clear) {
  useInventory_->setChecked(on);
  if (on && clear) {
    for (QLineEdit* edit : {medication_, form_, lot_}) edit->clear();
    showSource(0);
    // The params are reset together with the fields. If the old item stayed here, checkAndCopy()
    // would store its key although the page shows no medication.
    params_.inventoryItem = MedInventoryRecord{};
    params_.medicationName[0] = 0;
    params_.formName[0] = 0;
  }
  for (QToolButton* button : {formList_, sourceList_}) {
    button->setEnabled(!on);
    button->setVisible(!on);
  }
  // Only the lot needs this switch, because the medication, form and source fields are read-only
  // in both modes and are changed through their list buttons.
  lot_->setReadOnly(on);
  for (QToolButton* button : {routeDefault_, methodDefault_}) {
    button->setEnabled(on);
    button->setVisible(on);
  }
}

// Outside inventory mode this picks just a medication name. In inventory mode it picks an item,
// which brings its name, form, lot and source with it and can also supply the route and method.
void EventMedicationPage::onMedicationList() {
  if (!inventoryMode()) {
    auto current = std::make_unique<MedicationRecord>();
    const QString name = medication_->text();
    if (!name.isEmpty()) FindMedicationByName(database_, Utf16Chars(name), current.get());
    const RecordId chosen = ShowMedicationsList(this, database_, current->AFID_MED, 1);
    // A cancelled list or the same medication again changes nothing, so the field keeps its text.
    if (chosen == 0 || chosen == current->AFID_MED) return;
    auto medication = std::make_unique<MedicationRecord>();
    if (ReadRecordInto(database_, chosen, *medication, ReadMedication))
      medication_->setText(TrimmedText(u'B', Str(medication->NAME)));
    return;
  }
  const RecordId chosen =
      ShowMedInventoryList(this, database_, params_.inventoryItem.AFID_MIN, kMedInventoryActive, 1);
  // This flag is needed by entryKey() but not looked at here: a combo text that matches no entry
  // simply counts as key 0. The current choices are taken before either combo is refilled.
  bool failed = false;
  const RecordId currentRoute = entryKey(route_, kListRoute, &failed);
  const RecordId currentMethod = entryKey(method_, kListDeliveryMethod, &failed);
  // Even with nothing chosen, both combos are refilled and then set back to the keys they had.
  if (chosen == 0) {
    fillEntries(route_, kListRoute, currentRoute);
    fillEntries(method_, kListDeliveryMethod, currentMethod);
    return;
  }
  auto item = std::make_unique<MedInventoryRecord>();
  // An item that can't be read leaves both the params and the page as they were, because nothing
  // has been copied yet.
  if (!ReadRecordInto(database_, chosen, *item, ReadMedInventory) || item->AFID_MIN == 0) return;
  TrimText(u'B', item->LOT);
  params_.inventoryItem = *item;
  auto medication = std::make_unique<MedicationRecord>();
  // After a failed read the record is cleared, so the medication name becomes empty instead of
  // keeping whatever the read left behind.
  if (!ReadRecordInto(database_, item->AFID_MEDNAME, *medication, ReadMedication)) ClearRecord(*medication);
  TrimText(u'B', medication->NAME);
  CopyToField(params_.medicationName, medication->NAME);
  CopyToField(params_.formName, ListEntryName(database_, item->AFID_FORM));
  medication_->setText(Str(params_.medicationName));
  form_->setText(Str(params_.formName));
  lot_->setText(Str(item->LOT));
  showSource(item->AFID_SM);
  // The item's route and method only fill gaps. With an empty route and an item whose AFID_ROUTE
  // is 7, key 7 is selected; if the user had already chosen key 3, it stays 3. The text is read
  // before the call refills the combo.
  fillEntries(route_, kListRoute, route_->currentText().isEmpty() ? item->AFID_ROUTE : currentRoute);
  fillEntries(method_, kListDeliveryMethod, method_->currentText().isEmpty() ? item->AFID_DM : currentMethod);
}

// The form is held as a name, so its key is looked up first to preselect it in the list. When the
// name is empty or not found, the list opens without that preselection.
void EventMedicationPage::onFormList() {
  ListDialogParams params = ListEntryListParams(database_, kListForm);
  const QString current = form_->text();
  auto held = std::make_unique<ListEntryRecord>();
  if (!current.isEmpty() && FindListEntryByName(database_, Utf16Chars(current), kListForm, held.get()))
    params.presetId = held->AFID_LST;
  params.titleId = kTextFormOfMedication.number;
  CopyToField(params.title, kTextFormOfMedication.text);
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.select1 = [](QDialog* dialog, RecordListView* list) { return ListEntryListSelect(dialog, list); };
  RunListDialog(this, params);
  // A result of 0 means no form was selected, and the field keeps its text.
  if (params.result1 != 0)
    form_->setText(ListEntryName(database_, params.result1));
}

void EventMedicationPage::onSourceList() {
  auto current = std::make_unique<ContactRecord>();
  const QString name = source_->text();
  if (!name.isEmpty()) FindContactByName(database_, Utf16Chars(name), current.get());
  const RecordId chosen = ShowContactsList(this, database_, current->AFID_CON, kContactMedicationSource, kTextSourceOfMedication, 1);
  // Choosing nothing or the contact already shown ends here, before any contact type is written.
  if (chosen == 0 || chosen == current->AFID_CON) return;
  AddContactType(database_, chosen, kContactMedicationSource);
  showSource(chosen);
}

void EventMedicationPage::focusFirstField() {
  if (layout_->ready) medication_->setFocus();
}

// Answers 0 in two different cases: an empty combo, which is no error, and a text that matches no
// entry of this kind, which also sets the flag. The flag is never reset here, so the caller must
// start it at false and may share it between calls.
RecordId EventMedicationPage::entryKey(const QComboBox* combo, int16_t kind, bool* failed) const {
  const QString name = combo->currentText();
  if (name.isEmpty()) return 0;
  auto entry = std::make_unique<ListEntryRecord>();
  if (!FindListEntryByName(database_, Utf16Chars(name), kind, entry.get()) || entry->AFID_LST == 0) {
    *failed = true;
    return 0;
  }
  return entry->AFID_LST;
}

// Reads the page in a fixed order and records a problem through block.fail(). Most steps test
// block.ok first, so a later check does not run over an earlier error. Throughout, the entered
// flag notes whether the user filled in something that makes a medication necessary.
void EventMedicationPage::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<EventPageBlock&>(pageBlock);
  EventRecord& event = block.event;
  const int32_t flags = params_.eventType.FLAGS;
  const bool inventory = inventoryMode();
  bool entered = false;
  const auto text = [](const QLineEdit* edit) { return TrimmedText(u'B', edit->text()); };
  // Does nothing once the block has failed, so the value keeps what it had. An empty combo gives 0
  // without an error, while an unknown name is reported on that combo with its own title.
  const auto entry = [&](const EntryCombo& combo, int32_t* into) {
    if (!block.ok) return;
    bool failed = false;
    *into = static_cast<int32_t>(entryKey(entryCombo(combo.comboId), combo.kind, &failed));
    if (*into != 0) entered = true;
    if (failed) block.fail(combo.comboId, kFieldDropDownList, combo.title, kTextErrorMissingInformation);
  };

  // 1. Form and lot live on the event only outside inventory mode.
  if (inventory) {
    event.AFID_FORM = 0;
    event.LOT[0] = 0;
  } else {
    const QString form = text(form_);
    if (!form.isEmpty()) {
      auto found = std::make_unique<ListEntryRecord>();
      if (FindListEntryByName(database_, Utf16Chars(form), kListForm, found.get())) event.AFID_FORM = found->AFID_LST;
    }
    if (event.AFID_FORM != 0) entered = true;
    // Cut to the same 20 characters the edit control allows.
    CopyToField(event.LOT, LeftWhole(text(lot_), 20));
    if (event.LOT[0] != 0) entered = true;
  }
  // 2. Route, delivery method and delivery location.
  entry(kRouteCombo, &event.AFID_ROUTE);
  entry(kMethodCombo, &event.AFID_DM);
  if (flags & kEventDeliveryLocation) entry(kLocationCombo, &event.AFID_DL);
  // 3.-6. Dose, units and frequency belong together.
  if (block.ok && (flags & kEventDosage)) {
    const DecimalAmount dose = ReadAmountField(dose_->text(), Str(params_.event.DOSE), 11);
    if (dose.status == DecimalAmountStatus::kNotNumber) {
      block.fail(kDose, 0, kTextDose, kTextErrorMustBeNumeric);
    } else if (dose.status == DecimalAmountStatus::kUnclearMarks) {
      block.fail(kDose, 0, kTextDose.number, kTextDose.text, 0, Utf16Chars(UnclearAmountMessage()));
    } else if (dose.status == DecimalAmountStatus::kTooLong) {
      block.fail(kDose, 0, kTextDose, TextId{0, kAmountTooLongText});
    } else if (dose.status == DecimalAmountStatus::kNumber) {
      entered = true;
      // A dose of 0 still counts as an entry, so it makes a medication necessary, but the event
      // gets no dose text. A nonzero dose is shown again in the form in which it is stored.
      if (dose.value != 0) {
        CopyToField(event.DOSE, dose.text);
        ShowAmountField(dose_, dose.text);
      }
    }
    const bool hasDose = event.DOSE[0] != 0;  // a dose of 0 is entered but not stored
    entry(kUnitsCombo, &event.AFID_UNITS);
    CopyToField(event.FREQDUR, LeftWhole(text(frequency_), 25));
    if (event.FREQDUR[0] != 0) entered = true;
    // Dose and units are required together, and a frequency needs a dose. A dose of 5 without
    // units fails on the units; units or a frequency without a dose, or with a dose of 0, fail on
    // the dose. All blank passes, and so does a dose with units but no frequency.
    if (block.ok) {
      if (hasDose && event.AFID_UNITS == 0)
        block.fail(kUnits, kFieldDropDownList, kTextUnits, kTextErrorMissingInformation);
      else if (!hasDose && (event.AFID_UNITS != 0 || event.FREQDUR[0] != 0))
        block.fail(kDose, 0, kTextDose, kTextErrorMissingInformation);
    }
  }
  // 7. Cost per treatment.
  if (block.ok && (flags & kEventCostPerTreatment)) {
    const DecimalAmount cost = ReadAmountField(cost_->text(), Str(params_.event.CPT), 11);
    if (cost.status == DecimalAmountStatus::kNotNumber) {
      block.fail(kCost, 0, kTextCostPerTreatment, kTextErrorMustBeNumeric);
    } else if (cost.status == DecimalAmountStatus::kUnclearMarks) {
      block.fail(kCost, 0, kTextCostPerTreatment.number, kTextCostPerTreatment.text, 0, Utf16Chars(UnclearAmountMessage()));
    } else if (cost.status == DecimalAmountStatus::kTooLong) {
      // Unlike the dose, a cost of 0 is not counted as an entry, so it does not make a medication
      // necessary.
      block.fail(kCost, 0, kTextCostPerTreatment, TextId{0, kAmountTooLongText});
    } else if (cost.status == DecimalAmountStatus::kNumber && cost.value != 0) {
      entered = true;
      CopyToField(event.CPT, cost.text);
      ShowAmountField(cost_, cost.text);
    }
    // The tick is stored even without a cost, but it does not count as an entry. A page with
    // nothing but this box ticked can still be left without a medication.
    if (perAnimal_->isChecked()) event.CPTTYPE = 1;
  }
  // 8. Next planned procedure.
  event.nextPlannedExact = 0;
  if (block.ok && (flags & kEventNextPlanned)) {
    const QString next = text(nextPlanned_);
    // Any text here counts as an entry, including a date that is not exact. The flag set below
    // records which of the two it was.
    if (!next.isEmpty()) {
      entered = true;
      ParseDateText(Utf16Chars(next), event.NEXTPLANNED, 256);
      event.nextPlannedExact = IsExactStoredDate(event.NEXTPLANNED) ? 1 : 0;
    }
  }
  // 9. Source (also after an error).
  event.AFID_SM = 0;
  // In inventory mode the event's own source stays 0, because the source belongs to the item.
  // Otherwise the name shown is turned back into a key, and a name that isn't found gives 0
  // without an error.
  if (!inventory) {
    const QString source = text(source_);
    if (!source.isEmpty()) {
      auto contact = std::make_unique<ContactRecord>();
      if (FindContactByName(database_, Utf16Chars(source), contact.get())) event.AFID_SM = contact->AFID_CON;
    }
    if (event.AFID_SM != 0) entered = true;
  }
  // Stops here after any earlier failure, so the missing medication check at the end can't add a
  // second error to the first.
  if (!block.ok) return;
  // 10. Administered by.
  if (flags & kEventAdministeredBy) {
    // This combo carries the contact's key as item data, so no lookup by name is needed. With no
    // selection the data is empty and the key becomes 0.
    event.AFID_AB = administeredBy_->currentData().toInt();
    if (event.AFID_AB != 0) entered = true;
  }
  // 11. The medication itself.
  bool medication = false;
  // Inventory mode stores the item's key, and the other mode stores the medication's key found by
  // name. The local flag tells the last check whether either one is there.
  if (inventory) {
    event.AFID_MIN = params_.inventoryItem.AFID_MIN;
    medication = event.AFID_MIN != 0;
  } else {
    const QString name = LeftWhole(text(medication_), 50);
    if (!name.isEmpty()) {
      auto found = std::make_unique<MedicationRecord>();
      if (FindMedicationByName(database_, Utf16Chars(name), found.get())) event.AFID_MEDNAME = found->AFID_MED;
    }
    medication = event.AFID_MEDNAME != 0;
  }
  // A blank page is allowed, since an event need not have a medication. Once something was entered
  // it is required: a chosen route with no medication fails, and so does inventory mode when no
  // item has been picked yet.
  if (!medication && entered)
    block.fail(kMedication, kFieldDropDownList, kTextMedication, kTextErrorMissingInformation);
}
