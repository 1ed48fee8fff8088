// What the features share: the word at a position of a document line, the
// editor's catalogues as the server offers them (language names, commands,
// key names), and the names closest to a misspelt one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/KeyboardCatalogue.h"
#include "language/LanguageCatalogue.h"

// The run of non-blank bytes around column of line (it may end at column):
// where it starts and ends; start == end when there is none.
struct WordSpan {
  std::size_t start = 0;
  std::size_t end = 0;
};
WordSpan WordAt(std::string_view line, std::size_t column);

// How many words of line stand before column (the word at column not counted).
int WordIndexAt(std::string_view line, std::size_t column);

// The word of line after n others (0: the first); empty when there is none.
std::string_view WordNumber(std::string_view line, int n);

// The catalogue entries, found by name without regard to the case of a-z.
const LanguageName* FindLanguageName(std::string_view name);
const KeyboardEntry* FindKeyboardName(std::string_view name);

// The area of a command (its group's name: "Read"), "" for a key name.
const char* CommandArea(const KeyboardEntry& entry);

// A text as the editor shows it, quoted, with its line feeds and carriage
// returns as \n and \r, in UTF-8.
std::string QuotedText(const char* text);

// Up to count names of candidates closest to word (letters compared without
// regard to case): the one velquist's "did you mean" names (ClosestName),
// then others as few edits away; none when no name is close.
std::vector<std::string> ClosestNames(std::string_view word, const std::vector<std::string>& candidates,
                                      std::size_t count = 3);

// The names of the catalogues, for completion and the closest names.
std::vector<std::string> LanguageNames();
std::vector<std::string> CommandNames();  // "Macro" among them
std::vector<std::string> KeyNames();
