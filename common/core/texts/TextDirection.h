// Texts that mix right-to-left words (Arabic, Hebrew, Persian ...) with numbers,
// brackets and left-to-right words, shown among other words. A field (a name, a cell, a
// date) is set apart (isolated) whole: it takes the direction of its first strong letter
// and keeps its place among the words around it, and its inside is ordered as the same
// text alone would be. "Bella (بيلا 2)" and "شركة العلف 3 & أولاده" read as typed only
// whole: split at a bracket, "&" or a number, the pieces are put in the wrong order.
#pragma once

#include <QString>
#include <QStringList>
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

// `text` as a field drawn among other words holds it: an isolate or embedding it opens
// ends at its end, a close that ends none it opened is left out, and a paragraph break
// (CR, LF, U+001C-U+001E, U+0085, U+2029) is drawn as a blank (CR LF as one). Nothing in
// it then ends the isolate set around it, or reaches past it into the words around.
// For a text drawn on screen or in a page, never for one stored, compared or copied.
QString ContainedField(QStringView text);

// Whether a field is set apart: it holds a right-to-left letter or a mark of direction
// of its own (a text without either reads the same anywhere and is left as it is).
bool IsSetApart(QStringView text);

// How a field is set apart. `whole` when it is (IsSetApart). `dates`, inside a field
// that starts left to right, are the dates with a right-to-left month ("Bet 1 يناير 2022
// and 15 مارس 2022"): runs of blank-separated words that start and end with a number,
// hold only right-to-left words between and are read as a date (ParseDateText), as
// (start, length) in order. Alone, the year of such a date would follow the month and be
// drawn before it. Other such runs ("بين 1 و 2", between 1 and 2) read right as the
// field alone orders them.
struct FieldIsolation {
  bool whole = false;
  std::vector<std::pair<qsizetype, qsizetype>> dates;
};
FieldIsolation FieldIsolationOf(QStringView text);

// `text` contained (ContainedField) between FSI and PDI, its dates as well, for a text
// drawn on screen; the text itself when it is not set apart. Never for a text that is
// stored, compared or copied.
QString IsolateField(QStringView text);

// `text` contained and set apart by `open` and `close` (the markup of an isolate in a
// page) whatever it holds, its dates as well, every piece of it escaped by `escape`.
template <class Escape>
QString MarkFieldApart(const QString& stored, const QString& open, const QString& close, Escape escape) {
  const QString text = ContainedField(stored);
  const FieldIsolation isolation = FieldIsolationOf(text);
  QString marked = open;
  qsizetype done = 0;
  for (const auto& [start, length] : isolation.dates) {
    marked += escape(text.mid(done, start - done)) + open + escape(text.mid(start, length)) + close;
    done = start + length;
  }
  return marked + escape(text.mid(done)) + close;
}

// The same for a field that is set apart (IsSetApart); any other is only escaped.
template <class Escape>
QString MarkIsolatedField(const QString& stored, const QString& open, const QString& close, Escape escape) {
  return IsSetApart(stored) ? MarkFieldApart(stored, open, close, escape) : escape(stored);
}

// A name, a path or another value put into a message shown to the user (a box, a status
// line, a list of what was not done): each of its lines contained and set apart between
// FSI and PDI (IsolateField), its line breaks kept, whatever it holds; empty lines stay
// empty. Among the words of a sentence that run the other way, even a value of Latin
// letters is set apart: its slashes, brackets and digits would take the sentence's
// direction, and two values with only a colon between would run into each other. A
// message that starts with a value set apart takes its direction from its first word
// outside it, as the sentence's language runs. Never for a text stored, compared or copied.
QString IsolateMessageField(QStringView text);

// `message`, filled with values set apart, with a mark of its sentence's direction (LRM or
// RLM) before it where its first letter lies in a value: a text block of a box or a page
// that takes its direction from its first letter, inside what is set apart or not (as
// a selectable label does), then runs as the sentence does. Left as it is otherwise.
QString WithSentenceDirection(const QString& message);

// Whether values put into the message `text` are set apart (IsolateMessageField): when
// the message or one of `values` holds a right-to-left letter or a mark of direction.
// A message of left-to-right words and values alone reads the same either way and is
// left as it is.
bool SetsValuesApart(QStringView text, const QStringList& values);
