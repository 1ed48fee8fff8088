// The language compiler: MARLIX.LNG, a source of definition lines that each
// give a language name and a text, into MARLIX.LNX, the compiled language
// file that the editor loads.
#pragma once

#include <cstddef>

#include "common/RunContext.h"
#include "language/LanguageCatalogue.h"

// The format stamp at the start of MARLIX.LNX ("2.30 ", no terminator), and
// the limit of the texts that follow it: all 276 texts with their terminators
// must stay below 64 KB, since the editor loads them as one block.
constexpr char kLanguageFormatStamp[] = {'2', '.', '3', '0', ' '};
constexpr std::size_t kLanguageTextLimit = 65536;  // the total must stay below

// The source is read in lines of at most 1023 characters; a longer line comes
// in pieces, each a line of its own.
constexpr std::size_t kLanguageLineBufferSize = 1024;

// Compiles MARLIX.LNG in the home directory into MARLIX.LNX and leaves the
// source's texts in the run's working text table. Prints its heading and one
// complaint for each faulty line; a faulty line never stops it.
void CompileLanguage(const RunContext& run);

// The same for one source alone (velquist FILE): the source and the compiled
// file named by their DOS paths (or kStandardOutputPath).
void CompileLanguageFile(const RunContext& run, const char* sourcePath, const char* outputPath);

// Strips one pair of surrounding quotes from value (in place), makes a heap
// copy of it and puts it into the slot of the working text table of the run
// that CompileLanguage was given. A text stored earlier in the slot gives the
// copy its place in the registry and is freed; into a slot holding its
// default the copy is registered anew. Returns 0, or 1 when there is no
// memory for the copy or no place for it: the slot then keeps its previous
// text.
int StoreLanguageText(int slot, char* value);

// Compares the name fields of two records byte by byte with the letters a-z
// folded onto A-Z, as unsigned values: the difference of the first two folded
// bytes that differ, or 0 when the names are equal.
int CompareLanguageNames(const LanguageName& a, const LanguageName& b);
