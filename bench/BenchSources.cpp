// Writing the benchmark sources: streamed to disk, so that a source of a
// gigabyte never sits in memory.
#include "BenchSources.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "language/LanguageCatalogue.h"

namespace {

// A stream with a large buffer that aborts the benchmark when it cannot write.
struct SourceFile {
  explicit SourceFile(const std::string& path) : file(std::fopen(path.c_str(), "wb")), name(path) {
    if (file == nullptr) Fail();
    // setvbuf has to come before any other operation on the stream; given a null pointer, the
    // library allocates the buffer itself.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
  }
  // fclose writes out the rest of the buffer, so a full disk may show only here; that is why its
  // result is checked.
  ~SourceFile() {
    if (std::fclose(file) != 0) Fail();
  }
  void Put(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) Fail();
    // Counts bytes handed to the stream, buffered ones included, so WriteHelpSource can use it as
    // its running size.
    written += text.size();
  }
  [[noreturn]] void Fail() const {
    std::fprintf(stderr, "velquist_bench: cannot write %s\n", name.c_str());
    std::exit(1);
  }
  std::FILE* file;
  std::string name;
  std::uint64_t written = 0;
};

}  // namespace

std::uint64_t WriteHelpSource(const std::string& path, std::uint64_t bytes) {
  SourceFile out(path);
  std::uint64_t blocks = 0;
  // The size is tested between blocks only, so the last block is whole and the file may run past
  // bytes. Block 0 takes 1,151 bytes, so a request for 1 byte writes all of them; 0 writes none.
  while (out.written < bytes) {
    out.Put("*B " + std::to_string(blocks) + ",Help screen number " + std::to_string(blocks) + "\r\n");
    for (int line = 0; line < 20; ++line) out.Put("Some help text of a typical length, as users write it.\r\n");
    out.Put("*E\r\n");
    ++blocks;
  }
  return blocks;
}

void WriteRandomSource(const std::string& path, std::uint64_t bytes) {
  constexpr int kGroups = 500;
  constexpr char kMarkers[] = "-*#$=+";
  const std::string item = " A random line of text, number ";
  // The item text has 31 characters, and the 8 more cover marker, line feed and up to six digits.
  // For 1 MB: 1048576 / 500 = 2097, / 39 = 53, + 1 = 54 items a group. The 1 added keeps a group
  // from being empty when bytes is small.
  std::uint64_t perGroup = bytes / kGroups / (item.size() + 8) + 1;
  SourceFile out(path);
  for (int group = 0; group < kGroups; ++group) {
    out.Put("Group" + std::to_string(group) + "\n");
    // The 6 leaves out the terminator of kMarkers. item must stay a std::string: with a plain char
    // array the first + would be pointer arithmetic.
    for (std::uint64_t i = 0; i < perGroup; ++i) out.Put(kMarkers[i % 6] + item + std::to_string(i) + "\n");
  }
}

void WriteLanguageSource(const std::string& path, std::uint64_t lines) {
  SourceFile out(path);
  out.Put("; Every name defined again and again, the last text winning.\n");
  for (std::uint64_t line = 0; line < lines; ++line) {
    // The index wraps round, so the table must not be empty. The line number in the text makes
    // each redefinition of a name differ from the one before.
    const char* name = LanguageNameTable[line % LanguageNameTable.size()].name;
    out.Put(std::string(name) + "  \"Text " + std::to_string(line) + " of this name\"\n");
  }
}

void WriteManySources(const std::string& directory, const std::string& example, const std::string& extension,
                      int count) {
  // Read once, before the loop, so the example costs one read however many copies are made.
  std::string bytes = ReadWhole(example);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/S%05d", i);
    WriteWhole(directory + name + extension, bytes);
  }
}

void WriteOtherFiles(const std::string& directory, int count) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/OTHER%06d.TXT", i);
    WriteWhole(directory + name, "");
  }
}

std::vector<std::string> WriteTypicalHome(const std::string& directory, const std::string& examples) {
  std::vector<std::string> sources;
  // Keeps the files and the returned list in step: what is written through it is also listed.
  auto add = [&](const std::string& name, const std::string& bytes) {
    WriteWhole(directory + "/" + name, bytes);
    sources.push_back(directory + "/" + name);
  };
  std::string language;
  for (const LanguageName& entry : LanguageNameTable) language += std::string(entry.name) + "  \"A text of this name\"\n";
  add("MARLIX.LNG", language);
  add("MARLIX.KEY", ReadWhole(examples + "/MARLIX.KEY"));
  std::string random = ReadWhole(examples + "/MARLIX.RAN");
  for (const char* name : {"MARLIX.RAN", "NETMAIL.RAN", "ECHO.RAN"}) add(name, random);
  WriteHelpSource(directory + "/MARLIX.HLP", 200 * 1024);
  // WriteHelpSource writes the file itself, bypassing add, so its path has to be listed by hand.
  sources.push_back(directory + "/MARLIX.HLP");
  std::string charset = ReadWhole(examples + "/LATIN1.CHS");
  for (const char* name : {"LATIN1.CHS", "LATIN2.CHS", "KOI8.CHS", "ASCII.CHS"}) add(name, charset);
  std::string escape = ReadWhole(examples + "/GERMAN.ESC");
  for (const char* name : {"GERMAN.ESC", "FRENCH.ESC"}) add(name, escape);
  return sources;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "velquist_bench: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::ostringstream bytes;
  // For an empty file this inserts nothing and sets the fail bit of bytes, but str() still gives
  // the empty string wanted.
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  // The destructor closes the file on return, so a program started afterwards finds the whole
  // content.
  SourceFile out(path);
  out.Put(bytes);
}
