// Texts that mix right-to-left words (Arabic, Hebrew, Persian ...) with numbers,
// brackets and left-to-right words, shown among other words. A field (a name, a cell, a
// date) is set apart (isolated) whole: it takes the direction of its first strong letter
// and keeps its place among the words around it, and its inside is ordered as the same
// text alone would be. "Bella (بيلا 2)" and "شركة العلف 3 & أولاده" read as typed only
// whole: split at a bracket, "&" or a number, the pieces are put in the wrong order.
#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// The first-strong isolate and its end (FSI, PDI).
inline constexpr char16_t kFirstStrongIsolate = u'\u2068';
inline constexpr char16_t kPopDirectionalIsolate = u'\u2069';

// The marks that set the direction of the text around them (LRM, RLM, ALM, embeddings,
// overrides, isolates): they order what is drawn and are no part of what is read.
inline bool IsDirectionMark(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// How a field is set apart. `whole` when it holds a right-to-left letter (a text
// without one reads the same either way and is left as it is). `dates`, inside a field
// that starts left to right, are the dates with a right-to-left month ("Bet 1 يناير 2022
// and 15 مارس 2022"): runs of blank-separated words that start and end with a number
// and hold only right-to-left words between, as (start, length) in order. Alone, the
// year of such a date would follow the month and be drawn before it.
struct FieldIsolation {
  bool whole = false;
  std::vector<std::pair<qsizetype, qsizetype>> dates;
};
FieldIsolation FieldIsolationOf(QStringView text);

// `text` between FSI and PDI, its dates as well, for a text drawn on screen; the text
// itself when it has no right-to-left letter. Never for a text that is stored, compared
// or copied.
QString IsolateField(QStringView text);

// `text` set apart by `open` and `close` (the markup of an isolate in a page), every
// piece of it escaped by `escape`.
template <class Escape>
QString MarkIsolatedField(const QString& text, const QString& open, const QString& close, Escape escape) {
  const FieldIsolation isolation = FieldIsolationOf(text);
  if (!isolation.whole) return escape(text);
  QString marked = open;
  qsizetype done = 0;
  for (const auto& [start, length] : isolation.dates) {
    marked += escape(text.mid(done, start - done)) + open + escape(text.mid(start, length)) + close;
    done = start + length;
  }
  return marked + escape(text.mid(done)) + close;
}
