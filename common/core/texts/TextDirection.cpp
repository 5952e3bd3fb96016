#include "core/texts/TextDirection.h"

namespace {

enum class DirectionWord { kRightToLeft, kNumber, kOther };

// The character at `i`, a surrogate pair as one; `i` is left on its last unit.
char32_t CodeAt(QStringView text, qsizetype& i) {
  if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    ++i;
    return QChar::surrogateToUcs4(text[i - 1], text[i]);
  }
  return text[i].unicode();
}

bool IsRightToLeftClass(QChar::Direction direction) { return direction == QChar::DirR || direction == QChar::DirAL; }

// A month's word: right-to-left letters with their marks, and the points and commas of
// an abbreviation ("أكت.", "ינו׳"). A number: a digit and otherwise only what numbers
// are written with (signs, separators). Anything else, a bracket or "&" among them, is
// no part of a date.
DirectionWord DirectionWordKind(QStringView word) {
  bool digit = false;
  bool letter = false;
  bool numberOnly = true;
  bool lettersOnly = true;
  for (qsizetype i = 0; i < word.size(); ++i) {
    const char32_t code = CodeAt(word, i);
    const QChar::Direction direction = QChar::direction(code);
    const bool abbreviation = code == u'.' || code == u',' || code == u'\u060C' || code == u'\u05F3';
    if (IsRightToLeftClass(direction)) {
      letter = true;
    } else if (direction != QChar::DirNSM && !abbreviation) {
      lettersOnly = false;
    }
    switch (direction) {
      case QChar::DirEN:
      case QChar::DirAN: digit = true; break;
      case QChar::DirES:
      case QChar::DirET:
      case QChar::DirCS: break;
      default: numberOnly = false;
    }
  }
  if (letter && lettersOnly) return DirectionWord::kRightToLeft;
  return digit && numberOnly ? DirectionWord::kNumber : DirectionWord::kOther;
}

bool IsWordGap(QChar c) { return c.isSpace(); }

// The direction of the first strong letter: right to left, left to right, or none.
QChar::Direction FirstStrong(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar::Direction direction = QChar::direction(CodeAt(text, i));
    if (direction == QChar::DirL || IsRightToLeftClass(direction)) return direction;
  }
  return QChar::DirON;
}

// The dates of a left-to-right field: number, right-to-left words, number.
std::vector<std::pair<qsizetype, qsizetype>> DatesIn(QStringView text) {
  struct Word {
    qsizetype start;
    qsizetype end;
    DirectionWord kind;
  };
  std::vector<Word> words;
  for (qsizetype i = 0; i < text.size();) {
    if (IsWordGap(text[i])) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    while (i < text.size() && !IsWordGap(text[i])) ++i;
    words.push_back({start, i, DirectionWordKind(text.mid(start, i - start))});
  }
  std::vector<std::pair<qsizetype, qsizetype>> dates;
  for (size_t first = 0; first < words.size(); ++first) {
    if (words[first].kind != DirectionWord::kNumber) continue;
    size_t last = first + 1;
    while (last < words.size() && words[last].kind == DirectionWord::kRightToLeft) ++last;
    if (last == first + 1 || last == words.size() || words[last].kind != DirectionWord::kNumber) continue;
    dates.emplace_back(words[first].start, words[last].end - words[first].start);
    first = last;
  }
  return dates;
}

}  // namespace

FieldIsolation FieldIsolationOf(QStringView text) {
  FieldIsolation isolation;
  for (qsizetype i = 0; i < text.size() && !isolation.whole; ++i)
    isolation.whole = IsRightToLeftClass(QChar::direction(CodeAt(text, i)));
  if (isolation.whole && FirstStrong(text) == QChar::DirL) isolation.dates = DatesIn(text);
  return isolation;
}

QString IsolateField(QStringView text) {
  return MarkIsolatedField(text.toString(), QString(kFirstStrongIsolate), QString(kPopDirectionalIsolate),
                           [](const QString& piece) { return piece; });
}
