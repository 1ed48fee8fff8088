// What the fuzz targets of velquist-dump's readers share: a refused file must
// get one message that names it and a byte offset; an accepted file's source,
// compiled in the private home, must give the file back.
#pragma once

#include <string>
#include <string_view>

#include "common/RunContext.h"
#include "dump/Dump.h"

// Aborts unless result is a refusal with a message "name: offset N: ...".
// Returns true when the file was accepted.
bool RequireMessageOrSource(const DumpResult& result, const std::string& name);

// Compiles source as sourceName with step and aborts unless the compiled file
// compiledName holds exactly file.
void RequireSameFile(const char* sourceName, void (*step)(const RunContext&), const char* compiledName,
                     const std::string& source, std::string_view file);
