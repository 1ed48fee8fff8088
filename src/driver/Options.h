// The command line of velquist: velquist [OPTION]... [HOME], read with
// getopt_long. Reading it touches no file; the driver acts on the result.
#pragma once

#include <string>

#include "common/RunContext.h"

enum class CommandAction {
  Run,         // compile, with the options and the home directory given
  Help,        // --help: the usage text on standard output
  Version,     // --version: the version on standard output
  UsageError,  // a mistake on the command line: error says which
};

struct CommandLine {
  CommandAction action = CommandAction::Run;
  RunOptions options;
  bool homeGiven = false;  // HOME was given: it takes the place of MARLIX
  std::string home;
  std::string error;  // for UsageError, without the program's name: "unrecognized option '--frob'"
};

// Reads argv[1] to argv[argc - 1]. Options and the home directory may come in
// any order; "--" ends the options. --help and --version take effect where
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
