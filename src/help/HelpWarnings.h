// What --warnings reports about a help source: lines that look like block
// markers but are none, block numbers that are no number, out of range or
// given twice, blocks without an end line, titles that are missing or cut,
// end lines outside a block. Nothing here changes a compiled byte.
#pragma once

#include <cstddef>

// Starts the checks of one source (its host path, for the messages).
void StartHelpWarnings(const char* sourcePath);

// Looks at one line of the copying pass, before the compiler handles it.
// lineNumber counts every line read, from 1; inside tells whether a block is
// open before this line.
void CheckHelpLine(const char* line, std::size_t length, long long lineNumber, bool inside);

// The end of the copying pass: a block still open has no end line, when
// the pass read the whole source (sourceEnded); a pass stopped early (the
// file too large, the source changed) says nothing of the block it was in.
void FinishHelpWarnings(bool sourceEnded);
