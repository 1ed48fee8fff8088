// Test helpers that are the same on every host: in-process compiler runs and
// the bytes of expected files.
#include "TestHome.h"

#include "driver/Driver.h"
#include "platform/Complaints.h"
#include "platform/Platform.h"

std::string RunInHome(const TempHome& home, void (*step)(const RunContext&), bool release) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str());
  step(CurrentRun());
  FlushRenamedDirectories();
  if (release) ReleaseRun();
  return ConsoleCaptureEnd();
}

std::string RunInHome(const TempHome& home, void (*step)(const RunContext&), const RunOptions& options,
                      std::string* errors) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str(), options);
  step(CurrentRun());
  FlushRenamedDirectories();
  EndReports();
  ReleaseRun();
  std::string console = ConsoleCaptureEnd();
  if (errors != nullptr) *errors = ConsoleCapturedErrors();
  SetUpReports({});
  SetCheckMode(false);
  return console;
}

std::string SettleAsTheNextRun(const TempHome& home) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str());
  EXPECT_TRUE(BeginHomeRun(CurrentRun().homeDirectory, false));
  EndHomeRun();
  ReleaseRun();
  return ConsoleCaptureEnd();
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

unsigned ReadU16(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes.at(offset)) | static_cast<unsigned char>(bytes.at(offset + 1)) << 8;
}

unsigned long ReadU32(const std::string& bytes, std::size_t offset) {
  return ReadU16(bytes, offset) | static_cast<unsigned long>(ReadU16(bytes, offset + 2)) << 16;
}
