// The Tab key walked once around a window, as a keyboard user goes through it: every
// enabled, shown control that takes input is reached, each once in a cycle, in the
// order the window lays them out (top to bottom, and in the reading direction across a
// row; a new column of controls beside the ones before may start again at the top), and
// each looks different while it has the focus (ui/FocusShown.h). A window with tabs is
// walked with each of its pages in front in turn: the tabs come before the page's
// controls, and a hidden page's controls are not in the cycle.
#pragma once

#include <QImage>
#include <QStringList>

class QWidget;

// What went wrong on the walk around `window`, a line each; empty when nothing did. The
// window must be shown; it is made the active window first.
QStringList TabWalkFaults(QWidget& window);

// How many pixels of the two pictures differ clearly (by more than a faint shade); every
// pixel when their sizes differ.
int ClearlyDifferentPixels(const QImage& a, const QImage& b);
