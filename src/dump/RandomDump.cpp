// A .RDX random index and its .RLN random text file read back into a random
// source. The compiler expands templates and keeps one copy of every text, so
// the source printed promises the content: the same groups in the same order,
// each with the same six lists of the same texts (a text being what stands
// at an entry's offset up to the end of its line). Every group is written out
// with its own items; only the groups whose entries point at the very end of
// the text file (items without text at the end of a source) need templates.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "random/RandomGroups.h"
#include "random/RandomIndex.h"
#include "random/RandomSource.h"

namespace {

constexpr std::size_t kRecordSize = sizeof(RandomGroup);
constexpr std::size_t kLongestText = kRandomLineBufferSize - 3;  // marker, text, line feed
constexpr char kEmptyTemplate[] = "~";  // a template of no items, for names only a name list gives

struct Entry {
  std::size_t at;         // where the entry stands in the index
  std::uint32_t offset;   // into the random text file
  std::string_view text;  // from offset to the end of its line; empty at the end of the file
};

struct Group {
  std::string name;       // as stored ("\x01Default:" for the default template)
  std::size_t recordAt;
  std::array<std::uint16_t, kRandomListCount> counts;  // as the record gives them
  std::array<std::vector<Entry>, kRandomListCount> lists;  // filled once the file is known to hold them
};

bool IsDefault(const Group& group) { return group.name == kDefaultIndexName; }

// The name as a source writes it and as messages show it.
std::string SourceName(const Group& group) { return IsDefault(group) ? kDefaultTemplateName : group.name; }

std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(FoldAsciiLetter(static_cast<unsigned char>(c)));
  return folded;
}

// ---------------------------------------------------------------------------
// Reading and checking

std::optional<DumpResult> ReadRecord(std::string_view index, const std::string& file, std::size_t at,
                                     std::uint32_t expectedOffset, Group& group, std::uint32_t& entries) {
  RandomGroup record;
  std::memcpy(&record, index.data() + at, kRecordSize);
  const void* end = std::memchr(record.name, '\0', sizeof record.name);
  if (end == nullptr) return DumpFault(file, at + offsetof(RandomGroup, name) + kRandomNameLength, "the group name has no terminating NUL byte in its field");
  group.name.assign(record.name, static_cast<std::size_t>(static_cast<const char*>(end) - record.name));
  group.recordAt = at;
  for (std::size_t i = group.name.size(); i < sizeof record.name; ++i) {
    if (record.name[i] != '\0')
      return DumpFault(file, at + i, "the name " + ShownText(group.name) + " has bytes after its terminator; the compiler zeros them");
  }
  if (group.name.empty()) return DumpFault(file, at, "a group without a name");
  std::size_t bad = 0;
  if (IsWhiteSpace(static_cast<unsigned char>(group.name.front())) || IsWhiteSpace(static_cast<unsigned char>(group.name.back())))
    return DumpFault(file, at, "the group name " + ShownText(group.name) +
                                   " begins or ends with white space, which the compiler removes from every name");
  if (HoldsLineBreakOrCtrlZ(group.name, bad))
    return DumpFault(file, at + bad, "the group name " + ShownText(group.name) + " holds the byte " +
                                         HexCode(static_cast<unsigned char>(group.name[bad]), 2) + ", which no source line gives");
  if (group.name.find(':') != std::string::npos && !IsDefault(group))
    return DumpFault(file, at, "the group " + ShownText(group.name) +
                                   " is a template (its name holds a colon); only \"Default:\" reaches the index");
  for (std::size_t i = 0; i < sizeof record.reserved; ++i) {
    if (record.reserved[i] != 0)
      return DumpFault(file, at + offsetof(RandomGroup, reserved) + i, "the reserved bytes of a group record are not zero");
  }
  if (record.entriesOffset != expectedOffset)
    return DumpFault(file, at + offsetof(RandomGroup, entriesOffset),
                     "the entries of " + ShownText(SourceName(group)) + " are said to begin at " +
                         std::to_string(record.entriesOffset) + "; the counts before them put them at " +
                         std::to_string(expectedOffset));
  entries = 0;
  for (int list = 0; list < kRandomListCount; ++list) {
    group.counts[list] = record.counts[list];
    entries += record.counts[list];
  }
  return std::nullopt;
}

std::optional<DumpResult> ReadRecords(std::string_view index, const std::string& file, std::vector<Group>& groups) {
  if (index.size() < kRandomRecordsOffset) return DumpFault(file, index.size(), "the file ends before the number of groups");
  std::size_t count = LittleEndian16(index, 0);
  if (count > kMaxRandomGroups)
    return DumpFault(file, 0, "not a random index: it counts " + std::to_string(count) + " groups; at most " +
                                  std::to_string(kMaxRandomGroups) + " fit");
  std::size_t recordsEnd = RandomEntriesOffset(count);
  if (index.size() < recordsEnd)
    return DumpFault(file, index.size(), "the file ends inside its " + Counted(count, "group record", "group records"));
  groups.resize(count);
  std::uint32_t offset = static_cast<std::uint32_t>(recordsEnd);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t entries = 0;
    if (auto fault = ReadRecord(index, file, kRandomRecordsOffset + kRecordSize * i, offset, groups[i], entries)) return fault;
    if (i > 0 && CompareRandomNames(groups[i - 1].name.c_str(), groups[i].name.c_str()) > 0)
      return DumpFault(file, groups[i].recordAt, "the group " + ShownText(SourceName(groups[i])) +
                                                     " sorts before the group ahead of it; the index is in name order");
    offset += sizeof(RandomEntry) * entries;
  }
  if (index.size() < offset)
    return DumpFault(file, index.size(), "the file ends inside the entries; the counts give " + std::to_string(offset) + " bytes");
  if (index.size() > offset)
    return DumpFault(file, offset, Counted(index.size() - offset, "byte", "bytes") + " after the last entry; the counts give " +
                                       std::to_string(offset) + " bytes");
  return std::nullopt;
}

// The random text file holds item texts ended by CR LF (a text file written
// from DOS text): no NUL, no Ctrl-Z, no CR or LF but in that pair. Checks
// bytes, which stand at offset base of the file, and collects where each
// line ends (the offset of its CR).
std::optional<DumpResult> CheckTextFile(std::string_view bytes, std::uint64_t base, const std::string& file,
                                        std::vector<std::uint64_t>& lineEnds) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    char c = bytes[at];
    if (c == '\r') {
      if (at + 1 == bytes.size() || bytes[at + 1] != '\n')
        return DumpFault(file, base + at, "a carriage return without its line feed; every line of a random text file ends in CR LF");
      lineEnds.push_back(base + at);
      ++at;
    } else if (c == '\n') {
      return DumpFault(file, base + at, "a line feed without a carriage return; every line of a random text file ends in CR LF");
    } else if (c == '\0' || c == '\x1A') {
      return DumpFault(file, base + at, std::string("a ") + (c == '\0' ? "NUL byte" : "Ctrl-Z") + ", which no item text holds");
    }
  }
  return std::nullopt;
}

// One line of the text file that entries point into: its bytes from start up
// to its CR LF (not included), or to the end of the file.
struct TextLine {
  std::uint64_t start;
  std::string_view text;
};

// What the entries can be given of a text file: its size and its lines (all
// of them, or those that entries point into), in the order of their starts.
struct TextFile {
  std::uint64_t size = 0;
  std::vector<TextLine> lines;
};

// The lines of a text file held whole, once its bytes are checked.
std::optional<DumpResult> WholeTextFile(std::string_view texts, const std::string& file, TextFile& textFile) {
  if (texts.size() > kLargestRandomTextFile)
    return DumpFault(file, kLargestRandomTextFile, "a random text file past 4 GB, beyond the entries' reach");
  std::vector<std::uint64_t> lineEnds;
  if (auto fault = CheckTextFile(texts, 0, file, lineEnds)) return fault;
  textFile.size = texts.size();
  std::uint64_t start = 0;
  for (std::uint64_t end : lineEnds) {
    textFile.lines.push_back({start, texts.substr(start, end - start)});
    start = end + 2;
  }
  if (start < texts.size()) textFile.lines.push_back({start, texts.substr(start)});
  return std::nullopt;
}

// The lines of a text file read only where entries point: each piece runs
// from a pointed-at offset to the end of its line, its CR LF included (or to
// the end of the file), as RandomTextPieces describes.
std::optional<DumpResult> PiecesOfTextFile(const RandomTextPieces& pieces, const std::string& file, TextFile& textFile) {
  if (pieces.size > kLargestRandomTextFile)
    return DumpFault(file, kLargestRandomTextFile, "a random text file past 4 GB, beyond the entries' reach");
  textFile.size = pieces.size;
  for (const auto& [start, bytes] : pieces.pieces) {
    std::vector<std::uint64_t> lineEnds;
    if (auto fault = CheckTextFile(bytes, start, file, lineEnds)) return fault;
    std::size_t length = lineEnds.empty() ? bytes.size() : static_cast<std::size_t>(lineEnds.front() - start);
    textFile.lines.push_back({start, std::string_view(bytes).substr(0, length)});
  }
  return std::nullopt;
}

std::string ListName(const Group& group, int list) {
  return "list '" + std::string(1, kRandomMarkers[list]) + "' of " + ShownText(SourceName(group));
}

// The entries' offsets and texts. textFile is null when there is no text file.
std::optional<DumpResult> ReadEntries(std::string_view index, const std::string& indexFile, const TextFile* textFile,
                                      const std::string& textsFile, std::vector<Group>& groups) {
  bool anyEntries = false;
  for (Group& group : groups) {
    for (int list = 0; list < kRandomListCount; ++list) {
      group.lists[list].resize(group.counts[list]);  // the index's size holds them: checked before
      anyEntries = anyEntries || group.counts[list] != 0;
    }
  }
  if (!anyEntries) return std::nullopt;
  if (textFile == nullptr) return DumpFault(indexFile, 0, "its random text file " + textsFile + " is missing");
  const std::vector<TextLine>& lines = textFile->lines;
  std::size_t at = RandomEntriesOffset(groups.size());
  for (Group& group : groups) {
    for (int list = 0; list < kRandomListCount; ++list) {
      std::uint32_t previous = 0;
      for (std::size_t k = 0; k < group.lists[list].size(); ++k, at += sizeof(RandomEntry)) {
        Entry& entry = group.lists[list][k];
        entry.at = at;
        entry.offset = LittleEndian32(index, at);
        std::string what = "entry " + std::to_string(k + 1) + " of " + ListName(group, list);
        if (entry.offset > textFile->size)
          return DumpFault(indexFile, at, what + " points to offset " + std::to_string(entry.offset) + ", past the end of " +
                                              textsFile + " (" + std::to_string(textFile->size) + " bytes)");
        if (entry.offset < previous)
          return DumpFault(indexFile, at, what + " points before the entry ahead of it; a list's texts come in source order");
        previous = entry.offset;
        if (entry.offset == textFile->size) continue;  // an item without text at the end of its source
        // The line that holds the offset: the last that starts at or before it.
        auto line = std::upper_bound(lines.begin(), lines.end(), entry.offset,
                                     [](std::uint64_t offset, const TextLine& l) { return offset < l.start; });
        std::uint64_t within = line == lines.begin() ? 0 : entry.offset - (line - 1)->start;
        bool atLineEnd = line == lines.begin() || within >= (line - 1)->text.size();  // at its CR LF
        if (!atLineEnd) entry.text = (line - 1)->text.substr(static_cast<std::size_t>(within));
        if (atLineEnd || IsWhiteSpace(static_cast<unsigned char>(entry.text.front())))
          return DumpFault(indexFile, at, what + " points to offset " + std::to_string(entry.offset) + " of " + textsFile +
                                              ", at white space or a line end, where no item text begins");
      }
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Printing

// The source being written: its text, the groups it makes (templates
// included), and the first reason, if any, why it cannot be written.
struct Plan {
  std::string text;
  int groups = 0;
  std::vector<std::string> made;  // folded names of the index's groups made so far
  int helpers = 0;                // templates "~1:", "~2:", ... that carry texts
  bool needsEmptyTemplate = false;
  std::string fault;
  std::size_t faultAt = 0;

  void Fail(std::size_t at, const std::string& why) {
    if (!fault.empty()) return;
    fault = why;
    faultAt = at;
  }
  std::string NewHelper() {
    ++groups;
    return "~" + std::to_string(++helpers);
  }
};

bool IsMarker(char c) { return std::strchr(kRandomMarkers, c) != nullptr; }

bool CanBeHeading(const std::string& name) {
  return name[0] != ';' && !IsMarker(name[0]) && name.find('=') == std::string::npos;
}

// How a name list gives the name: on the assignment line itself, or alone on
// a line of a block (when it holds an opening brace). Empty when it cannot.
std::string NameListForm(const std::string& name, const std::string& templateName) {
  if (name.find_first_of(kRandomNameSeparators) != std::string::npos) return "";
  if (name.find('{') == std::string::npos) return templateName + " = " + name + "\n";
  if (name.find('}') != std::string::npos) return "";
  return templateName + " = {\n" + name + "\n}\n";
}

bool IsLong(const Entry& entry) { return entry.text.size() > kLongestText; }

std::string ItemLine(int list, std::string_view text) {
  std::string line(1, kRandomMarkers[list]);
  if (!text.empty() && text.size() < kLongestText) line += ' ';
  return line.append(text) + "\n";
}

// The items without text of a group: they point at the end of the text file.
std::string EndItems(const Group& group) {
  std::string lines;
  for (int list = 0; list < kRandomListCount; ++list)
    for (const Entry& entry : group.lists[list])
      if (entry.text.empty()) lines += ItemLine(list, "");
  return lines;
}

bool HasTexts(const Group& group) {
  for (const auto& list : group.lists)
    for (const Entry& entry : list)
      if (!entry.text.empty()) return true;
  return false;
}

bool PointsAtEnd(const Group& group) {
  for (const auto& list : group.lists)
    for (const Entry& entry : list)
      if (entry.text.empty()) return true;
  return false;
}

bool HasEntries(const Group& group) {
  for (const auto& list : group.lists)
    if (!list.empty()) return true;
  return false;
}

// The texts of a group's lists, to give each different set one template.
std::vector<std::vector<std::string_view>> TextsOf(const Group& group) {
  std::vector<std::vector<std::string_view>> texts(kRandomListCount);
  for (int list = 0; list < kRandomListCount; ++list)
    for (const Entry& entry : group.lists[list])
      if (!entry.text.empty()) texts[list].push_back(entry.text);
  return texts;
}

// The lines that write a text longer than an item line holds, as one
// physical line of 255-character pieces, each an item of its own: blanks, a
// marker and the next part of the text, which must not begin with white
// space. Empty when a run of white space is too long to fall inside a piece.
std::string PieceLines(std::string_view text) {
  constexpr std::size_t kPiece = kRandomLineBufferSize - 1;
  std::string lines;
  std::size_t at = 0;
  while (text.size() - at > kLongestText) {
    std::size_t part = std::min(kPiece - 1, text.size() - at - 1);  // the rest must not be empty
    while (part > 0 && IsWhiteSpace(static_cast<unsigned char>(text[at + part]))) --part;
    if (part == 0) return "";
    lines += std::string(kPiece - 1 - part, ' ') + kRandomMarkers[0];
    lines.append(text.substr(at, part));
    at += part;
  }
  lines += kRandomMarkers[0];
  return lines.append(text.substr(at)) + "\n";
}

// The line that makes group: a heading, or a name list behind templateName
// (the template without items when empty and no heading gives the name).
// Empty, with the fault noted, when no line makes it.
std::string MakingLine(Plan& plan, const Group& group, std::string templateName) {
  std::string name = SourceName(group);
  std::string folded = Folded(name);
  std::string line;
  if (templateName.empty() && CanBeHeading(name)) {
    line = name + "\n";
  } else {
    if (templateName.empty()) {
      templateName = kEmptyTemplate;
      plan.needsEmptyTemplate = true;
    }
    line = NameListForm(name, templateName);
    if (line.empty()) {
      plan.Fail(group.recordAt, CanBeHeading(name)
                                    ? "velquist-dump cannot write a source that makes the group " + ShownText(name) +
                                          " from a template: only a heading gives its name"
                                    : "no source line gives the group name " + ShownText(name));
      return "";
    }
    if (std::find(plan.made.begin(), plan.made.end(), folded) != plan.made.end()) {
      plan.Fail(group.recordAt, "velquist-dump cannot write a source that makes the group " + ShownText(name) +
                                    " from a template: a group of that name comes before it");
      return "";
    }
  }
  plan.made.push_back(folded);
  ++plan.groups;
  return line;
}

// What receives the texts: a group of the index, or a helper template.
struct Target {
  const Group* group = nullptr;
  std::string helper;  // when group is null
};

std::string MakingLine(Plan& plan, const Target& target, const std::string& templateName) {
  if (target.group != nullptr) return MakingLine(plan, *target.group, templateName);
  return (templateName.empty() ? "" : templateName + " = ") + target.helper + ":\n";
}

// One item of a group's own, with its list.
struct Item {
  int list;
  const Entry* entry;
};

// A run of items that one physical line of the source gives: the first has a
// text longer than an item line, and each further item's text begins inside
// it (the next 255-character piece of that line was an item of the same
// group). Open when the last text is longer than an item line too: it runs on
// into a text that something after the line writes.
struct Unit {
  std::vector<Item> items;
  bool open = false;
};

// The group's items with texts in the order of their offsets (a valid order
// for every list), cut into units.
std::vector<Unit> UnitsOf(const Group& group) {
  std::vector<Item> items;
  for (int list = 0; list < kRandomListCount; ++list)
    for (const Entry& entry : group.lists[list])
      if (!entry.text.empty()) items.push_back({list, &entry});
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.entry->offset < b.entry->offset; });
  std::vector<Unit> units;
  for (std::size_t i = 0; i < items.size();) {
    Unit unit;
    unit.items.push_back(items[i]);
    if (IsLong(*items[i].entry)) {
      std::uint32_t end = items[i].entry->offset + static_cast<std::uint32_t>(items[i].entry->text.size());
      while (i + 1 < items.size() && items[i + 1].entry->offset < end &&
             items[i + 1].entry->offset - unit.items.back().entry->offset < kRandomLineBufferSize - 1)
        unit.items.push_back(items[++i]);
      unit.open = IsLong(*unit.items.back().entry);
    }
    units.push_back(unit);
    ++i;
  }
  return units;
}

// The lines of a unit: one item line, or the pieces of one physical line,
// each but the last exactly 255 characters: blanks, the marker and the part
// of the text up to the next item's. An open unit ends in an item without
// text, which points at what is written next.
std::string UnitLines(const Unit& unit, bool lastText = false) {
  constexpr std::size_t kPiece = kRandomLineBufferSize - 1;
  if (unit.items.size() == 1 && !unit.open) return ItemLine(unit.items[0].list, unit.items[0].entry->text);
  std::string lines;
  for (std::size_t j = 0; j + 1 < unit.items.size(); ++j) {
    std::size_t part = unit.items[j + 1].entry->offset - unit.items[j].entry->offset;
    lines += std::string(kPiece - 1 - part, ' ') + kRandomMarkers[unit.items[j].list];
    lines.append(unit.items[j].entry->text.substr(0, part));
  }
  const Item& last = unit.items.back();
  if (lastText) {
    // A text of 254 characters that nothing follows: a piece of exactly 255
    // characters, whose line feed comes as a line of its own.
    return lines + kRandomMarkers[last.list] + std::string(last.entry->text) + "\n";
  }
  return lines + ItemLine(last.list, unit.open ? std::string_view() : last.entry->text);
}

// A template of its own (dropped from the index) that writes the text an open
// unit points at.
std::string OpenTextLines(Plan& plan, const Unit& unit, const Group& source) {
  std::string pieces = PieceLines(unit.items.back().entry->text);
  if (pieces.empty())
    plan.Fail(unit.items.back().entry->at, "velquist-dump cannot write a source for a text of " +
                                               ShownText(SourceName(source)) +
                                               ": a run of white space in it is longer than a line piece");
  return "\n; The text of the item above, longer than an item line.\n" + plan.NewHelper() + ":\n" + pieces;
}

// Makes target with the texts of source's lists, then tail. An open unit
// points at whatever is written next, and a template of its own then writes
// that text; the items behind it need a group that is current again, so each
// open unit but a last one ends a template whose copy goes on.
std::string WithTexts(Plan& plan, const Target& target, const Group& source, const std::string& tail) {
  std::vector<Unit> units = UnitsOf(source);
  std::vector<std::size_t> opens;
  for (std::size_t u = 0; u < units.size(); ++u)
    if (units[u].open) opens.push_back(u);
  // A group that ends in items without text writes the last texts of the
  // source: an open unit at its end whose text fits a piece of 255 characters
  // needs nothing behind it.
  bool lastTextFits = !tail.empty() && opens.size() == 1 && opens[0] + 1 == units.size() &&
                      units.back().items.back().entry->text.size() == kLongestText + 1;
  if (lastTextFits) {
    std::string text = MakingLine(plan, target, "");
    for (std::size_t u = 0; u < units.size(); ++u) text += UnitLines(units[u], u + 1 == units.size());
    return text + tail;
  }
  // Nothing open, or one open unit at the end: the group itself holds every
  // item (also a group that only a heading names).
  if (opens.empty() || (opens.size() == 1 && opens[0] + 1 == units.size() && tail.empty())) {
    std::string text = MakingLine(plan, target, "");
    for (const Unit& unit : units) text += UnitLines(unit);
    if (!opens.empty()) text += OpenTextLines(plan, units.back(), source);
    return text + tail;
  }
  std::string text, previous;
  std::size_t from = 0;
  for (std::size_t open : opens) {
    std::string helper = plan.NewHelper();
    text += "\n" + (previous.empty() ? "" : previous + " = ") + helper + ":\n";
    for (std::size_t u = from; u <= open; ++u) text += UnitLines(units[u]);
    text += OpenTextLines(plan, units[open], source) + "\n";
    previous = helper;
    from = open + 1;
  }
  text += "; The group, with the texts gathered so far.\n" + MakingLine(plan, target, previous);
  for (std::size_t u = from; u < units.size(); ++u) text += UnitLines(units[u]);
  return text + tail;
}

// The groups that must come after every text: those pointing at the end of
// the text file, and empty groups behind one of the same name.
std::vector<bool> LateGroups(const std::vector<Group>& groups, Plan& plan) {
  std::vector<bool> late(groups.size(), false);
  std::map<std::string, bool> pointedAtEnd, seenLate;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::string folded = Folded(groups[i].name);
    late[i] = PointsAtEnd(groups[i]) || (!HasEntries(groups[i]) && pointedAtEnd[folded]);
    if (PointsAtEnd(groups[i])) pointedAtEnd[folded] = true;
    if (!late[i] && seenLate[folded])
      plan.Fail(groups[i].recordAt,
                "velquist-dump cannot write a source for this order of the groups named " + ShownText(SourceName(groups[i])));
    if (late[i]) seenLate[folded] = true;
  }
  return late;
}

// Among the groups that end in items without text, the one that writes its
// own texts after all others: it must be the first of its name among them
// (groups of one name keep their order), and it had better be one that no
// template can make, by its name or because a group of that name comes before.
std::size_t DirectWriter(const std::vector<Group>& groups, const std::vector<bool>& late, const Plan& plan) {
  std::size_t chosen = groups.size();
  std::vector<std::string> lateNames;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!late[i]) continue;
    std::string folded = Folded(SourceName(groups[i]));
    bool firstOfName = std::find(lateNames.begin(), lateNames.end(), folded) == lateNames.end();
    lateNames.push_back(folded);
    if (!firstOfName || !HasTexts(groups[i])) continue;
    bool needsIt = NameListForm(SourceName(groups[i]), kEmptyTemplate).empty() ||
                   std::find(plan.made.begin(), plan.made.end(), folded) != plan.made.end();
    if (needsIt) return i;
    if (chosen == groups.size()) chosen = i;
  }
  return chosen;
}

// The source: the groups in index order, each with its own texts; then, for
// the groups whose entries point at the end of the text file, templates
// holding their texts and the groups themselves, each followed by its items
// without text, once every text has been written. One of them can write its
// texts itself, first.
Plan MakePlan(const std::vector<Group>& groups) {
  Plan plan;
  std::vector<bool> late = LateGroups(groups, plan);
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (!late[i]) plan.text += "\n" + WithTexts(plan, Target{&groups[i], ""}, groups[i], "");

  std::size_t direct = DirectWriter(groups, late, plan);
  std::vector<std::vector<std::vector<std::string_view>>> helperTexts;
  std::vector<std::string> helperNames, helperOf(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!late[i] || i == direct || !HasTexts(groups[i])) continue;
    auto texts = TextsOf(groups[i]);
    auto same = std::find(helperTexts.begin(), helperTexts.end(), texts);
    if (same != helperTexts.end()) {
      helperOf[i] = helperNames[static_cast<std::size_t>(same - helperTexts.begin())];
      continue;
    }
    if (helperTexts.empty()) plan.text += "\n; Templates holding the texts of groups that end in items without text.\n";
    helperOf[i] = plan.NewHelper();
    plan.text += "\n" + WithTexts(plan, Target{nullptr, helperOf[i]}, groups[i], "");
    helperTexts.push_back(texts);
    helperNames.push_back(helperOf[i]);
  }
  if (direct < groups.size())
    plan.text += "\n" + WithTexts(plan, Target{&groups[direct], ""}, groups[direct], EndItems(groups[direct]));
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!late[i] || i == direct) continue;
    std::string line = MakingLine(plan, groups[i], helperOf[i]);
    plan.text += "\n" + line + EndItems(groups[i]);
  }
  if (plan.needsEmptyTemplate) {
    plan.text = "\n; A template without items, for the group names that only a name list gives.\n~:\n" + plan.text;
    ++plan.groups;
  }
  return plan;
}

}  // namespace

namespace {

DumpResult DumpWithTexts(std::string_view index, const std::string& indexName, const TextFile* textFile,
                         const std::string& textsName) {
  std::vector<Group> groups;
  if (auto fault = ReadRecords(index, indexName, groups)) return *fault;
  if (auto fault = ReadEntries(index, indexName, textFile, textsName, groups)) return *fault;
  Plan plan = MakePlan(groups);
  if (!plan.fault.empty()) return DumpFault(indexName, plan.faultAt, plan.fault);
  if (plan.groups > kMaxRandomGroups)
    return DumpFault(indexName, 0, "velquist-dump cannot write a source for this index: it would make " +
                                       std::to_string(plan.groups) + " groups, more than the " +
                                       std::to_string(kMaxRandomGroups) + " a source may make");
  std::string source = "; Random groups reconstructed by velquist-dump from " + CommentName(indexName) + " and " +
                       CommentName(textsName) + ",\n";
  source += "; the source " + SourceNameOf(indexName, ".RAN") + " that gives the same groups of the same texts.\n";
  source += "; Every group lists its own texts (the compiler has expanded the templates).\n";
  return DumpSuccess(source + plan.text);
}

}  // namespace

DumpResult DumpRandomIndex(std::string_view index, const std::string& indexName, const std::string_view* texts,
                           const std::string& textsName) {
  // The text file is looked at only when entries need it, as a reading from disk does.
  if (texts == nullptr || RandomTextOffsets(index).empty()) return DumpWithTexts(index, indexName, nullptr, textsName);
  TextFile textFile;
  if (auto fault = WholeTextFile(*texts, textsName, textFile)) return *fault;
  return DumpWithTexts(index, indexName, &textFile, textsName);
}

DumpResult DumpRandomIndex(std::string_view index, const std::string& indexName, const RandomTextPieces& pieces,
                           const std::string& textsName) {
  TextFile textFile;
  if (auto fault = PiecesOfTextFile(pieces, textsName, textFile)) return *fault;
  return DumpWithTexts(index, indexName, &textFile, textsName);
}

std::vector<std::uint32_t> RandomTextOffsets(std::string_view index) {
  std::vector<Group> groups;
  std::vector<std::uint32_t> offsets;
  if (ReadRecords(index, "", groups)) return offsets;  // a fault of the index itself: no text is needed to tell it
  const std::size_t entriesAt = RandomEntriesOffset(groups.size());
  std::size_t entries = (index.size() - entriesAt) / sizeof(RandomEntry);
  offsets.reserve(entries);
  for (std::size_t k = 0; k < entries; ++k) offsets.push_back(LittleEndian32(index, entriesAt + sizeof(RandomEntry) * k));
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  return offsets;
}
