// Texts that are shown, not typed: read-only boxes widen to the text they are given, and
// a prompt's message area takes the size of its message, so neither shows a text cut
// short nor a large empty area.
#pragma once

#include <QSize>

class QLineEdit;
class QPlainTextEdit;
class QString;

// From now on, whenever the box's text changes while it is read-only, its minimum width
// becomes what the whole text needs (never less than the minimum it had, never more than
// its maximum or half the screen) and it shows the text from its start. Every control a
// DialogLayout registers is set up so; a second call changes nothing.
void KeepReadOnlyTextWhole(QLineEdit* edit);

// The width a line edit needs to show `text` whole.
int LineEditWidthFor(const QLineEdit* edit, const QString& text);

// The size of a text area that shows `text` wrapped without scrolling: as wide as its
// longest paragraph within [minWidth, maxWidth], as high as the wrapped lines (at least
// `minLines`, at most `maxLines`; a longer text scrolls). `lineCount` receives the number
// of lines the text takes at that width. The area must not show a vertical scroll bar
// unless the text has more than `maxLines` lines: a scroll bar shown while the area is
// laid out narrows it, and the text would break into a line more than it was given.
QSize TextAreaSizeFor(const QPlainTextEdit* area, const QString& text, int minWidth, int maxWidth, int minLines,
                      int maxLines, int* lineCount = nullptr);
