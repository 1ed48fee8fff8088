// The console's two streams, the same on every host above the host's
// console primitives (HostContract.h): the form each stream is given the
// CP437 text in, decided from what the stream is, the character set chosen
// and the locale; the writing of it, which ends a stream whose reader is
// gone; the clearing of the screen. Nothing a source or a file name holds
// can ever reach a terminal as a control character or sequence.
#include <cstring>
#include <string>

#include "common/Cp437.h"
#include "platform/ConsoleHost.h"
#include "platform/HostContract.h"
#include "platform/RunHost.h"

namespace {

// A console that takes characters is given each byte as its CP437
// character (control characters as their pictures, never obeyed), or ASCII
// where that is chosen. A terminal and a pipe or a file are given bytes:
// the chosen character set's, else the locale's.
ConsoleForm FormOf(StreamKind kind) {
  const ConsoleCharset chosen = ChosenConsoleCharset();
  if (kind == StreamKind::CharacterConsole) return chosen == ConsoleCharset::Ascii ? ConsoleForm::Ascii : ConsoleForm::SafeBytes;
  const bool terminal = kind == StreamKind::Terminal;
  switch (chosen) {
    case ConsoleCharset::Cp437: return terminal ? ConsoleForm::SafeBytes : ConsoleForm::Bytes;
    case ConsoleCharset::Utf8: return ConsoleForm::Utf8;
    case ConsoleCharset::Ascii: return ConsoleForm::Ascii;
    case ConsoleCharset::Exact:
      if (!terminal) return ConsoleForm::Bytes;
      break;
    case ConsoleCharset::Automatic: break;
  }
  switch (CurrentLocaleCharset()) {
    case LocaleCharset::Utf8: return ConsoleForm::Utf8;
    case LocaleCharset::Plain: return terminal ? ConsoleForm::Ascii : ConsoleForm::Bytes;
    case LocaleCharset::Other: break;
  }
  return ConsoleForm::Ascii;
}

bool gone[2] = {false, false};  // a write to the stream failed: its reader is gone

// Writes to the stream unless it is gone; a failed write ends the stream.
void Write(ConsoleStream stream, const std::string& bytes) {
  bool& ended = gone[static_cast<int>(stream)];
  if (!ended && !WriteStreamBytes(stream, bytes)) ended = true;
}

// The bytes in the stream's form; the original bytes are written as they
// are, without a copy.
void Show(ConsoleStream stream, const std::string& bytes, ConsoleForm form) {
  if (StreamKindOf(stream) == StreamKind::CharacterConsole) {
    const std::string& shown = form == ConsoleForm::Ascii ? InConsoleForm(bytes, form) : bytes;
    std::u16string text;
    text.reserve(shown.size());
    for (char byte : shown) text.push_back(ConsoleCharacter(static_cast<unsigned char>(byte)));
    WriteConsoleCharacters(stream, text);
  } else if (form == ConsoleForm::Bytes) {
    Write(stream, bytes);
  } else {
    Write(stream, InConsoleForm(bytes, form));
  }
}

}  // namespace

// Asked once the options are read, on the first output, and kept.
ConsoleForm OutputForm() {
  static const ConsoleForm form = FormOf(StreamKindOf(ConsoleStream::Output));
  return form;
}

ConsoleForm ErrorForm() {
  static const ConsoleForm form = FormOf(StreamKindOf(ConsoleStream::Error));
  return form;
}

bool StandardOutputIsTerminal() { return StreamKindOf(ConsoleStream::Output) != StreamKind::File; }

// Only a terminal or a console has a screen to clear.
namespace {

// A terminal that cannot be cleared (TERM unset or "dumb") or that is an
// editor's buffer (Emacs sets INSIDE_EMACS in its shells and compilations)
// would show the control sequence as text.
bool TerminalClears() {
  const char* term = EnvironmentValue("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  return EnvironmentValue("INSIDE_EMACS") == nullptr;
}

}  // namespace

void ConsoleClear() {
  if (ConsoleCapturing()) return;
  switch (StreamKindOf(ConsoleStream::Output)) {
    case StreamKind::Terminal:
      if (TerminalClears()) Write(ConsoleStream::Output, "\x1b[H\x1b[2J");
      break;
    case StreamKind::CharacterConsole: ClearConsoleScreen(); break;
    case StreamKind::File: break;
  }
}

void ShowOnOutput(const std::string& bytes) { Show(ConsoleStream::Output, bytes, OutputForm()); }

void ShowOnError(const std::string& bytes) {
  Show(ConsoleStream::Error, bytes, ErrorForm());
  bool& ended = gone[static_cast<int>(ConsoleStream::Error)];
  if (!ended && !WriteStreamBytes(ConsoleStream::Error, {}, true)) ended = true;
}

// A console takes the characters; a terminal UTF-8, or ASCII with '?' for
// the rest.
void ShowUnicodeOnOutput(const std::u16string& text) {
  if (StreamKindOf(ConsoleStream::Output) == StreamKind::CharacterConsole) {
    WriteConsoleCharacters(ConsoleStream::Output, text);
    return;
  }
  const bool utf8 = OutputForm() == ConsoleForm::Utf8;
  std::string shown;
  for (char16_t c : text) {
    if (utf8) {
      AppendUtf8(shown, c);
    } else {
      shown.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }
  Write(ConsoleStream::Output, shown);
}
