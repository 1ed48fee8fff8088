// The promise of velquist-dump: for every file the compiler writes, the
// printed source compiles back to the same bytes (a random index: to the same
// groups of the same texts). Shown as a property over many generated sources
// of every kind, including sources at every limit, and for the examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "DumpTestSupport.h"
#include "chartables/CharTables.h"
#include "dump/Dump.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "keyboard/KeyboardCatalogue.h"
#include "language/Language.h"
#include "random/RandomSystem.h"

namespace {

// Seeds run from 1 to this number in each of the seven generated-source tests, so raising it adds
// new sources and leaves the earlier ones as they were.
constexpr int kSourcesPerKind = 300;

// Random choices for the generators, seeded per source so a failure names
// the seed that makes it again.
struct Dice {
  // Used directly in two places: KeyboardSource shuffles with it and CharsetSource takes a raw
  // 32-bit draw. Both results therefore still come from the seed.
  std::mt19937 engine;
  explicit Dice(unsigned seed) : engine(seed) {}
  // n must be at least 1: 0 would ask the distribution for the range 0 to -1, which it does not
  // allow. So Pick needs a list with an element in it, and Text an alphabet with a byte in it as
  // soon as it draws one.
  int Upto(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }  // 0 to n-1
  bool Chance(int percent) { return Upto(100) < percent; }
  // Returns a reference into from. Several callers pass a temporary list, which lives until the
  // end of the full expression, so the element has to be copied or used up in that same statement.
  template <typename T>
  const T& Pick(const std::vector<T>& from) { return from[static_cast<std::size_t>(Upto(static_cast<int>(from.size())))]; }
  // A text of up to length bytes drawn from alphabet.
  std::string Text(const std::string& alphabet, int length) {
    std::string text;
    // Each length from 0 to length is equally likely: with length 4, one text in five is empty.
    for (int i = Upto(length + 1); i > 0; --i) text += alphabet[static_cast<std::size_t>(Upto(static_cast<int>(alphabet.size())))];
    return text;
  }
  // One character repeated one to three times, a tab in one case of five and otherwise a space; a
  // single run does not mix the two.
  std::string Blanks() { return std::string(static_cast<std::size_t>(1 + Upto(3)), Chance(20) ? '\t' : ' '); }
  // One choice holds for the whole word: 0 leaves it as written, 1 makes it upper case, 2 lower
  // case. Bytes other than ASCII letters come out unchanged.
  std::string InSomeCase(std::string word) {
    int how = Upto(3);
    for (char& c : word) {
      if (how == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (how == 2 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
  }
};

// Letters, digits, punctuation, quotes, backslashes, blanks, tabs, high bytes
// and control bytes: everything a source line can hold but NUL, CR, LF and Ctrl-Z.
std::string LineBytes() {
  std::string bytes = "abcXYZ019 \t\"'\\;:=,-*#$+{}%@^!";
  // Steps of 7 from 0x80 to 0xFE sample the high half with 19 bytes. The counter is an int because
  // a byte could not reach 0x100, where the loop stops.
  for (int c = 0x80; c < 0x100; c += 7) bytes += static_cast<char>(c);
  for (int c : {0x01, 0x07, 0x0B, 0x0C, 0x1B, 0x1F, 0x7F}) bytes += static_cast<char>(c);
  return bytes;
}

// Compiles source, dumps the file with read, compiles the dump and expects
// the same bytes. Returns the dump.
std::string ExpectSameBytes(void (*step)(const RunContext&), const std::string& sourceName,
                            const std::string& compiledName, const std::string& source,
                            const std::function<DumpResult(const std::string&)>& read) {
  // The bytes compiled from the generated source are the reference. The dump is not compared with
  // that source, since it may space a line differently; what counts is the second compile, under
  // the same two names.
  std::string compiled = CompileIn(step, sourceName, source, compiledName);
  EXPECT_FALSE(compiled.empty()) << "no " << compiledName;
  DumpResult dumped = read(compiled);
  EXPECT_TRUE(dumped.ok) << dumped.message;
  // The failed dump is already reported. Going on would compile a text that is no dump and add a
  // second, misleading failure.
  if (!dumped.ok) return "";
  std::string again = CompileIn(step, sourceName, dumped.text, compiledName);
  // Comparing inside EXPECT_TRUE keeps the two binary files out of the failure message, which
  // shows the dump instead.
  EXPECT_TRUE(again == compiled) << "the dump compiles to other bytes; the dump:\n" << dumped.text;
  return dumped.text;
}

// ---------------------------------------------------------------------------
// Generators

std::string LanguageSource(Dice& dice) {
  std::string source;
  for (int line = dice.Upto(40); line > 0; --line) {
    // Kinds 0 to 2 write a line that sets no text from the table; the other 17 of 20 go on to a
    // named one.
    int kind = dice.Upto(20);
    if (kind == 0) source += "; a comment\n";
    if (kind == 1) source += dice.Blanks() + "\n";
    if (kind == 2) source += "NoSuchName value\n";
    if (kind < 3) continue;
    // The table is copied because Pick takes a vector. Nothing keeps a name from being drawn
    // again, so a source may set the same text several times.
    std::string name = dice.InSomeCase(dice.Pick(std::vector<LanguageName>(LanguageNameTable.begin(), LanguageNameTable.end())).name);
    // The extra n and r letters make a backslash followed by n or r turn up by chance more often.
    // One value in twenty may have up to 900 bytes instead of 40.
    std::string value = dice.Text(LineBytes() + "nnrr", dice.Chance(5) ? 900 : 40);
    // The position runs from 0 to the size inclusive, so an escape can land at either end, in an
    // empty value, or right behind a backslash already drawn.
    for (int i = dice.Upto(3); i > 0; --i) value.insert(static_cast<std::size_t>(dice.Upto(static_cast<int>(value.size()) + 1)), dice.Chance(50) ? "\\n" : "\\r");
    // The opening and the closing quote are drawn apart, so about half of these values get a pair
    // that does not match, such as "abc'.
    if (dice.Chance(40)) value = (dice.Chance(50) ? "\"" : "'") + value + (dice.Chance(50) ? "\"" : "'");
    // One line in ten gets no line feed, so whatever follows is joined to its value; if it is the
    // last, the file ends without one.
    source += (dice.Chance(20) ? dice.Blanks() : "") + name + dice.Blanks() + value + (dice.Chance(10) ? "" : "\n");
  }
  return source;
}

// Splits the catalogue by group: group 0 is a key, any other group a command. The names keep the
// catalogue's order.
std::vector<std::string> KeyboardNames(bool commands) {
  std::vector<std::string> names;
  for (const KeyboardEntry& entry : KeyboardCatalogue)
    if ((entry.group != 0) == commands) names.push_back(entry.name);
  return names;
}

// Half of the words are keys from the catalogue, the rest a single character, a $ word or Alpha.
// Lines of one source may share a key.
std::string KeyWordFor(Dice& dice) {
  static const std::vector<std::string> keys = KeyboardNames(false);
  switch (dice.Upto(6)) {
    // The literal holds 16 characters, the last two as hex escapes, so Upto(16) reaches each of
    // them but not the closing NUL.
    case 0: return std::string(1, "abcXYZ09!\"#%&/\x84\xE1"[dice.Upto(16)]);
    // Runs from a bare $ to five hex digits, one more than a 16-bit number needs.
    case 1: return "$" + dice.Text("0123456789abcdefABCDEF", 5);
    case 2: return dice.InSomeCase("Alpha");
    default: return dice.InSomeCase(dice.Pick(keys));
  }
}

// Each item brings its own leading blank, so the result goes right behind "Macro". With items 0 it
// is empty and the macro has none. Ten draws give on average four quoted texts, three keys, two
// commands and one unknown word.
std::string MacroItems(Dice& dice, int items) {
  static const std::vector<std::string> keys = KeyboardNames(false), commands = KeyboardNames(true);
  std::string line;
  for (int i = 0; i < items; ++i) {
    int kind = dice.Upto(10);
    if (kind < 4) {
      std::string text = dice.Text(LineBytes(), 12);
      // The text is put between double quotes; one inside it would close the item early and turn
      // the rest into other words.
      std::erase(text, '"');
      line += " \"" + text + "\"";
    } else if (kind < 7) {
      line += " " + dice.InSomeCase(dice.Pick(keys));
    } else if (kind < 9) {
      line += " " + dice.InSomeCase(dice.Pick(commands));
    } else {
      line += " Unknown";
    }
  }
  return line;
}

std::string KeyboardSource(Dice& dice, int bindings, int macros) {
  static const std::vector<std::string> commands = KeyboardNames(true);
  std::vector<std::string> lines;
  for (int i = 0; i < bindings; ++i)
    lines.push_back(KeyWordFor(dice) + dice.Blanks() + dice.InSomeCase(dice.Pick(commands)) + (dice.Chance(10) ? " extra" : ""));
  for (int i = 0; i < macros; ++i) lines.push_back(KeyWordFor(dice) + dice.Blanks() + "Macro" + MacroItems(dice, dice.Upto(30)));
  // Mixes macros in among the bindings. The shuffle takes the seeded engine, so the order comes
  // from the seed as well.
  std::shuffle(lines.begin(), lines.end(), dice.engine);
  std::string source = "; keyboard\n";
  for (const std::string& line : lines) source += line + "\n";
  return source;
}

std::string HelpSource(Dice& dice) {
  std::string source;
  for (int line = dice.Upto(30); line > 0; --line) {
    // Chosen line by line, so one source mixes CR LF with bare line feeds.
    std::string end = dice.Chance(70) ? "\r\n" : "\n";
    switch (dice.Upto(8)) {
      case 0:
      case 1: {
        // Ids with a sign, with leading blanks, with no digits and beyond 16 bits: modulo 65536,
        // 65536 is 0 and 70000 is 4464.
        std::string id = dice.Pick(std::vector<std::string>{"1", "12", "-1", "65536", "70000", "+5", "", "  42", "99999999999"});
        // Without a comma in one case of five. With one, the title may still be empty or hold
        // further commas.
        std::string title = dice.Chance(20) ? "" : "," + dice.Text(LineBytes(), 40);
        source += std::string(dice.Chance(50) ? "*B " : "*b ") + id + title + end;
        break;
      }
      case 2: source += dice.Pick(std::vector<std::string>{"*E", "*e", "*END", "*Ex"}) + end; break;
      // Near misses: with no space behind the *B, neither is a start line, as HelpFileTest checks.
      case 3: source += std::string(dice.Chance(50) ? "*B1" : "*B\t") + end; break;
      // The length 2 is needed because the literal starts with a NUL, which would otherwise end it
      // at once. At up to 1,200 bytes such a line can be longer than one 1,023-character piece.
      case 4: source += dice.Text(LineBytes() + std::string("\0\x1A", 2), 1200) + end; break;
      default: source += dice.Text(LineBytes(), 60) + end; break;
    }
  }
  // Ends the source on a start line with no line end, which leaves its block open.
  if (dice.Chance(20)) source += "*B 7,no line end";
  return source;
}

std::string TableToken(Dice& dice) {
  switch (dice.Upto(8)) {
    case 0: return "\\0";
    case 1: return "\\\\";
    // Gives -20 to 279, so numbers on both sides of the byte range 0 to 255 occur.
    case 2: return "\\d" + std::to_string(dice.Upto(300) - 20);
    // Zero to four digits, so a bare \x and numbers above 0xFF are among them.
    case 3: return "\\x" + dice.Text("0123456789abcdefABCDEF", 4);
    case 4: return "\\q";
    default: return std::string(1, LineBytes()[static_cast<std::size_t>(dice.Upto(static_cast<int>(LineBytes().size())))]);
  }
}

std::string TableTokens(Dice& dice) {
  std::string tokens;
  // Three tokens in ten run straight into the next one: \d1 followed by a raw 9 is written \d19.
  for (int i = dice.Upto(5); i > 0; --i) tokens += TableToken(dice) + (dice.Chance(70) ? " " : "");
  return tokens;
}

// A name may be empty. The fixed one puts a semicolon, which opens a comment on other lines,
// behind two blanks.
std::string TableName(Dice& dice) { return dice.Chance(10) ? "  ;" : dice.Text(LineBytes(), 24); }

std::string CharsetSource(Dice& dice) {
  std::string source = "; charset\n";
  // The raw draw spans the whole 32-bit int range, negative half included. The second number runs
  // from -35000 to 34999, a little past both ends of a signed 16-bit number.
  source += std::to_string(static_cast<int>(dice.engine())) + "\n" + std::to_string(dice.Upto(70000) - 35000) + "\n";
  // The 1 is listed twice, so range mode 1, whose entries start at 0, comes up in two of seven
  // draws.
  source += dice.Pick(std::vector<std::string>{"0", "1", "2", "-1", "1", "32767", "-32768"}) + "\n";
  source += TableName(dice) + "\n" + TableName(dice) + "\n";
  // One source in five may have up to 299 lines, more than the table has entries in either range,
  // so its end can be passed.
  for (int line = dice.Upto(dice.Chance(20) ? 300 : 40); line > 0; --line) {
    int kind = dice.Upto(30);
    if (kind == 0) source += "END\n";
    if (kind == 1) source += "; comment\n";
    if (kind == 2) source += "  ; indented\n";
    if (kind > 2) source += (dice.Chance(10) ? " " : "") + TableTokens(dice) + (dice.Chance(30) ? "; 12" : "") + "\n";
  }
  return source;
}

std::string EscapeSource(Dice& dice) {
  std::string source = "; escape\n" + TableName(dice) + "\n";
  for (int line = dice.Upto(dice.Chance(20) ? 300 : 40); line > 0; --line) {
    int kind = dice.Upto(30);
    if (kind == 0) source += dice.Chance(50) ? "END\n" : " END\n";
    if (kind == 1) source += dice.Pick(std::vector<std::string>{"x", "  ;", " ;z", ";c"}) + "\n";
    // Two draws of 0 to 2 bytes put 0 to 4 bytes before the blank. Two bytes, the width
    // EscapeTableOfEveryRecord uses, come up in 3 of 9 cases.
    if (kind > 1) source += dice.Text(LineBytes(), 2) + dice.Text(LineBytes(), 2) + dice.Blanks() + TableTokens(dice) + "\n";
  }
  return source;
}

// Three names in ten come from a short list, so that one name turns up again as a group, a
// template and a list entry; freely drawn names would seldom match. Alpha and alpha differ in case
// alone.
std::string RandomName(Dice& dice) {
  return dice.Chance(30) ? dice.Pick(std::vector<std::string>{"Default", "Alpha", "alpha", "Beta", "x", "LongNameOfTwentyFive_____"})
                         : dice.Text("abcXYZ09 -*=,;{}\x84\xE1", 22);
}

std::string RandomSource(Dice& dice, int lines, int longLinePercent) {
  std::string source;
  for (int line = lines; line > 0; --line) {
    switch (dice.Upto(12)) {
      case 0: source += RandomName(dice) + ":\n"; break;
      case 1: source += RandomName(dice) + "\n"; break;
      case 2: source += RandomName(dice) + " = " + RandomName(dice) + ", " + RandomName(dice) + "\n"; break;
      case 3: source += RandomName(dice) + " = {\n" + RandomName(dice) + "\n" + RandomName(dice) + " " + RandomName(dice) + "\n}\n"; break;
      case 4: source += "; comment\n"; break;
      case 5: source += std::string(1, "-*#$=+"[dice.Upto(6)]) + dice.Blanks() + "\n"; break;
      case 6: {  // a template ending in an item without text, made into three groups
        const std::string name = RandomName(dice);
        source += name + ":\n- " + dice.Text(LineBytes(), 20) + "\n-\n" + name + " = " + RandomName(dice) + ", " +
                  RandomName(dice) + ", " + RandomName(dice) + "\n";
        break;
      }
      default: {
        int length = dice.Chance(longLinePercent) ? 600 : 80;
        source += std::string(1, "-*#$=+"[dice.Upto(6)]) + (dice.Chance(50) ? " " : "") + dice.Text(LineBytes(), length) + "\n";
      }
    }
  }
  return source;
}

// ---------------------------------------------------------------------------
// Properties

TEST(DumpRoundTrip, LanguageFilesOfGeneratedSources) {
  for (unsigned seed = 1; seed <= kSourcesPerKind; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A new Dice for each seed lets a reported seed be run alone, without those before it.
    Dice dice(seed);
    std::string source = LanguageSource(dice);
    DumpOptions all;
    // Seeds 3, 6 and so on to 300, a hundred of them, dump with allTexts set, so both forms of the
    // dump are tried.
    all.allTexts = seed % 3 == 0;
    ExpectSameBytes(CompileLanguage, "MARLIX.LNG", "MARLIX.LNX", source,
                    [&](const std::string& file) { return DumpLanguageFile(file, "MARLIX.LNX", all); });
  }
}

TEST(DumpRoundTrip, KeyboardFilesOfGeneratedSources) {
  for (unsigned seed = 1; seed <= kSourcesPerKind; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    // At most 59 bindings and 11 macros, well below the 256 and 50 a file keeps;
    // KeyboardFileOfEveryBindingAndMacro goes to those limits.
    ExpectSameBytes(CompileKeyboard, "MARLIX.KEY", "MARLIX.KBD", KeyboardSource(dice, dice.Upto(60), dice.Upto(12)),
                    [](const std::string& file) { return DumpKeyboardFile(file, "MARLIX.KBD"); });
  }
}

TEST(DumpRoundTrip, HelpFilesOfGeneratedSources) {
  for (unsigned seed = 1; seed <= kSourcesPerKind; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    ExpectSameBytes(CompileHelpFile, "MARLIX.HLP", "MARLIX.HLX", HelpSource(dice),
                    [](const std::string& file) { return DumpHelpFile(file, "MARLIX.HLX"); });
  }
}

TEST(DumpRoundTrip, CharsetTablesOfGeneratedSources) {
  for (unsigned seed = 1; seed <= kSourcesPerKind; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    ExpectSameBytes(CompileCharsetTables, "X.CHS", "X.CHX", CharsetSource(dice),
                    [](const std::string& file) { return DumpCharsetTable(file, "X.CHX"); });
  }
}

TEST(DumpRoundTrip, EscapeTablesOfGeneratedSources) {
  for (unsigned seed = 1; seed <= kSourcesPerKind; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    ExpectSameBytes(CompileEscapeTables, "X.ESC", "X.ESX", EscapeSource(dice),
                    [](const std::string& file) { return DumpEscapeTable(file, "X.ESX"); });
  }
}

// Compiles a random source, dumps it, compiles the dump: the same groups in
// the same order with the same texts.
void ExpectSameRandomContent(const std::string& source) {
  RandomFiles compiled = CompileRandomSource(source);
  // A view into compiled, which must stay alive and unchanged until the dump has been made.
  std::string_view texts = compiled.texts;
  DumpResult dumped = DumpRandomIndex(compiled.index, "X.RDX", &texts, "X.RLN");
  // A failing ASSERT leaves this function alone, so the caller's loop still goes on to the next
  // seed.
  ASSERT_TRUE(dumped.ok) << dumped.message;
  // From disk, the text file is read only where the index points: the same source.
  TempHome home;
  home.Write("X.RDX", compiled.index);
  home.Write("X.RLN", compiled.texts);
  // DumpFile is given just the path of the index, so the texts have to lie beside it under the
  // same base name.
  DumpResult fromDisk = DumpFile(home.File("X.RDX"), DumpKind::Random);
  EXPECT_EQ(fromDisk.message, "");
  EXPECT_EQ(fromDisk.text, dumped.text);
  RandomFiles again = CompileRandomSource(dumped.text);
  EXPECT_EQ(RandomContent(again), RandomContent(compiled)) << "the dump:\n" << dumped.text;
}

TEST(DumpRoundTrip, RandomIndexesOfGeneratedSources) {
  for (unsigned seed = 1; seed <= kSourcesPerKind; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    ExpectSameRandomContent(RandomSource(dice, dice.Upto(60), 0));
  }
}

// Item lines longer than a line piece run on into the next text, and the
// rest of such a line may be another item of the group or a line of any
// other kind: the dump writes those texts in pieces.
TEST(DumpRoundTrip, RandomIndexesOfSourcesWithLongItemLines) {
  for (unsigned seed = 1; seed <= kSourcesPerKind; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    ExpectSameRandomContent(RandomSource(dice, dice.Upto(80), 40));
  }
}

// ---------------------------------------------------------------------------
// Sources at the limits

std::string Repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

TEST(DumpRoundTrip, KeyboardFileOfEveryBindingAndMacro) {
  static const std::vector<std::string> commands = KeyboardNames(true);
  std::string source;
  // i runs to 256, one binding more than the 256 the dump must report. Even i give f1, f3, f5, f7
  // and f9 in turn, odd i give $1001, $1003 and so on, so the named keys recur and the numbers do
  // not.
  for (int i = 0; i < 257; ++i) source += (i % 2 ? "$" + std::to_string(1000 + i) : "f" + std::to_string(1 + i % 10)) + " " + commands[static_cast<std::size_t>(i) % commands.size()] + "\n";
  // 79 items in every macro; the first needs the shortest line there is (a
  // line as a person would write it is longer than 1,023 characters), the
  // last one is the 51st and dropped.
  source += "F1 Macro" + Repeated(" ReadToggleRealMsgno", 45) + Repeated(" ^H", 34) + "\n";
  // Fifty lines share 26 letters, so @B stands both at i = 1 and at i = 27. Macros on a repeated
  // key must still count one by one, or the dump could not report 50.
  for (int i = 1; i < 51; ++i) source += "@" + std::string(1, static_cast<char>('A' + i % 26)) + " Macro \"" + std::string(70, static_cast<char>('a' + i % 26)) + "\" Enter Auto Macro ReadAskExit Tab ^A F12 Esc @Tab Auto\n";
  std::string dump = ExpectSameBytes(CompileKeyboard, "MARLIX.KEY", "MARLIX.KBD", source,
                                     [](const std::string& file) { return DumpKeyboardFile(file, "MARLIX.KBD"); });
  EXPECT_NE(dump.find("F1 Macro ReadToggleRealMsgno"), std::string::npos) << "not the shortest line";
  EXPECT_NE(dump.find("; 256 key bindings\n"), std::string::npos);
  EXPECT_NE(dump.find("; 50 macros\n"), std::string::npos);
}

// A macro line too long as a person writes it is written with the shortest
// key word there is: one character where one gives the key, else the
// character's code behind "$"; never a character that the source reads as
// something else (a blank, ";", "$", a capital letter, Ctrl-Z).
TEST(DumpRoundTrip, KeyboardMacrosOfEveryCharacterKeyInTheirShortestLines) {
  const std::string items = Repeated(" ReadToggleRealMsgno", 45) + Repeated(" ^H", 34);
  for (int first = 0; first < 256; first += 50) {
    SCOPED_TRACE(first);
    std::string source;
    char key[8];
    for (int c = first; c < std::min(first + 50, 256); ++c) {
      std::snprintf(key, sizeof key, "$%X", c);
      source += key + std::string(" Macro") + items + "\n";
    }
    std::string dump = ExpectSameBytes(CompileKeyboard, "MARLIX.KEY", "MARLIX.KBD", source,
                                       [](const std::string& file) { return DumpKeyboardFile(file, "MARLIX.KBD"); });
    EXPECT_NE(dump.find(" Macro ReadToggleRealMsgno"), std::string::npos) << "not the shortest lines";
  }
}

TEST(DumpRoundTrip, LanguageTextsOfEveryKind) {
  // "MS_SkippingTwit " takes 16 characters, so 1,007 x's fill its line to 1,023. The WT_ lines
  // need their outer quotes: for blanks at the ends, for an empty text, and for single quotes that
  // belong to the text.
  std::string source =
      "WT_ImportPick  \"  blanks at both ends \"\n"
      "WT_Area        \"\"\n"
      "WT_Msgs        \"'\"\n"
      "WT_Last        \"'quoted'\"\n"
      "MS_EmptyMsg    \\r\\nline\\r\\n\n"
      "ST_FlameWarn   \\\\n backslash and line feed; a \"quote\n"
      "ST_message     \x84\x94\x81\xE1 \xFF\x01\x1B[0m\n"
      "WT_EchoID      \t\"\ttabs\t\"\n"
      // A line of exactly 1,023 characters; its line feed is a blank line.
      "MS_SkippingTwit " + std::string(1023 - 16, 'x') + "\n";
  std::string dump = ExpectSameBytes(CompileLanguage, "MARLIX.LNG", "MARLIX.LNX", source,
                                     [](const std::string& file) { return DumpLanguageFile(file, "MARLIX.LNX"); });
  // The dump pads the name to 20 columns where the source had two blanks, and has to keep the
  // quotes or the outer blanks would be lost.
  EXPECT_NE(dump.find("WT_ImportPick       \"  blanks at both ends \"\n"), std::string::npos) << dump;
  // Every named text as long as the 64 KB limit lets it be, with --all.
  source.clear();
  for (const LanguageName& name : LanguageNameTable) source += std::string(name.name) + " " + std::string(255, 'y') + "\n";
  // The size is checked in the reader because that is where the compiled bytes can be seen;
  // ExpectSameBytes returns the dump alone. It shows that the source really comes near the limit.
  ExpectSameBytes(CompileLanguage, "MARLIX.LNG", "MARLIX.LNX", source, [](const std::string& file) {
    EXPECT_GT(file.size(), 64000u);
    DumpOptions all;
    all.allTexts = true;
    return DumpLanguageFile(file, "MARLIX.LNX", all);
  });
}

TEST(DumpRoundTrip, HelpBlocksOfEveryKind) {
  // Of the 1,500 z's, 1,023 fill one piece and 477 begin the next, so *B 5 stands in the middle of
  // a piece and opens no block.
  std::string source = "commentary\r\n*B 70000,  \r\n(empty title, id 70000 kept as 4464)\r\n*E\r\n"
                       "*b -1\n(no comma: empty title, id 65535)\n*e\n"
                       "*B 3,A title far longer than the twenty-nine characters of its field\r\n*END\r\n"
                       "*B 4,Files, folders\r\n" + std::string(1500, 'z') + "*B 5,inside a piece\r\n*B 6,open block at the end";
  ExpectSameBytes(CompileHelpFile, "MARLIX.HLP", "MARLIX.HLX", source,
                  [](const std::string& file) { return DumpHelpFile(file, "MARLIX.HLX"); });
}

TEST(DumpRoundTrip, CharsetTablesAtTheirLimits) {
  // Every entry from 128, then the line that would describe entry 255; names
  // cut behind a blank; a 0 and a 1 as second characters.
  std::string table = "-5\n70000\n2\nA name cut behind a blank\nTwelve chars b x\n";
  // 128 lines for the 127 entries from 128 to 254, so the last one is left over. The \x numbers
  // run from 20 to 29.
  for (int i = 128; i < 256; ++i) table += "\\x" + std::to_string(i % 10 + 20) + " \\d0 \\d1\n";
  ExpectSameBytes(CompileCharsetTables, "X.CHS", "X.CHX", table,
                  [](const std::string& file) { return DumpCharsetTable(file, "X.CHX"); });
  // Range mode 1: from entry 0, whose first character is a 1 (written raw).
  table = "0\n0\n1\n;x\n ;y\n\x01\n";
  // The raw 1 above is entry 0, so these 254 lines fill 1 to 254 with none left over. Each entry
  // whose number divides by 7 is written \0.
  for (int i = 1; i < 255; ++i) table += (i % 7 ? "q" : "\\0") + std::string("\n");
  ExpectSameBytes(CompileCharsetTables, "X.CHS", "X.CHX", table,
                  [](const std::string& file) { return DumpCharsetTable(file, "X.CHX"); });
}

TEST(DumpRoundTrip, EscapeTableOfEveryRecord) {
  std::string source = "An escape table name cut\n";
  for (int i = 0; i < 256; ++i) {
    // The first byte runs from 0x21 to 0x7A, the second from 0x80 to 0xE3. A pair would come back
    // only after 900 lines, the least common multiple of 90 and 100, so the 256 pairs differ.
    source += std::string(1, static_cast<char>(0x21 + i % 90)) + std::string(1, static_cast<char>(0x80 + i % 100)) +
              " \\0 \\d1 \\x" + std::to_string(10 + i % 80) + "\n";
  }
  source += " ;comment indented by one blank\n \t\\\nx\n  ; an empty record line\n";
  std::string file = CompileIn(CompileEscapeTables, "X.ESC", source, "X.ESX");
  // Asserted before the round trip, which a smaller table would pass as well without reaching the
  // limit.
  ASSERT_EQ(ReadU16(file, 20), 255u);
  ExpectSameBytes(CompileEscapeTables, "X.ESC", "X.ESX", source,
                  [](const std::string& table) { return DumpEscapeTable(table, "X.ESX"); });
  // Above, these odd lines come behind 256 others; here they are met while the table still has
  // room.
  ExpectSameBytes(CompileEscapeTables, "X.ESC", "X.ESX", "n\n \t\\\nx\n  ; an empty record line\n;c\n a\n",
                  [](const std::string& table) { return DumpEscapeTable(table, "X.ESX"); });
}

TEST(DumpRoundTrip, RandomIndexOfEveryGroup) {
  // 512 groups with templates among them, the Default: template, names only
  // a name list gives, and a 513th group that does not fit.
  std::string source = "Default:\n- hello\nT:\n* from the template\n";
  for (int i = 0; i < 300; ++i) source += "Group " + std::to_string(i) + "\n- text " + std::to_string(i) + "\n";
  // Default:, T:, the 300 groups and these 209 make 511; {brace} below is the 512th. A name such
  // as -g=0 would look like an item on a line of its own.
  for (int i = 0; i < 209; ++i) source += "T = -g=" + std::to_string(i) + "\n+ own " + std::to_string(i) + "\n";
  source += "T = {\n{brace}\n}\nOne too many\n- lost\n";
  RandomFiles compiled = CompileRandomSource(source);
  ASSERT_EQ(ReadU16(compiled.index, 0), 511u);  // 512 groups made, T: dropped
  ExpectSameRandomContent(source);
}

// Groups whose last entry points at the end of the text file are written
// last, after templates holding their texts: groups that share their texts
// share one such template, however many of them there are.
TEST(DumpRoundTrip, RandomIndexesOfLateGroupsThatShareTheirTexts) {
  const char* const sources[] = {
      "T:\r\n- one\r\n-\r\nT = A, B, C\r\n",
      "T:\n- one\n* two\n-\nT = A, B, C, D, E\n",
      "T:\n- one\n-\nU:\n* two\n*\nT = A, B, C\nU = D, E, F\nT = G\n",
      "T:\n- one\n-\nA = {\nT\n}\nB = {\nT\n}\nC = {\nT\n}\nOwn\n- own\n",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    ExpectSameRandomContent(source);
  }
}

// An index of groups with two entries each in list 0, the group's own text
// and the end of the text file, in the layout the compiler writes (names in
// order): no source makes such an index, yet velquist-dump may be given one.
RandomFiles LateGroupsIndex(const std::vector<std::string>& names, const std::vector<std::string>& texts) {
  RandomFiles files;
  std::vector<std::uint32_t> at;
  for (const std::string& text : texts) {
    at.push_back(static_cast<std::uint32_t>(files.texts.size()));
    files.texts += text + "\r\n";
  }
  auto put = [&files](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) files.index += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(static_cast<std::uint32_t>(names.size()), 2);
  const std::size_t entries = 2 + 61 * names.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    files.index += names[i] + std::string(21 - names[i].size(), '\0');
    put(2, 2);
    files.index += std::string(10 + 24, '\0');
    put(static_cast<std::uint32_t>(entries + 8 * i), 4);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    put(at[i], 4);
    put(static_cast<std::uint32_t>(files.texts.size()), 4);
  }
  return files;
}

// Late groups each of its own texts need a template each but one: 256 of
// them make 511 groups of a source, 257 would make 513, more than a source
// may; and a second late group of one name could only be made by a name
// list, which makes no second group of a name already made.
TEST(DumpRoundTrip, RandomIndexesOfLateGroupsThatNoSourceCanGive) {
  auto numbered = [](int count, const char* prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(1000 + i));
    return names;
  };
  const struct {
    RandomFiles files;
    std::string refusal;  // empty: the dump gives the same groups again
  } cases[] = {
      {LateGroupsIndex(numbered(256, "G"), numbered(256, "text ")), ""},
      {LateGroupsIndex(numbered(257, "G"), numbered(257, "text ")),
       "X.RDX: offset 0: velquist-dump cannot write a source for this index: it would make 513 groups, more than "
       "the 512 a source may make"},
      {LateGroupsIndex({"A", "A"}, {"one", "two"}),
       "X.RDX: offset 63: velquist-dump cannot write a source that makes the group \"A\" from a template: a group "
       "of that name comes before it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    std::string_view texts = c.files.texts;
    DumpResult dumped = DumpRandomIndex(c.files.index, "X.RDX", &texts, "X.RLN");
    EXPECT_EQ(dumped.message, c.refusal);
    if (!c.refusal.empty()) continue;
    ASSERT_TRUE(dumped.ok);
    EXPECT_EQ(RandomContent(CompileRandomSource(dumped.text)), RandomContent(c.files)) << dumped.text;
  }
}

// The home of examples/: every compiled file dumped, and the dumps compiled
// again in a home of their own, give the same files.
TEST(DumpRoundTrip, TheExamples) {
  // again receives nothing but dumps, so its compiled files cannot owe anything to the original
  // sources.
  TempHome home, again;
  for (const auto& entry : std::filesystem::directory_iterator(VELQUIST_SOURCE_DIR "/examples"))
    std::filesystem::copy_file(entry.path(), home.File(entry.path().filename().string()));
  void (*steps[])(const RunContext&) = {CompileCharsetTables, CompileEscapeTables, CompileLanguage,
                                        CompileKeyboard,      CompileRandomSystem, CompileHelpFile};
  for (auto step : steps) RunInHome(home, step);
  // MARLIX.RLN has no pair of its own: its texts are read through MARLIX.RDX and end up in the one
  // dump, MARLIX.RAN.
  const std::pair<const char*, const char*> sources[] = {
      {"LATIN1.CHX", "LATIN1.CHS"}, {"GERMAN.ESX", "GERMAN.ESC"}, {"MARLIX.LNX", "MARLIX.LNG"},
      {"MARLIX.KBD", "MARLIX.KEY"}, {"MARLIX.RDX", "MARLIX.RAN"}, {"MARLIX.HLX", "MARLIX.HLP"}};
  for (const auto& [compiled, source] : sources) {
    // The kind is dereferenced without a check, so a name added to the list above needs an
    // extension that DumpKindOfExtension knows.
    DumpResult dumped = DumpFile(home.File(compiled), *DumpKindOfExtension(compiled));
    ASSERT_TRUE(dumped.ok) << dumped.message;
    again.Write(source, dumped.text);
  }
  for (auto step : steps) RunInHome(again, step);
  // MARLIX.RDX is left out because a random index is promised the same groups and texts, not the
  // same bytes; RandomContent compares it below.
  for (const char* compiled : {"LATIN1.CHX", "GERMAN.ESX", "MARLIX.LNX", "MARLIX.KBD", "MARLIX.HLX"})
    EXPECT_TRUE(again.Read(compiled) == home.Read(compiled)) << compiled;
  EXPECT_EQ(RandomContent({again.Read("MARLIX.RDX"), again.Read("MARLIX.RLN")}),
            RandomContent({home.Read("MARLIX.RDX"), home.Read("MARLIX.RLN")}));
}

}  // namespace
