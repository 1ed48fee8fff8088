// A keyboard file drawn as a keyboard: a self-contained HTML page (no script,
// no outside file) holding an SVG picture of a PC keyboard for each layer
// that has bindings (plain, Shift, Ctrl, Alt), each key labelled with the
// command it runs there, macros marked, unbound keys dimmed, a legend, and a
// list of the keys that have no place on the board.
#pragma once

#include <string>
#include <string_view>

#include "dump/Dump.h"

// The page for the bytes of a keyboard file named name; a file that the
// keyboard reader refuses is refused with its message.
DumpResult MapKeyboardFile(std::string_view bytes, const std::string& name);
