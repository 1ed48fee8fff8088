#pragma once

#include "common/RunContext.h"

void CompileRandomSystem(const RunContext& run);
