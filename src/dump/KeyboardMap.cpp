// The map of a keyboard file: an HTML page with one SVG keyboard per layer
// that has bindings. Each key shows its cap and the command it runs on that
// layer, without the command's area prefix (the colour says the area) and cut
// to fit in two lines of a monospace font, so that no label runs over
// another at 1280 pixels; the full binding is the key's tooltip. Keys whose
// codes have no place on the board are listed under it.
#include "dump/KeyboardMap.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/Cp437.h"
#include "dump/DumpCommon.h"
#include "dump/KeyboardBoard.h"
#include "dump/KeyboardNames.h"
#include "keyboard/Keyboard.h"
#include "keyboard/KeyboardCatalogue.h"

namespace {

constexpr double kUnit = 53;    // pixels a key unit: the 23 units of the board fit 1280 pixels
constexpr double kGap = 3;      // between two keys
constexpr double kMargin = 8;   // around the board
constexpr double kPad = 4;      // inside a key, left and right
constexpr double kLabelSize = 10;
constexpr double kCommandSize = 9;
constexpr double kCharWidth = 0.62;  // of the monospace fonts, in ems, with room to spare
constexpr std::size_t kLabelLines = 2;

// One use of a key code, a binding or a macro, in file order.
struct KeyUse {
  std::uint16_t key;
  bool macro;
  std::string what;     // a binding's command name, a macro's items
  std::uint8_t group;   // a binding's CommandGroup; 0 for a macro
};

struct GroupStyle {
  std::uint8_t group;
  const char* name;   // the class of its keys and the prefix of its commands
  const char* colour;
};

constexpr GroupStyle kGroups[] = {
    {kGeneral, "General", "#f3d873"}, {kArea, "Area", "#9fd8d2"}, {kRead, "Read", "#a8d8a0"},
    {kList, "List", "#f8c58c"},       {kNode, "Node", "#d3a8e0"}, {kEdit, "Edit", "#9cc4ef"},
    {kFile, "File", "#efa3a3"},
};
constexpr char kMacroColour[] = "#fff1cc";

const GroupStyle* StyleOf(std::uint8_t group) {
  for (const GroupStyle& style : kGroups)
    if (style.group == group) return &style;
  return nullptr;
}

std::vector<KeyUse> ReadUses(std::string_view file) {
  std::vector<KeyUse> uses;
  std::size_t bindings = LittleEndian16(file, kBindingCountOffset);
  for (std::size_t i = 0; i < bindings; ++i) {
    KeyBinding binding;
    std::memcpy(&binding, file.data() + kBindingsOffset + sizeof binding * i, sizeof binding);
    const char* command = CommandNameFor(binding.command);
    uses.push_back({binding.key, false, command == nullptr ? "" : command, binding.group});
  }
  std::size_t macros = LittleEndian16(file, MacroCountOffset(bindings));
  for (std::size_t i = 0; i < macros; ++i) {
    KeyMacro macro;
    std::memcpy(&macro, file.data() + MacrosOffset(bindings) + sizeof macro * i, sizeof macro);
    std::size_t count = kMacroSlots;
    while (count > 0 && macro.items[count - 1] == 0) --count;
    std::vector<std::uint16_t> items(macro.items.begin(), macro.items.begin() + static_cast<std::ptrdiff_t>(count));
    uses.push_back({macro.key, true, MacroItemsFor(items), 0});
  }
  return uses;
}

// The characters of text as the page shows them, one string each: control
// bytes and bytes of 128 and above as their PC characters, the characters
// that mean something to HTML as references.
std::vector<std::string> Glyphs(std::string_view text) {
  std::vector<std::string> glyphs;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    std::string glyph;
    switch (byte) {
      case '&': glyph = "&amp;"; break;
      case '<': glyph = "&lt;"; break;
      case '>': glyph = "&gt;"; break;
      case '"': glyph = "&quot;"; break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          AppendCp437AsUtf8(glyph, byte);
        } else {
          glyph = static_cast<char>(byte);
        }
    }
    glyphs.push_back(glyph);
  }
  return glyphs;
}

std::string Joined(const std::vector<std::string>& glyphs, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to && i < glyphs.size(); ++i) text += glyphs[i];
  return text;
}

std::string Escaped(std::string_view text) {
  std::vector<std::string> glyphs = Glyphs(text);
  return Joined(glyphs, 0, glyphs.size());
}

bool IsLower(const std::string& glyph) { return glyph.size() == 1 && ((glyph[0] >= 'a' && glyph[0] <= 'z') || (glyph[0] >= '0' && glyph[0] <= '9')); }
bool IsUpper(const std::string& glyph) { return glyph.size() == 1 && glyph[0] >= 'A' && glyph[0] <= 'Z'; }

// Where a line may break before glyph i: at a capital after a small letter
// or digit (Goto|Next), and after a blank.
bool BreaksBefore(const std::vector<std::string>& glyphs, std::size_t i) {
  return i > 0 && ((IsUpper(glyphs[i]) && IsLower(glyphs[i - 1])) || glyphs[i - 1] == " ");
}

// Up to two lines of at most width characters, broken where BreaksBefore
// allows; abbreviated when the text had to be cut ("…" ends it).
std::vector<std::string> FitLines(const std::vector<std::string>& glyphs, std::size_t width, bool& abbreviated) {
  abbreviated = false;
  if (glyphs.size() <= width) return {Joined(glyphs, 0, glyphs.size())};
  std::size_t cut = 0;
  for (std::size_t i = 1; i <= width && i < glyphs.size(); ++i)
    if (BreaksBefore(glyphs, i)) cut = i;
  if (cut == 0) {  // one word too long for a line: cut short rather than broken
    abbreviated = true;
    return {Joined(glyphs, 0, width - 1) + "\u2026"};
  }
  std::vector<std::string> lines{Joined(glyphs, 0, cut)};
  std::size_t rest = cut;
  while (rest < glyphs.size() && glyphs[rest] == " ") ++rest;
  if (glyphs.size() - rest <= width) {
    lines.push_back(Joined(glyphs, rest, glyphs.size()));
  } else {
    abbreviated = true;
    lines.push_back(Joined(glyphs, rest, rest + width - 1) + "\u2026");
  }
  return lines;
}

// A command name without its area's prefix, which the key's colour shows.
std::string ShortCommand(const std::string& command, std::uint8_t group) {
  const GroupStyle* style = StyleOf(group);
  if (style == nullptr || group == kGeneral) return command;
  std::size_t prefix = std::strlen(style->name);
  bool hasPrefix = command.size() > prefix && command.compare(0, prefix, style->name) == 0;
  return hasPrefix ? command.substr(prefix) : command;
}

// The layer in the ids of the page: "plain", "shift", "ctrl", "alt".
const char* LayerId(BoardLayer layer) {
  constexpr const char* kIds[kBoardLayers] = {"plain", "shift", "ctrl", "alt"};
  return kIds[layer];
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Text(const char* cls, double x, double y, const std::string& content, const char* anchor = nullptr) {
  std::string text = std::string("<text class=\"") + cls + "\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"";
  if (anchor != nullptr) text += std::string(" text-anchor=\"") + anchor + "\"";
  return text + ">" + content + "</text>";
}

// The tooltip of a key: each use of its code as a source line would give it.
std::string Tooltip(std::uint16_t code, const std::vector<const KeyUse*>& uses) {
  std::string word = KeyWordFor(code);
  if (uses.empty()) return Escaped(word) + ": not bound";
  std::string tip;
  for (const KeyUse* use : uses) {
    if (!tip.empty()) tip += "\n";
    tip += Escaped(word) + (use->macro ? ": Macro " : ": ") + Escaped(use->what);
  }
  if (uses.size() > 1) tip += "\n(bound " + std::to_string(uses.size()) + " times; the first is drawn)";
  return tip;
}

// What the cap shows on a layer: on Shift the character that the key then
// types ("!" on the 1), else its name.
std::string CapLabel(const BoardKey& key, BoardLayer layer) {
  const char* shifted = key.words[kShiftLayer];
  if (layer == kShiftLayer && std::strlen(shifted) == 1) return shifted;
  return key.label;
}

// One key on one layer.
std::string KeyPicture(const BoardKey& key, BoardLayer layer, const std::vector<KeyUse>& uses) {
  double x = kMargin + key.x * kUnit, y = kMargin + key.y * kUnit;
  double width = key.width * kUnit - kGap, height = key.height * kUnit - kGap;
  std::optional<std::uint16_t> code = BoardCode(key, layer);
  std::vector<const KeyUse*> here;
  if (code)
    for (const KeyUse& use : uses)
      if (use.key == *code) here.push_back(&use);
  std::string cls = "key";
  std::string tip = code ? Tooltip(*code, here) : "no key code on this layer";
  std::vector<std::string> lines;
  bool abbreviated = false;
  auto chars = static_cast<std::size_t>((width - 2 * kPad) / (kCommandSize * kCharWidth));
  if (!code) {
    cls += " nocode";
  } else if (here.empty()) {
    cls += " unbound";
  } else if (here.front()->macro) {
    cls += " bound macro";
    lines = {"macro"};
    std::vector<std::string> items = Glyphs(here.front()->what);
    if (items.size() > chars) items.resize(chars - 1), items.push_back("\u2026"), abbreviated = true;
    lines.push_back(Joined(items, 0, items.size()));
  } else {
    const GroupStyle* style = StyleOf(here.front()->group);
    cls += std::string(" bound ") + (style != nullptr ? style->name : "General");
    lines = FitLines(Glyphs(ShortCommand(here.front()->what, here.front()->group)), chars, abbreviated);
  }
  if (abbreviated) cls += " abbreviated";
  std::string svg = std::string("<g class=\"") + cls + "\" id=\"" + LayerId(layer) + "-" + key.id +
                    "\" data-key=\"" + key.id + "\"><title>" + tip + "</title>";
  svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) + "\" height=\"" +
         Number(height) + "\" rx=\"4\"/>";
  svg += Text("label", x + kPad, y + 12, Escaped(CapLabel(key, layer)));
  if (here.size() > 0 && here.front()->macro) svg += Text("badge", x + width - kPad, y + 11, "M", "end");
  for (std::size_t i = 0; i < lines.size() && i < kLabelLines; ++i)
    svg += Text("command", x + kPad, y + 25 + 10 * static_cast<double>(i), lines[i]);
  if (here.size() > 1) svg += Text("count", x + width - kPad, y + height - 4, "\u00D7" + std::to_string(here.size()), "end");
  return svg + "</g>\n";
}

bool LayerHasUses(BoardLayer layer, const std::vector<KeyUse>& uses) {
  for (const BoardKey& key : BoardKeys()) {
    std::optional<std::uint16_t> code = BoardCode(key, layer);
    if (!code) continue;
    for (const KeyUse& use : uses)
      if (use.key == *code) return true;
  }
  return false;
}

bool HasPlace(std::uint16_t code) {
  for (const BoardKey& key : BoardKeys())
    for (int layer = 0; layer < kBoardLayers; ++layer)
      if (BoardCode(key, static_cast<BoardLayer>(layer)) == code) return true;
  return false;
}

std::string Board(BoardLayer layer, const std::vector<KeyUse>& uses) {
  std::string width = Number(2 * kMargin + kBoardWidth * kUnit), height = Number(2 * kMargin + kBoardHeight * kUnit);
  std::string name = BoardLayerName(layer);
  std::string heading = layer == kPlainLayer ? std::string("Keys alone")
                                             : name + " and a key (names beginning with " + BoardLayerPrefix(layer) + ")";
  std::string section = std::string("<section class=\"layer\" id=\"layer-") + LayerId(layer) + "\">\n<h2>" + heading + "</h2>\n";
  section += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
             width + " " + height + "\" role=\"img\" aria-label=\"" + name + " layer\">\n";
  for (const BoardKey& key : BoardKeys()) section += KeyPicture(key, layer, uses);
  return section + "</svg>\n</section>\n";
}

std::string Legend() {
  std::string legend = "<div class=\"legend\" id=\"legend\"><strong>Legend</strong>";
  for (const GroupStyle& style : kGroups)
    legend += std::string("<span><i style=\"background:") + style.colour + "\"></i>" + style.name +
              (style.group == kGeneral ? " (Help, Menu)" : " commands") + "</span>";
  legend += std::string("<span><i class=\"macro\" style=\"background:") + kMacroColour + "\"></i>a macro (M)</span>";
  legend += "<span><i class=\"unbound\"></i>not bound</span>";
  legend += "<span><i class=\"nocode\"></i>no key code on this layer</span>";
  legend += "<span>\u00D72 bound more than once: the first is drawn</span>";
  legend += "<p>Commands are shown without the name of their area (<code>ReadAskExit</code> as <code>AskExit</code>) "
            "and cut with \u2026 where they do not fit; a key's tooltip holds its full bindings.</p></div>\n";
  return legend;
}

std::string UnplacedList(const std::vector<KeyUse>& uses) {
  std::string rows;
  for (const KeyUse& use : uses) {
    if (HasPlace(use.key)) continue;
    rows += "<tr><td><code>" + Escaped(KeyWordFor(use.key)) + "</code></td><td>" + HexCode(use.key, 4) + "</td><td>" +
            (use.macro ? "Macro " : "") + Escaped(use.what) + "</td></tr>\n";
  }
  std::string section = "<section id=\"unplaced\">\n<h2>Keys without a place on the board</h2>\n";
  if (rows.empty()) return section + "<p>None: every bound key is drawn above.</p>\n</section>\n";
  return section + "<table>\n<tr><th>Key</th><th>Code</th><th>Runs</th></tr>\n" + rows + "</table>\n</section>\n";
}

constexpr char kStyle[] = R"(<style>
body { font-family: "DejaVu Sans", "Liberation Sans", sans-serif; margin: 8px; color: #222; background: #fff; }
h1 { font-size: 20px; margin: 4px 0; } h2 { font-size: 15px; margin: 14px 0 4px; }
svg { display: block; }
svg text { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; fill: #111; }
.key rect { fill: #fff; stroke: #555; stroke-width: 1; }
.label { font-size: 10px; font-weight: bold; }
.command { font-size: 9px; }
.badge, .count { font-size: 8px; font-weight: bold; fill: #8a4b00; }
.unbound rect { fill: #f3f3f3; stroke: #c4c4c4; } .unbound text { fill: #a8a8a8; }
.nocode rect { fill: #fafafa; stroke: #e0e0e0; } .nocode text { fill: #cfcfcf; }
.macro rect { stroke: #b35c00; stroke-width: 1.5; stroke-dasharray: 4 2; }
.legend { display: flex; flex-wrap: wrap; gap: 4px 16px; align-items: center; font-size: 13px; margin: 8px 0; max-width: 1235px; }
.legend i { display: inline-block; width: 14px; height: 14px; border: 1px solid #555; vertical-align: middle; margin-right: 4px; }
.legend i.macro { border: 1.5px dashed #b35c00; } .legend i.unbound { background: #f3f3f3; border-color: #c4c4c4; }
.legend i.nocode { background: #fafafa; border-color: #e0e0e0; }
.legend p { flex-basis: 100%; margin: 2px 0; }
table { border-collapse: collapse; font-size: 13px; } td, th { border: 1px solid #bbb; padding: 2px 8px; text-align: left; }
)";

std::string GroupRules() {
  std::string rules;
  for (const GroupStyle& style : kGroups) rules += std::string(".") + style.name + " rect { fill: " + style.colour + "; }\n";
  return rules + ".macro rect { fill: " + kMacroColour + "; }\n</style>\n";
}

}  // namespace

DumpResult MapKeyboardFile(std::string_view bytes, const std::string& name) {
  DumpResult checked = DumpKeyboardFile(bytes, name);  // the same reading: a file it refuses has no map
  if (!checked.ok) return checked;
  std::vector<KeyUse> uses = ReadUses(bytes);
  std::size_t macros = 0;
  for (const KeyUse& use : uses) macros += use.macro ? 1 : 0;
  std::string file = Escaped(CommentName(name));
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Keyboard map of " + file +
                     "</title>\n" + kStyle + GroupRules() + "</head>\n<body>\n<h1>Keyboard map of " + file + "</h1>\n";
  std::string drawn;
  std::string boards;
  for (int i = 0; i < kBoardLayers; ++i) {
    auto layer = static_cast<BoardLayer>(i);
    if (!LayerHasUses(layer, uses)) continue;
    drawn += std::string(drawn.empty() ? "" : ", ") + BoardLayerName(layer);
    boards += Board(layer, uses);
  }
  if (boards.empty()) boards = Board(kPlainLayer, uses);  // nothing bound on the board: the bare board
  page += "<p id=\"summary\">" + Counted(uses.size() - macros, "key binding", "key bindings") + " and " +
          Counted(macros, "macro", "macros") + ". Layers drawn (those with bindings): " +
          (drawn.empty() ? std::string("none") : drawn) + ".</p>\n";
  page += Legend() + boards + UnplacedList(uses) + "</body>\n</html>\n";
  return DumpSuccess(page);
}
