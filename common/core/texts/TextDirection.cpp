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

// A word is right-to-left when it holds a right-to-left letter; a number when it holds
// a digit and otherwise only what numbers are written with (signs, separators, currency
// and percent signs); anything else (a left-to-right word, a bracket) ends a run.
DirectionWord DirectionWordKind(QStringView word) {
  bool digit = false;
  bool numberOnly = true;
  for (qsizetype i = 0; i < word.size(); ++i) {
    const QChar::Direction direction = QChar::direction(CodeAt(word, i));
    if (IsRightToLeftClass(direction)) return DirectionWord::kRightToLeft;
    switch (direction) {
      case QChar::DirEN:
      case QChar::DirAN: digit = true; break;
      case QChar::DirES:
      case QChar::DirET:
      case QChar::DirCS: break;
      default: numberOnly = false;
    }
  }
  return digit && numberOnly ? DirectionWord::kNumber : DirectionWord::kOther;
}

bool IsWordGap(QChar c) { return c.isSpace(); }

}  // namespace

std::vector<std::pair<qsizetype, qsizetype>> RightToLeftRuns(QStringView text) {
  std::vector<std::pair<qsizetype, qsizetype>> runs;
  // Most texts have no right-to-left letter at all: they are left as they are at once.
  bool any = false;
  for (qsizetype i = 0; i < text.size() && !any; ++i) any = IsRightToLeftClass(QChar::direction(CodeAt(text, i)));
  if (!any) return runs;

  qsizetype runStart = -1;
  qsizetype runEnd = -1;
  bool runHasRightToLeft = false;
  const auto close = [&] {
    if (runStart >= 0 && runHasRightToLeft) runs.emplace_back(runStart, runEnd - runStart);
    runStart = -1;
    runHasRightToLeft = false;
  };
  qsizetype i = 0;
  while (i < text.size()) {
    if (IsWordGap(text[i])) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    while (i < text.size() && !IsWordGap(text[i])) ++i;
    const DirectionWord kind = DirectionWordKind(text.mid(start, i - start));
    if (kind == DirectionWord::kOther) {
      close();
      continue;
    }
    if (runStart < 0) runStart = start;
    runEnd = i;
    runHasRightToLeft = runHasRightToLeft || kind == DirectionWord::kRightToLeft;
  }
  close();
  return runs;
}

QString IsolateRightToLeftRuns(QStringView text) {
  const QString whole = text.toString();
  return MarkRightToLeftRuns(whole, QString(kFirstStrongIsolate), QString(kPopDirectionalIsolate),
                             [](const QString& piece) { return piece; });
}
