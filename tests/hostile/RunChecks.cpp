// Helpers of the hostile-input and fault tests: console shape, good sources
// of every kind, bulky and garbled texts.
#include "RunChecks.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// The order counts: ParseConsole accepts these headings only in this sequence, though some may be
// absent.
const char* const kHeadings[] = {
    "Processing Charset Tables.",      "Processing Escape Character Tables.", "Processing Language Definitions.",
    "Processing Keyboard Definitions.", "Processing Random System.",           "Processing Help File.",
};

// The complaints about faulty lines that the compilers give; none of them
// makes the run fail.
const char* const kLineComplaints[] = {
    "Unknown language in line ",  "Missing text in line ",          "Invalid key in line ",
    "Invalid command in line ",   "Too many key bindings in line ", "Too many macros in line ",
    "Too many groups in line ", "Too many items in one list in line ",
    "Template name over 19 characters in line ", "Name cut to ", "Record line without a pair in line ",
};

}  // namespace

// Splits a run's output into headings and complaints. An empty fault means the shape was right;
// otherwise it names the first fault, and the lists hold only what came before it.
RunConsole ParseConsole(const std::string& output) {
  RunConsole console;
  const std::string banner = "\nVelquist 2.31 - Marlix Files Compiler.\n" + std::string(79, '\xC4') + "\n";
  const std::string finished = "\n\nFinished!\n";
  if (output.compare(0, banner.size(), banner) != 0) {
    console.fault = "no banner";
    return console;
  }
  // The size is tested first so that the subtraction cannot wrap and the two texts cannot share a
  // newline: a banner followed by "\nFinished!\n" would otherwise pass by borrowing the banner's
  // last one.
  if (output.size() < banner.size() + finished.size() ||
      output.compare(output.size() - finished.size(), finished.size(), finished) != 0) {
    console.fault = "does not end with Finished!";
    return console;
  }
  // May be empty, in which case the loop is skipped and a run without headings counts as well
  // formed.
  std::string middle = output.substr(banner.size(), output.size() - banner.size() - finished.size());
  std::size_t nextHeading = 0;
  std::size_t at = 0;
  while (at < middle.size()) {
    // Lines here begin with their newline instead of ending with it, so at must stand on one at
    // the start of each round.
    if (middle[at] != '\n') {
      console.fault = "text not on a line of its own: " + middle.substr(at, 80);
      return console;
    }
    std::size_t end = middle.find('\n', at + 1);
    if (end == std::string::npos) end = middle.size();
    std::string line = middle.substr(at + 1, end - at - 1);
    // The newline that ends this line is the one that starts the next, so it is not skipped.
    at = end;
    if (line.compare(0, 2, "  ") == 0) {
      console.complaints.push_back(line.substr(2));
      continue;
    }
    // Searching onward from the last heading found lets headings be left out, but a repeated or
    // early one runs off the end and becomes a fault. So does an empty line.
    std::size_t heading = nextHeading;
    while (heading < std::size(kHeadings) && line != kHeadings[heading]) ++heading;
    if (heading == std::size(kHeadings)) {
      console.fault = "unexpected line: " + line.substr(0, 80);
      return console;
    }
    console.headings.push_back(line);
    nextHeading = heading + 1;
  }
  return console;
}

// rfind from position 0 can match only at the start, so a prefix quoted further inside a complaint
// does not count.
bool IsLineComplaint(const std::string& complaint) {
  return std::any_of(std::begin(kLineComplaints), std::end(kLineComplaints),
                     [&](const char* prefix) { return complaint.rfind(prefix, 0) == 0; });
}

// Plain text search anywhere in the complaint; unlike the patterns of the hostile cases, "*" has
// no special meaning.
int CountComplaints(const RunConsole& console, const std::string& text) {
  return static_cast<int>(std::count_if(console.complaints.begin(), console.complaints.end(),
                                        [&](const std::string& complaint) { return complaint.find(text) != std::string::npos; }));
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps Windows from turning LF into CR LF, which would change the line ends the
  // sources are meant to have.
  std::ofstream out(HostFsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(HostFsPath(path), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The directory must exist already. The base name EXAMPLE must agree with EveryCompiledFile, which
// lists what these sources compile to.
void WriteEverySource(const std::string& directory) {
  WriteFile(directory + "/EXAMPLE.CHS", "0\n0\n2\nLatin\nPC\n\\d228 a\nb c\nEND\n");
  WriteFile(directory + "/EXAMPLE.ESC", "German\nae \\d228\noe \\d246\n");
  WriteFile(directory + "/MARLIX.LNG", "ST_ImportFile Read a file\nWT_ImportPick \" Read \"\n");
  WriteFile(directory + "/MARLIX.KEY", "F1 Help\n@X ReadAskExit\nF2 Macro \"Hi\" Enter\n");
  WriteFile(directory + "/EXAMPLE.RAN", "Greeting\n- Hello\n- Hi there\nBye:\n* Bye\nBye = Alpha, Beta\n");
  WriteFile(directory + "/MARLIX.HLP", "*B 1,Intro\r\nHello\r\n*E\r\n*B 2,More\r\nText\r\n*E\r\n");
}

const std::vector<std::string>& EveryCompiledFile() {
  static const std::vector<std::string> names = {"EXAMPLE.CHX", "EXAMPLE.ESX", "MARLIX.LNX", "MARLIX.KBD",
                                                 "EXAMPLE.RLN", "EXAMPLE.RDX", "MARLIX.HLX"};
  return names;
}

std::string Repeat(const std::string& text, std::size_t count) {
  std::string repeated;
  repeated.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// The generator's sequence is fixed by the C++ standard but the distribution's is not, so a seed
// repeats its bytes with one standard library and may give others with another.
std::string Garbage(unsigned seed, std::size_t size) {
  std::mt19937 generator(seed);
  // Draws int and casts afterwards, because the standard does not allow this distribution over
  // character types.
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(generator));
  return bytes;
}
