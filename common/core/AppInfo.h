// Names the main program shows and stores under.
#pragma once

#include <QString>

inline QString ProgramName() { return QStringLiteral("Acrefield Manager"); }

// The version the title bar, the log and --version of every program show.
inline constexpr char16_t kProgramVersion[] = u"1.14";
