// The console on a POSIX host: clearing the screen and showing CP437 text on
// standard output and standard error (ConsoleHost.h), each stream in the
// form its own kind and the locale ask for. Nothing a source or a file name
// holds can ever reach a terminal as a control character or sequence.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/Cp437.h"
#include "platform/ConsoleHost.h"
#include "platform/RunHost.h"

namespace {

enum class Locale { Plain, Utf8, Other };  // Plain: C, POSIX or none

Locale CurrentLocale() {
  const char* locale = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = std::getenv(variable);
    if (locale != nullptr && *locale != '\0') break;
  }
  if (locale == nullptr || *locale == '\0') return Locale::Plain;
  std::string lowered = locale;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos) return Locale::Utf8;
  return lowered == "c" || lowered == "posix" ? Locale::Plain : Locale::Other;
}

ConsoleForm FormOf(int fd) {
  const bool terminal = isatty(fd) != 0;
  switch (ChosenConsoleCharset()) {
    case ConsoleCharset::Cp437: return terminal ? ConsoleForm::SafeBytes : ConsoleForm::Bytes;
    case ConsoleCharset::Utf8: return ConsoleForm::Utf8;
    case ConsoleCharset::Ascii: return ConsoleForm::Ascii;
    case ConsoleCharset::Exact:
      if (!terminal) return ConsoleForm::Bytes;
      break;
    case ConsoleCharset::Automatic: break;
  }
  switch (CurrentLocale()) {
    case Locale::Utf8: return ConsoleForm::Utf8;
    case Locale::Plain: return terminal ? ConsoleForm::Ascii : ConsoleForm::Bytes;
    case Locale::Other: break;
  }
  return ConsoleForm::Ascii;
}

bool outputGone = false;  // a write to standard output failed: its reader is gone
bool errorGone = false;

// Writes the bytes unless the stream is gone; a failed write ends the stream.
void Write(std::FILE* stream, const std::string& bytes, bool& gone) {
  if (gone) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::ferror(stream)) gone = true;
}

// The bytes in the stream's form; the original bytes are written as they are,
// without a copy.
void Show(std::FILE* stream, const std::string& bytes, ConsoleForm form, bool& gone) {
  if (form == ConsoleForm::Bytes) {
    Write(stream, bytes, gone);
  } else {
    Write(stream, InConsoleForm(bytes, form), gone);
  }
}

}  // namespace

// Asked once the options are read, on the first output, and kept.
ConsoleForm OutputForm() {
  static const ConsoleForm form = FormOf(STDOUT_FILENO);
  return form;
}

ConsoleForm ErrorForm() {
  static const ConsoleForm form = FormOf(STDERR_FILENO);
  return form;
}

bool ErrorsShareOutput() {
  static const bool shared = [] {
    struct stat out, err;
    return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
           out.st_ino == err.st_ino;
  }();
  return shared;
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

// Only a terminal has a screen to clear.
void ConsoleClear() {
  if (ConsoleCapturing() || !isatty(STDOUT_FILENO)) return;
  Write(stdout, "\x1b[H\x1b[2J", outputGone);
}

void ShowOnOutput(const std::string& bytes) { Show(stdout, bytes, OutputForm(), outputGone); }

void ShowOnError(const std::string& bytes) {
  Show(stderr, bytes, ErrorForm(), errorGone);
  if (!errorGone && std::fflush(stderr) != 0) errorGone = true;
}

void ShowUnicodeOnOutput(const std::u16string& text) {
  bool utf8 = OutputForm() == ConsoleForm::Utf8;
  std::string shown;
  for (char16_t c : text) {
    if (utf8) {
      AppendUtf8(shown, c);
    } else {
      shown.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }
  Write(stdout, shown, outputGone);
}
