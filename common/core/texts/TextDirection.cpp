#include "core/texts/TextDirection.h"

#include "core/dates/StoredDate.h"

#include <algorithm>
#include <iterator>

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

// The direction of the first strong letter outside the isolates the text holds, as the
// isolate set around it finds it: right to left, left to right, or none.
QChar::Direction FirstStrong(QStringView text) {
  int isolates = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char32_t code = CodeAt(text, i);
    if (code >= 0x2066 && code <= 0x2068) ++isolates;
    if (code == kPopDirectionalIsolate && isolates > 0) --isolates;
    const QChar::Direction direction = QChar::direction(code);
    if (isolates == 0 && (direction == QChar::DirL || IsRightToLeftClass(direction))) return direction;
  }
  return QChar::DirON;
}

// The direction of the first strong letter of the text, inside an isolate or not.
QChar::Direction FirstLetter(QStringView text) {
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
    const qsizetype start = words[first].start;
    const qsizetype length = words[last].end - start;
    bool date = false;
    ParseDateText(text.mid(start, length).toString(), &date);
    if (!date) continue;
    dates.emplace_back(start, length);
    first = last;
  }
  return dates;
}

// A mark that opens an embedding or an override (LRE, RLE, LRO, RLO), or an isolate
// (LRI, RLI, FSI); and their ends (PDF, PDI).
bool OpensEmbedding(char16_t c) { return c == u'\u202A' || c == u'\u202B' || c == u'\u202D' || c == u'\u202E'; }
bool OpensIsolate(char16_t c) { return c >= u'\u2066' && c <= u'\u2068'; }
constexpr char16_t kPopDirectionalFormatting = u'\u202C';

bool IsEmbeddingOrIsolateMark(char16_t c) {
  return OpensEmbedding(c) || OpensIsolate(c) || c == kPopDirectionalFormatting || c == kPopDirectionalIsolate;
}

// What ends a paragraph to the ordering of a text: the paragraph separators and the
// breaks of lines and records.
bool IsParagraphBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || (c >= u'\x1C' && c <= u'\x1E') || c == u'\x85' || c == u'\u2029';
}

}  // namespace

QString ContainedField(QStringView text) {
  QString contained;
  contained.reserve(text.size() + 2);
  // What the text opened and has not ended yet, the last innermost: true for an isolate.
  std::vector<bool> open;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (IsParagraphBreak(c)) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      contained += u' ';
    } else if (OpensEmbedding(c) || OpensIsolate(c)) {
      open.push_back(OpensIsolate(c));
      contained += QChar(c);
    } else if (c == kPopDirectionalFormatting) {
      // It ends the innermost embedding, and never an isolate.
      if (open.empty() || open.back()) continue;
      open.pop_back();
      contained += QChar(c);
    } else if (c == kPopDirectionalIsolate) {
      // It ends the innermost isolate with the embeddings opened inside it.
      const auto isolate = std::find(open.rbegin(), open.rend(), true);
      if (isolate == open.rend()) continue;
      for (auto inner = open.rbegin(); inner != isolate; ++inner) contained += QChar(kPopDirectionalFormatting);
      open.erase(std::next(isolate).base(), open.end());
      contained += QChar(c);
    } else {
      contained += QChar(c);
    }
  }
  for (auto inner = open.rbegin(); inner != open.rend(); ++inner)
    contained += QChar(*inner ? kPopDirectionalIsolate : kPopDirectionalFormatting);
  return contained;
}

bool IsSetApart(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char32_t code = CodeAt(text, i);
    if (IsRightToLeftClass(QChar::direction(code)) || (code <= 0xFFFF && IsEmbeddingOrIsolateMark(char16_t(code)))) return true;
  }
  return false;
}

FieldIsolation FieldIsolationOf(QStringView text) {
  FieldIsolation isolation;
  isolation.whole = IsSetApart(text);
  if (isolation.whole && FirstStrong(text) == QChar::DirL) isolation.dates = DatesIn(text);
  return isolation;
}

QString IsolateField(QStringView text) {
  return MarkIsolatedField(text.toString(), QString(kFirstStrongIsolate), QString(kPopDirectionalIsolate),
                           [](const QString& piece) { return piece; });
}

QString IsolateMessageField(QStringView text) {
  QString isolated;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsParagraphBreak(text[i].unicode())) continue;
    if (i > start)
      isolated += MarkFieldApart(text.mid(start, i - start).toString(), QString(kFirstStrongIsolate),
                                 QString(kPopDirectionalIsolate), [](const QString& piece) { return piece; });
    if (i < text.size()) isolated += text[i];
    start = i + 1;
  }
  return isolated;
}

bool SetsValuesApart(QStringView text, const QStringList& values) {
  return IsSetApart(text) || std::any_of(values.begin(), values.end(), [](const QString& value) { return IsSetApart(value); });
}

QString WithSentenceDirection(const QString& message) {
  const QChar::Direction sentence = FirstStrong(message);
  if (sentence == QChar::DirON || (sentence == QChar::DirL) == (FirstLetter(message) == QChar::DirL)) return message;
  return QChar(sentence == QChar::DirL ? u'\u200E' : u'\u200F') + message;
}
