// The console's primitives on a POSIX host: what standard output and
// standard error are (a terminal or not), the locale's character set, and
// the writing of bytes; a terminal takes bytes, so a console of characters
// is never met here.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ConsoleHost.h"
#include "platform/HostContract.h"
#include "platform/posix/SystemCalls.h"

namespace {

std::FILE* FileOf(ConsoleStream stream) { return stream == ConsoleStream::Output ? stdout : stderr; }

}  // namespace

StreamKind StreamKindOf(ConsoleStream stream) {
  return Call<Sys::isatty>({}, stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO) != 0 ? StreamKind::Terminal
                                                                                      : StreamKind::File;
}

LocaleCharset LocaleCharsetHere() {
  const char* locale = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = std::getenv(variable);
    if (locale != nullptr && *locale != '\0') break;
  }
  if (locale == nullptr || *locale == '\0') return LocaleCharset::Plain;
  std::string lowered = locale;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos) return LocaleCharset::Utf8;
  return lowered == "c" || lowered == "posix" ? LocaleCharset::Plain : LocaleCharset::Other;
}

bool WriteStreamBytes(ConsoleStream stream, const std::string& bytes, bool flush) {
  std::FILE* file = FileOf(stream);
  const bool written =
      bytes.empty() ||
      (Call<Sys::fwrite>({}, static_cast<const void*>(bytes.data()), std::size_t{1}, bytes.size(), file) == bytes.size() &&
       !std::ferror(file));
  return written && (!flush || Call<Sys::fflush>({}, file) == 0);
}

bool ErrorsShareOutput() {
  static const bool shared = [] {
    struct stat out, err;
    return Call<Sys::fstat>({}, STDOUT_FILENO, &out) == 0 && Call<Sys::fstat>({}, STDERR_FILENO, &err) == 0 &&
           out.st_dev == err.st_dev &&
           out.st_ino == err.st_ino;
  }();
  return shared;
}
