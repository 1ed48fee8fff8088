// The reports of a run: the console forms of complaints, warnings and
// failures, their lines for standard error with --messages=gnu, a quiet
// run's output, and whether anything was reported.
#include <gtest/gtest.h>

#include <string>

#include "report/Complaints.h"
#include "platform/RunHost.h"

namespace {

// What one run of Capture left behind: the two output streams as text, and the run's two status
// answers, copied out so that tests can check them after the status is reset.
struct Captured {
  std::string console;
  std::string errors;
  bool reported;
  bool failed;
};

// Runs report with the reports set up for options, console captured.
Captured Capture(const RunOptions& options, void (*report)()) {
  // The status is reset before the run as well as after it, so a failure reported by an earlier
  // test can't show up in reported or failed.
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpReports(options);
  report();
  // EndReports must run while the console is still captured: it prints the warnings that report
  // left unflushed, and the test of waiting warnings gets its output this way.
  EndReports();
  Captured captured;
  captured.console = ConsoleCaptureEnd();
  captured.errors = ConsoleCapturedErrors();
  // Both answers are read before the ResetRunStatus below, which would wipe them.
  captured.reported = AnythingReported();
  captured.failed = RunFailed();
  // Default options again, so a test that asked for gnu or quiet leaves neither to the next one.
  SetUpReports({});
  ResetRunStatus();
  return captured;
}

void EveryKind() {
  PrintHeading("\nProcessing Things.");
  ComplainAboutLine(PlaceForm::Line, "/home/ann/MARLIX.LNG", 4, "Unknown language", "ST_Bogus");
  WarnAboutLine("/home/ann/MARLIX.LNG", 9, "Late", "nine");
  WarnAboutLine("/home/ann/MARLIX.LNG", 2, "Early", "");
  ComplainAboutLine(PlaceForm::LineOfFile, "home/X.RAN", 7, "Name cut to 20 characters", "a long name\n");
  ComplainAboutLine(PlaceForm::Line, "MARLIX.KEY", 1, "Invalid command", "");
  FlushWarnings();
  ReportFailure("Cannot write %s", "/home/ann/MARLIX.LNX");
}

TEST(Complaints, ConsoleFormsStayAsTheyAreAndGnuLinesTakeTheirPlace) {
  // Complaints print at once, the warnings only at the flush and sorted by line. An empty detail
  // leaves ": " after a complaint but nothing after a warning, and the line feed ending "a long
  // name" is dropped. Places name the file without its directory.
  const std::string console =
      "\nProcessing Things."
      "\n  Unknown language in line 4: ST_Bogus"
      "\n  Name cut to 20 characters in line 7 of X.RAN: a long name"
      "\n  Invalid command in line 1: "
      "\n  Warning in line 2 of MARLIX.LNG: Early"
      "\n  Warning in line 9 of MARLIX.LNG: Late: nine"
      "\n  Cannot write /home/ann/MARLIX.LNX";
  Captured plain = Capture({}, EveryKind);
  EXPECT_EQ(plain.console, console);
  EXPECT_EQ(plain.errors, "");
  EXPECT_TRUE(plain.reported);
  EXPECT_TRUE(plain.failed) << "a failure marks the run as failed";

  RunOptions gnu;
  gnu.messages = MessageForm::Gnu;
  Captured withGnu = Capture(gnu, EveryKind);
  EXPECT_EQ(withGnu.console, "\nProcessing Things.\n  Cannot write /home/ann/MARLIX.LNX")
      << "complaints and warnings on standard error alone, once";
  EXPECT_TRUE(withGnu.reported);
  // Grouped by file in the order the files were first reported, by line within each: 2, 4, 9 for
  // MARLIX.LNG. Here the whole path is kept, an empty detail leaves no colon, and the failure
  // stands on both streams.
  EXPECT_EQ(withGnu.errors,
            "/home/ann/MARLIX.LNG:2: warning: Early\n"
            "/home/ann/MARLIX.LNG:4: Unknown language: ST_Bogus\n"
            "/home/ann/MARLIX.LNG:9: warning: Late: nine\n"
            "home/X.RAN:7: Name cut to 20 characters: a long name\n"
            "MARLIX.KEY:1: Invalid command\n"
            "velquist: Cannot write /home/ann/MARLIX.LNX\n");

  RunOptions quiet;
  quiet.quiet = true;
  Captured quietly = Capture(quiet, EveryKind);
  // The quiet text is derived from the plain one: the heading goes together with the line feed
  // that opens the first complaint, and one is added at the end.
  std::string quietConsole = console.substr(std::string("\nProcessing Things.\n").size()) + "\n";
  // Without headings, every complaint names its file.
  for (const char* place : {"in line 4", "in line 1"}) {
    quietConsole.insert(quietConsole.find(place) + std::string(place).size(),
                        place[8] == '4' ? " of MARLIX.LNG" : " of MARLIX.KEY");
  }
  EXPECT_EQ(quietly.console, quietConsole) << "no heading, no empty first line, the last line ended";
}

TEST(Complaints, NothingReportedIsNothingPrinted) {
  RunOptions quiet;
  quiet.quiet = true;
  // A heading alone doesn't count as something reported, with or without quiet.
  Captured captured = Capture(quiet, [] { PrintHeading("\nProcessing Things."); });
  EXPECT_EQ(captured.console, "");
  EXPECT_FALSE(captured.reported);
  EXPECT_FALSE(captured.failed);
  EXPECT_EQ(Capture({}, [] { PrintHeading("\nProcessing Things."); }).console, "\nProcessing Things.");
}

TEST(Complaints, WarningsWaitForTheirFlushAndEndReportsPrintsTheRest) {
  Captured captured = Capture({}, [] {
    WarnAboutLine("A.RAN", 3, "Three", "");
    ComplainAboutLine(PlaceForm::LineOfFile, "A.RAN", 5, "Five", "x");
    WarnAboutLine("A.RAN", 1, "One", "");
    WarnAboutLine("A.RAN", 3, "Three again", "");
  });
  EXPECT_EQ(captured.console,
            "\n  Five in line 5 of A.RAN: x"
            "\n  Warning in line 1 of A.RAN: One"
            "\n  Warning in line 3 of A.RAN: Three"
            "\n  Warning in line 3 of A.RAN: Three again");
  EXPECT_FALSE(captured.failed) << "complaints and warnings are no failures";
}

// The standard error copies of one source come in the order of their
// lines, complaints and warnings merged, also when a warning is found only
// after later lines (a block that never ends); every line for standard
// error is one line, whatever a name or a text holds.
TEST(Complaints, GnuLinesOfASourceComeInLineOrderAndStayOneLine) {
  RunOptions gnu;
  gnu.messages = MessageForm::Gnu;
  Captured captured = Capture(gnu, [] {
    WarnAboutLine("N.RAN", 1, "One", "");
    ComplainAboutLine(PlaceForm::LineOfFile, "N.RAN", 3, "Three", "x");
    ComplainAboutLine(PlaceForm::LineOfFile, "N.RAN", 5, "Five", "y\rz");
    WarnAboutLine("N.RAN", 2, "Two, found late", "");
    FlushWarnings();
    ReportFailure("Cannot read %s: %s", "a\nb/X.HLP", "Permission denied");
  });
  EXPECT_EQ(captured.errors,
            "N.RAN:1: warning: One\n"
            "N.RAN:2: warning: Two, found late\n"
            "N.RAN:3: Three: x\n"
            "N.RAN:5: Five: y\\rz\n"
            "velquist: Cannot read a\\nb/X.HLP: Permission denied\n");
}

// Only the first warnings of a source are kept, then one line says how many
// more there were; another source has its own count.
TEST(Complaints, WarningsOfOneSourceAreBounded) {
  auto many = [] {
    for (long long line = 1; line <= static_cast<long long>(kWarningsKept) + 1500; ++line) {
      WarnAboutLine("/h/BIG.RAN", line, "Again", "");
    }
    WarnAboutLine("/h/SMALL.RAN", 1, "Once", "");
    FlushWarnings();
  };
  RunOptions gnu;
  gnu.messages = MessageForm::Gnu;
  Captured captured = Capture({}, many);
  // Two runs joined in one result: the console text of the plain run and the standard error of the
  // gnu run.
  captured.errors = Capture(gnu, many).errors;
  auto count = [](const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  // One more than the limit because SMALL.RAN's warning matches too. The line that sums up the
  // rest begins "Warning:" and doesn't match.
  EXPECT_EQ(count(captured.console, "\n  Warning in line"), kWarningsKept + 1);
  EXPECT_EQ(count(captured.errors, ": warning: Again"), kWarningsKept);
  EXPECT_NE(captured.console.find("\n  Warning in line 1000 of BIG.RAN: Again"), std::string::npos);
  EXPECT_EQ(captured.console.find("\n  Warning in line 1001 of BIG.RAN"), std::string::npos);
  EXPECT_NE(captured.console.find("\n  Warning: BIG.RAN: 1500 more warnings not shown (only the first 1000 are kept)"),
            std::string::npos);
  EXPECT_NE(captured.errors.find("/h/BIG.RAN: warning: 1500 more warnings not shown (only the first 1000 are kept)\n"),
            std::string::npos);
  EXPECT_NE(captured.console.find("\n  Warning in line 1 of SMALL.RAN: Once"), std::string::npos);
}

}  // namespace
