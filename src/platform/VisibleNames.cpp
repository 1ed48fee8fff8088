// File names with their control characters made visible, the same on every
// host, so that a name can never break or forge a line of the console or of
// the one-line copies on standard error.
#include <string>

#include "platform/ConsoleHost.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"

std::string ControlsMadeVisible(const std::string& name) {
  std::string shown;
  for (char byte : name) {
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c != 0x7F) {
      shown.push_back(byte);
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      AppendByteEscape(shown, c);
    }
  }
  return shown;
}

std::string ShownDirectory(const std::string& directory) {
  return directory == "." ? std::string("the current directory") : VisibleName(directory);
}
