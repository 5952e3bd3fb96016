// What a row of controls reads from left to right on the screen, the order in which a
// text's characters are drawn, and a right-to-left application for the length of a test.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>

#include <algorithm>
#include <string>
#include <utility>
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

// The characters of `text` from left to right, as their places in the text, when it is
// laid out in `direction` (marks of direction left out).
inline std::vector<qsizetype> CharactersLeftToRight(const QString& text, Qt::LayoutDirection direction, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(direction);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(100000);
  layout.endLayout();
  std::vector<std::pair<qreal, qsizetype>> placed;
  qsizetype kept = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].category() == QChar::Other_Format) continue;
    const QList<QGlyphRun> runs = layout.glyphRuns(int(i), 1);
    qreal middle = 0;
    for (const QGlyphRun& run : runs) middle += run.boundingRect().center().x();
    placed.emplace_back(runs.isEmpty() ? 0 : middle / qreal(runs.size()), kept++);
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<qsizetype> order;
  for (const auto& [x, at] : placed) order.push_back(at);
  return order;
}
