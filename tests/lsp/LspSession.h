// A language server in-process for the tests: each call hands it one
// message and gives back what it sent.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/Framing.h"
#include "lsp/Json.h"
#include "lsp/Server.h"

// The bodies of the framed messages in outbox.
inline std::vector<Json> Messages(const std::string& outbox) {
  FrameReader reader;
  FeedBytes(reader, outbox.data(), outbox.size());
  std::vector<Json> messages;
  for (Frame frame = NextFrame(reader); frame.kind == FrameKind::Body; frame = NextFrame(reader)) {
    messages.push_back(Json::parse(frame.text));
  }
  EXPECT_TRUE(reader.pending.empty());
  return messages;
}

// A server in-process: each call hands it one message and gives back what it sent.
struct Session {
  Session() { ResetServer(); }
  std::vector<Json> Send(const Json& message) { return SendText(message.dump()); }
  std::vector<Json> SendText(const std::string& body) {
    std::string outbox;
    running = HandleMessage(body, outbox);
    return Messages(outbox);
  }
  Json Request(const std::string& method, const Json& params) {
    std::vector<Json> answers = Send({{"jsonrpc", "2.0"}, {"id", ++lastId}, {"method", method}, {"params", params}});
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Json() : answers.back();
  }
  void Initialize() { Request("initialize", {{"capabilities", Json::object()}}); }
  // Opens a document; the diagnostics it draws.
  Json Open(const std::string& uri, const std::string& text, const std::string& languageId = "") {
    std::vector<Json> sent = Send({{"jsonrpc", "2.0"},
                                   {"method", "textDocument/didOpen"},
                                   {"params", {{"textDocument", {{"uri", uri}, {"languageId", languageId}, {"version", 1}, {"text", text}}}}}});
    return sent.empty() ? Json() : sent.back();
  }
  int lastId = 0;
  bool running = true;
};

inline Json TextPosition(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}
