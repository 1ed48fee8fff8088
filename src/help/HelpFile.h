#pragma once

void CompileHelpFile();
