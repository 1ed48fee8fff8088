// What the language server tells about a document besides its diagnostics:
// completion, hover, quick fixes and the outline, for the kinds that have them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LspSession.h"

namespace {

// Plays short documents through the server and checks the JSON it answers with. Each test begins
// with a fresh Session, which resets the server, then initializes it and opens documents before
// asking about them by uri. Lines and characters in positions and ranges count from 0 and a
// range's end is exclusive, so the expected numbers are tied to the exact text of the documents:
// changing a word or a line there means recounting them. Completion results are searched by label
// through the two helpers here, the other answers are read directly.
std::vector<std::string> Labels(const Json& items) {
  std::vector<std::string> labels;
  for (const Json& item : items) labels.push_back(item["label"]);
  return labels;
}

// The pointer goes into the caller's array and is valid only as long as that array lives; null
// means that no item has the label.
const Json* ItemLabelled(const Json& items, const std::string& label) {
  for (const Json& item : items) {
    if (item["label"] == label) return &item;
  }
  return nullptr;
}

TEST(LspFeatures, CompletionOffersTheNamesThatMayStandThere) {
  Session session;
  session.Initialize();
  session.Open("file:///MARLIX.LNG", "ST_Imp\nST_ImportFile ST_\n");
  Json items = session.Request("textDocument/completion", TextPosition("file:///MARLIX.LNG", 0, 6))["result"];
  const Json* item = ItemLabelled(items, "ST_ImportFile");
  ASSERT_NE(item, nullptr) << items;
  EXPECT_NE(item->dump().find("Import File"), std::string::npos) << "the default text";
  // The edit replaces the six characters already typed. An insertion at the cursor would leave
  // ST_ImpST_ImportFile.
  EXPECT_EQ((*item)["textEdit"]["range"], RangeJson(0, 0, 0, 6));
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  for (const std::string& label : Labels(items)) EXPECT_EQ(label.rfind("ST_Imp", 0), 0u) << label;
  // Character 17 is right behind the second ST_, which belongs to the text of the definition and
  // not to its name.
  EXPECT_TRUE(session.Request("textDocument/completion", TextPosition("file:///MARLIX.LNG", 1, 17))["result"].empty())
      << "no names in a text";

  session.Open("file:///MARLIX.KEY", "^Ho\nF1 ReadAsk\nF2 Macro \"x\" En\nF3 Help En\n");
  struct Case {
    int line, character;
    // An empty string means that this side is not checked for the case.
    std::string offered, notOffered;
  };
  // What is offered depends on the place in the line: a key name at its start, a command after the
  // key, and key names again after Macro. Help takes no such items, so En behind it does not bring
  // up Enter.
  for (const Case& one : std::vector<Case>{{0, 3, "^Home", "Help"}, {1, 10, "ReadAskExit", "F1"},
                                           {2, 15, "Enter", ""}, {3, 10, "", "Enter"}}) {
    Json offered = session.Request("textDocument/completion", TextPosition("file:///MARLIX.KEY", one.line, one.character))["result"];
    if (!one.offered.empty()) {
      EXPECT_NE(ItemLabelled(offered, one.offered), nullptr) << one.line << offered;
    }
    if (!one.notOffered.empty()) {
      EXPECT_EQ(ItemLabelled(offered, one.notOffered), nullptr) << one.line;
    }
  }
  // The item is copied within this statement, because the answer it points into is a temporary
  // that is gone afterwards.
  Json key = *ItemLabelled(session.Request("textDocument/completion", TextPosition("file:///MARLIX.KEY", 0, 3))["result"], "^Home");
  EXPECT_EQ(key["detail"], "key 0x7700");
  // The caret is part of the key name, so the replaced range starts at character 0 and not at the
  // H.
  EXPECT_EQ(key["textEdit"]["range"], RangeJson(0, 0, 0, 3));

  session.Open("file:///A.HLP", "*\n");
  EXPECT_EQ(Labels(session.Request("textDocument/completion", TextPosition("file:///A.HLP", 0, 1))["result"]),
            (std::vector<std::string>{"*B ", "*E"}));
  session.Open("file:///A.CHS", "E\n");
  EXPECT_EQ(Labels(session.Request("textDocument/completion", TextPosition("file:///A.CHS", 0, 1))["result"]),
            (std::vector<std::string>{"END"}));
}

TEST(LspFeatures, HoverTellsWhatANameOrATableLineStandsFor) {
  Session session;
  session.Initialize();
  session.Open("file:///MARLIX.KEY", "F1 Help\n@x ReadAskExit\nF2 Macro Enter\n");
  session.Open("file:///MARLIX.LNG", "ST_ImportStatus Now %s\n");
  session.Open("file:///A.CHS", "1\n2\n1\nname\n; a comment\nname b\nx\n\\d228 a \\x41 z\nEND\n");
  session.Open("file:///B.CHS", "1\n2\n2\nname\nname b\n\\0\n");
  session.Open("file:///A.ESC", "name\nae \\d132\nEND\n");
  session.Open("file:///A.RAN", "- early\nNews\n  * item\n");
  session.Open("file:///A.HLP", "about\n*B 4, Keys\ntext\n*E\n");
  struct Case {
    std::string uri;
    int line, character;
    std::vector<std::string> shown;
  };
  // Most rows show a value worked out from the line. The bound code of Enter, 0x320D, keeps 0x0D
  // in the low byte and has 0x32 in the high one. The notation \d228 is decimal and gives 0xE4,
  // while \x41 is hexadecimal. For the language name it is the default text, Importing from %s,
  // that is shown, not the document's own.
  const std::vector<Case> cases = {
      {"file:///MARLIX.KEY", 0, 4, {"Help", "General command", "0xFF01"}},
      {"file:///MARLIX.KEY", 1, 5, {"ReadAskExit", "Read command", "0xFF11", "group 32"}},
      {"file:///MARLIX.KEY", 2, 11, {"Enter", "key, code 0x000D", "bound as 0x320D"}},
      {"file:///MARLIX.KEY", 0, 0, {"F1", "key, code 0x3B00"}},
      {"file:///MARLIX.LNG", 0, 3, {"ST_ImportStatus", "slot 3", "Importing from %s", "Directives: `%s`"}},
      {"file:///A.CHS", 2, 0, {"Header line 3", "range_mode"}},
      {"file:///A.CHS", 6, 0, {"Entry 0x00 (0)", "Replaced by", "0x78 (120), `x`"}},
      {"file:///A.CHS", 7, 0, {"Entry 0x01 (1)", "☺", "U+263A", "0xE4 (228), `Σ` in code page 437, U+03A3", "0x61", "0x41"}},
      {"file:///A.CHS", 8, 0, {"END: the table ends here"}},
      {"file:///B.CHS", 5, 0, {"Entry 0x80 (128), `Ç`", "U+00C7", "Replaced by: nothing"}},
      {"file:///A.ESC", 0, 1, {"name"}},
      {"file:///A.ESC", 1, 0, {"Pair", "0x61 (97), `a`", "0x65 (101), `e`", "0x84 (132), `ä` in code page 437, U+00E4"}},
      {"file:///A.RAN", 0, 0, {"Item of list 0 of no group"}},
      {"file:///A.RAN", 2, 3, {"Item of list 1 of group News"}},
      {"file:///A.HLP", 0, 0, {"Commentary"}},
      {"file:///A.HLP", 1, 0, {"Start of help block 4 Keys"}},
      {"file:///A.HLP", 2, 0, {"Help block 4 Keys"}},
  };
  for (const Case& one : cases) {
    Json hover = session.Request("textDocument/hover", TextPosition(one.uri, one.line, one.character))["result"];
    // A place without a hover has a null result; stopping here avoids reading a text from it.
    ASSERT_TRUE(hover.contains("contents")) << one.uri << " line " << one.line << hover;
    const std::string text = hover["contents"]["value"];
    // Only the presence of each part is checked, so its place in the hover and any further text
    // are free.
    for (const std::string& part : one.shown) EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  // Character 18 is the w of Now, in the text behind the name.
  EXPECT_TRUE(session.Request("textDocument/hover", TextPosition("file:///MARLIX.LNG", 0, 18))["result"].is_null());
  EXPECT_TRUE(session.Request("textDocument/hover", TextPosition("file:///A.CHS", 4, 0))["result"].is_null()) << "a comment";
  EXPECT_TRUE(session.Request("textDocument/hover", TextPosition("file:///A.CHS", 99, 0))["result"].is_null());
}

TEST(LspFeatures, QuickFixesReplaceAnUnknownNameWithTheClosestOnes) {
  Session session;
  session.Initialize();
  const std::string uri = "file:///MARLIX.KEY";
  session.Open(uri, "F1 Help\nF2 ReadAskExti\nFo1 Help\nF3 Macro Entr\n");
  Json range = RangeJson(0, 0, 3, 0);
  Json actions = session.Request("textDocument/codeAction", {{"textDocument", {{"uri", uri}}}, {"range", range}, {"context", {{"diagnostics", Json::array()}}}})["result"];
  std::vector<std::string> titles;
  for (const Json& action : actions) titles.push_back(action["title"]);
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions[0]["title"], "Replace ReadAskExti with ReadAskExit");
  EXPECT_EQ(actions[0]["kind"], "quickfix");
  EXPECT_TRUE(actions[0]["isPreferred"].get<bool>());
  // ReadAskExti starts at character 3 and has 11 letters, hence the end at 14.
  EXPECT_EQ(actions[0]["edit"]["changes"][uri][0], (Json{{"range", RangeJson(1, 3, 1, 14)}, {"newText", "ReadAskExit"}}));
  EXPECT_EQ(actions[0]["diagnostics"][0]["message"], "Invalid command: ReadAskExti (did you mean ReadAskExit?)");
  // Looks through the titles gathered from the first answer, wherever they stand in it; the list
  // is not refreshed when actions is assigned again below.
  auto offered = [&](const std::string& title) { return std::find(titles.begin(), titles.end(), title) != titles.end(); };
  EXPECT_TRUE(offered("Replace Fo1 with F1")) << "an unknown key name (a warning)";
  EXPECT_TRUE(offered("Replace Entr with Enter")) << "a macro item takes key names too";

  session.Open("file:///MARLIX.LNG", "ST_Imprtfile x\n");
  actions = session.Request("textDocument/codeAction", {{"textDocument", {{"uri", "file:///MARLIX.LNG"}}}, {"range", RangeJson(0, 0, 0, 0)}})["result"];
  ASSERT_FALSE(actions.empty());
  // The missing o and the small f are both mended, since the new text is the name in its defined
  // spelling.
  EXPECT_EQ(actions[0]["edit"]["changes"]["file:///MARLIX.LNG"][0]["newText"], "ST_ImportFile");
  // Lines outside the range get none.
  EXPECT_TRUE(session.Request("textDocument/codeAction", {{"textDocument", {{"uri", uri}}}, {"range", RangeJson(0, 0, 0, 5)}})["result"].empty());
}

TEST(LspFeatures, OutlineOfRandomGroupsAndHelpBlocks) {
  Session session;
  session.Initialize();
  session.Open("file:///A.RAN", "; c\nDefault:\n- hi\nNetmail = {\n  Sysops\n}\nQuotes\n- q\n");
  Json symbols = session.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///A.RAN"}}}})["result"];
  ASSERT_EQ(symbols.size(), 2u) << symbols;
  EXPECT_EQ(symbols[0]["name"], "Default:");
  EXPECT_EQ(symbols[0]["detail"], "template");
  EXPECT_EQ(symbols[0]["range"], RangeJson(1, 0, 5, 1));
  EXPECT_EQ(symbols[1]["name"], "Quotes");
  EXPECT_EQ(symbols[1]["range"], RangeJson(6, 0, 8, 0));

  session.Open("file:///MARLIX.HLP", "intro\n*B 12, Main menu\ntext\n*E\n*B 7\nmore\n*b 70000,Last\n");
  symbols = session.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///MARLIX.HLP"}}}})["result"];
  ASSERT_EQ(symbols.size(), 3u) << symbols;
  EXPECT_EQ(symbols[0]["name"], "12 Main menu");
  // The range takes in the closing *E, whose two characters give the end at 2. The intro line
  // before the block yields no symbol.
  EXPECT_EQ(symbols[0]["range"], RangeJson(1, 0, 3, 2));
  EXPECT_EQ(symbols[1]["name"], "7");
  EXPECT_EQ(symbols[1]["range"], RangeJson(4, 0, 5, 4));
  // The number is kept in 16 bits: 70000 - 65536 = 4464. The small b in the document shows that
  // the marker's case does not matter.
  EXPECT_EQ(symbols[2]["name"], "4464 Last");
  // This looks at the whole answer and not at its result: no document with this uri was opened in
  // this session, and the request is answered with an error.
  EXPECT_TRUE(session.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///MARLIX.KEY"}}}}).contains("error"));
}

}  // namespace
