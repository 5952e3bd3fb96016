/*
 * Tests the events clipboard: the list of stored entries, the dialog that edits one entry, and the
 * links that tie events and animals to it. The fixture turns location tracking on and stores a
 * location and an event type; a test either opens a stored entry with Open or goes through the
 * list functions, whose modal dialogs are driven by scripts planned beforehand. An entry has a
 * stored and a working copy, and a difference between them decides which controls may be used.
 * Results are checked both on screen and in the clipboard, event and link tables.
 */
#include "core/texts/TextUtil.h"
#include "app/events/EventsFixture.h"

#include "clipboards/EventsClipboardList.h"
#include "clipboards/EventsClipboardDlg.h"

#include "core/settings/SettingsStore.h"
#include "core/prompts/PromptSettings.h"
#include "core/dates/StoredDate.h"
#include "db/events/EventTypes.h"
#include "db/rows/RowAccess.h"
#include "db/DbError.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using EventsDlg = EventsClipboardDlg;

class EventsClipboardTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    // Set for each test, because one of them switches it off and the setting lives in the registry
    // rather than in the test database.
    SetLocationTracking(true);
    paddock_ = AddLocation(u"Paddock");
    wormed_ = AddEventType(u"Wormed", kEventClassRoutine, kEventShared);
  }
  static void SetLocationTracking(bool on) {
    const uint32_t value = on ? 1 : 0;
    WriteRegistryDword(nullptr, ProductKeyPath, &value, kDefaultsSubKey, u"LocationTracking");
  }
  // Stores the entry directly, past the dialog's checks, so a test can start from one with no
  // name, date or location; a location of 0 means none.
  RecordId AddEntry(const char16_t* name, const char16_t* date, RecordId location) {
    return Add<ClipboardEntryRecord>(kTableClipboard, [&](ClipboardEntryRecord& e) {
      e.TYPE = kClipboardEvents;
      CopyToField(e.NAME, name);
      CopyToField(e.DATE, date);
      e.AFID_LOC = location;
    });
  }
  // One event can have several links, one for each animal. Each link names its entry on its own,
  // so links of one event may belong to different entries.
  RecordId LinkInEntry(RecordId event, RecordId animal, RecordId entry) {
    return Add<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& x) {
      x.AFID_EVT = event;
      x.AFID_ANI = animal;
      x.AFID_CLP = entry;
    });
  }
  // The dialog on a stored entry, as the list's Edit opens it.
  EventsDlg& Open(RecordId entry, bool viewOnly = false) {
    params_ = std::make_unique<EventsClipboardParams>();
    EXPECT_EQ(ReadRecordInto(db_, entry, params_->stored, ReadClipboardEntry), 1);
    // The working copy starts equal to the stored one, so the dialog opens with no change pending.
    params_->working = params_->stored;
    params_->viewOnly = viewOnly ? 1 : 0;
    dialog_ = std::make_unique<EventsDlg>(*params_, db_);
    dialog_->show();
    Settle();
    return *dialog_;
  }
  // Qt emits activated only for a choice made by the user, so it is sent by hand after the index
  // is set. A missing text fails the test but returns only from this helper; the caller goes on.
  static void Choose(QDialog& dialog, int id, const QString& text) {
    auto* combo = Control<QComboBox>(dialog, id);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  // A control counts as shown only if it is both visible and enabled, so a false result may mean
  // either hidden or greyed out.
  static bool Shown(QDialog& dialog, int id) { return Control(dialog, id)->isVisibleTo(&dialog) && Control(dialog, id)->isEnabled(); }
  QStringList Rows(RecordListView* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->records()->count(); ++row) texts << list->records()->cellText(row, column);
    return texts;
  }

  // Declared before the dialog that is built on it, so that it is destroyed after the dialog.
  std::unique_ptr<EventsClipboardParams> params_;
  std::unique_ptr<EventsDlg> dialog_;
  RecordId paddock_ = 0, wormed_ = 0;
};

TEST_F(EventsClipboardTest, ANewEntryLeftWithoutASaveIsDeletedOnEveryWayOut) {
  const std::function<void(QDialog&)> ways[] = {
      [](QDialog& d) { Press(d, EventsDlg::kExit); },
      [](QDialog& d) { d.reject(); },  // Escape
      [](QDialog& d) {  // typed, then taken back with the entry's Cancel, then Exit
        // A pending change blocks Exit, so the entry's own Cancel has to come first. Taking the
        // change back is not a save, and the entry must still be deleted.
        Control<QLineEdit>(d, EventsDlg::kName)->setText(u"Shearing"_s);
        EXPECT_FALSE(Control(d, EventsDlg::kExit)->isEnabled());
        Press(d, EventsDlg::kCancelChanges);
        Press(d, EventsDlg::kExit);
      },
  };
  for (const auto& way : ways) {
    // The host is declared before the list. In the reverse order it would be destroyed first and,
    // as the list's parent, delete an object that lives on the stack.
    QDialog host;
    RecordListView list(&host);
    ui.planDialog([&](QDialog& d) {
      Settle();
      EXPECT_FALSE(Shown(d, EventsDlg::kAddEvent)) << "no events before the first save";
      EXPECT_FALSE(Shown(d, EventsDlg::kSave));
      way(d);
    });
    // The return value is not 0 although the entry has been deleted again, so it does not tell
    // that an entry was kept.
    EXPECT_NE(EventsClipboardListAdd(&host, db_, &list), 0);
    EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbClipboard"_s), u"0"_s);
    EXPECT_EQ(list.records()->count(), 0);
  }
}

TEST_F(EventsClipboardTest, AddSaveAndExitListsTheEntry) {
  QDialog host;
  RecordListView list(&host);
  PrepareListView(&list, 1440, 0);
  // Runs inside the call to EventsClipboardListAdd below, which returns once the script has
  // pressed Exit.
  ui.planDialog([this](QDialog& d) {
    Settle();
    Control<QLineEdit>(d, EventsDlg::kName)->setText(u"  Spring worming "_s);
    EXPECT_TRUE(Shown(d, EventsDlg::kSave));
    Control<QLineEdit>(d, EventsDlg::kStart)->setText(FormatStoredDate(u"a20240301"_s, 0));
    Choose(d, EventsDlg::kLocation, u"Paddock"_s);
    Press(d, EventsDlg::kSave);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_TRUE(Shown(d, EventsDlg::kAddEvent)) << "saved: events may be added";
    EXPECT_TRUE(Control(d, EventsDlg::kExit)->isEnabled());
    Press(d, EventsDlg::kExit);
  });
  const RecordId key = EventsClipboardListAdd(&host, db_, &list);
  // The name is stored without the spaces typed around it. No end date was given, hence the empty
  // field between the two bars.
  EXPECT_EQ(StoredOne(u"SELECT AFID_CLP, TYPE, NAME, DATE, DATE2, AFID_LOC FROM dbClipboard"_s),
            QStringLiteral("%1|1|Spring worming|a20240301||%2").arg(key).arg(paddock_));
  ASSERT_EQ(list.records()->count(), 1);
  // The new entry is also the selected one, as the first and only row.
  EXPECT_EQ(GetSelectedListItem(&list), 0);
}

TEST_F(EventsClipboardTest, SaveRefusesAMissingNameDateOrLocation) {
  const RecordId entry = AddEntry(u"", u"", 0);
  EventsDlg& dialog = Open(entry);
  struct Step {
    QString name, date;
    const char* title;  // of the error, null: saved
  };
  // The entry has no location in any of these steps, yet the first three name the date or the
  // name: location is reported only when both are in order. Text that cannot be read as a date
  // counts as a missing date.
  const Step steps[] = {
      {u"x"_s, QString(), "Start Date"},
      {QString(), FormatStoredDate(u"a20240301"_s, 0), "Name"},
      {u"Shearing"_s, u"when the grass is long"_s, "Start Date"},  // not a date
      {u"Shearing"_s, FormatStoredDate(u"a20240301"_s, 0), "Location"},
  };
  for (const Step& step : steps) {
    Control<QLineEdit>(dialog, EventsDlg::kName)->setText(step.name);
    Control<QLineEdit>(dialog, EventsDlg::kStart)->setText(step.date);
    ui.planAnswer(IDOK);
    EXPECT_EQ(dialog.save(), 0);
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().title, QString::fromUtf8(step.title));
    EXPECT_EQ(ui.boxes().back().text, u"Error: Missing information"_s);
  }
  // The same open dialog now saves, so the setting is looked up again at the save and not kept
  // from the opening. The location is stored as 0.
  SetLocationTracking(false);
  EXPECT_EQ(dialog.save(), 1) << "without location tracking no location is needed";
  EXPECT_EQ(StoredOne(u"SELECT NAME, DATE, AFID_LOC FROM dbClipboard"_s), u"Shearing|a20240301|0"_s);
}

TEST_F(EventsClipboardTest, OnlyARealChangeLocksTheEventsUntilSaveOrCancel) {
  const RecordId entry = AddEntry(u"Shearing", u"a20240301", paddock_);
  // Export is available only while the entry has events, so one is linked before the dialog opens.
  LinkInEntry(AddEvent(wormed_, u"a20240301"), AddAnimal(u"Ewe"), entry);
  EventsDlg& dialog = Open(entry);
  EXPECT_TRUE(Shown(dialog, EventsDlg::kExport));
  Control<QLineEdit>(dialog, EventsDlg::kName)->setText(u"SHEARING"_s);
  // The same day written in long words and capitals: it must be compared as a date, not as text.
  Control<QLineEdit>(dialog, EventsDlg::kStart)->setText(FormatStoredDate(u"a20240301"_s, kDateLongWords).toUpper());
  EXPECT_FALSE(Shown(dialog, EventsDlg::kSave)) << "a change of letter case is no change";
  EXPECT_TRUE(dialog.events()->isEnabled());

  Control<QLineEdit>(dialog, EventsDlg::kName)->setText(u"Shearing day"_s);
  EXPECT_TRUE(Shown(dialog, EventsDlg::kSave));
  EXPECT_FALSE(dialog.events()->isEnabled());
  for (int id : {EventsDlg::kAddEvent, EventsDlg::kExport, EventsDlg::kExit}) EXPECT_FALSE(Shown(dialog, id)) << id;
  // With a change pending, reject restores the stored values and the dialog stays open.
  dialog.reject();  // Escape takes the change back instead of leaving
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Control<QLineEdit>(dialog, EventsDlg::kName)->text(), u"Shearing"_s);
  EXPECT_TRUE(Control(dialog, EventsDlg::kExit)->isEnabled());
  EXPECT_EQ(StoredOne(u"SELECT NAME FROM dbClipboard"_s), u"Shearing"_s);
}

TEST_F(EventsClipboardTest, AnEventOfThreeAnimalsShowsThreeRowsAndDeleteTakesOneLinkAtATime) {
  const RecordId entry = AddEntry(u"Worming", u"a20240301", paddock_);
  const RecordId event = AddEvent(wormed_, u"a20240301");
  // The animals are stored as Ram, Ewe, Lamb and must be listed by name, with the event's type and
  // class repeated in every row.
  for (const char16_t* name : {u"Ram", u"Ewe", u"Lamb"}) LinkInEntry(event, AddAnimal(name), entry);
  EventsDlg& dialog = Open(entry);
  EXPECT_EQ(Rows(dialog.events(), 0), (QStringList{u"Ewe"_s, u"Lamb"_s, u"Ram"_s}));
  EXPECT_EQ(Rows(dialog.events(), 2), QStringList(3, u"Wormed"_s));
  EXPECT_EQ(Rows(dialog.events(), 3), QStringList(3, u"Routine Maintenance"_s));
  EXPECT_FALSE(Shown(dialog, EventsDlg::kDeleteEvent)) << "nothing selected";
  SelectListRow(dialog.events(), 0);
  SaveScreenshot(dialog, "EventsClipboard");
  ui.planAnswer(IDYES);
  Press(dialog, EventsDlg::kDeleteEvent);
  EXPECT_EQ(Rows(dialog.events(), 0), (QStringList{u"Lamb"_s, u"Ram"_s}));
  // Ewe's link is gone, but the event is still needed by the other two.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent"_s), u"1"_s);
  // Row 1 is Lamb on the first pass and Ram on the second, whose link is the last one.
  for (int i = 0; i < 2; ++i) {
    SelectListRow(dialog.events(), 0);
    ui.planAnswer(IDYES);
    Press(dialog, EventsDlg::kDeleteEvent);
  }
  EXPECT_EQ(dialog.events()->records()->count(), 0);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent"_s), u"0"_s) << "the event goes with its last link";
  EXPECT_FALSE(Shown(dialog, EventsDlg::kExport));
}

TEST_F(EventsClipboardTest, DeletingAnEntryKeepsItsEventsAndLinks) {
  const RecordId entry = AddEntry(u"Worming", u"a20240301", paddock_);
  const RecordId other = AddEntry(u"Shearing", u"a20240401", paddock_);
  const RecordId event = AddEvent(wormed_, u"a20240301");
  LinkInEntry(event, AddAnimal(u"Ram"), entry);
  LinkInEntry(event, AddAnimal(u"Ewe"), entry);
  // A third link of the same event sits in the other entry and must not be touched when the first
  // entry is deleted.
  LinkInEntry(event, AddAnimal(u"Lamb"), other);

  ui.planDialog([&](QDialog& d) {
    Settle();
    RecordListView* list = static_cast<ListManagerDlg&>(d).list();
    EXPECT_EQ(Rows(list, 0), (QStringList{u"Shearing"_s, u"Worming"_s}));
    EXPECT_EQ(Rows(list, 3), QStringList(2, u"Paddock"_s));
    SaveScreenshot(d, "EventsClipboardList");
    // Sorted by name, Worming is the second row.
    SelectListRow(list, 1);
    ui.planAnswer(IDYES);
    EXPECT_EQ(EventsClipboardListDelete(&d, db_, list), 1);
    EXPECT_EQ(Rows(list, 0), QStringList{u"Shearing"_s});
    d.reject();
    Settle();
  });
  // Returns 1 after an entry was deleted, even though the list itself was closed with reject.
  EXPECT_EQ(ShowEventsClipboardList(nullptr, db_), 1) << "the caller refreshes";
  EXPECT_EQ(Stored(u"SELECT NAME FROM dbClipboard"_s), QStringList{u"Shearing"_s});
  // A comparison in SQLite gives 0 or 1, so each sum counts matching links: of the three, two now
  // have no entry and one still belongs to the other entry.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*), SUM(AFID_CLP = 0), SUM(AFID_CLP = %1) FROM dbEventXref"_s.arg(other)),
            u"3|2|1"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent"_s), u"1"_s);
}

TEST_F(EventsClipboardTest, FromTheDetailsPaneTheEntryIsShownButNotChangeable) {
  const RecordId entry = AddEntry(u"Worming", u"a20240301", paddock_);
  LinkInEntry(AddEvent(wormed_, u"a20240301"), AddAnimal(u"Ram"), entry);
  ui.planDialog([this](QDialog& d) {
    Settle();
    // The cast is not checked at run time; it relies on the entry's own dialog being the one that
    // opens here.
    auto& dialog = static_cast<EventsDlg&>(d);
    EXPECT_EQ(Control<QLineEdit>(d, EventsDlg::kName)->text(), u"Worming"_s);
    EXPECT_EQ(dialog.events()->records()->count(), 1);
    for (int id : {EventsDlg::kName, EventsDlg::kStart, EventsDlg::kEnd, EventsDlg::kLocation, EventsDlg::kNewLocation, EventsDlg::kStartCalendar})
      EXPECT_FALSE(Control(d, id)->isEnabled()) << id;
    // With nothing to save and no event command available, Exit is the way out that the script
    // uses.
    for (int id : {EventsDlg::kSave, EventsDlg::kAddEvent, EventsDlg::kEditEvent, EventsDlg::kDeleteEvent}) EXPECT_FALSE(Shown(d, id)) << id;
    Press(d, EventsDlg::kExit);
  });
  EXPECT_EQ(ShowEventsClipboardEntry(nullptr, db_, entry), 1);
  EXPECT_EQ(ui.unusedAnswers(), 0u);
}

TEST_F(EventsClipboardTest, AFailedFirstWriteIsShownAndOpensNothing) {
  // This trigger has no condition, so even the first insert is refused. It shows that the entry is
  // written before its dialog opens.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbClipboard BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  QDialog host;
  RecordListView list(&host);
  ui.planAnswer(IDOK);
  // No script is planned for a dialog, only an answer for the error box. The call returns 0, the
  // value that means no entry was made.
  EXPECT_EQ(EventsClipboardListAdd(&host, db_, &list), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(u"disk says no"_s)) << ui.boxes()[0].text.toStdString();
}

}  // namespace
