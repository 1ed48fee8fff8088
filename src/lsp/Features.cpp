/*
 * Every request gets the protocol's empty answer, an empty array or null, whatever the document
 * holds.
 */
#include "lsp/Features.h"
Json CompletionAt(const LspDocument&, LspPosition) { return Json::array(); }
Json HoverAt(const LspDocument&, LspPosition) { return nullptr; }
Json CodeActionsFor(const LspDocument&, const std::string&, int, int) { return Json::array(); }
Json SymbolsOf(const LspDocument&) { return Json::array(); }
