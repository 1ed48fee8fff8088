// Reading the command line: which action, options and home directory an
// argument vector gives, and the words of every usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/Options.h"

namespace {

// Builds the argument array a C main would receive: the program name first, then the arguments,
// then a null pointer that argc does not count. For {"-n", "/mail"} argc is 3 and argv holds 4
// pointers. They point into this function's own copy of the strings, which ends with the call, so
// a result that kept one of them would dangle.
CommandLine Parse(std::vector<std::string> arguments) {
  // The name goes in before the pointers are taken: an insertion moves the strings and would leave
  // earlier pointers stale.
  arguments.insert(arguments.begin(), "velquist");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// A row gives the whole result, options left at their defaults included, so an option that
// switches on another by mistake fails here too.
TEST(Options, WhatEachArgumentVectorGives) {
  const struct {
    std::vector<std::string> arguments;
    CommandAction action;
    bool check, warnings, quiet, gnu;
    const char* home;  // null: none given
  } cases[] = {
      {{}, CommandAction::Run, false, false, false, false, nullptr},
      {{"/mail"}, CommandAction::Run, false, false, false, false, "/mail"},
      {{"-n", "-W", "-q"}, CommandAction::Run, true, true, true, false, nullptr},
      {{"-nWq", "/mail"}, CommandAction::Run, true, true, true, false, "/mail"},
      {{"/mail", "--check", "--warnings", "--quiet"}, CommandAction::Run, true, true, true, false, "/mail"},
      {{"--messages=gnu"}, CommandAction::Run, false, false, false, true, nullptr},
      {{"--messages", "gnu", "/mail"}, CommandAction::Run, false, false, false, true, "/mail"},
      {{"--messages=gnu", "--messages=console"}, CommandAction::Run, false, false, false, false, nullptr},
      {{"--mess=gnu", "--chec"}, CommandAction::Run, true, false, false, true, nullptr},  // unique abbreviations
      {{"--messages=GNU"}, CommandAction::Run, false, false, false, true, nullptr},  // values in any case
      {{"--mess", "Gnu", "--console=UTF-8"}, CommandAction::Run, false, false, false, true, nullptr},
      {{"--", "-n"}, CommandAction::Run, false, false, false, false, "-n"},             // "--" ends the options
      {{"-n", "--", "--help"}, CommandAction::Run, true, false, false, false, "--help"},
      {{""}, CommandAction::Run, false, false, false, false, ""},  // an empty HOME: the current directory
      {{"-h"}, CommandAction::Help, false, false, false, false, nullptr},
      {{"--help", "--frob", "a", "b"}, CommandAction::Help, false, false, false, false, nullptr},
      {{"-n", "--version"}, CommandAction::Version, true, false, false, false, nullptr},
      {{"-V"}, CommandAction::Version, false, false, false, false, nullptr},
  };
  for (const auto& c : cases) {
    std::string trace;
    // The brackets keep an empty argument visible: {""} is traced as [] and not as nothing.
    for (const std::string& argument : c.arguments) trace += "[" + argument + "] ";
    SCOPED_TRACE(trace);
    CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    EXPECT_EQ(line.options.check, c.check);
    EXPECT_EQ(line.options.warnings, c.warnings);
    EXPECT_EQ(line.options.quiet, c.quiet);
    // The table keeps the form as a flag, so false stands for a form other than Gnu; the row with
    // gnu and then console shows that the last one given counts.
    EXPECT_EQ(line.options.messages == MessageForm::Gnu, c.gnu);
    // homeGiven is compared apart from the text, because an empty HOME is a given one: for {""} it
    // must be true while home is empty.
    EXPECT_EQ(line.homeGiven, c.home != nullptr);
    if (c.home != nullptr) {
      EXPECT_EQ(line.home, c.home);
    }
  }
}

TEST(Options, UsageErrorsNameWhatIsWrong) {
  const struct {
    std::vector<std::string> arguments;
    // The text after the program's name; UsageErrorLine puts that name before it.
    const char* error;
  } cases[] = {
      {{"--frob"}, "unrecognized option '--frob'"},
      {{"--frob=1"}, "unrecognized option '--frob=1'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-nx"}, "invalid option -- 'x'"},
      {{"--check", "-x", "-n"}, "invalid option -- 'x'"},
      {{"--check=yes"}, "option '--check' doesn't allow an argument"},
      {{"--strict=yes"}, "option '--strict' doesn't allow an argument"},  // one without a letter too
      {{"--messages"}, "option '--messages' requires an argument"},
      {{"--messages=xml"}, "invalid argument 'xml' for '--messages' (valid: console, gnu)"},
      {{"--messages="}, "invalid argument '' for '--messages' (valid: console, gnu)"},
      {{"a", "b"}, "extra operand 'b' (only one HOME may be given)"},
      {{"a", "-n", "b"}, "extra operand 'b' (only one HOME may be given)"},
      {{"--frob", "--help"}, "unrecognized option '--frob'"},  // an error before --help stops the reading
      {{"--c"}, "option '--c' is ambiguous; possibilities: '--check' '--console'"},
      {{"--c=utf-8"}, "option '--c' is ambiguous; possibilities: '--check' '--console'"},
      {{"--console=EBCDIC"}, "invalid argument 'EBCDIC' for '--console' (valid: cp437, utf-8, ascii)"},
  };
  for (const auto& c : cases) {
    // front() needs a row with at least one argument, which each row here has.
    SCOPED_TRACE(c.arguments.front());
    CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, CommandAction::UsageError);
    EXPECT_EQ(line.error, c.error);
  }
  EXPECT_EQ(UsageErrorLine("invalid option -- 'x'"), "velquist: invalid option -- 'x'");
  EXPECT_STREQ(TryHelpLine(), "Try 'velquist --help' for more information.");
}

TEST(Options, TheHelpTextNamesEveryOptionAndTheExitStatus) {
  const std::string help = HelpText();
  // Searching backwards from position 0 can only match at the start, so this tests the first line
  // and not just its presence.
  EXPECT_EQ(help.rfind("Usage: velquist [OPTION]... [HOME | SOURCE...]\n", 0), 0u);
  for (const char* part : {"-n, --check", "-W, --warnings", "--messages=gnu", "-q, --quiet", "-h, --help",
                           "-V, --version", "-v, --verbose", "--strict", "-o, --output=FILE", "--console=",
                           "Exit status:", "  0  success", "  1  ", "  2  a usage error", "docs/options.md"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Walks the text from line feed to line feed; end - start is the length without the line feed.
  // The usage line runs from 0 to 46, so it counts 46 and the next line starts at 47. Text after
  // the last line feed is not measured.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
  EXPECT_STREQ(VersionText(), "velquist 2.31\n");
}

}  // namespace
