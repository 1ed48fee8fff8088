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
  if (end == nullptr) return DumpFault(file, at + kRandomNameLength, "the group name has no terminating NUL byte in its field");
  group.name.assign(record.name, static_cast<std::size_t>(static_cast<const char*>(end) - record.name));
  group.recordAt = at;
  for (std::size_t i = group.name.size(); i < sizeof record.name; ++i) {
    if (record.name[i] != '\0')
      return DumpFault(file, at + i, "the name " + ShownText(group.name) + " has bytes after its terminator; the compiler zeros them");
  }
  if (group.name.empty()) return DumpFault(file, at, "a group without a name");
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
  if (index.size() < 2) return DumpFault(file, index.size(), "the file ends before the number of groups");
  std::size_t count = LittleEndian16(index, 0);
  if (count > kMaxRandomGroups)
    return DumpFault(file, 0, "not a random index: it counts " + std::to_string(count) + " groups; at most 512 fit");
  std::size_t recordsEnd = 2 + kRecordSize * count;
  if (index.size() < recordsEnd)
    return DumpFault(file, index.size(), "the file ends inside the " + std::to_string(count) + " group records");
  groups.resize(count);
  std::uint32_t offset = static_cast<std::uint32_t>(recordsEnd);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t entries = 0;
    if (auto fault = ReadRecord(index, file, 2 + kRecordSize * i, offset, groups[i], entries)) return fault;
    if (i > 0 && CompareRandomNames(groups[i - 1].name.c_str(), groups[i].name.c_str()) > 0)
      return DumpFault(file, groups[i].recordAt, "the group " + ShownText(SourceName(groups[i])) +
                                                     " sorts before the group ahead of it; the index is in name order");
    offset += 4 * entries;
  }
  if (index.size() < offset)
    return DumpFault(file, index.size(), "the file ends inside the entries; the counts give " + std::to_string(offset) + " bytes");
  if (index.size() > offset)
    return DumpFault(file, offset, std::to_string(index.size() - offset) + " bytes after the last entry; the counts give " +
                                       std::to_string(offset) + " bytes");
  return std::nullopt;
}

// The random text file holds item texts ended by CR LF (a text file written
// from DOS text): no NUL, no Ctrl-Z, no CR or LF but in that pair. Collects
// where each line ends.
std::optional<DumpResult> CheckTextFile(std::string_view texts, const std::string& file, std::vector<std::uint32_t>& lineEnds) {
  if (texts.size() > 0xFFFFFFFFu) return DumpFault(file, 0xFFFFFFFFu, "a random text file past 4 GB, beyond the entries' reach");
  for (std::size_t at = 0; at < texts.size(); ++at) {
    char c = texts[at];
    if (c == '\r') {
      if (at + 1 == texts.size() || texts[at + 1] != '\n')
        return DumpFault(file, at, "a carriage return without its line feed; every line of a random text file ends in CR LF");
      lineEnds.push_back(static_cast<std::uint32_t>(at));
      ++at;
    } else if (c == '\n') {
      return DumpFault(file, at, "a line feed without a carriage return; every line of a random text file ends in CR LF");
    } else if (c == '\0' || c == '\x1A') {
      return DumpFault(file, at, std::string("a ") + (c == '\0' ? "NUL byte" : "Ctrl-Z") + ", which no item text holds");
    }
  }
  return std::nullopt;
}

std::string ListName(const Group& group, int list) {
  return "list '" + std::string(1, kRandomMarkers[list]) + "' of " + ShownText(SourceName(group));
}

std::optional<DumpResult> ReadEntries(std::string_view index, const std::string& indexFile, const std::string_view* texts,
                                      const std::string& textsFile, std::vector<Group>& groups) {
  std::vector<std::uint32_t> lineEnds;
  bool anyEntries = false;
  for (Group& group : groups) {
    for (int list = 0; list < kRandomListCount; ++list) {
      group.lists[list].resize(group.counts[list]);  // the index's size holds them: checked before
      anyEntries = anyEntries || group.counts[list] != 0;
    }
  }
  if (!anyEntries) return std::nullopt;
  if (texts == nullptr) return DumpFault(indexFile, 0, "its random text file " + textsFile + " is missing");
  if (auto fault = CheckTextFile(*texts, textsFile, lineEnds)) return fault;
  std::size_t at = 2 + kRecordSize * groups.size();
  for (Group& group : groups) {
    for (int list = 0; list < kRandomListCount; ++list) {
      std::uint32_t previous = 0;
      for (std::size_t k = 0; k < group.lists[list].size(); ++k, at += 4) {
        Entry& entry = group.lists[list][k];
        entry.at = at;
        entry.offset = LittleEndian32(index, at);
        std::string what = "entry " + std::to_string(k + 1) + " of " + ListName(group, list);
        if (entry.offset > texts->size())
          return DumpFault(indexFile, at, what + " points to offset " + std::to_string(entry.offset) + ", past the end of " +
                                              textsFile + " (" + std::to_string(texts->size()) + " bytes)");
        if (entry.offset < previous)
          return DumpFault(indexFile, at, what + " points before the entry ahead of it; a list's texts come in source order");
        previous = entry.offset;
        if (entry.offset == texts->size()) continue;  // an item without text at the end of its source
        auto c = static_cast<unsigned char>((*texts)[entry.offset]);
        if (IsWhiteSpace(c))
          return DumpFault(indexFile, at, what + " points to offset " + std::to_string(entry.offset) + " of " + textsFile +
                                              ", at white space or a line end, where no item text begins");
        auto end = std::lower_bound(lineEnds.begin(), lineEnds.end(), entry.offset);
        std::size_t stop = end == lineEnds.end() ? texts->size() : *end;
        entry.text = texts->substr(entry.offset, stop - entry.offset);
      }
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Printing

struct Plan {
  std::string text;
  int groups = 0;                         // groups the source makes, templates included
  std::vector<std::string> made;          // folded names of the groups made so far
  bool needsEmptyTemplate = false;
  int pieceTemplates = 0;                 // templates that write long texts
  std::string fault;                      // why no source is printed
  std::size_t faultAt = 0;
};


bool IsMarker(char c) { return std::strchr(kRandomMarkers, c) != nullptr; }

bool CanBeHeading(const std::string& name) {
  return name[0] != ';' && !IsMarker(name[0]) && name.find('=') == std::string::npos;
}

// How a name list gives the name: on the assignment line itself, or alone on
// a line of a block (when it holds an opening brace). Empty when it cannot.
std::string NameListForm(const std::string& name, const char* templateName) {
  if (name.find_first_of(kRandomNameSeparators) != std::string::npos) return "";
  if (name.find('{') == std::string::npos) return std::string(templateName) + " = " + name + "\n";
  if (name.find('}') != std::string::npos) return "";
  return std::string(templateName) + " = {\n" + name + "\n}\n";
}

bool IsLong(const Entry& entry) { return entry.text.size() > kLongestText; }

std::string ItemLines(const std::vector<Entry>& entries, int list, bool withTexts) {
  std::string lines;
  for (const Entry& entry : entries) {
    if (entry.text.empty() == withTexts || IsLong(entry)) continue;
    lines += kRandomMarkers[list];
    if (!entry.text.empty()) {
      if (entry.text.size() < kLongestText) lines += ' ';
      lines.append(entry.text);
    }
    lines += '\n';
  }
  return lines;
}

// The items of a group: those with texts, or those at the end of the text file.
std::string Items(const Group& group, bool withTexts) {
  std::string lines;
  for (int list = 0; list < kRandomListCount; ++list) lines += ItemLines(group.lists[list], list, withTexts);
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

// The lines that write text, longer than an item line holds, as one physical
// line of 255-character pieces, each an item of its own: blanks, a marker and
// the next part of the text, which must not begin with white space. Empty
// when a run of white space is too long to fall inside a piece.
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

// The items of a group that holds texts, in the plain part of the source. A
// text longer than an item line (from a long line of the group's source that
// ran on into the next text) is given by an item without text as the group's
// last, pointing at whatever is written next, and a template of its own (not
// in the index) then writes it in pieces.
std::string ItemsWithTexts(const Group& group, Plan& plan) {
  std::string items = Items(group, true), tail;
  int longTexts = 0;
  for (int list = 0; list < kRandomListCount; ++list) {
    const std::vector<Entry>& entries = group.lists[list];
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (!IsLong(entries[k])) continue;
      std::string pieces = PieceLines(entries[k].text);
      if (++longTexts > 1 || k + 1 != entries.size() || pieces.empty()) {
        if (plan.fault.empty()) {
          plan.fault = "velquist-dump cannot write a source for the text of " + std::to_string(entries[k].text.size()) +
                       " bytes of entry " + std::to_string(k + 1) + " of " + ListName(group, list) +
                       ": it gives a text longer than an item line only as the last entry of a group";
          plan.faultAt = entries[k].at;
        }
        return items;
      }
      ++plan.pieceTemplates;
      tail = std::string(1, kRandomMarkers[list]) + "\n\n; The text of the item above, longer than an item line.\n~p" +
             std::to_string(plan.pieceTemplates) + ":\n" + pieces;
      ++plan.groups;
    }
  }
  return items + tail;
}

// The texts of a group's lists, to give each different set its own template.
std::vector<std::vector<std::string_view>> TextsOf(const Group& group) {
  std::vector<std::vector<std::string_view>> texts(kRandomListCount);
  for (int list = 0; list < kRandomListCount; ++list)
    for (const Entry& entry : group.lists[list])
      if (!entry.text.empty()) texts[list].push_back(entry.text);
  return texts;
}

// Builds the source: the plain groups in index order; then, for the groups
// whose entries point at the end of the text file, templates holding their
// texts, and the groups themselves, each followed by its items without text,
// after every text has been written.

// Makes group with no entries of its own beyond those of templateName (null:
// the empty template or a heading), then its items.
void MakeGroup(Plan& plan, const Group& group, const char* templateName, const std::string& items) {
  std::string name = SourceName(group);
  std::string folded = Folded(name);
  std::string creation;
  if (templateName == nullptr && CanBeHeading(name)) {
    creation = name + "\n";
  } else {
    if (templateName == nullptr) {
      templateName = kEmptyTemplate;
      plan.needsEmptyTemplate = true;
    }
    creation = NameListForm(name, templateName);
    bool taken = std::find(plan.made.begin(), plan.made.end(), folded) != plan.made.end();
    if (creation.empty() || taken) {
      if (plan.fault.empty()) {
        plan.fault = creation.empty() ? "no source line gives the group name " + ShownText(name)
                                      : "velquist-dump cannot write a source that makes the group " + ShownText(name) +
                                            " from a template: a group of that name comes before it";
        plan.faultAt = group.recordAt;
      }
      return;
    }
  }
  plan.made.push_back(folded);
  ++plan.groups;
  plan.text += "\n" + creation + items;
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
    if (!late[i] && seenLate[folded] && plan.fault.empty()) {
      plan.fault = "velquist-dump cannot write a source for this order of the groups named " + ShownText(SourceName(groups[i]));
      plan.faultAt = groups[i].recordAt;
    }
    if (late[i]) seenLate[folded] = true;
  }
  return late;
}

Plan MakePlan(const std::vector<Group>& groups) {
  Plan plan;
  std::vector<bool> late = LateGroups(groups, plan);
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (!late[i]) MakeGroup(plan, groups[i], nullptr, ItemsWithTexts(groups[i], plan));

  // The first late group may write its texts itself; later ones take theirs
  // from templates made before any of them.
  std::size_t firstLate = std::find(late.begin(), late.end(), true) - late.begin();
  std::vector<std::vector<std::vector<std::string_view>>> templateTexts;
  std::vector<std::string> templateOf(groups.size());
  std::string templates;
  for (std::size_t i = firstLate + 1; i < groups.size(); ++i) {
    if (!late[i] || !HasTexts(groups[i])) continue;
    auto texts = TextsOf(groups[i]);
    std::size_t number = std::find(templateTexts.begin(), templateTexts.end(), texts) - templateTexts.begin();
    if (number == templateTexts.size()) {
      templateTexts.push_back(texts);
      templates += "\n~" + std::to_string(number + 1) + ":\n" + Items(groups[i], true);
      ++plan.groups;
    }
    templateOf[i] = "~" + std::to_string(number + 1);
  }
  if (!templates.empty())
    plan.text += "\n; Templates holding the texts of groups that end in items without text.\n" + templates;
  for (std::size_t i = firstLate; i < groups.size(); ++i) {
    if (!late[i]) continue;
    for (int list = 0; list < kRandomListCount; ++list) {
      for (const Entry& entry : groups[i].lists[list]) {
        if (IsLong(entry) && plan.fault.empty()) {
          plan.fault = "velquist-dump cannot write a source for the text of " + std::to_string(entry.text.size()) +
                       " bytes in " + ListName(groups[i], list) + ", a group that also ends in items without text";
          plan.faultAt = entry.at;
        }
      }
    }
    bool direct = i == firstLate || templateOf[i].empty();
    std::string items = (i == firstLate ? Items(groups[i], true) : "") + Items(groups[i], false);
    MakeGroup(plan, groups[i], direct ? nullptr : templateOf[i].c_str(), items);
  }
  if (plan.needsEmptyTemplate) {
    plan.text = "\n; A template without items, for the group names that only a name list gives.\n~:\n" + plan.text;
    ++plan.groups;
  }
  return plan;
}

}  // namespace

DumpResult DumpRandomIndex(std::string_view index, const std::string& indexName, const std::string_view* texts,
                           const std::string& textsName) {
  std::vector<Group> groups;
  if (auto fault = ReadRecords(index, indexName, groups)) return *fault;
  if (auto fault = ReadEntries(index, indexName, texts, textsName, groups)) return *fault;
  Plan plan = MakePlan(groups);
  if (!plan.fault.empty()) return DumpFault(indexName, plan.faultAt, plan.fault);
  if (plan.groups > kMaxRandomGroups)
    return DumpFault(indexName, 0, "velquist-dump would need " + std::to_string(plan.groups) +
                                       " groups for a source of this index, more than the 512 a source may make");
  std::string source = "; Random groups reconstructed by velquist-dump from " + CommentName(indexName) + " and " +
                       CommentName(textsName) + ",\n";
  source += "; the source " + SourceNameOf(indexName, ".RAN") + " that gives the same groups of the same texts.\n";
  source += "; Every group lists its own texts (the compiler has expanded the templates).\n";
  return DumpSuccess(source + plan.text);
}
