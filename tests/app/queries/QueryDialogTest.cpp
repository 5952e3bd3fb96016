#include "app/events/EventsFixture.h"

#include "queries/ACFMQuery.h"
#include "queries/ACFMQueryLaunchers.h"
#include "queries/QueryListPanels.h"
#include "queries/QueryResults.h"

#include "finance/ACFMFinancial.h"

#include "core/PromptSettings.h"
#include "core/SettingsStore.h"
#include "db/SpeciesRules.h"
#include "ui/ListView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList Column(RecordListView* list, int column) {
  QStringList texts;
  for (int row = 0; row < list->records()->count(); ++row) texts << list->records()->cellText(row, column);
  return texts;
}

template <class W = QWidget>
W* OnPage(QueryDlg& dialog, int page, int id) {
  return DialogLayout::Of(dialog.page(page))->control<W>(id);
}

class QueryTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    params_ = std::make_unique<QueryParams>();
    params_->Db = db_;
  }
  void TearDown() override {
    dialog_.reset();
    EventsTest::TearDown();
  }

  QueryDlg& Open() {
    dialog_ = std::make_unique<QueryDlg>(*params_);
    dialog_->show();
    Settle();
    return *dialog_;
  }
  // Clicks the dialog's "Do not filter" box for the page in front.
  void SwitchCriterion(bool off) {
    auto* box = Control<QCheckBox>(*dialog_, QueryDlg::kDoNotFilter);
    if (box->isChecked() != off) box->click();
    Settle();
  }
  void ShowPage(int index) {
    dialog_->tabs()->setCurrentIndex(index);
    Settle();
  }
  RecordId AddSpecies(const char16_t* name, int32_t options) {
    return Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
      SetText(s.NAME, name);
      s.OPTIONS = options;
    });
  }
  RecordId AddAnimalOf(const char16_t* name, RecordId species, int16_t gender, RecordId category) {
    const RecordId animal = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      SetText(a.NAME, name);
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
  const RecordId ram = AddAnimal(u"Ram");
  const RecordId shearing = Add<EventTypeRecord>(kTableEventTypes, [](EventTypeRecord& t) {
    SetText(t.NAME, u"Shearing");
    SetText(t.PARTY2, u"Shearer");
    t.TYPE = 7;
  });
  const RecordId dipping = AddEventType(u"Dipping", 7);
  const RecordId shorn = AddEvent(shearing, [](EventRecord& e) {
    SetText(e.DATE, u"a20240105");
    SetText(e.COMMENT, u"Blue tag");
  });
  Link(shorn, ewe);
  Link(shorn, ram);
  const RecordId dipped = AddEvent(dipping, u"a20230301");
  Link(dipped, ewe);
  const RecordId bob = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { SetText(c.NAME, u"Bob"); });
  for (RecordId event : {shorn, dipped}) {
    Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
      x.AFID_XXX = event;
      x.TARGET = 2;
      x.AFID_CON = bob;
    });
  }
  params_->QueryType = kQueryEvents;
  params_->JoinId = kJoinEventXrefEvent;
  params_->SkipDate = params_->SkipEndDate = params_->SkipModified = params_->SkipLocations = params_->SkipText = 1;
  params_->DateNoTime = params_->DateAllowNoDate = params_->DateAllowFreeForm = 1;
  params_->EndDateNoTime = params_->EndDateAllowNoDate = params_->EndDateAllowFreeForm = 1;
  QueryDlg& dialog = Open();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.tabs()->count(), 6);
  EXPECT_EQ(Control<QCheckBox>(dialog, QueryDlg::kDoNotFilter)->text(),
            "Do not filter using above criteria (Event Types)");

  // Nothing checked: the Event Types page says so and nothing is listed.
  ShowPage(3);
  ui.planAnswer(IDOK);
  EXPECT_EQ(dialog.getResults(), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().back().title, "Event Types");
  EXPECT_EQ(ui.boxes().back().text, "One or more items must be selected from the list if 'filtering' is turned on");
  EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
  EXPECT_EQ(dialog.results()->records()->count(), 0);

  // With the criterion off every type goes to the filler; rows in the default order.
  SwitchCriterion(true);
  EXPECT_FALSE(OnPage(dialog, 1, QueryListPanel::kList)->isEnabled());
  EXPECT_FALSE(OnPage(dialog, 1, QueryListPanel::kSelectAll)->isVisible());
  ASSERT_EQ(dialog.getResults(), 1);
  RecordListView* results = dialog.results();
  EXPECT_EQ(Column(results, 0), (QStringList{"Ewe", "Ewe", "Ram"}));
  EXPECT_EQ(Column(results, 2), (QStringList{"Dipping", "Shearing", "Shearing"}));
  // Contacts only where the event type names a second party.
  EXPECT_EQ(Column(results, 8), (QStringList{"", "[Shearer] Bob", "[Shearer] Bob"}));
  EXPECT_TRUE(Control(dialog, QueryDlg::kExport)->isVisible());
  EXPECT_FALSE(Control(dialog, QueryDlg::kEmail)->isVisible());
  EXPECT_FALSE(Control(dialog, QueryDlg::kEdit)->isVisible());
  SelectListRow(results, 1);
  EXPECT_TRUE(Control(dialog, QueryDlg::kEdit)->isVisible());
  SelectListRow(results, -1);
  EXPECT_FALSE(Control(dialog, QueryDlg::kDelete)->isVisible());
  SaveScreenshot(dialog, "query-events-results");

  // A Comment criterion left without a word for "Contains (Any)" stops on its page, and
  // the earlier results are gone.
  ShowPage(4);
  SwitchCriterion(false);
  OnPage<QRadioButton>(dialog, 5, 1895)->click();
  ui.planAnswer(IDOK);
  EXPECT_EQ(dialog.getResults(), 0);
  EXPECT_EQ(ui.boxes().back().text, "Error: Missing information");
  EXPECT_EQ(ui.boxes().back().title, "Comment");
  EXPECT_EQ(dialog.tabs()->currentIndex(), 4);
  EXPECT_EQ(results->records()->count(), 0);
  EXPECT_FALSE(Control(dialog, QueryDlg::kExport)->isVisible());
  OnPage<QLineEdit>(dialog, 5, 1899)->setText(u"  BLUE "_s);
  ASSERT_EQ(dialog.getResults(), 1);
  EXPECT_EQ(Column(results, 6), (QStringList{"Blue tag", "Blue tag"}));

  for (int page = 0; page < dialog.tabs()->count(); ++page) {
    ShowPage(page);
    SaveScreenshot(dialog, ("query-events-page" + std::to_string(page + 1)).c_str());
  }
}

TEST_F(QueryTest, DatePanelRefusesIncompleteDatesAndSameEnds) {
  params_->QueryType = kQueryEvents;
  params_->SkipEventTypes = 1;
  params_->SkipEndDate = params_->SkipModified = params_->SkipLocations = params_->SkipText = 1;
  params_->DateNoTime = params_->DateAllowNoDate = params_->DateAllowFreeForm = 1;
  const RecordId type = AddEventType(u"Weighing", 7);
  Link(AddEvent(type, u"a20240105"), AddAnimal(u"Ewe"));
  Link(AddEvent(type, u""), AddAnimal(u"Ram"));
  QueryDlg& dialog = Open();
  ShowPage(1);
  auto* first = OnPage<QLineEdit>(dialog, 2, 1288);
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
  OnPage<QCheckBox>(dialog, 2, 1644)->setChecked(true);
  ASSERT_EQ(dialog.getResults(), 1);
  EXPECT_EQ(Column(dialog.results(), 0), QStringList{"Ram"});
}

TEST_F(QueryTest, MilkingQueryOffersFemalesOfMilkedSpeciesAndDeletesOnlyWhatTheFarmDeleted) {
  const RecordId cattle = AddSpecies(u"Cattle", kSpeciesMilking);
  const RecordId pigs = AddSpecies(u"Pigs", 0);
  const RecordId herd = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { SetText(c.NAME, u"Herd"); });
  const RecordId daisy = AddAnimalOf(u"Daisy", cattle, 2, herd);
  AddAnimalOf(u"Bull", cattle, 1, herd);
  AddAnimalOf(u"Sow", pigs, 2, herd);
  const RecordId barn = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { SetText(c.NAME, u"Barn"); });
  AddAnimalOf(u"Bella", cattle, 2, barn);
  for (int32_t quantity : {12802, 300004}) {
    Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
      m.AFID_ANI = daisy;
      m.QUANTITY = quantity;
      m.HOW = 1;
      SetText(m.DATE, u"a20240105");
    });
  }
  params_->QueryType = kQueryMilking;
  params_->JoinId = kJoinMilkingAnimal;
  params_->CategoryKey = herd;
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
  EXPECT_FALSE(animals->records()->isChecked(0));
  EXPECT_TRUE(animals->records()->isChecked(1));
  ASSERT_EQ(dialog.getResults(), 1);
  RecordListView* results = dialog.results();
  ASSERT_EQ(results->records()->count(), 2);
  // Same animal and day: the quantity in litres decides, so 3 l comes before 1 gallon (3785 ml).
  EXPECT_EQ(results->records()->recordAt<QueryResultRow>(0)->quantity, 300004u);
  EXPECT_EQ(Column(results, 6), (QStringList{"Hand", "Hand"}));
  SaveScreenshot(dialog, "query-milking-results");
  for (int page = 0; page < dialog.tabs()->count(); ++page) {
    ShowPage(page);
    SwitchCriterion(false);
    SaveScreenshot(dialog, ("query-milking-page" + std::to_string(page + 1)).c_str());
  }

  // A refused delete keeps the row and says why; a delete that went through removes it.
  SelectListRow(results, 0);
  Exec("CREATE TRIGGER refuse BEFORE DELETE ON dbMilking BEGIN SELECT RAISE(ABORT, 'no'); END;");
  ui.planAnswer(IDYES);
  dialog.deleteSelected();
  EXPECT_EQ(results->records()->count(), 2);
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbMilking"), "2");
  Exec("DROP TRIGGER refuse;");
  SelectListRow(results, 0);
  ui.planAnswer(IDYES);
  dialog.deleteSelected();
  EXPECT_EQ(results->records()->count(), 1);
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbMilking"), "1");
}

TEST_F(QueryTest, MilkingQueryWithoutMilkedSpeciesClosesAtOnce) {
  params_->QueryType = kQueryMilking;
  ui.planAnswer(IDNO);
  QueryDlg& dialog = Open();
  EXPECT_TRUE(dialog.closingAtOnce());
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_TRUE(ui.boxes().back().text.contains("'Milking' option"));
}

TEST_F(QueryTest, EggsPromptChoosesFlockRemembersItAndCancelOpensNothing) {
  AddSpecies(u"Hens", kSpeciesEggs);
  const auto lastEggQuery = [] {
    int32_t value = -1;
    ReadRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, u"LastEggQuery");
    return value;
  };
  // Cancel: no query dialog, nothing stored.
  ui.planDialog([](QDialog& prompt) { prompt.reject(); });
  ShowEggsQuery(nullptr, db_, 0);
  EXPECT_EQ(lastEggQuery(), -1);

  QString title;
  int pages = 0;
  bool speciesOn = false;
  ui.planDialog([](QDialog& prompt) {
    ExpectDialogWindowButtons(prompt);
    SaveScreenshot(prompt, "query-eggs-prompt");
    Press(prompt, EggsQueryPromptDlg::kByFlock);
    prompt.accept();
  });
  ui.planDialog([&](QDialog& query) {
    auto& dialog = static_cast<QueryDlg&>(query);
    title = dialog.windowTitle();
    pages = dialog.tabs()->count();
    speciesOn = !Control<QCheckBox>(dialog, QueryDlg::kDoNotFilter)->isChecked();
    for (int page = 0; page < pages; ++page) {
      dialog.tabs()->setCurrentIndex(page);
      Settle();
      SaveScreenshot(dialog, ("query-eggs-page" + std::to_string(page + 1)).c_str());
    }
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
    SetText(c.CODE, u"USD");
    SetText(c.SYMBOL, u"$");
  });
  const RecordId cash = Add<FinAccountRecord>(kTableFinAccounts, [](FinAccountRecord& a) { SetText(a.NAME, u"Cash"); });
  const RecordId feed = Add<FinCategoryRecord>(kTableFinCategories, [](FinCategoryRecord& c) { SetText(c.NAME, u"Feed"); });
  const auto add = [&](RecordId owner, int16_t target, int32_t amount, const char16_t* memo) {
    return Add<FinTransactionRecord>(kTableFinancial, [&](FinTransactionRecord& f) {
      f.AFID_FNA = cash;
      f.AFID_FNC = feed;
      SetText(f.PAYEE, u"Co-op");
      f.AFID_XXX = owner;
      f.TARGET = target;
      f.AMOUNT = amount;
      f.AFID_CUR = dollar;
      f.TYPE = 1;
      SetText(f.DATE, u"a20240105");
      SetText(f.MEMO, memo);
    });
  };
  add(0, 0, 0, u"nothing paid");
  add(ewe, 1, -1234, u"refund");
  params_->QueryType = kQueryFinancial;
  params_->SkipAnimals = params_->SkipAccount = params_->SkipCategory = params_->SkipDate = params_->SkipText = 1;
  params_->DateNoTime = params_->DateAllowNoDate = 1;
  params_->TextTitleId = 11525;
  SetText(params_->TextTitle, u"Memo");
  QueryDlg& dialog = Open();
  ASSERT_EQ(dialog.getResults(), 1);
  RecordListView* results = dialog.results();
  // A record of no animal sorts first; a zero amount shows nothing.
  EXPECT_EQ(Column(results, 0), (QStringList{"n/a", "Ewe"}));
  EXPECT_EQ(Column(results, 7), (QStringList{"", "$-12.34"}));
  SaveScreenshot(dialog, "query-financial-results");

  SelectListRow(results, 0);
  ui.planDialog([](QDialog& editor) {
    Control<QLineEdit>(editor, FinancialDlg::kPayee)->setText(u"Market"_s);
    editor.accept();
  });
  dialog.editSelected(true);
  EXPECT_EQ(Column(results, 8)[0], "Market");
  EXPECT_EQ(StoredOne("SELECT PAYEE FROM dbFinancial WHERE AMOUNT = 0").trimmed(), "Market");
}
