// Hostile inputs, run end to end through the built program: sources with NUL
// bytes, megabyte lines, 100,000 lines, binary garbage, directories, links
// and devices in a source's place, names beyond every field, limits of the
// random system, extreme values of MARLIX. Every run must show its normal
// console (banner, headings, complaints, "Finished!"), exit as documented
// and leave only well-formed compiled files and no temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FormatChecks.h"
#include "RunChecks.h"
#include "TestHome.h"

namespace {

namespace fs = std::filesystem;

// Where the sources go, and which directory MARLIX names: the home itself
// unless the case changes it.
struct CaseHome {
  // Held by reference, so the TempHome must outlive this struct; the test declares it just before,
  // in the same loop pass.
  const TempHome& home;
  std::string directory;  // host path of the directory to check afterwards
  // Separate from directory: a case may point options.marlix at a place that does not exist while
  // the checks still look in directory.
  ProgramOptions options;
  // Writes below directory as it stands at the moment of the call, so a case that moves directory
  // must do so before it writes its sources.
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(directory + "/" + name, bytes); }
};

// One row of the table that EveryCaseEndsNormallyWithWellFormedFiles runs: how to fill the home,
// then what the run must say, return and leave behind.
struct HostileCase {
  const char* name;
  // Runs after directory and options.marlix are set to the fresh home and before the program
  // starts, so whatever it changes through the reference is what the run gets.
  std::function<void(CaseHome&)> prepare;
  // Each must match some complaint (the parts between "*" appear in order);
  // every other complaint must be one about a faulty line.
  std::vector<std::string> complaints;
  // Complaints about faulty lines go with 0; the rows that expect 1 have a source or output that
  // cannot be opened, or an unusable home directory.
  int exitCode;
  std::vector<std::string> outputs;     // compiled files that must be there afterwards
  // Null means the case runs on every host; otherwise the text is printed as the reason when a
  // Windows host passes over it.
  const char* posixOnly = nullptr;      // what the case needs that only POSIX has
};

// A file name in the home directory as a complaint names it: after the host's
// separator.
std::string InHome(const std::string& name) { return (kWindowsHost ? "\\" : "/") + name; }

// True when the parts of pattern between "*" appear in text in their order.
bool Matches(const std::string& text, const std::string& pattern) {
  std::size_t at = 0, from = 0;
  while (true) {
    std::size_t star = pattern.find('*', from);
    std::string part = pattern.substr(from, star == std::string::npos ? std::string::npos : star - from);
    // Taking the earliest place for each part is enough, since it leaves the most text for the
    // parts that follow.
    at = text.find(part, at);
    if (at == std::string::npos) return false;
    // Stepping over the part keeps two parts from matching the same characters.
    at += part.size();
    if (star == std::string::npos) return true;
    from = star + 1;
  }
}

// Counts complaints, not occurrences: one complaint that holds the pattern twice counts once.
int CountMatches(const RunConsole& console, const std::string& pattern) {
  return static_cast<int>(std::count_if(console.complaints.begin(), console.complaints.end(),
                                        [&](const std::string& complaint) { return Matches(complaint, pattern); }));
}

// One source of each kind, each made from the kind's own text.
void WriteSixSources(const CaseHome& setup, const std::string& base, const std::function<std::string(int kind)>& text) {
  // The position in this array is the kind number passed to text, so the switches in the cases
  // depend on this order: 0 charset, 1 escape, 2 language, 3 keyboard, 4 random, 5 help. The
  // MARLIX names are fixed, and base names only the other three.
  const std::string names[6] = {base + ".CHS", base + ".ESC", "MARLIX.LNG", "MARLIX.KEY", base + ".RAN", "MARLIX.HLP"};
  for (int kind = 0; kind < 6; ++kind) setup.Write(names[kind], text(kind));
}

// Seven names for six sources, because the .RAN source gives both a .RLN and a .RDX.
std::vector<std::string> Outputs(const std::string& base) {
  return {base + ".CHX", base + ".ESX", "MARLIX.LNX", "MARLIX.KBD", base + ".RLN", base + ".RDX", "MARLIX.HLX"};
}

// Makes nested directories whose path is exactly length characters, each new name at most 200 long
// to stay below the usual limit of 255. Root must be shorter than length, or the subtraction below
// wraps around. With a root of 30 and a length of 4000, 19 rounds of 201 give 3849, and the last
// name takes "/" and 150 letters.
std::string LongPathUnder(const std::string& root, std::size_t length) {
  std::string path = root;
  while (path.size() + 201 < length) path += "/" + std::string(200, 'd');
  // The loop leaves 1 to 201 characters to fill; one of them is the slash, hence the -1.
  path += "/" + std::string(length - path.size() - 1, 'e');
  fs::create_directories(HostFsPath(path));
  return path;
}

// The table is built once, on the first call; the prepare functions run later, one per test pass,
// so nothing touches the disk here.
const std::vector<HostileCase>& Cases() {
  static const std::vector<HostileCase> cases = {
      {"NUL bytes in every kind of source",
       [](CaseHome& s) {
         // Built by count because a "\0" literal would end at its first byte and add nothing to
         // the sources.
         const std::string nul(1, '\0');
         // Base name NULS: NUL with any extension is a device on Windows.
         WriteSixSources(s, "NULS", [&](int kind) {
           switch (kind) {
             case 0: return "1" + nul + "2\n0\n1\nNa" + nul + "me\n" + nul + "\na" + nul + "b\n" + nul + "\n";
             case 1: return "Na" + nul + "me\nab" + nul + "c\n" + nul + "x\na" + nul + "\n";
             case 2: return "ST_ImportFile a" + nul + "b\nWT_ImportPick " + nul + "\n" + nul + "ST_Bogus x\nST_Bo" + nul + "gus x\n";
             case 3: return "F1 He" + nul + "lp\nF2 Macro \"a" + nul + "b\" Enter\n" + nul + "F3 Help\n";
             case 4: return "Gr" + nul + "oup\n- it" + nul + "em\n" + nul + "\n-" + nul + "x\nT:" + nul + "\nT = a" + nul + "b\n";
             default: return "*B 1,Ti" + nul + "tle\r\nte" + nul + "xt\r\n" + nul + "*E\r\n*E\r\n*B " + nul + "2\r\n";
           }
         });
       },
       {}, 0, Outputs("NULS")},
      {"a line of a megabyte in every kind of source",
       [](CaseHome& s) {
         // 1 << 20 is 1,048,576 characters, before any prefix or line end.
         const std::string megabyte(1 << 20, 'x');
         WriteSixSources(s, "BIG", [&](int kind) {
           switch (kind) {
             case 0: return "1\n2\n1\n" + megabyte + "\n" + megabyte + "\n" + megabyte + "\n";
             case 1: return megabyte + "\n" + megabyte + "\n";
             case 2: return "ST_ImportFile " + megabyte + "\n" + megabyte + "\n";
             case 3: return "F1 Macro \"" + megabyte + "\"\n" + megabyte + "\nF2 Help " + megabyte + "\n";
             case 4: return megabyte + "\n- " + megabyte + "\nT:\nT = " + megabyte + "\n";
             default: return "*B 1," + megabyte + "\r\n" + megabyte + "\r\n*E\r\n";
           }
         });
       },
       {}, 0, Outputs("BIG")},
      {"100,000 lines in every kind of source; line numbers keep counting",
       [](CaseHome& s) {
         WriteSixSources(s, "MANY", [](int kind) {
           switch (kind) {
             case 0: return "1\n2\n1\nA\nB\n" + Repeat("abc\n", 99995);
             case 1: return "Name\n" + Repeat("ab c\n", 99999);
             // One definition in ten lines: the run's 16,300 stored texts are not reached.
             case 2: return Repeat("ST_ImportFile text\n" + Repeat("; comment\n", 9), 9999) + Repeat("\n", 9) + "ST_NoSuchName x\n";
             case 3: return Repeat("; comment\n", 99999) + "ReadAskExit F1\n";
             // One group line, 16,666 times six entries and three last ones: 1 + 99,996 + 3 =
             // 100,000 lines.
             case 4: return "Group\n" + Repeat("- a\n* b\n# c\n$ d\n= e\n+ f\n", 16666) + "- last\n- last\n- last\n";
             // Four lines a round, 25,000 rounds; every block has the same id 7, so duplicates are
             // tried as well.
             default: return Repeat("*B 7,Seven\r\ntext\r\n*E\r\nbetween\r\n", 25000);
           }
         });
       },
       {"Unknown language in line 100000: ST_NoSuchName", "Invalid key in line 100000: ReadAskExit"}, 0,
       Outputs("MANY")},
      {"binary garbage as every kind of source",
       [](CaseHome& s) {
         // A seed for each kind gives the six sources different bytes, 65,536 each, that stay the
         // same from run to run.
         WriteSixSources(s, "JUNK", [](int kind) { return Garbage(static_cast<unsigned>(kind) + 1, 1 << 16); });
       },
       {}, 0, Outputs("JUNK")},
      {"a directory where each source should be",
       [](CaseHome& s) {
         // Only the three MARLIX names appear in the expected complaints. A "Cannot read" about
         // one of the DIR names would fail the test, so those directories must be passed over in
         // silence.
         for (const char* name : {"DIR.CHS", "DIR.ESC", "MARLIX.LNG", "MARLIX.KEY", "DIR.RAN", "MARLIX.HLP"})
           fs::create_directory(s.directory + "/" + name);
       },
       {"Cannot read *" + InHome("MARLIX.LNG"), "Cannot read *" + InHome("MARLIX.KEY"),
        "Cannot read *" + InHome("MARLIX.HLP")},
       1, {}},
      {"a directory where each compiled file should be",
       [](CaseHome& s) {
         // The sources are good, so the complaints can come only from the outputs, whose places
         // are taken by directories.
         WriteEverySource(s.directory);
         for (const std::string& name : EveryCompiledFile()) fs::create_directory(s.directory + "/" + name);
       },
       {"Cannot write *" + InHome("EXAMPLE.CHX"), "Cannot write *" + InHome("EXAMPLE.ESX"),
        "Cannot write *" + InHome("MARLIX.LNX"), "Cannot write *" + InHome("MARLIX.KBD"),
        "Cannot write *" + InHome("EXAMPLE.RLN"), "Cannot write *" + InHome("EXAMPLE.RDX"),
        "Cannot write *" + InHome("MARLIX.HLX")},
       1, {}},
      {"sources that are symbolic links, to files elsewhere and to nothing",
       [](CaseHome& s) {
         std::string elsewhere = s.directory + "/elsewhere";
         fs::create_directory(elsewhere);
         WriteEverySource(elsewhere);
         // The link targets are relative and resolve from the directory that holds the link, not
         // from the program's working directory.
         for (const char* name : {"EXAMPLE.CHS", "EXAMPLE.ESC", "MARLIX.LNG", "MARLIX.KEY", "EXAMPLE.RAN", "MARLIX.HLP"})
           fs::create_symlink("elsewhere/" + std::string(name), s.directory + "/" + name);
         fs::create_symlink("nowhere", s.directory + "/DANGLING.CHS");
         // This one link makes the exit code 1, yet every compiled file is still expected: a
         // source that fails must not stop the others.
         fs::create_symlink("LOOP.ESC", s.directory + "/LOOP.ESC");
       },
       // A link to nothing is no file; a loop is a source that cannot be looked at.
       {"Cannot read */LOOP.ESC: Too many levels of symbolic links"}, 1, EveryCompiledFile(), "symbolic links"},
      {"a source that loops on itself or is a device or a pipe",
       [](CaseHome& s) {
         fs::create_symlink("MARLIX.LNG", s.directory + "/MARLIX.LNG");
         // /dev/zero never reaches an end of file, and opening a pipe for reading normally waits
         // for a writer, so a plain read of either would never finish.
         fs::create_symlink("/dev/zero", s.directory + "/MARLIX.HLP");
         MakeNamedPipe(s.directory + "/MARLIX.KEY");
       },
       {"Cannot read */MARLIX.LNG", "Cannot read */MARLIX.KEY", "Cannot read */MARLIX.HLP"}, 1, {},
       "symbolic links, /dev/zero and named pipes"},
      {"1,000 random groups",
       [](CaseHome& s) {
         std::string source;
         for (int i = 0; i < 1000; ++i) source += "Group" + std::to_string(i) + "\n- text " + std::to_string(i) + "\n";
         s.Write("GROUPS.RAN", source);
       },
       {"Too many groups in line 1025 of GROUPS.RAN: Group512"}, 0, {"GROUPS.RLN", "GROUPS.RDX"}},
      {"70,000 items in one list",
       [](CaseHome& s) { s.Write("ITEMS.RAN", "Group\n" + Repeat("- item\n", 70000)); },
       {"Too many items in one list in line 65537 of ITEMS.RAN: - item"}, 0, {"ITEMS.RLN", "ITEMS.RDX"}},
      {"a help title of 10 KB",
       [](CaseHome& s) { s.Write("MARLIX.HLP", "*B 1," + std::string(10240, 't') + "\r\ntext\r\n*E\r\n"); },
       {}, 0, {"MARLIX.HLX"}},
      {"every name beyond its field",
       [](CaseHome& s) {
         const std::string longName(60, 'N');
         // -32768 is the lowest value a signed 16-bit integer can hold.
         s.Write("NAMES.CHS", "1\n2\n-32768\n" + longName + "\n" + longName + "\n");
         s.Write("NAMES.ESC", longName + "\nab c\n");
         s.Write("MARLIX.LNG", "ST_ImportFile" + longName + " text\n");
         s.Write("MARLIX.KEY", longName + " Help\nF1 " + longName + "\nF2 Macro " + longName + "\n");
         s.Write("NAMES.RAN", longName + "\n- a\n" + longName + ":\n- b\n" + longName + " = x\nT:\n- t\nT = " + longName + "\n");
         s.Write("MARLIX.HLP", "*B 1," + longName + "\r\n*E\r\n");
         // 251 letters and the extension make 255, the longest name common file systems take. The
         // .CHX name is just as long and still fits, but a temporary name formed by adding to it
         // would not.
         s.Write(std::string(251, 'F') + ".CHS", "1\n2\n0\nA\nB\n");
       },
       {}, 0, {"NAMES.CHX", "NAMES.ESX", "MARLIX.LNX", "MARLIX.KBD", "NAMES.RLN", "NAMES.RDX", "MARLIX.HLX", std::string(251, 'F') + ".CHX"}},
      {"MARLIX of 4,000 characters",
       [](CaseHome& s) {
         // directory changes first, so that WriteEverySource and the later checks use the deep
         // path. 4,000 characters leave room for a file name within the 4,096 that Linux allows
         // for a path.
         s.directory = LongPathUnder(s.directory, 4000);
         s.options.marlix = s.directory;
         WriteEverySource(s.directory);
       },
       {}, 0, EveryCompiledFile()},
      {"MARLIX longer than a home directory may be",
       [](CaseHome& s) {
         WriteEverySource(s.directory);
         // Only MARLIX changes; the sources stay in the real home, which is also where the checks
         // look.
         s.options.marlix = s.directory + "/" + std::string(5000, 'x');
       },
       {"The home directory in MARLIX is too long"}, 1, {}},
      {"MARLIX naming no directory",
       [](CaseHome& s) {
         WriteEverySource(s.directory);
         s.options.marlix = s.directory + "/no such directory";
       },
       {"The home directory */no such directory does not exist: no files are read or written."}, 1, {}},
      {"MARLIX naming a file",
       [](CaseHome& s) {
         s.Write("plain.txt", "not a directory");
         s.options.marlix = s.directory + "/plain.txt";
       },
       {"The home directory */plain.txt is not a directory: no files are read or written."}, 1, {}},
      {"MARLIX naming a drive letter",
       [](CaseHome& s) {
         WriteEverySource(s.directory);
         // The expected complaint calls AbsentDrive() when the table is built and this line calls
         // it again at run time, so both calls must give the same drive.
         s.options.marlix = AbsentDrive() + "\\MAIL";
       },
       {"The home directory " + AbsentDrive() + "\\MAIL is on drive " + AbsentDrive()}, 1, {}},
  };
  return cases;
}

// Each case gets a home of its own, is prepared, run once and then judged by its exit, console and
// files. EXPECT rather than ASSERT lets the remaining checks and cases go on after a failure.
TEST(HostileInput, EveryCaseEndsNormallyWithWellFormedFiles) {
  for (const HostileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    if (kWindowsHost && c.posixOnly != nullptr) {
      std::cout << "checked on POSIX only: " << c.name << " (" << c.posixOnly << ")\n";
      continue;
    }
    TempHome home;
    CaseHome setup{home, home.path, {}};
    setup.options.marlix = home.path;
    // Must follow the defaults above, or they would overwrite what the case sets.
    c.prepare(setup);
    ProgramResult result = RunProgram(setup.options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, c.exitCode);
    RunConsole console = ParseConsole(result.output);
    // ParseConsole stops at the first fault, so after a failure here the complaints may be
    // incomplete and the checks below may fail with it.
    EXPECT_EQ(console.fault, "");
    for (const std::string& wanted : c.complaints) EXPECT_GE(CountMatches(console, wanted), 1) << wanted;
    for (const std::string& complaint : console.complaints) {
      // The reverse of the check above: a complaint nobody asked for passes only if it is about a
      // faulty line.
      bool expected = IsLineComplaint(complaint) ||
                      std::any_of(c.complaints.begin(), c.complaints.end(),
                                  [&](const std::string& wanted) { return Matches(complaint, wanted); });
      // Shortened because sources hold lines of a megabyte, which a complaint could quote.
      EXPECT_TRUE(expected) << complaint.substr(0, 200);
    }
    // Uses directory, not options.marlix, which in some cases names no directory at all.
    EXPECT_EQ(CheckHomeFiles(HostFsPath(setup.directory)), "");
    // Needed beside CheckHomeFiles, which judges the files it finds and would not miss most absent
    // ones.
    for (const std::string& name : c.outputs)
      EXPECT_TRUE(fs::is_regular_file(HostFsPath(setup.directory + "/" + name))) << name;
  }
}

// The help file of a hostile source is not only well formed but holds
// exactly the source's blocks.
TEST(HostileInput, HelpFilesHoldTheirSourcesBlocks) {
  const std::string nul(1, '\0');
  // In the last source "*B 2" stands behind 1,022 other characters on its line, the lines end in
  // LF alone, "*e" is in lower case and the same blocks come 50 times.
  const std::string sources[] = {
      "*B 1," + std::string(10240, 't') + "\r\ntext\r\n*E\r\n",
      "*B 1,Ti" + nul + "tle\r\nte" + nul + "xt\r\n" + nul + "*E\r\n*E\r\n*B " + nul + "2\r\n",
      Garbage(7, 1 << 16),
      Repeat("*B 1,x\n" + std::string(1022, 'y') + "*B 2,piece\n*e\n", 50),
  };
  for (const std::string& source : sources) {
    // A new home for each source, so the MARLIX.HLX read below cannot be left from the one before.
    TempHome home;
    home.Write("MARLIX.HLP", source);
    ProgramOptions options;
    options.marlix = home.path;
    EXPECT_EQ(RunProgram(options).exitCode, 0);
    EXPECT_EQ(CheckHelpFileAgainstSource(home.Read("MARLIX.HLX"), source), "");
  }
}

}  // namespace
