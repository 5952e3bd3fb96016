#pragma once
// The animal's name edited in place in the main window's Details-2 list, as the user
// reaches it: the animal selected in its category, its own row in Details-1, a click on
// the name's cell.

#include "main/AppContext.h"
#include "details/DetailCellEditors.h"
#include "details/DetailNodes.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"
#include "ui/lists/ListView.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// Shows the fields of `animal`, listed in `category`, in Details-2; that list.
inline RecordListView* ShowAnimalFields(MainDlg& main, RecordId category, RecordId animal) {
  MainSelection selection;
  selection.categoryKey = category;
  selection.animalKey = animal;
  EXPECT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, selection, 1), 1);
  RecordListView* details1 = main.list(MainDlg::kDetails1);
  for (int row = 0; row < details1->records()->count(); ++row)
    if (DetailNodeAt(details1, row)->kind == kRowAnimal) SelectListRow(details1, row);
  EXPECT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillDetails2, MainSelection{}, 1), 1);
  return main.list(MainDlg::kDetails2);
}

// Clicks the animal's name in `details2`; the editor the click opened there, or null.
inline QLineEdit* ClickAnimalNameCell(RecordListView* details2) {
  const int row = FindDetailRow(details2, kRowAnimal, 0x4);
  EXPECT_GE(row, 0) << "no row of the animal's name";
  if (row < 0) return nullptr;
  const QRect cell = details2->visualRect(details2->records()->index(row, 1));
  QTest::mouseClick(details2->viewport(), Qt::LeftButton, {}, cell.center());
  return CellEditingOf(details2) ? CellEditingOf(details2)->lineEdit() : nullptr;
}
