// The printf directives of a language text, each reduced to the kind of
// argument it takes, so that texts can be compared with their defaults.
#include "language/TextDirectives.h"

#include <cstring>

namespace {

void Append(std::string& list, const std::string& word) {
  if (!list.empty()) list += ' ';
  list += word;
}

const char* SkipDigits(const char* text) {
  while (*text >= '0' && *text <= '9') ++text;
  return text;
}

// The directive beginning at text (its "%"): appends its argument kinds and
// returns the byte behind it.
const char* ReadDirective(const char* text, std::string& kinds) {
  const char* at = text + 1;
  while (*at != '\0' && std::strchr("-+ #0", *at) != nullptr) ++at;
  if (*at == '*') {
    Append(kinds, "*");
    ++at;
  } else {
    at = SkipDigits(at);
  }
  if (*at == '.') {
    ++at;
    if (*at == '*') {
      Append(kinds, "*");
      ++at;
    } else {
      at = SkipDigits(at);
    }
  }
  std::string length;
  while (*at != '\0' && std::strchr("hlLFN", *at) != nullptr) length += *at++;
  const char conversion = *at;
  if (conversion != '\0' && std::strchr("diouxXc", conversion) != nullptr) {
    Append(kinds, length.find('l') != std::string::npos ? "ld" : "d");
  } else if (conversion != '\0' && std::strchr("eEfgG", conversion) != nullptr) {
    Append(kinds, length.find('L') != std::string::npos ? "Lf" : "f");
  } else if (conversion == 's' || conversion == 'p' || conversion == 'n') {
    Append(kinds, std::string(1, conversion));
  } else {
    // Unknown or unfinished: it matches only itself.
    Append(kinds, std::string(text, conversion == '\0' ? at : at + 1));
  }
  return conversion == '\0' ? at : at + 1;
}

}  // namespace

TextDirectives DirectivesOf(const char* text) {
  TextDirectives directives;
  while (const char* percent = std::strchr(text, '%')) {
    if (percent[1] == '%') {
      text = percent + 2;
      continue;
    }
    text = ReadDirective(percent, directives.kinds);
    Append(directives.written, std::string(percent, text));
  }
  return directives;
}
