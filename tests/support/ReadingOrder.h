// What a row of controls reads from left to right on the screen, and a right-to-left
// application for the length of a test.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string>
#include <vector>

// The texts of `parts` (edits, labels and drop-downs, shown) joined in the order they
// stand on the screen, leftmost first.
inline std::string TextReadLeftToRight(std::vector<QWidget*> parts) {
  std::stable_sort(parts.begin(), parts.end(), [](QWidget* a, QWidget* b) {
    return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
  });
  QString text;
  for (QWidget* part : parts) {
    if (auto* edit = qobject_cast<QLineEdit*>(part)) text += edit->text();
    else if (auto* label = qobject_cast<QLabel*>(part)) text += label->text();
    else if (auto* combo = qobject_cast<QComboBox*>(part)) text += combo->currentText();
  }
  return text.toStdString();
}

// The application laid out right to left, as under a right-to-left language, until the
// end of the scope.
struct RightToLeftApplication {
  RightToLeftApplication() { QApplication::setLayoutDirection(Qt::RightToLeft); }
  ~RightToLeftApplication() { QApplication::setLayoutDirection(Qt::LeftToRight); }
  RightToLeftApplication(const RightToLeftApplication&) = delete;
  RightToLeftApplication& operator=(const RightToLeftApplication&) = delete;
};
