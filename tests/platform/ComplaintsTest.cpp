// The reports of a run: the console forms of complaints, warnings and
// failures, their lines for standard error with --messages=gnu, a quiet
// run's output, and whether anything was reported.
#include <gtest/gtest.h>

#include <string>

#include "platform/Complaints.h"
#include "platform/Platform.h"

namespace {

// Runs small sets of reports through the reporting calls and compares the exact text that comes
// out with what is expected. Capture brackets a plain function with set-up and end of the reports
// and returns both streams and the two status flags as one Captured, so the tests touch no shared
// report state themselves. EveryKind is one fixed sequence run under default, gnu and quiet
// options, which makes the three results comparable; the other tests pass lambdas, which must
// capture nothing to convert to the function pointer.
struct Captured {
  std::string console;
  std::string errors;
  bool reported;
  bool failed;
};

// Runs report with the reports set up for options, console captured.
Captured Capture(const RunOptions& options, void (*report)()) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpReports(options);
  report();
  // Prints the warnings still waiting, so it has to come before the console capture ends.
  EndReports();
  Captured captured;
  captured.console = ConsoleCaptureEnd();
  captured.errors = ConsoleCapturedErrors();
  captured.reported = AnythingReported();
  captured.failed = RunFailed();
  // Back to default options, so that gnu or quiet does not carry over into the next test.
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

TEST(Complaints, ConsoleFormsStayAsTheyAreAndGnuLinesFollowThem) {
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
  EXPECT_EQ(withGnu.console, console);
  // Sorted by line within a file, complaints and warnings together: 2, 4, 9 for MARLIX.LNG. An
  // empty text drops its colon here, while the console form keeps it for a complaint.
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
  // Cuts the heading and the line feed that opens the first complaint, so the text starts with its
  // two spaces.
  std::string quietConsole = console.substr(std::string("\nProcessing Things.\n").size()) + "\n";
  // Without headings, every complaint names its file.
  for (const char* place : {"in line 4", "in line 1"}) {
    quietConsole.insert(quietConsole.find(place) + std::string(place).size(),
                        place[8] == '4' ? " of MARLIX.LNG" : " of MARLIX.KEY");
  }
  EXPECT_EQ(quietly.console, quietConsole) << "no heading, no empty first line, the last line ended";
}

// A heading alone does not count as a report.
TEST(Complaints, NothingReportedIsNothingPrinted) {
  RunOptions quiet;
  quiet.quiet = true;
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

}  // namespace
