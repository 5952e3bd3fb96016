// Typed texts keep whole characters: a line edit cuts what is typed, pasted or set at its
// maximum length in UTF-16 units, and a character outside the Basic Multilingual Plane
// (an emoji at the limit) would keep only the first half of its surrogate pair. Such a
// half would be stored as invalid UTF-8 and read back as U+FFFD.
#pragma once

class QLineEdit;

// From now on, a half of a surrogate pair that the edit's text comes to hold is dropped
// at once, before any signal tells of the change; the cursor stays where it was. Done
// for every line edit a DialogLayout registers. An edit that already has a validator
// keeps it (every such validator here accepts digits only); a second call changes nothing.
void KeepCharactersWhole(QLineEdit* edit);
