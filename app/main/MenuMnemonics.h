// Keyboard access to menus: each item of one menu level gets an "&" before a letter of
// its text that no other item of that level uses, so Alt+letter (menu bar) or the
// letter alone (an open menu) chooses it. The texts as shown do not change.
#pragma once

#include <QString>
#include <QStringList>

// `texts` (one menu level, in order, already translated) with their mnemonics. A text
// that brings its own (an "&" before a character, as a translator may write it) keeps it
// and its letter is taken first; "&&" stays an escaped "&", and a lone "&" before a blank
// or at the end is a literal one and is doubled.
// The first free letter that starts a word is chosen, else any free letter or digit;
// when none is free, an earlier item moves to another of its letters to make room; a
// text for which no letter can be freed gets none.
QStringList WithMnemonics(const QStringList& texts);

// A menu text as it is shown: mnemonic marks removed, "&&" read as one "&".
QString ShownMenuText(const QString& text);
