// The map of a keyboard file, read in-process: which key of which layer each
// binding lands on, what it shows, the layers drawn, macros, keys bound twice,
// the keys without a place on the board, and texts made safe for the page.
// (tests/map/render-map.sh renders the page in a browser.)
#include <gtest/gtest.h>

#include "DumpTestSupport.h"
#include "dump/KeyboardMap.h"
#include "keyboard/Keyboard.h"

namespace {

std::string Map(const std::string& source) {
  std::string file = CompileIn(CompileKeyboard, "MARLIX.KEY", source, "MARLIX.KBD");
  DumpResult result = MapKeyboardFile(file, "MARLIX.KBD");
  EXPECT_TRUE(result.ok) << result.message;
  return result.text;
}

// The picture of one key, from its <g> to its </g>; "" when there is none.
std::string Key(const std::string& page, const std::string& id) {
  std::size_t at = page.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "";
  std::size_t start = page.rfind("<g ", at);
  return page.substr(start, page.find("</g>", at) + 4 - start);
}

TEST(KeyboardMap, BindingsLandOnTheirKeysAndLayers) {
  std::string page = Map(
      "F1 Help\n"
      "@X ReadAskExit\n"
      "^Home ReadGotoFirstMsg\n"
      "Enter EditNewline\n"
      "#F3 ReadToggleRealMsgno\n"
      "$1C0D EditNewline\n"
      "F1 Menu\n"
      "@F1 Macro \"Thanks <&>\" Enter\n");
  EXPECT_EQ(Key(page, "plain-F1"),
            "<g class=\"key bound General\" id=\"plain-F1\" data-key=\"F1\"><title>F1: Help\nF1: Menu\n(bound 2 times; the "
            "first is drawn)</title><rect x=\"114\" y=\"8\" width=\"50\" height=\"50\" rx=\"4\"/><text class=\"label\" "
            "x=\"118\" y=\"20\">F1</text><text class=\"command\" x=\"118\" y=\"33\">Help</text><text class=\"count\" "
            "x=\"160\" y=\"54\" text-anchor=\"end\">\u00D72</text></g>");
  EXPECT_NE(Key(page, "alt-X").find(">AskExit</text>"), std::string::npos)
      << Key(page, "alt-X");
  // Cut at its capitals into two lines, the second abbreviated; the whole
  // name in the tooltip.
  std::string home = Key(page, "ctrl-Home");
  EXPECT_NE(home.find("class=\"key bound Read abbreviated\""), std::string::npos) << home;
  EXPECT_NE(home.find("<title>^Home: ReadGotoFirstMsg</title>"), std::string::npos);
  EXPECT_NE(home.find(">Goto</text>"), std::string::npos);
  EXPECT_NE(home.find(">FirstM\u2026</text>"), std::string::npos);
  EXPECT_NE(Key(page, "shift-F3").find(">RealMs\u2026</text>"), std::string::npos) << Key(page, "shift-F3");
  // Ctrl+J gives the code of ^Enter, Ctrl+M that of Enter: drawn on both keys.
  EXPECT_NE(Key(page, "plain-Enter").find(">Newline</text>"), std::string::npos);
  EXPECT_NE(Key(page, "ctrl-M").find("<title>Enter: EditNewline</title>"), std::string::npos) << Key(page, "ctrl-M");
  // A macro: marked, its items shown and in the tooltip, made safe.
  std::string macro = Key(page, "alt-F1");
  EXPECT_NE(macro.find("class=\"key bound macro abbreviated\""), std::string::npos) << macro;
  EXPECT_NE(macro.find("<title>@F1: Macro &quot;Thanks &lt;&amp;&gt;&quot; Enter</title>"), std::string::npos) << macro;
  EXPECT_NE(macro.find(">M</text>"), std::string::npos);
  // Unbound keys dimmed, keys without a code on a layer too; the layers that
  // have bindings drawn and no other.
  EXPECT_NE(Key(page, "plain-F2").find("class=\"key unbound\""), std::string::npos);
  EXPECT_NE(Key(page, "shift-CapsLock").find("class=\"key nocode\""), std::string::npos);
  for (const char* layer : {"plain", "shift", "ctrl", "alt"})
    EXPECT_NE(page.find(std::string("id=\"layer-") + layer + "\""), std::string::npos) << layer;
  EXPECT_EQ(Map("^A EditGoBegLine\n").find("id=\"layer-plain\""), std::string::npos);
  // $1C0D is the scan code of Enter with a carriage return: no key of the
  // board gives it, so it is listed.
  EXPECT_NE(page.find("<tr><td><code>$1C0D</code></td><td>0x1C0D</td><td>EditNewline</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"summary\">7 key bindings and 1 macro. Layers drawn (those with bindings): plain, "
                      "Shift, Ctrl, Alt.</p>"),
            std::string::npos);
}

TEST(KeyboardMap, EveryByteOfTheFileIsSafeOnThePage) {
  // Control bytes and bytes of 128 and above in a macro show as their PC
  // characters: the page holds no control byte but the line feed.
  std::string page = Map("F2 Macro \"\x01\x7F\xE9\xFF\"\n");
  for (char c : page) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << static_cast<int>(c);
  EXPECT_NE(page.find("<title>F2: Macro ^A ^BackSpace &quot;\u0398\u00A0&quot;</title>"), std::string::npos) << Key(page, "plain-F2");
}

TEST(KeyboardMap, AFileTheReaderRefusesHasNoMap) {
  DumpResult refused = MapKeyboardFile(std::string("\x01\x00", 2), "K.KBD");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "K.KBD: offset 2: the file ends inside its 1 key binding or before the number of macros");
  DumpResult empty = MapKeyboardFile(std::string(4, '\0'), "K.KBD");
  ASSERT_TRUE(empty.ok);
  EXPECT_NE(empty.text.find("0 key bindings and 0 macros. Layers drawn (those with bindings): none."), std::string::npos);
  EXPECT_NE(empty.text.find("id=\"layer-plain\""), std::string::npos);  // the bare board
}

}  // namespace
