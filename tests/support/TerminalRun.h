// Test helper: running the built velquist program with a pseudo-terminal as
// its standard output, to see what a user's terminal receives.
#pragma once

#include <string>

#include "TestHome.h"

// Runs the program as RunProgram does, but with standard input and output on
// a pseudo-terminal in raw mode (the bytes arrive exactly as the program
// wrote them, no line-feed translation) and the locale given by LANG = locale
// (LC_ALL and LC_CTYPE unset). output holds what the terminal received. With
// options.errorsOnTerminal the terminal is standard error instead, and
// standard output goes to /dev/null.
ProgramResult RunProgramOnTerminal(const ProgramOptions& options, const std::string& locale);
