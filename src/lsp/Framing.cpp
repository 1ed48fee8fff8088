// The message reader and writer of the language server's byte stream.
#include "lsp/Framing.h"

#include <algorithm>
#include <cctype>

namespace {

bool StartsWithFolded(const std::string& line, const char* word) {
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= line.size() || std::tolower(static_cast<unsigned char>(line[i])) != word[i]) return false;
  }
  return true;
}

// The value of "Content-Length:" in one header line: digits only, blanks
// around them allowed. False when the line is another field; *valid false
// when it is this field with a value that is no length.
bool ContentLengthOf(std::string line, std::uint64_t& length, bool& valid) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!StartsWithFolded(line, "content-length:")) return false;
  std::size_t at = sizeof "content-length:" - 1;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  std::size_t end = line.size();
  while (end > at && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  valid = end > at && end - at <= 19;
  length = 0;
  for (std::size_t i = at; valid && i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') valid = false;
    length = length * 10 + static_cast<unsigned>(line[i] - '0');
  }
  return true;
}

// Where the header block in pending ends: the first byte after its empty
// line, with blockEnd where that empty line begins; npos while it has not come.
std::size_t HeaderEnd(const std::string& pending, std::size_t& blockEnd) {
  for (std::size_t lineStart = 0;;) {
    std::size_t lineFeed = pending.find('\n', lineStart);
    if (lineFeed == std::string::npos) return std::string::npos;
    std::size_t length = lineFeed - lineStart;
    if (length == 0 || (length == 1 && pending[lineStart] == '\r')) {
      blockEnd = lineStart;
      return lineFeed + 1;
    }
    lineStart = lineFeed + 1;
  }
}

}  // namespace

void FeedBytes(FrameReader& reader, const char* bytes, std::size_t size) {
  std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(reader.toSkip, size));
  reader.toSkip -= skipped;
  reader.pending.append(bytes + skipped, size - skipped);
}

Frame NextFrame(FrameReader& reader) {
  std::string& pending = reader.pending;
  // Line ends between messages are passed over.
  std::size_t first = pending.find_first_not_of("\r\n");
  pending.erase(0, first == std::string::npos ? pending.size() : first);
  std::size_t blockEnd = 0;
  std::size_t bodyStart = HeaderEnd(pending, blockEnd);
  if (bodyStart == std::string::npos) {
    if (pending.size() <= kMaxHeaderBytes) return {};
    pending.erase(0, pending.size() - 3);  // what may still begin a line end
    return {FrameKind::Fault, "header longer than " + std::to_string(kMaxHeaderBytes) + " bytes"};
  }
  if (bodyStart > kMaxHeaderBytes) {
    pending.erase(0, bodyStart);
    return {FrameKind::Fault, "header longer than " + std::to_string(kMaxHeaderBytes) + " bytes"};
  }
  bool found = false;
  bool valid = false;
  std::uint64_t length = 0;
  for (std::size_t at = 0; at < blockEnd && !found;) {
    std::size_t end = pending.find('\n', at);
    found = ContentLengthOf(pending.substr(at, end - at), length, valid);
    at = end + 1;
  }
  if (!found || !valid) {
    pending.erase(0, bodyStart);
    return {FrameKind::Fault, found ? "Content-Length is no number" : "no Content-Length in the header"};
  }
  if (length > kMaxBodyBytes) {
    pending.erase(0, bodyStart);
    std::uint64_t here = std::min<std::uint64_t>(length, pending.size());
    pending.erase(0, static_cast<std::size_t>(here));
    reader.toSkip = length - here;
    return {FrameKind::Fault, "message of " + std::to_string(length) + " bytes, more than the " +
                                  std::to_string(kMaxBodyBytes) + " taken"};
  }
  if (pending.size() - bodyStart < length) return {};
  Frame frame{FrameKind::Body, pending.substr(bodyStart, static_cast<std::size_t>(length))};
  pending.erase(0, bodyStart + static_cast<std::size_t>(length));
  return frame;
}

std::string FramedMessage(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
