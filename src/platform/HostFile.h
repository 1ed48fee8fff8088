// Internal to the host layer: the handle of an open file as the host's own
// API knows it, so that the parts of the streams that are the same on every
// host (the line reader, the output buffer) can hold one.
#pragma once

#if defined(_WIN32)
using HostFile = void*;  // a HANDLE
inline HostFile const kNoHostFile = reinterpret_cast<void*>(static_cast<long long>(-1));  // INVALID_HANDLE_VALUE
#else
using HostFile = int;  // a file descriptor
constexpr HostFile kNoHostFile = -1;
#endif
