// Placeholder until this compiler is built.
#include "language/Language.h"

void CompileLanguage() {}
