// Names the main program shows and stores under.
#pragma once

#include <QString>

inline QString ProgramName() { return QStringLiteral("Acrefield Manager"); }
