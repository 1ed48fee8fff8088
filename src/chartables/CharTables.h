// Entry points of the character table compilers, called by the driver: every
// charset source *.CHS becomes a charset table .CHX, every escape source *.ESC
// an escape table .ESX, each beside its source.
#pragma once

void CompileCharsetTables();
void CompileEscapeTables();
