// Internal to the host layer: what each host gives the console's shared part
// (ConsoleOutput.cpp), which formats the text, captures it for tests and
// keeps track of the last line.
#pragma once

#include <cstdarg>
#include <string>

// Shows CP437 bytes on standard output, or on standard error: on a terminal
// or console as that host shows them safely, elsewhere exactly the bytes.
void ShowOnOutput(const std::string& bytes);
void ShowOnError(const std::string& bytes);

// Shows characters (no control characters among them but line feed and
// tab) on standard output when it is a terminal or console, as that host
// shows Unicode text.
void ShowUnicodeOnOutput(const std::u16string& text);

// True when standard output is a terminal or console.
bool OutputIsTerminal();

// True when standard output and standard error are one file (a terminal, or
// a pipe that an editor reads both from).
bool ErrorsShareOutput();

// True while a test captures the console (nothing reaches the host then).
bool ConsoleCapturing();

// The text that printf would make of format and its arguments.
std::string FormattedText(const char* format, va_list arguments);
