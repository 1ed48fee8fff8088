// Checks of the compiled files' layouts, field by field, written from the
// formats alone (not from the compilers' code), so that the fuzz targets and
// the hostile-input tests can tell a well-formed file from a broken one.
#include "FormatChecks.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "common/Utils.h"
#include "keyboard/KeyboardCatalogue.h"

namespace {

// The cast matters where char is signed: 0xFF would otherwise become a huge unsigned number. The
// index is not checked here, so callers test the size first.
unsigned Byte(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }
// Low byte first: the bytes 34 12 give 0x1234.
unsigned U16(const std::string& bytes, std::size_t at) { return Byte(bytes, at) | Byte(bytes, at + 1) << 8; }
// Low word first. Callers that expect a signed field, such as an offset of -1, cast the result to
// int32_t themselves.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  return U16(bytes, at) | static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16;
}

bool IsWhite(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// A check returns an empty string for a well-formed input and a text like this one for the first
// fault it finds.
std::string Fault(const std::string& what, std::size_t at) { return what + " at offset " + std::to_string(at); }

// A text field of size bytes at offset: terminated inside the field, zeros
// after the terminator. Gives the text through text.
std::string CheckTextField(const std::string& bytes, std::size_t at, std::size_t size, const char* field,
                           std::string* text = nullptr) {
  // The scan stops at the field's end, so a missing terminator cannot lead it into the next field.
  // The caller makes sure that the whole field lies inside bytes.
  std::size_t length = 0;
  while (length < size && bytes[at + length] != '\0') ++length;
  // The terminator takes one byte of the field: a field of 17 bytes holds at most 16 characters.
  if (length == size) return Fault(std::string(field) + " not terminated in its field", at);
  for (std::size_t i = length; i < size; ++i) {
    if (bytes[at + i] != '\0') return Fault(std::string(field) + " not zero-padded", at + i);
  }
  // Set on success alone; after a fault the caller's string is unchanged.
  if (text != nullptr) *text = bytes.substr(at, length);
  return "";
}

bool Trimmed(const std::string& text) {
  return text.empty() || (!IsWhite(static_cast<unsigned char>(text.front())) && !IsWhite(static_cast<unsigned char>(text.back())));
}

// Changes ASCII letters and leaves other bytes as they are, whatever the locale.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The extension is given in upper case with its dot. The name must be longer than it, which keeps
// the subtraction from wrapping and means that a file called just ".CHX" does not match.
bool EndsWithIgnoringCase(const std::string& name, const std::string& extension) {
  return name.size() > extension.size() && Upper(name.substr(name.size() - extension.size())) == extension;
}

// Binary mode keeps CR LF pairs and other control bytes as they are on disk; the offsets checked
// later depend on that.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

// ---------------------------------------------------------------------------
// Charset tables

std::string CheckCharsetTable(const std::string& bytes) {
  // 8 header bytes, two names of 17 and 256 entries of 4 give 8 + 34 + 1024 = 1066. With the size
  // settled, the fixed offsets below need no bounds checks.
  if (bytes.size() != 1066) return "size " + std::to_string(bytes.size()) + " instead of 1066";
  std::string nameB;
  std::string fault = CheckTextField(bytes, 8, 17, "name_a");
  if (fault.empty()) fault = CheckTextField(bytes, 25, 17, "name_b", &nameB);
  if (!fault.empty()) return fault;
  // Read as signed, so a stored 0xFFFF is -1 and the suffix looked for is " -1".
  int rangeMode = static_cast<std::int16_t>(U16(bytes, 6));
  // With a fifth header line (and only then) name_b ends in the range_mode.
  if (rangeMode != 0 && !nameB.empty()) {
    std::string suffix = " " + std::to_string(rangeMode);
    // The length is compared first, since a name shorter than the suffix would make the
    // subtraction wrap.
    if (nameB.size() < suffix.size() || nameB.compare(nameB.size() - suffix.size(), suffix.size(), suffix) != 0)
      return "name_b \"" + nameB + "\" lacks the range_mode suffix \"" + suffix + "\"";
  }
  // In mode 1 the table describes the entries from 0; in the other modes the lower 128 must keep
  // their identity.
  const unsigned firstTableEntry = rangeMode == 1 ? 0 : 128;
  for (unsigned i = 0; i < 256; ++i) {
    // An entry is a count byte and three places. Entry 128 starts at 42 + 512 = 554.
    std::size_t at = 42 + 4 * i;
    unsigned count = Byte(bytes, at);
    if (count > 3) return Fault("entry " + std::to_string(i) + " has count " + std::to_string(count), at);
    // Tokens only ever fill the places they count; the others keep the identity.
    for (unsigned place = count; place < 3; ++place) {
      // The identity of entry 65 is 65, 0, 0. With a count of 2 the third place alone is tested;
      // with a count of 0 all three are.
      unsigned identity = place == 0 ? i : 0;
      if (Byte(bytes, at + 1 + place) != identity) return Fault("entry " + std::to_string(i) + " changed beyond its count", at);
    }
    // A first character from a table line is a plain byte (never 0) or a
    // number above 1; only the identity of entry 0 begins with a 0 byte.
    if (count > 0 && Byte(bytes, at + 1) == 0 && !(i == 0 && count == 1)) return Fault("entry " + std::to_string(i) + " begins with a 0 byte", at);
    // No table line describes the entries before the first table entry, nor
    // entry 255 (which the line after the last one only empties).
    bool untouched = i < firstTableEntry || i == 255;
    // In mode 0, entry 65 must read 1, 65, 0, 0; the two zeros were already tested by the loop
    // over the places. Entry 255 may also have the count 0.
    if (untouched && (Byte(bytes, at + 1) != i || !(count == 1 || (i == 255 && count == 0))))
      return Fault("entry " + std::to_string(i) + " is out of the table's reach but changed", at);
  }
  return "";
}

// ---------------------------------------------------------------------------
// Escape tables

namespace {

// Orders two records as C strings of at most five bytes, by unsigned value. A 0 byte in both ends
// the comparison, so records that differ only behind it count as equal.
int CompareRecords(const std::string& bytes, std::size_t a, std::size_t b) {
  for (std::size_t i = 0; i < 5; ++i) {
    unsigned x = Byte(bytes, a + i), y = Byte(bytes, b + i);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

}  // namespace

std::string CheckEscapeTable(const std::string& bytes) {
  // A name of 20 bytes, a count of 2 and 256 slots of 5 give 20 + 2 + 1280 = 1302.
  if (bytes.size() != 1302) return "size " + std::to_string(bytes.size()) + " instead of 1302";
  std::string fault = CheckTextField(bytes, 0, 20, "name");
  if (!fault.empty()) return fault;
  unsigned count = U16(bytes, 20);
  // One less than the slots there are, so the last slot is always among those that must be zero.
  if (count > 255) return "count " + std::to_string(count) + " above 255";
  for (unsigned slot = 0; slot < 256; ++slot) {
    std::size_t at = 22 + 5 * slot;
    if (slot >= count) {
      for (std::size_t i = 0; i < 5; ++i) {
        if (bytes[at + i] != '\0') return Fault("slot " + std::to_string(slot) + " behind the records not zero", at + i);
      }
      continue;
    }
    // A pair byte is 0 only when the record line was too short to give it,
    // and such a record carries no replacement bytes.
    if (Byte(bytes, at) == 0 && Byte(bytes, at + 1) != 0) return Fault("pair with a 0 first byte", at);
    if (Byte(bytes, at + 1) == 0 && (Byte(bytes, at + 2) | Byte(bytes, at + 3) | Byte(bytes, at + 4)) != 0)
      return Fault("short pair with replacement bytes", at);
    // Comparing neighbours is enough to prove the whole order. Equal records are accepted, and
    // slot > 0 keeps at - 5 from reaching into the header.
    if (slot > 0 && CompareRecords(bytes, at - 5, at) > 0) return Fault("records out of order", at);
  }
  return "";
}

// ---------------------------------------------------------------------------
// Language file

std::string CheckLanguageFile(const std::string& bytes) {
  // The stamp takes 5 bytes and an empty text still takes its terminator, so 281 bytes is the
  // least possible.
  if (bytes.size() < 5 + 276) return "size " + std::to_string(bytes.size()) + " too small for 276 texts";
  if (bytes.compare(0, 5, "2.30 ") != 0) return "no format stamp";
  if (bytes.size() - 5 >= 65536) return "texts of " + std::to_string(bytes.size() - 5) + " bytes, not below 64 KB";
  // Needed beside the count below: 276 terminators followed by loose characters would otherwise
  // pass.
  if (bytes.back() != '\0') return "last text not terminated";
  std::size_t texts = static_cast<std::size_t>(std::count(bytes.begin() + 5, bytes.end(), '\0'));
  if (texts != 276) return std::to_string(texts) + " texts instead of 276";
  return "";
}

// ---------------------------------------------------------------------------
// Keyboard file

namespace {

struct CatalogueCodes {
  std::set<unsigned> itemCodes;        // every code a named macro item may have
  // Indexed by the low byte of the command code; 0 stands for a code to which the catalogue gives
  // no group.
  unsigned groupOf[0x100] = {};        // the group of command 0xFF00 + n
};

// Built from the catalogue on the first call and then shared, so the checks of many files do not
// walk the catalogue again.
const CatalogueCodes& Codes() {
  static const CatalogueCodes codes = [] {
    CatalogueCodes made;
    for (const KeyboardEntry& entry : KeyboardCatalogue) {
      // Every code goes into the set, whereas the group table takes only grouped codes of the form
      // 0xFFnn.
      made.itemCodes.insert(entry.code);
      if (entry.group != 0 && (entry.code & 0xFF00) == 0xFF00) made.groupOf[entry.code & 0xFF] = entry.group;
    }
    return made;
  }();
  return codes;
}

// A stored key is completed: a code below 0x100 is a character without a scan code.
bool KeyIsCompleted(unsigned key) { return key >= 0x100 || CharScanCode(static_cast<int>(key)) == 0; }

}  // namespace

std::string CheckKeyboardFile(const std::string& bytes) {
  if (bytes.size() < 4) return "size " + std::to_string(bytes.size()) + " below 4";
  unsigned bindings = U16(bytes, 0);
  if (bindings > 256) return std::to_string(bindings) + " bindings, more than 256";
  // The macro count follows the bindings, so its place depends on their number: with 2 bindings it
  // stands at offset 12. The next test has to come before the count is read.
  std::size_t macroCountAt = 2 + 5 * static_cast<std::size_t>(bindings);
  if (bytes.size() < macroCountAt + 2) return "file ends inside the bindings";
  unsigned macros = U16(bytes, macroCountAt);
  if (macros > 50) return std::to_string(macros) + " macros, more than 50";
  // A macro is a key of 2 bytes and 128 slots of 2, so 258. Two bindings and one macro make 4 + 10
  // + 258 = 272 bytes. Requiring the exact size keeps both loops below inside the file.
  std::size_t expected = 4 + 5 * static_cast<std::size_t>(bindings) + 258 * static_cast<std::size_t>(macros);
  if (bytes.size() != expected) return "size " + std::to_string(bytes.size()) + " instead of " + std::to_string(expected);
  for (unsigned i = 0; i < bindings; ++i) {
    std::size_t at = 2 + 5 * i;
    unsigned key = U16(bytes, at), command = U16(bytes, at + 2), group = Byte(bytes, at + 4);
    if (!KeyIsCompleted(key)) return Fault("binding key not completed", at);
    if (command < 0xFF01 || command > 0xFFA0) return Fault("binding command code out of range", at + 2);
    // The range test above comes first, so a code outside 0xFF01 to 0xFFA0 is reported as such and
    // not as a wrong group.
    if (group != Codes().groupOf[command & 0xFF]) return Fault("binding group not the command's", at + 4);
  }
  for (unsigned i = 0; i < macros; ++i) {
    std::size_t at = macroCountAt + 2 + 258 * i;
    if (!KeyIsCompleted(U16(bytes, at))) return Fault("macro key not completed", at);
    for (unsigned slot = 0; slot < 128; ++slot) {
      unsigned item = U16(bytes, at + 2 + 2 * slot);
      // Slots 0 to 78 may hold items; the remaining 49 are padding.
      if (slot >= 79 && item != 0) return Fault("macro slot " + std::to_string(slot) + " not zero", at + 2 + 2 * slot);
      // Values below 0x100 pass as they are, including the 0 of an empty slot. Larger ones must be
      // codes from the catalogue.
      if (item >= 0x100 && Codes().itemCodes.count(item) == 0) return Fault("macro item is no catalogue code", at + 2 + 2 * slot);
    }
  }
  return "";
}

// ---------------------------------------------------------------------------
// Random files

namespace {

int CompareNames(const std::string& a, const std::string& b) { return Upper(a).compare(Upper(b)); }

// Tests the pairing from both sides, so a lone CR and a lone line feed are both found. The tests
// for the first and last position come before the neighbour is read.
std::string CheckRandomTexts(const std::string& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == '\n' && (i == 0 || texts[i - 1] != '\r')) return Fault("text file: line feed without CR", i);
    if (texts[i] == '\r' && (i + 1 == texts.size() || texts[i + 1] != '\n')) return Fault("text file: CR without line feed", i);
  }
  return "";
}

}  // namespace

std::string CheckRandomFiles(const std::string& index, const std::string& texts) {
  // The texts are needed along with the index because the index entries are offsets into them;
  // their size is the limit in the last loop.
  std::string fault = CheckRandomTexts(texts);
  if (!fault.empty()) return fault;
  if (index.size() < 2) return "index of " + std::to_string(index.size()) + " bytes";
  unsigned records = U16(index, 0);
  if (records > 512) return std::to_string(records) + " records, more than 512";
  // A record has 61 bytes: a name of 21, six counts of 2, 24 reserved bytes and an offset of 4.
  // Two records put the first entry at 2 + 122 = 124.
  std::size_t entriesStart = 2 + 61 * static_cast<std::size_t>(records);
  if (index.size() < entriesStart) return "index ends inside the records";
  std::size_t running = entriesStart;
  std::string previous;
  for (unsigned i = 0; i < records; ++i) {
    std::size_t at = 2 + 61 * i;
    std::string name;
    fault = CheckTextField(index, at, 21, "group name", &name);
    if (!fault.empty()) return fault;
    if (name.empty()) return Fault("empty group name", at);
    if (!Trimmed(name)) return Fault("group name not trimmed", at);
    // The one name allowed to contain a colon. The literal is split because the hex escape would
    // otherwise swallow the letters "Defa" as further digits.
    if (name != "\x01" "Default:" && name.find(':') != std::string::npos) return Fault("a template in the index", at);
    // Equal names, also those that differ just in case, may follow each other.
    if (i > 0 && CompareNames(previous, name) > 0) return Fault("records out of name order", at);
    previous = name;
    for (std::size_t r = 33; r < 57; ++r) {
      if (index[at + r] != '\0') return Fault("reserved bytes not zero", at + r);
    }
    if (U32(index, at + 57) != running) return Fault("entries offset not where the counts put it", at + 57);
    // Added after the record's own offset is tested, so running then points to the next record's
    // entries. With one record and counts 2, 0, 0, 0, 0, 1 it goes from 63 to 63 + 12 = 75.
    for (int list = 0; list < 6; ++list) running += 4 * static_cast<std::size_t>(U16(index, at + 21 + 2 * list));
  }
  if (index.size() != running) return "size " + std::to_string(index.size()) + " instead of " + std::to_string(running);
  for (std::size_t at = entriesStart; at < running; at += 4) {
    // An offset equal to the size of the texts, their very end, is still accepted.
    if (U32(index, at) > texts.size()) return Fault("entry points beyond the text file", at);
  }
  return "";
}

// ---------------------------------------------------------------------------
// Help file

std::string CheckHelpFile(const std::string& bytes) {
  // The smallest file has the marker of 4 bytes, the terminator record of 36 and the separator of
  // 4.
  if (bytes.size() < 44) return "size " + std::to_string(bytes.size()) + " below 44";
  if (bytes.compare(0, 4, "*I\r\n") != 0) return "no index marker";
  std::size_t records = 0;
  while (true) {
    std::size_t at = 4 + 36 * records;
    // Asks for room for this record and the separator before reading, so the search ends at the
    // file's end if no record has the offset -1, and the separator can be read afterwards.
    if (at + 36 + 4 > bytes.size()) return "no terminator record";
    if (static_cast<std::int32_t>(U32(bytes, at + 32)) == -1) break;
    ++records;
  }
  std::size_t terminator = 4 + 36 * records;
  // Covers the id and the title; the last 4 bytes of this record are the -1 that ended the search.
  for (std::size_t i = 0; i < 32; ++i) {
    if (bytes[terminator + i] != '\0') return Fault("terminator record not zero", terminator + i);
  }
  std::size_t texts = terminator + 36;
  if (bytes.compare(texts, 4, "\r\n\r\n") != 0) return Fault("no separator", texts);
  texts += 4;
  std::int64_t previous = -1;
  for (std::size_t k = 0; k < records; ++k) {
    std::size_t at = 4 + 36 * k;
    std::string title;
    std::string fault = CheckTextField(bytes, at + 2, 30, "title", &title);
    if (!fault.empty()) return fault;
    if (!Trimmed(title)) return Fault("title not trimmed", at + 2);
    // Read as signed, so an offset with the top bit set is negative and fails the lower bound.
    std::int64_t offset = static_cast<std::int32_t>(U32(bytes, at + 32));
    // Every block's start line (at least "*B ") stands before its offset.
    if (offset < static_cast<std::int64_t>(texts) + 3 || offset > static_cast<std::int64_t>(bytes.size()))
      return Fault("block offset outside the block texts", at + 32);
    // Another start line of at least 3 bytes lies between two offsets. For the first record,
    // previous is -1 and this cannot fail.
    if (offset < previous + 3) return Fault("block offsets not increasing", at + 32);
    previous = offset;
  }
  return "";
}

namespace {

// The help compiler's rules, restated: a line is at most 1023 bytes up to and
// including its line feed.
std::vector<std::string> HelpLines(const std::string& source) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < source.size()) {
    std::size_t end = source.find('\n', at);
    std::size_t length = end == std::string::npos ? source.size() - at : end - at + 1;
    // A line of 2000 bytes becomes pieces of 1023 and 977. Each piece counts as a line of its own,
    // so a marker at the start of the second one takes effect.
    length = std::min<std::size_t>(length, 1023);
    lines.push_back(source.substr(at, length));
    at += length;
  }
  return lines;
}

// Setting bit 0x20 turns 'B' into 'b', so both cases match. The blank is required: "*B3" starts no
// block.
bool IsStart(const std::string& line) { return line.size() >= 3 && line[0] == '*' && (line[1] | 0x20) == 'b' && line[2] == ' '; }
// Nothing is asked of what follows the letter, so "*END" ends a block too.
bool IsEnd(const std::string& line) { return line.size() >= 2 && line[0] == '*' && (line[1] | 0x20) == 'e'; }

unsigned ModelId(const std::string& line) {
  std::size_t at = 3;
  while (at < line.size() && IsWhite(static_cast<unsigned char>(line[at]))) ++at;
  bool negative = false;
  if (at < line.size() && (line[at] == '+' || line[at] == '-')) negative = line[at++] == '-';
  unsigned value = 0;
  // Masking at each digit keeps the low 16 bits and prevents overflow however long the number is:
  // 7000 becomes 70000 and then 4464. Without digits the value stays 0.
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) value = (value * 10 + (line[at] - '0')) & 0xFFFF;
  // A minus wraps within 16 bits: -1 gives 65535. The mask brings -0 back from 0x10000 to 0.
  return negative ? (0x10000 - value) & 0xFFFF : value;
}

std::string TrimBoth(std::string text) {
  while (!text.empty() && IsWhite(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && IsWhite(static_cast<unsigned char>(text[first]))) ++first;
  return text.substr(first);
}

std::string ModelTitle(const std::string& line) {
  std::size_t comma = line.find(',');
  if (comma == std::string::npos) return "";
  std::string title = line.substr(comma + 1);
  title = TrimBoth(title.substr(0, title.find('\0')));  // a title is a C string
  // Trimming before the cut keeps leading blanks from using up the 29 characters; trimming again
  // removes a blank that the cut left at the end.
  return TrimBoth(title.substr(0, 29));
}

}  // namespace

std::string CheckHelpFileAgainstSource(const std::string& compiled, const std::string& source) {
  // The layout is checked first, so the terminated titles can be relied on below. Then the file is
  // compared with a model built from the source.
  std::string fault = CheckHelpFile(compiled);
  if (!fault.empty()) return fault;
  std::vector<std::string> lines = HelpLines(source);
  std::size_t records = static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), IsStart));
  // Marker and separator take 8 bytes and the terminator counts as one more record: with one block
  // the texts start at 80.
  std::size_t texts = 8 + 36 * (records + 1);
  if (compiled.size() < texts || static_cast<std::int32_t>(U32(compiled, 4 + 36 * records + 32)) != -1)
    return "not " + std::to_string(records) + " records";
  std::string body;
  bool inside = false;
  std::size_t k = 0;
  for (const std::string& line : lines) {
    if (IsStart(line)) {
      std::size_t at = 4 + 36 * k++;
      if (U16(compiled, at) != ModelId(line)) return Fault("block id not the start line's", at);
      // Compares up to the terminator, which the layout check has already found inside the field.
      if (compiled.c_str() + at + 2 != ModelTitle(line)) return Fault("title not the start line's", at + 2);
      // body does not hold this line yet, so its length is added. A first block starting with "*B
      // 1,A\r\n", 8 bytes long, has the offset 80 + 8 = 88.
      if (U32(compiled, at + 32) != texts + body.size() + line.size()) return Fault("offset not behind the start line", at + 32);
      inside = true;
    }
    // The order of these steps puts both marker lines into the text: a start line opens the block
    // before it is added, an end line closes it afterwards. Lines between blocks are dropped.
    if (inside) body += line;
    if (IsEnd(line)) inside = false;
  }
  // Compares to the end of the file, so surplus bytes behind the last block are a fault as well.
  if (compiled.compare(texts, std::string::npos, body) != 0) return "block texts not the source's blocks";
  return "";
}

// ---------------------------------------------------------------------------
// A whole home directory

std::string CheckHomeFiles(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  // The forms with an error code report a failed listing through error instead of throwing out of
  // a test.
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  // Directory order is not fixed; sorting makes the report the same from run to run.
  std::sort(names.begin(), names.end());
  std::string problems;
  // Gathers the faults of all files, unlike the single checks, which stop at their first one.
  auto report = [&](const std::string& name, const std::string& fault) {
    if (!fault.empty()) problems += name + ": " + fault + "\n";
  };
  for (const std::string& name : names) {
    fs::path path = directory / name;
    // Stands before the test for regular files, so a leftover of any kind is reported.
    if (name.rfind(".velquist-", 0) == 0) report(name, "temporary file left behind");
    // symlink_status does not follow links, so a link is skipped even if it leads to a regular
    // file.
    if (!fs::is_regular_file(fs::symlink_status(path, error))) continue;  // a case may put others there
    if (EndsWithIgnoringCase(name, ".CHX")) report(name, CheckCharsetTable(ReadWholeFile(path)));
    if (EndsWithIgnoringCase(name, ".ESX")) report(name, CheckEscapeTable(ReadWholeFile(path)));
    if (EndsWithIgnoringCase(name, ".LNX")) report(name, CheckLanguageFile(ReadWholeFile(path)));
    if (EndsWithIgnoringCase(name, ".KBD")) report(name, CheckKeyboardFile(ReadWholeFile(path)));
    if (EndsWithIgnoringCase(name, ".HLX")) report(name, CheckHelpFile(ReadWholeFile(path)));
    if (EndsWithIgnoringCase(name, ".RDX")) {
      std::string base = name.substr(0, name.size() - 4);
      // The partner is looked up without regard to case, so "a.rdx" finds "A.RLN"; the name as
      // listed is then used to open it.
      auto texts = std::find_if(names.begin(), names.end(),
                                [&](const std::string& other) { return Upper(other) == Upper(base + ".RLN"); });
      if (texts == names.end()) {
        report(name, "index without its random text file");
      } else {
        report(name, CheckRandomFiles(ReadWholeFile(path), ReadWholeFile(directory / *texts)));
      }
    }
  }
  return problems;
}
