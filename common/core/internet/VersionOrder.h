// The order of program versions: "1.9" < "1.14" < "1.14.1" < "1.14a" < "1.14b".
#pragma once

#include <QStringView>

// Compares two version texts component by component as numbers (missing components
// count as 0, so "1.14" equals "1.14.0"); text after the numbers orders after the bare
// number and by text among such suffixes, ignoring case. Negative, 0 or positive.
int CompareVersions(QStringView first, QStringView second);
