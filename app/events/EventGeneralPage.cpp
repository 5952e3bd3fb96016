/*
 * Edits an event's dates, location, reason, comment and the contacts that take part as second
 * party. Construction runs in a fixed order: build creates the controls and registers them by id,
 * bindControls fetches them into members, showStoredEvent fills them and enableFields adapts them
 * to the type's flags; layout_->ready is set last and lets selection and focus handling begin. On
 * OK checkAndCopy moves the fields into the editor's block. Changes to the party list wait for
 * rowsWritten, which stores the links under the event's key.
 */
#include "events/EventGeneralPage.h"

#include "reference/ContactLinkLists.h"
#include "reference/ContactsManager.h"

#include "core/settings/GeneralOptions.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/events/EventSave.h"
#include "db/rows/ChangeTracking.h"
#include "db/events/EventLifeCycle.h"
#include "db/events/EventTypes.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DateCueBanner.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/PromptSettingsUi.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kTextLimit = 255;
constexpr int16_t kEventTarget = 2;
// Together with kEventTarget this picks the links read in showStoredEvent and written in
// rowsWritten. Both must use the same pair, or the list would show one set of contacts and save
// another.
constexpr int16_t kSecondPartyRole = 4;
constexpr int kContactColumnSet = 1090;

}  // namespace

EventGeneralPage::EventGeneralPage(EventEditParams& params, DbHandle database, QWidget* parent)
    : EditorPage(parent), params_(params), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EventGeneralPage"));
  build();
  bindControls();
  showStoredEvent();
  enableFields(params_.eventType.FLAGS);
  layout_->ready = true;
}

// Lays the page out as a grid in which the party list in row 7 takes the spare height. Of the
// control members only parties_ is set here; the others wait for bindControls.
void EventGeneralPage::build() {
  auto* grid = new QGridLayout(this);
  const auto label = [&](int id, TextId text, int row) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget);
    grid->addWidget(widget, row, 0);
    return widget;
  };
  const auto edit = [&](int id, int anchor) {
    auto* widget = new QLineEdit(this);
    widget->setMaxLength(kTextLimit);
    layout_->registerControl(id, widget, anchor);
    return widget;
  };
  const auto button = [&](int id, int normal, int pressed, TextId tipText, TextId titleText) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, kAnchorRight);
    layout_->setTip(id, tipText, titleText);
    return widget;
  };

  label(kTypeLabel, kTextType, 0);
  QLineEdit* type = edit(kType, kAnchorGrowWidth);
  type->setReadOnly(true);
  grid->addWidget(type, 0, 1, 1, 2);

  const auto dateRow = [&](int labelId, TextId text, int editId, int calendarId,
                           int calculatorId, int row) {
    label(labelId, text, row);
    QLineEdit* date = edit(editId, kAnchorFixed);
    SetDateCueBanner(date);
    auto* line = new QHBoxLayout;
    line->addWidget(date);
    const auto [calendar, calculator] = AddDateButtons(layout_, calendarId, calculatorId, kAnchorRight);
    line->addWidget(calendar);
    line->addWidget(calculator);
    line->addStretch(1);
    grid->addLayout(line, row, 1, 1, 2);
    // The field's pointer is captured by value, because the click comes after dateRow has
    // returned. The flag chooses between calendar and calculator.
    connect(calendar, &QToolButton::clicked, this, [this, date] { pickDate(date, false); });
    connect(calculator, &QToolButton::clicked, this, [this, date] { pickDate(date, true); });
  };
  dateRow(kDateLabel, kTextDate, kDate, kDateCalendar, kDateCalculator, 1);
  dateRow(kEndDateLabel, kTextEndDate, kEndDate, kEndDateCalendar, kEndDateCalculator, 2);

  label(kLocationLabel, kTextLocation, 3);
  auto* location = new QComboBox(this);
  location->setMinimumContentsLength(20);
  layout_->registerControl(kLocation, location, kAnchorGrowWidth);
  QToolButton* newLocation =
      button(kNewLocation, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList, kTextNew);
  auto* locationLine = new QHBoxLayout;
  locationLine->addWidget(location, 1);
  locationLine->addWidget(newLocation);
  grid->addLayout(locationLine, 3, 1, 1, 2);

  label(kClipboardLabel, kTextClipboard, 4);
  QLineEdit* clipboard = edit(kClipboard, kAnchorGrowWidth);
  clipboard->setReadOnly(true);
  grid->addWidget(clipboard, 4, 1, 1, 2);
  label(kReasonLabel, kTextReason, 5);
  grid->addWidget(edit(kReason, kAnchorGrowWidth), 5, 1, 1, 2);
  label(kCommentLabel, kTextComment, 6);
  grid->addWidget(edit(kComment, kAnchorGrowWidth), 6, 1, 1, 2);

  auto* partyLabel = new QLabel(this);
  layout_->registerControl(kPartyLabel, partyLabel);
  grid->addWidget(partyLabel, 7, 0, Qt::AlignTop);
  parties_ = new RecordListView(this);
  layout_->registerControl(kParties, parties_, kAnchorGrow);
  parties_->records()->setTextFunction(ListedRowText);
  PrepareListView(parties_, kContactColumnSet, 1);
  parties_->setSorting(1);
  parties_->watchColumnChanges(kContactColumnSet);
  parties_->setMinimumHeight(90);
  grid->addWidget(parties_, 7, 1);
  auto* partyButtons = new QVBoxLayout;
  partyButtons->addWidget(
      button(kNewParty, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList, kTextNew));
  partyButtons->addWidget(button(kEditParty, kBitmapEdit, kBitmapEditPressed, kTextEditItemInList, kTextEdit));
  partyButtons->addWidget(
      button(kRemoveParty, kBitmapDelete, kBitmapDeletePressed, kTextRemoveItemFromList, kTextRemove));
  partyButtons->addWidget(button(kPickParty, 332, 333, kTextListOfItems, kTextList));
  partyButtons->addStretch(1);
  grid->addLayout(partyButtons, 7, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(7, 1);

  connect(newLocation, &QToolButton::clicked, this, &EventGeneralPage::onNewLocation);
  connect(parties_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // The selection may change while the page is still being set up, even before bindControls has
    // fetched the two buttons, so they are left alone until `ready`.
    if (layout_->ready) updatePartyButtons();
  });
}

// Fetches the controls by the ids build gave them, so class and id must match the registration
// there. It has to run before showStoredEvent and enableFields, which use the members.
void EventGeneralPage::bindControls() {
  type_ = layout_->requireControl<QLineEdit>(kType);
  date_ = layout_->requireControl<QLineEdit>(kDate);
  dateCalendar_ = layout_->requireControl<QToolButton>(kDateCalendar);
  dateCalculator_ = layout_->requireControl<QToolButton>(kDateCalculator);
  endDateLabel_ = layout_->requireControl<QLabel>(kEndDateLabel);
  endDate_ = layout_->requireControl<QLineEdit>(kEndDate);
  endDateCalendar_ = layout_->requireControl<QToolButton>(kEndDateCalendar);
  endDateCalculator_ = layout_->requireControl<QToolButton>(kEndDateCalculator);
  location_ = layout_->requireControl<QComboBox>(kLocation);
  newLocation_ = layout_->requireControl<QToolButton>(kNewLocation);
  clipboard_ = layout_->requireControl<QLineEdit>(kClipboard);
  reasonLabel_ = layout_->requireControl<QLabel>(kReasonLabel);
  reason_ = layout_->requireControl<QLineEdit>(kReason);
  comment_ = layout_->requireControl<QLineEdit>(kComment);
  partyLabel_ = layout_->requireControl<QLabel>(kPartyLabel);
  newParty_ = layout_->requireControl<QToolButton>(kNewParty);
  editParty_ = layout_->requireControl<QToolButton>(kEditParty);
  removeParty_ = layout_->requireControl<QToolButton>(kRemoveParty);
  pickParty_ = layout_->requireControl<QToolButton>(kPickParty);
  connect(newParty_, &QToolButton::clicked, this, &EventGeneralPage::onNewParty);
  connect(editParty_, &QToolButton::clicked, this, &EventGeneralPage::onEditParty);
  connect(removeParty_, &QToolButton::clicked, this, &EventGeneralPage::onRemoveParty);
  connect(pickParty_, &QToolButton::clicked, this, &EventGeneralPage::onPickParty);
}

// Picks the date to show; the first rule that applies wins. A date already in the event is taken
// even when the event is new, while a stored event without a date stays empty rather than being
// given one. A new event of the born class, with no clipboard entry, gets the DLVDATE of the
// animal's breeding result; if that is missing or cannot be read, the type's today flag decides.
QString EventGeneralPage::initialDate() const {
  const EventRecord& event = params_.event;
  if (event.DATE[0] != 0) return Str(event.DATE);
  if (event.AFID_EVT != 0) return {};
  // An event from the clipboard takes the entry's date as it is. An empty date or a failed read
  // leaves the field empty, and the rules below are not tried.
  if (params_.clipboardEntry != 0) {
    auto entry = std::make_unique<ClipboardEntryRecord>();
    if (ReadRecordInto(database_, params_.clipboardEntry, *entry, ReadClipboardEntry)) return Str(entry->DATE);
    return {};
  }
  if (params_.eventType.TYPE == kEventClassBorn && params_.animal != 0) {
    RecordId breedingResult = 0;
    if (GetAnimalBreedingXref(database_, params_.animal, &breedingResult) && breedingResult != 0) {
      auto result = std::make_unique<BreedingXrefRecord>();
      if (ReadRecordInto(database_, breedingResult, *result, ReadBreedingXref) && result->DLVDATE[0] != 0)
        return Str(result->DLVDATE);
    }
  }
  if ((params_.eventType.FLAGS & kEventTodaysDate) != 0) {
    char16_t today[16] = {};
    GetTodayStoredDate(today, 16);
    return Str(today);
  }
  return {};
}

void EventGeneralPage::showStoredEvent() {
  const EventRecord& event = params_.event;
  type_->setText(Str(params_.eventType.NAME));
  const uint32_t display = FieldDateDisplayFlags();
  const QString date = initialDate();
  if (!date.isEmpty()) date_->setText(FormatStoredDate(date, display));
  if (event.DATE2[0] != 0) endDate_->setText(FormatStoredDate(Str(event.DATE2), display));

  // A stored event keeps its own location, even when it is 0; the type's default is for new
  // events. A clipboard entry that can be read overrides both, again even with 0.
  RecordId location = event.AFID_EVT != 0 ? event.AFID_LOC : params_.eventType.AFID_LOC;
  if (params_.clipboardEntry != 0) {
    auto entry = std::make_unique<ClipboardEntryRecord>();
    if (ReadRecordInto(database_, params_.clipboardEntry, *entry, ReadClipboardEntry)) {
      clipboard_->setText(Str(entry->NAME));
      clipboardLocation_ = entry->AFID_LOC;
      location = entry->AFID_LOC;
    }
  }
  fillLocations(location);
  reason_->setText(Str(event.REASON));
  comment_->setText(Str(event.COMMENT));
  partyLabel_->setText(params_.eventType.PARTY2[0] != 0 ? Str(params_.eventType.PARTY2)
                                                                                  : Text(kText2ndParty));
  if (event.AFID_EVT != 0)
    FillLinkedContactList(this, database_, parties_, {}, 1, event.AFID_EVT, kEventTarget, kSecondPartyRole);
}

void EventGeneralPage::fillLocations(RecordId select) {
  FillLocationCombo(this, location_, database_, select, GetLocationTracking() ? 0 : 1);
}

// What the type does not use is treated in two ways: the end date and reason fields stay in view
// but disabled, while the end date's buttons and the whole second-party part disappear.
void EventGeneralPage::enableFields(int32_t flags) {
  const auto set = [](QWidget* control, bool enabled, bool shown) {
    control->setEnabled(enabled);
    control->setVisible(shown);
  };
  for (QWidget* control :
       std::initializer_list<QWidget*>{date_, dateCalendar_, dateCalculator_, location_, newLocation_, comment_})
    set(control, true, true);
  const bool endDate = (flags & kEventEndDate) != 0;
  set(endDateLabel_, endDate, true);
  set(endDate_, endDate, true);
  set(endDateCalendar_, endDate, endDate);
  set(endDateCalculator_, endDate, endDate);
  set(reasonLabel_, (flags & kEventReason) != 0, true);
  set(reason_, (flags & kEventReason) != 0, true);
  const bool party = (flags & kEventSecondParty) != 0;
  for (QWidget* control : std::initializer_list<QWidget*>{partyLabel_, parties_, newParty_, pickParty_})
    set(control, party, party);
  set(editParty_, false, false);
  set(removeParty_, false, false);
}

// Edit and remove start hidden and appear with a selected row. In Qt isVisible() is also false
// while a parent is hidden, so a call made when the page is not on screen hides them.
void EventGeneralPage::updatePartyButtons() {
  const bool selected = GetSelectedListItem(parties_) >= 0 && parties_->isVisible();
  for (QToolButton* button : {editParty_, removeParty_}) {
    button->setEnabled(selected);
    button->setVisible(selected);
  }
}

void EventGeneralPage::focusFirstField() {
  if (layout_->ready) type_->setFocus();
}

void EventGeneralPage::pickDate(QLineEdit* edit, bool calculator) {
  QString text = edit->text();
  // A result of 0 means nothing was chosen, and the field then keeps its text exactly as the user
  // typed it.
  const int chosen = calculator ? ShowDateCalculator(this, text) : ShowCalendar(this, text, nullptr);
  if (chosen) edit->setText(text);
}

void EventGeneralPage::onNewLocation() {
  const RecordId added = LocationListAdd(this, database_, nullptr, 0);
  // A key of 0 means no location was added, and the present choice stays. Otherwise the combo is
  // filled again with the new location selected.
  if (added != 0) fillLocations(added);
}

void EventGeneralPage::onNewParty() {
  const RecordId added = ContactListAdd(this, database_, nullptr, 0, kSecondPartyRole);
  if (added != 0) AddContactToCheckList(this, database_, parties_, added, 0, 0);
}

void EventGeneralPage::onEditParty() { ContactListEdit(this, database_, parties_); }

void EventGeneralPage::onRemoveParty() {
  const int row = GetSelectedListItem(parties_);
  if (row < 0) return;
  if (MessageBox(this, Text(kTextAreYouSureYouWantToRemove), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Takes the row off the list only; the stored links are not touched until rowsWritten. The
  // buttons are then set again for whatever is selected now.
  parties_->records()->removeRecordAt(row);
  updatePartyButtons();
}

void EventGeneralPage::onPickParty() {
  const RecordId selected = SelectedContactKey(parties_);
  const RecordId chosen = ShowContactsList(this, database_, selected, kSecondPartyRole, kText2ndParty, 1);
  if (chosen != 0) AddContactToCheckList(this, database_, parties_, chosen, 1, 0);
}

// Copies the fields in turn. A location failure returns with the dates already in the block but
// without reason and comment, so a failed block is incomplete.
void EventGeneralPage::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<EventPageBlock&>(pageBlock);
  EventRecord& event = block.event;
  const int32_t flags = params_.eventType.FLAGS;
  const auto parse = [](const QLineEdit* edit, char16_t* into) {
    const QString text = TrimmedText(u'B', edit->text());
    // Cleared first, so that an emptied field removes a date the block already held.
    into[0] = 0;
    if (!text.isEmpty()) ParseDateText(Utf16Chars(text), into, 256);
  };
  parse(date_, event.DATE);
  // Without the flag the disabled field is not read and DATE2 stays as the block brought it; the
  // reason is handled likewise.
  if ((flags & kEventEndDate) != 0) parse(endDate_, event.DATE2);
  // No selection at all is refused, but an entry with an empty name is a valid choice and gives
  // location 0.
  if (location_->currentIndex() < 0) {
    block.fail(kLocation, 3, kTextLocation, kTextErrorMissingInformation);
    return;
  }
  event.AFID_LOC = 0;
  const QString locationName = location_->currentText();
  if (!locationName.isEmpty()) {
    // The key is looked up by the name shown in the combo, so a name that is not found is refused
    // like a missing choice.
    if (!FindLocationByName(database_, Utf16Chars(locationName), &block.locationScratch)) {
      block.fail(kLocation, 3, kTextLocation, kTextErrorMissingInformation);
      return;
    }
    event.AFID_LOC = block.locationScratch.AFID_LOC;
  }
  if ((flags & kEventReason) != 0)
    CopyToField(event.REASON, TrimmedText(u'B', reason_->text()));
  CopyToField(event.COMMENT, TrimmedText(u'B', comment_->text()));

  // The question stands last in the chain, so the user is asked only when a location was chosen
  // and the type has no default yet. A type whose default is 5 raises no question, whatever
  // location is chosen.
  if (event.AFID_LOC != 0 && params_.eventType.AFID_LOC == 0 && AskSaveEventTypeLocation(window())) {
    // The default is a convenience: when it cannot be stored the event is saved all the
    // same, with the type as it was.
    auto type = std::make_unique<EventTypeRecord>(params_.eventType);
    // The call works on a copy, and the shared type is replaced only after success, so a failure
    // leaves params_ with the type as it was.
    if (SaveEventTypeLocation(database_, *type, event.AFID_LOC)) params_.eventType = *type;
  }
}

// Must run after the event row is written, since the links need its key and a new event has none
// before. The result goes straight into block.ok, so a failure to store the links is reported
// there.
void EventGeneralPage::rowsWritten(PageBlock& pageBlock) {
  auto& block = static_cast<EventPageBlock&>(pageBlock);
  block.ok = WriteContactLinks(window(), database_, parties_, block.event.AFID_EVT, kEventTarget, kSecondPartyRole);
}
