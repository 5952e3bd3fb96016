/*
 * Makes the widgets of an animal editor, stacks them in a vertical layout on the dialog and hands
 * them back as plain pointers. Tabs and list are registered with the DialogLayout under the ids of
 * AnimalEditorFrame, and the three bitmap buttons are created through it. The list gets its
 * columns and row formatting here but no rows; the tabs get no pages.
 */
#include "animals/AnimalEditorFrame.h"

#include "animals/AnimalListRows.h"

#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/OkCancelRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

AnimalEditorFrame BuildAnimalEditorFrame(QDialog* dialog, DialogLayout* layout, const AnimalEditorFrameShape& shape) {
  AnimalEditorFrame frame;
  frame.tabs = new QTabWidget(dialog);
  layout->registerControl(AnimalEditorFrame::kTabs, frame.tabs, kAnchorGrowWidth);
  frame.animals = new RecordListView(dialog);
  layout->registerControl(AnimalEditorFrame::kAnimals, frame.animals, kAnchorGrow);
  PrepareListView(frame.animals, 1040, 0);
  UseAnimalListRows(frame.animals, 1);
  frame.animals->watchColumnChanges(1040);
  frame.animals->setMinimumHeight(shape.animalsMinimumHeight);

  frame.help = layout->addBitmapButton(AnimalEditorFrame::kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  frame.add = layout->addBitmapButton(AnimalEditorFrame::kAdd, kBitmapNew, kBitmapNewPressed, kAnchorBottom);
  frame.remove = layout->addBitmapButton(AnimalEditorFrame::kRemove, kBitmapDelete, kBitmapDeletePressed, kAnchorBottom);
  layout->setTip(AnimalEditorFrame::kAdd, kTextAddItemToList, kTextAdd);
  layout->setTip(AnimalEditorFrame::kRemove, kTextDeleteItemInList, kTextDelete);
  // Remove waits for a selected row; without animal buttons neither is ever offered.
  frame.remove->setEnabled(false);
  // Remove starts hidden whatever the shape says, so an editor that offers it has to show it as
  // well as enable it.
  frame.remove->hide();
  if (!shape.animalButtons) {
    frame.add->setEnabled(false);
    frame.add->hide();
  }

  const auto [buttons, ok, cancel] =
      MakeOkCancelRow(layout, dialog, AnimalEditorFrame::kOk, AnimalEditorFrame::kCancel, kAnchorBottomRight);
  frame.ok = ok;
  frame.cancel = cancel;
  // Positions 0 to 2 put help, add and remove, in that order, ahead of what the row already holds.
  buttons->insertWidget(0, frame.help);
  buttons->insertWidget(1, frame.add);
  buttons->insertWidget(2, frame.remove);
  auto* main = new QVBoxLayout(dialog);
  // With the default stretches of 3 and 1 the tabs take about three quarters of the height, while
  // the list keeps its minimum height.
  main->addWidget(frame.tabs, shape.tabsStretch);
  main->addWidget(frame.animals, shape.animalsStretch);
  main->addLayout(buttons);
  return frame;
}
