/*
 * Shows and edits one clipboard entry and lists the event links recorded under it. Edits go from
 * the controls into `params_.working` and set change bits there, while `params_.stored` keeps the
 * last saved copy that a cancel returns to. Each edit moves the dialog into a changed state that
 * locks the list and Exit until save or cancel releases them. Add, edit and delete of events run
 * other dialogs, then re-read the links and match them to the rows already shown. Two free
 * functions at the end run the dialog modally, one of them read-only on a stored entry.
 */
#include "clipboards/EventsClipboardDlg.h"

#include "core/texts/TextBuffer.h"
#include "events/EditEventDlg.h"

#include "core/texts/CaseFold.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ClipboardEntries.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/events/EventTypes.h"
#include "db/rows/RowAccess.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DateCueBanner.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"
#include "ui/prompts/FieldRefusalBox.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace {

constexpr char16_t kEventsClipboardDlgModule[] = u"ACFMClipboardEvents";
// One change bit per editable column of the clipboard table; `markChanged` ORs them into
// `working.MODIFIED`, so several edits add up before one save.
constexpr int32_t kNameBit = ColumnBit(schema_tables::kClipboard, u"NAME");
constexpr int32_t kDateBit = ColumnBit(schema_tables::kClipboard, u"DATE");
constexpr int32_t kDate2Bit = ColumnBit(schema_tables::kClipboard, u"DATE2");
constexpr int32_t kLocationBit = ColumnBit(schema_tables::kClipboard, u"AFID_LOC");

// The date fields show the long form with words, while the event list uses the regional flags
// alone.
uint32_t LongDateFlags() { return kDateLongWords | RegionalDateFlags(); }

// A typed date as stored: a text that reads as no date at all counts as no date, so that
// the required start date cannot be satisfied by words.
QString StoredDateOf(const QString& typed) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) return QString();
  const QString stored = ParseDateText(text);
  // A result that starts with `kDateFreeText` is text that did not parse, so it becomes empty.
  // Typing a plain word over a stored date therefore clears that date in the working copy.
  return stored.startsWith(kDateFreeText) ? QString() : stored;
}

// What a row of the event list shows, read once per row.
struct EventRowTexts {
  // Texts stay empty and `dateKey` stays 0 for whatever could not be read, so a broken link still
  // gives a row.
  QString animal, specie, type, classification, date;
  int32_t dateKey = 0;
};

// Follows the link two ways: to the animal and on to its species, and to the event and on to its
// type. The two ways are independent, so a missing animal still leaves type and date filled. One
// call can cost four record reads.
EventRowTexts ReadRowTexts(DbHandle database, const EventXrefRecord& link) {
  EventRowTexts texts;
  auto animal = std::make_unique<AnimalRecord>();
  if (ReadRecordInto(database, link.AFID_ANI, *animal, ReadAnimal) && animal->AFID_ANI != 0) {
    texts.animal = QString::fromUtf16(animal->NAME);
    auto specie = std::make_unique<SpecieRecord>();
    if (ReadRecordInto(database, animal->AFID_SPE, *specie, ReadSpecie)) texts.specie = QString::fromUtf16(specie->NAME);
  }
  auto event = std::make_unique<EventRecord>();
  if (ReadRecordInto(database, link.AFID_EVT, *event, ReadEvent) && event->AFID_EVT != 0) {
    auto type = std::make_unique<EventTypeRecord>();
    if (ReadRecordInto(database, event->AFID_ETY, *type, ReadEventType) && type->AFID_ETY != 0) {
      texts.type = QString::fromUtf16(type->NAME);
      texts.classification = EventClassificationText(type->TYPE);
    }
    // Outside the type check on purpose of the data: an event whose type cannot be read still
    // shows its date and sorts by it.
    texts.date = FormatStoredDate(QString::fromUtf16(event->DATE), RegionalDateFlags());
    texts.dateKey = StoredDateSortKey(event->DATE, 0);
  }
  return texts;
}

}  // namespace

// Keeps a reference to `params`, so the caller's object must outlive the dialog; it also carries
// the results back. The order matters: build the controls, restore the placement, fill the fields,
// set the state, and only then mark the layout ready.
EventsClipboardDlg::EventsClipboardDlg(EventsClipboardParams& params, DbHandle database, QWidget* parent)
    : QDialog(parent), params_(params), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EventsClipboardDlg"));
  // The change bits collect what is edited here, whatever the caller's copy held.
  params_.stored.MODIFIED = 0;
  params_.working.MODIFIED = 0;
  build();
  // Wide enough at first for every column of the event list; smaller stays allowed.
  layout_->setMinimumSize(minimumSizeHint());
  // The default size comes before `restorePlacement`, so that a remembered size can replace it.
  resize(std::max(sizeHint().width(), 780), std::max(sizeHint().height(), 420));
  layout_->restorePlacement(QStringLiteral("ClipEventSetSize"), QStringLiteral("ClipEventSetPos"));
  showEntry();
  // A new entry gets no event list read and no Add button. A view-only entry is locked first and
  // then filled, and its list stays disabled. An ordinary entry is filled before `setCleanState`,
  // because that state looks at the row count.
  if (params_.newEntry) {
    setNewState();
  } else if (params_.viewOnly) {
    setViewOnly();
    fillEvents(false);
  } else {
    fillEvents(false);
    setCleanState();
  }
  exit_->setEnabled(true);
  // Until this is set, the edit and selection handlers return at once, so filling the controls
  // above is not taken for the user's changes.
  layout_->ready = true;
}

// ---- Building ----

void EventsClipboardDlg::build() {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextEventsClipboard));

  // Helpers that create a control and register it under its id in one step; the `clicked`
  // connections further down look the buttons up by that id.
  const auto label = [this](int id, TextId text) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  const auto edit = [this](int id) {
    auto* widget = new QLineEdit(this);
    widget->setMaxLength(255);
    layout_->registerControl(id, widget, kAnchorGrowWidth);
    return widget;
  };
  const auto button = [this](int id, int normal, int pressed, int anchor, TextId tip,
                             TextId title) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, anchor);
    layout_->setTip(id, tip, title);
    return widget;
  };
  // Puts the calendar and calculator buttons in columns 2 and 3 of the given row, beside the date
  // field in column 1.
  const auto dateButtons = [&](QGridLayout* grid, int row, int calendarId, int calculatorId) {
    const auto [calendar, calculator] = AddDateButtons(layout_, calendarId, calculatorId, kAnchorRight);
    grid->addWidget(calendar, row, 2);
    grid->addWidget(calculator, row, 3);
    return DateButtons{calendar, calculator};
  };

  auto* fields = new QGridLayout;
  fields->addWidget(label(kNameLabel, kTextName), 0, 0);
  QLineEdit* name = edit(kName);
  name_ = name;
  name->setPlaceholderText(Text(kTextEventSetDescription));
  fields->addWidget(name, 0, 1);
  fields->addWidget(label(kStartLabel, kTextStartDate), 1, 0);
  QLineEdit* start = edit(kStart);
  start_ = start;
  SetDateCueBanner(start);
  fields->addWidget(start, 1, 1);
  startDateButtons_ = dateButtons(fields, 1, kStartCalendar, kStartCalculator);
  fields->addWidget(label(kEndLabel, kTextEndDate), 2, 0);
  QLineEdit* end = edit(kEnd);
  end_ = end;
  SetDateCueBanner(end);
  fields->addWidget(end, 2, 1);
  endDateButtons_ = dateButtons(fields, 2, kEndCalendar, kEndCalculator);
  fields->addWidget(label(kLocationLabel, kTextLocation), 3, 0);
  auto* location = new QComboBox(this);
  location->setMinimumContentsLength(20);
  location->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  layout_->registerControl(kLocation, location, kAnchorGrowWidth);
  location_ = location;
  fields->addWidget(location, 3, 1);
  newLocation_ = button(kNewLocation, 162, 161, kAnchorRight, kTextCreateNewItemInList, kTextNew);
  fields->addWidget(newLocation_, 3, 2);
  auto* saveButtons = new QVBoxLayout;
  QToolButton* saveChanges = saveChanges_ = button(kSave, 362, 363, kAnchorRight, kTextSaveAllChanges, kTextSave);
  cancelChanges_ = button(kCancelChanges, 360, 361, kAnchorRight, kTextCancelAllChanges, kTextCancel);
  saveButtons->addWidget(saveChanges);
  saveButtons->addWidget(cancelChanges_);
  saveButtons->addStretch(1);
  for (QToolButton* saveButton : {saveChanges, cancelChanges_}) {
    QSizePolicy policy = saveButton->sizePolicy();
    // `ShowUsable` hides these buttons in some states; keeping their space stops the fields from
    // shifting each time they come and go.
    policy.setRetainSizeWhenHidden(true);
    saveButton->setSizePolicy(policy);
  }
  fields->addLayout(saveButtons, 0, 4, 4, 1);
  fields->setColumnStretch(1, 1);

  events_ = new RecordListView(this);
  layout_->registerControl(kEvents, events_, kAnchorGrow);
  PrepareListView(events_, 1450, 0);
  events_->watchColumnChanges(1450);
  // Column 4 is the date and compares by `dateKey`, since its text would not sort by time. With
  // direction -1, an earlier first row gives -1 * -1 = 1 and goes after the later one. Other
  // columns compare their cell texts. A negative column means no column is chosen: the animal name
  // is used, ascending whatever the direction.
  events_->setSorting(1, [this](const void* a, const void* b) {
    const auto* first = static_cast<const EventsClipboardRow*>(a);
    const auto* second = static_cast<const EventsClipboardRow*>(b);
    const int column = layout_->sort.column;
    const int direction = layout_->sort.direction < 0 ? -1 : 1;
    if (column == 4) return (first->dateKey < second->dateKey ? -1 : first->dateKey > second->dateKey ? 1 : 0) * direction;
    const int textColumn = column < 0 ? 0 : column;
    const int row1 = events_->records()->rowOfRecord(a);
    const int row2 = events_->records()->rowOfRecord(b);
    return CompareListTexts(events_->records()->cellText(row1, textColumn),
                            events_->records()->cellText(row2, textColumn)) *
           (column < 0 ? 1 : direction);
  });
  // Each call reads the linked records afresh and returns one of the five texts, so a cell shows
  // the data as stored at that moment, at the price of up to four reads.
  events_->records()->setTextFunction([this](const void* record, int column) {
    const EventRowTexts texts = ReadRowTexts(database_, static_cast<const EventsClipboardRow*>(record)->link);
    switch (column) {
      case 0: return texts.animal;
      case 1: return texts.specie;
      case 2: return texts.type;
      case 3: return texts.classification;
      case 4: return texts.date;
      default: return QString();
    }
  });

  auto* listButtons = new QVBoxLayout;
  // Each tuple holds the address of a member pointer, so the loop both creates the button and
  // stores it in its member through `*made`.
  for (auto [made, id, normal, pressed, tip, title] :
       {std::tuple{&addEvent_, int(kAddEvent), 162, 161, kTextCreateNewItemInList, kTextNew},
        std::tuple{&editEvent_, int(kEditEvent), 166, 165, kTextEditItemInList, kTextEdit},
        std::tuple{&deleteEvent_, int(kDeleteEvent), 164, 163, kTextDeleteItemInList, kTextDelete},
        std::tuple{&exportList_, int(kExport), 356, 357, kTextExportTheEntireListToA, kTextExport},
        std::tuple{&emailList_, int(kEmail), 336, 337, kTextEmailTheEntireList, kTextEmail}}) {
    QToolButton* widget = *made = button(id, normal, pressed, kAnchorBottom, tip, title);
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    listButtons->addWidget(widget);
  }
  listButtons->addStretch(1);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(events_, 1);
  listRow->addLayout(listButtons);

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  layout_->registerControl(kSeparator, separator, kAnchorBottomGrowWidth);
  auto* exit = new QPushButton(Text(kTextExit), this);
  exit_ = exit;
  // Qt makes push buttons in a dialog auto-default; with that off, Enter in a text field does not
  // press Exit.
  exit->setAutoDefault(false);
  layout_->registerControl(kExit, exit, kAnchorBottomRight);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(exit);

  auto* main = new QVBoxLayout(this);
  main->addLayout(fields);
  main->addLayout(listRow, 1);
  main->addWidget(separator);
  main->addLayout(bottom);

  // Needs the id to be registered already, so these connections come after all the controls are
  // made.
  const auto clicked = [this](int id, auto handler) {
    connect(layout_->requireControl<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  // `textChanged` also fires when the program calls `setText`, which is why the handlers test
  // `filling_`.
  connect(name, &QLineEdit::textChanged, this, [this] { onNameEdited(); });
  connect(start, &QLineEdit::textChanged, this, [this] { onDateEdited(false); });
  connect(end, &QLineEdit::textChanged, this, [this] { onDateEdited(true); });
  // `activated` reports the user's choice only, not a `setCurrentIndex` or a refill of the list.
  connect(location, &QComboBox::activated, this, [this] { onLocationChosen(); });
  clicked(kNewLocation, [this] { onNewLocation(); });
  clicked(kStartCalendar, [this] { onDateButton(false, true); });
  clicked(kStartCalculator, [this] { onDateButton(false, false); });
  clicked(kEndCalendar, [this] { onDateButton(true, true); });
  clicked(kEndCalculator, [this] { onDateButton(true, false); });
  clicked(kSave, [this] { save(); });
  clicked(kCancelChanges, [this] { cancelChanges(); });
  clicked(kAddEvent, [this] { addEvent(); });
  clicked(kEditEvent, [this] { editEvent(); });
  clicked(kDeleteEvent, [this] { deleteEvent(); });
  // The export and email handlers differ only in the last argument. Both take the stored name, not
  // an unsaved one, and read it at the time of the click.
  clicked(kExport, [this] {
    ExportList(this, events_, 11540, QStringLiteral("Events Clipboard"), QString::fromUtf16(params_.stored.NAME), false);
  });
  clicked(kEmail, [this] {
    ExportList(this, events_, 11540, QStringLiteral("Events Clipboard"), QString::fromUtf16(params_.stored.NAME), true);
  });
  clicked(kExit, [this] { exitDialog(); });
  // A double-click bypasses the Edit button, so it needs its own view-only test.
  connect(events_, &QAbstractItemView::doubleClicked, this, [this] {
    if (!params_.viewOnly) editEvent();
  });
  // Edit and Delete depend on a selected row, so each selection change sets the button states
  // again.
  connect(events_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (layout_->ready && !params_.viewOnly) setCleanState();
  });
}

// ---- The entry's fields ----

void EventsClipboardDlg::showEntry() {
  // Fills the controls from the stored copy; `filling_` keeps the `textChanged` signals from
  // marking the entry as changed. It does not touch `working`, so a caller that wants to drop
  // edits must reset that itself, as `cancelChanges` does.
  filling_ = true;
  const ClipboardEntryRecord& entry = params_.stored;
  name_->setText(QString::fromUtf16(entry.NAME));
  start_->setText(FormatStoredDate(QString::fromUtf16(entry.DATE), LongDateFlags()));
  end_->setText(FormatStoredDate(QString::fromUtf16(entry.DATE2), LongDateFlags()));
  auto* location = location_;
  FillLocationCombo(this, location_, database_, entry.AFID_LOC, GetLocationTracking() ? 0 : 1);
  // With location tracking on, an entry without a location shows no choice at all, rather than a
  // first item that the user did not pick.
  if (entry.AFID_LOC == 0 && GetLocationTracking()) location->setCurrentIndex(-1);
  // The index shown now is the one `onLocationChosen` compares with, so choosing the same item
  // again is no change.
  locationIndex_ = location->currentIndex();
  filling_ = false;
}

namespace {

// Disables as well as hides, so code such as `reject` can ask `isEnabled` to learn whether a
// button is in use.
void ShowUsable(QWidget* control, bool on) {
  control->setEnabled(on);
  control->setVisible(on);
}

}  // namespace

// Nothing is pending: the list and Add are usable, Edit and Delete need a selected row, and export
// and email need at least one row. Exit is not handled here; callers that had locked it enable it
// themselves.
void EventsClipboardDlg::setCleanState() {
  ShowUsable(saveChanges_, false);
  ShowUsable(cancelChanges_, false);
  events_->setEnabled(true);
  ShowUsable(addEvent_, true);
  const bool selected = GetSelectedListItem(events_) >= 0;
  ShowUsable(editEvent_, selected);
  ShowUsable(deleteEvent_, selected);
  const bool rows = events_->records()->count() > 0;
  ShowUsable(exportList_, rows);
  ShowUsable(emailList_, rows && EmailComposerAvailable());
}

// Shows Save and Cancel and locks the list with all its buttons, so no event can be added to or
// taken from an entry with pending edits.
void EventsClipboardDlg::setChangedState() {
  ShowUsable(saveChanges_, true);
  ShowUsable(cancelChanges_, true);
  events_->setEnabled(false);
  for (QWidget* button : {addEvent_, editEvent_, deleteEvent_, exportList_, emailList_}) ShowUsable(button, false);
}

// Starts from the changed state for its locked list, then hides Save and Cancel too, as nothing
// has been edited yet. The first edit brings them back through `markChanged`.
void EventsClipboardDlg::setNewState() {
  setChangedState();
  for (QWidget* button : {addEvent_, saveChanges_, cancelChanges_}) ShowUsable(button, false);
}

// Adds to the new-entry state the locking of the entry's own fields, date buttons and location
// controls. Exit is left alone so the dialog can be closed.
void EventsClipboardDlg::setViewOnly() {
  setNewState();
  for (QWidget* control : std::initializer_list<QWidget*>{
           name_, start_, end_, startDateButtons_.calendar, startDateButtons_.calculator, endDateButtons_.calendar,
           endDateButtons_.calculator, location_, newLocation_})
    control->setEnabled(false);
}

// The common end of every edit. It disables Exit, and only `save` or `cancelChanges` enables it
// again.
void EventsClipboardDlg::markChanged(int32_t bit) {
  params_.working.MODIFIED |= bit;
  setChangedState();
  exit_->setEnabled(false);
}

void EventsClipboardDlg::onNameEdited() {
  if (!layout_->ready || filling_) return;
  const QString text = name_->text().trimmed();
  if (EqualsIgnoringCase(text.toStdU16String(), params_.working.NAME)) return;
  CopyToField(params_.working.NAME, Utf16Chars(text));
  markChanged(kNameBit);
}

// Runs on each keystroke and compares the stored form, not the typed text. Words typed into an
// empty date field give an empty date, equal to the field, so no change is marked.
void EventsClipboardDlg::onDateEdited(bool end) {
  if (!layout_->ready || filling_) return;
  const QString stored = StoredDateOf((end ? end_ : start_)->text());
  auto& field = end ? params_.working.DATE2 : params_.working.DATE;
  if (EqualsIgnoringCase(stored.toStdU16String(), field)) return;
  CopyToField(field, Utf16Chars(stored));
  markChanged(end ? kDate2Bit : kDateBit);
}

void EventsClipboardDlg::onLocationChosen() {
  if (!layout_->ready || filling_) return;
  auto* combo = location_;
  const int index = combo->currentIndex();
  // Index -1 means no item is selected, which is not a choice to store.
  if (index == locationIndex_ || index == -1) return;
  locationIndex_ = index;
  const RecordId key = SelectedLocationKey(combo);
  if (key == params_.working.AFID_LOC) return;
  params_.working.AFID_LOC = key;
  markChanged(kLocationBit);
}

void EventsClipboardDlg::onNewLocation() {
  const RecordId location = LocationListAdd(this, database_, nullptr, 0);
  // Key 0 means that no location was added, so the combo and the entry stay as they were.
  if (location == 0) return;
  // Refills the combo so the new location is in it and selected. The working key and the change
  // bit are then set directly, because the refill does not raise `activated`.
  filling_ = true;
  FillLocationCombo(this, location_, database_, location, GetLocationTracking() ? 0 : 1);
  filling_ = false;
  locationIndex_ = location_->currentIndex();
  params_.working.AFID_LOC = location;
  markChanged(kLocationBit);
}

void EventsClipboardDlg::onDateButton(bool end, bool calendar) {
  auto* edit = end ? end_ : start_;
  QString text = edit->text();
  // Nothing is written to the working copy here: `setText` raises `textChanged`, so a picked date
  // takes the same path through `onDateEdited` as a typed one.
  if (calendar ? ShowCalendar(this, text, nullptr) : ShowDateCalculator(this, text)) edit->setText(text);
}

// Returns 0 on a refused field or a failed write. In both cases the working copy, its change bits
// and the locked Exit stay as they are, so the user can correct the entry and try again, or
// cancel.
int EventsClipboardDlg::save() {
  ClipboardEntryRecord& working = params_.working;
  if (const FieldCheck refused = CheckEventsClipboardEntry({working, GetLocationTracking() != 0})) {
    ShowRefusal(this, *refused,
                {{EventsClipboardField::kName, name_, kFieldPlain},
                 {EventsClipboardField::kStartDate, start_, kFieldPlain},
                 {EventsClipboardField::kLocation, location_, kFieldDropDownList}});
    return 0;
  }
  if (!CheckDbResult(this, SaveEventsClipboardEntry(database_, working))) return 0;
  // From here on a cancel returns to these values. Clearing `newEntry` makes the exit code 1
  // instead of 2, and the clean state opens the event list.
  params_.stored = working;
  params_.newEntry = 0;
  setCleanState();
  exit_->setEnabled(true);
  return 1;
}

// `working` must be reset before the state is chosen: it also takes over the stored change bits,
// so the dropped edits leave no trace. An entry not saved yet goes back to the new state, with its
// event list still locked.
void EventsClipboardDlg::cancelChanges() {
  params_.working = params_.stored;
  showEntry();
  if (params_.newEntry)
    setNewState();
  else
    setCleanState();
  exit_->setEnabled(true);
}

// ---- The entry's events ----

void EventsClipboardDlg::fillEvents(bool refresh) {
  const WaitCursorScope wait(layout_);
  events_->setUpdatesEnabled(false);
  RecordListModel* rows = events_->records();
  // Maps each link id to its row number, for a refresh only. It stays empty on a full fill, so
  // every link read is then inserted.
  std::map<RecordId, int> listed;
  if (!refresh) {
    rows->clear();
  } else {
    for (int r = 0; r < rows->count(); ++r) {
      auto* row = rows->recordAt<EventsClipboardRow>(r);
      row->present = false;
      listed[row->link.AFID_EVX] = r;
    }
  }
  const int t = kTableEventXref;
  const int result = ForEachStoredRow<EventXrefRecord>(database_, t, Conditions{Int32Condition(TableOrdinal(t, u"AFID_CLP"), params_.stored.AFID_CLP)}, [&](const EventXrefRecord& read) {
        const auto found = listed.find(read.AFID_EVX);
        // A known link is updated in its own row. New ones are added after the last row, so the
        // row numbers in `listed` stay valid during the read.
        if (found != listed.end()) {
          auto* row = rows->recordAt<EventsClipboardRow>(found->second);
          row->link = read;
          row->dateKey = ReadRowTexts(database_, read).dateKey;
          row->present = true;
          rows->refreshRow(found->second);
        } else {
          InsertListItem(events_, rows->count(), EventsClipboardRow{read, ReadRowTexts(database_, read).dateKey, true});
        }
      });
  // A full fill drops any chosen sort column and orders the rows by animal name, without a sort
  // arrow. A refresh runs no sort here.
  if (!refresh) {
    ResetListSort(layout_, 1);
    SetListSortArrow(events_, -1, 1);
    const auto comparator = [this](const void* a, const void* b) {
      return CompareListTexts(events_->records()->cellText(events_->records()->rowOfRecord(a), 0),
                              events_->records()->cellText(events_->records()->rowOfRecord(b), 0));
    };
    rows->sortRows(comparator);
  } else {
    // Removes the rows whose link was not read again. It goes from the last to the first: if rows
    // 1 and 2 of three are gone, removing 2 leaves row 1 in its place, while the other order would
    // shift them.
    for (int r = rows->count() - 1; r >= 0; --r)
      if (!rows->recordAt<EventsClipboardRow>(r)->present) rows->removeRecordAt(r);
  }
  events_->setUpdatesEnabled(true);
  if (!result) ReportDbError(this, database_, kEventsClipboardDlgModule, __LINE__);
}

void EventsClipboardDlg::addEvent() {
  // Events are attached by the entry's key, and the refresh afterwards picks up whatever was
  // added, even if the dialog was cancelled.
  ShowAddEventWithTypesDialog(this, database_, events_, 0, params_.stored.AFID_CLP);
  fillEvents(true);
  setCleanState();
}

void EventsClipboardDlg::editEvent() {
  const auto* row = SelectedRecord<EventsClipboardRow>(events_);
  if (!row) {
    ShowSelectItem(this);
    return;
  }
  // A copy, because the edit dialog takes a link it may change, and `row` points into the list's
  // own record.
  EventXrefRecord link = row->link;
  ShowEditEventDialog(this, database_, nullptr, -1, link.AFID_ANI, &link);
  fillEvents(true);
  setCleanState();
}

void EventsClipboardDlg::deleteEvent() {
  const auto* row = SelectedRecord<EventsClipboardRow>(events_);
  if (!row) {
    ShowSelectItem(this);
    return;
  }
  // As everywhere else an event is taken from an animal: an event whose last link goes
  // goes with it, and a born event also leaves its breeding result.
  const EventXrefRecord link = row->link;
  DeleteAnimalEvent(this, database_, nullptr, -1, link);
  fillEvents(true);
  setCleanState();
}

// ---- Leaving ----

void EventsClipboardDlg::exitDialog() {
  // Exit is disabled exactly while edits are pending, so its enabled state is the test for whether
  // the dialog may close.
  if (!exit_->isEnabled()) return;
  done(params_.newEntry ? 2 : 1);
}

// Qt sends Escape here, and closing the window as well, so both follow the same rule.
void EventsClipboardDlg::reject() {
  // The entry's unsaved changes are never dropped by leaving: Escape first takes them
  // back as the Cancel button does, and leaves only when nothing is pending.
  if (exit_->isEnabled())
    exitDialog();
  else if (cancelChanges_->isEnabled())
    cancelChanges();
}

// Blocks until the dialog ends. `params` is changed in place, so the caller finds the last saved
// entry in `params.stored` afterwards.
int RunEventsClipboardDialog(QWidget* parent, DbHandle database, EventsClipboardParams& params) {
  EventsClipboardDlg dialog(params, database, parent);
  return RunModal(dialog);
}

int ShowEventsClipboardEntry(QWidget* window, DbHandle database, RecordId entry) {
  auto params = std::make_unique<EventsClipboardParams>();
  // A failed read is reported and returned as it is, and no dialog opens.
  const int read = ReadRecordInto(database, entry, params->stored, ReadClipboardEntry);
  if (!read) {
    ReportDbError(window, database, kEventsClipboardDlgModule, __LINE__);
    return read;
  }
  params->viewOnly = 1;
  // Both copies must start equal, since the edit handlers and `cancelChanges` compare or swap one
  // with the other.
  params->working = params->stored;
  RunEventsClipboardDialog(window, database, *params);
  return read;
}
