// Short ways for a test to reach a dialog's registered controls and press its buttons.
#pragma once

#include "ui/DialogLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

template <class W = QWidget>
W* Control(QDialog& dialog, int id) {
  return DialogLayout::Of(&dialog)->control<W>(id);
}

inline void Press(QDialog& dialog, int id) { Control<QAbstractButton>(dialog, id)->click(); }

// Lets posted events, and what they post in turn, run.
inline void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}
