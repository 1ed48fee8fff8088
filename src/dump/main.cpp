// Entry point of velquist-dump: the command line, the kind of each file, and
// where the sources go. The reading itself is the library's (dump/Dump.h);
// messages, sources and grids reach the console through the host layer's
// console, which shows them safely on a terminal and exactly elsewhere.
#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/Kinds.h"
#include "dump/CharsetMaker.h"
#include "dump/Dump.h"
#include "dump/TableTokens.h"
#include "dump/KeyboardMap.h"
#include "report/Complaints.h"
#include "platform/RunHost.h"

namespace {

constexpr char kProgram[] = "velquist-dump";

constexpr char kUsage[] =
    "Usage: velquist-dump [OPTION]... FILE...\n"
    "  or:  velquist-dump --make-charset=FROM:TO [OPTION]...\n"
    "  or:  velquist-dump --map [OPTION]... KEYBOARD-FILE\n"
    "Print each compiled Marlix file as a source that Velquist compiles back into\n"
    "the same file; make a charset source from the system's converters; draw a\n"
    "keyboard file as a keyboard.\n"
    "\n"
    "The kind of each FILE is told by its extension, in any letter case:\n"
    "  .LNX language texts     .KBD keyboard      .HLX help screens\n"
    "  .CHX charset table      .ESX escape table  .RDX random index\n"
    "A random index is read with the random text file (.RLN) of the same base\n"
    "name beside it. With --check, a FILE that is a directory stands for every\n"
    "compiled file in it.\n"
    "\n"
    "  -o, --output=FILE  write the sources to FILE instead of standard output\n"
    "      --format=KIND  read every FILE as KIND: language, keyboard, help,\n"
    "                     charset, escape or random (or its extension, as LNX)\n"
    "      --text=FILE    random index: read its texts from FILE, not from the\n"
    "                     .RLN beside it (one FILE only)\n"
    "      --all          language file: list every text, also those that are\n"
    "                     their defaults\n"
    "      --raw-bytes    charset and escape tables: write the bytes 0x80 to 0xFF\n"
    "                     as themselves, not as tokens (\\xE4)\n"
    "      --grid         charset table: show a 16 x 16 grid of what each byte\n"
    "                     becomes (UTF-8, PC character set) instead of the source\n"
    "  -c, --check        check the files without printing anything: a message\n"
    "                     for each that the compiler cannot have written\n"
    "      --map          keyboard file: an HTML page with a picture of the\n"
    "                     keyboard, the command of each key on each layer\n"
    "\n"
    "Making a charset source (.CHS) that converts text in FROM into TO with the\n"
    "system's converters (iconv -l lists their names):\n"
    "      --make-charset=FROM:TO  print the source; no FILE\n"
    "      --number-a=N, --number-b=N  the first two header numbers (default 0)\n"
    "      --range-mode=N the third: 1 for entries 0 to 254; any other value for\n"
    "                     128 to 254, appended to name_b when not 0 (default 0)\n"
    "      --name-a=TEXT, --name-b=TEXT  the names (default FROM and TO)\n"
    "      --replacement=TEXT  what a character that TO lacks becomes when it has\n"
    "                     no transliteration of up to 3 characters (default ?)\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was read, 1 when a file could not be read or\n"
    "is not one the compiler writes, 2 for a mistake on the command line.\n";

enum LongOnly {
  kFormat = 256, kAll, kGrid, kText, kMap, kMakeCharset, kNumberA, kNumberB, kRangeMode, kNameA, kNameB, kReplacement,
  kRawBytes
};

const option kOptions[] = {
    {"output", required_argument, nullptr, 'o'}, {"format", required_argument, nullptr, kFormat},
    {"all", no_argument, nullptr, kAll},         {"grid", no_argument, nullptr, kGrid},
    {"text", required_argument, nullptr, kText}, {"check", no_argument, nullptr, 'c'},
    {"help", no_argument, nullptr, 'h'},         {"version", no_argument, nullptr, 'V'},
    {"map", no_argument, nullptr, kMap},         {"make-charset", required_argument, nullptr, kMakeCharset},
    {"number-a", required_argument, nullptr, kNumberA}, {"number-b", required_argument, nullptr, kNumberB},
    {"range-mode", required_argument, nullptr, kRangeMode}, {"name-a", required_argument, nullptr, kNameA},
    {"name-b", required_argument, nullptr, kNameB}, {"replacement", required_argument, nullptr, kReplacement},
    {"raw-bytes", no_argument, nullptr, kRawBytes},
    {nullptr, 0, nullptr, 0},
};

struct CommandLine {
  DumpOptions options;
  std::optional<DumpKind> format;
  bool check = false;
  bool help = false;
  bool version = false;
  bool map = false;                   // --map: the keyboard file drawn
  std::optional<std::string> charset;  // --make-charset=FROM:TO
  CharsetRequest request;              // its header and replacement
  bool headerGiven = false;            // an option of the made source, which needs --make-charset
  std::string output;  // empty: standard output
  std::vector<std::string> files;
};

// One message on standard error, "velquist-dump: <text>": always one line,
// the control characters of the names in it made visible, and shown on a
// terminal as velquist shows its console.
void Message(const std::string& text) { ConsoleErrorLine(std::string(kProgram) + ": " + ControlsMadeVisible(text)); }

int UsageError(const std::string& message) {
  if (!message.empty()) Message(message);
  ConsoleErrorLine(std::string("Try '") + kProgram + " --help' for more information.");
  return 2;
}

// The usage mistakes that the files given make: a directory without
// --check, and --text with other than one FILE.
int CheckOperands(const CommandLine& line) {
  for (const std::string& file : line.files) {
    if (IsDirectoryOperand(file) && !line.check)
      return UsageError(file + " is a directory: give --check to check every compiled file in it, or name a file");
  }
  if (!line.options.textFile.empty() && (line.files.size() != 1 || IsDirectoryOperand(line.files.front())))
    return UsageError("--text names the random text file of one random index: give one FILE");
  return 0;
}

// The message of a mistake that getopt_long found, in its words, said here
// so that the argument (a file name a glob gave, perhaps) is shown safely.
std::string OptionMistake(const char* argument) {
  bool longOption = std::strncmp(argument, "--", 2) == 0;
  if (!longOption && optopt == 'o') return "option requires an argument -- 'o'";
  if (!longOption) return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  for (const option& known : kOptions) {
    if (known.name == nullptr || optopt == 0 || known.val != optopt) continue;
    if (known.has_arg == required_argument) return std::string("option '--") + known.name + "' requires an argument";
    return std::string("option '--") + known.name + "' doesn't allow an argument";
  }
  const std::string typed = argument;
  const std::string name = typed.substr(2, typed.find('=') == std::string::npos ? std::string::npos : typed.find('=') - 2);
  std::string possibilities;
  int matches = 0;
  for (const option& known : kOptions) {
    if (known.name == nullptr || std::string_view(known.name).substr(0, name.size()) != name) continue;
    possibilities += std::string(" '--") + known.name + "'";
    ++matches;
  }
  if (matches > 1) return "option '" + typed.substr(0, typed.find('=')) + "' is ambiguous; possibilities:" + possibilities;
  return "unrecognized option '" + typed + "'";
}

// A whole decimal number from low to high into value; false when it is not.
bool ParseNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// The options of a made charset source; 0, or 2 after a usage message.
int ParseCharsetOption(int option, const char* argument, CommandLine& line) {
  long value = 0;
  const char* name = option == kNumberA ? "--number-a" : option == kNumberB ? "--number-b" : "--range-mode";
  long low = option == kNumberA ? INT32_MIN : INT16_MIN, high = option == kNumberA ? INT32_MAX : INT16_MAX;
  line.headerGiven = true;
  switch (option) {
    case kNameA: line.request.nameA = argument; return 0;
    case kNameB: line.request.nameB = argument; return 0;
    case kReplacement: line.request.replacement = argument; return 0;
    default: break;
  }
  if (!ParseNumber(argument, low, high, value))
    return UsageError(std::string(name) + " takes a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not '" + argument + "'");
  if (option == kNumberA) line.request.numberA = static_cast<std::int32_t>(value);
  if (option == kNumberB) line.request.numberB = static_cast<std::int16_t>(value);
  if (option == kRangeMode) line.request.rangeMode = static_cast<std::int16_t>(value);
  return 0;
}

// The mistakes of --make-charset and --map: what they take and what not.
int CheckMakers(const CommandLine& line) {
  if (line.headerGiven && !line.charset)
    return UsageError("--number-a, --number-b, --range-mode, --name-a, --name-b and --replacement go with --make-charset");
  if (line.charset) {
    if (!line.files.empty()) return UsageError("--make-charset makes a source from the system's converters: give no FILE");
    if (line.check || line.map || line.format || line.options.grid || line.options.allTexts || !line.options.textFile.empty())
      return UsageError("--make-charset takes no other option than -o and those of the source it makes");
    std::string why;
    CharsetRequest split;
    if (!SplitCharsetPair(*line.charset, split, why)) return UsageError(why);
    return 0;
  }
  if (line.map) {
    if (line.files.size() != 1 || IsDirectoryOperand(line.files.front()))
      return UsageError("--map draws one keyboard file: give one FILE");
    if (line.check || line.options.grid || line.options.allTexts || !line.options.textFile.empty())
      return UsageError("--map takes no other option than -o and --format");
    if (line.format && *line.format != DumpKind::Keyboard) return UsageError("--map draws keyboard files only");
  }
  return 0;
}

// Parses the command line; returns 0, or 2 after a usage message.
int Parse(int argc, char** argv, CommandLine& line) {
  std::vector<char*> arguments(argv, argv + argc);
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, arguments.data(), "o:chV", kOptions, nullptr)) != -1) {
    switch (option) {
      case 'o': line.output = optarg; break;
      case kFormat:
        line.format = DumpKindOfName(optarg);
        if (!line.format)
          return UsageError(std::string("unknown format '") + optarg + "' (" + KindNames(", ", " or ") + ")");
        break;
      case kText: line.options.textFile = optarg; break;
      case kAll: line.options.allTexts = true; break;
      case kGrid: line.options.grid = true; break;
      case kRawBytes: WriteHighBytesRaw(true); break;
      case 'c': line.check = true; break;
      case 'h': line.help = true; break;
      case 'V': line.version = true; break;
      case kMap: line.map = true; break;
      case kMakeCharset: line.charset = optarg; break;
      case kNumberA: case kNumberB: case kRangeMode: case kNameA: case kNameB: case kReplacement:
        if (int usage = ParseCharsetOption(option, optarg, line)) return usage;
        break;
      default: return UsageError(OptionMistake(arguments[optind - 1]));
    }
  }
  for (int i = optind; i < argc; ++i) line.files.push_back(arguments[i]);  // getopt_long moved the options ahead
  if (line.help || line.version) return 0;
  if (int usage = CheckMakers(line)) return usage;
  if (line.charset) return 0;
  if (line.files.empty()) return UsageError("no file given");
  if (line.check && !line.output.empty()) return UsageError("--check prints nothing, so -o has nothing to write");
  if (line.options.grid && line.format && *line.format != DumpKind::Charset)
    return UsageError("--grid shows charset tables only");
  if (line.options.allTexts && line.format && *line.format != DumpKind::Language)
    return UsageError("--all lists the texts of language files only");
  if (line.options.textFile.size() && line.format && *line.format != DumpKind::Random)
    return UsageError("--text names the random text file of a random index only");
  return CheckOperands(line);
}

// The kind of file, by --format or by extension; a message when there is none.
std::optional<DumpKind> KindOf(const std::string& file, const CommandLine& line, std::string& message) {
  if (line.format) return line.format;
  if (std::optional<DumpKind> kind = DumpKindOfExtension(file)) return kind;
  for (const KindEntry& kind : kKinds) {
    if (!IsPair(kind) || !EndsInExtension(file, kind.companion)) continue;
    message = file + ": " + kind.companionDescribed + " is read with its index: name the " + kind.compiled +
              " beside it";
    return std::nullopt;
  }
  if (const KindEntry* source = KindOfFileName(file, KindFile::Source)) {
    // A source given for its compiled file: name the file that was wanted.
    const std::size_t dot = file.rfind('.');
    message = file + ": a " + source->name + " source, which velquist-dump does not read; its compiled file is " +
              file.substr(0, dot) + source->compiled + " (velquist " + file + " writes it)";
    return std::nullopt;
  }
  message = file + ": no compiled file by its extension (" + KindExtensions(KindFile::Compiled, " ", " ") +
            "); give its kind with --format";
  return std::nullopt;
}

// Why an option does not fit the kind of a file, or nothing.
std::string OptionMismatch(const std::string& file, DumpKind kind, const DumpOptions& options) {
  std::string kindName = DumpKindName(kind);
  if (options.grid && kind != DumpKind::Charset)
    return file + ": --grid shows charset tables only; this is a " + kindName + " file";
  if (options.allTexts && kind != DumpKind::Language)
    return file + ": --all lists the texts of language files only; this is a " + kindName + " file";
  if (!options.textFile.empty() && kind != DumpKind::Random)
    return file + ": --text names the random text file of a random index only; this is a " + kindName + " file";
  return {};
}

// The files to read: each FILE, a directory as the compiled files in it.
// False when a directory holds none (said in a message).
bool FilesToRead(const CommandLine& line, std::vector<std::string>& files) {
  bool all = true;
  for (const std::string& file : line.files) {
    if (!IsDirectoryOperand(file)) {
      files.push_back(file);
      continue;
    }
    const bool failedBefore = RunFailed();
    std::vector<std::string> inside = CompiledFilesIn(file, line.format);
    if (RunFailed() && !failedBefore) {
      all = false;  // the directory could not be read: said why, and nothing is sure of it
    } else if (inside.empty()) {
      Message(file + ": no compiled file in this directory (" + KindExtensions(KindFile::Compiled, " ", " ") + ")");
      all = false;
    }
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return all;
}

// A message when -o names one of the files that the run reads, the random
// text file of an index included, in any letter case.
bool OutputIsAnInput(const CommandLine& line, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::string host = DumpInputPath(file);
    if (NamesTheSameFile(line.output, host)) {
      Message(file + ": -o names this file itself; its source would replace it");
      return true;
    }
    std::string ignored;
    std::optional<DumpKind> kind = KindOf(file, line, ignored);
    if (kind != DumpKind::Random) continue;
    for (const std::string& texts : RandomTextFilesOf(host, line.options)) {
      if (NamesTheSameFile(line.output, texts)) {
        Message(file + ": -o names its random text file " + texts + "; the source would replace it");
        return true;
      }
    }
  }
  return false;
}

// A source on standard output: exactly its bytes, NUL bytes included; on a
// terminal a carriage return before a line feed is left to the line end.
void PrintSource(std::string_view text) {
  std::string shown;
  if (ConsoleIsTerminal()) {
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) shown.push_back(text[i]);
    text = shown;
  }
  constexpr std::size_t kPiece = 1 << 20;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\0') {
      ConsolePrint("%c", '\0');
      ++at;
      continue;
    }
    std::size_t end = std::min({text.find('\0', at), at + kPiece, text.size()});
    ConsolePrint("%.*s", static_cast<int>(end - at), text.data() + at);
    at = end;
  }
}

// Reads one file; false after its message.
bool DumpOne(const std::string& file, const CommandLine& line, std::string& collected) {
  std::string message;
  std::optional<DumpKind> kind = KindOf(file, line, message);
  if (kind) message = OptionMismatch(file, *kind, line.options);
  if (!message.empty()) {
    Message(message);
    return false;
  }
  DumpResult result;
  try {
    result = DumpFile(file, *kind, line.options);
    if (result.ok && !line.check && !line.output.empty()) collected += result.text;
  } catch (const std::bad_alloc&) {
    Message(file + ": not enough memory to read it");
    return false;
  }
  if (!result.ok) {
    Message(result.message);
    return false;
  }
  if (line.check || !line.output.empty()) return true;
  if (line.options.grid) {
    ConsolePrintUnicode(result.text);
  } else {
    PrintSource(result.text);
  }
  return true;
}

// Prints text, or writes it to -o; the exit status.
int Deliver(const CommandLine& line, const std::string& text) {
  if (!line.output.empty()) {
    if (int error = WriteDumpOutput(line.output, text)) {
      Message(line.output + ": " + std::strerror(error) + "; nothing was written to it");
      return 1;
    }
    return 0;
  }
  PrintSource(text);
  ConsoleFlush();
  return std::ferror(stdout) != 0 ? 1 : 0;
}

// --make-charset: the source, its notes as messages.
int RunMakeCharset(const CommandLine& line) {
  CharsetRequest request = line.request;
  std::string why;
  SplitCharsetPair(*line.charset, request, why);  // checked by CheckMakers
  CharsetMade made = MakeCharsetSource(request);
  if (!made.result.ok) {
    Message("--make-charset=" + *line.charset + ": " + made.result.message);
    return 1;
  }
  for (const std::string& note : made.notes) Message("--make-charset=" + *line.charset + ": " + note);
  return Deliver(line, made.result.text);
}

// --map: the page of the one keyboard file.
int RunMap(const CommandLine& line) {
  const std::string& file = line.files.front();
  if (!line.output.empty() && NamesTheSameFile(line.output, DumpInputPath(file))) {
    Message(file + ": -o names this file itself; the page would replace it");
    return 1;
  }
  std::string message;
  std::optional<DumpKind> kind = KindOf(file, line, message);
  if (kind && *kind != DumpKind::Keyboard) message = file + ": --map draws keyboard files only; this is a " + DumpKindName(*kind) + " file";
  if (!message.empty()) {
    Message(message);
    return 1;
  }
  DumpOptions options;
  options.map = true;
  DumpResult result;
  try {
    result = DumpFile(file, DumpKind::Keyboard, options);
  } catch (const std::bad_alloc&) {
    result.message = file + ": not enough memory to read it";
  }
  if (!result.ok) {
    Message(result.message);
    return 1;
  }
  return Deliver(line, result.text);
}

int Run(const CommandLine& line) {
  if (line.charset) return RunMakeCharset(line);
  if (line.map) return RunMap(line);
  std::vector<std::string> files;
  int status = FilesToRead(line, files) ? 0 : 1;
  if (!line.output.empty() && OutputIsAnInput(line, files)) return 1;
  std::string collected;
  for (const std::string& file : files) {
    if (!DumpOne(file, line, collected)) status = 1;
  }
  if (!line.output.empty() && (!collected.empty() || status == 0)) {
    if (int error = WriteDumpOutput(line.output, collected)) {
      Message(line.output + ": " + std::strerror(error) + "; nothing was written to it");
      return 1;
    }
  }
  ConsoleFlush();
  if (std::ferror(stdout) != 0) status = 1;
  // A failure the host layer met (a directory that could not be listed for
  // the case twins of a name) leaves the answer unsure.
  if (RunFailed()) status = 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  InstallSignalHandling();
  SetConsoleCharset(ConsoleCharset::Exact);
  ReportOnStandardErrorAs(kProgram);
  CommandLine line;
  if (int usage = Parse(argc, argv, line)) return usage;
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.version) {
    std::printf("%s %s\n", kProgram, VELQUIST_VERSION);
    return 0;
  }
  return Run(line);
}
