// The characters of code page 437 as a console shows them, for the consoles
// of both hosts; the table itself is the one of common/Cp437.
#include "platform/CodePage437.h"

#include "common/Cp437.h"

char16_t ConsoleCharacter(unsigned char byte) {
  if (byte == '\n' || byte == '\t') return byte;
  return Cp437Character(byte);
}
