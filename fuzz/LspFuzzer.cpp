// Fuzz target of the language server's message reader and handling: the
// input is the byte stream a client sends, handed to the reader in pieces
// whose sizes its first bytes choose; every frame is handled by a fresh
// server, and whatever it sends back must be framed messages of JSON.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lsp/Framing.h"
#include "lsp/Json.h"
#include "lsp/Server.h"

namespace {

// Everything sent must read back as whole messages of valid JSON.
void RequireFramedJson(const std::string& outbox) {
  FrameReader reader;
  FeedBytes(reader, outbox.data(), outbox.size());
  for (Frame frame = NextFrame(reader); frame.kind != FrameKind::NeedMore; frame = NextFrame(reader)) {
    if (frame.kind != FrameKind::Body || Json::parse(frame.text, nullptr, false).is_discarded()) {
      std::fprintf(stderr, "velquist fuzz: the server sent a message that is no framed JSON\n");
      std::abort();
    }
  }
  if (!reader.pending.empty()) {
    std::fprintf(stderr, "velquist fuzz: the server sent a partial message\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
  ResetServer();
  FrameReader reader;
  bool running = true;
  for (std::size_t at = 0; at < size && running; at += piece) {
    FeedBytes(reader, reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
    for (Frame frame = NextFrame(reader); running && frame.kind != FrameKind::NeedMore; frame = NextFrame(reader)) {
      std::string outbox;
      if (frame.kind == FrameKind::Fault) {
        HandleFrameFault(frame.text, outbox);
      } else {
        running = HandleMessage(frame.text, outbox);
      }
      RequireFramedJson(outbox);
    }
  }
  ResetServer();
  return 0;
}
