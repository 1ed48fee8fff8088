// The PC keyboard of the map: the main block, the cursor block and the
// keypad of a 101-key board, US layout, and the key codes of each layer as
// the keyboard compiler stores them. The keys that type a character get the
// code of that character with its scan code; the others that of their key
// name. The keypad's keys give the codes of the cursor keys and digits, so
// only its grey * (with Ctrl) and 5 have codes of their own. Keys that give
// one code are all drawn with its binding: Ctrl with [ gives Esc's code,
// Ctrl with H BackSpace's, and Ctrl with 2 (the character 0) that of Auto.
#include "dump/KeyboardBoard.h"

#include <cstring>

#include "keyboard/Keyboard.h"
#include "keyboard/KeyboardCatalogue.h"

namespace {

// Each row is id, cap label, x, y, width, height, then the words in BoardLayer order: plain,
// Shift, Ctrl, Alt. Ids must be unique, since the map builds its SVG ids from them; labels may
// repeat, as on the two Shift keys. Nothing may reach past kBoardWidth and kBoardHeight: PadPlus
// ends at 22 + 1 = 23 and PadEnter at 4.5 + 2 = 6.5, exactly the edges. A key whose words are all
// empty, such as CapsLock, is still drawn, but without a code.
constexpr BoardKey kKeys[] = {
    {"Esc", "Esc", 0, 0, 1, 1, {"Esc", "", "", ""}},
    {"F1", "F1", 2, 0, 1, 1, {"F1", "#F1", "^F1", "@F1"}},
    {"F2", "F2", 3, 0, 1, 1, {"F2", "#F2", "^F2", "@F2"}},
    {"F3", "F3", 4, 0, 1, 1, {"F3", "#F3", "^F3", "@F3"}},
    {"F4", "F4", 5, 0, 1, 1, {"F4", "#F4", "^F4", "@F4"}},
    {"F5", "F5", 6.5, 0, 1, 1, {"F5", "#F5", "^F5", "@F5"}},
    {"F6", "F6", 7.5, 0, 1, 1, {"F6", "#F6", "^F6", "@F6"}},
    {"F7", "F7", 8.5, 0, 1, 1, {"F7", "#F7", "^F7", "@F7"}},
    {"F8", "F8", 9.5, 0, 1, 1, {"F8", "#F8", "^F8", "@F8"}},
    {"F9", "F9", 11, 0, 1, 1, {"F9", "#F9", "^F9", "@F9"}},
    {"F10", "F10", 12, 0, 1, 1, {"F10", "#F10", "^F10", "@F10"}},
    {"F11", "F11", 13, 0, 1, 1, {"F11", "#F11", "^F11", "@F11"}},
    {"F12", "F12", 14, 0, 1, 1, {"F12", "#F12", "^F12", "@F12"}},
    {"Backquote", "`", 0, 1.5, 1, 1, {"`", "~", "", ""}},
    {"Digit1", "1", 1, 1.5, 1, 1, {"1", "!", "", "@1"}},
    {"Digit2", "2", 2, 1.5, 1, 1, {"2", "@", "Auto", "@2"}},
    {"Digit3", "3", 3, 1.5, 1, 1, {"3", "#", "", "@3"}},
    {"Digit4", "4", 4, 1.5, 1, 1, {"4", "$", "", "@4"}},
    {"Digit5", "5", 5, 1.5, 1, 1, {"5", "%", "", "@5"}},
    {"Digit6", "6", 6, 1.5, 1, 1, {"6", "^", "\x1e", "@6"}},
    {"Digit7", "7", 7, 1.5, 1, 1, {"7", "&", "", "@7"}},
    {"Digit8", "8", 8, 1.5, 1, 1, {"8", "*", "", "@8"}},
    {"Digit9", "9", 9, 1.5, 1, 1, {"9", "(", "", "@9"}},
    {"Digit0", "0", 10, 1.5, 1, 1, {"0", ")", "", "@0"}},
    {"Minus", "-", 11, 1.5, 1, 1, {"-", "_", "\x1f", ""}},
    {"Equals", "=", 12, 1.5, 1, 1, {"=", "+", "", ""}},
    {"BackSpace", "BackSpace", 13, 1.5, 2, 1, {"BackSpace", "", "^BackSpace", "@BackSpace"}},
    {"Tab", "Tab", 0, 2.5, 1.5, 1, {"Tab", "#Tab", "", "@Tab"}},
    {"Q", "Q", 1.5, 2.5, 1, 1, {"q", "Q", "^Q", "@Q"}},
    {"W", "W", 2.5, 2.5, 1, 1, {"w", "W", "^W", "@W"}},
    {"E", "E", 3.5, 2.5, 1, 1, {"e", "E", "^E", "@E"}},
    {"R", "R", 4.5, 2.5, 1, 1, {"r", "R", "^R", "@R"}},
    {"T", "T", 5.5, 2.5, 1, 1, {"t", "T", "^T", "@T"}},
    {"Y", "Y", 6.5, 2.5, 1, 1, {"y", "Y", "^Y", "@Y"}},
    {"U", "U", 7.5, 2.5, 1, 1, {"u", "U", "^U", "@U"}},
    {"I", "I", 8.5, 2.5, 1, 1, {"i", "I", "^I", "@I"}},
    {"O", "O", 9.5, 2.5, 1, 1, {"o", "O", "^O", "@O"}},
    {"P", "P", 10.5, 2.5, 1, 1, {"p", "P", "^P", "@P"}},
    {"LeftBracket", "[", 11.5, 2.5, 1, 1, {"[", "{", "\x1b", ""}},
    {"RightBracket", "]", 12.5, 2.5, 1, 1, {"]", "}", "\x1d", ""}},
    {"Backslash", "\\", 13.5, 2.5, 1.5, 1, {"\\", "|", "\x1c", ""}},
    {"CapsLock", "Caps", 0, 3.5, 1.75, 1, {"", "", "", ""}},
    {"A", "A", 1.75, 3.5, 1, 1, {"a", "A", "^A", "@A"}},
    {"S", "S", 2.75, 3.5, 1, 1, {"s", "S", "^S", "@S"}},
    {"D", "D", 3.75, 3.5, 1, 1, {"d", "D", "^D", "@D"}},
    {"F", "F", 4.75, 3.5, 1, 1, {"f", "F", "^F", "@F"}},
    {"G", "G", 5.75, 3.5, 1, 1, {"g", "G", "^G", "@G"}},
    {"H", "H", 6.75, 3.5, 1, 1, {"h", "H", "^H", "@H"}},
    {"J", "J", 7.75, 3.5, 1, 1, {"j", "J", "^J", "@J"}},
    {"K", "K", 8.75, 3.5, 1, 1, {"k", "K", "^K", "@K"}},
    {"L", "L", 9.75, 3.5, 1, 1, {"l", "L", "^L", "@L"}},
    {"Semicolon", ";", 10.75, 3.5, 1, 1, {";", ":", "", ""}},
    {"Quote", "'", 11.75, 3.5, 1, 1, {"'", "\"", "", ""}},
    {"Enter", "Enter", 12.75, 3.5, 2.25, 1, {"Enter", "", "^Enter", "@Enter"}},
    {"LeftShift", "Shift", 0, 4.5, 2.25, 1, {"", "", "", ""}},
    {"Z", "Z", 2.25, 4.5, 1, 1, {"z", "Z", "^Z", "@Z"}},
    {"X", "X", 3.25, 4.5, 1, 1, {"x", "X", "^X", "@X"}},
    {"C", "C", 4.25, 4.5, 1, 1, {"c", "C", "^C", "@C"}},
    {"V", "V", 5.25, 4.5, 1, 1, {"v", "V", "^V", "@V"}},
    {"B", "B", 6.25, 4.5, 1, 1, {"b", "B", "^B", "@B"}},
    {"N", "N", 7.25, 4.5, 1, 1, {"n", "N", "^N", "@N"}},
    {"M", "M", 8.25, 4.5, 1, 1, {"m", "M", "^M", "@M"}},
    {"Comma", ",", 9.25, 4.5, 1, 1, {",", "<", "", ""}},
    {"Period", ".", 10.25, 4.5, 1, 1, {".", ">", "", ""}},
    {"Slash", "/", 11.25, 4.5, 1, 1, {"/", "?", "", ""}},
    {"RightShift", "Shift", 12.25, 4.5, 2.75, 1, {"", "", "", ""}},
    {"LeftCtrl", "Ctrl", 0, 5.5, 1.5, 1, {"", "", "", ""}},
    {"LeftAlt", "Alt", 1.5, 5.5, 1.5, 1, {"", "", "", ""}},
    {"Space", "Space", 3, 5.5, 9, 1, {"Space", "", "", ""}},
    {"RightAlt", "Alt", 12, 5.5, 1.5, 1, {"", "", "", ""}},
    {"RightCtrl", "Ctrl", 13.5, 5.5, 1.5, 1, {"", "", "", ""}},
    {"Ins", "Ins", 15.5, 1.5, 1, 1, {"Ins", "", "^Ins", "@Ins"}},
    {"Home", "Home", 16.5, 1.5, 1, 1, {"Home", "", "^Home", "@Home"}},
    {"PgUp", "PgUp", 17.5, 1.5, 1, 1, {"PgUp", "", "^PgUp", "@PgUp"}},
    {"Del", "Del", 15.5, 2.5, 1, 1, {"Del", "", "^Del", "@Del"}},
    {"End", "End", 16.5, 2.5, 1, 1, {"End", "", "^End", "@End"}},
    {"PgDn", "PgDn", 17.5, 2.5, 1, 1, {"PgDn", "", "^PgDn", "@PgDn"}},
    {"Up", "Up", 16.5, 4.5, 1, 1, {"Up", "", "^Up", "@Up"}},
    {"Left", "Left", 15.5, 5.5, 1, 1, {"Left", "", "^Left", "@Left"}},
    {"Down", "Down", 16.5, 5.5, 1, 1, {"Down", "", "^Down", "@Down"}},
    {"Right", "Right", 17.5, 5.5, 1, 1, {"Right", "", "^Right", "@Right"}},
    {"PadNumLock", "Num", 19, 1.5, 1, 1, {"", "", "", ""}},
    {"PadSlash", "/", 20, 1.5, 1, 1, {"", "", "", ""}},
    {"PadStar", "*", 21, 1.5, 1, 1, {"", "", "^Grey*", ""}},
    {"PadMinus", "-", 22, 1.5, 1, 1, {"", "", "", ""}},
    {"Pad7", "7", 19, 2.5, 1, 1, {"", "", "", ""}},
    {"Pad8", "8", 20, 2.5, 1, 1, {"", "", "", ""}},
    {"Pad9", "9", 21, 2.5, 1, 1, {"", "", "", ""}},
    {"PadPlus", "+", 22, 2.5, 1, 2, {"", "", "", ""}},
    {"Pad4", "4", 19, 3.5, 1, 1, {"", "", "", ""}},
    {"Pad5", "5", 20, 3.5, 1, 1, {"Key5", "", "", ""}},
    {"Pad6", "6", 21, 3.5, 1, 1, {"", "", "", ""}},
    {"Pad1", "1", 19, 4.5, 1, 1, {"", "", "", ""}},
    {"Pad2", "2", 20, 4.5, 1, 1, {"", "", "", ""}},
    {"Pad3", "3", 21, 4.5, 1, 1, {"", "", "", ""}},
    {"PadEnter", "Enter", 22, 4.5, 1, 2, {"", "", "", ""}},
    {"Pad0", "0", 19, 5.5, 2, 1, {"", "", "", ""}},
    {"PadPeriod", ".", 21, 5.5, 1, 1, {"", "", "", ""}},
};

// Supplies the catalogue in the order in which FindKeyboardEntry is given it. The map asks for
// codes key by key, and again for each use when it looks for keys without a place, so the sorting
// is done on the first call and the table kept for the rest of the run.
const KeyboardTable& SortedCatalogue() {
  static const KeyboardTable table = [] {
    KeyboardTable sorted;
    SortKeyboardCatalogue(sorted);
    return sorted;
  }();
  return table;
}

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run and copies
// nothing. Its order is also the order in which the map writes the keys.
std::span<const BoardKey> BoardKeys() { return kKeys; }

// Turns the table's word into a code that can be compared directly with the key stored in a
// binding or macro. Keys that share a code get equal results, which is how one binding comes to be
// drawn on several of them.
std::optional<std::uint16_t> BoardCode(const BoardKey& key, BoardLayer layer) {
  // The index is not checked: layer must be one of the four real layers, not the count
  // kBoardLayers.
  const char* word = key.words[layer];
  std::size_t length = std::strlen(word);
  if (length == 0) return std::nullopt;
  // One character is taken as typed and not looked up, so "#" on Digit3 and "^" on Digit6 are
  // characters here, not layer prefixes. Case counts too: "q" and "Q" go in as different bytes.
  // The cast keeps the value within 0 to 255 where char is signed.
  if (length == 1) return CompleteKeyCode(static_cast<unsigned char>(word[0]));
  const KeyboardEntry* entry = FindKeyboardEntry(SortedCatalogue(), word);
  // Editor commands stand in the same catalogue with a group other than 0, and their codes are not
  // key codes. A word that is misspelt or names a command therefore ends up like an empty one, and
  // the map shows the key as having no code on that layer.
  if (entry == nullptr || entry->group != 0) return std::nullopt;
  // The catalogue's code is not yet in the stored form; without this step it could differ from the
  // key in the file and a bound key would look unbound.
  return CompleteKeyCode(entry->code);
}

// The text goes into the map's headings and summary; the ids of the page use a lower-case set of
// their own. The pointer is to a string literal, so it outlives the call.
const char* BoardLayerName(BoardLayer layer) {
  constexpr const char* kNames[kBoardLayers] = {"plain", "Shift", "Ctrl", "Alt"};
  return kNames[layer];
}

// Used for the heading of a layer only. The words in the table are written out in full because
// many do not follow the prefix: Shift with 1 is "!", not "#1", and Ctrl with 2 is "Auto".
const char* BoardLayerPrefix(BoardLayer layer) {
  // Must keep the order of BoardLayer, as must the names above and the words of each key.
  constexpr const char* kPrefixes[kBoardLayers] = {"", "#", "^", "@"};
  return kPrefixes[layer];
}
