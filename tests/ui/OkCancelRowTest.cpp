// The OK / Cancel row most dialogs end with.
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/OkCancelRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

#include <gtest/gtest.h>

TEST(OkCancelRow, DefaultOkThenCancelAtTheRightRegisteredUnderTheirIds) {
  QDialog dialog;
  auto* layout = new DialogLayout(&dialog);
  // The ids are passed in the order OK, Cancel, the same order in which the buttons come back
  // after the row.
  const auto [row, ok, cancel] = MakeOkCancelRow(layout, &dialog, 1, 2, kAnchorBottomRight);
  auto* column = new QVBoxLayout(&dialog);
  // The row comes back as a layout of its own; adding it to the column makes it part of the
  // dialog's layout.
  column->addLayout(row);

  EXPECT_EQ(ok->text(), Text(kTextOK));
  EXPECT_EQ(cancel->text(), Text(kTextCancel));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(cancel->isDefault());
  EXPECT_EQ(layout->control<QPushButton>(1), ok);
  EXPECT_EQ(layout->control<QPushButton>(2), cancel);
  for (const ControlSlot& slot : layout->controls()) EXPECT_EQ(slot.anchor, kAnchorBottomRight);

  // The count has to stop the test when it is wrong, since itemAt() answers null past the end and
  // the next lines dereference it. The stretch at 0 pushes the buttons to the right.
  ASSERT_EQ(row->count(), 3);
  EXPECT_NE(row->itemAt(0)->spacerItem(), nullptr);
  EXPECT_EQ(row->itemAt(1)->widget(), ok);
  EXPECT_EQ(row->itemAt(2)->widget(), cancel);

  // Nothing is connected: Cancel leaves the dialog to the caller's slot.
  dialog.show();
  cancel->click();
  EXPECT_TRUE(dialog.isVisible());
}

TEST(OkCancelRow, ApplySitsBetweenOkAndCancelUnderItsId) {
  QDialog dialog;
  auto* layout = new DialogLayout(&dialog);
  // The ids follow the order of the buttons, not of the numbers: OK is 1, Apply 3 and Cancel 2.
  const auto [row, ok, apply, cancel] = MakeOkApplyCancelRow(layout, &dialog, 1, 3, 2);
  auto* column = new QVBoxLayout(&dialog);
  column->addLayout(row);

  EXPECT_EQ(apply->text(), Text(kTextApply));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(apply->isDefault());
  EXPECT_EQ(layout->control<QPushButton>(3), apply);
  ASSERT_EQ(row->count(), 4);
  EXPECT_EQ(row->itemAt(1)->widget(), ok);
  EXPECT_EQ(row->itemAt(2)->widget(), apply);
  EXPECT_EQ(row->itemAt(3)->widget(), cancel);
}
