// The wizard's pages: stored rows ticked, data-file entries offered once, typed names,
// and the species page's merge and dependency questions.
#include "WizardFixture.h"

#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/lists/ListView.h"
#include "wizard/DataWizardDlg.h"
#include "wizard/DataWizardPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

class WizardPagesTest : public WizardTest {
 protected:
  static RecordListModel* Rows(WizardPage& page) { return page.list()->records(); }

  // "name" or "[x] name" per row, in list order.
  static QStringList Listed(WizardPage& page) {
    QStringList rows;
    RecordListModel* model = Rows(page);
    for (int row = 0; row < model->count(); ++row)
      rows << (model->isChecked(row) ? QStringLiteral("[x] ") : QString()) + model->cellText(row, 0);
    return rows;
  }
  static int RowNamed(WizardPage& page, const QString& name) {
    for (int row = 0; row < Rows(page)->count(); ++row)
      if (Rows(page)->cellText(row, 0) == name) return row;
    return -1;
  }
  // Ticks or clears a row as the user's click does.
  static void Tick(WizardPage& page, const QString& name, bool ticked) {
    const int row = RowNamed(page, name);
    ASSERT_GE(row, 0) << name.toStdString();
    Rows(page)->setData(Rows(page)->index(row, 0), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  static bool Ticked(WizardPage& page, const QString& name) { return Rows(page)->isChecked(RowNamed(page, name)); }
  static const WizardSpecie& Specie(WizardPage& page, const QString& name) {
    return *Rows(page)->recordAt<WizardSpecie>(RowNamed(page, name));
  }
  static int Type(WizardPage& page, int row) { return Rows(page)->recordAt<WizardListEntryRow>(row)->listType; }
  // The record an offered or typed entry will be written as.
  template <class Record>
  static const Record& Entry(WizardPage& page, int row) {
    return *Rows(page)->recordAt<WizardListedRow<Record>>(row)->entry;
  }

  void Type(WizardPage& page, const QString& name, const QString& description = {}) {
    DialogLayout::Of(&page)->control<QLineEdit>(WizardPage::kNameEdit)->setText(name);
    DialogLayout::Of(&page)->control<QLineEdit>(WizardPage::kDescriptionEdit)->setText(description);
  }
};

TEST_F(WizardPagesTest, CategoriesAndLocationsOfferEachFileEntryOnceBesideTheStoredRows) {
  AddCategory(QStringLiteral("Breeding Stock"));
  AddLocation(QStringLiteral("Barn"));
  WriteData("CATEGORY", "[00001]\nNAME=breeding stock\n[00002]\nNAME=Pets\nDESCRIPTION= Companions \n[00003]\nNAME=\n"
                        "[00004]\nNAME=Never read\n");
  WriteData("LOCATION_ONSITE", "[00001]\nNAME=Pasture\n[00002]\nNAME=BARN\n");
  WriteData("LOCATION_OFFSITE", "[00001]\nNAME=Vet\n[00002]\nNAME=pasture\n");

  WizardPage categories(WizardPageKind::Categories, db_);
  EXPECT_EQ(Listed(categories), (QStringList{"[x] Breeding Stock", "Pets"}));
  EXPECT_EQ(QString::fromUtf16(Entry<CategoryRecord>(categories, 1).DESCRIPTION), QStringLiteral("Companions"));

  // An off-site entry whose name is also on site is offered once, on site.
  WizardPage locations(WizardPageKind::Locations, db_);
  EXPECT_EQ(Listed(locations), (QStringList{"[x] Barn", "Pasture", "Vet"}));
  EXPECT_EQ(Entry<LocationRecord>(locations, 1).FLAGS, 0);
  EXPECT_EQ(Entry<LocationRecord>(locations, 2).FLAGS, 1);
  EXPECT_EQ(Rows(locations)->cellText(2, 1), QStringLiteral("Yes"));
}

// A page fills from the farm's table and sorts when it is made, which takes a while on a
// long table: the wait cursor is up from the moment its list is held back until it is let
// go again, and down once the page is made.
TEST_F(WizardPagesTest, EveryPageFillsUnderTheWaitCursor) {
  AddCategory(QStringLiteral("Pets"));
  AddLocation(QStringLiteral("Barn"));
  // The busy sign each time a page's list is held back or let go.
  struct ListWatch : QObject {
    std::vector<bool> busy;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::EnabledChange && qobject_cast<RecordListView*>(watched) &&
          qobject_cast<WizardPage*>(watched->parent()))
        busy.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
      return false;
    }
  };
  for (WizardPageKind kind :
       {WizardPageKind::Categories, WizardPageKind::Locations, WizardPageKind::Lists, WizardPageKind::Species}) {
    ListWatch watch;
    qApp->installEventFilter(&watch);
    {
      WizardPage page(kind, db_);
      qApp->removeEventFilter(&watch);
      EXPECT_EQ(QApplication::overrideCursor(), nullptr) << int(kind);
    }
    EXPECT_EQ(watch.busy, (std::vector<bool>{true, true})) << int(kind);
  }
}

// The arrow keys on the tabs go from page to page with the focus kept on the tabs; a page
// chosen otherwise takes the focus into its first field.
TEST_F(WizardPagesTest, TheArrowKeysOnTheTabsKeepTheFocusThereFromPageToPage) {
  PredefinedDataWizardDlg wizard(db_, farmPath());
  wizard.show();
  wizard.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
  Settle();  // the first page has taken the focus
  auto* tabs = Control<QTabWidget>(wizard, PredefinedDataWizardDlg::kTabs);
  tabs->tabBar()->setFocus(Qt::TabFocusReason);
  Settle();
  ASSERT_EQ(QApplication::focusWidget(), tabs->tabBar());
  for (int page = 1; page < tabs->count(); ++page) {
    QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    Settle();
    ASSERT_EQ(tabs->currentIndex(), page);
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar()) << "page " << page;
  }
  // Chosen with the focus in a page (a click on a tab), the page takes the focus into its
  // name field.
  DialogLayout::Of(tabs->currentWidget())->control(WizardPage::kList)->setFocus();
  Settle();
  tabs->setCurrentIndex(0);
  Settle();
  EXPECT_EQ(QApplication::focusWidget(),
            DialogLayout::Of(tabs->widget(0))->control<QLineEdit>(WizardPage::kNameEdit));
}

TEST_F(WizardPagesTest, ListsOfferANameStoredUnderAnotherTypeAndSortByTypeThenName) {
  AddListEntry(QStringLiteral("Oral"), 1);
  WriteData("LISTS",
            "[00001]\nNAME=oral\nTYPE=ROA\n[00002]\nNAME=Oral\nTYPE=dm\n[00003]\nNAME=Tablet\nTYPE=FORM\n"
            "[00004]\nNAME=Odd\nTYPE=ROUTE\n[00005]\nNAME=ml\nTYPE=UNITS\n[00006]\nNAME=Neck\nTYPE=DL\n");
  WizardPage lists(WizardPageKind::Lists, db_);
  EXPECT_EQ(Listed(lists), (QStringList{"Neck", "Oral", "Tablet", "[x] Oral", "ml"}));
  EXPECT_EQ(Type(lists, 1), 3);
  EXPECT_EQ(Rows(lists)->cellText(2, 1), QStringLiteral("Form of Medication"));
  // Entries are only chosen on this page.
  EXPECT_FALSE(DialogLayout::Of(&lists)->control(WizardPage::kAddButton)->isVisibleTo(&lists));
}

TEST_F(WizardPagesTest, TypedNamesAreCheckedAndGoInTicked) {
  AddCategory(QStringLiteral("Pets"));
  UiScript script;
  WizardPage categories(WizardPageKind::Categories, db_);
  const struct {
    const char* name;
    int result;
    const char* box;
  } cases[] = {
      {"  ", 0, "Please enter a value"},
      {"Why?", 0, "You cannot have a '?' in the value"},
      {"a{b", 0, "You cannot have a '{' in the value"},
      {"PETS", 0, "This value already exists in the list"},
      {" Show Stock ", 1, nullptr},
  };
  for (const auto& c : cases) {
    Type(categories, QString::fromLatin1(c.name), QStringLiteral("typed"));
    if (c.box) script.planAnswer(IDOK);
    EXPECT_EQ(categories.addTypedEntry(), c.result) << c.name;
    if (c.box) {
      ASSERT_FALSE(script.boxes().empty());
      EXPECT_EQ(script.boxes().back().text, QString::fromLatin1(c.box));
      // The typed texts stay for the user to correct.
      EXPECT_EQ(DialogLayout::Of(&categories)->control<QLineEdit>(WizardPage::kNameEdit)->text(),
                QString::fromLatin1(c.name));
    }
  }
  EXPECT_EQ(script.boxes().size(), 4u);
  EXPECT_EQ(Listed(categories).first(), QStringLiteral("[x] Show Stock"));
  EXPECT_TRUE(DialogLayout::Of(&categories)->control<QLineEdit>(WizardPage::kNameEdit)->text().isEmpty());

  WizardPage locations(WizardPageKind::Locations, db_);
  Type(locations, QStringLiteral("Sale Barn"));
  DialogLayout::Of(&locations)->control<QCheckBox>(WizardPage::kOffSiteBox)->setChecked(true);
  DialogLayout::Of(&locations)->control<QPushButton>(WizardPage::kAddButton)->click();
  EXPECT_EQ(Listed(locations).first(), QStringLiteral("[x] Sale Barn"));
  EXPECT_EQ(Entry<LocationRecord>(locations, 0).FLAGS, 1);
}

TEST_F(WizardPagesTest, SpeciesFromTheFileFillOnlyWhatAStoredSpecieLacksAndMarkIt) {
  AddSpecie(QStringLiteral("Goat"), [](SpecieRecord& row) { row.OPTIONS = 0x1; });
  AddSpecie(QStringLiteral("Sheep"), [](SpecieRecord& row) {
    CopyToField(row.DESCRIPTION, QStringLiteral("Our own"));
    row.GESTATION = 140145150;
    row.BRDREM1D = 20;
    CopyToField(row.BRDREM1L, QStringLiteral("Own reminder"));
  });
  WriteData("SPECIE",
            "[00001]\nNAME=goat\nDESCRIPTION=Dairy goats\nDAM=Doe\nGESTATION=145,150,155\nHEAT=18,21,24\n"
            "BrdRem1Days=30\nBrdRem1Label=Vaccinate\nMILKING=N\nEGGS=N\n"
            "[00002]\nNAME=Sheep\nDESCRIPTION=Wool\nBrdRem2Days=40\nBrdRem2Label=Scan\n"
            "[00003]\nNAME=Mule\nDAMSPECIE=Horse\nSIRESPECIE=Donkey\n"
            "[00004]\nNAME=Horse\nGESTATION=320,340,370\nBrdRem1Days=-1\nBrdRem1Label=None yet\n"
            "[00005]\nNAME=Horse\nDESCRIPTION=Second section fills the rest\nMILKING=Y\n");
  WizardPage species(WizardPageKind::Species, db_);
  EXPECT_EQ(Listed(species), (QStringList{"[x] Goat", "Horse", "Mule", "[x] Sheep"}));

  const SpecieRecord& goat = Specie(species, QStringLiteral("Goat")).row;
  EXPECT_EQ(QString::fromUtf16(goat.DESCRIPTION), QStringLiteral("Dairy goats"));
  EXPECT_EQ(goat.GESTATION, 145150155);
  EXPECT_EQ(goat.BRDREM1D, 30);
  // MILKING=N takes the milking option of a stored species away.
  EXPECT_EQ(goat.OPTIONS, 0);
  EXPECT_EQ(goat.MODIFIED, 0x2 | 0x4 | 0x40 | 0x80 | 0x100 | 0x200);

  // Its own description stays and no reminder comes from the file once it has one.
  const SpecieRecord& sheep = Specie(species, QStringLiteral("Sheep")).row;
  EXPECT_EQ(QString::fromUtf16(sheep.DESCRIPTION), QStringLiteral("Our own"));
  EXPECT_EQ(sheep.BRDREM2D, 0);
  EXPECT_EQ(sheep.MODIFIED, 0);

  const WizardSpecie& mule = Specie(species, QStringLiteral("Mule"));
  EXPECT_EQ(QString::fromUtf16(mule.damSpecieName), QStringLiteral("Horse"));
  EXPECT_EQ(QString::fromUtf16(mule.sireSpecieName), QStringLiteral("Donkey"));
  EXPECT_EQ(Rows(species)->cellText(RowNamed(species, QStringLiteral("Mule")), 4), QStringLiteral("Horse"));

  const SpecieRecord& horse = Specie(species, QStringLiteral("Horse")).row;
  EXPECT_EQ(QString::fromUtf16(horse.DESCRIPTION), QStringLiteral("Second section fills the rest"));
  EXPECT_EQ(uint16_t(horse.BRDREM1D), 0xFFFF);
  EXPECT_EQ(horse.OPTIONS, 0x1);
  EXPECT_EQ(Rows(species)->cellText(RowNamed(species, QStringLiteral("Horse")), 13), QStringLiteral("n/a"));
}

TEST_F(WizardPagesTest, DataFileNamesThatNoEditorWouldTakeAreNotOffered) {
  // Two names alike in their first 50 characters would both be cut to one species.
  const QByteArray stem(50, 'H');
  WriteData("SPECIE", "[00001]\nNAME=Why?\n[00002]\nNAME=Bell\x07\n[00003]\nNAME=\xE2\x80\xAEtaog\n"
                      "[00004]\nNAME=" + stem + "1\n[00005]\nNAME=" + stem + "2\n"
                      "[00006]\nNAME=Mule\nDAMSPECIE=" + stem + "1\nSIRESPECIE=MULE\n"
                      "[00007]\nNAME=" + stem + "\nDAMSPECIE=" + stem + "2\n"
                      "[00008]\nNAME=Hinny\nDAMSPECIE=Don\xE2\x80\x8Bkey\nSIRESPECIE=Horse\n");
  WizardPage species(WizardPageKind::Species, db_);
  EXPECT_EQ(Listed(species), (QStringList{QString::fromLatin1(stem), "Hinny", "Mule"}));
  // A dam species that no species can be named, or the species itself, is no dam species.
  EXPECT_EQ(Specie(species, QStringLiteral("Mule")).damSpecieName[0], 0);
  EXPECT_EQ(Specie(species, QStringLiteral("Mule")).sireSpecieName[0], 0);
  EXPECT_EQ(Specie(species, QString::fromLatin1(stem)).damSpecieName[0], 0);
  EXPECT_EQ(Specie(species, QStringLiteral("Hinny")).damSpecieName[0], 0);
  EXPECT_EQ(QString::fromUtf16(Specie(species, QStringLiteral("Hinny")).sireSpecieName), QStringLiteral("Horse"));

  WriteData("CATEGORY", "[00001]\nNAME=" + stem + "A\n[00002]\nNAME=Pets|Show\n[00003]\nNAME=Tab\tbed\n"
                        "[00004]\nNAME=Pets\n");
  WizardPage categories(WizardPageKind::Categories, db_);
  EXPECT_EQ(Listed(categories), QStringList{"Pets"});
  // A list entry holds 25 characters.
  WriteData("LISTS", "[00001]\nNAME=" + QByteArray(26, 'm') + "\nTYPE=UNITS\n[00002]\nNAME=" + QByteArray(25, 'm') +
                         "\nTYPE=UNITS\n");
  WizardPage lists(WizardPageKind::Lists, db_);
  EXPECT_EQ(Listed(lists), QStringList{QString(25, u'm')});
}

TEST_F(WizardPagesTest, TickingAHybridAsksOnceForItsParentsAndUntickingAParentForItsHybrids) {
  WriteData("SPECIE",
            "[00001]\nNAME=Horse\n[00002]\nNAME=Donkey\n[00003]\nNAME=Mule\nDAMSPECIE=Horse\nSIRESPECIE=Donkey\n"
            "[00004]\nNAME=Hinny\nDAMSPECIE=Donkey\nSIRESPECIE=Horse\n");
  WizardPage species(WizardPageKind::Species, db_);
  UiScript script;
  script.planAnswer(IDNO);
  Tick(species, QStringLiteral("Mule"), true);
  EXPECT_EQ(Listed(species), (QStringList{"Donkey", "Hinny", "Horse", "Mule"}));

  script.planAnswer(IDYES);
  Tick(species, QStringLiteral("Mule"), true);
  EXPECT_EQ(Listed(species), (QStringList{"[x] Donkey", "Hinny", "[x] Horse", "[x] Mule"}));
  Tick(species, QStringLiteral("Hinny"), true);  // its parents are ticked: no question
  ASSERT_EQ(script.boxes().size(), 2u);
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Selecting this specie requires dependant species (Sire or Dam) "
                                                   "to be selected as well.  Continue?"));

  // Both hybrids depend on Horse: one question, both go.
  script.planAnswer(IDYES);
  Tick(species, QStringLiteral("Horse"), false);
  EXPECT_EQ(Listed(species), (QStringList{"[x] Donkey", "Hinny", "Horse", "Mule"}));
  ASSERT_EQ(script.boxes().size(), 3u);
  EXPECT_TRUE(script.boxes()[2].text.startsWith(QStringLiteral("Deselecting this specie")));

  // Select All asks nothing.
  SendAppMessage(&species, kMsgWizardSelectAll);
  EXPECT_EQ(Listed(species), (QStringList{"[x] Donkey", "[x] Hinny", "[x] Horse", "[x] Mule"}));
  EXPECT_EQ(script.boxes().size(), 3u);

  Type(species, QStringLiteral("mule"));
  script.planAnswer(IDOK);
  EXPECT_EQ(species.addTypedEntry(), 0);
  EXPECT_EQ(script.boxes().back().text, QStringLiteral("This value already exists in the list"));
}

}  // namespace
