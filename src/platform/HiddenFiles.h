// Internal to the host layer: the hidden files a run makes beside its
// outputs (temporary files, backup copies or links) on every host: how they
// are told from every other file, and which of them the process holds right
// now, so that a fatal signal or a closed console removes them.
#pragma once

#include <string>

// A temporary file or backup: ".velquist-" and six letters or digits.
// Nothing else is ever taken for one (the journal's name has more letters).
bool IsTemporaryName(const std::string& name);

// Per host: the temporary files this process holds. Remembering costs no
// allocation that a handler could meet half done; a path too long for a slot
// is simply not remembered (the next run that holds the lock removes it).
void RememberTemporary(const std::string& hostPath);
void ForgetTemporary(const std::string& hostPath);
