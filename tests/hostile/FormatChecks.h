// What makes a compiled file well formed: the size its layout gives and no
// field holding a value its format forbids. Shared by the hostile-input tests
// and the fuzz targets; every check returns "" for a good file, else a short
// description of the first fault found.
#pragma once

#include <filesystem>
#include <string>

// A .CHX table: 1066 bytes, names terminated in their fields, counts 0 to 3,
// the entries no table line can reach left as the identity.
std::string CheckCharsetTable(const std::string& bytes);

// A .ESX table: 1302 bytes, the name terminated, at most 255 records, sorted,
// every slot behind the last record zero.
std::string CheckEscapeTable(const std::string& bytes);

// MARLIX.LNX: the stamp "2.30 ", then exactly 276 NUL-terminated texts, less
// than 64 KB of them.
std::string CheckLanguageFile(const std::string& bytes);

// MARLIX.KBD: 4 + 5N + 258M bytes, at most 256 bindings and 50 macros, every
// binding a catalogue command with its group, keys completed, macro items
// catalogue codes or characters, slots 79 to 127 zero.
std::string CheckKeyboardFile(const std::string& bytes);

// A .RDX random index and its .RLN random text file: 2 + 61N + 4E bytes, at
// most 512 records in name order, entry offsets as the counts give them, every
// entry inside the text file; the text file's line ends all CR LF.
std::string CheckRandomFiles(const std::string& index, const std::string& texts);

// MARLIX.HLX: marker, N records and the -1 terminator, separator, offsets
// inside the block texts and increasing, titles trimmed and terminated.
std::string CheckHelpFile(const std::string& bytes);

// MARLIX.HLX against the MARLIX.HLP it was made from: the number of records,
// every id, title and offset, and the block texts, byte for byte.
std::string CheckHelpFileAgainstSource(const std::string& compiled, const std::string& source);

// Every compiled file (a regular file) in the host directory, chosen by
// extension (either case), checked as above; a .RDX without its .RLN and any temporary file
// ".velquist-*" count as faults too (a .RLN may stand alone: its index may
// have failed to be written). Problems are given one a
// line, each with its file name.
std::string CheckHomeFiles(const std::filesystem::path& directory);
