// The egg and milking editors open on today when the farm asks for it. The date they
// show is in the user's locale ("15 déc. 2026"), and OK must take it as it stands, in
// every month.
#include "app/events/EventsFixture.h"

#include "production/EggEditor.h"
#include "production/MilkingEditor.h"
#include "production/ProductionEditDlg.h"
#include "production/ProductionPage.h"

#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "db/options/FarmOptions.h"
#include "ui/DialogLayout.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

class ProductionTodayTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    animal_ = AddAnimal(u"Daisy");
    ASSERT_EQ(WriteOptionNumber(db_, kOptionEggScheme, 3), 1);
    ASSERT_EQ(WriteOptionNumber(db_, kOptionEggToday, 1), 1);
    ASSERT_EQ(WriteOptionNumber(db_, kOptionMilkToday, 1), 1);
    ASSERT_EQ(WriteOptionNumber(db_, kOptionMilkUnit, kMilkLiters), 1);
  }
  void TearDown() override {
    SetClockForTests(std::nullopt);
    SetRegionalState(saved_);
    EventsTest::TearDown();
  }
  // Opens the next editor with `open`, presses OK on what it shows (a milking needs its
  // quantity too) and answers what the editor showed and, when it refused, why.
  template <class Open>
  std::pair<QString, QString> AcceptToday(Open open, bool milking) {
    QString shown;
    QString refused;
    ui.planDialog([&](QDialog& dialog) {
      auto& editor = static_cast<ProductionEditDlg&>(dialog);
      Settle();
      auto* layout = DialogLayout::Of(editor.page());
      shown = layout->control<QLineEdit>(ProductionPage::kDate)->text();
      if (milking) layout->control<QLineEdit>(MilkingGeneralPage::kQuantityWhole)->setText(u"12"_s);
      Press(editor, ProductionEditDlg::kOk);
      if (!editor.isVisible()) return;
      refused = ui.boxes().empty() ? u"<no box>"_s : ui.boxes().back().text;
      Press(editor, ProductionEditDlg::kCancel);
    });
    open();
    return {shown, refused};
  }
  RecordId animal_ = 0;
  const RegionalState saved_ = CurrentRegionalState();
};

TEST_F(ProductionTodayTest, TheEditorsTakeTheirOwnTodayInTheUsersLocale) {
  for (const uint32_t locale : {1031u, 1036u}) {
    SetRegionalState(RegionalStateForLocale(locale));
    for (int month = 1; month <= 12; ++month) {
      const QDate today(2026, month, 15);
      SetClockForTests(QDateTime(today, QTime(8, 0)));
      const QString stored = u"a"_s + today.toString(u"yyyyMMdd"_s);
      const auto [eggShown, eggRefused] =
          AcceptToday([&] { ShowAddEggDialog(nullptr, db_, nullptr, animal_); }, false);
      EXPECT_EQ(eggRefused.toStdString(), "") << locale << " eggs of " << eggShown.toStdString();
      EXPECT_EQ(StoredOne(u"SELECT DATE FROM dbEggs ORDER BY rowid DESC LIMIT 1"_s).toStdString(), stored.toStdString());
      const auto [milkShown, milkRefused] =
          AcceptToday([&] { ShowAddMilkingDialog(nullptr, db_, nullptr, animal_); }, true);
      EXPECT_EQ(milkRefused.toStdString(), "") << locale << " milking of " << milkShown.toStdString();
      EXPECT_EQ(StoredOne(u"SELECT DATE FROM dbMilking ORDER BY rowid DESC LIMIT 1"_s).toStdString(),
                stored.toStdString());
    }
  }
}

}  // namespace
