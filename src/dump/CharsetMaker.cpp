// A charset source made with the C library's converters (iconv): each byte of
// FROM is turned into its character (through UTF-32), the character into
// TO's byte, or into the converter's transliteration of up to three
// characters (in the C locale, else in C.UTF-8, whose tables differ), or
// into the user's replacement. The program's own locale stays the C locale,
// so the table does not depend on the user's. Every character is written as
// a \xHH token, so the source is plain ASCII whatever the sets hold, and each
// line names its character in a comment. Where the C library has no iconv
// (the Windows build), making a table is refused.
#include "dump/CharsetMaker.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "chartables/CharsetTable.h"
#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "dump/TableTokens.h"
#include "dump/UnicodeNames.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#include <locale.h>
#define VELQUIST_HAVE_ICONV 1
#endif

namespace {

constexpr std::size_t kCommentColumn = 16;   // after the longest entry, three tokens
constexpr std::size_t kLongestLine = 255;    // a longer line would be read as two table lines
constexpr std::size_t kLongestReplacement = kCharsetEntryChars;

CharsetMade Refused(const std::string& what) {
  CharsetMade made;
  made.result.message = what;
  return made;
}

#ifdef VELQUIST_HAVE_ICONV

// A name as the converters take it: not empty, and without the "//" suffixes
// (TRANSLIT, IGNORE) that change what a converter does; the maker adds its own.
std::string NameMistake(const std::string& name, const char* side) {
  if (name.empty()) return std::string("no ") + side + " character set given";
  if (name.find('/') != std::string::npos)
    return ShownText(name) + ": give the character set's name alone, without a //TRANSLIT or //IGNORE suffix";
  return {};
}

// The header names checked against their fields: name_b leaves room for the
// blank and range_mode that the compiler appends to it.
std::optional<std::string> HeaderNameLine(const std::string& name, std::size_t room, const char* option,
                                          std::string& why) {
  std::string what = std::string("the name ") + ShownText(name) + " (" + option + ")";
  if (name.size() > room) {
    why = what + " has " + std::to_string(name.size()) + " characters; its field holds " + std::to_string(room) +
          ": give a shorter one with " + option;
    return std::nullopt;
  }
  if (!name.empty() && IsWhiteSpace(static_cast<unsigned char>(name.back()))) {
    why = what + " ends in white space, which the compiler removes";
    return std::nullopt;
  }
  std::string reason;
  std::optional<std::string> line = NameLine(name, room, reason);
  if (!line) why = what + " " + reason;
  return line;
}

// The token of one character of an entry. Only a raw byte stores 0x01 first
// (a number 0 or 1 is never stored first), and nothing stores 0x00 first.
std::optional<std::string> EntryToken(unsigned char byte, bool first) {
  if (first && byte <= 1) return TokenFor(byte, TokenPlace::CharsetFirst);
  char token[8];
  std::snprintf(token, sizeof token, "\\x%02X", byte);
  return std::string(token);
}

// The table line of an entry: its characters' tokens and the comment.
std::string TableLine(const std::string& characters, const std::string& comment) {
  std::string line;
  for (std::size_t j = 0; j < characters.size(); ++j) {
    std::optional<std::string> token = EntryToken(static_cast<unsigned char>(characters[j]), line.empty());
    if (!token) continue;  // a first 0x00: the comment says so
    if (!line.empty()) line += ' ';
    line += *token;
  }
  if (line.empty()) line = "\\0";
  line += std::string(line.size() < kCommentColumn ? kCommentColumn - line.size() : 1, ' ');
  line += "; " + comment;
  if (line.size() > kLongestLine) line.resize(kLongestLine);
  return line + "\n";
}

std::string ByteName(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// "U+00AB LEFT-POINTING DOUBLE ANGLE QUOTATION MARK", or the code point alone.
std::string CharacterName(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  const char* name = UnicodeNameOf(code);
  return name == nullptr ? std::string(text) : std::string(text) + " " + name;
}

std::string Header(const CharsetRequest& request, const std::string& nameA, const std::string& nameB) {
  std::string source = "; Charset table made by velquist-dump from the system's converters (iconv):\n";
  source += "; text in " + request.from + " converted into " + request.to + ". Where " + request.to +
            " has no such character,\n";
  source += "; the converter's transliteration when it has at most three characters, else " +
            (request.replacement.empty() ? std::string("no character") : ShownText(request.replacement)) + ";\n";
  source += "; a byte that is no character in " + request.from + " gives no character (\\0).\n";
  source += ";\n; Header: number_a, number_b, range_mode, name_a, name_b.\n";
  source += std::to_string(request.numberA) + "\n" + std::to_string(request.numberB) + "\n" +
            std::to_string(request.rangeMode) + "\n" + nameA + "\n" + nameB + "\n";
  source += ";\n; One line per entry, from entry " + std::to_string(FirstTableEntry(request.rangeMode)) +
            " on: the characters of " + request.to + " for the byte of " + request.from + ".\n";
  return source;
}

constexpr char kWide[] = "UTF-32LE";  // one character in four bytes, no byte order mark

// One converter, closed when it goes.
struct Converter {
  iconv_t cd;
  Converter(const std::string& to, const std::string& from) : cd(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (Open()) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Open() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

bool Known(const std::string& name) { return NameMistake(name, "").empty() && Converter(kWide, name).Open(); }

// Converts input whole, from the converter's first state, the state's end
// included; false with the errno of a failure.
bool Convert(iconv_t cd, std::string_view input, std::string& output, int& error) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[64];
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char* out = buffer;
  std::size_t outLeft = sizeof buffer;
  errno = 0;
  if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
    error = errno;
    return false;
  }
  output.assign(buffer, static_cast<std::size_t>(out - buffer));
  return true;
}

// What one byte of a set is: a character, no character, or (for a set of
// more than one byte per character) a part of a longer sequence.
enum class ByteIs { Character, NoCharacter, NotAlone };

ByteIs DecodeByte(iconv_t toWide, unsigned char byte, char32_t& character, std::size_t& count) {
  std::string wide;
  int error = 0;
  char in = static_cast<char>(byte);
  if (!Convert(toWide, std::string_view(&in, 1), wide, error)) return error == EILSEQ ? ByteIs::NoCharacter : ByteIs::NotAlone;
  count = wide.size() / 4;
  if (count != 1) return ByteIs::NotAlone;
  character = static_cast<char32_t>(static_cast<unsigned char>(wide[0]) | static_cast<unsigned char>(wide[1]) << 8 |
                                    static_cast<unsigned char>(wide[2]) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(wide[3])) << 24);
  return ByteIs::Character;
}

bool Encode(iconv_t fromWide, char32_t character, std::string& bytes) {
  char wide[4] = {static_cast<char>(character & 0xFF), static_cast<char>(character >> 8 & 0xFF),
                  static_cast<char>(character >> 16 & 0xFF), static_cast<char>(character >> 24 & 0xFF)};
  int error = 0;
  return Convert(fromWide, std::string_view(wide, 4), bytes, error);
}

// Why name is no set of one byte per character, or "" when it is one: every
// byte alone must be one character or none.
std::string NotOneBytePerCharacter(const std::string& name, iconv_t toWide) {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t character = 0;
    std::size_t count = 0;
    if (DecodeByte(toWide, static_cast<unsigned char>(byte), character, count) != ByteIs::NotAlone) continue;
    std::string what = count > 1 ? "gives " + std::to_string(count) + " characters"
                                 : "is no character alone but a part of a longer sequence";
    return name + " is not a character set of one byte per character (the byte " + ByteName(byte) + " " + what +
           "); a charset table holds one entry per byte";
  }
  return {};
}

// The characters that transliterate as a question mark in their own right.
bool IsQuestionMark(char32_t c) {
  return c == 0xBF || c == 0x037E || c == 0x203D || c == 0x2047 || c == 0x2048 || c == 0x2049 || c == 0xFE56 ||
         c == 0xFF1F;
}

// The converters of one table: FROM's bytes into characters, characters
// into TO's bytes exactly and with transliteration, TO's bytes back.
struct Converters {
  Converter fromToWide, wideToTo, wideToToTranslit, toToWide;
  locale_t utf8Locale;  // the second locale to transliterate in; null where there is none
  explicit Converters(const CharsetRequest& request)
      : fromToWide(kWide, request.from), wideToTo(request.to, kWide), wideToToTranslit(request.to + "//TRANSLIT", kWide),
        toToWide(kWide, request.to), utf8Locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}
  ~Converters() {
    if (utf8Locale != nullptr) freelocale(utf8Locale);
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;
};

// The transliteration of c in one locale: the C library's own tables of the
// C locale (symbols, Cyrillic: "<<", "ZH") or, with locale, those of another
// (C.UTF-8: letters without their accents). False when it has none of at
// most three characters: the converter then gives its mark for a character
// it does not know, which a private character shows.
bool TransliterateIn(Converters& with, char32_t c, locale_t locale, std::string& bytes) {
  locale_t previous = locale == nullptr ? nullptr : uselocale(locale);
  std::string missing;
  bytes.clear();
  bool done = Encode(with.wideToToTranslit.cd, c, bytes);
  Encode(with.wideToToTranslit.cd, 0xE000, missing);
  if (locale != nullptr) uselocale(previous);
  return done && !bytes.empty() && bytes.size() <= kCharsetEntryChars && (bytes != missing || IsQuestionMark(c));
}

// TO's characters for the character c: exactly, else transliterated (at
// most three), else the replacement; how in the comment.
std::string Converted(Converters& with, const CharsetRequest& request, char32_t c, std::string& how) {
  std::string bytes;
  if (Encode(with.wideToTo.cd, c, bytes) && bytes.size() == 1) return bytes;
  bool transliterated = TransliterateIn(with, c, nullptr, bytes) ||
                        (with.utf8Locale != nullptr && TransliterateIn(with, c, with.utf8Locale, bytes));
  if (transliterated) {
    how = ", transliterated " + ShownText(bytes);
    return bytes;
  }
  how = ", not in " + request.to + ": the replacement";
  return request.replacement;
}

// The table line of entry i.
std::string EntryLine(Converters& with, const CharsetRequest& request, int i) {
  char32_t c = 0;
  std::size_t count = 0;
  if (DecodeByte(with.fromToWide.cd, static_cast<unsigned char>(i), c, count) != ByteIs::Character)
    return TableLine("", ByteName(i) + " no character in " + request.from);
  std::string how;
  std::string characters = Converted(with, request, c, how);
  if (!characters.empty() && characters[0] == '\0')
    how += "; no table line stores the byte 0x00 first, so the entry gives no character";
  return TableLine(characters, ByteName(i) + " " + CharacterName(c) + how);
}

// A note when the last byte, which no table line sets, stays itself though
// TO has another byte for its character.
std::optional<std::string> LastEntryNote(Converters& with, const CharsetRequest& request) {
  char32_t c = 0;
  std::size_t count = 0;
  if (DecodeByte(with.fromToWide.cd, kCharsetLastEntry, c, count) != ByteIs::Character) return std::nullopt;
  std::string how;
  std::string characters = Converted(with, request, c, how);
  if (characters == std::string(1, static_cast<char>(kCharsetLastEntry))) return std::nullopt;
  std::string shown;
  for (char byte : characters) {
    if (!shown.empty()) shown += ' ';
    shown += ByteName(static_cast<unsigned char>(byte));
  }
  return "entry 255 (" + CharacterName(c) + " in " + request.from + ") should become " +
         (shown.empty() ? std::string("no character") : shown) + " in " + request.to +
         ", but no table line sets entry 255: it stays 0xFF";
}

#endif  // VELQUIST_HAVE_ICONV

}  // namespace

bool CharsetMakerAvailable() {
#ifdef VELQUIST_HAVE_ICONV
  return true;
#else
  return false;
#endif
}

bool SplitCharsetPair(const std::string& pair, CharsetRequest& request, std::string& why) {
  std::size_t chosen = pair.find(':');
  if (chosen == std::string::npos) {
    why = "--make-charset takes FROM:TO, two character sets with a colon between them";
    return false;
  }
#ifdef VELQUIST_HAVE_ICONV
  for (std::size_t colon = chosen; colon != std::string::npos; colon = pair.find(':', colon + 1)) {
    if (Known(pair.substr(0, colon)) && Known(pair.substr(colon + 1))) {
      chosen = colon;
      break;
    }
  }
#endif
  request.from = pair.substr(0, chosen);
  request.to = pair.substr(chosen + 1);
  if (request.from.empty() || request.to.empty()) {
    why = "--make-charset takes FROM:TO, and " + std::string(request.from.empty() ? "FROM" : "TO") + " is empty";
    return false;
  }
  return true;
}

CharsetMade MakeCharsetSource(const CharsetRequest& request) {
#ifndef VELQUIST_HAVE_ICONV
  (void)request;
  return Refused("not available on this system: its C library has no character set converters (iconv)");
#else
  for (auto [name, side] : {std::pair{&request.from, "FROM"}, std::pair{&request.to, "TO"}}) {
    std::string mistake = NameMistake(*name, side);
    if (!mistake.empty()) return Refused(mistake);
    if (!Known(*name))
      return Refused(ShownText(*name) + " is no character set that iconv knows (iconv -l lists them)");
  }
  if (request.replacement.size() > kLongestReplacement)
    return Refused("the replacement " + ShownText(request.replacement) + " has more than three characters");
  for (char c : request.replacement) {
    if (c < 0x20 || c > 0x7E)
      return Refused("the replacement " + ShownText(request.replacement) + " holds a character that is not printable ASCII");
  }
  Converters with(request);
  if (!with.fromToWide.Open() || !with.wideToTo.Open() || !with.wideToToTranslit.Open() || !with.toToWide.Open())
    return Refused("iconv has no converter from " + request.from + " to " + request.to);
  for (auto [name, cd] : {std::pair{&request.from, with.fromToWide.cd}, std::pair{&request.to, with.toToWide.cd}}) {
    std::string why = NotOneBytePerCharacter(*name, cd);
    if (!why.empty()) return Refused(why);
  }

  std::string why;
  std::string suffix = request.rangeMode == 0 ? "" : " " + std::to_string(request.rangeMode);
  std::optional<std::string> nameA = HeaderNameLine(request.nameA.value_or(request.from), kCharsetNameSize - 1, "--name-a", why);
  if (!nameA) return Refused(why);
  std::optional<std::string> nameB =
      HeaderNameLine(request.nameB.value_or(request.to), kCharsetNameSize - 1 - suffix.size(), "--name-b", why);
  if (!nameB) return Refused(why);

  CharsetMade made;
  std::string source = Header(request, *nameA, *nameB);
  for (int i = FirstTableEntry(request.rangeMode); i < kCharsetLastEntry; ++i) source += EntryLine(with, request, i);
  if (std::optional<std::string> note = LastEntryNote(with, request)) {
    source += "; Note: " + *note + ".\n";
    made.notes.push_back(*note);
  }
  made.result = DumpSuccess(source);
  return made;
#endif
}
