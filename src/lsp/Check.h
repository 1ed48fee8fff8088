// Diagnostics as the user types: a document's text compiled in memory by its
// kind's compiler step, in check mode with every warning, and each complaint
// and warning placed on the document's line and, where it can be found
// there, on the text it names.
#pragma once

#include "lsp/Documents.h"
#include "lsp/Json.h"

// Compiles document.bytes and puts what it reported into document.reports,
// in the order velquist --messages=gnu prints them: the first kReportsKept
// reports, and a warning on the first line that tells how many more there
// were. Nothing is read from or written to disk.
void CheckDocument(LspDocument& document);

// A report as the protocol's diagnostic: its range, severity (complaints as
// errors, warnings as warnings), code, "velquist" as its source, message.
Json DiagnosticJson(const LspReport& report);
