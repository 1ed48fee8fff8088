// The JSON of the language server: nlohmann's library, read without
// exceptions (a wrong type gives the default) and written with any byte that
// is no UTF-8 replaced.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

using Json = nlohmann::json;

// The member name of object, or null when object is no object or lacks it.
const Json* Member(const Json& object, const char* name);
std::string StringMember(const Json& object, const char* name, const std::string& otherwise = {});
long long IntegerMember(const Json& object, const char* name, long long otherwise = -1);

// The JSON text of value, invalid UTF-8 replaced.
std::string JsonText(const Json& value);

// A position of the protocol: 0-based line and UTF-16 column.
struct LspPosition {
  int line = -1;
  int character = -1;
};
// The position params.position, line -1 when there is none.
LspPosition PositionOf(const Json& params);
Json PositionJson(int line, int character);
Json RangeJson(int line, int startCharacter, int endLine, int endCharacter);
