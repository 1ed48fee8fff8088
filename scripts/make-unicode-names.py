#!/usr/bin/env python3
"""Writes src/dump/UnicodeNames.cpp: the Unicode names of the characters that
the common one-byte code pages hold (the PC code pages, the ISO 8859 sets,
the Windows and KOI8 sets, a few Macintosh ones), for the comments of the
charset sources that velquist-dump makes, and of ASCII. Made from Python's own character
database; nothing is downloaded. Run it again to add code pages:

    scripts/make-unicode-names.py > src/dump/UnicodeNames.cpp
"""
import unicodedata

PAGES = ['cp437', 'cp737', 'cp775', 'cp850', 'cp852', 'cp855', 'cp857', 'cp858', 'cp860', 'cp861', 'cp862',
         'cp863', 'cp864', 'cp865', 'cp866', 'cp869', 'cp1250', 'cp1251', 'cp1252', 'cp1253', 'cp1254',
         'cp1255', 'cp1256', 'cp1257', 'cp1258', 'koi8_r', 'koi8_u', 'mac_roman', 'mac_cyrillic',
         'mac_latin2', 'mac_greek'] + ['iso8859_%d' % i for i in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16)]

characters = set(range(0x20, 0x7F))  # ASCII, for tables that begin at entry 0
for page in PAGES:
    for byte in range(256):
        try:
            text = bytes([byte]).decode(page)
        except UnicodeDecodeError:
            continue
        characters.update(ord(c) for c in text if ord(c) >= 0x80)

print('// The Unicode names of the characters of the common one-byte code pages,')
print('// by code point. Made by scripts/make-unicode-names.py (Unicode %s);' % unicodedata.unidata_version)
print('// do not edit by hand.')
print('#include "dump/UnicodeNames.h"')
print()
print('#include <algorithm>')
print('#include <iterator>')
print()
print('namespace {')
print()
print('struct UnicodeName {')
print('  char32_t code;')
print('  const char* name;')
print('};')
print()
print('// Sorted by code point, for a binary search.')
print('constexpr UnicodeName kNames[] = {')
for code in sorted(characters):
    name = unicodedata.name(chr(code), '')
    if name:
        print('    {0x%04X, "%s"},' % (code, name))
print('};')
print()
print('}  // namespace')
print()
print('const char* UnicodeNameOf(char32_t code) {')
print('  auto found = std::lower_bound(std::begin(kNames), std::end(kNames), code,')
print('                                [](const UnicodeName& entry, char32_t wanted) { return entry.code < wanted; });')
print('  return found != std::end(kNames) && found->code == code ? found->name : nullptr;')
print('}')
