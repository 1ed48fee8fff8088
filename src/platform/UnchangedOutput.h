// Internal to the host layer: an output whose new bytes are exactly those of
// the compiled file at its name is not committed. The old file stays as it
// is (its inode, its time, its links), so make and backups see no change,
// and no flush or rename is spent on it; the temporary file goes. A pair is
// left so only when both of its files are unchanged.
#pragma once

#include "platform/OutputFile.h"

// With the output complete (no failed write), compares its temporary file
// with the file at its name; when they are the same, removes the temporary
// file, notes the name as written in this run and gives true: the handle is
// then only to be deleted. False, with nothing changed, in check mode, when
// anything differs and when anything of the comparison fails: the output is
// then committed as usual. Each commit calls it (or the pair's form) first,
// which is what LastCommitUnchanged reports.
bool LeaveUnchangedOutput(OutputFile* file);
bool LeaveUnchangedPair(OutputFile* first, OutputFile* second);
