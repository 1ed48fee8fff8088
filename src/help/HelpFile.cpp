// Placeholder until this compiler is built.
#include "help/HelpFile.h"

void CompileHelpFile() {}
