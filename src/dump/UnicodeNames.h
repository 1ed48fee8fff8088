// The Unicode names of characters, for the comments of the charset sources
// that velquist-dump makes: ASCII and the characters of the common one-byte
// code pages (a table of our own, made from a character database once).
#pragma once

// The name of the character code ("LATIN SMALL LETTER E WITH ACUTE"), or null
// for one the table does not hold (control characters among them).
const char* UnicodeNameOf(char32_t code);
