// Internal to the host layer: the characters of code page 437, the character
// set of the editor and of everything Velquist prints, as a console that
// shows Unicode must draw them. Both hosts' consoles use the same table.
#pragma once

// The Unicode character a console shows for one byte of code page 437 text:
// line feed, tab and the printable ASCII characters as themselves, the other
// control characters (0 to 31 and 127) as their code page 437 pictures, so
// that a control character from a source is shown and never obeyed, and the
// bytes 128 to 255 as the letters, signs and box-drawing characters of the
// code page.
char16_t ConsoleCharacter(unsigned char byte);
