#pragma once

void CompileKeyboard();
