/*
 * Walks the arguments once from left to right and stops at the first one that decides the outcome:
 * a request for text, a stray word or an unknown option. Qt's options are recognised by name only
 * and stepped over, since the application object reads them later. Reaching the end means the
 * program may start.
 */
#include "core/CommandLine.h"

#include <array>
#include <iostream>
#include <string_view>

namespace {

// Options the application object reads itself; the first ones take a value.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin",   "display", "style",   "stylesheet",
    "qwindowgeometry", "qwindowtitle", "qwindowicon", "geometry", "session", "name", "title"};
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                                      "qwindowcontainer"};

template <size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view known : names)
    if (known == name) return true;
  return false;
}

void PrintHelp(const ProgramDescription& program, std::ostream& out) {
  out << "Usage: " << program.name << " [options]";
  if (program.takesArguments && !program.argumentsHelp.empty()) out << ' ' << program.argumentsHelp;
  out << "\n" << program.summary << "\n\n"
      << "Options:\n"
      << "  -h, --help     Show this help and end.\n"
      << "  -v, --version  Show the version and end.\n"
      << "\nThe display options of Qt (-platform, -display, -style ...) are accepted too.\n";
}

}  // namespace

std::optional<int> HandleCommandLine(const std::vector<std::string>& arguments, const ProgramDescription& program,
                                     std::ostream& out, std::ostream& err) {
  // Order matters: "--help --bad" prints the help, while "--bad --help" is refused.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-h" || argument == "--help") {
      PrintHelp(program, out);
      return 0;
    }
    if (argument == "-v" || argument == "--version") {
      out << program.title << ' ' << program.version << '\n';
      return 0;
    }
    // A lone "-" is too short to be an option and counts as a word.
    if (argument.size() < 2 || argument[0] != '-') {
      if (program.takesArguments) continue;
      err << program.name << ": unexpected argument '" << argument << "'\n"
          << "Try '" << program.name << " --help' for more information.\n";
      return kCommandLineError;
    }
    std::string_view name(argument);
    // One dash or two make no difference to Qt's names: -style and --style both become "style".
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    const bool inlineValue = name.find('=') != std::string_view::npos;
    if (inlineValue) name = name.substr(0, name.find('='));
    if (Contains(kQtOptionsWithValue, name)) {
      // The value is the next argument and is skipped unread, so in "-platform --help" the second
      // word asks for nothing. If the option comes last, the index just runs past the end and the
      // loop finishes.
      if (!inlineValue) ++i;
      continue;
    }
    // A flag takes no value, so "-sync=1" falls through to the unknown option message.
    if (Contains(kQtFlags, name) && !inlineValue) continue;
    err << program.name << ": unknown option '" << argument << "'\n"
        << "Try '" << program.name << " --help' for more information.\n";
    return kCommandLineError;
  }
  return std::nullopt;
}

std::optional<int> HandleCommandLine(int argc, char** argv, const ProgramDescription& program) {
  std::vector<std::string> arguments;
  // Starts at 1 because argv[0] is the program itself.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return HandleCommandLine(arguments, program, std::cout, std::cerr);
}
