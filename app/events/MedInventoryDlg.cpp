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
#include "db/ChangeTracking.h"
#include "db/ContactLinks.h"
#include "db/KeyCounters.h"
#include "db/Queries.h"
#include "db/RecordReminders.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DbErrorBox.h"
#include "ui/CalendarDlg.h"
#include "ui/DateButtons.h"
#include "ui/DateCalculatorDlg.h"
#include "ui/DateCueBanner.h"
#include "ui/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/EditorFields.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/Prompt.h"
#include "ui/ReferenceEditing.h"
#include "ui/RunModal.h"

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

#include <memory>

namespace {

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

// "Dose: 2.000 ml" and the like.
QString DoseText(DbHandle database, int number, const char16_t* label, const QString& dose, RecordId units) {
  return Text(number, label) + QStringLiteral(": ") + dose + u' ' + ListEntryName(database, units);
}

}  // namespace

QString ListEntryName(DbHandle database, RecordId key) {
  if (key == 0) return {};
  auto entry = std::make_unique<ListEntryRecord>();
  if (!ReadRecordInto(database, key, *entry, ReadListEntry)) return {};
  return TrimmedText(u'B', Str(entry->NAME));
}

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
  showItem();
  enableFields(!isNew && mode_.updateRemaining);
  layout_->setResizable(false, false);
  layout_->ready = true;
}

void EditMedInventoryDlg::build() {
  auto* grid = new QGridLayout;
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

  const auto dateRow = [&](int labelId, TextId text, int editId, int calendarId,
                           int calculatorId) {
    label(labelId, Text(text));
    QLineEdit* date = edit(editId, 255);
    SetDateCueBanner(date);
    const auto [calendar, calculator] = AddDateButtons(layout_, calendarId, calculatorId, kAnchorFixed);
    row({date, calendar, calculator});
    connect(calendar, &QToolButton::clicked, this, [this, editId] { pickDate(editId, false); });
    connect(calculator, &QToolButton::clicked, this, [this, editId] { pickDate(editId, true); });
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
    int labelId, number;
    const char16_t* text;
    int editId, comboId, newId, staticId;
  };
  const AmountLine amountLines[2] = {
      {1747, kTextQuantity.number, kTextQuantity.text, kQuantity, kQuantityUnits, kNewQuantityUnits, kDoseBefore},
      {1748, kTextRemaining.number, kTextRemaining.text, kRemaining, kRemainingUnits, kNewRemainingUnits, kDoseAfter}};
  for (int i = 0; i < 2; ++i) {
    const AmountLine& a = amountLines[i];
    auto* amountLabel = new QLabel(Text(a.number, a.text) + unitsText, amounts);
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
    connect(add, &QToolButton::clicked, this, [this, combo = a.comboId] {
      const RecordId added = AddListEntry(this, database_, kListUnits, kTextUnits.number, kTextUnits.text, nullptr, 0);
      if (added == 0) return;
      const RecordId quantity = combo == kQuantityUnits ? added : comboEntry(kQuantityUnits, kListUnits);
      const RecordId remaining = combo == kRemainingUnits ? added : comboEntry(kRemainingUnits, kListUnits);
      refillUnits(quantity, remaining);
    });
  }
  amountGrid->setColumnStretch(4, 1);
  grid->addWidget(amounts, line++, 0, 1, 2);

  auto* defaults = new QGroupBox(Text(kTextDefaultForMedicalEvent), this);
  layout_->registerControl(1331, defaults);
  auto* defaultsGrid = new QGridLayout(defaults);
  struct DefaultLine {
    int labelId, number;
    const char16_t* text;
    int comboId, newId;
    int16_t kind;
  };
  const DefaultLine defaultLines[2] = {
      {1317, kTextRouteOfAdministration.number, kTextRouteOfAdministration.text, kRoute, kNewRoute, kListRoute},
      {1323, kTextDeliveryMethod.number, kTextDeliveryMethod.text, kDeliveryMethod, kNewDeliveryMethod, kListDeliveryMethod}};
  for (int i = 0; i < 2; ++i) {
    const DefaultLine& d = defaultLines[i];
    auto* defaultLabel = new QLabel(Text(d.number, d.text), defaults);
    layout_->registerControl(d.labelId, defaultLabel);
    auto* entries = new QComboBox(defaults);
    entries->setMinimumContentsLength(18);
    layout_->registerControl(d.comboId, entries);
    QToolButton* add = newButton(d.newId);
    defaultsGrid->addWidget(defaultLabel, i, 0);
    defaultsGrid->addWidget(entries, i, 1);
    defaultsGrid->addWidget(add, i, 2);
    connect(add, &QToolButton::clicked, this, [this, d] {
      const RecordId added = AddListEntry(this, database_, d.kind, d.number, d.text, nullptr, 0);
      if (added != 0) FillListEntryCombo(this, d.comboId, nullptr, database_, added, d.kind, 1);
    });
  }
  defaultsGrid->setColumnStretch(1, 1);
  grid->addWidget(defaults, line++, 0, 1, 2);

  auto* source = new QGroupBox(Text(kTextSourceOfMedication), this);
  layout_->registerControl(1330, source);
  auto* sourceGrid = new QGridLayout(source);
  QComboBox* sources = combo(kSource, false);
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
    if (added != 0) FillMedicationCombo(this, layout_->control<QComboBox>(kMedication), database_, added);
  });
  connect(medicationList, &QToolButton::clicked, this, [this] {
    const RecordId current = chosenMedication();
    const RecordId chosen = ShowMedicationsList(this, database_, current, 1);
    FillMedicationCombo(this, layout_->control<QComboBox>(kMedication), database_, chosen != 0 ? chosen : current);
  });
  connect(newForm, &QToolButton::clicked, this, [this] {
    const RecordId added = AddListEntry(this, database_, kListForm, kTextFormOfMedication.number, kTextFormOfMedication.text, nullptr, 0);
    if (added != 0) FillListEntryCombo(this, kForm, nullptr, database_, added, kListForm, 1);
  });
  connect(sources, &QComboBox::activated, this, [this] { showSourceSummary(); });
  connect(newSource, &QToolButton::clicked, this, [this] {
    const RecordId added = ContactListAdd(this, database_, nullptr, 0, kContactMedicationSource);
    if (added == 0) return;
    FillContactCombo(this, layout_->control<QComboBox>(kSource), database_, kContactMedicationSource, added, 1);
    showSourceSummary();
  });
  connect(sourceList, &QToolButton::clicked, this, [this] {
    auto* combo = layout_->control<QComboBox>(kSource);
    const RecordId current = combo->currentData().toInt();
    const RecordId chosen = ShowContactsList(this, database_, current, kContactMedicationSource, kTextSourceOfMedication.number, kTextSourceOfMedication.text, 1);
    if (chosen != 0 && chosen != current) AddContactType(database_, chosen, kContactMedicationSource);
    FillContactCombo(this, combo, database_, kContactMedicationSource, chosen != 0 ? chosen : current, 1);
    showSourceSummary();
  });
  connect(email, &QToolButton::clicked, this,
          [this] { OpenContactEmail(this, database_, layout_->control<QComboBox>(kSource), nullptr); });
  connect(web, &QToolButton::clicked, this,
          [this] { OpenContactWebPage(this, database_, layout_->control<QComboBox>(kSource), nullptr); });
}

void EditMedInventoryDlg::showItem() {
  const MedInventoryRecord& item = row_.item;
  const bool isNew = item.AFID_MIN == 0;
  FillMedicationCombo(this, layout_->control<QComboBox>(kMedication), database_, item.AFID_MEDNAME);
  layout_->control<QCheckBox>(kDepleted)->setChecked(IsDepleted(item));
  const uint32_t display = FieldDateDisplayFlags();
  QString purchased = Str(item.DATE);
  if (isNew) {
    char16_t today[16] = {};
    GetTodayStoredDate(today, 16);
    purchased = Str(today);
  }
  if (!purchased.isEmpty()) layout_->control<QLineEdit>(kPurchased)->setText(FormatStoredDate(purchased, display));
  if (item.DATE2[0] != 0)
    layout_->control<QLineEdit>(kExpiration)->setText(FormatStoredDate(Str(item.DATE2), display));
  layout_->control<QLineEdit>(kCost)->setText(Str(item.COST));
  FillListEntryCombo(this, kForm, nullptr, database_, item.AFID_FORM, kListForm, 1);
  layout_->control<QLineEdit>(kLot)->setText(Str(item.LOT));
  layout_->control<QLineEdit>(kQuantity)->setText(Str(item.QUANTITY));
  layout_->control<QLineEdit>(kRemaining)->setText(Str(item.REMAINING));
  refillUnits(item.Q_AFID_UNITS, item.R_AFID_UNITS);
  FillListEntryCombo(this, kRoute, nullptr, database_, item.AFID_ROUTE, kListRoute, 1);
  FillListEntryCombo(this, kDeliveryMethod, nullptr, database_, item.AFID_DM, kListDeliveryMethod, 1);
  FillContactCombo(this, layout_->control<QComboBox>(kSource), database_, kContactMedicationSource, item.AFID_SM, 1);
  showSourceSummary();
  layout_->control<QPlainTextEdit>(kComment)->setPlainText(Str(item.COMMENT));
  if (!isNew && mode_.updateRemaining) {
    if (mode_.doseBefore.isEmpty()) {
      layout_->control<QLabel>(kDoseAfter)->setText(
          DoseText(database_, kTextDose.number, kTextDose.text, mode_.doseAfter, mode_.doseAfterUnits));
    } else {
      layout_->control<QLabel>(kDoseBefore)->setText(
          DoseText(database_, kTextDoseBefore.number, kTextDoseBefore.text, mode_.doseBefore, mode_.doseBeforeUnits));
      layout_->control<QLabel>(kDoseAfter)->setText(
          DoseText(database_, kTextDoseAfter.number, kTextDoseAfter.text, mode_.doseAfter, mode_.doseAfterUnits));
    }
  }
}

void EditMedInventoryDlg::enableFields(bool updateRemaining) {
  static constexpr int kFields[] = {kMedication, kPurchased, kExpiration, kCost, kForm, kLot, kQuantity,
                                    kQuantityUnits, kRoute, kDeliveryMethod, kSource, kComment};
  static constexpr int kButtons[] = {kNewMedication, kMedicationList, kPurchasedCalendar, kPurchasedCalculator,
                                     kExpirationCalendar, kExpirationCalculator, kNewForm, kNewQuantityUnits,
                                     kNewRoute, kNewDeliveryMethod, kNewSource, kSourceList};
  for (int id : kFields) layout_->control(id)->setEnabled(!updateRemaining);
  for (int id : kButtons) {
    layout_->control(id)->setEnabled(!updateRemaining);
    layout_->control(id)->setVisible(!updateRemaining);
  }
  for (int id : {int(kDepleted), int(kRemaining), int(kRemainingUnits), int(kNewRemainingUnits)}) {
    layout_->control(id)->setEnabled(true);
    layout_->control(id)->setVisible(true);
  }
}

void EditMedInventoryDlg::refillUnits(RecordId quantitySelect, RecordId remainingSelect) {
  FillListEntryCombo(this, kQuantityUnits, nullptr, database_, quantitySelect, kListUnits, 1);
  FillListEntryCombo(this, kRemainingUnits, nullptr, database_, remainingSelect, kListUnits, 1);
}

RecordId EditMedInventoryDlg::comboEntry(int comboId, int16_t kind) const {
  const QString name = layout_->control<QComboBox>(comboId)->currentText();
  if (name.isEmpty()) return 0;
  auto entry = std::make_unique<ListEntryRecord>();
  if (!FindListEntryByName(database_, Utf16Chars(name), kind, entry.get())) return 0;
  return entry->AFID_LST;
}

RecordId EditMedInventoryDlg::chosenMedication() const {
  const QString name = layout_->control<QComboBox>(kMedication)->currentText();
  if (name.isEmpty()) return 0;
  auto medication = std::make_unique<MedicationRecord>();
  if (!FindMedicationByName(database_, Utf16Chars(name), medication.get())) return 0;
  return medication->AFID_MED;
}

void EditMedInventoryDlg::showSourceSummary() {
  ShowContactSummary(this, database_, nullptr, layout_->control<QComboBox>(kSource), sourcePhone_, sourceEmail_,
                     layout_->control<QToolButton>(1349), sourceWeb_, layout_->control<QToolButton>(1350));
}

void EditMedInventoryDlg::pickDate(int editId, bool calculator) {
  auto* edit = layout_->control<QLineEdit>(editId);
  QString text = edit->text();
  const int chosen = calculator ? ShowDateCalculator(this, text) : ShowCalendar(this, text, nullptr);
  if (chosen) edit->setText(text);
}

bool EditMedInventoryDlg::readAmount(int editId, int unitsComboId, int titleNumber, const char16_t* title,
                                     bool zeroAllowed, char16_t* amount, int32_t* units, int16_t unitsKind) {
  auto* edit = layout_->control<QLineEdit>(editId);
  const DecimalAmount read = ReadDecimalAmount(edit->text(), 11);
  switch (read.status) {
    case DecimalAmountStatus::kEmpty:
      amount[0] = 0;
      *units = 0;
      layout_->control<QComboBox>(unitsComboId)->setCurrentIndex(0);
      return true;
    case DecimalAmountStatus::kNotNumber:
      ShowFieldError(this, edit, kFieldPlain, titleNumber, title, kTextErrorInvalidValue.number, kTextErrorInvalidValue.text);
      return false;
    case DecimalAmountStatus::kTooLong:
      ShowFieldError(this, edit, kFieldPlain, titleNumber, title, 0, kAmountTooLongText);
      return false;
    case DecimalAmountStatus::kNumber: break;
  }
  edit->setText(read.text);
  if (read.value == 0 && !zeroAllowed) {
    ShowFieldError(this, edit, kFieldPlain, titleNumber, title, kTextErrorInvalidValue.number, kTextErrorInvalidValue.text);
    return false;
  }
  *units = static_cast<int32_t>(comboEntry(unitsComboId, unitsKind));
  if (*units == 0) {
    ShowFieldError(this, layout_->control(unitsComboId), kFieldDropDownList, titleNumber, title, kTextErrorMissingInformation.number, kTextErrorMissingInformation.text);
    return false;
  }
  CopyToBuffer(read.text, amount, 11);
  return true;
}

void EditMedInventoryDlg::accept() {
  auto edited = std::make_unique<MedInventoryRecord>(row_.item);
  MedInventoryRecord& item = *edited;
  item.AFID_MEDNAME = static_cast<int32_t>(chosenMedication());
  if (item.AFID_MEDNAME == 0) {
    ShowFieldError(this, layout_->control(kMedication), kFieldDropDownList, kTextMedicationName, kTextErrorMissingInformation);
    return;
  }
  auto* depleted = layout_->control<QCheckBox>(kDepleted);
  item.FLAGS = depleted->isChecked() ? (item.FLAGS | kMedInventoryDepleted) : (item.FLAGS & ~kMedInventoryDepleted);
  const QString purchased = TrimmedText(u'B', layout_->control<QLineEdit>(kPurchased)->text());
  item.DATE[0] = 0;
  if (!purchased.isEmpty()) ParseDateText(Utf16Chars(purchased), item.DATE, 256);
  auto* expirationEdit = layout_->control<QLineEdit>(kExpiration);
  const QString expiration = TrimmedText(u'B', expirationEdit->text());
  item.DATE2[0] = 0;
  if (!expiration.isEmpty()) {
    ParseDateText(Utf16Chars(expiration), item.DATE2, 256);
    if (item.DATE2[0] == u'0') {  // free text: not a date at all
      ShowFieldError(this, expirationEdit, kFieldPlain, kTextExpiration, kTextErrorInvalidValue);
      return;
    }
    if (!IsExactStoredDate(item.DATE2)) {
      ShowFieldError(this, expirationEdit, kFieldPlain, kTextExpiration, kTextErrorDateMustBeAComplete);
      return;
    }
  }
  CopyToField(item.COST, TrimmedText(u'B', layout_->control<QLineEdit>(kCost)->text().left(10)));
  CopyToField(item.LOT, TrimmedText(u'B', layout_->control<QLineEdit>(kLot)->text().left(20)));
  if (!readAmount(kQuantity, kQuantityUnits, kTextQuantity.number, kTextQuantity.text, false, item.QUANTITY, &item.Q_AFID_UNITS,
                  kListUnits))
    return;
  if (!readAmount(kRemaining, kRemainingUnits, kTextRemaining.number, kTextRemaining.text, true, item.REMAINING, &item.R_AFID_UNITS,
                  kListUnits))
    return;
  CopyToField(item.COMMENT, TrimmedText(u'B', layout_->control<QPlainTextEdit>(kComment)->toPlainText().left(255)));
  item.AFID_FORM = static_cast<int32_t>(comboEntry(kForm, kListForm));
  item.AFID_ROUTE = static_cast<int32_t>(comboEntry(kRoute, kListRoute));
  item.AFID_DM = static_cast<int32_t>(comboEntry(kDeliveryMethod, kListDeliveryMethod));
  item.AFID_SM = layout_->control<QComboBox>(kSource)->currentData().toInt();
  if (std::u16string_view(item.REMAINING) == u"0.000") {
    item.FLAGS |= kMedInventoryDepleted;
    depleted->setChecked(true);
  }

  const MedInventorySave saved = SaveMedInventoryItem(database_, item);
  if (!CheckDbResult(this, saved.item)) return;
  ShowDbError(this, saved.reminder);
  row_.item = item;
  CompleteMedInventoryRow(database_, row_);
  done(1);
}

int UpdateMedInventoryRemaining(QWidget* window, DbHandle database, MedInventoryRecord& item,
                                const QString& doseBefore, RecordId doseBeforeUnits, const QString& doseAfter,
                                RecordId doseAfterUnits) {
  MedInventoryRow row;
  row.item = item;
  MedInventoryEditMode mode;
  mode.updateRemaining = 1;
  mode.doseBefore = doseBefore;
  mode.doseBeforeUnits = doseBeforeUnits;
  mode.doseAfter = doseAfter;
  mode.doseAfterUnits = doseAfterUnits;
  EditMedInventoryDlg editor(database, row, mode, window);
  if (RunModal(editor) == 1) {
    MarkDialogChanged(window);
    item = row.item;
  }
  return 1;
}
