// Placeholder catalogue until the language texts are transcribed.
#include "language/LanguageCatalogue.h"

const char* const DefaultTextTable[kTextTableSize] = {};
