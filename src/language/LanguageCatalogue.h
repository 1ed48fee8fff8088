// The language string catalogue: default texts of the 276 slots.
#pragma once

constexpr int kTextSlots = 276;
constexpr int kTextTableSize = kTextSlots + 1;  // the last entry is null

extern const char* const DefaultTextTable[kTextTableSize];
