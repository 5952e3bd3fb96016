// Texts drawn on one line. A name, a comment or a body pasted or imported with a tab or a
// line break in it is drawn with a blank there in every list and drop-down: a tab would
// push the rest of the text to the far edge of a drop-down's row (where a menu puts its
// shortcut), a line break would make a row as high as the most lines or draw a box. Only
// what is drawn changes: the stored text, the one a drop-down hands back and the one a
// list sorts, copies and exports stay as they are.
#pragma once

#include <QString>

#include <cstdint>

class QStyle;

// Which characters a text on one line shows as blanks.
enum class Breaks {
  Lines,       // what starts a new line: LF, VT, FF, CR, U+2028, U+2029
  Separators,  // those, the tab, the file, group, record and unit separators
               // (U+001C-U+001F) and the next line (U+0085)
};

namespace one_line {
constexpr uint32_t Bit(char16_t c) { return uint32_t{1} << c; }
inline constexpr uint32_t kLines = Bit(u'\n') | Bit(u'\v') | Bit(u'\f') | Bit(u'\r');
inline constexpr uint32_t kSeparators =
    kLines | Bit(u'\t') | Bit(u'\x1C') | Bit(u'\x1D') | Bit(u'\x1E') | Bit(u'\x1F');
}  // namespace one_line

// Whether `c` is one of `breaks`. Most characters are answered by the first test.
inline bool IsBreak(char16_t c, Breaks breaks) {
  if (c >= 0x20 && c < 0x85) return false;
  if (c < 0x20) return ((breaks == Breaks::Lines ? one_line::kLines : one_line::kSeparators) >> c) & 1;
  return c == 0x2028 || c == 0x2029 || (c == 0x85 && breaks == Breaks::Separators);
}

// `text` on one line: each character of `breaks` in it a blank, CR LF (or CR U+2028, as a
// list hands its style CR LF) one blank. A text without any is handed back as it is,
// shared.
QString BreaksAsBlanks(const QString& text, Breaks breaks);

// `base` (which it then owns) with every drop-down's face and list, and every cell of
// a list, drawn and measured with its text on one line (Breaks::Separators).
QStyle* OneLineTextsStyle(QStyle* base);
