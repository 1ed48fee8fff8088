// Placeholder until this compiler is built.
#include "random/RandomSystem.h"

void CompileRandomSystem() {}
