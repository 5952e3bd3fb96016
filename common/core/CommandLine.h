// The command line of the programs, read before any window or display is needed:
// --help and --version print their text and end the program; an option the program
// does not know ends it with a message. Qt's own options (-platform, -style ...) pass
// through to the application object.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct ProgramDescription {
  std::string name;     // the command, e.g. "Acrefield"
  std::string title;    // what --version shows before the version
  std::string summary;  // one line for --help
  std::string version;
  // Whether words that are not options are the program's own (they are kept for it);
  // otherwise each is refused like an unknown option.
  bool takesArguments = false;
  std::string argumentsHelp;  // the usage line's text for them
};

// Exit status of a refused command line.
inline constexpr int kCommandLineError = 2;

// Answers the status to end with when the command line asks only for text or is
// wrong, and nothing when the program is to start. Help and version go to `out`,
// complaints to `err`.
std::optional<int> HandleCommandLine(const std::vector<std::string>& arguments, const ProgramDescription& program,
                                     std::ostream& out, std::ostream& err);
std::optional<int> HandleCommandLine(int argc, char** argv, const ProgramDescription& program);
