/*
 * Edits one medication inventory item and looks up the names that its list row shows. The
 * constructor runs build(), which creates and registers the controls, then bindControls(), which
 * fetches them into members, then showItem() and enableFields(). The order matters, because the
 * later steps and the click handlers use those members. accept() gathers the input in a copy of
 * the record, saves it and only then changes the caller's row, so a failed check leaves that row
 * as it was. UpdateMedInventoryRemaining runs the same dialog with all but the depleted mark and
 * the remaining amount locked.
 */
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
#include "db/rows/ChangeTracking.h"
#include "db/reference/ContactLinks.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/quantities/AmountField.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DateCueBanner.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"
#include "ui/combos/ListEntryCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>
#include <memory>
#include <tuple>

namespace {

// "Dose: 2.000 ml" and the like, the dose as the remaining amount beside it is typed.
QString DoseText(DbHandle database, TextId label, const QString& dose, RecordId units) {
  // Units with key 0, or whose entry cannot be read, leave the amount followed by a blank.
  return Text(label) + QStringLiteral(": ") + AmountFieldText(dose) + u' ' + ListEntryName(database, units);
}

}  // namespace

// Key 0 is answered without a read. A medication that cannot be read gives an empty name as well,
// so a caller cannot tell the two cases apart.
QString MedicationName(DbHandle database, RecordId key) {
  if (key == 0) return {};
  auto medication = std::make_unique<MedicationRecord>();
  if (!ReadRecordInto(database, key, *medication, ReadMedication)) return {};
  return TrimmedText(u'B', Str(medication->NAME));
}

QString ContactName(DbHandle database, RecordId key) {
  if (key == 0) return {};
  auto contact = std::make_unique<ContactRecord>();
  if (!ReadRecordInto(database, key, *contact, ReadContact)) return {};
  return TrimmedText(u'B', Str(contact->NAME));
}

// The key alone finds the entry, whatever list it belongs to, so forms and units share this
// lookup. The way back, comboEntry(), goes by name and therefore needs the kind of list too.
QString ListEntryName(DbHandle database, RecordId key) {
  if (key == 0) return {};
  auto entry = std::make_unique<ListEntryRecord>();
  if (!ReadRecordInto(database, key, *entry, ReadListEntry)) return {};
  return TrimmedText(u'B', Str(entry->NAME));
}

// Every name is looked up again from its key and overwritten, with an empty text where the key is
// 0. It has to run after a change of the item, or the row goes on showing the old names.
void CompleteMedInventoryRow(DbHandle database, MedInventoryRow& row) {
  const MedInventoryRecord& item = row.item;
  row.medicationName = MedicationName(database, item.AFID_MEDNAME);
  row.formName = ListEntryName(database, item.AFID_FORM);
  row.quantityUnits = ListEntryName(database, item.Q_AFID_UNITS);
  row.remainingUnits = ListEntryName(database, item.R_AFID_UNITS);
  row.sourceName = ContactName(database, item.AFID_SM);
}

EditMedInventoryDlg::EditMedInventoryDlg(DbHandle database, MedInventoryRow& row, const MedInventoryEditMode& mode,
                                         QWidget* parent)
    : QDialog(parent), database_(database), row_(row), mode_(mode), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EditMedInventoryDlg"));
  // Key 0 marks an item that is not stored yet. This test goes before the mode: with key 0 the
  // title says New and the fields stay open even if updateRemaining is set.
  const bool isNew = row.item.AFID_MIN == 0;
  QString title = ProductTitle() + QStringLiteral(" - ");
  if (isNew)
    title += Text(kTextMedicalInventory) + QStringLiteral(" (") + Text(kTextNew) + u')';
  else if (mode_.updateRemaining)
    title += Text(kTextUpdateRemainingForMedicalInventory);
  else if (mode_.copy)
    title += Text(kTextCopyMedicalInventory);
  else
    title += Text(kTextMedicalInventory) + QStringLiteral(" (") + Text(kTextEdit) + u')';
  setWindowTitle(title);
  build();
  bindControls();
  showItem();
  enableFields(!isNew && mode_.updateRemaining);
  layout_->setResizable(false, false);
  layout_->ready = true;
}

void EditMedInventoryDlg::build() {
  auto* grid = new QGridLayout;
  // The grid line being filled. label() writes into column 0 without moving on, while row() fills
  // column 1 and advances, so a label has to be placed before the row it belongs to.
  int line = 0;
  const auto label = [&](int id, const QString& text) {
    auto* widget = new QLabel(text, this);
    if (id) layout_->registerControl(id, widget);
    grid->addWidget(widget, line, 0);
    return widget;
  };
  const auto button = [&](int id, int normal, int pressed, TextId tipText, TextId titleText) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, kAnchorFixed);
    layout_->setTip(id, tipText, titleText);
    return widget;
  };
  const auto newButton = [&](int id) {
    return button(id, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList, kTextNew);
  };
  const auto listButton = [&](int id) { return button(id, 332, 333, kTextListOfItems, kTextList); };
  const auto combo = [&](int id, bool editable) {
    auto* widget = new QComboBox(this);
    widget->setEditable(editable);
    widget->setMinimumContentsLength(18);
    layout_->registerControl(id, widget);
    return widget;
  };
  const auto row = [&](std::initializer_list<QWidget*> widgets) {
    auto* box = new QHBoxLayout;
    bool first = true;
    for (QWidget* widget : widgets) {
      // The first widget takes the spare width; the buttons after it keep their own size.
      box->addWidget(widget, first ? 1 : 0);
      first = false;
    }
    grid->addLayout(box, line++, 1);
  };
  const auto edit = [&](int id, int limit) {
    auto* widget = new QLineEdit(this);
    widget->setMaxLength(limit);
    layout_->registerControl(id, widget);
    return widget;
  };

  label(1313, Text(kTextMedicationName));
  QComboBox* medication = combo(kMedication, false);
  QToolButton* newMedication = newButton(kNewMedication);
  QToolButton* medicationList = listButton(kMedicationList);
  row({medication, newMedication, medicationList});
  auto* depleted = new QCheckBox(Text(kTextDepletedOrRemovedFromInventory), this);
  layout_->registerControl(kDepleted, depleted);
  grid->addWidget(depleted, line++, 1);

  // Builds one date line with its two buttons. The handlers hold a pointer to the field of their
  // own line, so one pickDate() serves both dates.
  const auto dateRow = [&](int labelId, TextId text, int editId, int calendarId,
                           int calculatorId) {
    label(labelId, Text(text));
    QLineEdit* date = edit(editId, 255);
    SetDateCueBanner(date);
    const auto [calendar, calculator] = AddDateButtons(layout_, calendarId, calculatorId, kAnchorFixed);
    row({date, calendar, calculator});
    connect(calendar, &QToolButton::clicked, this, [this, date] { pickDate(date, false); });
    connect(calculator, &QToolButton::clicked, this, [this, date] { pickDate(date, true); });
  };
  dateRow(1286, kTextPurchased, kPurchased, kPurchasedCalendar, kPurchasedCalculator);
  dateRow(1287, kTextExpiration, kExpiration, kExpirationCalendar, kExpirationCalculator);
  label(1247, Text(kTextCost));
  row({edit(kCost, 10)});
  label(1320, Text(kTextFormOfMedication));
  QComboBox* form = combo(kForm, false);
  QToolButton* newForm = newButton(kNewForm);
  row({form, newForm});
  label(1335, Text(kTextLotNumber));
  row({edit(kLot, 20)});

  const bool isNew = row_.item.AFID_MIN == 0;
  QString tip;
  // The tests come in the same order as for the window title, with copying and editing sharing the
  // last text. The tip becomes the heading of the box around the two amounts.
  if (isNew)
    tip = Text(kTextTipLeaveRemainingUnitsEmptyAnd);
  else if (mode_.updateRemaining)
    tip = Text(kTextTipSettingRemainingTo0Will);
  else
    tip = Text(kTextTipQuantityShouldNeverChangeUpdate);
  auto* amounts = new QGroupBox(tip.trimmed(), this);
  layout_->registerControl(kTip, amounts);
  auto* amountGrid = new QGridLayout(amounts);
  const QString unitsText = QStringLiteral(" / ") + Text(kTextUnits);
  struct AmountLine {
    int labelId;
    TextId text;
    int editId, comboId, newId, staticId;
  };
  // The ids stand in the order of the struct: label, amount field, units combo, New button, dose
  // text. Two ids swapped here would still compile but give bindControls() the wrong widgets.
  const AmountLine amountLines[2] = {
      {1747, kTextQuantity, kQuantity, kQuantityUnits, kNewQuantityUnits, kDoseBefore},
      {1748, kTextRemaining, kRemaining, kRemainingUnits, kNewRemainingUnits, kDoseAfter}};
  for (int i = 0; i < 2; ++i) {
    const AmountLine& a = amountLines[i];
    auto* amountLabel = new QLabel(Text(a.text) + unitsText, amounts);
    layout_->registerControl(a.labelId, amountLabel);
    auto* amount = new QLineEdit(amounts);
    amount->setMaxLength(255);
    amount->setMaximumWidth(110);
    layout_->registerControl(a.editId, amount);
    auto* units = new QComboBox(amounts);
    units->setMinimumContentsLength(10);
    layout_->registerControl(a.comboId, units);
    QToolButton* add = newButton(a.newId);
    auto* dose = new QLabel(amounts);
    layout_->registerControl(a.staticId, dose);
    amountGrid->addWidget(amountLabel, i, 0);
    amountGrid->addWidget(amount, i, 1);
    amountGrid->addWidget(units, i, 2);
    amountGrid->addWidget(add, i, 3);
    amountGrid->addWidget(dose, i, 4);
    // Both units combos show the same list, so a new unit has to reach both. The other combo's
    // choice is looked up before the refill: with New pressed beside Quantity and ml chosen for
    // Remaining, Quantity gets the new key and Remaining the key of ml again. The combo id is
    // copied, because the loop's reference is gone when the handler runs.
    connect(add, &QToolButton::clicked, this, [this, combo = a.comboId] {
      const RecordId added = AddListEntry(this, database_, kListUnits, kTextUnits, nullptr, 0);
      if (added == 0) return;
      const RecordId quantity = combo == kQuantityUnits ? added : comboEntry(quantityUnits_, kListUnits);
      const RecordId remaining = combo == kRemainingUnits ? added : comboEntry(remainingUnits_, kListUnits);
      refillUnits(quantity, remaining);
    });
  }
  amountGrid->setColumnStretch(4, 1);
  grid->addWidget(amounts, line++, 0, 1, 2);

  auto* defaults = new QGroupBox(Text(kTextDefaultForMedicalEvent), this);
  layout_->registerControl(1331, defaults);
  auto* defaultsGrid = new QGridLayout(defaults);
  struct DefaultLine {
    int labelId;
    TextId text;
    int comboId, newId;
    int16_t kind;
  };
  const DefaultLine defaultLines[2] = {
      {1317, kTextRouteOfAdministration, kRoute, kNewRoute, kListRoute},
      {1323, kTextDeliveryMethod, kDeliveryMethod, kNewDeliveryMethod, kListDeliveryMethod}};
  for (int i = 0; i < 2; ++i) {
    const DefaultLine& d = defaultLines[i];
    auto* defaultLabel = new QLabel(Text(d.text), defaults);
    layout_->registerControl(d.labelId, defaultLabel);
    auto* entries = new QComboBox(defaults);
    entries->setMinimumContentsLength(18);
    layout_->registerControl(d.comboId, entries);
    QToolButton* add = newButton(d.newId);
    defaultsGrid->addWidget(defaultLabel, i, 0);
    defaultsGrid->addWidget(entries, i, 1);
    defaultsGrid->addWidget(add, i, 2);
    // The table line is copied into the handler, since the table itself is local to build().
    // Unlike units, each of these lists is shown in one combo only, so that combo alone is
    // refilled; after a cancelled entry (0) it stays as it is.
    connect(add, &QToolButton::clicked, this, [this, d, entries] {
      const RecordId added = AddListEntry(this, database_, d.kind, d.text, nullptr, 0);
      if (added != 0) FillListEntryCombo(this, entries, database_, added, d.kind, 1);
    });
  }
  defaultsGrid->setColumnStretch(1, 1);
  grid->addWidget(defaults, line++, 0, 1, 2);

  auto* source = new QGroupBox(Text(kTextSourceOfMedication), this);
  layout_->registerControl(1330, source);
  auto* sourceGrid = new QGridLayout(source);
  QComboBox* sources = combo(kSource, false);
  // combo() creates its widget as a child of the dialog; this one belongs inside the group box.
  sources->setParent(source);
  QToolButton* newSource = newButton(kNewSource);
  QToolButton* sourceList = listButton(kSourceList);
  QToolButton* email = layout_->addBitmapButton(1349, 336, 337, kAnchorFixed);
  QToolButton* web = layout_->addBitmapButton(1350, 334, 335, kAnchorFixed);
  sourcePhone_ = new QLabel(source);
  sourceEmail_ = new QLabel(source);
  sourceWeb_ = new QLabel(source);
  layout_->registerControl(1339, sourcePhone_);
  layout_->registerControl(1340, sourceEmail_);
  layout_->registerControl(1348, sourceWeb_);
  auto* sourceLine = new QHBoxLayout;
  sourceLine->addWidget(sources, 1);
  sourceLine->addWidget(newSource);
  sourceLine->addWidget(sourceList);
  sourceGrid->addLayout(sourceLine, 0, 0, 1, 3);
  sourceGrid->addWidget(sourcePhone_, 1, 0);
  auto* emailLine = new QHBoxLayout;
  emailLine->addWidget(sourceEmail_, 1);
  emailLine->addWidget(email);
  sourceGrid->addLayout(emailLine, 2, 0, 1, 3);
  auto* webLine = new QHBoxLayout;
  webLine->addWidget(sourceWeb_, 1);
  webLine->addWidget(web);
  sourceGrid->addLayout(webLine, 3, 0, 1, 3);
  grid->addWidget(source, line++, 0, 1, 2);

  label(1291, Text(kTextComment));
  auto* comment = new QPlainTextEdit(this);
  comment->setTabChangesFocus(true);
  comment->setFixedHeight(comment->fontMetrics().lineSpacing() * 3 + 12);
  // A plain text field has no maximum length property, so the limit is set from outside. accept()
  // cuts the text at the same 255 characters.
  LimitPlainText(comment, 255);
  layout_->registerControl(kComment, comment);
  grid->addWidget(comment, line++, 1);
  grid->setColumnStretch(1, 1);

  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorFixed);
  layout_->setHelpTopic(QStringLiteral("::/html/AFMedicalInventory.htm#Screen"), kHelp);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel);
  buttons->insertWidget(0, help);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &EditMedInventoryDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &EditMedInventoryDlg::reject);
  connect(newMedication, &QToolButton::clicked, this, [this] {
    const RecordId added = MedicationsListAdd(this, database_, nullptr, 0);
    if (added != 0) FillMedicationCombo(this, medication_, database_, added);
  });
  // The combo is refilled even when nothing was picked, because the medications may have been
  // changed while their list was open. The former choice is then selected again. It is looked up
  // before the list opens, as the lookup goes by name.
  connect(medicationList, &QToolButton::clicked, this, [this] {
    const RecordId current = chosenMedication();
    const RecordId chosen = ShowMedicationsList(this, database_, current, 1);
    FillMedicationCombo(this, medication_, database_, chosen != 0 ? chosen : current);
  });
  connect(newForm, &QToolButton::clicked, this, [this] {
    const RecordId added = AddListEntry(this, database_, kListForm, kTextFormOfMedication, nullptr, 0);
    if (added != 0) FillListEntryCombo(this, form_, database_, added, kListForm, 1);
  });
  // Qt sends activated only for a choice made by the user. Code that refills this combo has to
  // call showSourceSummary() itself, as the two handlers below do.
  connect(sources, &QComboBox::activated, this, [this] { showSourceSummary(); });
  connect(newSource, &QToolButton::clicked, this, [this] {
    const RecordId added = ContactListAdd(this, database_, nullptr, 0, kContactMedicationSource);
    if (added == 0) return;
    FillContactCombo(this, source_, database_, kContactMedicationSource, added, 1);
    showSourceSummary();
  });
  // Works like the medication list, but the current key comes from the item data and not from a
  // lookup by name.
  connect(sourceList, &QToolButton::clicked, this, [this] {
    const RecordId current = source_->currentData().toInt();
    const RecordId chosen = ShowContactsList(this, database_, current, kContactMedicationSource, kTextSourceOfMedication, 1);
    // A chosen contact may not be a medication source yet. It gets that type before the refill
    // below, which asks for contacts of this type.
    if (chosen != 0 && chosen != current) AddContactType(database_, chosen, kContactMedicationSource);
    FillContactCombo(this, source_, database_, kContactMedicationSource, chosen != 0 ? chosen : current, 1);
    showSourceSummary();
  });
  connect(email, &QToolButton::clicked, this,
          [this] { OpenContactEmail(this, database_, source_, nullptr); });
  connect(web, &QToolButton::clicked, this,
          [this] { OpenContactWebPage(this, database_, source_, nullptr); });
}

// Has to run after build() has registered the ids and before showItem(), which uses these members
// without testing them.
void EditMedInventoryDlg::bindControls() {
  medication_ = layout_->requireControl<QComboBox>(kMedication);
  depleted_ = layout_->requireControl<QCheckBox>(kDepleted);
  purchased_ = layout_->requireControl<QLineEdit>(kPurchased);
  expiration_ = layout_->requireControl<QLineEdit>(kExpiration);
  cost_ = layout_->requireControl<QLineEdit>(kCost);
  form_ = layout_->requireControl<QComboBox>(kForm);
  lot_ = layout_->requireControl<QLineEdit>(kLot);
  quantity_ = layout_->requireControl<QLineEdit>(kQuantity);
  quantityUnits_ = layout_->requireControl<QComboBox>(kQuantityUnits);
  remaining_ = layout_->requireControl<QLineEdit>(kRemaining);
  remainingUnits_ = layout_->requireControl<QComboBox>(kRemainingUnits);
  doseBefore_ = layout_->requireControl<QLabel>(kDoseBefore);
  doseAfter_ = layout_->requireControl<QLabel>(kDoseAfter);
  route_ = layout_->requireControl<QComboBox>(kRoute);
  deliveryMethod_ = layout_->requireControl<QComboBox>(kDeliveryMethod);
  source_ = layout_->requireControl<QComboBox>(kSource);
  sourceEmailButton_ = layout_->requireControl<QToolButton>(1349);
  sourceWebButton_ = layout_->requireControl<QToolButton>(1350);
  comment_ = layout_->requireControl<QPlainTextEdit>(kComment);
  // The buttons that enableFields() hides while only the remaining amount may change. The New
  // button for the remaining units is left out, because a unit may still be added there.
  static constexpr int kLockedButtons[] = {kNewMedication, kMedicationList, kPurchasedCalendar, kPurchasedCalculator,
                                           kExpirationCalendar, kExpirationCalculator, kNewForm, kNewQuantityUnits,
                                           kNewRoute, kNewDeliveryMethod, kNewSource, kSourceList};
  // Stops the build when an id is added here without enlarging the member array, or the other way
  // round.
  static_assert(std::size(kLockedButtons) == std::tuple_size_v<decltype(lockedButtons_)>);
  for (size_t i = 0; i < lockedButtons_.size(); ++i)
    lockedButtons_[i] = layout_->requireControl<QToolButton>(kLockedButtons[i]);
  newRemainingUnits_ = layout_->requireControl<QToolButton>(kNewRemainingUnits);
}

// Fills the controls from the row and leaves the row itself alone. A new item goes through the
// same steps, with its keys and texts as the caller set them, apart from the purchase date.
void EditMedInventoryDlg::showItem() {
  const MedInventoryRecord& item = row_.item;
  const bool isNew = item.AFID_MIN == 0;
  FillMedicationCombo(this, medication_, database_, item.AFID_MEDNAME);
  depleted_->setChecked(IsDepleted(item));
  const uint32_t display = FieldDateDisplayFlags();
  QString purchased = Str(item.DATE);
  // A new item starts with today as its purchase date, whatever the record holds. For a stored
  // item an empty date leaves the field empty.
  if (isNew) {
    char16_t today[16] = {};
    GetTodayStoredDate(today, 16);
    purchased = Str(today);
  }
  if (!purchased.isEmpty()) purchased_->setText(FormatStoredDate(purchased, display));
  if (item.DATE2[0] != 0)
    expiration_->setText(FormatStoredDate(Str(item.DATE2), display));
  cost_->setText(Str(item.COST));
  FillListEntryCombo(this, form_, database_, item.AFID_FORM, kListForm, 1);
  lot_->setText(Str(item.LOT));
  ShowAmountField(quantity_, Str(item.QUANTITY));
  ShowAmountField(remaining_, Str(item.REMAINING));
  // Both units combos are filled in one call, here as after a new unit, so they offer the same
  // entries.
  refillUnits(item.Q_AFID_UNITS, item.R_AFID_UNITS);
  FillListEntryCombo(this, route_, database_, item.AFID_ROUTE, kListRoute, 1);
  FillListEntryCombo(this, deliveryMethod_, database_, item.AFID_DM, kListDeliveryMethod, 1);
  FillContactCombo(this, source_, database_, kContactMedicationSource, item.AFID_SM, 1);
  // Reads the source combo, so it has to follow the fill above, which does not trigger the handler
  // for a user's choice.
  showSourceSummary();
  comment_->setPlainText(Str(item.COMMENT));
  // The dose texts appear only when the remaining amount of a stored item is updated. Without an
  // earlier dose there is a single text beside Remaining, labelled as the dose; with one, the dose
  // before stands beside Quantity and the dose after beside Remaining.
  if (!isNew && mode_.updateRemaining) {
    if (mode_.doseBefore.isEmpty()) {
      doseAfter_->setText(
          DoseText(database_, kTextDose, mode_.doseAfter, mode_.doseAfterUnits));
    } else {
      doseBefore_->setText(
          DoseText(database_, kTextDoseBefore, mode_.doseBefore, mode_.doseBeforeUnits));
      doseAfter_->setText(
          DoseText(database_, kTextDoseAfter, mode_.doseAfter, mode_.doseAfterUnits));
    }
  }
}

// The email and web buttons are in neither group; they are handed to ShowContactSummary() together
// with the source's texts.
void EditMedInventoryDlg::enableFields(bool updateRemaining) {
  const std::initializer_list<QWidget*> fields = {medication_, purchased_, expiration_, cost_,  form_,   lot_,
                                                   quantity_,   quantityUnits_, route_, deliveryMethod_, source_, comment_};
  for (QWidget* field : fields) field->setEnabled(!updateRemaining);
  // Hidden as well as disabled, so that the locked dialog does not show buttons that would do
  // nothing.
  for (QToolButton* button : lockedButtons_) {
    button->setEnabled(!updateRemaining);
    button->setVisible(!updateRemaining);
  }
  // Open in both modes, because these are the controls with which the remaining amount is updated.
  for (QWidget* control : std::initializer_list<QWidget*>{depleted_, remaining_, remainingUnits_, newRemainingUnits_}) {
    control->setEnabled(true);
    control->setVisible(true);
  }
}

// Refills both combos, so the caller has to give both keys. A choice that is to survive has to be
// read with comboEntry() before the call.
void EditMedInventoryDlg::refillUnits(RecordId quantitySelect, RecordId remainingSelect) {
  FillListEntryCombo(this, quantityUnits_, database_, quantitySelect, kListUnits, 1);
  FillListEntryCombo(this, remainingUnits_, database_, remainingSelect, kListUnits, 1);
}

// Finds the key through the shown name and the kind of list. An empty choice gives 0, and so does
// a name the database does not have under that kind, so callers treat both as nothing chosen.
RecordId EditMedInventoryDlg::comboEntry(const QComboBox* combo, int16_t kind) const {
  const QString name = combo->currentText();
  if (name.isEmpty()) return 0;
  auto entry = std::make_unique<ListEntryRecord>();
  if (!FindListEntryByName(database_, Utf16Chars(name), kind, entry.get())) return 0;
  return entry->AFID_LST;
}

// Goes by name like comboEntry(). A result of 0 means that no medication is chosen or that none is
// stored under the shown name.
RecordId EditMedInventoryDlg::chosenMedication() const {
  const QString name = medication_->currentText();
  if (name.isEmpty()) return 0;
  auto medication = std::make_unique<MedicationRecord>();
  if (!FindMedicationByName(database_, Utf16Chars(name), medication.get())) return 0;
  return medication->AFID_MED;
}

void EditMedInventoryDlg::showSourceSummary() {
  ShowContactSummary(this, database_, nullptr, source_, sourcePhone_, sourceEmail_, sourceEmailButton_, sourceWeb_,
                     sourceWebButton_);
}

// The text goes into the picker and comes back through the same variable. A result of 0 leaves the
// field as the user typed it.
void EditMedInventoryDlg::pickDate(QLineEdit* edit, bool calculator) {
  QString text = edit->text();
  const int chosen = calculator ? ShowDateCalculator(this, text) : ShowCalendar(this, text, nullptr);
  if (chosen) edit->setText(text);
}

// Checks one amount together with its units and writes both only when they fit. An empty amount is
// valid and clears the units; a number needs units. So 2 without a unit is refused at the units
// combo, while an empty amount with ml chosen passes and is stored without units.
bool EditMedInventoryDlg::readAmount(QLineEdit* edit, QComboBox* unitsCombo, TextId title,
                                     bool zeroAllowed, decltype(MedInventoryRecord::QUANTITY)& amount, int32_t* units,
                                     int16_t unitsKind) {
  // `amount` still holds the stored text: an untouched amount is written back as it is.
  const DecimalAmount read = ReadAmountField(edit->text(), Str(amount), 11);
  switch (read.status) {
    case DecimalAmountStatus::kEmpty:
      // Units without an amount are not kept: the key is cleared and the combo goes back to its
      // first entry.
      amount[0] = 0;
      *units = 0;
      unitsCombo->setCurrentIndex(0);
      return true;
    case DecimalAmountStatus::kNotNumber:
      ShowFieldError(this, edit, kFieldPlain, title, kTextErrorInvalidValue);
      return false;
    case DecimalAmountStatus::kUnclearMarks:
      ShowFieldError(this, edit, kFieldPlain, Text(title), UnclearAmountMessage());
      return false;
    case DecimalAmountStatus::kTooLong:
      ShowFieldError(this, edit, kFieldPlain, title, TextId{0, kAmountTooLongText});
      return false;
    case DecimalAmountStatus::kNumber: break;
  }
  // The amount is shown in its read form before the checks that follow, so the user sees which
  // number an error message is about.
  ShowAmountField(edit, read.text);
  // Quantity is read with zeroAllowed false and Remaining with true: 0 is refused as a quantity
  // but is a valid remaining amount.
  if (read.value == 0 && !zeroAllowed) {
    ShowFieldError(this, edit, kFieldPlain, title, kTextErrorInvalidValue);
    return false;
  }
  *units = static_cast<int32_t>(comboEntry(unitsCombo, unitsKind));
  // A remaining amount of 0 gets this far too, so it also needs units.
  if (*units == 0) {
    ShowFieldError(this, unitsCombo, kFieldDropDownList, title, kTextErrorMissingInformation);
    return false;
  }
  CopyToField(amount, read.text);
  return true;
}

void EditMedInventoryDlg::accept() {
  // All input goes into this copy. Each failed check simply returns, which leaves the dialog open
  // and the caller's row unchanged.
  auto edited = std::make_unique<MedInventoryRecord>(row_.item);
  MedInventoryRecord& item = *edited;
  item.AFID_MEDNAME = static_cast<int32_t>(chosenMedication());
  if (item.AFID_MEDNAME == 0) {
    ShowFieldError(this, medication_, kFieldDropDownList, kTextMedicationName, kTextErrorMissingInformation);
    return;
  }
  // Changes the depleted bit alone; the item's other flags pass through as stored.
  item.FLAGS = depleted_->isChecked() ? (item.FLAGS | kMedInventoryDepleted) : (item.FLAGS & ~kMedInventoryDepleted);
  const QString purchased = TrimmedText(u'B', purchased_->text());
  // Cleared first, so that an emptied field removes the stored date. The purchase date is kept as
  // the parser gives it, while the expiration has to pass two more tests.
  item.DATE[0] = 0;
  if (!purchased.isEmpty()) ParseDateText(Utf16Chars(purchased), item.DATE, 256);
  const QString expiration = TrimmedText(u'B', expiration_->text());
  item.DATE2[0] = 0;
  if (!expiration.isEmpty()) {
    ParseDateText(Utf16Chars(expiration), item.DATE2, 256);
    if (item.DATE2[0] == u'0') {  // free text: not a date at all
      ShowFieldError(this, expiration_, kFieldPlain, kTextExpiration, kTextErrorInvalidValue);
      return;
    }
    // A date that was understood but is not complete passes the test above and is refused here.
    if (!IsExactStoredDate(item.DATE2)) {
      ShowFieldError(this, expiration_, kFieldPlain, kTextExpiration, kTextErrorDateMustBeAComplete);
      return;
    }
  }
  // Cut first and trimmed afterwards, so leading blanks count towards the limit: a cost typed
  // after two blanks keeps at most 8 characters of its own.
  CopyToField(item.COST, TrimmedText(u'B', LeftWhole(cost_->text(), 10)));
  CopyToField(item.LOT, TrimmedText(u'B', LeftWhole(lot_->text(), 20)));
  if (!readAmount(quantity_, quantityUnits_, kTextQuantity, false, item.QUANTITY, &item.Q_AFID_UNITS,
                  kListUnits))
    return;
  // Runs after the quantity check, so with both amounts wrong the user is told about the quantity
  // first.
  if (!readAmount(remaining_, remainingUnits_, kTextRemaining, true, item.REMAINING, &item.R_AFID_UNITS,
                  kListUnits))
    return;
  CopyToField(item.COMMENT, TrimmedText(u'B', LeftWhole(comment_->toPlainText(), 255)));
  // Form, route and delivery method are optional: an empty choice gives key 0 and no message.
  item.AFID_FORM = static_cast<int32_t>(comboEntry(form_, kListForm));
  item.AFID_ROUTE = static_cast<int32_t>(comboEntry(route_, kListRoute));
  item.AFID_DM = static_cast<int32_t>(comboEntry(deliveryMethod_, kListDeliveryMethod));
  item.AFID_SM = source_->currentData().toInt();
  // Comes after the check box has been read, so a remaining amount of 0.000 marks the item as
  // depleted even if the user had cleared the box. An empty remaining amount is stored as an empty
  // text, does not match and leaves the mark as the user set it.
  if (std::u16string_view(item.REMAINING) == u"0.000") {
    item.FLAGS |= kMedInventoryDepleted;
    depleted_->setChecked(true);
  }

  const MedInventorySave saved = SaveMedInventoryItem(database_, item);
  // When the item could not be saved, the dialog stays open with the input, and the user can try
  // again or cancel.
  if (!CheckDbResult(this, saved.item)) return;
  // A failure that concerns only the reminder does not keep the dialog open, because the item has
  // passed its own check by now.
  ShowDbError(this, saved.reminder);
  row_.item = item;
  // The keys may have changed, so the names are read again before the row goes back to the
  // caller's list.
  CompleteMedInventoryRow(database_, row_);
  // Ends with 1, the result on which UpdateMedInventoryRemaining takes over the edited item.
  done(1);
}

int UpdateMedInventoryRemaining(QWidget* window, DbHandle database, MedInventoryRecord& item,
                                const QString& doseBefore, RecordId doseBeforeUnits, const QString& doseAfter,
                                RecordId doseAfterUnits) {
  MedInventoryRow row;
  // Only the record is set. The names in the row can stay empty, because the dialog reads them by
  // key and fills them in after saving.
  row.item = item;
  MedInventoryEditMode mode;
  // Locks the other fields, provided that the item has a key; with key 0 the dialog would open as
  // for a new item.
  mode.updateRemaining = 1;
  mode.doseBefore = doseBefore;
  mode.doseBeforeUnits = doseBeforeUnits;
  mode.doseAfter = doseAfter;
  mode.doseAfterUnits = doseAfterUnits;
  EditMedInventoryDlg editor(database, row, mode, window);
  // After Cancel the caller's item keeps its old contents and the window is not marked as changed.
  if (RunModal(editor) == 1) {
    MarkDialogChanged(window);
    item = row.item;
  }
  // The answer is the same after OK and Cancel, so a caller has to look at the item to see whether
  // it changed.
  return 1;
}
