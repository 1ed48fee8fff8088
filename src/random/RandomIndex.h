// The random index of one source: template finishing, the order of the
// retained groups and the writing of records and entries.
#pragma once

// The one template that reaches the index, and the name it has there (the
// byte 0x01 first, so that it sorts before every printable name).
constexpr char kDefaultTemplateName[] = "Default:";
constexpr char kDefaultIndexName[] = "\x01" "Default:";

struct OutputFile;

// Finishes the templates of the group table ("Default:" retained under the
// name 0x01 "Default:", every other template dropped), orders the retained
// groups by folded name (equal names keep their creation order) and writes
// the index into index, which the caller commits.
void WriteRandomIndex(OutputFile* index);
