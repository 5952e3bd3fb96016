// Short ways for a test to reach a dialog's registered controls and press its buttons.
#pragma once

#include "ui/DialogLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTest>

template <class W = QWidget>
W* Control(QDialog& dialog, int id) {
  return DialogLayout::Of(&dialog)->control<W>(id);
}

inline void Press(QDialog& dialog, int id) { Control<QAbstractButton>(dialog, id)->click(); }

// Lets posted events, and what they post in turn, run.
inline void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Types `text` into `widget` key by key, as a keyboard of another script does: each
// character one key press bearing it, a character of two units (a Chakma digit) too
// (QTest::keyClicks takes ASCII only).
inline void TypeCharacters(QWidget* widget, const QString& text) {
  for (const char32_t c : text.toUcs4())
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
}

// Pastes `text` into `widget` with the paste keys (Ctrl+V), through the system clipboard.
inline void PasteWithKeys(QWidget* widget, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
  Settle();
}
