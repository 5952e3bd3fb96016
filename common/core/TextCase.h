// The one rule for names compared without regard to case: Unicode simple upper-case
// mapping, independent of the user's locale (Müller = MÜLLER, ß stays ß).
#pragma once

#include <QString>

QString SimpleUpperCase(const QString& text);
bool EqualsIgnoringCase(const QString& a, const QString& b);
