// The PC keyboard that the map of a keyboard file draws: every key with its
// place on the board (in key units) and, for each layer, the key code that
// the keyboard compiler stores for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

enum BoardLayer { kPlainLayer, kShiftLayer, kCtrlLayer, kAltLayer, kBoardLayers };

struct BoardKey {
  const char* id;     // for the page's ids: letters and digits only ("F1", "LeftBracket", "Pad5")
  const char* label;  // what the key cap shows
  double x, y, width, height;  // in key units, from the top left
  // Per layer, what gives the key's code: a catalogue key name, a single
  // character (the code of the key that types it), or "" for none.
  std::array<const char*, kBoardLayers> words;
};

// Every key of the board, row by row.
std::span<const BoardKey> BoardKeys();

// The width and height of the board in key units.
constexpr double kBoardWidth = 23.0;
constexpr double kBoardHeight = 6.5;

// The completed key code of a key on a layer, or nothing.
std::optional<std::uint16_t> BoardCode(const BoardKey& key, BoardLayer layer);

// "plain", "Shift", "Ctrl", "Alt", and the prefix of its key names ("", "#", "^", "@").
const char* BoardLayerName(BoardLayer layer);
const char* BoardLayerPrefix(BoardLayer layer);
