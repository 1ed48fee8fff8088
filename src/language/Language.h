#pragma once

void CompileLanguage();
