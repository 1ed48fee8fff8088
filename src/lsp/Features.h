// What the server answers about an open document besides its diagnostics:
// completion, hover, quick fixes and the outline, each as the protocol's
// JSON result.
#pragma once

#include <string>

#include "lsp/Documents.h"
#include "lsp/Json.h"

// Completion items for the word being typed at position.
Json CompletionAt(const LspDocument& document, LspPosition position);

// The hover at position, or null when there is nothing to tell.
Json HoverAt(const LspDocument& document, LspPosition position);

// Quick fixes for the reports on the document lines firstLine to lastLine:
// an unknown language name, command or key name replaced by one of the
// closest known ones.
Json CodeActionsFor(const LspDocument& document, const std::string& uri, int firstLine, int lastLine);

// The outline: the groups of a random source, the blocks of a help source.
Json SymbolsOf(const LspDocument& document);
