// Placeholder until this compiler is built.
#include "keyboard/Keyboard.h"

void CompileKeyboard() {}
