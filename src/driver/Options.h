// The command line of velquist: velquist [OPTION]... [HOME | SOURCE...],
// read with getopt_long. Reading it touches no file; the driver acts on the
// result.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/Kinds.h"
#include "common/RunContext.h"
#include "platform/RunHost.h"

enum class CommandAction {
  Run,         // compile, with the options and the home directory given
  Help,        // --help: the usage text on standard output
  Version,     // --version: the version on standard output
  UsageError,  // a mistake on the command line: error says which
};

struct CommandLine {
  CommandAction action = CommandAction::Run;
  bool bare = false;  // no argument at all: the run as it has always been
  RunOptions options;
  bool homeGiven = false;  // one operand was given: HOME, or a SOURCE when it names one
  std::string home;       // the first operand
  std::vector<std::string> operands;  // all of them, in their order
  bool outputGiven = false;  // -o FILE
  std::string output;        // FILE; "-" for standard output
  const KindEntry* kind = nullptr;  // --kind=KIND: of a SOURCE read from standard input ("-")
  bool keepTime = false;     // --keep-time: an unchanged compiled file of a SOURCE keeps its time
  ConsoleCharset console = ConsoleCharset::Automatic;
  std::string error;  // for UsageError, without the program's name: "unrecognized option '--frob'"
};

// One option of velquist, as its table in Options.cpp gives it.
struct OptionSpec {
  const char* name;      // the long name, without "--": "console"
  char letter;           // its short form ('n' for -n), or 0 for none
  const char* argument;  // the name of its value in the usage text ("CHARSET"), or null when it takes none
  const char* values;    // the values it takes, one blank between them ("cp437 utf-8 ascii"), or null for any
  int code;              // what getopt_long gives for it
};

// Every option, in the order of the table.
std::span<const OptionSpec> VelquistOptions();

// The extension of a source file's name, in any letter case: true when
// operand ends in the source extension of a kind (.CHS, .ESC ...).
bool HasSourceExtension(const std::string& operand);

// Reads argv[1] to argv[argc - 1]. Options and operands may come in any
// order; "--" ends the options. More than one operand, none of them named
// like a source, is an error here ("extra operand"); what the operands are
// is for the driver to find out. --help and --version take effect where
// they stand, so what follows them is not looked at. getopt_long may permute
// argv.
CommandLine ParseCommandLine(int argc, char* argv[]);

// The usage text of --help and the version line of --version, each ending
// with a line feed.
const char* HelpText();
const char* VersionText();

// The two lines of a usage error on standard error, without line feeds:
// "velquist: <error>" and the hint at --help.
std::string UsageErrorLine(const std::string& error);
const char* TryHelpLine();
