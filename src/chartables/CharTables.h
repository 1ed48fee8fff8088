#pragma once

void CompileCharsetTables();
void CompileEscapeTables();
