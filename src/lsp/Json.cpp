// Checked access to the JSON a client sends, and the forms the server sends.
#include "lsp/Json.h"

#include <limits>

// The pointer leads into object itself, so it holds only while object lives and that member is not
// removed.
const Json* Member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::string StringMember(const Json& object, const char* name, const std::string& otherwise) {
  const Json* member = Member(object, name);
  return member != nullptr && member->is_string() ? member->get<std::string>() : otherwise;
}

// A number written as 2.0 is a floating-point value to the library and gives otherwise, as a
// string does.
long long IntegerMember(const Json& object, const char* name, long long otherwise) {
  const Json* member = Member(object, name);
  if (member == nullptr) return otherwise;
  if (member->is_number_integer()) return member->get<long long>();
  if (member->is_number_unsigned()) {
    auto value = member->get<unsigned long long>();
    return value > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) ? otherwise
                                                                                         : static_cast<long long>(value);
  }
  return otherwise;
}

// Indent -1 keeps the text on one line. Without the replace handler, dump would throw on invalid
// UTF-8.
std::string JsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

LspPosition PositionOf(const Json& params) {
  LspPosition position;
  const Json* at = Member(params, "position");
  if (at == nullptr) return position;
  long long line = IntegerMember(*at, "line");
  long long character = IntegerMember(*at, "character");
  // Both values are checked before either is stored, so the result is a whole position or -1 in
  // both fields. A missing member arrives as -1 and fails here too, and the upper limits keep the
  // casts to int exact.
  if (line < 0 || character < 0 || line > std::numeric_limits<int>::max() || character > std::numeric_limits<int>::max()) {
    return position;
  }
  position.line = static_cast<int>(line);
  position.character = static_cast<int>(character);
  return position;
}

// The library makes an object, not an array, of a braced list whose items are all pairs led by a
// string.
Json PositionJson(int line, int character) { return Json{{"line", line}, {"character", character}}; }

Json RangeJson(int line, int startCharacter, int endLine, int endCharacter) {
  return Json{{"start", PositionJson(line, startCharacter)}, {"end", PositionJson(endLine, endCharacter)}};
}
