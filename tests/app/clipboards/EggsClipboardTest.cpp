/*
 * Exercises the eggs clipboard in both its forms, one row per bird or per species, from filling
 * rows and turning pages to writing them on OK. The fixture sets the egg scheme and stores two
 * egg-laying species and a goat; a test adds hens if it needs them, calls Open, and fills rows
 * through the ids in kRowControls. The dialog's entries are checked beside its controls, because
 * rows must survive a page turn and a failed write. Birds have to be stored before a combo is
 * opened to choose them.
 */
#include "app/clipboards/ClipboardsFixture.h"

#include "clipboards/EggsClipboardDlg.h"
#include "clipboards/ClipboardDateTime.h"

#include "core/prompts/PromptSettings.h"
#include "core/quantities/DecimalAmount.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/NameOrder.h"
#include "db/options/FarmOptions.h"
#include "support/LanguageCases.h"

#include <QCollator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class EggsClipboardTest : public ClipboardsTest {
 protected:
  void SetUp() override {
    ClipboardsTest::SetUp();
    ASSERT_EQ(WriteOptionNumber(db_, kOptionEggScheme, 3), 1);  // United States sizes
    hens_ = AddSpecies(u"Chicken", 0x2);
    ducks_ = AddSpecies(u"Duck", 0x2);
    AddSpecies(u"Goat", 0x1);
  }
  // With byBird the keys in the subject combos are animals, without it they are species; the tests
  // pass keys to match.
  std::unique_ptr<EggsClipboardDlg> Open(bool byBird) {
    auto dialog = std::make_unique<EggsClipboardDlg>(db_, byBird, category_);
    EXPECT_TRUE(dialog->start());
    dialog->show();
    Settle();
    return dialog;
  }
  static QComboBox* Subject(EggsClipboardDlg& d, int row) {
    return Control<QComboBox>(d, EggsClipboardDlg::kRowControls[row].subject);
  }
  static QLineEdit* Edit(EggsClipboardDlg& d, int id) { return Control<QLineEdit>(d, id); }
  RecordId hens_ = 0;
  RecordId ducks_ = 0;
};

TEST_F(EggsClipboardTest, AFailedThirdWriteOfFiveKeepsTwoWrittenAndReopensPageOneWithTheRest) {
  std::vector<RecordId> birds;
  for (const char16_t* name : {u"Hen A", u"Hen B", u"Hen C", u"Hen D", u"Hen E", u"Hen F", u"Hen G"})
    birds.push_back(AddInBarn(name, hens_));
  auto dialog = Open(true);
  Edit(*dialog, kClipDate)->setText(FormatStoredDate(u"a20240601"_s, 0));
  // Six hens fill page 1, which opens page 2; the seventh goes there.
  for (int row = 0; row < 6; ++row) {
    ASSERT_TRUE(ChooseInCombo(Subject(*dialog, row), birds[size_t(row)]));
    EXPECT_EQ(Edit(*dialog, EggsClipboardDlg::kRowControls[row].quantity)->text(), DigitsFieldText(1));
    Control<QComboBox>(*dialog, EggsClipboardDlg::kRowControls[row].location)->setCurrentIndex(0);
  }
  // An animal used in one row is not offered in another. The failed choice returns before it picks
  // anything, so row 1 keeps Hen A.
  EXPECT_FALSE(ChooseInCombo(Subject(*dialog, 0), birds[1])) << "Hen B is in row 2";
  Edit(*dialog, EggsClipboardDlg::kRowControls[0].quantity)->setText(u"3"_s);
  Edit(*dialog, EggsClipboardDlg::kRowControls[0].color)->setText(u" brown "_s);
  // Key 0 is the blank entry and empties a row. Rows 5 and 6 are cleared and row 5 gets Hen E
  // back, which leaves five entries and an empty last row, so page 2 closes again.
  for (int row = 4; row < 6; ++row) ASSERT_TRUE(ChooseInCombo(Subject(*dialog, row), 0));
  ASSERT_TRUE(ChooseInCombo(Subject(*dialog, 4), birds[4]));
  Control<QComboBox>(*dialog, EggsClipboardDlg::kRowControls[4].location)->setCurrentIndex(0);
  EXPECT_FALSE(Control(*dialog, EggsClipboardDlg::kFirstPage + 1)->isEnabled()) << "row 6 is empty";

  // The trigger fires when the table already holds two rows, so the third of the five inserts is
  // the one that fails.
  FailInsertAfter("dbEggs", 2);
  ui.planAnswer(IDOK);
  Press(*dialog, EggsClipboardDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(u"disk is full"_s));
  // Hens A and B were written before the failure. The color typed with spaces around it is stored
  // trimmed.
  EXPECT_EQ(Stored(u"SELECT AFID_ANI, DATE, QUANTITY, COLOR FROM dbEggs ORDER BY AFID_EGG"_s),
            (QStringList{QStringLiteral("%1|a20240601|3|brown").arg(birds[0]),
                         QStringLiteral("%1|a20240601|1|").arg(birds[1])}));
  EXPECT_EQ(dialog->currentPage(), 0);
  // The unwritten rows move up: Hens C, D and E go from rows 3 to 5 into rows 1 to 3. The fourth
  // row is then empty and its quantity is disabled.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(dialog->entries()[size_t(row)].AFID_ANI, birds[size_t(row + 2)]);
  EXPECT_EQ(dialog->entries()[3].AFID_ANI, 0);
  EXPECT_EQ(Subject(*dialog, 2)->currentText(), u"Hen E"_s);
  EXPECT_FALSE(Control(*dialog, EggsClipboardDlg::kRowControls[3].quantity)->isEnabled());

  StopFailing();
  // The second OK writes just the three rows that were left. Two and three make five; a repeated
  // write of Hens A and B would give seven.
  Press(*dialog, EggsClipboardDlg::kOk);
  EXPECT_EQ(dialog->result(), 1);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(DISTINCT AFID_EGG) FROM dbEggs"_s), u"5"_s);
}

// A count shows in the region's digits, as every digits field, and comes back so as the
// pages turn.
TEST_F(EggsClipboardTest, CountsShowInTheRegionsDigitsAsThePagesTurn) {
  std::vector<RecordId> birds;
  for (const char16_t* name : {u"Hen A", u"Hen B", u"Hen C", u"Hen D", u"Hen E", u"Hen F"})
    birds.push_back(AddInBarn(name, hens_));
  const struct {
    const char* locale;
    const char16_t* one;
    const char16_t* twelve;
  } regions[] = {{"ar_EG", u"\u0661", u"\u0661\u0662"}, {"fa_IR", u"\u06F1", u"\u06F1\u06F2"},
                 {"mr_IN", u"\u0967", u"\u0967\u0968"}};
  for (const auto& region : regions) {
    SCOPED_TRACE(region.locale);
    // Declared before the dialog, so it is destroyed after it and the region's digits stay in
    // force for the dialog's whole life.
    const ScopedRegionLanguage language(region.locale);
    auto dialog = Open(true);
    // All six rows are filled because page 2 opens only once the last row of page 1 is in use.
    for (int row = 0; row < 6; ++row) {
      ASSERT_TRUE(ChooseInCombo(Subject(*dialog, row), birds[size_t(row)]));
      Control<QComboBox>(*dialog, EggsClipboardDlg::kRowControls[row].location)->setCurrentIndex(0);
    }
    EXPECT_EQ(Edit(*dialog, EggsClipboardDlg::kRowControls[1].quantity)->text(), QString::fromUtf16(region.one));
    Edit(*dialog, EggsClipboardDlg::kRowControls[0].quantity)->setText(QString::fromUtf16(region.twelve));
    // Leaving the page and coming back makes the edits show what was kept for the rows, not merely
    // the text typed a moment ago.
    Press(*dialog, EggsClipboardDlg::kFirstPage + 1);
    Press(*dialog, EggsClipboardDlg::kFirstPage);
    ASSERT_EQ(dialog->currentPage(), 0);
    EXPECT_EQ(Edit(*dialog, EggsClipboardDlg::kRowControls[0].quantity)->text(), QString::fromUtf16(region.twelve));
    EXPECT_EQ(Edit(*dialog, EggsClipboardDlg::kRowControls[1].quantity)->text(), QString::fromUtf16(region.one));
    // The entry holds the plain number 12, whichever digits it was typed in.
    EXPECT_EQ(dialog->entries()[0].QUANTITY, 12);
    // Nothing was written with OK, so the next region starts from the same six hens and an empty
    // clipboard.
    dialog->reject();
  }
}

TEST_F(EggsClipboardTest, ByFlockOffersEggSpeciesAndAnInvalidWeightKeepsThePage) {
  auto dialog = Open(false);
  QComboBox* species = Subject(*dialog, 0);
  QStringList offered;
  for (int i = 0; i < species->count(); ++i) offered << species->itemText(i);
  // In the order of the user's language: Czech sorts "Ch" after "H", so "Duck" first.
  QStringList eggLayers{u"Chicken"_s, u"Duck"_s};
  const QCollator collator = NameCollator();
  // The expected names are sorted with a collator from the same helper, so the test holds in any
  // language it runs under. The goat is left out as it does not lay eggs, and a blank entry comes
  // first.
  std::sort(eggLayers.begin(), eggLayers.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  EXPECT_EQ(offered, QStringList{QString()} + eggLayers);
  ASSERT_TRUE(ChooseInCombo(species, ducks_));
  EXPECT_EQ(Edit(*dialog, EggsClipboardDlg::kRowControls[0].quantity)->text(), DigitsFieldText(1));
  Control<QComboBox>(*dialog, EggsClipboardDlg::kRowControls[0].location)->setCurrentIndex(0);
  // Unlike a bird, a species may be chosen in several rows; the five hen rows after the duck fill
  // the page and open page 2.
  for (int row = 1; row < 6; ++row) {
    ASSERT_TRUE(ChooseInCombo(Subject(*dialog, row), hens_));
    Control<QComboBox>(*dialog, EggsClipboardDlg::kRowControls[row].location)->setCurrentIndex(0);
  }
  ASSERT_TRUE(Control(*dialog, EggsClipboardDlg::kFirstPage + 1)->isEnabled());
  // Together these two edits make 9999.99, which is beyond the allowed weight.
  Edit(*dialog, EggsClipboardDlg::kRowControls[2].weightWhole)->setText(u"9999"_s);
  Edit(*dialog, EggsClipboardDlg::kRowControls[2].weightHundredths)->setText(u"99"_s);
  ui.planAnswer(IDOK);
  Press(*dialog, EggsClipboardDlg::kFirstPage + 1);
  EXPECT_EQ(dialog->currentPage(), 0);
  // The press had moved the page buttons to page 2, so page 1 must be checked again once the turn
  // is refused.
  EXPECT_TRUE(Control<QRadioButton>(*dialog, EggsClipboardDlg::kFirstPage)->isChecked());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(u"Valid range is 0 to "_s)) << ui.boxes()[0].text.toStdString();
}

TEST_F(EggsClipboardTest, TheCategoryMenuSkipsThePromptAndLeavesTheRememberedChoice) {
  AddInBarn(u"Hen A", hens_);
  // The remembered choice starts as by flock, the opposite of what the category menu opens, so a
  // change to it would show.
  const int32_t byFlock = 0;
  WriteRegistryDword(0, ProductKeyPath, &byFlock, kDefaultsSubKey, u"LastEggClipboard");
  ui.planDialog([](QDialog& d) {
    EXPECT_NE(qobject_cast<EggsClipboardDlg*>(&d), nullptr) << "no prompt first";
    EXPECT_EQ(Control<QLabel>(d, EggsClipboardDlg::kSubjectHeading)->text(), u"Animal"_s);
    ExpectDialogWindowButtons(d);
    SaveScreenshot(d, "EggsClipboardByBird");
    Press(d, EggsClipboardDlg::kCancel);
  });
  // With true as its third argument the call opens the by-bird clipboard directly. Cancel makes it
  // return 2.
  EXPECT_EQ(ShowEggsClipboard(nullptr, db_, true, category_), 2);
  // Starts at a value that is never stored here, so a failed read cannot pass for the expected 0.
  int32_t remembered = -1;
  ReadRegistryDword(0, ProductKeyPath, &remembered, kDefaultsSubKey, u"LastEggClipboard");
  EXPECT_EQ(remembered, 0);

  // Without the category the prompt comes first, set to the remembered flock. OK there stores the
  // new choice.
  ui.planDialog([](QDialog& d) {
    ASSERT_NE(qobject_cast<EggsClipboardPromptDlg*>(&d), nullptr);
    EXPECT_TRUE(Control<QRadioButton>(d, EggsClipboardPromptDlg::kByFlock)->isChecked());
    Control<QRadioButton>(d, EggsClipboardPromptDlg::kByBird)->setChecked(true);
    ExpectDialogWindowButtons(d);
    SaveScreenshot(d, "EggsClipboardPrompt");
    Press(d, EggsClipboardPromptDlg::kOk);
  });
  // Scripts are used in the order they were planned: the first takes the prompt, this one the
  // clipboard. The choice is remembered although the clipboard itself is cancelled.
  ui.planDialog([](QDialog& d) { Press(d, EggsClipboardDlg::kCancel); });
  EXPECT_EQ(ShowEggsClipboard(nullptr, db_, false, category_), 2);
  ReadRegistryDword(0, ProductKeyPath, &remembered, kDefaultsSubKey, u"LastEggClipboard");
  EXPECT_EQ(remembered, 1);
}

TEST_F(EggsClipboardTest, OkWithoutAnEntryNamesTheFirstRowsChooser) {
  auto dialog = Open(false);
  // The date is filled in so that the missing subject is what OK complains about.
  Edit(*dialog, kClipDate)->setText(FormatStoredDate(u"a20240601"_s, 0));
  ui.planAnswer(IDOK);
  Press(*dialog, EggsClipboardDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, u"Specie"_s);
  EXPECT_EQ(ui.boxes()[0].text, u"Error: Missing information"_s);
  SaveScreenshot(*dialog, "EggsClipboardByFlock");
}

}  // namespace
