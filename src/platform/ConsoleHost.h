// Internal to the host layer: the console's parts above the host's console
// primitives (HostContract.h): ConsoleOutput.cpp formats the text,
// captures it for tests, turns it into the form a stream is given and keeps
// track of the last line; ConsoleStreams.cpp decides each stream's form and
// writes to it. What each host gives is in HostContract.h.
#pragma once

#include <cstdarg>
#include <string>

#include "common/Cp437.h"
#include "platform/HostContract.h"
#include "platform/RunHost.h"

// The Unicode character a console shows for one byte of code page 437 text,
// the character set of the editor and of everything Velquist prints: line
// feed, tab and the printable ASCII characters as themselves, the other
// control characters (0 to 31 and 127) as their code page 437 pictures, so
// that a control character from a source is shown and never obeyed, and the
// bytes 128 to 255 as the letters, signs and box-drawing characters of the
// code page (the table of common/Cp437).
inline char16_t ConsoleCharacter(unsigned char byte) {
  return byte == '\n' || byte == '\t' ? byte : Cp437Character(byte);
}

// The form in which a stream is given the console's CP437 text.
enum class ConsoleForm {
  Bytes,      // exactly the bytes (a pipe or a file in the C locale)
  SafeBytes,  // the bytes, but no control character other than line feed and tab ('?' instead; 0x80-0x9F as \xHH)
  Utf8,       // each byte as its CP437 character in UTF-8, control characters as pictures
  Ascii,      // printable ASCII, line feed and tab; line drawing as - = | +, the rest '?'
};

// The form standard output and standard error are given: from the
// character set --console chose (ChosenConsoleCharset), else from what each
// stream is (a terminal, a console, a pipe or a file) and the locale.
ConsoleForm OutputForm();
ConsoleForm ErrorForm();

// The bytes in the form given; Bytes keeps them one for one, SafeBytes all
// but C0 controls (one for one) and 0x80-0x9F (\xHH each).
std::string InConsoleForm(const std::string& bytes, ConsoleForm form);

// Appends "\xHH", the byte in two capital hexadecimal digits.
void AppendByteEscape(std::string& out, unsigned char byte);

// The character set --console chose; Automatic when none was chosen.
ConsoleCharset ChosenConsoleCharset();

// Shows CP437 bytes on standard output, or on standard error, in the form
// that stream takes. Once a stream cannot be written (its reader is gone),
// nothing more is written to it; the run goes on.
void ShowOnOutput(const std::string& bytes);
void ShowOnError(const std::string& bytes);

// Shows characters (no control characters among them but line feed and
// tab) on standard output when it is a terminal or console, as that host
// shows Unicode text.
void ShowUnicodeOnOutput(const std::u16string& text);

// True when the console's text and the lines for standard error meet in one
// file: both streams are one, or the console goes to standard error.
bool ConsoleSharesErrors();

// True while a test captures the console (nothing reaches the host then).
bool ConsoleCapturing();

// The text that printf would make of format and its arguments.
std::string FormattedText(const char* format, va_list arguments);
