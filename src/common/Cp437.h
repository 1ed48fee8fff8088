// The PC character set (code page 437) as Unicode: the character each of the
// 256 bytes shows on a PC screen, control bytes as their screen pictures.
#pragma once

#include <string>

// The Unicode character a PC screen shows for byte: 0 as a blank, 1 to 31 and
// 127 as their pictures (smiling face, heart, ... house), 32 to 126 as ASCII,
// 128 to 255 as the letters, box drawing and symbols of code page 437.
char16_t Cp437Character(unsigned char byte);

// Appends the UTF-8 form of a character of the Basic Multilingual Plane.
void AppendUtf8(std::string& out, char16_t code);

// Appends the UTF-8 form of Cp437Character(byte) to out.
void AppendCp437AsUtf8(std::string& out, unsigned char byte);
