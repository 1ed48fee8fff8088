#pragma once

void CompileRandomSystem();
