// Entry point of velquist-dump: the command line, the kind of each file, and
// where the sources go. The reading itself is the library's (dump/Dump.h).
#include <getopt.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Cp437.h"
#include "dump/Dump.h"

namespace {

constexpr char kProgram[] = "velquist-dump";

constexpr char kUsage[] =
    "Usage: velquist-dump [OPTION]... FILE...\n"
    "Print each compiled Marlix file as a source that Velquist compiles back into\n"
    "the same file.\n"
    "\n"
    "The kind of each FILE is told by its extension, in any letter case:\n"
    "  .LNX language texts     .KBD keyboard      .HLX help screens\n"
    "  .CHX charset table      .ESX escape table  .RDX random index\n"
    "A random index is read with the random text file (.RLN) of the same base\n"
    "name beside it.\n"
    "\n"
    "  -o, --output=FILE  write the sources to FILE instead of standard output\n"
    "      --format=KIND  read every FILE as KIND: language, keyboard, help,\n"
    "                     charset, escape or random (or its extension, as LNX)\n"
    "      --all          language file: list every text, also those that are\n"
    "                     their defaults\n"
    "      --grid         charset table: show a 16 x 16 grid of what each byte\n"
    "                     becomes (UTF-8, PC character set) instead of the source\n"
    "  -c, --check        check the files without printing anything: a message\n"
    "                     for each that the compiler cannot have written\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was read, 1 when a file could not be read or\n"
    "is not one the compiler writes, 2 for a mistake on the command line.\n";

enum LongOnly { kFormat = 256, kAll, kGrid };

const option kOptions[] = {
    {"output", required_argument, nullptr, 'o'}, {"format", required_argument, nullptr, kFormat},
    {"all", no_argument, nullptr, kAll},         {"grid", no_argument, nullptr, kGrid},
    {"check", no_argument, nullptr, 'c'},        {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0},
};

struct CommandLine {
  DumpOptions options;
  std::optional<DumpKind> format;
  bool check = false;
  bool help = false;
  bool version = false;
  std::string output;  // empty: standard output
  std::vector<std::string> files;
};

int UsageError(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
  return 2;
}

// Parses the command line; returns 0, or 2 after a usage message. getopt_long
// names the program by argv[0], so it is given the program's own name.
int Parse(int argc, char** argv, CommandLine& line) {
  std::vector<char*> arguments(argv, argv + argc);
  std::string name = kProgram;
  arguments[0] = name.data();
  opterr = 1;
  int option;
  while ((option = getopt_long(argc, arguments.data(), "o:chV", kOptions, nullptr)) != -1) {
    switch (option) {
      case 'o': line.output = optarg; break;
      case kFormat:
        line.format = DumpKindOfName(optarg);
        if (!line.format)
          return UsageError(std::string("unknown format '") + optarg +
                            "' (language, keyboard, help, charset, escape or random)");
        break;
      case kAll: line.options.allTexts = true; break;
      case kGrid: line.options.grid = true; break;
      case 'c': line.check = true; break;
      case 'h': line.help = true; break;
      case 'V': line.version = true; break;
      default: return UsageError("");
    }
  }
  for (int i = optind; i < argc; ++i) line.files.push_back(arguments[i]);  // getopt_long moved the options ahead
  if (line.help || line.version) return 0;
  if (line.files.empty()) return UsageError("no file given");
  if (line.check && !line.output.empty()) return UsageError("--check prints nothing, so -o has nothing to write");
  if (line.options.grid && line.format && *line.format != DumpKind::Charset)
    return UsageError("--grid shows charset tables only");
  return 0;
}

// The kind of file, by --format or by extension; a message when there is none.
std::optional<DumpKind> KindOf(const std::string& file, const CommandLine& line, std::string& message) {
  if (line.format) return line.format;
  if (std::optional<DumpKind> kind = DumpKindOfExtension(file)) return kind;
  std::size_t dot = file.rfind('.');
  std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (extension == "RLN") {
    message = file + ": a random text file is read with its index: name the .RDX beside it";
  } else {
    message = file + ": no compiled file by its extension (.LNX .KBD .HLX .CHX .ESX .RDX); give its kind with --format";
  }
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

enum class Terminal { None, Utf8, Other };

// What standard output is: a terminal (with a UTF-8 locale or another) or not.
Terminal StandardOutput() {
  if (!isatty(STDOUT_FILENO)) return Terminal::None;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string locale = value;
    for (char& c : locale) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos ? Terminal::Utf8
                                                                                                   : Terminal::Other;
  }
  return Terminal::Other;
}

// A source as a terminal is given it: the PC characters as UTF-8 on a UTF-8
// terminal, control characters (an escape sequence from a file, say) as
// their pictures or "?", never obeyed; a carriage return before a line feed
// is left to the line end. Elsewhere the bytes go out exactly.
std::string ForTerminal(const std::string& text, Terminal terminal) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) {
      shown += static_cast<char>(c);
    } else if (terminal == Terminal::Utf8) {
      AppendCp437AsUtf8(shown, c);
    } else {
      shown += c >= 0x80 ? static_cast<char>(c) : '?';
    }
  }
  return shown;
}

// Writes text to the file named by -o, or to standard output (utf8: the text
// is UTF-8 already, the grid). Returns 0, or the error number of what failed.
int Write(const std::string& text, const std::string& output, bool utf8 = false) {
  errno = 0;
  if (output.empty()) {
    static const Terminal terminal = StandardOutput();
    const std::string& shown = terminal == Terminal::None || utf8 ? text : ForTerminal(text, terminal);
    return std::fwrite(shown.data(), 1, shown.size(), stdout) == shown.size() ? 0 : (errno ? errno : EIO);
  }
  std::FILE* file = std::fopen(output.c_str(), "wb");
  if (file == nullptr) return errno;
  int error = std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 0 : (errno ? errno : EIO);
  if (std::fclose(file) != 0 && error == 0) error = errno ? errno : EIO;
  if (error != 0) std::remove(output.c_str());  // no half source to compile by mistake
  return error;
}

int Run(const CommandLine& line) {
  int status = 0;
  std::string collected;
  for (const std::string& file : line.files) {
    if (!line.output.empty() && SameFile(DumpInputPath(file), line.output)) {
      std::fprintf(stderr, "%s: %s: -o names this file itself; its source would replace it\n", kProgram, file.c_str());
      return 1;
    }
  }
  for (const std::string& file : line.files) {
    std::string message;
    std::optional<DumpKind> kind = KindOf(file, line, message);
    if (kind && line.options.grid && *kind != DumpKind::Charset)
      message = file + ": --grid shows charset tables only; this is a " + DumpKindName(*kind) + " file";
    DumpResult result;
    if (message.empty()) {
      result = DumpFile(file, *kind, line.options);
      message = result.message;
    }
    if (!result.ok) {
      std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
      status = 1;
    } else if (!line.check) {
      if (line.output.empty()) {
        if (Write(result.text, "", line.options.grid) != 0) status = 1;
      } else {
        collected += result.text;
      }
    }
  }
  if (!line.output.empty() && (!collected.empty() || status == 0)) {
    if (int error = Write(collected, line.output)) {
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, line.output.c_str(), std::strerror(error));
      return 1;
    }
  }
  if (std::fflush(stdout) != 0) status = 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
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
