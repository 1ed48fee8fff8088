// Helpers of the hostile-input and fault tests: the console of a whole run
// taken apart, a home filled with one good source of every kind, and bulky
// or garbled source texts.
#pragma once

#include <string>
#include <vector>

#include "TestHome.h"

// The console of one run of the program, taken apart. fault is empty when it
// has the run's normal shape: the banner first, then headings (each at most
// once, in the driver's order) and complaints ("  " and a text), and
// "Finished!" last.
struct RunConsole {
  std::string fault;
  std::vector<std::string> headings;    // e.g. "Processing Help File."
  std::vector<std::string> complaints;  // without the two leading blanks
};
RunConsole ParseConsole(const std::string& output);

// True when the complaint reports a faulty source line, which never makes a
// run fail (as opposed to a file that could not be read or written).
bool IsLineComplaint(const std::string& complaint);

// The complaints that contain text.
int CountComplaints(const RunConsole& console, const std::string& text);

// A short, good source of each kind in directory (a host path): EXAMPLE.CHS,
// EXAMPLE.ESC, MARLIX.LNG, MARLIX.KEY, EXAMPLE.RAN, MARLIX.HLP.
void WriteEverySource(const std::string& directory);

// The compiled files WriteEverySource's sources give.
const std::vector<std::string>& EveryCompiledFile();

// Whole-file helpers on host paths.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// count copies of text.
std::string Repeat(const std::string& text, std::size_t count);

// size bytes of reproducible garbage: every byte value, line feeds, CR and
// Ctrl-Z among them.
std::string Garbage(unsigned seed, std::size_t size);
