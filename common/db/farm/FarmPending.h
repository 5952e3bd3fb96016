// What a killed program left pending on the farms (renames, deletes and restores part
// way) and what stands in the way of a command on a farm because of it: one place that
// every command asks, so that no kind of pending work is missed by one of them.
#pragma once

#include <QStringList>

// Finishes, or undoes where it cannot be finished, every rename, delete and restore that
// a killed program of this user left behind, then removes the scratch files of killed
// jobs. Answers, one line each, what the user is to be told. What the next start of the
// main program runs before any farm is opened.
QStringList FinishInterruptedFarmWork();
