// Texts that mix right-to-left words (Arabic, Hebrew ...) with numbers and left-to-right
// words, shown in order. Next to an Arabic word a number takes the word's direction, so
// "12 أكتوبر 2022" in a left-to-right line is drawn "12 2022 أكتوبر", and a name with its
// number, "بقرة ١٢ (أ) [6]", as "[6] (أ) ١٢ بقرة". Set apart (isolated), each right-to-left
// run with the numbers in and around it reads as one piece, in its own direction, and
// keeps its place among the rest of the line, whatever the line's direction.
#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// The first-strong isolate and its end (FSI, PDI).
inline constexpr char16_t kFirstStrongIsolate = u'\u2068';
inline constexpr char16_t kPopDirectionalIsolate = u'\u2069';

// The runs of `text` to set apart, as (start, length), in order: each a maximal run of
// blank-separated words that are right-to-left words or plain numbers (digits of any
// script with their signs and separators, "12:30", "١٢٫٥"), holding at least one
// right-to-left word. None for a text without right-to-left letters.
std::vector<std::pair<qsizetype, qsizetype>> RightToLeftRuns(QStringView text);

// `text` with each such run between FSI and PDI, for a text drawn on screen; the text
// itself when it has none. Never for a text that is stored, compared or copied.
QString IsolateRightToLeftRuns(QStringView text);

// `text` with each run escaped by `escape` and put between `open` and `close` (the
// markup of an isolate in a page), and what lies between the runs escaped as well.
template <class Escape>
QString MarkRightToLeftRuns(const QString& text, const QString& open, const QString& close, Escape escape) {
  const auto runs = RightToLeftRuns(text);
  if (runs.empty()) return escape(text);
  QString marked;
  qsizetype done = 0;
  for (const auto& [start, length] : runs) {
    marked += escape(text.mid(done, start - done)) + open + escape(text.mid(start, length)) + close;
    done = start + length;
  }
  return marked + escape(text.mid(done));
}
