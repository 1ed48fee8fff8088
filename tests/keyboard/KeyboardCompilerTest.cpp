// The keyboard compiler: source lines to the bytes of MARLIX.KBD and to the
// complaints on the console.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "keyboard/Keyboard.h"

namespace {

const std::string kHeading = "\nProcessing Keyboard Definitions.";

// One entry of the first table. The key is a completed code, scan code in the high byte and
// character in the low one; the group is the command's and is written as a single byte.
struct Binding {
  unsigned key, command, group;
};
// One entry of the second table. The key is completed like that of a binding, but the items are
// stored as the catalogue or the quoted text gives them.
struct Macro {
  unsigned key;
  std::vector<unsigned> items;
};

// Low byte first: 0x3B00 becomes 00 3B.
void PutU16(std::string& bytes, unsigned value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

// The expected compiled file: count and 5-byte bindings, count and 258-byte macros.
std::string KbdFile(const std::vector<Binding>& bindings, const std::vector<Macro>& macros = {}) {
  std::string bytes;
  PutU16(bytes, static_cast<unsigned>(bindings.size()));
  for (const Binding& b : bindings) {
    PutU16(bytes, b.key);
    PutU16(bytes, b.command);
    bytes += static_cast<char>(b.group);
  }
  PutU16(bytes, static_cast<unsigned>(macros.size()));
  for (const Macro& m : macros) {
    PutU16(bytes, m.key);
    // A macro fills 2 + 128 * 2 = 258 bytes however few items it has; the slots left over are
    // zero. An Auto item is zero too, so its value does not differ from the filling.
    for (std::size_t i = 0; i < 128; ++i) PutU16(bytes, i < m.items.size() ? m.items[i] : 0);
  }
  return bytes;
}

struct Result {
  std::string file;
  std::string complaints;  // console output behind the heading
};

// The home is new for each call, so the file read back can only come from this run.
Result Compile(const std::string& source) {
  TempHome home;
  home.Write("MARLIX.KEY", source);
  std::string console = RunInHome(home, CompileKeyboard);
  EXPECT_EQ(console.substr(0, kHeading.size()), kHeading);
  // substr throws when its start lies behind the end of the string. The smaller of the two sizes
  // keeps a console shorter than the heading a reported failure, not an exception.
  return {home.Read("MARLIX.KBD"), console.substr(std::min(kHeading.size(), console.size()))};
}

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

struct Case {
  std::string source;
  std::string file;
  std::string complaints;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Result result = Compile(c.source);
    // EXPECT instead of ASSERT lets the remaining cases run after a failure; the source is printed
    // to tell which case it was.
    EXPECT_EQ(result.file, c.file) << c.source;
    EXPECT_EQ(result.complaints, c.complaints) << c.source;
  }
}

TEST(KeyboardCompiler, FileLayoutOfEmptyAndSmallSources) {
  // The nine bytes of "F1 Help" are the binding count 01 00, key 00 3B, command 01 FF, group 04
  // and the macro count 00 00. Ctrl-Z ends the source, so F2 behind it is not compiled; its
  // literal is split because "\x1AF2" would be read as one long hexadecimal escape. A key bound
  // twice keeps both entries, in source order.
  RunCases({
      {"", Bytes({0, 0, 0, 0}), ""},
      {"; only a comment\n\n \t \n", Bytes({0, 0, 0, 0}), ""},
      {"F1 Help\n", Bytes({1, 0, 0x00, 0x3B, 0x01, 0xFF, 0x04, 0, 0}), ""},
      {"f1 help", Bytes({1, 0, 0x00, 0x3B, 0x01, 0xFF, 0x04, 0, 0}), ""},
      {"F1 Help\r\n\x1A" "F2 Help\n", KbdFile({{0x3B00, 0xFF01, 4}}), ""},
      {"F1 ReadAskExit\nF1 EditAbort\n", KbdFile({{0x3B00, 0xFF11, 32}, {0x3B00, 0xFF63, 2}}), ""},
      {"F4 Macro\n", Bytes({0, 0}) + KbdFile({}, {{0x3E00, {}}}).substr(2), ""},
      {"F1 Help\nF4 Macro Enter\nF2 Menu\n",
       KbdFile({{0x3B00, 0xFF01, 4}, {0x3C00, 0xFF02, 4}}, {{0x3E00, {0x000D}}}), ""},
  });
}

// The key word of a binding, and the key code stored for it.
TEST(KeyboardCompiler, KeyWordsAreTurnedIntoCompletedKeyCodes) {
  struct KeyCase {
    std::string word;
    unsigned key;
  };
  // A word the catalogue knows gives its code, completed: Enter is 0x0D and becomes 0x320D, the
  // same as ^M. Any other word counts as its first character, with a letter made lower case: Foo
  // gives "f", 0x2166. After "$" at most four digits are read, so $1C0DFF is 0x1C0D, and the
  // character keeps its case: $41 is 0x1E41.
  const KeyCase cases[] = {
      {"Enter", 0x320D},     {"^M", 0x320D},      {"Tab", 0x1709},    {"^I", 0x1709},
      {"BackSpace", 0x2308}, {"^H", 0x2308},      {"Esc", 0x1A1B},    {"^BackSpace", 0x0E7F},
      {"^Enter", 0x240A},    {"^J", 0x240A},      {"Space", 0x3920},  {"^A", 0x1E01},
      {"Auto", 0x0300},      {"a", 0x1E61},       {"A", 0x1E61},      {"Alpha", 0x1E61},
      {"Foo", 0x2166},       {"1", 0x0231},       {"!", 0x0221},      {"$41", 0x1E41},
      {"$FF", 0x00FF},       {"$1C0D", 0x1C0D},   {"$1c0d", 0x1C0D},  {"$1C0DFF", 0x1C0D},
      {"$0", 0x0300},        {"$3b00", 0x3B00},   {"F1", 0x3B00},     {"Macro", 0xFE00},
      {"@Tab", 0x0F00},      {"#Tab", 0x0F00},    {"\xE9t\xE9", 0x00E9},
  };
  for (const KeyCase& c : cases) {
    Result result = Compile(c.word + " ReadAskExit\n");
    EXPECT_EQ(result.file, KbdFile({{c.key, 0xFF11, 32}})) << c.word;
    EXPECT_EQ(result.complaints, "") << c.word;
  }
}

// Only codes from 0 to 0x7F get a scan code; from 0x80 on they come back unchanged. Zero is
// completed as well, which is why a binding of Auto is stored under 0x0300.
TEST(KeyboardCompiler, CompleteKeyCodeAddsTheScanCodeToCharactersOnly) {
  EXPECT_EQ(CompleteKeyCode(0x000D), 0x320D);
  EXPECT_EQ(CompleteKeyCode(0x0000), 0x0300);
  EXPECT_EQ(CompleteKeyCode(0x007F), 0x0E7F);
  EXPECT_EQ(CompleteKeyCode(0x0080), 0x0080);
  EXPECT_EQ(CompleteKeyCode(0x0100), 0x0100);
  EXPECT_EQ(CompleteKeyCode(0xFE00), 0xFE00);
}

TEST(KeyboardCompiler, FaultyLinesAreReportedWithTheirNumbersAndDropped) {
  const std::string empty = KbdFile({});
  RunCases({
      {"ReadAskExit F1\n", empty, "\n  Invalid key in line 1: ReadAskExit"},
      {"F1 F2\n", empty, "\n  Invalid command in line 1: F2"},
      {"F1 Auto\n", empty, "\n  Invalid command in line 1: Auto"},
      {"F1 Nonsense\n", empty, "\n  Invalid command in line 1: Nonsense"},
      {"F1\n", empty, "\n  Invalid command in line 1: "},
      {"  F1  \t ", empty, "\n  Invalid command in line 1: "},
      {"F1 ;\n", empty, "\n  Invalid command in line 1: ;"},
      {"$ Help\n", empty, "\n  Invalid key in line 1: $"},
      {"$G12 Help\n", empty, "\n  Invalid key in line 1: $G12"},
      {"; comment\n\nF1 Bad\nF2 Help\n", KbdFile({{0x3C00, 0xFF01, 4}}), "\n  Invalid command in line 3: Bad"},
      {"F1 ReadAskExit whatever follows ; Nonsense\n", KbdFile({{0x3B00, 0xFF11, 32}}), ""},
      {"   ; indented comment\n", empty, ""},
      {"F1 ReadToggleRealMsgnoX\n", KbdFile({{0x3B00, 0xFF48, 32}}), ""},
      {"ReadToggleRealMsgnoX F1\n", empty, "\n  Invalid key in line 1: ReadToggleRealMsgno"},
      {"F1 NonsenseNonsenseNonsense\n", empty, "\n  Invalid command in line 1: NonsenseNonsenseNon"},
      {"Macro ReadAskExit\n", KbdFile({{0xFE00, 0xFF11, 32}}), ""},
  });
}

// A line longer than the 1023 characters of the line buffer is taken in
// pieces, each counted as a line; the counter goes past 32,767.
TEST(KeyboardCompiler, LongLinesAndManyLinesAreCountedRight) {
  RunCases({
      {"F1" + std::string(1021, ' ') + "Help\n", KbdFile({}),
       "\n  Invalid command in line 1: \n  Invalid key in line 2: Help"},
      {Repeat(";\n", 40000) + "F1 Bad\n", KbdFile({}), "\n  Invalid command in line 40001: Bad"},
  });
}

TEST(KeyboardCompiler, MacrosHoldQuotedTextsAndNamedItemsUncompleted) {
  // Each byte of a quoted text is one item, and an empty text adds none. Enter stays 0x0D here,
  // where a binding key would be 0x320D. A faulty item is reported and left out while the rest of
  // the macro is kept. Macro opens a macro only as the second word; among the items it is the
  // plain code 0xFE00.
  RunCases({
      {"F2 Macro \"Hi\" Enter ReadAskExit\n", KbdFile({}, {{0x3C00, {0x48, 0x69, 0x0D, 0xFF11}}}), ""},
      {"F3 Macro \"a b\"\n", KbdFile({}, {{0x3D00, {0x61, 0x20, 0x62}}}), ""},
      // A quotation mark opens a text only at the start of an item; a word runs to white space.
      {"F3 Macro \"a\tb\"Enter \"\" \"c\" Help\"x\"\n", KbdFile({}, {{0x3D00, {0x61, 0x09, 0x62, 0x0D, 0x63}}}),
       "\n  Invalid command in line 1: Help\"x\""},
      {"F4 Macro\n", KbdFile({}, {{0x3E00, {}}}), ""},
      {"F5 Macro   Foo    Bar   Enter\n", KbdFile({}, {{0x3F00, {0x0D}}}),
       "\n  Invalid command in line 1: Foo\n  Invalid command in line 1: Bar"},
      {"F6 Macro ; x\n", KbdFile({}, {{0x4000, {}}}),
       "\n  Invalid command in line 1: ;\n  Invalid command in line 1: x"},
      {"F7 Macro Auto Macro F1 ^M Help\n", KbdFile({}, {{0x4100, {0x0000, 0xFE00, 0x3B00, 0x000D, 0xFF01}}}), ""},
      {"Auto Macro Enter\n", KbdFile({}, {{0x0300, {0x0D}}}), ""},
      {"a MACRO \"x\"\n", KbdFile({}, {{0x1E61, {0x78}}}), ""},
      // An unclosed quoted text ends with its line; the line feed is no item.
      {"F8 Macro \"ab Enter\nF9 Macro Enter\n", KbdFile({}, {{0x4200, {0x61, 0x62, 0x20, 0x45, 0x6E, 0x74, 0x65, 0x72}},
                                                          {0x4300, {0x0D}}}), ""},
      {"F8 Macro \"\xE9\x01\"", KbdFile({}, {{0x4200, {0xE9, 0x01}}}), ""},
  });
}

TEST(KeyboardCompiler, MacrosKeepTheirFirst79Items) {
  const std::vector<unsigned> enters(79, 0x0D);
  std::vector<unsigned> text(79, 'x');
  // Here the limit falls inside a quoted text: after 78 Enters only the "a" of "abc" still fits.
  std::vector<unsigned> mixed(78, 0x0D);
  mixed.push_back('a');
  // Items behind the 79th are dropped but still looked up, so Bogus draws its complaint even when
  // the macro is full.
  RunCases({
      {"F1 Macro" + Repeat(" Enter", 81) + " Bogus Enter Help\n", KbdFile({}, {{0x3B00, enters}}),
       "\n  Invalid command in line 1: Bogus"},
      {"F1 Macro \"" + std::string(100, 'x') + "\" Enter Bogus \"yy\"\n", KbdFile({}, {{0x3B00, text}}),
       "\n  Invalid command in line 1: Bogus"},
      {"F1 Macro" + Repeat(" Enter", 78) + " \"abc\" Help\n", KbdFile({}, {{0x3B00, mixed}}), ""},
  });
}

// The editor loads at most 256 bindings and 50 macros: further lines draw a
// complaint and are dropped, and the other table still fills.
TEST(KeyboardCompiler, FullTablesDropFurtherLinesWithAComplaint) {
  std::vector<Binding> bindings(256, Binding{0x3B00, 0xFF01, 4});
  std::vector<Macro> macros(50, Macro{0x1E61, {0x0D}});
  RunCases({
      {Repeat("F1 Help\n", 257) + "F2 Macro Enter\n", KbdFile(bindings, {{0x3C00, {0x0D}}}),
       "\n  Too many key bindings in line 257: F1"},
      {Repeat("a Macro Enter\n", 51) + "F1 Help\n" + "b Macro Bogus\n", KbdFile({{0x3B00, 0xFF01, 4}}, macros),
       "\n  Too many macros in line 51: a\n  Too many macros in line 53: b"},
  });
}

// Entries kept from the first run would show up in the second file in front of F3.
TEST(KeyboardCompiler, EveryCompilationStartsWithEmptyTables) {
  Compile("F1 Help\nF2 Macro Enter\n");
  EXPECT_EQ(Compile("F3 Menu\n").file, KbdFile({{0x3D00, 0xFF02, 4}}));
}

TEST(KeyboardCompiler, MissingSourceLeavesTheCompiledFileAlone) {
  TempHome home;
  home.Write("MARLIX.KBD", "old");
  // A source that does not exist is no fault: the console shows the heading and no complaint.
  EXPECT_EQ(RunInHome(home, CompileKeyboard), kHeading);
  EXPECT_EQ(home.Read("MARLIX.KBD"), "old");
}

TEST(KeyboardCompiler, UnwritableOutputIsReportedAndTheStepEnds) {
  TempHome home;
  home.Write("MARLIX.KEY", "F1 Help\n");
  // A directory with the name of the compiled file makes writing fail without any change of access
  // rights.
  std::filesystem::create_directory(home.File("MARLIX.KBD"));
  std::string console = RunInHome(home, CompileKeyboard);
  EXPECT_NE(console.find("\n  Cannot write"), std::string::npos) << console;
  EXPECT_TRUE(std::filesystem::is_directory(home.File("MARLIX.KBD")));
  // The list must hold these two names alone, so a temporary file left by the failed write would
  // show here.
  EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.KBD", "MARLIX.KEY"}));
}

}  // namespace
