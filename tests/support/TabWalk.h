// The Tab key walked once around a window, as a keyboard user goes through it: every
// enabled, shown control that takes input is reached, each once in a cycle, in the
// order the window lays them out (top to bottom, and in the reading direction across a
// row; a new column of controls beside the ones before may start again at the top), and
// each shows a mark while it has the focus, as large as a line around it (ui/FocusShown.h). A window with tabs is
// walked with each of its pages in front in turn: the tabs come before the page's
// controls, and a hidden page's controls are not in the cycle.
#pragma once

#include <QImage>
#include <QStringList>

class QWidget;

// What went wrong on the walk around `window`, a line each; empty when nothing did. The
// window must be shown; it is made the active window first.
QStringList TabWalkFaults(QWidget& window);

// How much a control's focus mark shows: the pixels of the picture of the control with
// the focus that differ from the one without it by a contrast of at least 3:1 (every pixel
// when their sizes differ), and the least a mark seen at a glance changes, the area of a
// line one pixel wide around the control (both in the pictures' own pixels).
struct FocusMark {
  int changed = 0;
  int needed = 0;
  bool shows() const { return changed >= needed; }
};
FocusMark MeasureFocusMark(const QImage& focused, const QImage& unfocused);
