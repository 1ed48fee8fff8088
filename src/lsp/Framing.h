// The framing of the language server protocol on a byte stream: each message
// is a header block ("Content-Length: N", other fields ignored, each line
// ended by CR LF or a bare LF, the block by an empty line) and N bytes of
// JSON. The reader takes whatever arrives, in pieces of any size, and gives
// back whole message bodies, or a fault for a header it cannot use; it never
// holds more than one header block and one body at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest header block read; a longer one is a fault.
constexpr std::size_t kMaxHeaderBytes = 8192;
// The largest body taken: a document of a few hundred megabytes still fits;
// a larger body is passed over unread, as a fault.
constexpr std::uint64_t kMaxBodyBytes = 512ull * 1024 * 1024;

struct FrameReader {
  std::string pending;        // bytes received and not yet taken
  std::uint64_t toSkip = 0;   // bytes of a refused body still to pass over
};

enum class FrameKind {
  Body,      // a whole message body
  Fault,     // a header block that gives no usable length (why: text)
  NeedMore,  // nothing whole yet
};

struct Frame {
  FrameKind kind = FrameKind::NeedMore;
  std::string text;  // the body, or what was wrong
};

// Adds received bytes (the rest of a refused body is passed over here).
void FeedBytes(FrameReader& reader, const char* bytes, std::size_t size);

// The next message, fault or NeedMore. A fault's header block is taken away,
// so the next call goes on behind it.
Frame NextFrame(FrameReader& reader);

// A body framed for sending: its header block, then the body.
std::string FramedMessage(const std::string& body);
