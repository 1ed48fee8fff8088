// The language server's protocol: the framing of messages, the answers to
// whatever a client sends (JSON-RPC errors, the life cycle), and the
// diagnostics of each kind of source, compared with what velquist -nW
// --messages=gnu prints for the same file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestHome.h"
#include "lsp/Framing.h"
#include "lsp/Json.h"
#include "report/Complaints.h"
#include "lsp/Server.h"
#include "LspSession.h"

namespace {

TEST(LspFraming, MessagesInPiecesOfAnySizeAndFaultsSkipped) {
  const std::string body = R"({"jsonrpc":"2.0","method":"x"})";
  const std::string stream = "\r\nContent-Type: x\r\ncontent-length:  " + std::to_string(body.size()) +
                             "\r\n\r\n" + body + "Content-Length: 2\n\n{}" + "Content-Length: x1\r\n\r\n" +
                             "Foo: bar\r\n\r\n" + FramedMessage(body);
  // Fed byte by byte, and in one piece: the same frames.
  for (std::size_t step : {std::size_t{1}, stream.size()}) {
    FrameReader reader;
    std::vector<std::string> seen;
    for (std::size_t at = 0; at < stream.size(); at += step) {
      FeedBytes(reader, stream.data() + at, std::min(step, stream.size() - at));
      for (Frame frame = NextFrame(reader); frame.kind != FrameKind::NeedMore; frame = NextFrame(reader)) {
        seen.push_back((frame.kind == FrameKind::Body ? "body " : "fault ") + frame.text);
      }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"body " + body, "body {}", "fault Content-Length is no number",
                                              "fault no Content-Length in the header", "body " + body}));
  }
}

TEST(LspFraming, OversizedHeaderAndBodyArePassedOver) {
  FrameReader reader;
  std::string endless(kMaxHeaderBytes + 10, 'a');
  FeedBytes(reader, endless.data(), endless.size());
  EXPECT_EQ(NextFrame(reader).kind, FrameKind::Fault);
  EXPECT_LE(reader.pending.size(), 3u);

  FrameReader big;
  const std::string header = "\r\n\r\nContent-Length: " + std::to_string(kMaxBodyBytes + 5) + "\r\n\r\nabc";
  FeedBytes(big, header.data(), header.size());
  EXPECT_EQ(NextFrame(big).kind, FrameKind::Fault);
  EXPECT_EQ(big.toSkip, kMaxBodyBytes + 2);
  std::string rest(static_cast<std::size_t>(kMaxBodyBytes % 4096) + 2, 'z');
  big.toSkip = rest.size();  // the rest of the body, as it would come
  const std::string next = rest + FramedMessage("{}");
  FeedBytes(big, next.data(), next.size());
  Frame frame = NextFrame(big);
  EXPECT_EQ(frame.kind, FrameKind::Body);
  EXPECT_EQ(frame.text, "{}");
}

TEST(LspServer, ErrorsForWhatIsNoValidRequest) {
  Session session;
  struct Case {
    std::string body;
    int code;
  };
  const std::vector<Case> beforeInitialize = {
      {"{not json", -32700},
      {"[1,2]", -32600},
      {R"({"jsonrpc":"2.0","id":1})", -32600},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"initialize"})", -32600},
      {R"({"jsonrpc":"2.0","id":2,"method":7})", -32600},
      {R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{}})", -32002},
  };
  for (const Case& one : beforeInitialize) {
    std::vector<Json> answers = session.SendText(one.body);
    ASSERT_EQ(answers.size(), 1u) << one.body;
    EXPECT_EQ(answers[0]["error"]["code"], one.code) << one.body;
  }
  Json initialized = session.Request("initialize", Json::object());
  EXPECT_TRUE(initialized["result"]["capabilities"]["hoverProvider"].get<bool>());
  EXPECT_EQ(initialized["result"]["serverInfo"]["name"], "velquist-lsp");
  EXPECT_EQ(session.Request("initialize", Json::object())["error"]["code"], -32600);
  EXPECT_EQ(session.Request("workspace/frobnicate", Json::object())["error"]["code"], -32601);
  // A document never opened, and parameters of every wrong shape.
  for (const Json& params : {Json{{"textDocument", {{"uri", "file:///never/MARLIX.KEY"}}}, {"position", {{"line", 0}, {"character", 0}}}},
                             Json("text"), Json{{"textDocument", 5}}, Json{{"textDocument", {{"uri", 7}}}}}) {
    for (const char* method : {"textDocument/hover", "textDocument/completion", "textDocument/codeAction", "textDocument/documentSymbol"}) {
      EXPECT_EQ(session.Request(method, params)["error"]["code"], -32602) << method << params;
    }
  }
  // Notifications never draw an answer, whatever they hold.
  EXPECT_TRUE(session.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}, {"params", {{"contentChanges", 3}}}}).empty());
  EXPECT_TRUE(session.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"}, {"params", {{"textDocument", {{"uri", "file:///a.txt"}, {"text", "x"}}}}}}).empty());
  EXPECT_TRUE(session.Send({{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 1}}}}).empty());
  // Shutdown, then only errors, then exit with 0.
  EXPECT_TRUE(session.Request("shutdown", nullptr)["result"].is_null());
  EXPECT_EQ(session.Request("textDocument/hover", Json::object())["error"]["code"], -32600);
  session.Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
  EXPECT_FALSE(session.running);
  EXPECT_EQ(ServerExitCode(), 0);
}

// velquist -nW --messages=gnu on a file holding text, its standard error's
// lines with the file's name cut off, in a UTF-8 locale (as an editor's
// server shows its messages).
std::vector<std::string> GnuLines(const std::string& name, const std::string& text) {
  TempHome home;
  std::ofstream(home.File(name), std::ios::binary) << text;
  ProgramOptions options;
  options.arguments = {"-nWq", "--messages=gnu", home.File(name)};
  options.captureErrors = true;
  options.locale = "C.UTF-8";
  ProgramResult result = RunProgram(options);
  std::vector<std::string> lines;
  std::size_t at = 0;
  const std::string prefix = home.File(name) + ":";
  for (std::size_t end; (end = result.errors.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = result.errors.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

// The diagnostics as "LINE: message" lines, warnings with "warning: ".
std::vector<std::string> AsGnuLines(const Json& published) {
  std::vector<std::string> lines;
  for (const Json& diagnostic : published["params"]["diagnostics"]) {
    EXPECT_EQ(diagnostic["source"], "velquist");
    const bool warning = diagnostic["severity"] == 2;
    if (warning) {
      EXPECT_TRUE(diagnostic.contains("code"));
    }
    lines.push_back(std::to_string(diagnostic["range"]["start"]["line"].get<int>() + 1) + ": " +
                    (warning ? "warning: " : "") + diagnostic["message"].get<std::string>());
  }
  return lines;
}

TEST(LspServer, DiagnosticsOfEveryKindAreThoseOfACheckRun) {
  struct Case {
    std::string name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"MARLIX.LNG", "; texts\nST_ImportFile Import it\nST_Imprtfile Oops\nST_ImportStatus No directive\n\nST_ImportFile Twice\n"},
      {"marlix.key", "F1 Help\nF2 ReadAskExti\nHelp F3\nFoo Help\nF2 Macro \"ab\" Nonsense Enter\n"},
      {"NEWS.RAN", "- before\nGroup\n-\nGroup\nX = a\n"},
      {"MARLIX.HLP", "*B 1,One\ntext\n*B 1,Two\n*E\n*E\n*Bx\n"},
      {"KOI8.CHS", "1\n2\n3\nA NAME FAR TOO LONG FOR IT\nb\n\\d999 \\q\n\\x\n"},
      {"GERMAN.ESC", "A NAME FAR TOO LONG FOR THE FIELD\nae \\d228\noe \\d 246\n"},
  };
  for (const Case& one : cases) {
    Session session;
    session.Initialize();
    Json published = session.Open("file:///home/ann/marlix/" + one.name, one.text);
    ASSERT_EQ(published["method"], "textDocument/publishDiagnostics") << one.name;
    EXPECT_EQ(published["params"]["uri"], "file:///home/ann/marlix/" + one.name);
    std::vector<std::string> expected = GnuLines(one.name, one.text);
    EXPECT_FALSE(expected.empty()) << one.name;
    EXPECT_EQ(AsGnuLines(published), expected) << one.name;
  }
}

TEST(LspServer, DiagnosticRangesAndChangesAndTheKindByLanguageId) {
  Session session;
  session.Initialize();
  // The kind from the language id when the name has no known extension.
  Json published = session.Open("untitled:Untitled-1", "F1 Help\n  F2   ReadAskExti  \n", "marlix-key");
  ASSERT_EQ(published["params"]["diagnostics"].size(), 1u);
  EXPECT_EQ(published["params"]["diagnostics"][0]["range"], RangeJson(1, 7, 1, 18));
  EXPECT_EQ(published["params"]["diagnostics"][0]["severity"], 1);
  // A change (the whole text, then a range) checks again.
  std::vector<Json> sent = session.Send({{"jsonrpc", "2.0"},
                                         {"method", "textDocument/didChange"},
                                         {"params",
                                          {{"textDocument", {{"uri", "untitled:Untitled-1"}, {"version", 2}}},
                                           {"contentChanges", Json::array({{{"text", "F1 Hlp\n"}},
                                                                           {{"range", RangeJson(0, 4, 0, 4)}, {"text", "e"}}})}}}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"]["version"], 2);
  EXPECT_TRUE(sent[0]["params"]["diagnostics"].empty()) << sent[0];
  // A language id of no kind and no extension: not ours, nothing published.
  EXPECT_TRUE(session.Open("file:///notes.txt", "F1 Nothing\n", "plaintext").is_null());
  // A line longer than the line buffer is counted in pieces, as the compiler
  // counts it (its line feed alone is line 2), and each report is put on the
  // document's line.
  const std::string longLine = std::string(1023, 'x') + "\nZZ_Unknown text\n";
  Json pieces = session.Open("file:///MARLIX.LNG", longLine);
  EXPECT_EQ(GnuLines("MARLIX.LNG", longLine).back(), "3: Unknown language: ZZ_Unknown");
  ASSERT_EQ(pieces["params"]["diagnostics"].size(), 3u);
  EXPECT_EQ(pieces["params"]["diagnostics"][2]["message"], "Unknown language: ZZ_Unknown");
  EXPECT_EQ(pieces["params"]["diagnostics"][2]["range"], RangeJson(1, 0, 1, 10));
  // Closing the document clears its diagnostics.
  sent = session.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didClose"}, {"params", {{"textDocument", {{"uri", "file:///MARLIX.LNG"}}}}}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0]["params"]["diagnostics"].empty());
}

// A source with a mistake on each of many lines: the first reports and one
// that tells how many more there were, not millions of diagnostics.
TEST(LspServer, DiagnosticsOfAHugeSourceAreBounded) {
  Session session;
  session.Initialize();
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "F1 Nonsense\n";
  Json published = session.Open("file:///MARLIX.KEY", text);
  const Json& diagnostics = published["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), kReportsKept + 1);
  EXPECT_EQ(diagnostics[0]["message"], "Invalid command: Nonsense");
  EXPECT_EQ(diagnostics[kReportsKept - 1]["range"]["start"]["line"], static_cast<int>(kReportsKept) - 1);
  EXPECT_EQ(diagnostics[kReportsKept]["message"], "500 more complaints and warnings not shown (only the first 1000 are)");
}

// The client's Unicode text is read in code page 437, and columns stay the
// protocol's UTF-16 ones: é is the byte 0x82, a character beyond the Basic
// Multilingual Plane two "?" bytes for its two UTF-16 units.
TEST(LspServer, TextIsReadInCodePage437WithUtf16Columns) {
  Session session;
  session.Initialize();
  Json published = session.Open("file:///MARLIX.KEY", "F1 H\u00e9lp\n\U0001F600 F2 Z\u00ffz\n");
  const Json& diagnostics = published["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 2u) << diagnostics;
  EXPECT_EQ(diagnostics[0]["message"], "Invalid command: H\u00e9lp (did you mean Help?)");
  EXPECT_EQ(diagnostics[0]["range"], RangeJson(0, 3, 0, 7));
  EXPECT_EQ(diagnostics[1]["message"], "Invalid command: F2");
  EXPECT_EQ(diagnostics[1]["range"], RangeJson(1, 3, 1, 5)) << "after the two units of the key";
  EXPECT_EQ(AsGnuLines(published), GnuLines("MARLIX.KEY", "F1 H\x82lp\n?? F2 Z\x98z\n"));
}

// The program itself on a stream: a message header without a length, a
// request, and the client gone without exit.
TEST(LspProgram, AnswersOnItsStandardOutputAndEndsWhenTheClientGoes) {
  TempHome home;
  const std::string start = "Foo: 1\r\n\r\n" + FramedMessage(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  const std::string end = FramedMessage(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
                          FramedMessage(R"({"jsonrpc":"2.0","method":"exit"})") + "never read";
  for (bool withExit : {true, false}) {
    const std::string given = withExit ? start + end : start;
    std::ofstream(home.File("in"), std::ios::binary) << given;
    std::string command = "timeout 20 " + std::string(VELQUIST_LSP_BINARY) + " <" + home.File("in") + " >" + home.File("out");
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), withExit ? 0 : 1);
    std::vector<Json> answers = Messages(home.Read("out"));
    ASSERT_EQ(answers.size(), withExit ? 3u : 2u);
    EXPECT_EQ(answers[0]["error"]["code"], -32700);
    EXPECT_EQ(answers[1]["id"], 1);
  }
}

}  // namespace
