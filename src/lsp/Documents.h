// The documents a client has opened: their kind of source (by the file
// name's extension in any case, else by the language id), their text as the
// client sent it, that text in the PC character set as the compilers read
// it, and what the last check of it reported.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/Kinds.h"
#include "common/RunContext.h"
#include "platform/Platform.h"

// What the server knows of each kind besides its entry of common/Kinds.h:
// the language id (also the Vim file type) that clients name it by, the
// compiler step for one source, and how that step reads its lines.
struct LspKind {
  FileKind id;
  const char* languageId;  // "marlixchs"; "marlix-chs" and other spellings are taken too
  void (*compile)(const RunContext& run, const char* sourcePath, const char* outputPath);
  InputMode mode;
  std::size_t lineLimit;  // characters a counted line holds, its line feed included
};

// The kind of a document: by the extension of the URI's last component, else
// by the language id ("marlixlng", "marlix-lng", "velquist-lng", in any
// case); null when neither names one.
const LspKind* KindOfDocument(std::string_view uri, std::string_view languageId);

// The PC character set form of a client's UTF-8 text: ASCII as it is, each
// other character that code page 437 has as its byte, any other as "?"
// ("??" for one beyond the Basic Multilingual Plane, which takes two UTF-16
// units, so that a byte's place on its line is its UTF-16 column), and a
// byte that is no UTF-8 as "?".
std::string Cp437FromUtf8(std::string_view text);
// UTF-8 of PC character set bytes (control bytes other than tab as their
// screen pictures; tab and line feed as themselves).
std::string Utf8FromCp437(std::string_view bytes);

// One complaint or warning of a check, placed in the document.
struct LspReport {
  long long line = 0;       // counted line of the compiler, from 1 (0: no line)
  int documentLine = 0;     // 0-based line of the document
  int startColumn = 0;      // UTF-16 columns of the offending text on it
  int endColumn = 0;
  bool warning = false;
  std::string message;      // as velquist --messages=gnu prints it, in UTF-8
  std::string code;         // the problem without its numbers
  std::string text;         // the text the message shows, PC character set
};

struct LspDocument {
  const LspKind* kind = nullptr;
  long long version = 0;
  std::string text;   // as the client sent it (UTF-8)
  std::string bytes;  // Cp437FromUtf8(text)
  std::vector<LspReport> reports;
};

// The document of uri, null when it was never opened (or closed since).
LspDocument* FindDocument(const std::string& uri);
LspDocument& OpenDocument(const std::string& uri);
void CloseDocument(const std::string& uri);
void CloseAllDocuments();

// The 0-based line of bytes and its text (without its line end).
std::string_view DocumentLine(std::string_view bytes, int line);
// The document's lines (split at line feeds, a CR before one left out).
std::vector<std::string_view> DocumentLines(std::string_view bytes);
