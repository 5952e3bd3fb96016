// Text pasted into the whole part of a two-part number (money, a balance, a rate, milk,
// cream, pounds and ounces) goes where the same text typed key by key would go: its
// digits into the whole part, the group marks of the region left out, and what follows
// the mark that moves on (the region's decimal mark, the group mark shown between pounds
// and ounces) into the second part. A text the parts cannot hold or that could be read
// more than one way is refused whole with a message, never cut to fit.
#pragma once

#include <QChar>
#include <QClipboard>

class QLabel;
class QLineEdit;
class QLocale;

// Whether `c` typed or pasted in a whole part moves on to the second part: a decimal mark
// of the region (IsTypedDecimalMark), and the mark `separator` shows between the parts,
// the group mark between pounds and ounces.
bool MovesOnToSecondPart(QChar c, const QLabel* separator, const QLocale& locale);

// Pastes the text of `mode` into `whole`, whose second part is the next edit of its
// NumberRow; `separator` is the label between the parts, when it may show the group mark.
void PasteIntoWholePart(QLineEdit* whole, const QLabel* separator, QClipboard::Mode mode);
