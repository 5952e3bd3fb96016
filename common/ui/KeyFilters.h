// Keys and clicks of standard controls turned into private messages for the window that
// owns them (the nearest window or page with a DialogLayout):
// - lists: Enter (on release) and Space -> kMsgEnterKey, Insert -> kMsgInsertKey,
//   Delete -> kMsgDeleteKey; Enter no longer presses the dialog's default button; header
//   titles red on white (what a list's row drives follows it through a RowFollower,
//   whatever key or click moved it);
// - activating controls: Enter (on release), Space or a left click -> kMsgActivate;
// - tab controls: getting the focus other than by Tab or Shift+Tab tells the current
//   page (kMsgTabFocused), which puts it into its first field;
// - the whole part of a two-part number: a decimal mark (the region's own, the Arabic
//   "٫", the keypad's decimal key) and the mark the `separator` label shows between
//   the parts (the group mark between pounds and ounces) are not typed but posted as
//   kMsgDecimalSeparator; the region's group mark otherwise and a point or comma that is
//   not its decimal mark are not typed; text pasted (the paste keys, the context menu,
//   the middle button) goes in as PasteIntoWholePart puts it.
#pragma once

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

void SubclassListKeys(QAbstractItemView* list);
void SubclassActivateKeys(QWidget* control);
void SubclassTabFocus(QTabWidget* tabs);
void SubclassNumericEdit(QLineEdit* field, const QLabel* separator = nullptr);
// Takes any of the above off a control again.
void RestoreKeyHandling(QWidget* control);

// The window a control's messages go to.
QWidget* MessageTargetOf(const QWidget* control);
