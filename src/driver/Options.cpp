// Reading the command line with getopt_long, and the texts of --help,
// --version and a usage error.
#include "driver/Options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>

#include "common/Kinds.h"

namespace {

constexpr int kMessagesOption = 256;  // --messages, --strict and --console have no short form
constexpr int kStrictOption = 257;
constexpr int kConsoleOption = 258;
constexpr char kShortOptions[] = ":hVnWqvo:";  // ":" first: a missing value is told apart

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"check", no_argument, nullptr, 'n'},
    {"warnings", no_argument, nullptr, 'W'},
    {"quiet", no_argument, nullptr, 'q'},
    {"messages", required_argument, nullptr, kMessagesOption},
    {"verbose", no_argument, nullptr, 'v'},
    {"strict", no_argument, nullptr, kStrictOption},
    {"console", required_argument, nullptr, kConsoleOption},
    {"output", required_argument, nullptr, 'o'},
    {nullptr, 0, nullptr, 0},
};

constexpr char kHelpText[] =
    "Usage: velquist [OPTION]... [HOME | SOURCE...]\n"
    "Compile the Marlix editor's sources in the home directory HOME (without it,\n"
    "the directory named by MARLIX, else the current directory) into the files\n"
    "the editor loads; or compile only the SOURCE files given (.CHS, .ESC, .LNG,\n"
    ".KEY, .RAN, .HLP), each into the compiled file beside it.\n"
    "\n"
    "  -n, --check          read and compile everything, but write, replace and\n"
    "                         delete nothing; tell what cannot be written\n"
    "  -W, --warnings       also warn about mistakes that are passed over silently\n"
    "      --strict         exit with 1 after any complaint (with -W, warning);\n"
    "                         every compiled file is still written\n"
    "      --messages=gnu   also write each complaint and warning to standard\n"
    "                         error as FILE:LINE: message\n"
    "  -q, --quiet          print only complaints, warnings and failures\n"
    "  -v, --verbose        name each compiled file written, with what it holds,\n"
    "                         and each stale one deleted\n"
    "  -o, --output=FILE    with one SOURCE: write its compiled file to FILE\n"
    "                         (- for standard output)\n"
    "      --console=CHARSET  the console's characters: cp437, utf-8 or ascii\n"
    "                         (default: as the locale and the terminal ask)\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a source could not be read, a compiled file not written, or the home\n"
    "     directory not used; with --check or --strict, also any complaint or\n"
    "     warning\n"
    "  2  a usage error: an unknown option, a missing value, more than one HOME,\n"
    "     a SOURCE that is missing or of no known kind\n"
    "\n"
    "Full documentation: the manual pages velquist(1) and velquist(5), and\n"
    "docs/options.md (options, warnings, messages) with the pages of every\n"
    "source and compiled file in docs/, installed in share/doc/velquist.\n";

constexpr char kVersionText[] = "velquist " VELQUIST_VERSION "\n";

// The message of the error getopt_long just returned as c.
std::string OptionError(int c, int argc, char* argv[]) {
  const std::string where = optind > 0 && optind <= argc ? argv[optind - 1] : "";
  const std::string longName = where.substr(0, where.find('='));
  if (c == ':') {
    if (optopt == kMessagesOption) return "option '--messages' requires an argument";
    if (optopt == kConsoleOption) return "option '--console' requires an argument";
    if (optopt == 'o' && where.rfind("--", 0) == 0) return "option '--output' requires an argument";
    // The BSD getopt_long of the MinGW runtime answers ':' for a value given
    // to a long option that takes none ("--check=yes") as well.
    if (where.rfind("--", 0) == 0 && where.find('=') != std::string::npos) {
      return "option '" + longName + "' doesn't allow an argument";
    }
    return std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'";
  }
  if (optopt == 0) return "unrecognized option '" + where + "'";
  // A long option that takes no value was given one ("--check=yes"): its
  // short form is known, which an unknown short option's letter is not.
  const bool knownLetter = optopt > 0 && optopt < 128 && std::strchr(kShortOptions + 1, optopt) != nullptr;
  if (knownLetter && where.rfind("--", 0) == 0) {
    return "option '" + longName + "' doesn't allow an argument";
  }
  return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
}

bool SetMessageForm(const char* value, RunOptions& options) {
  if (std::strcmp(value, "gnu") == 0) {
    options.messages = MessageForm::Gnu;
  } else if (std::strcmp(value, "console") == 0) {
    options.messages = MessageForm::Console;
  } else {
    return false;
  }
  return true;
}

bool SetConsoleCharset(const char* value, CommandLine& line) {
  const std::string name = value;
  if (name == "cp437") {
    line.console = ConsoleCharset::Cp437;
  } else if (name == "utf-8" || name == "utf8") {
    line.console = ConsoleCharset::Utf8;
  } else if (name == "ascii") {
    line.console = ConsoleCharset::Ascii;
  } else {
    return false;
  }
  return true;
}

CommandLine Failed(CommandLine line, const std::string& error) {
  line.action = CommandAction::UsageError;
  line.error = error;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine line;
  opterr = 0;  // the errors are told in our own words
  optind = 0;  // a fresh scan, also when called more than once in a process
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        line.action = CommandAction::Help;
        return line;
      case 'V':
        line.action = CommandAction::Version;
        return line;
      case 'n':
        line.options.check = true;
        break;
      case 'W':
        line.options.warnings = true;
        break;
      case 'q':
        line.options.quiet = true;
        break;
      case 'v':
        line.options.verbose = true;
        break;
      case kStrictOption:
        line.options.strict = true;
        break;
      case 'o':
        line.outputGiven = true;
        line.output = optarg;
        break;
      case kConsoleOption:
        if (!SetConsoleCharset(optarg, line)) {
          return Failed(line, "invalid argument '" + std::string(optarg) + "' for '--console' (valid: cp437, utf-8, ascii)");
        }
        break;
      case kMessagesOption:
        if (!SetMessageForm(optarg, line.options)) {
          return Failed(line, "invalid argument '" + std::string(optarg) + "' for '--messages' (valid: console, gnu)");
        }
        break;
      default:
        return Failed(line, OptionError(c, argc, argv));
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.push_back(argv[i]);
  if (!line.operands.empty()) {
    line.homeGiven = true;
    line.home = line.operands.front();
  }
  if (line.operands.size() > 1 &&
      std::none_of(line.operands.begin(), line.operands.end(), HasSourceExtension)) {
    return Failed(line, "extra operand '" + line.operands[1] + "' (only one HOME may be given)");
  }
  return line;
}

bool HasSourceExtension(const std::string& operand) { return KindOfFileName(operand, KindFile::Source) != nullptr; }

const char* HelpText() { return kHelpText; }
const char* VersionText() { return kVersionText; }

std::string UsageErrorLine(const std::string& error) { return "velquist: " + error; }
const char* TryHelpLine() { return "Try 'velquist --help' for more information."; }
