/*
 * Exercises batch entry of animals, from the paging and duplicate-name functions up to the whole
 * dialog run against a test database. The dialog tests fill in shared defaults and rows of names,
 * press OK, then read the tables back with SQL. The dialog edits a block of rows that the fixture
 * owns, so a test can also inspect the page and the rows left in it. Answers to message boxes must
 * be planned before the press that raises them. SQL triggers stand in for failing writes.
 */
#include "core/texts/TextUtil.h"
#include "app/events/EventsFixture.h"

#include "clipboards/AnimalsClipboardDlg.h"

#include "animals/AnimalChoosers.h"
#include "core/prompts/PromptSettings.h"
#include "core/dates/StoredDate.h"
#include "core/settings/SettingsStore.h"
#include "db/events/EventTypes.h"
#include "ui/lists/ListView.h"
#include "db/records/ContactRecords.h"
#include "db/records/SpeciesRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Dlg = AnimalsClipboardDlg;

// Seeds two species, a category, a location and a born event type, and keeps their keys so that
// tests can compare them with stored rows. The block is declared before the dialog that works on
// it, so the dialog is destroyed first.
class AnimalsClipboardTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    SetPromptSetting(kPromptDuplicateName, kPromptNo, 1);
    // Set anew for each test, because one test turns tracking off and the location check depends
    // on it.
    SetLocationTracking(true);
    sheep_ = AddSpecie(u"Sheep");
    goats_ = AddSpecie(u"Goats");
    flock_ = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Flock"); });
    paddock_ = AddLocation(u"Paddock");
    born_ = AddEventType(u"Born", kEventClassBorn, 0);
  }

  RecordId AddSpecie(const char16_t* name) {
    return Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) { CopyToField(s.NAME, name); });
  }
  static void SetLocationTracking(bool on) {
    const uint32_t value = on ? 1 : 0;
    WriteRegistryDword(nullptr, ProductKeyPath, &value, kDefaultsSubKey, u"LocationTracking");
  }

  // The clipboard opened as from the main window with `category` selected there.
  Dlg& Open(RecordId category = 0) {
    block_ = std::make_unique<AnimalsClipboardBlock>();
    block_->categoryKey = category;
    dialog_ = std::make_unique<Dlg>(*block_, db_);
    dialog_->show();
    Settle();
    return *dialog_;
  }
  template <class W = QWidget>
  W* C(int id) {
    return Control<W>(*dialog_, id);
  }
  // A choice in a combo as the user makes it.
  void Choose(int id, const QString& text) {
    // Setting the index from code does not emit activated, which Qt keeps for user actions, so it
    // is emitted by hand. An empty text selects the blank entry. A failed assertion leaves this
    // helper but does not stop the calling test.
    auto* combo = C<QComboBox>(id);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  // The line counts from 0 within the page on show, not within the whole block.
  void Type(int line, const QString& name) { C<QLineEdit>(Dlg::Line(line).name)->setText(name); }
  void TypeRows(const QStringList& names) {
    for (int i = 0; i < names.size(); ++i) {
      if (i % kClipboardLines == 0 && i > 0) Press(*dialog_, Dlg::kFirstPage + i / kClipboardLines);
      Type(i % kClipboardLines, names[i]);
    }
  }
  QStringList ShownNames() {
    QStringList names;
    for (int line = 0; line < kClipboardLines; ++line) names << C<QLineEdit>(Dlg::Line(line).name)->text();
    return names;
  }
  QString LastBoxTitle() const { return ui.boxes().empty() ? QString() : ui.boxes().back().title; }

  std::unique_ptr<AnimalsClipboardBlock> block_;
  std::unique_ptr<Dlg> dialog_;
  RecordId sheep_ = 0, goats_ = 0, flock_ = 0, paddock_ = 0, born_ = 0;
};

TEST(AnimalsClipboardPages, APageOpensOnceTheLastLineBeforeItIsNamed) {
  struct Case {
    std::vector<int> named;
    int enabledPages;  // pages 1..n enabled, the rest not
  };
  // The last named row r decides: r / 7 + 1 pages, one more when r is the last line of its page,
  // at most 9. Row 13 gives 13 / 7 + 1 = 2, and as 13 % 7 is 6, a third page opens.
  const Case cases[] = {
      {{}, 1},           // page 1 always
      {{5}, 1},          // row 6 of page 1
      {{6}, 2},          // row 7 of page 1 opens page 2
      {{9}, 2},          // a row of page 2 keeps pages 1 and 2
      {{0, 13}, 3},      // row 7 of page 2 opens page 3
      {{40}, 6},         // a row of page 6: pages 1 to 6
      {{62}, 9},         // row 63: every page, no tenth
  };
  for (const Case& c : cases) {
    AnimalsClipboardBlock block;
    // One character is enough for a row to count as named.
    for (int row : c.named) block.rows[row].NAME[0] = u'x';
    const auto enabled = EnabledClipboardPages(block);
    for (int p = 0; p < kClipboardPages; ++p)
      EXPECT_EQ(enabled[p], p < c.enabledPages) << "page " << p + 1 << " with " << c.named.size() << " rows";
  }
}

TEST_F(AnimalsClipboardTest, DuplicateNamesIgnoringCaseAreFoundInTheBatchAndTheFarm) {
  Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
    CopyToField(a.NAME, u"Dolly");
    a.AFID_SPE = sheep_;
  });
  struct Case {
    const char16_t* first;
    RecordId firstSpecies;
    const char16_t* second;
    RecordId secondSpecies;
    int batch;  // the row refused in the batch, -1 none
    int farm;   // the row refused against the farm, -1 none
  };
  const Case cases[] = {
      {u"Molly", 0, u"MOLLY", 0, 1, -1},         // both take the Defaults species
      {u"Molly", sheep_, u"molly", goats_, -1, -1},  // other species
      {u"Molly", 0, u"mOLLY", sheep_, 1, -1},    // own species equal to the Defaults'
      {u"Bess", goats_, u"DOLLY", 0, -1, 1},     // the farm's Dolly is a sheep
      {u"dolly", goats_, u"Bess", 0, -1, -1},    // no goat is called Dolly
  };
  for (const Case& c : cases) {
    AnimalsClipboardBlock block;
    // A row whose species is 0 is compared as a sheep.
    block.defaultSpecie = sheep_;
    CopyToField(block.rows[0].NAME, c.first);
    block.rows[0].AFID_SPE = c.firstSpecies;
    CopyToField(block.rows[1].NAME, c.second);
    block.rows[1].AFID_SPE = c.secondSpecies;
    // Neither a row nor the -1 for no duplicate, so the check below fails if the call leaves it
    // unwritten. The return value 1 reports that the lookup itself worked, not that it found
    // something.
    int farm = -2;
    ASSERT_EQ(FindFarmDuplicate(db_, block, &farm), 1);
    EXPECT_EQ(FindBatchDuplicate(block), c.batch) << QString::fromUtf16(c.second).toStdString();
    EXPECT_EQ(farm, c.farm) << QString::fromUtf16(c.second).toStdString();
  }
}

TEST_F(AnimalsClipboardTest, OkWritesEachNamedRowWithLinksAndABornEventOfItsOwn) {
  const RecordId owner = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) {
    CopyToField(c.NAME, u"Ann");
    c.TYPE = 1;
  });
  // This link names no animal and makes Ann the farm's owner. Saving is expected to add one link
  // with TARGET 1 for each new animal, which gives the 2 counted below.
  Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
    x.AFID_CON = owner;
    x.TYPE = 1;
  });
  Open(flock_);
  EXPECT_TRUE(C<RecordListView>(Dlg::kCategories)->records()->isChecked(0)) << "the main window's category";
  Choose(Dlg::kSpecie, u"Sheep"_s);
  C<QRadioButton>(Dlg::kMale)->setChecked(true);
  Choose(Dlg::kEventType, u"Born"_s);
  EXPECT_TRUE(C(Dlg::kDate)->isEnabled());
  // The field takes the date as displayed, while the event row below must hold the stored form
  // again.
  C<QLineEdit>(Dlg::kDate)->setText(FormatStoredDate(u"a20240301"_s, 0));
  Choose(Dlg::kLocation, u"Paddock"_s);
  // The surrounding spaces must be gone from the stored name.
  Type(0, u"  Ewe one "_s);
  Type(1, u"Ram one"_s);
  // A row gender chosen, then the name cleared and typed again: back to the Defaults'.
  Choose(Dlg::Line(1).gender, u"Female"_s);
  Type(1, QString());
  Type(1, u"Ram one"_s);
  Choose(Dlg::Line(0).gender, u"Female"_s);
  SaveScreenshot(*dialog_, "AnimalsClipboard");
  Press(*dialog_, Dlg::kOk);

  EXPECT_TRUE(ui.boxes().empty()) << LastBoxTitle().toStdString();
  EXPECT_EQ(dialog_->result(), 1);
  // Ewe one keeps the gender 2 chosen on its row; Ram one falls back to the default 1, since
  // clearing its name dropped the Female choice.
  EXPECT_EQ(Stored(u"SELECT NAME, AFID_SPE, GENDER, FLAGS FROM dbAnimals ORDER BY NAME"_s),
            (QStringList{QStringLiteral("Ewe one|%1|2|2").arg(sheep_), QStringLiteral("Ram one|%1|1|2").arg(sheep_)}));
  EXPECT_EQ(StoredOne("SELECT COUNT(*), COUNT(DISTINCT AFID_ANI), MIN(AFID_CAT) FROM dbCatXref"),
            QStringLiteral("2|2|%1").arg(flock_));
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbContactXref WHERE TARGET = 1 AND TYPE = 1"), u"2"_s)
      << "the farm's owner owns both";
  EXPECT_EQ(Stored(u"SELECT AFID_ETY, DATE, AFID_LOC FROM dbEvent"_s),
            (QStringList(2, QStringLiteral("%1|a20240301|%2").arg(born_).arg(paddock_))));
  // Two distinct events for two animals show that the batch does not share a single event.
  EXPECT_EQ(StoredOne("SELECT COUNT(DISTINCT AFID_EVT), COUNT(DISTINCT AFID_ANI) FROM dbEventXref"), u"2|2"_s);
}

TEST_F(AnimalsClipboardTest, AFailingThirdWriteKeepsTwoAnimalsAndPacksTheRestToPageOne) {
  // Refuses just the animal named C, so A and B are written before the failure and D and E are
  // still waiting.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbAnimals WHEN NEW.NAME = 'C' "
       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  Open(flock_);
  Choose(Dlg::kSpecie, u"Sheep"_s);
  // Five rows spread over two pages, with gaps.
  TypeRows({u"A"_s, QString(), u"B"_s, QString(), QString(), QString(), u"x"_s, u"C"_s, u"D"_s, u"E"_s});
  Press(*dialog_, Dlg::kFirstPage);
  Type(6, QString());
  ui.planAnswer(IDOK);
  Press(*dialog_, Dlg::kOk);

  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(u"refused by the test"_s)) << ui.boxes()[0].text.toStdString();
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(Stored(u"SELECT NAME FROM dbAnimals ORDER BY NAME"_s), (QStringList{u"A"_s, u"B"_s}));
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbCatXref"), u"2"_s) << "nothing of C is left behind";
  EXPECT_EQ(block_->page, 0);
  EXPECT_TRUE(C<QPushButton>(Dlg::kFirstPage)->isChecked());
  EXPECT_EQ(ShownNames(), (QStringList{u"C"_s, u"D"_s, u"E"_s, {}, {}, {}, {}}));
  EXPECT_FALSE(C(Dlg::kFirstPage + 1)->isEnabled());
  EXPECT_TRUE(C(Dlg::kOk)->isEnabled());

  Exec("DROP TRIGGER refuse");
  // The retry writes C, D and E; a total of 5 shows that A and B were not written twice.
  Press(*dialog_, Dlg::kOk);
  EXPECT_EQ(dialog_->result(), 1);
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbAnimals"), u"5"_s);
}

TEST_F(AnimalsClipboardTest, ARowIsWrittenWholeOrNotAtAll) {
  // Fails at the link between event and animal, so whatever was inserted for the row before that
  // point has to be undone as well.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbEventXref BEGIN SELECT RAISE(ABORT, 'no link'); END");
  AnimalsClipboardBlock block;
  block.defaultSpecie = sheep_;
  CopyToField(block.rows[0].NAME, u"A");
  AnimalsClipboardTemplate shared;
  shared.animal->AFID_SPE = sheep_;
  shared.withEvent = true;
  shared.event->AFID_ETY = born_;
  shared.categories = {flock_};
  bool failed = false;
  std::u16string error;
  // The return value counts the rows written, while the failure is reported through the flag and
  // the error text.
  EXPECT_EQ(SaveClipboardRows(db_, block, shared, &failed, &error), 0);
  EXPECT_TRUE(failed);
  EXPECT_NE(QString::fromStdU16String(error).indexOf(u"no link"_s), -1);
  for (const char* table : {"dbAnimals", "dbCatXref", "dbEvent", "dbEventXref"})
    EXPECT_EQ(QueryOne((std::string("SELECT COUNT(*) FROM ") + table).c_str()), u"0"_s) << table;
  EXPECT_TRUE(IsRowNamed(block.rows[0])) << "the row stays for another try";
}

TEST_F(AnimalsClipboardTest, ChecksRefuseWithTheFieldAtFault) {
  Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
    CopyToField(a.NAME, u"Dolly");
    a.AFID_SPE = sheep_;
  });
  Open();
  Type(0, u"Molly"_s);
  // Each refusal raises one box, whose answer must be queued before OK is pressed. The checks are
  // met in turn: categories, species, names within the batch, names on the farm, location.
  const auto refusedOk = [this] {
    ui.planAnswer(IDOK);
    Press(*dialog_, Dlg::kOk);
  };
  refusedOk();
  EXPECT_EQ(LastBoxTitle(), u"Categories"_s);
  C<RecordListView>(Dlg::kCategories)->records()->setChecked(0, true);
  refusedOk();
  EXPECT_EQ(LastBoxTitle(), u"Specie"_s) << "no species for the row";
  Choose(Dlg::kSpecie, u"Sheep"_s);
  // Rows on page 2 whose names clash ignoring case: the page of the second is shown.
  TypeRows({u"Molly"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"MOLLY"_s});
  refusedOk();
  EXPECT_EQ(ui.boxes().back().text, u"Error: Duplicate name for this species"_s);
  EXPECT_EQ(block_->page, 1);
  Press(*dialog_, Dlg::kFirstPage);
  Type(0, u"dOLLY"_s);
  Type(1, QString());
  refusedOk();
  EXPECT_EQ(ui.boxes().back().text, u"Error: Duplicate name for this species"_s) << "the farm's Dolly";
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbAnimals"), u"1"_s);

  // A born event asks for its location; without one none is asked for.
  Choose(Dlg::kEventType, u"Born"_s);
  // Lets the clash with the farm's Dolly pass, so that the location check is reached.
  C<QCheckBox>(Dlg::kAllowDuplicates)->setChecked(true);
  refusedOk();
  EXPECT_EQ(LastBoxTitle(), u"Location"_s);
  Choose(Dlg::kEventType, QString());
  EXPECT_FALSE(C(Dlg::kLocation)->isEnabled());
  // Blanking the event type removes the need for a location, so an unchanged number of boxes
  // proves that OK went through unasked.
  const size_t boxes = ui.boxes().size();
  Press(*dialog_, Dlg::kOk);
  EXPECT_EQ(ui.boxes().size(), boxes);
  EXPECT_EQ(dialog_->result(), 1);
  // The farm's Dolly plus the new dOLLY and MOLLY make 3.
  EXPECT_EQ(StoredOne("SELECT COUNT(*) FROM dbAnimals WHERE upper(NAME) IN ('DOLLY', 'MOLLY')"), u"3"_s);
}

TEST_F(AnimalsClipboardTest, WithoutLocationTrackingTheEmptyLocationIsAccepted) {
  // Comes before opening, so the dialog is built with tracking already off.
  SetLocationTracking(false);
  Open(flock_);
  Choose(Dlg::kSpecie, u"Sheep"_s);
  Choose(Dlg::kEventType, u"Born"_s);
  EXPECT_EQ(C<QComboBox>(Dlg::kLocation)->currentIndex(), 0);
  Type(0, u"Lamb"_s);
  Press(*dialog_, Dlg::kOk);
  EXPECT_EQ(dialog_->result(), 1);
  EXPECT_EQ(StoredOne("SELECT AFID_LOC FROM dbEvent"), u"0"_s);
}

TEST_F(AnimalsClipboardTest, ChoosingAParentLocksTheRowsAfterAsking) {
  const RecordId ewe = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
    CopyToField(a.NAME, u"Ewe");
    a.AFID_SPE = sheep_;
    a.GENDER = 2;
  });
  Open(flock_);
  Choose(Dlg::kSpecie, u"Sheep"_s);
  Type(0, u"Kid"_s);
  EXPECT_TRUE(C(Dlg::Line(0).specie)->isEnabled());
  // Gives the row a species of its own, so there is something to keep on No and to lose on Yes.
  Choose(Dlg::Line(0).specie, u"Goats"_s);

  ui.planAnswer(IDNO);
  Choose(kDamComboId, u"Ewe"_s);
  EXPECT_EQ(C<QComboBox>(kDamComboId)->currentIndex(), 0) << "No: the Dam goes back";
  EXPECT_EQ(block_->rows[0].AFID_SPE, goats_);
  EXPECT_TRUE(C(Dlg::Line(0).specie)->isEnabled());

  ui.planAnswer(IDYES);
  Choose(kDamComboId, u"Ewe"_s);
  EXPECT_TRUE(ui.boxes().back().text.startsWith(u"Selecting a 'Parent'"_s));
  // Yes resets the row's species to 0, so Kid is saved below with the default species, sheep, and
  // not as a goat. Species and breed are locked while gender can still be chosen per row.
  EXPECT_EQ(block_->rows[0].AFID_SPE, 0);
  EXPECT_FALSE(C(Dlg::Line(0).specie)->isEnabled());
  EXPECT_FALSE(C(Dlg::Line(0).breed)->isEnabled());
  EXPECT_TRUE(C(Dlg::Line(0).gender)->isEnabled());
  Press(*dialog_, Dlg::kOk);
  EXPECT_EQ(StoredOne("SELECT AFID_SPE, AFID_MOTHER FROM dbAnimals WHERE NAME = 'Kid'"),
            QStringLiteral("%1|%2").arg(sheep_).arg(ewe));
}

}  // namespace
