// Placeholder until the table compilers are built.
#include "chartables/CharTables.h"

void CompileCharsetTables() {}
void CompileEscapeTables() {}
