// The Report Options dialog over a real farm: the boxes each kind of report offers, what
// OK hands back, and the category a By Category report is made for.
#include "reports/ReportOptionsDlg.h"

#include "db/FarmFixture.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "db/records/AnimalRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>

namespace {

using Id = ReportOptionsDlg::ControlId;

// Boxes that share one rule for being ticked and enabled. Breeding and Incubation are left out
// because they stay greyed for each kind tested below and are ticked only for All Data;
// Unpopulated Fields starts unticked.
const std::vector<int> kSectionBoxes = {Id::kEvents,    Id::kCharacteristics, Id::kMilking,     Id::kEggs,
                                        Id::kFinancial, Id::kContacts,        Id::kCategories,  Id::kSpecies,
                                        Id::kBreeds,    Id::kLocations,       Id::kEventTypes,  Id::kMedications,
                                        Id::kLists,     Id::kRin};

class ReportOptionsTest : public FarmDbTest {
 protected:
  // Hands back the new row's key, so that a test can compare it with CategoryId without going
  // through the name, which may differ from another only in case.
  RecordId AddCategory(const char16_t* name) {
    return StoreNewRow<CategoryRecord>(db_, kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, name); }, 1);
  }

  static QCheckBox* Box(QDialog& dialog, int id) { return Control<QCheckBox>(dialog, id); }
  // Every switch from Details to Unpopulated Fields, in the record's order.
  static std::vector<int32_t> Switches(const ReportOptions& o) {
    // Tests index into this list, so its order matters: Details is 0, Breeding 6 and Unpopulated
    // Fields 17, 18 entries in all. Summary is not among them and has to be checked separately.
    return {o.Details, o.Events,    o.Characteristics, o.Milking,   o.Eggs,       o.Financial,   o.Breeding,
            o.Incubation, o.Contacts, o.Categories,   o.Species,   o.Breeds,     o.Locations,   o.EventTypes,
            o.Medications, o.Lists,  o.Rin,           o.UnpopulatedFields};
  }
};

TEST_F(ReportOptionsTest, EachKindOpensWithItsDefaultsAndLocks) {
  struct Case {
    ReportKind kind;
    // sectionsEnabled covers kSectionBoxes, while clipboardsChecked covers the Breeding and
    // Incubation boxes.
    bool summary, detailsEnabled, sectionsEnabled, clipboardsChecked, categoryShown;
  } const cases[] = {
      {kReportAllData, true, false, false, true, false},
      {kReportByAnimal, false, true, true, false, false},
      {kReportByCategory, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The dialog writes its answer into this record on OK, so the record has to outlive the
    // dialog.
    ReportOptions options = DefaultReportOptions(c.kind);
    ReportOptionsDlg dialog(options, db_, false);
    // Qt reports a child of an unshown window as not visible, so the category check below needs
    // the dialog on screen.
    dialog.show();
    EXPECT_EQ(Box(dialog, Id::kSummary)->isChecked(), c.summary);
    EXPECT_TRUE(Box(dialog, Id::kDetails)->isChecked());
    EXPECT_EQ(Box(dialog, Id::kDetails)->isEnabled(), c.detailsEnabled);
    for (int id : kSectionBoxes) {
      EXPECT_TRUE(Box(dialog, id)->isChecked()) << id;
      EXPECT_EQ(Box(dialog, id)->isEnabled(), c.sectionsEnabled) << id;
    }
    for (int id : {Id::kBreeding, Id::kIncubation}) {
      EXPECT_EQ(Box(dialog, id)->isChecked(), c.clipboardsChecked);
      EXPECT_FALSE(Box(dialog, id)->isEnabled());
    }
    EXPECT_FALSE(Box(dialog, Id::kUnpopulated)->isChecked());
    EXPECT_TRUE(Box(dialog, Id::kUnpopulated)->isEnabled());
    EXPECT_EQ(Control(dialog, Id::kCategory)->isVisible(), c.categoryShown);
    EXPECT_TRUE(Control<QRadioButton>(dialog, Id::kDisplay)->isChecked());
    EXPECT_FALSE(Control(dialog, Id::kEmail)->isEnabled()) << "no e-mail configured";
    if (c.kind == kReportAllData) SaveScreenshot(dialog, "report-options-all-data");
    // This box starts unticked. The click proves that a change reaches the record, and it turns on
    // the last of the 18 switches, which the All Data loop below expects to be 1.
    Box(dialog, Id::kUnpopulated)->click();
    Press(dialog, Id::kOk);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(options.UnpopulatedFields, 1);
    EXPECT_EQ(options.Breeding, c.clipboardsChecked ? 1 : 0);
    if (c.kind == kReportAllData) {
      for (int32_t on : Switches(options)) EXPECT_EQ(on, 1) << "All Data has every section";
    }
  }
}

// Details governs the section boxes and Unpopulated Fields; Summary and Details together govern
// OK, which needs at least one of them.
TEST_F(ReportOptionsTest, WithoutDetailsEverySectionGoesOffAndNeitherPartCannotBeConfirmed) {
  ReportOptions options = DefaultReportOptions(kReportByCategory);
  options.Breeding = 1;  // a caller's clipboard choice survives
  ReportOptionsDlg dialog(options, db_, false);
  dialog.show();
  Box(dialog, Id::kDetails)->click();
  for (int id : kSectionBoxes) {
    EXPECT_TRUE(Box(dialog, id)->isChecked()) << "the boxes keep their ticks, greyed";
    EXPECT_FALSE(Box(dialog, id)->isEnabled()) << id;
  }
  EXPECT_FALSE(Box(dialog, Id::kUnpopulated)->isEnabled());
  EXPECT_TRUE(Control(dialog, Id::kOk)->isEnabled());
  Box(dialog, Id::kSummary)->click();
  EXPECT_FALSE(Control(dialog, Id::kOk)->isEnabled());
  // Calling accept() directly goes past the greyed button, so the dialog's own refusal is what
  // gets tested; an accepted dialog would be hidden.
  dialog.accept();  // Enter on a greyed OK does nothing
  EXPECT_TRUE(dialog.isVisible());
  Box(dialog, Id::kSummary)->click();
  EXPECT_TRUE(Control(dialog, Id::kOk)->isEnabled());
  Press(dialog, Id::kOk);
  EXPECT_EQ(options.Summary, 1);
  // One zero for each entry of Switches. The section boxes still show ticks, yet come back as 0
  // because Details is off; only the Breeding value the caller set stays 1, although its box is
  // greyed.
  std::vector<int32_t> expected(18, 0);
  expected[6] = 1;  // Breeding
  EXPECT_EQ(Switches(options), expected);
}

TEST_F(ReportOptionsTest, ByCategoryAnswersTheChosenEntrysKey) {
  const RecordId goats = AddCategory(u"Goats");
  const RecordId twin = AddCategory(u"GOATS");  // looked up by name it would be the other one
  const RecordId ducks = AddCategory(u"Ducks");
  struct Case {
    // The category the dialog opens with; 0 stands for all categories, both here and in the
    // answer.
    RecordId preset;
    QString choose;  // empty: keep what the dialog shows
    RecordId expected;
  } const cases[] = {
      {twin, {}, twin}, {goats, QStringLiteral("GOATS"), twin}, {ducks, QStringLiteral("<< All >>"), 0},
      {0, QStringLiteral("Goats"), goats}};
  for (const Case& c : cases) {
    ReportOptions options = DefaultReportOptions(kReportByCategory, c.preset);
    ReportOptionsDlg dialog(options, db_, false);
    dialog.show();
    auto* combo = Control<QComboBox>(dialog, Id::kCategory);
    // The "<< All >>" entry and the three categories added above.
    ASSERT_EQ(combo->count(), 4);
    // An exact match respects case, so "GOATS" finds twin and not goats. The second case thus
    // opens on goats, switches to the other spelling and must answer twin's key.
    if (!c.choose.isEmpty()) combo->setCurrentIndex(combo->findText(c.choose, Qt::MatchExactly));
    Press(dialog, Id::kOk);
    EXPECT_EQ(options.CategoryId, c.expected) << c.choose.toStdString();
  }
}

// The category list orders names as the main lists do, not by their stored bytes.
TEST_F(ReportOptionsTest, CategoriesAreListedInTheOrderOfTheLists) {
  // By stored bytes capitals would come first: Beef, Beta, Zulu, alpha, beta. The expected list
  // puts alpha before Beef and Zulu last.
  for (const char16_t* name : {u"Beef", u"Zulu", u"alpha", u"beta"}) AddCategory(name);
  // Stored after "beta" but listed before it, so names that differ only in case do not simply keep
  // the order they were added in.
  const RecordId beta = AddCategory(u"Beta");
  ReportOptions options = DefaultReportOptions(kReportByCategory, beta);
  ReportOptionsDlg dialog(options, db_, false);
  dialog.show();
  auto* combo = Control<QComboBox>(dialog, Id::kCategory);
  QStringList shown;
  for (int i = 0; i < combo->count(); ++i) shown += combo->itemText(i);
  EXPECT_EQ(shown, (QStringList{"<< All >>", "alpha", "Beef", "Beta", "beta", "Zulu"}));
  EXPECT_EQ(combo->currentText(), QStringLiteral("Beta")) << "the chosen category stays chosen";
  Press(dialog, Id::kOk);
  EXPECT_EQ(options.CategoryId, beta);
}

TEST_F(ReportOptionsTest, PedigreeAsksOnlyWhereTheReportGoes) {
  for (bool offered : {false, true}) {
    ReportOptions options = DefaultReportOptions(kReportPedigree);
    // Preset to e-mail in both rounds: where e-mail is not offered, the dialog has to fall back to
    // Display and also answer that.
    options.Output = kReportEmail;
    ReportOptionsDlg dialog(options, db_, offered);
    dialog.show();
    // A pedigree's dialog does not have these controls at all, so the lookup gives null instead of
    // a hidden widget.
    EXPECT_EQ(Control(dialog, Id::kSummary), nullptr);
    EXPECT_EQ(Control(dialog, Id::kHelp), nullptr);
    EXPECT_EQ(Control(dialog, Id::kEmail)->isEnabled(), offered);
    EXPECT_EQ(Control<QRadioButton>(dialog, Id::kEmail)->isChecked(), offered) << "never preset where greyed";
    if (offered) SaveScreenshot(dialog, "report-options-pedigree");
    Press(dialog, Id::kOk);
    EXPECT_EQ(options.Output, offered ? kReportEmail : kReportDisplay);
    EXPECT_EQ(options.Kind, kReportPedigree);
    EXPECT_EQ(options.Summary + options.Details, 0);
  }
}

TEST_F(ReportOptionsTest, CancelAndEscapeLeaveTheOptionsAsTheCallerSetThem) {
  for (bool escape : {false, true}) {
    ReportOptions options = DefaultReportOptions(kReportByAnimal);
    ReportOptionsDlg dialog(options, db_, true);
    dialog.show();
    // Each click departs from the By Animal defaults, which are Summary off, Details on and
    // Display, so a choice leaking into the record would show in the checks below.
    Box(dialog, Id::kSummary)->click();
    Box(dialog, Id::kDetails)->click();
    Control<QRadioButton>(dialog, Id::kEmail)->click();
    if (escape)
      QTest::keyClick(&dialog, Qt::Key_Escape);
    else
      Press(dialog, Id::kCancel);
    // Both ways out end with 2, which is not QDialog::Rejected (0).
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_EQ(Switches(options), Switches(DefaultReportOptions(kReportByAnimal)));
    EXPECT_EQ(options.Summary, 0);
    EXPECT_EQ(options.Output, kReportDisplay);
  }
}

}  // namespace
