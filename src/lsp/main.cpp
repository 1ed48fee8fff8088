// velquist-lsp: the language server of Velquist's six kinds of sources, on
// standard input and output. Reads framed messages as they come, answers
// each, and ends at the client's exit, or cleanly when the client goes away.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "lsp/Framing.h"
#include "lsp/Server.h"

namespace {

// Writes all of text to standard output; false when the client is gone.
bool WriteAll(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    ssize_t wrote = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

const char kUsage[] =
    "Usage: velquist-lsp [--stdio]\n"
    "The language server of Velquist's sources (.CHS .ESC .LNG .KEY .RAN .HLP):\n"
    "the language server protocol on standard input and output, for an editor\n"
    "to start. Diagnostics, completion, hover, quick fixes and outlines.\n"
    "\n"
    "  --stdio        talk on standard input and output (the only way; the default)\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n";

}  // namespace

int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
      std::fputs("velquist-lsp " VELQUIST_VERSION "\n", stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--stdio") != 0) {
      std::fprintf(stderr, "velquist-lsp: unrecognized argument '%s'\nTry 'velquist-lsp --help' for more information.\n",
                   argv[i]);
      return 2;
    }
  }
  std::signal(SIGPIPE, SIG_IGN);  // a client gone is a failed write, not a death
  ResetServer();
  FrameReader reader;
  std::string outbox;
  static char chunk[64 * 1024];
  for (;;) {
    ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return ServerExitCode();  // the client went away
    FeedBytes(reader, chunk, static_cast<std::size_t>(got));
    for (Frame frame = NextFrame(reader); frame.kind != FrameKind::NeedMore; frame = NextFrame(reader)) {
      bool goOn = true;
      if (frame.kind == FrameKind::Fault) {
        HandleFrameFault(frame.text, outbox);
      } else {
        goOn = HandleMessage(frame.text, outbox);
      }
      if (!WriteAll(outbox)) return 1;
      outbox.clear();
      if (!goOn) return ServerExitCode();
    }
  }
}
