// Names the main program shows and stores under.
#pragma once

#include <QString>

inline QString ProgramName() { return QStringLiteral("Acrefield Manager"); }
// The reminders program's name, as it names itself (and its lock files' holder), and the
// name of its executable file beside the main program's.
inline QString RemindersProgramName() { return QStringLiteral("AFReminders"); }

// The version the title bar, the log and --version of every program show.
inline constexpr char16_t kProgramVersion[] = u"1.14";
