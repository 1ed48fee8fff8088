// Reading the command line with getopt_long, and the texts of --help,
// --version and a usage error.
#include "driver/Options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "common/Kinds.h"

namespace {

constexpr int kMessagesOption = 256;  // --messages, --strict and --console have no short form
constexpr int kStrictOption = 257;
constexpr int kConsoleOption = 258;
constexpr int kKeepTimeOption = 259;
constexpr int kUpToDateOption = 260;
constexpr int kKindOption = 261;

// Every option of velquist: the one list that getopt_long reads and that
// the usage text, the manual page, docs/options.md and the completion are
// held to by a test.
constexpr OptionSpec kOptions[] = {
    {"help", 'h', nullptr, nullptr, 'h'},
    {"version", 'V', nullptr, nullptr, 'V'},
    {"check", 'n', nullptr, nullptr, 'n'},
    {"warnings", 'W', nullptr, nullptr, 'W'},
    {"quiet", 'q', nullptr, nullptr, 'q'},
    {"messages", 0, "FORM", "console gnu", kMessagesOption},
    {"verbose", 'v', nullptr, nullptr, 'v'},
    {"strict", 0, nullptr, nullptr, kStrictOption},
    {"console", 0, "CHARSET", "cp437 utf-8 ascii", kConsoleOption},
    {"output", 'o', "FILE", nullptr, 'o'},
    {"keep-time", 0, nullptr, nullptr, kKeepTimeOption},
    {"up-to-date", 0, nullptr, nullptr, kUpToDateOption},
    {"kind", 0, "KIND", "charset escape language keyboard random help", kKindOption},
};

// The table as getopt_long takes it: the long options, ended by a null
// entry, and the short ones (":" first, so that a missing value is told
// apart; a letter with ":" after it takes a value).
struct GetoptTables {
  std::vector<option> longOptions;
  std::string shortOptions = ":";
};

const GetoptTables& Getopt() {
  static const GetoptTables tables = [] {
    GetoptTables made;
    for (const OptionSpec& spec : kOptions) {
      const int argument = spec.argument != nullptr ? required_argument : no_argument;
      made.longOptions.push_back({spec.name, argument, nullptr, spec.code});
      if (spec.letter != 0) made.shortOptions += std::string(1, spec.letter) + (spec.argument != nullptr ? ":" : "");
    }
    made.longOptions.push_back({nullptr, 0, nullptr, 0});
    return made;
  }();
  return tables;
}

const OptionSpec* OptionWithCode(int code) {
  for (const OptionSpec& spec : kOptions)
    if (spec.code == code) return &spec;
  return nullptr;
}

constexpr char kHelpText[] =
    "Usage: velquist [OPTION]... [HOME | SOURCE...]\n"
    "Compile the Marlix editor's sources in the home directory HOME (without it,\n"
    "the directory named by MARLIX, else the current directory) into the files\n"
    "the editor loads; or compile only the SOURCE files given (.CHS, .ESC, .LNG,\n"
    ".KEY, .RAN, .HLP), each into the compiled file beside it.\n"
    "\n"
    "  -n, --check          read and compile everything, but write, replace and\n"
    "                         delete nothing; tell what cannot be written\n"
    "      --up-to-date     a check for CI: name each compiled file a run would\n"
    "                         write or delete; exit 1 when there is any\n"
    "  -W, --warnings       also warn about mistakes that are passed over silently\n"
    "      --strict         exit with 1 after any complaint (with -W, warning);\n"
    "                         a source with any keeps its old compiled file\n"
    "      --messages=gnu   write each complaint and warning to standard\n"
    "                         error as FILE:LINE: message, not the console\n"
    "                         (--messages=console, the default)\n"
    "  -q, --quiet          print only complaints, warnings and failures\n"
    "  -v, --verbose        name each compiled file written, with what it holds,\n"
    "                         and each stale one deleted\n"
    "  -o, --output=FILE    with one SOURCE: write its compiled file to FILE\n"
    "                         (- for standard output); SOURCE - reads standard\n"
    "                         input, of the kind FILE's extension names\n"
    "      --kind=KIND      the kind of a SOURCE read from standard input:\n"
    "                         charset, escape, language, keyboard, random, help\n"
    "      --keep-time      with SOURCE files: an unchanged compiled file keeps its\n"
    "                         time (for ninja's restat; else it is set to now)\n"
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

// VELQUIST_VERSION has to be a macro for a string literal, since only adjacent literals are joined
// here.
constexpr char kVersionText[] = "velquist " VELQUIST_VERSION "\n";

// An option's value in any letter case ("GNU", "UTF-8"), as the names of
// sources are.
std::string LowerCase(const char* value) {
  std::string lower = value;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The long options that begin with what was typed (its "=value" left out):
// more than one makes it ambiguous.
std::string AmbiguousOption(const std::string& typed) {
  const std::string prefix = typed.substr(2, typed.find('=') == std::string::npos ? std::string::npos : typed.find('=') - 2);
  std::string possibilities;
  int matches = 0;
  for (const OptionSpec& known : kOptions) {
    if (std::strncmp(known.name, prefix.c_str(), prefix.size()) != 0) continue;
    possibilities += std::string(" '--") + known.name + "'";
    ++matches;
  }
  if (matches < 2) return {};
  return "option '" + typed.substr(0, typed.find('=')) + "' is ambiguous; possibilities:" + possibilities;
}

// The message of the error getopt_long just returned as c.
std::string OptionError(int c, int argc, char* argv[]) {
  const std::string where = optind > 0 && optind <= argc ? argv[optind - 1] : "";
  const std::string longName = where.substr(0, where.find('='));
  const bool givenLong = where.rfind("--", 0) == 0;
  const OptionSpec* spec = OptionWithCode(optopt);
  if (c == ':') {
    if (spec != nullptr && spec->argument != nullptr && (spec->letter == 0 || givenLong)) {
      return std::string("option '--") + spec->name + "' requires an argument";
    }
    // The BSD getopt_long of the MinGW runtime answers ':' for a value given
    // to a long option that takes none ("--check=yes") as well.
    if (givenLong && where.find('=') != std::string::npos) {
      return "option '" + longName + "' doesn't allow an argument";
    }
    return std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'";
  }
  if (optopt == 0) {
    if (where.rfind("--", 0) == 0) {
      if (std::string ambiguous = AmbiguousOption(where); !ambiguous.empty()) return ambiguous;
    }
    return "unrecognized option '" + where + "'";
  }
  // A long option that takes no value was given one ("--check=yes"): its
  // code is known, which an unknown short option's letter is not.
  if (spec != nullptr && givenLong) return "option '" + longName + "' doesn't allow an argument";
  return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
}

// The message of a value that option does not take: "invalid argument 'xml'
// for '--messages' (valid: console, gnu)".
std::string InvalidValue(const char* value, int code) {
  const OptionSpec& spec = *OptionWithCode(code);
  std::string valid;
  for (const char* c = spec.values; *c != '\0'; ++c) valid += *c == ' ' ? std::string(", ") : std::string(1, *c);
  return "invalid argument '" + std::string(value) + "' for '--" + spec.name + "' (valid: " + valid + ")";
}

bool SetMessageForm(const char* given, RunOptions& options) {
  const std::string value = LowerCase(given);
  if (value == "gnu") {
    options.messages = MessageForm::Gnu;
  } else if (value == "console") {
    options.messages = MessageForm::Console;
  } else {
    return false;
  }
  return true;
}

bool SetConsoleCharset(const char* value, CommandLine& line) {
  const std::string name = LowerCase(value);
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

// Takes a copy, so the result still holds what was read before the mistake: after "--messages=gnu
// --frob" the form is already Gnu.
CommandLine Failed(CommandLine line, const std::string& error) {
  line.action = CommandAction::UsageError;
  line.error = error;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine line;
  line.bare = argc <= 1;
  line.options.suggest = !line.bare;
  opterr = 0;  // the errors are told in our own words
  optind = 0;  // a fresh scan, also when called more than once in a process
  const GetoptTables& tables = Getopt();
  for (int c; (c = getopt_long(argc, argv, tables.shortOptions.c_str(), tables.longOptions.data(), nullptr)) != -1;) {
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
      case kUpToDateOption:
        line.options.check = true;
        line.options.upToDate = true;
        break;
      case kKeepTimeOption:
        line.keepTime = true;
        break;
      case kConsoleOption:
        if (!SetConsoleCharset(optarg, line)) return Failed(line, InvalidValue(optarg, c));
        break;
      case kMessagesOption:
        if (!SetMessageForm(optarg, line.options)) return Failed(line, InvalidValue(optarg, c));
        break;
      case kKindOption:
        line.kind = nullptr;
        for (const KindEntry& kind : kKinds) {
          if (LowerCase(optarg) == kind.name) line.kind = &kind;
        }
        if (line.kind == nullptr) return Failed(line, InvalidValue(optarg, c));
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

std::span<const OptionSpec> VelquistOptions() { return kOptions; }

const char* HelpText() { return kHelpText; }
const char* VersionText() { return kVersionText; }

// Adds the program's name, which is why the error texts made above leave it out.
std::string UsageErrorLine(const std::string& error) { return "velquist: " + error; }
const char* TryHelpLine() { return "Try 'velquist --help' for more information."; }
