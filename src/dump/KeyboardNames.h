// The names that the keyboard reader gives keys, commands and macro items,
// for the other pictures of a keyboard file (the map): the same words that
// its printed source uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The key word of a stored (completed) key code: a lower-case letter or a
// digit, a key name, or $ and four hexadecimal digits; "" for a code below
// 0x80, which no key word gives.
std::string KeyWordFor(std::uint16_t key);

// The catalogue name of a command code, or null for a code that is none.
const char* CommandNameFor(std::uint16_t code);

// The items of a macro as a macro line writes them after the word Macro:
// quoted text and names ("\"Regards,\" Enter"); "" when an item has neither form.
std::string MacroItemsFor(const std::vector<std::uint16_t>& items);
