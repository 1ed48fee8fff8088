// The random index of one source: template finishing, the order of the
// retained groups and the writing of records and entries.
#pragma once

struct OutputFile;

// Finishes the templates of the group table ("Default:" retained under the
// name 0x01 "Default:", every other template dropped), orders the retained
// groups by folded name (equal names keep their creation order) and writes
// the index into index, which the caller commits.
void WriteRandomIndex(OutputFile* index);
