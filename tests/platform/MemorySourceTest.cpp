// A source served from memory (an editor's unsaved text): read as the file
// would be, in text and binary mode, with rewinding and the help compiler's
// copied stretches; nothing else is opened and no output touches the disk,
// even where a directory stands in the output's way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestHome.h"
#include "help/HelpFile.h"
#include "report/Complaints.h"
#include "platform/RunHost.h"

namespace {

TEST(MemorySource, ReadInPlaceOfTheFileAndNothingWritten) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,On disk\nold\n*E\n");
  std::filesystem::create_directory(HostFsPath(home.File("MARLIX.HLX")));  // would be "Cannot write" for a file
  const auto before = home.Snapshot();
  const std::string source = home.DosFile("MARLIX.HLP");
  const std::string bytes = "a\r\nb\x1A" "c";

  BeginMemorySource(source.c_str(), bytes.data(), bytes.size());
  InputFile* text = OpenInput(source.c_str(), InputMode::Text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(InputName(text)), source);
  char line[16];
  EXPECT_EQ(ReadLine(text, line, sizeof line), 2u);
  EXPECT_STREQ(line, "a\n");
  EXPECT_EQ(ReadLine(text, line, sizeof line), 1u) << "the CR dropped, the Ctrl-Z ends it";
  EXPECT_EQ(ReadLine(text, line, sizeof line), 0u);
  RewindInput(text);
  EXPECT_EQ(ReadLine(text, line, sizeof line), 2u);
  EXPECT_FALSE(InputFailed(text));
  CloseInput(text);
  InputFile* binary = OpenInput(source.c_str(), InputMode::Binary);
  char all[16];
  EXPECT_EQ(ReadBytes(binary, all, sizeof all), bytes.size());
  EXPECT_EQ(std::string(all, bytes.size()), bytes);
  CloseInput(binary);
  EXPECT_EQ(OpenInput(home.DosFile("OTHER.KEY").c_str(), InputMode::Text), nullptr) << "nothing else is read";
  EndMemorySource();

  // The help compiler copies stretches of its source: from memory here, into
  // an output that is nowhere although a directory holds its name.
  const std::string help = "*B 7,From memory\nnew text\n*E\n*E\n";
  RunOptions options;
  options.warnings = true;
  SetUpReports(options);
  SetCheckMode(false);
  ResetRunStatus();
  KeepReports(true);
  ConsoleCaptureBegin();
  BeginMemorySource(source.c_str(), help.data(), help.size());
  RunContext run;
  run.options = options;
  CompileHelpFileAt(run, source.c_str(), home.DosFile("MARLIX.HLX").c_str());
  EndMemorySource();
  EndReports();
  const std::string console = ConsoleCaptureEnd();
  const std::vector<KeptReport> kept = TakeKeptReports();
  KeepReports(false);
  EXPECT_FALSE(RunFailed()) << console;
  ASSERT_EQ(kept.size(), 1u) << console;
  EXPECT_EQ(kept[0].line, 4);
  EXPECT_TRUE(kept[0].warning);
  EXPECT_EQ(kept[0].path, source);
  EXPECT_EQ(kept[0].message, kept[0].problem + ": " + kept[0].text);
  EXPECT_EQ(home.Snapshot(), before);
}

}  // namespace
