// The amounts typed into the clipboards' rows, in a right-to-left language: each still
// reads left to right.
#include "app/clipboards/ClipboardsFixture.h"

#include "clipboards/EggsClipboardDlg.h"
#include "clipboards/MilkingClipboardDlg.h"

#include "support/ReadingOrder.h"

#include <QLineEdit>

#include <vector>

namespace {

class ClipboardAmountsTest : public ClipboardsTest {};

TEST_F(ClipboardAmountsTest, RightToLeftAnAmountStillReadsLeftToRight) {
  // Both options are stored before the dialogs are built, so that they start with liters and egg
  // scheme 3.
  ASSERT_EQ(WriteOptionNumber(db_, kOptionMilkUnit, kMilkLiters), 1);
  ASSERT_EQ(WriteOptionNumber(db_, kOptionEggScheme, 3), 1);
  AddInBarn(u"Doe", AddSpecies(u"Goat", 0x1));
  AddSpecies(u"Chicken", 0x2);
  // Held in a named variable so that the right-to-left layout lasts until the end of the test; it
  // comes before the dialogs so that they are built under it.
  const RightToLeftApplication rightToLeft;
  MilkingClipboardDlg milking(db_, true, category_);
  EggsClipboardDlg eggs(db_, false, category_);
  ASSERT_TRUE(milking.start());
  ASSERT_TRUE(eggs.start());
  for (QDialog* dialog : std::initializer_list<QDialog*>{&milking, &eggs}) {
    dialog->show();
    Settle();
    // Without a mirrored dialog the checks below would pass for the wrong reason.
    ASSERT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
  }
  const MilkingClipboardDlg::RowControls& m = MilkingClipboardDlg::kRowControls[0];
  const EggsClipboardDlg::RowControls& e = EggsClipboardDlg::kRowControls[0];
  const struct {
    const char* what;
    QDialog* dialog;
    std::vector<std::pair<int, const char*>> parts;  // left to right, with what is typed into the edits
    const char* reads;
  } rows[] = {
      {"milk", &milking, {{m.quantityWhole, "12"}, {m.separator, nullptr}, {m.quantityFraction, "5"}}, "12.5"},
      {"cream", &milking, {{m.creamWhole, "5"}, {m.creamPoint, nullptr}, {m.creamFraction, "25"}}, "5.25"},
      {"egg weight", &eggs, {{e.weightWhole, "12"}, {e.weightPoint, nullptr}, {e.weightHundredths, "50"}}, "12.50"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<QWidget*> parts;
    // A part with no typed text is the point between the two edits; it is only located, not
    // filled.
    for (const auto& [id, typed] : row.parts) {
      parts.push_back(Control(*row.dialog, id));
      if (typed) Control<QLineEdit>(*row.dialog, id)->setText(QString::fromUtf8(typed));
    }
    // The whole part must stay left of the fraction on screen. Were the row mirrored with its
    // dialog, 12 and 5 would read 5.12 instead of 12.5.
    EXPECT_LT(parts.front()->mapToGlobal(QPoint(0, 0)).x(), parts.back()->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_EQ(TextReadLeftToRight(parts), row.reads);
  }
}

}  // namespace
