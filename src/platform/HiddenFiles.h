// Internal to the host layer: the hidden files a run makes beside its
// outputs (temporary files, backup copies or links) on every host: how they
// are told from every other file, and which of them the process holds right
// now, so that a fatal signal or a closed console removes them.
#pragma once

#include <string>

// Every hidden file of a run begins so: temporary files and backups (six
// letters or digits follow), the pair journal ("journal") and, on Windows,
// the home's lock file ("lock").
inline constexpr char kHiddenPrefix[] = ".velquist-";
// The hidden file of that kind: kHiddenPrefix and the suffix.
std::string HiddenFileName(const char* suffix);

// A temporary file or backup: kHiddenPrefix and six letters or digits.
// Nothing else is ever taken for one (the journal's name has more letters).
bool IsTemporaryName(const std::string& name);

// A fresh name for a temporary file or backup in directory (no file of that
// name is made): six letters or digits of one case, since names that differ
// in case are one name on some hosts.
std::string NewTemporaryPath(const std::string& directory);

// Calls make(path, taken) with fresh names in directory until it makes the
// file (the name is returned) or fails for another reason than a name taken
// already, a hundred tries at most (empty then).
template <typename Make>
std::string MakeUnderFreshName(const std::string& directory, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = NewTemporaryPath(directory);
    bool taken = false;
    if (make(path, taken)) return path;
    if (!taken) break;
  }
  return {};
}

// The temporary files this process holds. Remembering costs no allocation
// that a handler could meet half done; a path too long for a slot is simply
// not remembered (the next run that holds the lock removes it).
void RememberTemporary(const std::string& hostPath);
void ForgetTemporary(const std::string& hostPath);
// Removes every temporary file remembered: called by the handler of a fatal
// signal (async-signal-safe) or of a console control (on its own thread,
// while the run's thread goes on).
void RemoveRememberedTemporaries();
