// Files that no source can give: damaged, truncated, padded or foreign. Each
// gets one message naming the file, the byte offset and what is wrong there.
#include <gtest/gtest.h>

#include <functional>

#include "DumpTestSupport.h"
#include "chartables/CharTables.h"
#include "dump/Dump.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"

namespace {

// A file to damage: a good one, compiled from a small source.
const std::string& GoodFile(const char* kind) {
  // The cache lives as long as the program, so each small source is compiled once however many
  // rows of the damage table ask for it. Callers get a const reference into the map. It stays
  // valid when other kinds are added later, because a std::map does not move its elements on
  // insertion.
  static std::map<std::string, std::string> files;
  // Indexing the map creates an empty entry for a kind seen for the first time, and the lines
  // below fill that entry through the reference.
  std::string& file = files[kind];
  // Empty means not compiled yet. A kind that none of the lines below knows stays empty and is
  // handed back so, which a damage row would then show as a wrong message.
  if (!file.empty()) return file;
  std::string k = kind;
  // Expected offsets in the damage table rest on this exact source, so a change here moves them.
  // The five-byte stamp comes first, then 276 texts, each ended by a NUL. The text "Zone" begins
  // at offset 522 and the file has 7085 bytes. Inserting 1100 characters before "Zone" gives a
  // source line of 8 + 1104 = 1112 characters, counting "WT_Area " in front.
  if (k == "LNX") file = CompileIn(CompileLanguage, "MARLIX.LNG", "WT_Area Zone\n", "MARLIX.LNX");
  // One binding and one macro make 267 bytes. The binding count is at 0, the binding's key at 2,
  // its command at 4 and its group at 6. The macro count is at 7, the macro's record begins at 9
  // and its items at 11, two bytes each. Item slot 80 is therefore at 9 + 2 + 2 * 79 = 169.
  if (k == "KBD") file = CompileIn(CompileKeyboard, "MARLIX.KEY", "F1 Help\nF2 Macro \"ab\" Enter\n", "MARLIX.KBD");
  // The index marker takes 4 bytes and each index record 36, so record 1 is at 4, with its title
  // at 6 and its block offset at 36. The terminator is at 40, the separator at 76 and the block's
  // start line at 80. That line has 12 bytes with its CR LF, which is why the text begins at 92.
  // The file ends at 103.
  if (k == "HLX") file = CompileIn(CompileHelpFile, "MARLIX.HLP", "*B 1,Intro\r\nHello\r\n*E\r\n", "MARLIX.HLX");
  // A header of 42 bytes, with name_a at 8 and name_b at 25, comes before 256 entries of 4 bytes:
  // a count and up to three characters. With range_mode 2 the first table line, "a", sets entry
  // 128, at 42 + 4 * 128 = 554.
  if (k == "CHX") file = CompileIn(CompileCharsetTables, "X.CHS", "1\n2\n2\nFROM\nTO\na\nb c\n", "X.CHX");
  // The name field has 20 bytes and the record count 2, so records begin at 22, five bytes apart.
  // The source lists its pairs in sorted order: overwriting "ae" with "zz" makes record 2, at 27,
  // the one that sorts too early.
  if (k == "ESX") file = CompileIn(CompileEscapeTables, "X.ESC", "Name\nae \\d228\noe \\d246\n", "X.ESX");
  // The group count takes 2 bytes and each group record 61, so the entries begin at 2 + 122 = 124.
  // Greeting has two entries and Zebra one, four bytes each, which puts Zebra's entry at 132 and
  // the file's end at 136.
  if (k == "RDX") file = CompileRandomSource("Greeting\n-Hello\n-Hi there\nZebra\n*stripes\n").index;
  // The source must stay the same as the one for RDX, since the index holds offsets into these
  // texts. With CR LF line ends "Hello" is at 0, "Hi there" at 7 and "stripes" at 17, and the file
  // has 26 bytes.
  if (k == "RLN") file = CompileRandomSource("Greeting\n-Hello\n-Hi there\nZebra\n*stripes\n").texts;
  return file;
}

// Overwrites in place, so the bytes behind keep their offsets; only bytes that run past the end
// make the file longer. The file is taken by value, which leaves the cached good file as it was. A
// position beyond the end, such as a find() that found nothing, throws std::out_of_range.
std::string Put(std::string file, std::size_t at, const std::string& bytes) { return file.replace(at, bytes.size(), bytes); }
// Low byte first, as the files store numbers: 300 becomes 0x2C 0x01. Values must fit in 16 bits,
// because the high part is not masked.
std::string U16(unsigned value) { return Bytes({static_cast<int>(value & 0xFF), static_cast<int>(value >> 8)}); }
// The low half goes first: 1000 becomes 0xE8 0x03 0x00 0x00.
std::string U32(unsigned long value) { return U16(value & 0xFFFF) + U16(value >> 16); }

// One row of the damage table: how to make the file, which reader gets it, and the complaint
// expected from that reader. The label in what is only printed when a check fails.
struct Damage {
  const char* what;
  const char* kind;  // extension of the damaged file
  // A function rather than a string, so the good file is compiled and damaged when the row is
  // read, not while the table is being built.
  std::function<std::string()> file;
  // The complete message, file name and offset included, since it is compared for equality.
  std::string message;
};

// Makes the damaged file and hands it to the reader for its kind, in memory. The fixed names
// F.LNX, F.KBD and so on are what the expected messages begin with.
DumpResult Read(const Damage& damage) {
  std::string file = damage.file();
  std::string k = damage.kind;
  if (k == "LNX") return DumpLanguageFile(file, "F.LNX");
  if (k == "KBD") return DumpKeyboardFile(file, "F.KBD");
  if (k == "HLX") return DumpHelpFile(file, "F.HLX");
  if (k == "CHX") return DumpCharsetTable(file, "F.CHX");
  if (k == "ESX") return DumpEscapeTable(file, "F.ESX");
  // A random index is read together with its texts, so both remaining kinds pair one damaged file
  // with a good partner. The view does not own its bytes: texts, and file further down, must
  // outlive the call that reads them.
  std::string texts = GoodFile("RLN");
  std::string_view view = texts;
  if (k == "RDX") return DumpRandomIndex(file, "F.RDX", &view, "F.RLN");
  std::string index = GoodFile("RDX");
  // The view now shows the damaged texts, while the index stays good. Any complaint then has to
  // name F.RLN instead of F.RDX.
  view = file;
  return DumpRandomIndex(index, "F.RDX", &view, "F.RLN");  // "RLN": the text file damaged
}

const std::vector<Damage>& Damages() {
  // Each function starts from a fresh copy of a good file, so rows do not affect one another and
  // may be added or reordered freely. A new row's offset should be worked out from the layout its
  // source gives in GoodFile.
  static const std::vector<Damage> damages = {
      // Language files
      {"empty", "LNX", [] { return std::string(); },
       "F.LNX: offset 0: not a language file: it does not begin with the format stamp \"2.30 \""},
      {"other stamp", "LNX", [] { return Put(GoodFile("LNX"), 2, "4"); },
       "F.LNX: offset 2: not a language file: it does not begin with the format stamp \"2.30 \""},
      {"truncated", "LNX", [] { return GoodFile("LNX").substr(0, 3000); },
       "F.LNX: offset 3000: the file ends inside text 130 of 276 (no NUL byte ends it)"},
      {"padded", "LNX", [] { return GoodFile("LNX") + "xy"; },
       "F.LNX: offset 7085: 2 bytes after the 276th text; a language file ends with it"},
      {"a text no name reaches changed", "LNX", [] { return Put(GoodFile("LNX"), GoodFile("LNX").find("Ctrl-Break Pressed"), "Ctrl-Brake"); },
       "F.LNX: offset 729: text 38 (slot 37, which no language name reaches) is \"Ctrl-Brake Pressed\", not its default \"Ctrl-Break Pressed\""},
      {"Ctrl-Z in a text", "LNX", [] { return Put(GoodFile("LNX"), GoodFile("LNX").find("Zone") + 1, "\x1A"); },
       "F.LNX: offset 523: the text of WT_Area holds a Ctrl-Z (0x1A), which ends a source read as DOS text"},
      {"backslash-n in a text", "LNX", [] { return Put(GoodFile("LNX"), GoodFile("LNX").find("Zone") + 1, "\\n"); },
       "F.LNX: offset 523: the text of WT_Area holds a backslash followed by n, which a source line turns into a line feed"},
      {"too long for the 64 KB block", "LNX", [] { std::string f = GoodFile("LNX"); return f.insert(f.find("Zone"), 70000, 'z'); },
       "F.LNX: offset 65540: the texts take 77080 bytes with their NUL bytes; the compiler writes at most 65535"},
      {"a text longer than a line", "LNX", [] { std::string f = GoodFile("LNX"); return f.insert(f.find("Zone"), 1100, 'z'); },
       "F.LNX: offset 522: the text of WT_Area needs a source line of 1112 characters; a line holds 1023"},
      // Keyboard files
      {"one byte", "KBD", [] { return std::string("\x01", 1); },
       "F.KBD: offset 1: the file ends before the number of key bindings"},
      {"too many bindings", "KBD", [] { return Put(GoodFile("KBD"), 0, U16(300)); },
       "F.KBD: offset 0: not a keyboard file: it counts 300 key bindings; the compiler writes at most 256"},
      {"binding count past the end", "KBD", [] { return Put(GoodFile("KBD"), 0, U16(200)); },
       "F.KBD: offset 267: the file ends inside its 200 key bindings or before the number of macros"},
      {"too many macros", "KBD", [] { return Put(GoodFile("KBD"), 7, U16(51)); },
       "F.KBD: offset 7: not a keyboard file: it counts 51 macros; the compiler writes at most 50"},
      {"truncated macro", "KBD", [] { return GoodFile("KBD").substr(0, 100); },
       "F.KBD: offset 100: the file ends inside its macros; 1 binding and 1 macro take 267 bytes"},
      {"padded", "KBD", [] { return GoodFile("KBD") + std::string(1, '\0'); },
       "F.KBD: offset 267: 1 byte after the last record; 1 binding and 1 macro take 267 bytes"},
      {"no command", "KBD", [] { return Put(GoodFile("KBD"), 4, U16(0xFFA1)); },
       "F.KBD: offset 4: binding 1 has the command code 0xFFA1, which is no editor command (0xFF01 to 0xFFA0)"},
      {"wrong group", "KBD", [] { return Put(GoodFile("KBD"), 6, "\x20"); },
       "F.KBD: offset 6: binding 1 gives Help the group 32; its group is 4"},
      {"key below 0x80", "KBD", [] { return Put(GoodFile("KBD"), 2, U16(0x0041)); },
       "F.KBD: offset 2: binding 1 has the key code 0x0041, which no key word gives: a key below 0x80 is stored with its scan code"},
      {"an 80th macro item", "KBD", [] { return Put(GoodFile("KBD"), 9 + 2 + 2 * 79, U16(0x0041)); },
       "F.KBD: offset 169: macro 1 holds 0x0041 in item slot 80; a macro holds at most 79 items and the other slots stay 0"},
      {"item no source gives", "KBD", [] { return Put(GoodFile("KBD"), 9 + 2 + 2, U16(0x0022)); },
       "F.KBD: offset 13: macro 1 has the item 0x0022 (item 2), which is neither a character quoted text can hold nor the code of a name"},
      {"item of no name", "KBD", [] { return Put(GoodFile("KBD"), 9 + 2, U16(0x1E61)); },
       "F.KBD: offset 11: macro 1 has the item 0x1E61 (item 1), which is neither a character quoted text can hold nor the code of a name"},
      // Help files
      {"foreign", "HLX", [] { return std::string("GIF89a"); },
       "F.HLX: offset 0: not a help file: it does not begin with the index marker line \"*I\" CR LF"},
      {"no terminator", "HLX", [] { return GoodFile("HLX").substr(0, 60); },
       "F.HLX: offset 60: the file ends inside the help index, before its terminator record (offset -1)"},
      {"terminator with a title", "HLX", [] { return Put(GoodFile("HLX"), 40 + 2, "x"); },
       "F.HLX: offset 40: the terminator record of the help index (offset -1) has a number or title; both are zero"},
      {"no separator", "HLX", [] { return Put(GoodFile("HLX"), 76, "\n\n"); },
       "F.HLX: offset 76: no separator (CR LF CR LF) behind the help index"},
      {"number not its line's", "HLX", [] { return Put(GoodFile("HLX"), 4, U16(2)); },
       "F.HLX: offset 4: help index record 1 has the number 2; its start line at offset 80 gives 1"},
      {"title not its line's", "HLX", [] { return Put(GoodFile("HLX"), 6, "Outro"); },
       "F.HLX: offset 6: help index record 1 has the title \"Outro\"; its start line at offset 80 gives \"Intro\""},
      {"offset not its block's", "HLX", [] { return Put(GoodFile("HLX"), 36, U32(91)); },
       "F.HLX: offset 36: help index record 1 has the offset 91; its block's text begins at 92"},
      {"a line outside the blocks", "HLX", [] { return GoodFile("HLX") + "after\r\n"; },
       "F.HLX: offset 103: a line outside every block; the compiler copies only the blocks"},
      {"a block without a record", "HLX", [] { return GoodFile("HLX") + "*B 2,More\r\n"; },
       "F.HLX: offset 103: a block start line that the help index has no record for (it has 1 record)"},
      {"a record without a block", "HLX", [] { std::string f = GoodFile("HLX"); return f.substr(0, 80) + "Hello\r\n*E\r\n"; },
       "F.HLX: offset 80: a line outside every block; the compiler copies only the blocks"},
      // Charset tables
      {"truncated", "CHX", [] { return GoodFile("CHX").substr(0, 1000); },
       "F.CHX: offset 1000: the file ends here, but a charset table has 1066 bytes"},
      {"padded", "CHX", [] { return GoodFile("CHX") + "\n"; },
       "F.CHX: offset 1066: 1 byte after the end of a charset table (1066 bytes)"},
      {"name without its NUL", "CHX", [] { return Put(GoodFile("CHX"), 8, std::string(17, 'N')); },
       "F.CHX: offset 24: name_a has no terminating NUL byte in its field"},
      {"bytes behind a name", "CHX", [] { return Put(GoodFile("CHX"), 8 + 10, "j"); },
       "F.CHX: offset 18: name_a has bytes after its terminator; the compiler zeros them"},
      {"name_b without range_mode", "CHX", [] { return Put(GoodFile("CHX"), 25, std::string("TO\0\0", 4)); },
       "F.CHX: offset 25: name_b is \"TO\"; with range_mode 2 the compiler ends it with \" 2\""},
      {"name with a comment in it", "CHX", [] { return Put(GoodFile("CHX"), 8, "AB;C"); },
       "F.CHX: offset 8: name_a \"AB;C\" holds a \";\" that would start a comment in its source line"},
      {"name ending in a blank", "CHX", [] { return Put(GoodFile("CHX"), 8, "FRO "); },
       "F.CHX: offset 8: name_a \"FRO \" ends in white space, which the compiler removes unless it cuts a longer name there"},
      {"four characters", "CHX", [] { return Put(GoodFile("CHX"), 42 + 4 * 128, "\x04"); },
       "F.CHX: offset 554: entry 128 counts 4 characters; at most 3 fit"},
      {"a byte behind the characters", "CHX", [] { return Put(GoodFile("CHX"), 42 + 4 * 128 + 3, "q"); },
       "F.CHX: offset 557: entry 128 holds 0x71 behind its 1 character, where the compiler leaves the identity's 0x00"},
      {"an entry before the table lines", "CHX", [] { return Put(GoodFile("CHX"), 42 + 4 * 65, "\x02" "AB"); },
       "F.CHX: offset 302: entry 65 is not the identity, but with range_mode 2 the table lines begin at entry 128"},
      {"entry 255 set", "CHX", [] { return Put(GoodFile("CHX"), 42 + 4 * 255, "\x01x"); },
       "F.CHX: offset 1062: entry 255 differs from the identity; no table line describes it"},
      {"a first character 0", "CHX", [] { return Put(GoodFile("CHX"), 42 + 4 * 128, std::string("\x01\x00", 2)); },
       "F.CHX: offset 555: entry 128 begins with the character 0x00, which no table line stores first"},
      // Escape tables
      {"truncated", "ESX", [] { return GoodFile("ESX").substr(0, 22); },
       "F.ESX: offset 22: the file ends here, but an escape table has 1302 bytes"},
      {"too many records", "ESX", [] { return Put(GoodFile("ESX"), 20, U16(256)); },
       "F.ESX: offset 20: not an escape table: it counts 256 records; at most 255 fit"},
      {"not sorted", "ESX", [] { return Put(GoodFile("ESX"), 22, "zz"); },
       "F.ESX: offset 27: record 2 sorts before the record ahead of it; the compiler sorts them"},
      {"bytes behind the records", "ESX", [] { return Put(GoodFile("ESX"), 22 + 5 * 2, "q"); },
       "F.ESX: offset 32: slot 3 holds bytes behind the last of its 2 records; the compiler zeros it"},
      {"a pair beginning with ;", "ESX", [] { return Put(GoodFile("ESX"), 22, ";e"); },
       "F.ESX: offset 22: record 1 has the pair byte 0x3B, which no record line begins with there"},
      {"a pair with a line feed", "ESX", [] { return Put(GoodFile("ESX"), 22 + 1, "\n"); },
       "F.ESX: offset 23: record 1 has the pair byte 0x0A, which no record line begins with there"},
      {"no second pair byte", "ESX", [] { return Put(GoodFile("ESX"), 22, std::string("a\0", 2)); },
       "F.ESX: offset 23: record 1 has no second pair byte, which only a record line of one character (no white space, no \";\") and no replacement gives"},
      {"name without its NUL", "ESX", [] { return Put(GoodFile("ESX"), 0, std::string(20, 'N')); },
       "F.ESX: offset 19: the name has no terminating NUL byte in its field"},
      // Random indexes and their text files
      {"empty", "RDX", [] { return std::string(); },
       "F.RDX: offset 0: the file ends before the number of groups"},
      {"too many groups", "RDX", [] { return Put(GoodFile("RDX"), 0, U16(513)); },
       "F.RDX: offset 0: not a random index: it counts 513 groups; at most 512 fit"},
      {"truncated records", "RDX", [] { return GoodFile("RDX").substr(0, 100); },
       "F.RDX: offset 100: the file ends inside its 2 group records"},
      {"truncated entries", "RDX", [] { std::string f = GoodFile("RDX"); return f.substr(0, f.size() - 2); },
       "F.RDX: offset 134: the file ends inside the entries; the counts give 136 bytes"},
      {"padded", "RDX", [] { return GoodFile("RDX") + "pad"; },
       "F.RDX: offset 136: 3 bytes after the last entry; the counts give 136 bytes"},
      {"name without its NUL", "RDX", [] { return Put(GoodFile("RDX"), 2, std::string(21, 'G')); },
       "F.RDX: offset 22: the group name has no terminating NUL byte in its field"},
      {"a name beginning with a tab", "RDX", [] { return Put(GoodFile("RDX"), 2, "\tG"); },
       "F.RDX: offset 2: the group name \"\\x09Geeting\" begins or ends with white space, which the compiler removes from every name"},
      {"a template", "RDX", [] { return Put(GoodFile("RDX"), 2, "Greet:"); },
       "F.RDX: offset 2: the group \"Greet:ng\" is a template (its name holds a colon); only \"Default:\" reaches the index"},
      {"reserved bytes", "RDX", [] { return Put(GoodFile("RDX"), 2 + 33, "\x01"); },
       "F.RDX: offset 35: the reserved bytes of a group record are not zero"},
      {"entries offset", "RDX", [] { return Put(GoodFile("RDX"), 2 + 61 + 57, U32(7)); },
       "F.RDX: offset 120: the entries of \"Zebra\" are said to begin at 7; the counts before them put them at 132"},
      {"out of order", "RDX", [] { return Put(GoodFile("RDX"), 2, "Zz"); },
       "F.RDX: offset 63: the group \"Zebra\" sorts before the group ahead of it; the index is in name order"},
      {"entry past the text file", "RDX", [] { return Put(GoodFile("RDX"), 2 + 122, U32(1000)); },
       "F.RDX: offset 124: entry 1 of list '-' of \"Greeting\" points to offset 1000, past the end of F.RLN (26 bytes)"},
      {"entries backwards", "RDX", [] { return Put(GoodFile("RDX"), 2 + 122, U32(17)); },
       "F.RDX: offset 128: entry 2 of list '-' of \"Greeting\" points before the entry ahead of it; a list's texts come in source order"},
      {"entry at a line end", "RDX", [] { return Put(GoodFile("RDX"), 2 + 122, U32(5)); },
       "F.RDX: offset 124: entry 1 of list '-' of \"Greeting\" points to offset 5 of F.RLN, at white space or a line end, where no item text begins"},
      {"counts far beyond the file", "RDX", [] { return Put(GoodFile("RDX"), 2 + 61 + 21, U16(65535)); },
       "F.RDX: offset 136: the file ends inside the entries; the counts give 262276 bytes"},
      {"text file with a bare line feed", "RLN", [] { return Put(GoodFile("RLN"), 5, " \n"); },
       "F.RLN: offset 6: a line feed without a carriage return; every line of a random text file ends in CR LF"},
      {"text file with a NUL", "RLN", [] { return Put(GoodFile("RLN"), 1, std::string("\0", 1)); },
       "F.RLN: offset 1: a NUL byte, which no item text holds"},
      {"text file with a bare carriage return", "RLN", [] { return GoodFile("RLN") + "\r"; },
       "F.RLN: offset 26: a carriage return without its line feed; every line of a random text file ends in CR LF"},
  };
  return damages;
}

// Runs the whole table in one test. The checks are EXPECT rather than ASSERT, so a failing row
// does not keep the later ones from running. Labels such as "truncated" and "padded" recur among
// the kinds, which is why the kind is printed with them.
TEST(DumpDamagedFiles, OneMessageWithFileOffsetAndFault) {
  for (const Damage& damage : Damages()) {
    DumpResult result = Read(damage);
    EXPECT_FALSE(result.ok) << damage.kind << " " << damage.what;
    EXPECT_EQ(result.message, damage.message) << damage.kind << " " << damage.what;
    // A refused file must give no source at all, not even the part read before the fault.
    EXPECT_TRUE(result.text.empty());
  }
}

// The text file is needed for the texts; an index without entries has none.
TEST(DumpDamagedFiles, RandomIndexWithoutItsTextFile) {
  // The null pointer stands for a text file that was not found; its path is still passed because
  // the message names it. This index has three entries, so it cannot be shown without the texts.
  DumpResult result = DumpRandomIndex(GoodFile("RDX"), "F.RDX", nullptr, "dir/F.RLN");
  EXPECT_EQ(result.message, "F.RDX: offset 0: its random text file dir/F.RLN is missing");
  // No line here begins with a list sign such as '-' or '*', so the index has no entries and
  // nothing points into a text file. The reader must then accept the null pointer.
  std::string empty = CompileRandomSource("A\nB\n").index;
  EXPECT_TRUE(DumpRandomIndex(empty, "F.RDX", nullptr, "F.RLN").ok);
}

}  // namespace
