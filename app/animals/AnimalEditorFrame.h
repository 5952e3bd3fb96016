// The tabbed frame of the editors whose records hang off animals (events, alternate
// names and identifiers, characteristics, milking and eggs): the pages' tabs above the
// list of the record's animals, then the help, add and remove buttons, OK and Cancel.
#pragma once

class DialogLayout;
class QDialog;
class QPushButton;
class QTabWidget;
class QToolButton;
class RecordListView;

struct AnimalEditorFrame {
  enum ControlId : int { kTabs = 1307, kAnimals = 1147, kHelp = 6, kAdd = 1264, kRemove = 1054, kOk = 1, kCancel = 2 };

  QTabWidget* tabs = nullptr;
  RecordListView* animals = nullptr;
  QToolButton* help = nullptr;
  QToolButton* add = nullptr;
  QToolButton* remove = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
};

struct AnimalEditorFrameShape {
  int tabsStretch = 3;
  int animalsStretch = 1;
  int animalsMinimumHeight = 100;
  // Without them the add and remove buttons exist (the frame's controls are fixed) but
  // stay hidden and disabled: the record has one animal at most.
  bool animalButtons = true;
};

// Builds the frame into `dialog` (whose layout is `layout`); pages are added to its tabs.
AnimalEditorFrame BuildAnimalEditorFrame(QDialog* dialog, DialogLayout* layout, const AnimalEditorFrameShape& shape);
