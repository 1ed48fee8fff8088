// Fuzz target of the language compiler: the input is MARLIX.LNG. MARLIX.LNX
// must hold the stamp and exactly the 276 texts of the working text table, in
// slot order.
#include <cstring>

#include "FormatChecks.h"
#include "FuzzHome.h"
#include "driver/Driver.h"
#include "language/Language.h"

namespace {

// Compares the file with the working text table before the run is released
// (the stored texts live until then).
void CheckAgainstWorkingTexts() {
  if (!FuzzFileExists("MARLIX.LNX")) return;
  std::string file = ReadFuzzFile("MARLIX.LNX");
  RequireNoFault("MARLIX.LNX", CheckLanguageFile(file));
  std::size_t at = 5;
  for (int slot = 0; slot < kTextSlots; ++slot) {
    const char* text = WorkingTexts[slot];
    if (text == nullptr) RequireNoFault("working text table", "null slot " + std::to_string(slot));
    std::size_t length = std::strlen(text);
    if (file.compare(at, length + 1, text, length + 1) != 0)
      RequireNoFault("MARLIX.LNX", "text of slot " + std::to_string(slot) + " not the working text");
    at += length + 1;
  }
  if (WorkingTexts[kTextSlots] != nullptr) RequireNoFault("working text table", "no null entry at its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareFuzzHome("MARLIX.LNG", data, size);
  RunFuzzStep(CompileLanguage, CheckAgainstWorkingTexts);
  RequireHomeHolds({"MARLIX.LNG", "MARLIX.LNX"});
  return 0;
}
