// The sources the benchmarks compile, written to the scratch space: large
// help, random and language sources of typical lines, many small table and
// random sources, unrelated files, and a typical home.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A help source of about bytes bytes: blocks of a start line, 20 text lines
// of a typical length and an end line, CR LF. Returns the number of blocks.
std::uint64_t WriteHelpSource(const std::string& path, std::uint64_t bytes);

// A random source of about bytes bytes: 500 groups, their items spread over
// the six lists.
void WriteRandomSource(const std::string& path, std::uint64_t bytes);

// A language source of lines definition lines, the catalogue's names in turn.
void WriteLanguageSource(const std::string& path, std::uint64_t lines);

// count copies of an example source, named S00000.EXT and on, in directory.
void WriteManySources(const std::string& directory, const std::string& example, const std::string& extension,
                      int count);

// count empty files that are no source (OTHER000000.TXT and on).
void WriteOtherFiles(const std::string& directory, int count);

// A home as a user keeps it: every language name defined, the example key
// bindings, three random sources, a help source of 200 KB, four charset and
// two escape tables. Returns the paths of its sources.
std::vector<std::string> WriteTypicalHome(const std::string& directory, const std::string& examples);

std::string ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, const std::string& bytes);
