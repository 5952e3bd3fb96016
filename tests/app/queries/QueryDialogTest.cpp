/*
 * Drives the query dialog from parameters to result list and checks what comes back against rows
 * written straight into the test farm's tables. A test adds records, fills params_, opens the
 * dialog, switches criteria on its pages and calls getResults, then reads the list by column or by
 * record. Parameters have to be set before the dialog is opened, and answers to message boxes or
 * scripts for modal dialogs have to be planned before the call that raises them. The order tests
 * also read the same rows without the dialog and sort them with the list's comparator, so both
 * paths must agree.
 */
#include "core/texts/TextUtil.h"
#include "app/events/EventsFixture.h"

#include "queries/QueryDlg.h"
#include "queries/QueryLaunchers.h"
#include "queries/QueryListPanels.h"
#include "queries/QueryResults.h"

#include "queries/QueryProductionPanels.h"
#include "queries/QueryValuePanels.h"

#include "events/EditEventDlg.h"
#include "events/EventGeneralPage.h"
#include "finance/FinancialDlg.h"
#include "production/EggEditor.h"
#include "production/ProductionEditDlg.h"

#include "core/prompts/PromptSettings.h"
#include "core/quantities/Quantity.h"
#include "core/settings/SettingsStore.h"
#include "db/options/FarmOptions.h"
#include "db/reference/SpeciesRules.h"
#include "support/LanguageCases.h"
#include "support/ReadingOrder.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListView.h"
#include "ui/quantities/QuantityEdit.h"

#include <QBuffer>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Reads one column top to bottom in the order the list shows, so comparing it with a literal list
// checks the texts, the row count and the order together. An empty list gives an empty result.
QStringList Column(RecordListView* list, int column) {
  QStringList texts;
  for (int row = 0; row < list->records()->count(); ++row) texts << list->records()->cellText(row, column);
  return texts;
}

// The query rows a list shows, in its order, and each by its key.
struct ListedRows {
  // Keeps a key twice if two rows carry it, while the map below folds them into one. Comparing the
  // two sizes therefore reveals a row listed twice.
  std::vector<RecordId> keys;
  // Borrows the rows from the list, so a ListedRows is meant to be used before the list is filled
  // again.
  std::map<RecordId, const QueryResultRow*> byKey;
};
ListedRows Listed(RecordListView* list) {
  ListedRows listed;
  for (int i = 0; i < list->records()->count(); ++i) {
    const auto* row = list->records()->recordAt<QueryResultRow>(i);
    // A list entry that is not a query result is left out, which makes the number of keys fall
    // short of what the callers assert.
    if (!row) continue;
    listed.keys.push_back(row->key);
    listed.byKey[row->key] = row;
  }
  return listed;
}

// The keys of rows in the order they were read, put into the order the list's
// comparator gives them.
std::vector<RecordId> InComparatorsOrder(std::vector<RecordId> read, const ListedRows& listed) {
  // A stable sort leaves rows the comparator calls equal in the order they were read, and the list
  // has to do the same for the results to match. Both lookups use at(), which throws for a key the
  // list does not show, so callers first assert that the sizes agree.
  std::stable_sort(read.begin(), read.end(), [&](RecordId a, RecordId b) {
    return QueryResultCompare(*listed.byKey.at(a), *listed.byKey.at(b), -1, 1) < 0;
  });
  return read;
}

// Finds a control by its id on one page. Pages count from 1 here but from 0 in ShowPage and the
// tab widget: ShowPage(4) brings forward the page that OnPage calls 5.
template <class W = QWidget>
W* OnPage(QueryDlg& dialog, int page, int id) {
  return DialogLayout::Of(dialog.page(page))->control<W>(id);
}

// Holds one set of parameters and one dialog per test. A test changes params_ first and then calls
// Open; the tests that loop over several cases replace params_ and open a new dialog for each
// case.
class QueryTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    params_ = std::make_unique<QueryParams>();
    params_->Db = db_;
  }
  void TearDown() override {
    // The dialog goes before the base fixture takes down its part, since the members of a fixture
    // would otherwise outlive TearDown and the dialog works on db_.
    dialog_.reset();
    EventsTest::TearDown();
  }

  // Builds and shows a dialog from the present params_, replacing the one before. The reference it
  // returns is good until the next call or TearDown.
  QueryDlg& Open() {
    dialog_ = std::make_unique<QueryDlg>(*params_);
    dialog_->show();
    // Lets pending events run, so tests find the pages laid out and filled before they touch a
    // control.
    Settle();
    return *dialog_;
  }
  // An events query with only the event types (and the criteria a test switches on) to
  // filter by; dates without times, unknown and free-form dates allowed.
  void PrepareEventsQuery() {
    params_->QueryType = kQueryEvents;
    params_->JoinId = kJoinEventXrefEvent;
    // The event types' own switch is not set here, so that criterion stays on. A test then either
    // turns it off in the open dialog or sets SkipEventTypes before opening.
    params_->SkipDate = params_->SkipEndDate = params_->SkipModified = params_->SkipLocations = params_->SkipText = 1;
    params_->DateNoTime = params_->DateAllowNoDate = params_->DateAllowFreeForm = 1;
    params_->EndDateNoTime = params_->EndDateAllowNoDate = params_->EndDateAllowFreeForm = 1;
  }
  // Clicks the dialog's "Do not filter" box for the page in front.
  void SwitchCriterion(bool off) {
    // A checked box means the criterion is off, so passing true stops the filtering. The box
    // belongs to whichever page is in front, so call ShowPage first for another one.
    auto* box = Control<QCheckBox>(*dialog_, QueryDlg::kDoNotFilter);
    // Clicks rather than setting the state, so the dialog reacts as it does to a user. If the box
    // already stands as wanted nothing happens, and a second call with the same value does not
    // turn it back.
    if (box->isChecked() != off) box->click();
    Settle();
  }
  void ShowPage(int index) {
    dialog_->tabs()->setCurrentIndex(index);
    Settle();
  }
  RecordId AddSpecies(const char16_t* name, int32_t options) {
    return Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
      CopyToField(s.NAME, name);
      s.OPTIONS = options;
    });
  }
  // Adds the animal first because the category link needs its key. A category of 0 still writes a
  // link, one that names no category.
  RecordId AddAnimalOf(const char16_t* name, RecordId species, int16_t gender, RecordId category) {
    const RecordId animal = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_SPE = species;
      a.GENDER = gender;
      a.FLAGS = 0x2;
    });
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = category;
      x.AFID_ANI = animal;
    });
    return animal;
  }

  std::unique_ptr<QueryParams> params_;
  std::unique_ptr<QueryDlg> dialog_;
};

}  // namespace

TEST_F(QueryTest, EventsQueryStopsOnTheEventTypesUntilOneIsCheckedThenListsEveryPassingLink) {
  const RecordId ewe = AddAnimal(u"Ewe");
  // The ram has a species and the ewe has none, so the species column must show one text and two
  // blanks.
  const RecordId ram = AddAnimalOf(u"Ram", AddSpecies(u"Sheep", 0), 1, 0);
  const RecordId shearing = Add<EventTypeRecord>(kTableEventTypes, [](EventTypeRecord& t) {
    CopyToField(t.NAME, u"Shearing");
    CopyToField(t.PARTY2, u"Shearer");
    t.TYPE = 7;
  });
  // This type names no second party, unlike Shearing. The contact linked to the dipping must
  // therefore stay out of its row.
  const RecordId dipping = AddEventType(u"Dipping", 7);
  const RecordId shorn = AddEvent(shearing, [](EventRecord& e) {
    CopyToField(e.DATE, u"a20240105");
    CopyToField(e.COMMENT, u"Blue tag");
  });
  Link(shorn, ewe);
  Link(shorn, ram);
  const RecordId dipped = AddEvent(dipping, u"a20230301");
  Link(dipped, ewe);
  // Stored with blanks on both sides; the results are expected to show the name trimmed, as in
  // "[Shearer] Bob".
  const RecordId bob = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"  Bob  "); });
  const RecordId owner = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Owner"); });
  const auto linkContact = [&](RecordId record, int16_t target, RecordId contact) {
    Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
      x.AFID_XXX = record;
      x.TARGET = target;
      x.AFID_CON = contact;
    });
  };
  // Both events get the same contact under target 2, so the difference between their rows in the
  // contacts column can come from the event type alone.
  for (RecordId event : {shorn, dipped}) linkContact(event, 2, bob);
  linkContact(shorn, 1, owner);  // an animal's link with the event's key: not the event's
  PrepareEventsQuery();
  QueryDlg& dialog = Open();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.tabs()->count(), 6);
  EXPECT_EQ(Control<QCheckBox>(dialog, QueryDlg::kDoNotFilter)->text(),
            "Do not filter using above criteria (Event Types)");

  // Nothing checked: the Event Types page says so and nothing is listed.
  ShowPage(3);
  // The answer is queued before getResults because the message box comes up, and has to be closed,
  // inside that call.
  ui.planAnswer(IDOK);
  EXPECT_EQ(dialog.getResults(), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().back().title, "Event Types");
  EXPECT_EQ(ui.boxes().back().text, "One or more items must be selected if 'filtering' is turned on");
  // The fourth tab was in front before the call, so finding the first one now shows that the
  // dialog itself turned to the page that refused.
  EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
  EXPECT_EQ(dialog.results()->records()->count(), 0);

  // With the criterion off every type goes to the filler; rows in the default order.
  SwitchCriterion(true);
  // Switching the criterion off disables the list of types and hides its select-all button, and
  // with no type checked the query may then run.
  EXPECT_FALSE(OnPage(dialog, 1, QueryListPanel::kList)->isEnabled());
  EXPECT_FALSE(OnPage(dialog, 1, QueryListPanel::kSelectAll)->isVisible());
  ASSERT_EQ(dialog.getResults(), 1);
  RecordListView* results = dialog.results();
  // Two links of the shearing and one of the dipping give three rows. The ewe's Dipping comes
  // before her Shearing by the type's name.
  EXPECT_EQ(Column(results, 0), (QStringList{"Ewe", "Ewe", "Ram"}));
  EXPECT_EQ(Column(results, 1), (QStringList{"", "", "Sheep"})) << "an animal's species, read with its name";
  EXPECT_EQ(Column(results, 2), (QStringList{"Dipping", "Shearing", "Shearing"}));
  // Contacts only where the event type names a second party.
  EXPECT_EQ(Column(results, 8), (QStringList{"", "[Shearer] Bob", "[Shearer] Bob"}));
  EXPECT_TRUE(Control(dialog, QueryDlg::kExport)->isVisible());
  EXPECT_FALSE(Control(dialog, QueryDlg::kEmail)->isVisible());
  EXPECT_FALSE(Control(dialog, QueryDlg::kEdit)->isVisible());
  // Edit was hidden while no row was selected. Selecting row 1 shows it, and the -1 further down
  // clears the selection so that Delete must be hidden again.
  SelectListRow(results, 1);
  EXPECT_TRUE(Control(dialog, QueryDlg::kEdit)->isVisible());
  SelectListRow(results, -1);
  EXPECT_FALSE(Control(dialog, QueryDlg::kDelete)->isVisible());
  SaveScreenshot(dialog, "query-events-results");

  // A Comment criterion left without a word for "Contains (Any)" stops on its page, and
  // the earlier results are gone.
  ShowPage(4);
  // False takes the tick out of "Do not filter", which turns the Comment criterion on. The event
  // types stay switched off from before.
  SwitchCriterion(false);
  OnPage<QRadioButton>(dialog, 5, 1895)->click();
  ui.planAnswer(IDOK);
  EXPECT_EQ(dialog.getResults(), 0);
  EXPECT_EQ(ui.boxes().back().text, "Error: Missing information");
  EXPECT_EQ(ui.boxes().back().title, "Comment");
  EXPECT_EQ(dialog.tabs()->currentIndex(), 4);
  // The list was filled by the earlier run. A refused run must leave it empty and hide Export, so
  // that old rows cannot pass for the answer to the new criteria.
  EXPECT_EQ(results->records()->count(), 0);
  EXPECT_FALSE(Control(dialog, QueryDlg::kExport)->isVisible());
  // The blanks and capitals show that the word is trimmed and compared without regard to case. It
  // finds "Blue tag" once for each of the shearing's two links, while the dipping has no comment.
  OnPage<QLineEdit>(dialog, 5, 1899)->setText(u"  BLUE "_s);
  ASSERT_EQ(dialog.getResults(), 1);
  EXPECT_EQ(Column(results, 6), (QStringList{"Blue tag", "Blue tag"}));

  for (int page = 0; page < dialog.tabs()->count(); ++page) {
    ShowPage(page);
    SaveScreenshot(dialog, ("query-events-page" + std::to_string(page + 1)).c_str());
  }
}

TEST_F(QueryTest, EventsResultsComeByAnimalTypeAndDateWithCaseBlindNamesAndQualifiedDates) {
  const RecordId upper = AddAnimal(u"Ewe");
  const RecordId lower = AddAnimal(u"ewe");
  const RecordId ram = AddAnimal(u"Ram");
  const RecordId shearing = AddEventType(u"Shearing", 7);
  const RecordId dipping = AddEventType(u"Dipping", 7);
  // Makes one event and links it to one animal. Each comment is unique, so the comment column
  // alone tells in which order the rows came.
  const auto add = [&](RecordId type, const char16_t* date, const char16_t* comment, RecordId animal) {
    Link(AddEvent(type, [&](EventRecord& e) {
      CopyToField(e.DATE, date);
      CopyToField(e.COMMENT, comment);
    }), animal);
  };
  // The expected order, traced: for "Ewe" and "ewe" as one name, Dipping comes first with
  // "unknown", then Shearing with the c date, the a date of the same day and the free text. For
  // "Ram" both rows are Dipping, so 2022-01-01 precedes the range, which counts from its earlier
  // end, 2023-01-01.
  add(shearing, u"a20240105", u"exact", upper);
  add(shearing, u"c20240105", u"before the same day", lower);
  add(dipping, u"A", u"unknown", upper);
  add(shearing, u"0at the fair", u"free text", upper);
  add(dipping, u"e2023010120250101", u"between", ram);
  add(dipping, u"a20220101", u"earlier", ram);
  PrepareEventsQuery();
  QueryDlg& dialog = Open();
  // The event types page is in front after opening, so this acts on that criterion.
  SwitchCriterion(true);  // every event type
  ASSERT_EQ(dialog.getResults(), 1);
  // "Ewe" and "ewe" are one name to the list's collation, so the event type and then the
  // date's sort key (a range by its earlier end, free text last) order their rows.
  EXPECT_EQ(Column(dialog.results(), 6), (QStringList{"unknown", "before the same day", "exact", "free text", "earlier",
                                                      "between"}));
}

// The events query against the farm as plain SQL reads it and the record path orders
// it, in the machine's collation and in languages with rules of their own: every link
// listed once, with the texts its rows show (names trimmed, shared by many rows or
// missing, dates of every form, second parties' contacts), in the order the list's own
// comparator gives the rows taken in the order they were read.
TEST_F(QueryTest, EventsResultsAreTheFarmsLinksInTheComparatorsOrder) {
  // Two spellings of one word, one of them padded, a name with an accent and a 0 for no species.
  // With four entries, every fourth animal has no species.
  const RecordId species[] = {AddSpecies(u"Sheep", 0), AddSpecies(u"  sheep ", 0), AddSpecies(u"\u00C9land", 0), 0};
  // Chosen to strain a collation: case pairs, accents, numbers inside names, sharp s beside ss,
  // dotted and dotless i, a zero-width space, an empty name, a character outside the basic plane
  // and "Ch". Padded and plain "Ram" must show alike.
  std::vector<QString> names = {u"Ewe"_s,    u"ewe"_s, u"\u00C9we"_s,  u"Ewe 2"_s, u"Ewe 10"_s, u"  Ram  "_s,
                                u"Ram"_s,    u"\u00DF"_s, u"ss"_s,     u"SS"_s,    u"i"_s,      u"I"_s,
                                u"\u0130"_s, u"\u0131"_s, u"\u200B"_s, u""_s,      u"\U0001F411"_s, u"10"_s,
                                u"9"_s,      u"Ch"_s,  u"h"_s,        u"z"_s};
  // The factor 7 adds the lambs as 0, 7, 14, 21, 28, 5 and so on, so the order of their keys
  // differs from the order of their names.
  for (int i = 0; i < 30; ++i) names.push_back(u"Lamb %1"_s.arg(i * 7 % 30));  // equal names under other keys
  std::vector<RecordId> animals;
  for (size_t i = 0; i < names.size(); ++i) {
    animals.push_back(Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      // The pointer reaches into the string held in names, which is not changed while the loop
      // runs.
      CopyToField(a.NAME, reinterpret_cast<const char16_t*>(names[i].utf16()));
      a.AFID_SPE = species[i % std::size(species)];
      a.FLAGS = 0x2;
    }));
  }
  const auto addType = [&](const char16_t* name, const char16_t* party) {
    return Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) {
      CopyToField(t.NAME, name);
      CopyToField(t.PARTY2, party);
      t.TYPE = 7;
    });
  };
  // Two types whose names differ in case alone, and three of the five with a second party, one of
  // them padded. Rows with and without contacts thus meet in every part of the order.
  const RecordId types[] = {addType(u"Shearing", u"Shearer"), addType(u"shearing", u" Vet "), addType(u"Dipping", u""),
                            addType(u"\u00C9tiquette", u""), addType(u"Weighing", u"Buyer")};
  const RecordId locations[] = {0, AddLocation(u"Pen"), AddLocation(u"  Barn ")};
  // Holds exact and qualified dates, an unknown one, free text, a range, an empty text, one whose
  // year is zeros and a padded one. They serve as start dates and, for some events, as end dates.
  const char16_t* const dates[] = {u"a20240105", u"c20240105",  u"A",         u"0at the fair", u"e2023010120250101",
                                   u"",          u"a00000105",  u"a20231231", u"  a20240105  "};
  const char16_t* const comments[] = {u"routine", u"blue tag", u"", u"M\u00FCller \u725B"};
  const RecordId contacts[] = {
      Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"  Bob  "); }),
      Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Dr. Vet"); })};
  // The lists are stepped through with different lengths, 5 types, 9 dates, 3 locations and 4
  // comments, so their combinations vary instead of repeating in step.
  for (int i = 0; i < 150; ++i) {
    const RecordId event = AddEvent(types[i % std::size(types)], [&](EventRecord& e) {
      CopyToField(e.DATE, dates[i % std::size(dates)]);
      // Every fourth event gets an end date. Dividing by 4 first walks through the dates one by
      // one: i = 0, 4, 8 takes entries 0, 1, 2, and i = 40 takes 10 % 9 = 1.
      if (i % 4 == 0) CopyToField(e.DATE2, dates[i / 4 % std::size(dates)]);
      e.AFID_LOC = locations[i % std::size(locations)];
      // Every tenth event has a comment of its own, such as "note 9", and the others share four
      // texts. The string is kept in a local because its characters must live until they are
      // copied into the field.
      const QString comment = i % 10 == 9 ? u"note %1"_s.arg(i) : QString::fromUtf16(comments[i % std::size(comments)]);
      CopyToField(e.COMMENT, reinterpret_cast<const char16_t*>(comment.utf16()));
    });
    // There are 52 animals, 22 named and 30 lambs. Since 7 shares no factor with 52, any 52 events
    // in a row reach each animal once.
    Link(event, animals[size_t(i * 7) % animals.size()]);
    // Gives the events 0, 11, 22 up to 143 a second link, 14 in all. For event 0 both formulas
    // pick animal 0, so two links join the same event and animal and still have to be listed as
    // two rows.
    if (i % 11 == 0) Link(event, animals[size_t(i) % animals.size()]);
    if (i == 20) Link(event, 999);  // an animal the farm no longer has
    // Every third event gets a single contact link. When i also divides by 9 the link has target 1
    // and must not show, so i = 3 can show a contact and i = 9 cannot.
    if (i % 3 == 0) {
      Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
        x.AFID_XXX = event;
        x.TARGET = i % 9 == 0 ? 1 : 2;  // an animal's link with the event's key is not the event's
        x.AFID_CON = contacts[i % 2];
      });
    }
  }

  // What each link's row shows, from plain SQL.
  struct Shown {
    // In the order of the fields array further down, which is also the column order of the events
    // results. The two must be changed together.
    QString texts[9];
  };
  // Keyed by the link and not by the event, since one event gives a row for each of its links.
  std::map<RecordId, Shown> expected;
  // The outer joins keep links whose animal, species or location is missing. The contact comes
  // from a subquery that can give one value, which is enough because no event here has more than
  // one contact link.
  const QStringList stored = Stored(
      u"SELECT x.AFID_EVX, a.NAME, s.NAME, t.NAME, e.DATE, e.DATE2, l.NAME, e.COMMENT, e.TIMESTAMP, t.PARTY2,"
      " (SELECT c.NAME FROM dbContactXref cx JOIN dbContacts c ON c.AFID_CON = cx.AFID_CON"
      "  WHERE cx.AFID_XXX = e.AFID_EVT AND cx.TARGET = 2)"
      " FROM dbEventXref x JOIN dbEvent e ON e.AFID_EVT = x.AFID_EVT JOIN dbEventType t ON t.AFID_ETY = e.AFID_ETY"
      " LEFT JOIN dbAnimals a ON a.AFID_ANI = x.AFID_ANI LEFT JOIN dbSpecies s ON s.AFID_SPE = a.AFID_SPE"
      " LEFT JOIN dbLocations l ON l.AFID_LOC = e.AFID_LOC"_s);
  for (const QString& line : stored) {
    QStringList v = line.split(u'|');
    // A line splits into as many parts as the SELECT has columns, so a bar inside a stored text
    // would be caught here and not shift the values after it.
    ASSERT_EQ(v.size(), 11) << line.toStdString();
    for (QString& value : v)
      if (value == u"<null>") value.clear();
    // Builds the contact text as the row should show it: party " Vet " and contact "  Bob  " give
    // "[Vet] Bob". If either is missing the text is empty, with no brackets left standing.
    const QString party = v[9].trimmed();
    const QString contact =
        party.isEmpty() || v[10].isEmpty() ? QString() : u"["_s + party + u"] "_s + v[10].trimmed();
    // Type name and timestamp are compared as stored, the others trimmed. Dates stay in their
    // stored form, since the row's text for them is not the one formatted for display.
    expected[v[0].toInt()] = Shown{{v[1].trimmed(), v[2].trimmed(), v[3], v[4].trimmed(), v[5].trimmed(),
                                    v[6].trimmed(), v[7].trimmed(), v[8], contact}};
  }
  // One link for each of the 150 events, 14 second links and the one to the missing animal, 165 in
  // all. It guards the setup before anything is compared with the dialog.
  ASSERT_EQ(expected.size(), 150u + 14u + 1u);
  // The links in the order the record path reads them.
  std::vector<RecordId> read;
  // Reads with empty criteria, so every link passes, which matches the dialog with all its
  // criteria off. The order of arrival matters because it settles the ties in the expected order.
  ASSERT_TRUE(ReadEventQueryRows(db_, QueryCriteria{}, [&](const EventXrefEventJoinRecord& row, const EventTypeRecord&) {
    read.push_back(row.eventXref.AFID_EVX);
  }));

  PrepareEventsQuery();
  QueryDlg& dialog = Open();
  SwitchCriterion(true);  // every event type
  const QueryText fields[9] = {QueryText::AnimalName, QueryText::SpeciesName,  QueryText::EventTypeName,
                               QueryText::Date,       QueryText::EndDate,      QueryText::LocationName,
                               QueryText::Comment,    QueryText::Timestamp,    QueryText::Contacts};
  // The empty entry stands for the machine's own setting, where no language object is made. The
  // others hold a region for one pass of the loop, and getResults runs again inside it so that the
  // rows are sorted under that language.
  for (const char* locale : {"", "de_DE", "tr_TR", "sv_SE"}) {
    SCOPED_TRACE(locale);
    std::optional<ScopedRegionLanguage> language;
    if (*locale) language.emplace(locale);
    ASSERT_EQ(dialog.getResults(), 1);
    const ListedRows listed = Listed(dialog.results());
    // With as many keys as expected, as many distinct ones, and each of them found in the SQL
    // result, the two sets of links are the same.
    ASSERT_EQ(listed.keys.size(), expected.size());
    ASSERT_EQ(listed.byKey.size(), expected.size()) << "a link listed twice";
    for (const auto& [key, row] : listed.byKey) {
      const auto shown = expected.find(key);
      ASSERT_NE(shown, expected.end()) << key;
      for (int n = 0; n < 9; ++n) EXPECT_EQ(row->text(fields[n]), shown->second.texts[n]) << "link " << key << ", text " << n;
    }
    // The texts have been checked by now, so this compares the order alone. Both sides use the
    // current language, the list when it sorted and the comparator here.
    EXPECT_EQ(listed.keys, InComparatorsOrder(read, listed));
  }
}

// Each refused case has to open one message, return 0 and leave the Date page in front. The same
// page then accepts an empty date once "No Date" is checked.
TEST_F(QueryTest, DatePanelRefusesIncompleteDatesAndSameEnds) {
  params_->QueryType = kQueryEvents;
  params_->SkipEventTypes = 1;
  params_->SkipEndDate = params_->SkipModified = params_->SkipLocations = params_->SkipText = 1;
  params_->DateNoTime = params_->DateAllowNoDate = params_->DateAllowFreeForm = 1;
  const RecordId type = AddEventType(u"Weighing", 7);
  // One dated and one undated event, for different animals, so the animal's name tells which of
  // them the final query found.
  Link(AddEvent(type, u"a20240105"), AddAnimal(u"Ewe"));
  Link(AddEvent(type, u""), AddAnimal(u"Ram"));
  QueryDlg& dialog = Open();
  ShowPage(1);
  // Stays usable through the cases because the same dialog is used for all of them.
  auto* first = OnPage<QLineEdit>(dialog, 2, 1288);
  // The modifier is the id of the radio button to click. The second date counts where that
  // modifier asks for a range, as in the last case.
  struct Case {
    const char* what;
    int modifier;
    QString date1;
    QString date2;
    QString message;
  } const cases[] = {
      {"empty", 1629, "", "", "Error: Missing information"},
      {"about a date", 1629, "about 5 Jan 2024", "", "Error: Date must be a complete date with month, day and year only"},
      {"a year alone", 1629, "2024", "", "Error: Date must be a complete date with month, day and year only"},
      {"same ends", 1631, "5 Jan 2024", "5 Jan 2024", "Error: Dates must not be the same value"},
  };
  // Every field is set again in each pass, so nothing typed for one case carries over into the
  // next. Although the parameters let free-form event dates through, a typed criterion such as
  // "about 5 Jan 2024" is still refused.
  for (const Case& c : cases) {
    OnPage<QRadioButton>(dialog, 2, c.modifier)->click();
    first->setText(c.date1);
    OnPage<QLineEdit>(dialog, 2, 1312)->setText(c.date2);
    ui.planAnswer(IDOK);
    EXPECT_EQ(dialog.getResults(), 0) << c.what;
    EXPECT_EQ(ui.boxes().back().text, c.message) << c.what;
    EXPECT_EQ(dialog.tabs()->currentIndex(), 1) << c.what;
  }
  // The second date row shows only with the two range modifiers.
  OnPage<QRadioButton>(dialog, 2, 1632)->click();
  EXPECT_FALSE(OnPage(dialog, 2, 1312)->isVisible());
  EXPECT_FALSE(OnPage(dialog, 2, 1289)->isVisible());  // no times on the events' Date page

  // "No Date" alone finds the event without a date.
  first->clear();
  // The empty first date, refused in the first case, is accepted now. The second field still holds
  // 5 Jan 2024 from the last case, but it is hidden and must not influence the result.
  OnPage<QCheckBox>(dialog, 2, 1644)->setChecked(true);
  ASSERT_EQ(dialog.getResults(), 1);
  EXPECT_EQ(Column(dialog.results(), 0), QStringList{"Ram"});
}

TEST_F(QueryTest, MilkingQueryOffersFemalesOfMilkedSpeciesAndDeletesOnlyWhatTheFarmDeleted) {
  const RecordId cattle = AddSpecies(u"Cattle", kSpeciesMilking);
  const RecordId pigs = AddSpecies(u"Pigs", 0);
  const RecordId herd = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Herd"); });
  // Daisy alone meets all three conditions of the animals page. The bull has the other gender, the
  // sow a species without the milking option, and Bella is a cow in another category.
  const RecordId daisy = AddAnimalOf(u"Daisy", cattle, 2, herd);
  AddAnimalOf(u"Bull", cattle, 1, herd);
  AddAnimalOf(u"Sow", pigs, 2, herd);
  const RecordId barn = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Barn"); });
  AddAnimalOf(u"Bella", cattle, 2, barn);
  // Each quantity carries its unit, so the stored numbers do not compare as amounts: 12802 is the
  // smaller number but the larger amount of milk.
  for (int32_t quantity : {12802, 300004}) {
    Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
      m.AFID_ANI = daisy;
      m.QUANTITY = quantity;
      m.HOW = 1;
      CopyToField(m.DATE, u"a20240105");
    });
  }
  params_->QueryType = kQueryMilking;
  params_->JoinId = kJoinMilkingAnimal;
  // Makes the animals page start on this category, which is why Bella is missing from the list at
  // first.
  params_->CategoryKey = herd;
  // The animals criterion is the one left on, so the checks made on its page decide what the query
  // returns.
  params_->SkipDate = params_->SkipLocations = params_->SkipQuantity = params_->SkipHow = 1;
  QueryDlg& dialog = Open();
  auto* animals = OnPage<RecordListView>(dialog, 1, 1248);
  ASSERT_NE(animals, nullptr);
  EXPECT_EQ(Column(animals, 0), QStringList{"Daisy"});
  animals->records()->setChecked(0, true);
  // Another category chosen as the keyboard would: the animals are read again and the
  // checks of those still listed stay.
  SelectListRow(OnPage<RecordListView>(dialog, 1, 1247), 0);  // "<< All >>"
  EXPECT_EQ(Column(animals, 0), (QStringList{"Bella", "Daisy"}));
  // Daisy was checked in row 0 and now stands in row 1. The check has to follow the animal and not
  // the row number, or Bella would have taken it over.
  EXPECT_FALSE(animals->records()->isChecked(0));
  EXPECT_TRUE(animals->records()->isChecked(1));
  ASSERT_EQ(dialog.getResults(), 1);
  RecordListView* results = dialog.results();
  ASSERT_EQ(results->records()->count(), 2);
  // Same animal and day: the quantity in litres decides, so 3 l comes before 1 gallon (3785 ml).
  EXPECT_EQ(results->records()->recordAt<QueryResultRow>(0)->quantity, 300004u);
  // The rows keep each distinct text once: the cow's name and the day are one text.
  const QueryResultRow* first = results->records()->recordAt<QueryResultRow>(0);
  const QueryResultRow* second = results->records()->recordAt<QueryResultRow>(1);
  EXPECT_EQ(first->text(QueryText::AnimalName), "Daisy");
  // Compares the addresses of the characters, not the characters. Two equal texts held apart would
  // fail, so this passes when both rows share one string.
  for (QueryText field : {QueryText::AnimalName, QueryText::Date, QueryText::SpeciesName})
    EXPECT_EQ(first->text(field).constData(), second->text(field).constData());
  EXPECT_EQ(Column(results, 6), (QStringList{"Hand", "Hand"}));
  SaveScreenshot(dialog, "query-milking-results");
  // Turns each page's criterion on for its picture. No query is run here, so the two result rows
  // remain for the deletes that follow.
  for (int page = 0; page < dialog.tabs()->count(); ++page) {
    ShowPage(page);
    SwitchCriterion(false);
    SaveScreenshot(dialog, ("query-milking-page" + std::to_string(page + 1)).c_str());
  }

  // A refused delete keeps the row and says why; a delete that went through removes it.
  SelectListRow(results, 0);
  // The trigger makes the database itself refuse the delete. Two answers are planned after it, one
  // for the question whether to delete and one for the error message.
  Exec("CREATE TRIGGER refuse BEFORE DELETE ON dbMilking BEGIN SELECT RAISE(ABORT, 'no'); END;");
  ui.planAnswer(IDYES);
  ui.planAnswer(IDOK);
  dialog.deleteSelected();
  EXPECT_TRUE(ui.boxes().back().text.startsWith(QStringLiteral("Database error: "))) << ui.boxes().back().text.toStdString();
  EXPECT_EQ(results->records()->count(), 2);
  // List and table have to agree after the refusal. Checking one alone would miss a row taken from
  // the list but still stored.
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbMilking"), "2");
  Exec("DROP TRIGGER refuse;");
  SelectListRow(results, 0);
  // A single answer this time, since a delete that succeeds asks its question and shows no error.
  ui.planAnswer(IDYES);
  dialog.deleteSelected();
  EXPECT_EQ(results->records()->count(), 1);
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbMilking"), "1");
}

// The milking query's rows come in the order the list's comparator gives them taken in
// the order they were read: cow, species and breed by the collation (equal names under
// other keys, a breed the farm lacks), then day, time and litres, whatever the units.
TEST_F(QueryTest, MilkingResultsComeInTheComparatorsOrder) {
  const RecordId species[] = {AddSpecies(u"Cattle", kSpeciesMilking), AddSpecies(u"  cattle", kSpeciesMilking),
                              AddSpecies(u"Goats", kSpeciesMilking)};
  const auto addBreed = [&](const char16_t* name, RecordId specie) {
    return Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
      CopyToField(b.NAME, name);
      b.AFID_SPE = specie;
    });
  };
  // Breeds go from none and one that does not exist to two that differ in case and a trailing
  // blank. They are dealt out apart from the species, so both kinds of gap occur among the cows.
  const RecordId breeds[] = {0, addBreed(u"Jersey", species[0]), addBreed(u"jersey ", species[1]),
                             addBreed(u"\u00C9tive", species[2]), 999};
  std::vector<RecordId> cows;
  for (int i = 0; i < 40; ++i) {
    // Every fourth cow is called "Daisy", and the next one "daisy" with a number below 7, so cows
    // 1 and 29 are both "daisy 1". These equal names push the decision on to species, breed, day
    // and time.
    const QString name = i % 4 == 0 ? u"Daisy"_s : i % 4 == 1 ? u"daisy %1"_s.arg(i % 7) : u"Cow %1"_s.arg(i);
    cows.push_back(Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, reinterpret_cast<const char16_t*>(name.utf16()));
      a.AFID_SPE = species[i % std::size(species)];
      a.AFID_BRE = breeds[i % std::size(breeds)];
      a.GENDER = 2;
      a.FLAGS = 0x2;
    }));
  }
  const char16_t* const dates[] = {u"a20240105", u"a20240104", u"c20240105", u"A"};
  const int32_t times[] = {0, 600001, 1700001, 1200002};
  const int32_t quantities[] = {12802, 300004, 10004, 30004};
  for (int i = 0; i < 120; ++i) {
    Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
      // 7 shares no factor with 40, so the 120 milkings give each cow three. Cow 0 gets those of i
      // = 0, 40 and 80, all with the first date but with the times at index 0, 1 and 2.
      m.AFID_ANI = cows[size_t(i * 7) % cows.size()];
      CopyToField(m.DATE, dates[i % std::size(dates)]);
      m.TIME = times[i / 3 % std::size(times)];
      m.QUANTITY = quantities[i / 2 % std::size(quantities)];
      m.HOW = 1;
    });
  }
  std::vector<RecordId> read;
  // Reads the milkings without the dialog and without criteria, to have the order in which equal
  // rows must stay.
  ASSERT_TRUE(ReadMilkingQueryRows(db_, QueryCriteria{}, [&](const MilkingAnimalJoinRecord& row) {
    read.push_back(row.milking.AFID_MLK);
  }));
  ASSERT_EQ(read.size(), 120u);
  params_->QueryType = kQueryMilking;
  params_->JoinId = kJoinMilkingAnimal;
  // With all criteria off the dialog must list the same 120 rows as the direct read, and a
  // difference can then be one of order.
  params_->SkipAnimals = params_->SkipDate = params_->SkipLocations = params_->SkipQuantity = params_->SkipHow = 1;
  QueryDlg& dialog = Open();
  for (const char* locale : {"", "de_DE"}) {
    SCOPED_TRACE(locale);
    std::optional<ScopedRegionLanguage> language;
    if (*locale) language.emplace(locale);
    ASSERT_EQ(dialog.getResults(), 1);
    const ListedRows listed = Listed(dialog.results());
    // Makes sure that each milking is listed once before the comparator looks the rows up by key.
    ASSERT_EQ(listed.keys.size(), read.size());
    ASSERT_EQ(listed.byKey.size(), read.size());
    EXPECT_EQ(listed.keys, InComparatorsOrder(read, listed));
  }
}

TEST_F(QueryTest, MilkingQueryWithoutMilkedSpeciesClosesAtOnce) {
  params_->QueryType = kQueryMilking;
  // The question comes up while the dialog opens, so the answer has to be waiting before Open. No
  // species is added, which leaves none with the milking option.
  ui.planAnswer(IDNO);
  QueryDlg& dialog = Open();
  EXPECT_TRUE(dialog.closingAtOnce());
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_TRUE(ui.boxes().back().text.contains("'Milking' option"));
}

TEST_F(QueryTest, EggsPromptChoosesFlockRemembersItAndCancelOpensNothing) {
  AddSpecies(u"Hens", kSpeciesEggs);
  // Starts from -1, so that value means nothing was stored. It can be told from 0, the value
  // stored for the flock choice.
  const auto lastEggQuery = [] {
    int32_t value = -1;
    ReadRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, u"LastEggQuery");
    return value;
  };
  // Cancel: no query dialog, nothing stored.
  ui.planDialog([](QDialog& prompt) { prompt.reject(); });
  // One script is planned, for the prompt. Since the prompt is rejected, no query dialog should
  // follow and nothing should be remembered.
  ShowEggsQuery(nullptr, db_, 0);
  EXPECT_EQ(lastEggQuery(), -1);

  // Filled inside the script and checked after ShowEggsQuery returns, when the dialog is no longer
  // at hand.
  QString title;
  int pages = 0;
  bool speciesOn = false;
  ui.planDialog([](QDialog& prompt) {
    ExpectDialogWindowButtons(prompt);
    SaveScreenshot(prompt, "query-eggs-prompt");
    Press(prompt, EggsQueryPromptDlg::kByFlock);
    prompt.accept();
  });
  // The scripts are used in the order they were planned: the first meets the prompt, this one the
  // query dialog that follows it. The cast to QueryDlg relies on that order.
  ui.planDialog([&](QDialog& query) {
    auto& dialog = static_cast<QueryDlg&>(query);
    title = dialog.windowTitle();
    pages = dialog.tabs()->count();
    // Read before the pages are turned, because the box tells about the page in front. Unticked
    // means that the first page's criterion is filtering.
    speciesOn = !Control<QCheckBox>(dialog, QueryDlg::kDoNotFilter)->isChecked();
    for (int page = 0; page < pages; ++page) {
      dialog.tabs()->setCurrentIndex(page);
      Settle();
      SaveScreenshot(dialog, ("query-eggs-page" + std::to_string(page + 1)).c_str());
    }
    // Closes the modal dialog so that ShowEggsQuery can return.
    dialog.reject();
  });
  ShowEggsQuery(nullptr, db_, 0);
  EXPECT_EQ(lastEggQuery(), 0);
  EXPECT_TRUE(title.endsWith("(Eggs - by Flock)")) << title.toStdString();
  EXPECT_EQ(pages, 6);
  EXPECT_TRUE(speciesOn);
}

TEST_F(QueryTest, FinancialResultsShowAmountsAndAnEditRefreshesTheRow) {
  const RecordId ewe = AddAnimal(u"Ewe");
  const RecordId dollar = Add<CurrencyRecord>(kTableCurrency, [](CurrencyRecord& c) {
    CopyToField(c.CODE, u"USD");
    CopyToField(c.SYMBOL, u"$");
  });
  const RecordId cash = Add<FinAccountRecord>(kTableFinAccounts, [](FinAccountRecord& a) { CopyToField(a.NAME, u"Cash"); });
  const RecordId feed = Add<FinCategoryRecord>(kTableFinCategories, [](FinCategoryRecord& c) { CopyToField(c.NAME, u"Feed"); });
  // Owner and target go together: 0 and 0 make a record of no animal, an animal's key and 1 one
  // that belongs to it.
  const auto add = [&](RecordId owner, int16_t target, int32_t amount, const char16_t* memo) {
    return Add<FinTransactionRecord>(kTableFinancial, [&](FinTransactionRecord& f) {
      f.AFID_FNA = cash;
      f.AFID_FNC = feed;
      CopyToField(f.PAYEE, u"Co-op");
      f.AFID_XXX = owner;
      f.TARGET = target;
      f.AMOUNT = amount;
      f.AFID_CUR = dollar;
      f.TYPE = 1;
      CopyToField(f.DATE, u"a20240105");
      CopyToField(f.MEMO, memo);
    });
  };
  add(0, 0, 0, u"nothing paid");
  // The amount is a whole number of hundredths, so -1234 has to show as "$-12.34", with the sign
  // after the currency symbol.
  add(ewe, 1, -1234, u"refund");
  params_->QueryType = kQueryFinancial;
  // All criteria are off, so both transactions are listed and the test is left with how the rows
  // look.
  params_->SkipAnimals = params_->SkipAccount = params_->SkipCategory = params_->SkipDate = params_->SkipText = 1;
  params_->DateNoTime = params_->DateAllowNoDate = 1;
  params_->TextTitleId = 11525;
  CopyToField(params_->TextTitle, u"Memo");
  QueryDlg& dialog = Open();
  ASSERT_EQ(dialog.getResults(), 1);
  RecordListView* results = dialog.results();
  // A record of no animal sorts first; a zero amount shows nothing.
  EXPECT_EQ(Column(results, 0), (QStringList{"n/a", "Ewe"}));
  EXPECT_EQ(Column(results, 7), (QStringList{"", "$-12.34"}));
  // Its export writes the amounts as a spreadsheet's numbers, the payees and memos as texts.
  const ExportTable exported = ExportTableFromList(*results);
  // Column 7 holds the amounts, and no other column may be marked as one.
  for (size_t c = 0; c < exported.columns.size(); ++c) EXPECT_EQ(exported.columns[c].amounts, c == 7) << c;
  SaveScreenshot(dialog, "query-financial-results");

  // Row 0 is the record of no animal with the amount 0, which is how the statement at the end
  // finds it again in the table.
  SelectListRow(results, 0);
  ui.planDialog([](QDialog& editor) {
    Control<QLineEdit>(editor, FinancialDlg::kPayee)->setText(u"Market"_s);
    editor.accept();
  });
  dialog.editSelected(true);
  // Read from the list without a new query, so the edit itself must have refreshed the row.
  EXPECT_EQ(Column(results, 8)[0], "Market");
  EXPECT_EQ(StoredOne("SELECT PAYEE FROM dbFinancial WHERE AMOUNT = 0").trimmed(), "Market");
}

namespace {

// The editor on the General page of the event link the query listed.
template <class W = QWidget>
W* EventGeneral(EditEventDlg& editor, int id) {
  return DialogLayout::Of(editor.page(kEventGeneralPage))->control<W>(id);
}

// Does for the production editor what EventGeneral does for the event editor, with the page asked
// for without a number.
template <class W = QWidget>
W* EggGeneral(ProductionEditDlg& editor, int id) {
  return DialogLayout::Of(editor.page())->control<W>(id);
}

}  // namespace

TEST_F(QueryTest, EventsResultEditsAPrivateCopyAndDeletesOnlyWhatTheFarmDeleted) {
  const RecordId ewe = AddAnimal(u"Ewe");
  const RecordId pen = AddLocation(u"Pen");
  const RecordId dipping = AddEventType(u"Dipping", 7, 0, pen);
  const RecordId dipped = AddEvent(dipping, [&](EventRecord& e) {
    CopyToField(e.DATE, u"a20240105");
    CopyToField(e.COMMENT, u"Blue tag");
    e.AFID_LOC = pen;
  });
  Link(dipped, ewe);
  PrepareEventsQuery();
  // Turns the event types criterion off before the dialog opens, so no click in the dialog is
  // needed.
  params_->SkipEventTypes = 1;
  QueryDlg& dialog = Open();
  ASSERT_EQ(dialog.getResults(), 1);
  RecordListView* results = dialog.results();
  ASSERT_EQ(results->records()->count(), 1);
  // Runs one whole edit: selects the row, plans what happens in the editor, then opens it. The
  // last button pressed is the single difference between saving and cancelling, so both paths type
  // the same text.
  const auto editComment = [&](const QString& comment, bool save) {
    SelectListRow(results, 0);
    ui.planDialog([comment, save](QDialog& d) {
      auto& editor = static_cast<EditEventDlg&>(d);
      Settle();
      EventGeneral<QLineEdit>(editor, EventGeneralPage::kComment)->setText(comment);
      Press(editor, save ? EditEventDlg::kOk : EditEventDlg::kCancel);
    });
    dialog.editSelected(true);
  };

  // Cancel: what was typed reaches neither the row nor the farm.
  editComment(u"Red tag"_s, false);
  // Both the row and the table are checked, since an editor working on the row's own record could
  // change the list even when nothing is saved.
  EXPECT_EQ(Column(results, 6), QStringList{"Blue tag"});
  EXPECT_EQ(StoredOne("SELECT COMMENT FROM dbEvent").trimmed(), "Blue tag");
  // OK: the saved event is read again and the row shows it.
  editComment(u"Red tag"_s, true);
  EXPECT_EQ(StoredOne("SELECT COMMENT FROM dbEvent").trimmed(), "Red tag");
  EXPECT_EQ(Column(results, 6), QStringList{"Red tag"});
  // The animal and the event type come from joined tables. They must still be there after the row
  // has been read again.
  EXPECT_EQ(Column(results, 0), QStringList{"Ewe"});
  EXPECT_EQ(Column(results, 2), QStringList{"Dipping"});

  // A refused delete keeps the row; a delete that went through removes it.
  Exec("CREATE TRIGGER refuse BEFORE DELETE ON dbEventXref BEGIN SELECT RAISE(ABORT, 'no'); END;");
  SelectListRow(results, 0);
  // The first answer confirms the delete, the second closes the error message raised by the
  // trigger.
  ui.planAnswer(IDYES);
  ui.planAnswer(IDOK);
  dialog.deleteSelected();
  EXPECT_TRUE(ui.boxes().back().text.startsWith(QStringLiteral("Database error: "))) << ui.boxes().back().text.toStdString();
  EXPECT_EQ(results->records()->count(), 1);
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbEventXref"), "1");
  Exec("DROP TRIGGER refuse;");
  SelectListRow(results, 0);
  ui.planAnswer(IDYES);
  dialog.deleteSelected();
  EXPECT_EQ(results->records()->count(), 0);
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbEventXref"), "0");
}

// Get Results again lists the farm as it is now and nothing of the run before; the rows
// it lists are whole however the runs before them went: sorted by a header click, edited
// (the link they stand for found again) and exported as the list shows them.
TEST_F(QueryTest, GetResultsAgainListsOnlyTheFarmAsItIsNowAndItsRowsSortEditAndExport) {
  const RecordId ewe = AddAnimal(u"Ewe");
  const RecordId ram = AddAnimal(u"Ram");
  const RecordId pen = AddLocation(u"Pen");
  const RecordId shearing = Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) {
    CopyToField(t.NAME, u"Shearing");
    CopyToField(t.PARTY2, u"Shearer");
    t.TYPE = 7;
    t.AFID_LOC = pen;
  });
  // Every event here has the same type and location, so rows differ by animal, date and comment.
  const auto add = [&](const char16_t* date, const char16_t* comment) {
    return AddEvent(shearing, [&](EventRecord& e) {
      CopyToField(e.DATE, date);
      CopyToField(e.COMMENT, comment);
      e.AFID_LOC = pen;
    });
  };
  const RecordId first = add(u"a20240105", u"b first");
  Link(first, ewe);
  // Link returns the key of the link it wrote, which the DELETE between the runs needs.
  const RecordId gone = Link(add(u"a20240106", u"a gone"), ram);
  Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
    x.AFID_XXX = first;
    x.TARGET = 2;
    // The contact is added while the link's fields are being filled, so its key is there when the
    // link needs it.
    x.AFID_CON = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Bob"); });
  });
  PrepareEventsQuery();
  QueryDlg& dialog = Open();
  SwitchCriterion(true);  // every event type
  RecordListView* results = dialog.results();
  ASSERT_EQ(dialog.getResults(), 1);
  // The comments are lettered against the default order, by animal and date, so a later sort by
  // comment has to move rows.
  EXPECT_EQ(Column(results, 6), (QStringList{"b first", "a gone"}));

  // The farm changes between the runs: one link goes, two events come.
  Exec(("DELETE FROM dbEventXref WHERE AFID_EVX = " + std::to_string(gone) + ";").c_str());
  const RecordId later = add(u"a20240107", u"c later");
  Link(later, ram);
  Link(add(u"a20240101", u"d earlier"), ewe);
  // The first pass must drop the deleted link and show the two new ones. The second runs with
  // nothing changed and must give the same three rows, neither doubled nor mixed with those
  // before.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(dialog.getResults(), 1);
    EXPECT_EQ(Column(results, 0), (QStringList{"Ewe", "Ewe", "Ram"}));
    EXPECT_EQ(Column(results, 6), (QStringList{"d earlier", "b first", "c later"}));
    EXPECT_EQ(Column(results, 8), (QStringList{"", "[Shearer] Bob", ""}));
  }

  // A header click orders by the column's texts, the next one turns the order round.
  const auto clickHeader = [&](int column) {
    QHeaderView* header = results->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    Settle();
  };
  // The letters at the front of the comments decide: b, c, d after the first click and d, c, b
  // after the second.
  clickHeader(6);
  EXPECT_EQ(Column(results, 6), (QStringList{"b first", "c later", "d earlier"}));
  clickHeader(6);
  EXPECT_EQ(Column(results, 6), (QStringList{"d earlier", "c later", "b first"}));

  // A row edits the event it stands for, and shows what was saved.
  SelectListRow(results, 2);
  ui.planDialog([](QDialog& d) {
    auto& editor = static_cast<EditEventDlg&>(d);
    Settle();
    EventGeneral<QLineEdit>(editor, EventGeneralPage::kComment)->setText(u"b edited"_s);
    Press(editor, EditEventDlg::kOk);
  });
  dialog.editSelected(true);
  EXPECT_EQ(StoredOne(u"SELECT COMMENT FROM dbEvent WHERE AFID_EVT = %1"_s.arg(first)).trimmed(), "b edited");
  // The neighbouring event must keep its comment, which proves that the edit reached the right
  // record.
  EXPECT_EQ(StoredOne(u"SELECT COMMENT FROM dbEvent WHERE AFID_EVT = %1"_s.arg(later)).trimmed(), "c later");
  // The edited row keeps its place, and the animal and contact checked next still belong to it.
  EXPECT_EQ(Column(results, 6), (QStringList{"d earlier", "c later", "b edited"}));
  EXPECT_EQ(Column(results, 0), (QStringList{"Ewe", "Ram", "Ewe"}));
  EXPECT_EQ(Column(results, 8), (QStringList{"", "", "[Shearer] Bob"}));

  // Every export type writes what the list shows, row by row in its order.
  const ExportTable shown = ExportTableFromList(*results);
  ASSERT_EQ(shown.rows.size(), 3u);
  EXPECT_EQ(shown.rows[2][6], "b edited");
  EXPECT_EQ(shown.rows[2][8], "[Shearer] Bob");
  // Writes each file type twice, from a table gathered beforehand and from one that streams its
  // rows, and expects the same bytes. Title and time are fixed texts, so they cannot make the two
  // differ.
  for (const ExportFileTypeInfo& info : ExportFileTypes()) {
    SCOPED_TRACE(int(info.type));
    QBuffer gathered, streamed;
    gathered.open(QIODevice::WriteOnly);
    streamed.open(QIODevice::WriteOnly);
    WriteListExport(gathered, info.type, shown, u"Query"_s, u"now"_s);
    WriteListExport(streamed, info.type, ExportTableFromList(*results, ExportRows::Streamed), u"Query"_s, u"now"_s);
    EXPECT_EQ(streamed.data(), gathered.data());
  }
}

TEST_F(QueryTest, EggResultEditsAPrivateCopyAndDeletesOnlyWhatTheFarmDeleted) {
  const RecordId hens = AddSpecies(u"Hens", kSpeciesEggs);
  const RecordId coop = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Coop"); });
  const RecordId henny = AddAnimalOf(u"Henny", hens, 2, coop);
  ASSERT_EQ(WriteOptionNumber(db_, kOptionEggScheme, 3), 1);  // the egg editor asks for its options first
  Add<EggRecord>(kTableEggs, [&](EggRecord& e) {
    e.AFID_ANI = henny;
    e.AFID_SPE = hens;
    CopyToField(e.DATE, u"a20240105");
    e.QUANTITY = 2;
    // Hundredths of the unit times 100, plus the unit's own code in the last two digits: 200 * 100
    // is 2.00, and the code makes it ounces.
    e.WEIGHT = 200 * 100 + kDecimalOunces;  // 2.00 oz
    CopyToField(e.COLOR, u"Brown");
  });
  params_->QueryType = kQueryEggsByBird;
  params_->JoinId = kJoinEggAnimal;
  // Every criterion is off, so the single egg record is listed whatever its values.
  params_->SkipAnimals = 1;
  params_->SkipDate = params_->SkipLocations = params_->SkipQuantity = params_->SkipSize = params_->SkipWeight = 1;
  QueryDlg& dialog = Open();
  ASSERT_EQ(dialog.getResults(), 1);
  RecordListView* results = dialog.results();
  ASSERT_EQ(results->records()->count(), 1);
  EXPECT_EQ(Column(results, 0), QStringList{"Henny"});
  EXPECT_EQ(Column(results, 1), QStringList{"Hens"});
  EXPECT_EQ(Column(results, 6), QStringList{"2.00 Ounces"}) << "the weight reads as in the details pane";
  // Types a count and a color into the editor and then saves or cancels. The inner script holds
  // its own copies of the arguments.
  const auto edit = [&](const QString& count, const QString& color, bool save) {
    SelectListRow(results, 0);
    ui.planDialog([=](QDialog& d) {
      auto& editor = static_cast<ProductionEditDlg&>(d);
      Settle();
      EggGeneral<QLineEdit>(editor, EggGeneralPage::kQuantity)->setText(count);
      EggGeneral<QLineEdit>(editor, EggGeneralPage::kColor)->setText(color);
      Press(editor, save ? ProductionEditDlg::kOk : ProductionEditDlg::kCancel);
    });
    dialog.editSelected(true);
  };

  edit(u"9"_s, u"White"_s, false);
  EXPECT_EQ(Column(results, 4), QStringList{"2"});
  EXPECT_EQ(Column(results, 7), QStringList{"Brown"});
  // Joins the two edited fields into one text, so a single comparison shows that neither of them
  // was changed.
  EXPECT_EQ(StoredOne("SELECT QUANTITY || TRIM(COLOR) FROM dbEggs"), "2Brown");
  edit(u"6"_s, u"White"_s, true);
  EXPECT_EQ(StoredOne("SELECT QUANTITY || TRIM(COLOR) FROM dbEggs"), "6White");
  EXPECT_EQ(Column(results, 4), QStringList{"6"});
  EXPECT_EQ(Column(results, 7), QStringList{"White"});
  // Bird and species were not edited and have to survive the refresh of the row.
  EXPECT_EQ(Column(results, 0), QStringList{"Henny"});
  EXPECT_EQ(Column(results, 1), QStringList{"Hens"});

  Exec("CREATE TRIGGER refuse BEFORE DELETE ON dbEggs BEGIN SELECT RAISE(ABORT, 'no'); END;");
  SelectListRow(results, 0);
  ui.planAnswer(IDYES);
  ui.planAnswer(IDOK);
  dialog.deleteSelected();
  EXPECT_TRUE(ui.boxes().back().text.startsWith(QStringLiteral("Database error: "))) << ui.boxes().back().text.toStdString();
  EXPECT_EQ(results->records()->count(), 1);
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbEggs"), "1");
  Exec("DROP TRIGGER refuse;");
  SelectListRow(results, 0);
  // Answering No needs no second answer, since nothing is tried and no error follows.
  ui.planAnswer(IDNO);
  dialog.deleteSelected();
  EXPECT_EQ(results->records()->count(), 1) << "No keeps it";
  SelectListRow(results, 0);
  ui.planAnswer(IDYES);
  dialog.deleteSelected();
  EXPECT_EQ(results->records()->count(), 0);
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbEggs"), "0");
}

// A unit switch converts both amounts of the panel, the second one too while the
// modifier keeps it hidden.
TEST_F(QueryTest, UnitSwitchConvertsBothAmountsEvenTheHiddenOne) {
  AddSpecies(u"Cattle", kSpeciesMilking);
  AddSpecies(u"Hens", kSpeciesEggs);
  // The texts of the two fields of one amount. The fraction field does not always hold decimals:
  // for pounds it holds the ounces.
  struct Pair {
    const char16_t* whole;
    const char16_t* fraction;
  };
  struct Case {
    uint16_t queryType;
    int32_t startUnit;
    int toRadio;
    Pair first, second;
    Pair firstAfter, secondAfter;
  };
  using Milk = QueryMilkQuantityPanel;
  using Weight = QueryWeightPanel;
  // Traced: 2.00 oz times 28.35 is 56.70 g and 1.50 oz is 42.52 g. One gallon is 3.785 l, shown as
  // 3.79, and 3.79 l goes back to 1.0 gallon. One kilogram is 2.205 lb, that is 2 lb and 3 oz, and
  // two are 4 lb and 7 oz after rounding.
  const Case cases[] = {
      {kQueryEggsByFlock, kDecimalOunces, Weight::kGrams, {u"2", u"00"}, {u"1", u"50"}, {u"56", u"70"}, {u"42", u"52"}},
      {kQueryEggsByFlock, kDecimalGrams, Weight::kOunces, {u"56", u"70"}, {u"100", u"00"}, {u"2", u"00"}, {u"3", u"53"}},
      {kQueryMilking, kUnitLiters, kRadioMilkGallons, {u"3", u"79"}, {u"7", u"57"}, {u"1", u"0"}, {u"2", u"0"}},
      {kQueryMilking, kUnitGallons, kRadioMilkLiters, {u"1", u"0"}, {u"2", u"0"}, {u"3", u"79"}, {u"7", u"57"}},
      {kQueryMilking, kUnitGallons, kRadioMilkQuarts, {u"1", u"0"}, {u"2", u"0"}, {u"4", u"0"}, {u"8", u"0"}},
      {kQueryMilking, kUnitKilograms, kRadioMilkPoundsOunces, {u"1", u"000"}, {u"2", u"000"}, {u"2", u"3"}, {u"4", u"7"}},
  };
  for (const Case& c : cases) {
    // Fresh parameters for each case, so the unit and the query type of the case before have no
    // influence.
    params_ = std::make_unique<QueryParams>();
    params_->Db = db_;
    params_->QueryType = c.queryType;
    const bool milk = c.queryType == kQueryMilking;
    params_->JoinId = milk ? kJoinMilkingAnimal : kJoinEggAnimal;
    params_->UnitChoice = c.startUnit;
    QueryDlg& dialog = Open();
    // The page number as OnPage counts it, which is why ShowPage gets one less.
    const int page = milk ? 4 : 6;
    ShowPage(page - 1);
    // Turns the amount criterion on, so its fields can be worked as a user would.
    SwitchCriterion(false);
    const auto line = [&](int id) { return OnPage<QLineEdit>(dialog, page, id); };
    // The ids come from two different enums, so both are turned into int to fit one conditional
    // expression.
    const int whole1 = milk ? int(Milk::kWhole1) : int(Weight::kWhole1);
    const int fraction1 = milk ? int(Milk::kFraction1) : int(Weight::kFraction1);
    const int whole2 = milk ? int(Milk::kWhole2) : int(Weight::kWhole2);
    const int fraction2 = milk ? int(Milk::kFraction2) : int(Weight::kFraction2);
    // "Between" comes first to bring up the second amount, which is then filled in. "Equal" hides
    // it again before the unit is switched, and its text must be converted all the same.
    OnPage<QRadioButton>(dialog, page, milk ? int(kQuantityBetween) : int(Weight::kBetween))->click();
    line(whole1)->setText(QString::fromUtf16(c.first.whole));
    line(fraction1)->setText(QString::fromUtf16(c.first.fraction));
    line(whole2)->setText(QString::fromUtf16(c.second.whole));
    line(fraction2)->setText(QString::fromUtf16(c.second.fraction));
    OnPage<QRadioButton>(dialog, page, milk ? int(kQuantityEqual) : int(Weight::kEqual))->click();
    Settle();
    // Without this the case could pass with the second amount still visible, which is not what it
    // sets out to test.
    ASSERT_FALSE(line(whole2)->isVisible());
    OnPage<QRadioButton>(dialog, page, c.toRadio)->click();
    Settle();
    const std::string label = std::to_string(c.queryType) + " " + std::to_string(c.startUnit) + " to " +
                              std::to_string(c.toRadio);
    EXPECT_EQ(line(whole1)->text(), QString::fromUtf16(c.firstAfter.whole)) << label;
    EXPECT_EQ(line(fraction1)->text(), QString::fromUtf16(c.firstAfter.fraction)) << label;
    EXPECT_EQ(line(whole2)->text(), QString::fromUtf16(c.secondAfter.whole)) << label;
    EXPECT_EQ(line(fraction2)->text(), QString::fromUtf16(c.secondAfter.fraction)) << label;
  }
}

TEST_F(QueryTest, RightToLeftBothAmountsStillReadLeftToRight) {
  AddSpecies(u"Cattle", kSpeciesMilking);
  AddSpecies(u"Hens", kSpeciesEggs);
  // Stands before the loop so that each dialog is created while the application runs right to
  // left.
  const RightToLeftApplication rightToLeft;
  using Milk = QueryMilkQuantityPanel;
  using Weight = QueryWeightPanel;
  const struct {
    uint16_t queryType;
    int page;
    int32_t unit;
    int between;
    int pairs[2][3];  // whole, separator, fraction of each end
  } cases[] = {
      {kQueryMilking, 4, kUnitLiters, kQuantityBetween,
       {{Milk::kWhole1, Milk::kSeparator1, Milk::kFraction1}, {Milk::kWhole2, Milk::kSeparator2, Milk::kFraction2}}},
      {kQueryEggsByFlock, 6, kDecimalGrams, Weight::kBetween,
       {{Weight::kWhole1, Weight::kSeparator1, Weight::kFraction1},
        {Weight::kWhole2, Weight::kSeparator2, Weight::kFraction2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queryType);
    params_ = std::make_unique<QueryParams>();
    params_->Db = db_;
    params_->QueryType = c.queryType;
    params_->JoinId = c.queryType == kQueryMilking ? kJoinMilkingAnimal : kJoinEggAnimal;
    params_->UnitChoice = c.unit;
    QueryDlg& dialog = Open();
    // Stops the test if the dialog did not take over the direction, since the checks below would
    // then prove nothing.
    ASSERT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
    ShowPage(c.page - 1);
    SwitchCriterion(false);
    // Choosing "between" shows the second amount, so both pairs have a place on the screen to
    // compare.
    OnPage<QRadioButton>(dialog, c.page, c.between)->click();
    Settle();
    for (const auto& pair : c.pairs) {
      // Collected as whole, separator and fraction, the order in which the number should be read.
      std::vector<QWidget*> parts;
      for (int id : pair) parts.push_back(OnPage(dialog, c.page, id));
      OnPage<QLineEdit>(dialog, c.page, pair[0])->setText(QStringLiteral("12"));
      OnPage<QLineEdit>(dialog, c.page, pair[2])->setText(QStringLiteral("50"));
      // Global positions put both fields on one scale whatever their parents are. The whole part
      // must lie to the left although the dialog around it is mirrored.
      EXPECT_LT(parts.front()->mapToGlobal(QPoint(0, 0)).x(), parts.back()->mapToGlobal(QPoint(0, 0)).x());
      // Reads the three parts by their place on the screen; swapped fields would give "50.12".
      EXPECT_EQ(TextReadLeftToRight(parts), "12.50");
    }
  }
}
