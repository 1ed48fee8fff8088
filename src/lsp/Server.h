// The language server's handling of messages: the JSON-RPC 2.0 requests and
// notifications of the language server protocol, one body at a time, with
// the framed messages to send appended to an outbox. Whatever a client
// sends, the answer is a response, an error response or nothing, never a
// crash: malformed JSON, a message that is no request, an unknown method, a
// document never opened, parameters of the wrong type.
#pragma once

#include <string>

// A fresh server: not initialized, no documents.
void ResetServer();

// Handles one message body; appends what is to be sent to outbox. False once
// the client has said exit: the program then ends with ServerExitCode.
bool HandleMessage(const std::string& body, std::string& outbox);

// A header block the reader could not use: an error response without an id.
void HandleFrameFault(const std::string& why, std::string& outbox);

// 0 when the client asked for shutdown before it said exit (or went away),
// else 1.
int ServerExitCode();
