// Dispatch of the language server's messages: the life cycle (initialize,
// shutdown, exit), the document notifications that start a check, and the
// requests about a document.
#include "lsp/Server.h"

#include <exception>

#include "lsp/Check.h"
#include "lsp/Documents.h"
#include "lsp/Features.h"
#include "lsp/Framing.h"
#include "lsp/Json.h"

namespace {

// The error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
// The protocol's own code; the ones above it are JSON-RPC's.
constexpr int kServerNotInitialized = -32002;

// The phase moves one way, from Starting to Running at initialize and to ShutDown at shutdown;
// only ResetServer leads back to Starting. Requests in the wrong phase get an error, notifications
// are dropped.
enum class Phase { Starting, Running, ShutDown };
Phase phase = Phase::Starting;
// Set only by a shutdown that was accepted in the Running phase, so an exit without one leaves it
// false and the program ends with 1.
bool shutdownAsked = false;

// Appends and never clears: one message from the client may lead to several here, and the caller
// empties the outbox once it is written.
void Send(const Json& message, std::string& outbox) { outbox += FramedMessage(JsonText(message)); }

void Respond(const Json& id, Json result, std::string& outbox) {
  Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}, outbox);
}

void RespondError(const Json& id, int code, const std::string& message, std::string& outbox) {
  Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}, outbox);
}

void Notify(const char* method, Json params, std::string& outbox) {
  Send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}, outbox);
}

// The change kind 1 asks the client for the whole text at each change. ApplyChange takes ranges as
// well, so a client that sends them is still understood.
Json Capabilities() {
  return Json{
      {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", false}}},
      {"completionProvider", {{"triggerCharacters", Json::array({"#", "@", "^", "_", "*", "\\"})}}},
      {"hoverProvider", true},
      {"codeActionProvider", {{"codeActionKinds", Json::array({"quickfix"})}}},
      {"documentSymbolProvider", true},
  };
}

// A null document publishes an empty list without a version, which makes the client drop what it
// showed for the uri.
void PublishDiagnostics(const std::string& uri, const LspDocument* document, std::string& outbox) {
  Json diagnostics = Json::array();
  if (document != nullptr) {
    for (const LspReport& report : document->reports) diagnostics.push_back(DiagnosticJson(report));
  }
  Json params{{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
  if (document != nullptr) params["version"] = document->version;
  Notify("textDocument/publishDiagnostics", std::move(params), outbox);
}

// The byte offset in UTF-8 text of a protocol position (UTF-16 columns),
// held to the line's end and the text's end.
std::size_t OffsetOf(const std::string& text, long long line, long long character) {
  std::size_t at = 0;
  for (long long i = 0; i < line; ++i) {
    std::size_t lineFeed = text.find('\n', at);
    if (lineFeed == std::string::npos) return text.size();
    at = lineFeed + 1;
  }
  // Walks whole characters while counting UTF-16 units. In a line of "a", a four-byte character
  // and "b", column 3 is reached after 1 + 2 units, at byte 5. Column 2, inside the surrogate
  // pair, also gives byte 5, so an edit never splits the character.
  for (long long units = 0; units < character && at < text.size() && text[at] != '\n';) {
    auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte alone tells the length; a stray continuation byte (0x80 to 0xBF) counts as one
    // character of one byte, so the walk still moves on.
    std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    units += size == 4 ? 2 : 1;
    // A sequence cut off by the text's end would carry the offset past it, and the replace in
    // ApplyChange would throw.
    at = std::min(text.size(), at + size);
  }
  return at;
}

// One change of didChange: the whole text, or a range replaced.
void ApplyChange(std::string& text, const Json& change) {
  const Json* newText = Member(change, "text");
  // A change without a usable text is skipped, and the other changes of the same message still
  // apply.
  if (newText == nullptr || !newText->is_string()) return;
  const Json* range = Member(change, "range");
  if (range == nullptr) {
    text = newText->get<std::string>();
    return;
  }
  const Json* start = Member(*range, "start");
  const Json* end = Member(*range, "end");
  if (start == nullptr || end == nullptr) return;
  // Both offsets are taken before the text is touched, since they refer to the text as the
  // previous change left it.
  std::size_t from = OffsetOf(text, IntegerMember(*start, "line", 0), IntegerMember(*start, "character", 0));
  std::size_t to = OffsetOf(text, IntegerMember(*end, "line", 0), IntegerMember(*end, "character", 0));
  // A reversed range is turned round; otherwise the unsigned length to - from would wrap to a huge
  // number and the replace would delete everything up to the text's end.
  if (to < from) std::swap(from, to);
  text.replace(from, to - from, newText->get<std::string>());
}

// The order matters: text is the UTF-8 that the client's positions refer to, bytes the code page
// 437 form made anew from it, and the reports published must belong to the new bytes.
void Recheck(const std::string& uri, LspDocument& document, std::string& outbox) {
  document.bytes = Cp437FromUtf8(document.text);
  CheckDocument(document);
  PublishDiagnostics(uri, &document, outbox);
}

// Gives an empty string when there is no textDocument. DidOpen opens nothing under an empty uri,
// so the callers then find no document.
std::string UriOf(const Json& params) {
  const Json* textDocument = Member(params, "textDocument");
  return textDocument == nullptr ? std::string() : StringMember(*textDocument, "uri");
}

void DidOpen(const Json& params, std::string& outbox) {
  const Json* item = Member(params, "textDocument");
  if (item == nullptr) return;
  const std::string uri = StringMember(*item, "uri");
  const LspKind* kind = KindOfDocument(uri, StringMember(*item, "languageId"));
  if (uri.empty() || kind == nullptr) return;  // no source of ours: nothing to check
  LspDocument& document = OpenDocument(uri);
  // Never null from here on: SymbolsOf and CodeActionsFor read the kind's id without a test.
  document.kind = kind;
  document.version = IntegerMember(*item, "version", 0);
  document.text = StringMember(*item, "text");
  Recheck(uri, document, outbox);
}

void DidChange(const Json& params, std::string& outbox) {
  const std::string uri = UriOf(params);
  LspDocument* document = FindDocument(uri);
  const Json* changes = Member(params, "contentChanges");
  if (document == nullptr || changes == nullptr || !changes->is_array()) return;
  // Each change applies to the result of the one before it, so the array's order must be kept; the
  // check runs once, after the last.
  for (const Json& change : *changes) ApplyChange(document->text, change);
  if (const Json* item = Member(params, "textDocument")) document->version = IntegerMember(*item, "version", document->version);
  Recheck(uri, *document, outbox);
}

void DidClose(const Json& params, std::string& outbox) {
  const std::string uri = UriOf(params);
  if (FindDocument(uri) == nullptr) return;
  CloseDocument(uri);
  PublishDiagnostics(uri, nullptr, outbox);  // its diagnostics go with it
}

void HandleNotification(const std::string& method, const Json& params, std::string& outbox) {
  if (phase != Phase::Running) return;  // before initialize, or after shutdown: dropped
  if (method == "textDocument/didOpen") {
    DidOpen(params, outbox);
  } else if (method == "textDocument/didChange") {
    DidChange(params, outbox);
  } else if (method == "textDocument/didClose") {
    DidClose(params, outbox);
  }
  // initialized, didSave, $/cancelRequest, workspace notifications, any
  // other: nothing to do.
}

// Expects one of the four methods that HandleRequest lets through. The document is looked up
// first, so each of them gets the same error for a uri that is not open.
void HandleDocumentRequest(const Json& id, const std::string& method, const Json& params, std::string& outbox) {
  const std::string uri = UriOf(params);
  const LspDocument* document = FindDocument(uri);
  if (document == nullptr) {
    RespondError(id, kInvalidParams, "document not open: " + uri, outbox);
    return;
  }
  if (method == "textDocument/completion") {
    Respond(id, CompletionAt(*document, PositionOf(params)), outbox);
  } else if (method == "textDocument/hover") {
    Respond(id, HoverAt(*document, PositionOf(params)), outbox);
  } else if (method == "textDocument/codeAction") {
    const Json* range = Member(params, "range");
    const Json* start = range == nullptr ? nullptr : Member(*range, "start");
    const Json* end = range == nullptr ? nullptr : Member(*range, "end");
    long long first = start == nullptr ? 0 : IntegerMember(*start, "line", 0);
    long long last = end == nullptr ? first : IntegerMember(*end, "line", first);
    // The lines are held to 0 to 2^30 while still 64 bits wide, so the casts to int lose nothing:
    // 5000000000 becomes 1073741824, and -1 becomes 0.
    Respond(id, CodeActionsFor(*document, uri, static_cast<int>(std::max(0LL, std::min(first, 1LL << 30))),
                               static_cast<int>(std::max(0LL, std::min(last, 1LL << 30)))),
            outbox);
  } else {
    // Only textDocument/documentSymbol is left here; a method added to the list in HandleRequest
    // needs its own branch above.
    Respond(id, SymbolsOf(*document), outbox);
  }
}

void HandleRequest(const Json& id, const std::string& method, const Json& params, std::string& outbox) {
  if (method == "initialize") {
    // Tested before the other phases, so a second initialize gets this answer after shutdown too.
    if (phase != Phase::Starting) {
      RespondError(id, kInvalidRequest, "initialize was sent before", outbox);
      return;
    }
    phase = Phase::Running;
    Respond(id, Json{{"capabilities", Capabilities()}, {"serverInfo", {{"name", "velquist-lsp"}, {"version", VELQUIST_VERSION}}}},
            outbox);
    return;
  }
  if (phase == Phase::Starting) {
    RespondError(id, kServerNotInitialized, "the server is not initialized", outbox);
    return;
  }
  if (phase == Phase::ShutDown) {
    RespondError(id, kInvalidRequest, "the server is shut down", outbox);
    return;
  }
  // Reached only while Running, so a second shutdown is answered with the error above.
  if (method == "shutdown") {
    phase = Phase::ShutDown;
    shutdownAsked = true;
    CloseAllDocuments();
    // The protocol wants a result member even here, and its value is null.
    Respond(id, nullptr, outbox);
    return;
  }
  if (method == "textDocument/completion" || method == "textDocument/hover" || method == "textDocument/codeAction" ||
      method == "textDocument/documentSymbol") {
    HandleDocumentRequest(id, method, params, outbox);
    return;
  }
  RespondError(id, kMethodNotFound, "unknown method: " + method, outbox);
}

// Returns false only for exit; malformed messages are answered and the server goes on.
bool HandleParsed(const Json& message, std::string& outbox) {
  const Json* id = Member(message, "id");
  // An id must be an integer or a string. One such as 2.5 is refused and answered under a null id.
  const bool validId = id != nullptr && (id->is_number_integer() || id->is_number_unsigned() || id->is_string());
  const Json* method = Member(message, "method");
  if (method == nullptr) {
    // A response to a request of ours (we send none), or nothing at all.
    if (id == nullptr || (Member(message, "result") == nullptr && Member(message, "error") == nullptr)) {
      RespondError(validId ? *id : Json(nullptr), kInvalidRequest, "no method", outbox);
    }
    return true;
  }
  if (!method->is_string() || (id != nullptr && !validId)) {
    RespondError(validId ? *id : Json(nullptr), kInvalidRequest, "the method or the id is of the wrong type", outbox);
    return true;
  }
  const std::string name = method->get<std::string>();
  // Static, so that given can refer to it without copying the message's params.
  static const Json kNoParams = Json::object();
  const Json* params = Member(message, "params");
  const Json& given = params == nullptr ? kNoParams : *params;
  // Comes before the phase and the id are looked at, so exit ends the server in any phase.
  if (name == "exit") return false;
  // The id alone tells a request from a notification: a didOpen sent with an id goes to
  // HandleRequest and, while Running, is answered as an unknown method.
  if (id == nullptr) {
    HandleNotification(name, given, outbox);
  } else {
    HandleRequest(*id, name, given, outbox);
  }
  return true;
}

}  // namespace

void ResetServer() {
  phase = Phase::Starting;
  shutdownAsked = false;
  CloseAllDocuments();
}

bool HandleMessage(const std::string& body, std::string& outbox) {
  // The false turns exceptions off: a body that does not parse comes back as a discarded value.
  Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    RespondError(nullptr, kParseError, "the message is no JSON", outbox);
    return true;
  }
  // A JSON-RPC batch, being an array, is refused here with a single error.
  if (!message.is_object()) {
    RespondError(nullptr, kInvalidRequest, "the message is no JSON object", outbox);
    return true;
  }
  try {
    return HandleParsed(message, outbox);
  } catch (const std::exception& error) {
    // A last guard (no memory for a huge document, a library's surprise):
    // the request fails, the server goes on.
    const Json* id = Member(message, "id");
    // A notification that failed has no id, so its error goes out under null.
    RespondError(id != nullptr && (id->is_number() || id->is_string()) ? *id : Json(nullptr), kInternalError,
                 std::string("internal error: ") + error.what(), outbox);
    return true;
  }
}

void HandleFrameFault(const std::string& why, std::string& outbox) {
  RespondError(nullptr, kParseError, "unusable message header: " + why, outbox);
}

int ServerExitCode() { return shutdownAsked ? 0 : 1; }
