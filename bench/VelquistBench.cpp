// velquist_bench: the speed of the built velquist program as a ratio to what
// a user would compare it with, measured in the same run: dd with fsync and
// cp for a large help file, cp and a line-by-line CR LF writer for random
// sources, wc -w for a language source, plain copies of each source with
// fsync and rename (one output at a time, and batched) for many files, and
// cat for a typical home. With --baseline, a second velquist program (an
// earlier build) runs in every case too, against the same references, so
// that a change is measured before and after in one run. Every case runs several rounds, each command
// once a round in turn (the order rotating), and reports medians: the
// median time of each command and the median of the per-round ratios.
//
// Where a figure is bounded by flushing to disk, Velquist runs once more with
// fsync made a no-op (the --nosync library preloaded), to show what the rest
// of its work costs; that run keeps no promise and only explains.
//
// Usage: velquist_bench --velquist PATH --floor PATH --batch-floor PATH
//                       --nosync LIBRARY --examples DIR --scratch DIR
//                       [--count-allocations LIBRARY]
//                       [--baseline PATH] [--quick] [--rounds N] [CASE...]
// CASE is one of help, random, language, many, among, typical, durability
// (all when none is named). The scratch directory is emptied at the end.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchRun.h"
#include "BenchSources.h"

namespace {

struct Options {
  std::string velquist, floor, batchFloor, nosync, countAllocations, examples, scratch, baseline;
  bool quick = false;
  int rounds = 3;
  std::vector<std::string> cases;
};
Options options;

// One command of a comparison; prepare runs untimed before each measurement.
struct Contender {
  std::string label;
  Command command;
  std::function<void()> prepare = [] {};
  int repeat = 1;  // runs per measurement, for commands of a few milliseconds
  std::function<void()> beforeEach = nullptr;  // untimed, before each of the repeated runs
};

struct Outcome {
  std::vector<double> seconds;  // median time of each contender, for one run
  std::vector<std::vector<double>> ratios;  // [i][j]: median of the per-round ratios i / j
  long peakRssKb = 0;           // of contender 0
};

Outcome Compare(const std::vector<Contender>& contenders) {
  std::size_t count = contenders.size();
  std::vector<std::vector<double>> times(count);
  std::vector<std::vector<std::vector<double>>> ratios(count, std::vector<std::vector<double>>(count));
  Outcome outcome;
  for (int round = 0; round < options.rounds; ++round) {
    std::vector<double> now(count);
    for (std::size_t turn = 0; turn < count; ++turn) {
      std::size_t i = (turn + static_cast<std::size_t>(round)) % count;
      contenders[i].prepare();
      SyncAll();
      Timing timing = RunTimed(contenders[i].command, contenders[i].repeat, contenders[i].beforeEach);
      now[i] = timing.seconds / contenders[i].repeat;
      times[i].push_back(now[i]);
      if (i == 0) outcome.peakRssKb = std::max(outcome.peakRssKb, timing.peakRssKb);
    }
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = 0; j < count; ++j) ratios[i][j].push_back(now[i] / now[j]);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    outcome.seconds.push_back(Median(times[i]));
    outcome.ratios.emplace_back();
    for (std::size_t j = 0; j < count; ++j) outcome.ratios[i].push_back(Median(ratios[i][j]));
  }
  return outcome;
}

// ---------------------------------------------------------------------------
// The report: a line per comparison as it is measured, a table at the end.

struct Row {
  std::string name, measured, reference;  // what ran: the measured command and its reference
  double measuredSeconds = 0, referenceSeconds = 0, ratio = 0;
  std::string target;  // "<= 1.5" or empty
  double limit = 0;    // the ratio may not exceed it; 0: no target
};
std::vector<Row> rows;

// Reports contender measured (Velquist, normally) against contender reference.
void Report(const std::string& name, const Outcome& outcome, const std::vector<Contender>& contenders,
            std::size_t reference, double limit, std::size_t measured = 0) {
  char target[16] = "";
  if (limit > 0) std::snprintf(target, sizeof target, "<= %.1f", limit);
  Row row{name, contenders[measured].label, contenders[reference].label, outcome.seconds[measured],
          outcome.seconds[reference], outcome.ratios[measured][reference], target, limit};
  std::printf("%-50s %-22s %9.4f s   %-26s %9.4f s   ratio %6.2f%s\n", name.c_str(), row.measured.c_str(),
              row.measuredSeconds, row.reference.c_str(), row.referenceSeconds, row.ratio,
              limit > 0 ? (row.ratio <= limit ? "   (target met)" : "   (target missed)") : "");
  std::fflush(stdout);
  rows.push_back(row);
}

void Note(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  Row row;
  row.name = text;
  rows.push_back(row);
}

void PrintTable() {
  std::printf("\n| case | measured | (s) | reference | (s) | ratio | target |\n|---|---|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    if (row.reference.empty()) {
      std::printf("| %s | | | | | | |\n", row.name.c_str());
      continue;
    }
    std::string verdict = row.limit == 0 ? "" : row.target + (row.ratio <= row.limit ? " met" : " **missed**");
    std::printf("| %s | %s | %.4f | %s | %.4f | %.2f | %s |\n", row.name.c_str(), row.measured.c_str(),
                row.measuredSeconds, row.reference.c_str(), row.referenceSeconds, row.ratio, verdict.c_str());
  }
}

// ---------------------------------------------------------------------------
// Commands

// A reference command: argv alone, MARLIX unset, standard output discarded.
Command Program(std::vector<std::string> argv) {
  Command command;
  command.argv = std::move(argv);
  return command;
}

Contender Velquist(const std::string& home, std::function<void()> prepare = [] {}) {
  Command command = Program({options.velquist});
  command.marlix = home;
  return {"velquist", command, std::move(prepare)};
}

// Velquist with fsync made a no-op: what its work costs without the flushes.
Contender VelquistWithoutSync(const std::string& home, std::function<void()> prepare = [] {}) {
  Contender velquist = Velquist(home, std::move(prepare));
  velquist.label = "velquist, no fsync";
  velquist.command.preload = options.nosync;
  return velquist;
}

Contender Floor(const std::string& mode, std::vector<std::string> arguments, std::function<void()> prepare) {
  std::vector<std::string> argv = {options.floor, mode};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return {"copy each, fsync, rename", Program(argv), std::move(prepare)};
}

// The batched floor (BatchFloor.c): all written, all flushed, all renamed,
// each directory flushed once.
Contender BatchFloor(std::vector<std::string> arguments, std::function<void()> prepare) {
  std::vector<std::string> argv = {options.batchFloor};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return {"batched floor", Program(argv), std::move(prepare)};
}

// The parallel floor: the batched floor with its fsyncs spread over 16
// threads; and the compare floor: each source and its output read and
// compared, nothing written (BatchFloor.c).
Contender ParallelFloor(std::vector<std::string> arguments, std::function<void()> prepare) {
  arguments.insert(arguments.begin(), "--parallel");
  Contender floor = BatchFloor(std::move(arguments), std::move(prepare));
  floor.label = "parallel floor";
  return floor;
}

Contender CompareFloor(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--compare");
  Contender floor = BatchFloor(std::move(arguments), [] {});
  floor.label = "compare floor";
  return floor;
}

// With --baseline: the earlier build as one more contender, a copy of the
// Velquist contender given; its index, or 0 (Velquist's own) without one.
std::size_t AddBaseline(std::vector<Contender>& contenders, const Contender& velquist) {
  if (options.baseline.empty()) return 0;
  Contender before = velquist;
  before.label = "velquist before";
  before.command.argv[0] = options.baseline;
  contenders.push_back(before);
  return contenders.size() - 1;
}

// Reports Velquist (contender 0) and, with --baseline, the earlier build
// against the same reference.
void ReportBoth(const std::string& name, const Outcome& outcome, const std::vector<Contender>& contenders,
                std::size_t reference, double limit, std::size_t baseline) {
  Report(name, outcome, contenders, reference, limit);
  if (baseline != 0) Report(name, outcome, contenders, reference, limit, baseline);
}

std::function<void()> Removing(const std::string& path) {
  return [path] { std::remove(path.c_str()); };
}

std::function<void()> RemovingOutputs(const std::string& directory, std::vector<std::string> extensions) {
  return [directory, extensions] { RemoveByExtension(directory, extensions); };
}

std::string Megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// ---------------------------------------------------------------------------
// Cases

// Peak memory of velquist on a home with nothing to compile: the floor of
// every other figure of memory.
long BaselineRssKb() {
  std::string home = options.scratch + "/empty";
  MakeDirectory(home);
  Command velquist = Program({options.velquist});
  velquist.marlix = home;
  long rss = RunTimed(velquist).peakRssKb;
  RemoveTree(home);
  return rss;
}

void HelpCase() {
  std::string home = options.scratch + "/help";
  MakeDirectory(home);
  std::string source = home + "/MARLIX.HLP";
  long baseline = BaselineRssKb();
  for (std::uint64_t bytes : {std::uint64_t{1} << 20, (options.quick ? std::uint64_t{16} : 256) << 20}) {
    std::uint64_t blocks = WriteHelpSource(source, bytes);
    std::vector<Contender> contenders = {
        Velquist(home, Removing(home + "/MARLIX.HLX")),
        {"dd bs=1M conv=fsync", Program({"dd", "if=" + source, "of=" + home + "/copy.dd", "bs=1M", "conv=fsync", "status=none"}),
         Removing(home + "/copy.dd")},
        {"cp", Program({"cp", source, home + "/copy.cp"}), Removing(home + "/copy.cp")},
        Floor("twopass", {"--pairs", source, home + "/copy.two"}, Removing(home + "/copy.two")),
        VelquistWithoutSync(home, Removing(home + "/MARLIX.HLX")),
        {"cp", Program({"cp", source, home + "/copy.cp"}), Removing(home + "/copy.cp")},
    };
    contenders[3].label = "two-pass copy floor";
    std::size_t before = AddBaseline(contenders, contenders[0]);
    Outcome outcome = Compare(contenders);
    std::string name = "help " + Megabytes(bytes);
    ReportBoth(name, outcome, contenders, 1, 1.5, before);
    ReportBoth(name, outcome, contenders, 2, 0, before);
    ReportBoth(name, outcome, contenders, 3, 0, before);
    Report(name, outcome, contenders, 2, 0, 4);
    // Memory: one line and the index held, 36 bytes a record and 16 a
    // stretch for at most 32,768 blocks (beyond them it is set aside), above
    // what the program needs with nothing to do.
    double held = static_cast<double>(std::min<std::uint64_t>(blocks, 32 * 1024));
    double index = (36.0 + 16.0) * held / 1024;
    double excess = static_cast<double>(outcome.peakRssKb - baseline) - index - 1;
    char text[256];
    std::snprintf(text, sizeof text,
                  "help %s peak RSS %ld KB: empty-home baseline %ld KB + index held of %.0f of %" PRIu64
                  " blocks %.0f KB + %.0f KB more (target: at most 1024 KB more) %s",
                  Megabytes(bytes).c_str(), outcome.peakRssKb, baseline, held, blocks, index, excess,
                  excess <= 1024 ? "met" : "MISSED");
    Note(text);
  }
  RemoveTree(home);
}

void RandomCase() {
  std::string home = options.scratch + "/random";
  MakeDirectory(home);
  std::string source = home + "/BENCH.RAN";
  std::uint64_t base = (options.quick ? std::uint64_t{2} : 64) << 20;
  std::vector<double> times;
  for (std::uint64_t scale : {1, 4, 16}) {
    WriteRandomSource(source, base * scale);
    std::vector<Contender> contenders = {
        Velquist(home, RemovingOutputs(home, {".RLN", ".RDX"})),
        {"cp", Program({"cp", source, home + "/copy.cp"}), Removing(home + "/copy.cp")},
        {"dd bs=1M conv=fsync", Program({"dd", "if=" + source, "of=" + home + "/copy.dd", "bs=1M", "conv=fsync", "status=none"}),
         Removing(home + "/copy.dd")},
        VelquistWithoutSync(home, RemovingOutputs(home, {".RLN", ".RDX"})),
        Floor("textlines", {"--pairs", source, home + "/copy.txt"}, Removing(home + "/copy.txt")),
    };
    contenders[4].label = "line-by-line CR LF floor";
    std::size_t before = AddBaseline(contenders, contenders[0]);
    Outcome outcome = Compare(contenders);
    std::string name = "random " + Megabytes(base * scale) + " (" + std::to_string(scale) + "x)";
    ReportBoth(name, outcome, contenders, 4, 1.3, before);
    ReportBoth(name, outcome, contenders, 1, 0, before);
    ReportBoth(name, outcome, contenders, 2, 0, before);
    Report(name, outcome, contenders, 1, 0, 3);
    times.push_back(outcome.seconds[0]);
    RemoveTree(home);
    MakeDirectory(home);
  }
  char text[160];
  std::snprintf(text, sizeof text, "random: 4x the source takes %.2fx the time, 16x takes %.2fx",
                times[1] / times[0], times[2] / times[0]);
  Note(text);
  RemoveTree(home);
}

void LanguageCase() {
  std::string home = options.scratch + "/language";
  MakeDirectory(home);
  std::uint64_t lines = options.quick ? 100000 : 1000000;
  WriteLanguageSource(home + "/MARLIX.LNG", lines);
  std::vector<Contender> contenders = {
      Velquist(home, Removing(home + "/MARLIX.LNX")),
      {"wc -w", Program({"wc", "-w", home + "/MARLIX.LNG"})},
  };
  std::size_t before = AddBaseline(contenders, contenders[0]);
  ReportBoth("language " + std::to_string(lines) + " definition lines", Compare(contenders), contenders, 1, 1.5, before);
  RemoveTree(home);
}

struct Kind {
  const char* name;
  const char* example;
  const char* extension;
  std::vector<std::string> outputs;
  // A change of the example that changes every output of it: the first
  // `from` becomes `to` (a mapping of a table; an item one byte longer, so
  // that the offsets of the index move too).
  const char* from;
  const char* to;
};
const Kind kKinds[] = {
    {"table sources (.CHS)", "LATIN1.CHS", ".CHS", {".CHX"}, "\nC ", "\nD "},
    {"random sources (.RAN)", "MARLIX.RAN", ".RAN", {".RLN", ".RDX"}, "\n- Hello!", "\n- Hello!!"},
};

// The example of a kind, or its changed form.
std::string ExampleBytes(const Kind& kind, bool changed) {
  std::string bytes = ReadWhole(options.examples + "/" + kind.example);
  std::size_t at = bytes.find(kind.from);
  if (changed && at != std::string::npos) bytes.replace(at, std::strlen(kind.from), kind.to);
  return bytes;
}

// Rewrites the count sources of home (S00000 and on) as the example or its
// changed form, in turn at each call.
std::function<void()> ChangingSources(const std::string& home, const Kind& kind, int count) {
  auto changed = std::make_shared<bool>(false);
  std::string plain = ExampleBytes(kind, false), altered = ExampleBytes(kind, true);
  return [=] {
    *changed = !*changed;
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/S%05d", i);
      WriteWhole(home + name + kind.extension, *changed ? altered : plain);
    }
  };
}

std::vector<std::string> FindArguments(const std::string& home, const Kind& kind) {
  std::vector<std::string> arguments = {"--find", home, kind.extension};
  arguments.insert(arguments.end(), kind.outputs.begin(), kind.outputs.end());
  return arguments;
}

// The three runs of many sources: no outputs before, outputs present and
// all of them unchanged, and outputs present with every source changed.
enum ManyRun { kFirstRun, kUnchanged, kChanged, kManyRuns };
const char* const kManyRunNames[] = {", first run", ", outputs present, unchanged", ", outputs present, every source changed"};

// Median times of one count of sources, for each run.
struct ManyTimes {
  double velquist[kManyRuns], floor[kManyRuns], withoutSync[kManyRuns];  // floor: the batched floor
};

// Velquist and the floors on count sources of a kind (S00000 and on, as
// WriteManySources makes them) in each of the three runs.
ManyTimes ManyFiles(const std::string& home, const Kind& kind, int count, const std::string& label) {
  ManyTimes times{};
  for (int run = kFirstRun; run < kManyRuns; ++run) {
    bool present = run != kFirstRun;
    std::function<void()> prepare = [] {};
    if (run == kFirstRun) prepare = RemovingOutputs(home, kind.outputs);
    if (run == kChanged) prepare = ChangingSources(home, kind, count);
    std::vector<Contender> contenders = {Velquist(home, prepare), BatchFloor(FindArguments(home, kind), prepare),
                                         Floor("each", FindArguments(home, kind), prepare),
                                         VelquistWithoutSync(home, prepare),
                                         ParallelFloor(FindArguments(home, kind), prepare)};
    if (run == kUnchanged) contenders.push_back(CompareFloor(FindArguments(home, kind)));
    if (run == kUnchanged) {
      // The floors write over the same output names: each Velquist run
      // finds its own outputs, compiled untimed just before.
      Command compile = contenders[0].command;
      for (std::size_t i : {0, 3}) contenders[i].prepare = [compile] { RunTimed(compile); };
    }
    std::size_t before = AddBaseline(contenders, contenders[0]);
    if (present) RunTimed(contenders[0].command);  // the outputs are there before the first round
    Outcome outcome = Compare(contenders);
    std::string name = label + kManyRunNames[run];
    ReportBoth(name, outcome, contenders, 1, 1.3, before);
    ReportBoth(name, outcome, contenders, 2, 0, before);
    Report(name, outcome, contenders, 1, 0, 3);
    if (run == kUnchanged) {
      ReportBoth(name, outcome, contenders, 5, 2.0, before);
    } else {
      ReportBoth(name, outcome, contenders, 4, run == kFirstRun ? 1.1 : 1.2, before);
    }
    times.velquist[run] = outcome.seconds[0];
    times.floor[run] = outcome.seconds[1];
    times.withoutSync[run] = outcome.seconds[3];
  }
  return times;
}

void ManyCase() {
  int small = options.quick ? 50 : 1000;
  for (const Kind& kind : kKinds) {
    std::vector<ManyTimes> times;
    for (int count : {small, small * 10}) {
      std::string home = options.scratch + "/many";
      MakeDirectory(home);
      WriteManySources(home, options.examples + "/" + kind.example, kind.extension, count);
      times.push_back(ManyFiles(home, kind, count, std::to_string(count) + " " + kind.name));
      RemoveTree(home);
    }
    auto growth = [&](const double (ManyTimes::*field)[kManyRuns], int run) {
      return (times[1].*field)[run] / (times[0].*field)[run];
    };
    double worst = 0;
    for (int run = kFirstRun; run < kManyRuns; ++run) worst = std::max(worst, growth(&ManyTimes::velquist, run));
    char text[600];
    std::snprintf(text, sizeof text,
                  "%s: 10x the files take %.2fx / %.2fx / %.2fx the time (first run / unchanged / changed), "
                  "target <= 10.5 %s; the batched floor's 10x %.2fx / %.2fx / %.2fx; Velquist's without fsync "
                  "%.2fx / %.2fx / %.2fx",
                  kind.name, growth(&ManyTimes::velquist, kFirstRun), growth(&ManyTimes::velquist, kUnchanged),
                  growth(&ManyTimes::velquist, kChanged), worst <= 10.5 ? "met" : "MISSED",
                  growth(&ManyTimes::floor, kFirstRun), growth(&ManyTimes::floor, kUnchanged),
                  growth(&ManyTimes::floor, kChanged), growth(&ManyTimes::withoutSync, kFirstRun),
                  growth(&ManyTimes::withoutSync, kUnchanged), growth(&ManyTimes::withoutSync, kChanged));
    Note(text);
  }
}

// The heap allocations of a run of velquist on home (the --count-allocations
// library preloaded); -1 without the library.
long AllocationsOfRun(const std::string& home) {
  if (options.countAllocations.empty()) return -1;
  const std::string counts = options.scratch + "/allocations";
  std::remove(counts.c_str());
  setenv("VELQUIST_ALLOCATIONS", counts.c_str(), 1);
  Command velquist = Program({options.velquist, "-q", home});
  velquist.preload = options.countAllocations;
  RunTimed(velquist);
  unsetenv("VELQUIST_ALLOCATIONS");
  return std::atol(ReadWhole(counts).c_str());
}

// Heap allocations per output of a first run and of an unchanged one: the
// counts of 2,000 and 4,000 sources, their difference divided by the
// outputs that 2,000 sources more give (what a run makes once cancels).
void AllocationsPerOutput(const Kind& kind) {
  long counts[2][2] = {};  // [home of 2,000 / 4,000][first run / unchanged]
  for (int size = 0; size < 2; ++size) {
    std::string home = options.scratch + "/allocations-home";
    MakeDirectory(home);
    WriteManySources(home, options.examples + "/" + kind.example, kind.extension, 2000 * (size + 1));
    counts[size][0] = AllocationsOfRun(home);
    counts[size][1] = AllocationsOfRun(home);
    RemoveTree(home);
  }
  if (counts[0][0] < 0) return;
  const double outputs = 2000.0 * static_cast<double>(kind.outputs.size());
  char text[300];
  std::snprintf(text, sizeof text,
                "allocations: %s, %.2f heap allocations per output on the first run and %.2f unchanged "
                "(%ld and %ld for 4,000 sources)",
                kind.name, static_cast<double>(counts[1][0] - counts[0][0]) / outputs,
                static_cast<double>(counts[1][1] - counts[0][1]) / outputs, counts[1][0], counts[1][1]);
  Note(text);
}

// Peak resident memory that does not grow with the sources: 100,000 table,
// escape table and random sources, a first run and an unchanged one (target
// below 32 MB), and -o - of a help source of 1 GB, streamed (below 16 MB;
// the index is held up to its bound and set aside beyond it), and -o FILE
// of it. With --count-allocations, the heap allocations per output too.
void MemoryCase() {
  const int count = options.quick ? 2000 : 100000;
  const Kind escapes = {"escape table sources (.ESC)", "GERMAN.ESC", ".ESC", {".ESX"}, "", ""};
  for (const Kind* kind : {&kKinds[0], &escapes, &kKinds[1]}) {
    std::string home = options.scratch + "/memory";
    MakeDirectory(home);
    WriteManySources(home, options.examples + "/" + kind->example, kind->extension, count);
    Command velquist = Program({options.velquist, "-q", home});
    SyncAll();
    long first = RunTimed(velquist).peakRssKb;
    long unchanged = RunTimed(velquist).peakRssKb;
    char text[300];
    std::snprintf(text, sizeof text,
                  "memory: %d %s, peak resident %.1f MB on the first run and %.1f MB unchanged, target < 32 MB %s",
                  count, kind->name, first / 1024.0, unchanged / 1024.0,
                  std::max(first, unchanged) < 32 * 1024 ? "met" : "MISSED");
    Note(text);
    RemoveTree(home);
    AllocationsPerOutput(*kind);
  }
  std::string home = options.scratch + "/memory-help";
  MakeDirectory(home);
  std::string source = home + "/MARLIX.HLP";
  const std::uint64_t bytes = (options.quick ? std::uint64_t{64} : 1024) << 20;
  std::uint64_t blocks = WriteHelpSource(source, bytes);
  const double index = 36.0 * static_cast<double>(blocks + 1) / (1024 * 1024);
  const struct {
    const char* how;
    std::string output;
  } outputs[] = {{"-o -", "-"}, {"-o FILE", home + "/OUT.HLX"}};
  for (const auto& output : outputs) {
    long peak = RunTimed(Program({options.velquist, "-q", "-o", output.output, source})).peakRssKb;
    char text[300];
    std::snprintf(text, sizeof text,
                  "memory: %s of a help source of %s (%llu blocks, an index of %.1f MB), peak resident %.1f MB, "
                  "target < 16 MB %s",
                  output.how, Megabytes(bytes).c_str(), static_cast<unsigned long long>(blocks), index, peak / 1024.0,
                  peak < 16 * 1024 ? "met" : "MISSED");
    Note(text);
  }
  RemoveTree(home);
}

void AmongCase() {
  int sources = options.quick ? 100 : 2000, others = options.quick ? 10000 : 100000;
  std::string home = options.scratch + "/among";
  MakeDirectory(home);
  WriteOtherFiles(home, others);
  WriteManySources(home, options.examples + "/LATIN1.CHS", ".CHS", sources);
  ManyFiles(home, kKinds[0], sources, std::to_string(sources) + " .CHS among " + std::to_string(others) + " other files");
  RemoveTree(home);
}

// The extensions of the outputs of a source of the typical home.
std::vector<const char*> TypicalOutputs(const std::string& source) {
  std::string extension = source.substr(source.rfind('.'));
  if (extension == ".RAN") return {".RLN", ".RDX"};
  if (extension == ".LNG") return {".LNX"};
  if (extension == ".KEY") return {".KBD"};
  if (extension == ".HLP") return {".HLX"};
  if (extension == ".CHS") return {".CHX"};
  return {".ESX"};
}

void TypicalCase() {
  std::string home = options.scratch + "/typical";
  MakeDirectory(home);
  std::vector<std::string> sources = WriteTypicalHome(home, options.examples);
  std::vector<std::string> catArguments = {"cat"};
  catArguments.insert(catArguments.end(), sources.begin(), sources.end());
  Contender cat{"cat of the sources", Program(catArguments)};
  cat.command.output = home + "/cat.out";
  Contender velquist = Velquist(home);
  RunTimed(velquist.command);  // a home as it is kept: its outputs are there
  // The floors of writing its outputs safely: each source copied to every
  // output name of it, flushed one by one, or all flushed together.
  std::vector<std::string> pairs = {"--pairs"};
  for (const std::string& source : sources) {
    std::string base = source.substr(0, source.rfind('.'));
    for (const char* extension : TypicalOutputs(source)) {
      pairs.push_back(source);
      pairs.push_back(base + ".floor" + extension);
    }
  }
  std::vector<Contender> contenders = {velquist, cat, Floor("each", pairs, [] {}), BatchFloor(pairs, [] {}),
                                       VelquistWithoutSync(home)};
  std::size_t before = AddBaseline(contenders, velquist);
  for (Contender& contender : contenders) contender.repeat = 20;
  std::uint64_t bytes = 0;
  for (const std::string& source : sources) bytes += ReadWhole(source).size();
  std::string name = "typical home (" + std::to_string(sources.size()) + " sources, " + std::to_string(bytes >> 10) +
                     " KB, " + std::to_string(pairs.size() / 2) + " outputs)";
  Outcome outcome = Compare(contenders);
  ReportBoth(name + ", unchanged", outcome, contenders, 1, 2.0, before);
  ReportBoth(name + ", unchanged", outcome, contenders, 2, 0, before);
  ReportBoth(name + ", unchanged", outcome, contenders, 3, 0, before);
  Report(name + ", unchanged", outcome, contenders, 1, 0, 4);

  // One source changed before every run: a mapping of a charset table
  // alternates, so that one compiled file differs each time.
  const std::string changing = home + "/LATIN2.CHS", original = ReadWhole(changing);
  std::string altered = original;
  std::size_t mapping = altered.find("\nC ");
  if (mapping != std::string::npos) altered[mapping + 1] = 'D';
  auto toggle = [changing, original, altered, flip = std::make_shared<bool>(false)] {
    *flip = !*flip;
    WriteWhole(changing, *flip ? altered : original);
  };
  std::vector<Contender> changed = {velquist, cat};
  changed[0].beforeEach = toggle;
  std::size_t changedBefore = AddBaseline(changed, changed[0]);
  for (Contender& contender : changed) contender.repeat = 20;
  Outcome changedOutcome = Compare(changed);
  ReportBoth(name + ", one source changed", changedOutcome, changed, 1, 3.0, changedBefore);
  RemoveTree(home);
}

// The ways of flushing a step's outputs, on the copy floor: per output (as
// Velquist does it) against all of a step's temporaries written first and
// flushed together.
void DurabilityCase() {
  int count = options.quick ? 200 : 2000;
  for (const Kind& kind : kKinds) {
    std::string home = options.scratch + "/durability";
    MakeDirectory(home);
    WriteManySources(home, options.examples + "/" + kind.example, kind.extension, count);
    std::vector<Contender> contenders;
    for (const char* mode : {"each", "each-dir", "batch", "batch-kick", "syncfs"}) {
      contenders.push_back(Floor(mode, FindArguments(home, kind), RemovingOutputs(home, kind.outputs)));
      contenders.back().label = std::string("floor ") + mode;
    }
    Outcome outcome = Compare(contenders);
    std::string name = "flushes of " + std::to_string(count) + " " + kind.name + ", first run";
    for (std::size_t i = 1; i < contenders.size(); ++i) Report(name, outcome, contenders, i, 0);
    RemoveTree(home);
  }
}

bool Wanted(const std::string& name) {
  if (options.cases.empty()) return true;
  for (const std::string& wanted : options.cases) {
    if (wanted == name) return true;
  }
  return false;
}

void ParseOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "velquist_bench: %s needs a value\n", word.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (word == "--velquist") options.velquist = value();
    else if (word == "--floor") options.floor = value();
    else if (word == "--batch-floor") options.batchFloor = value();
    else if (word == "--baseline") options.baseline = value();
    else if (word == "--nosync") options.nosync = value();
    else if (word == "--count-allocations") options.countAllocations = value();
    else if (word == "--examples") options.examples = value();
    else if (word == "--scratch") options.scratch = value();
    else if (word == "--rounds") options.rounds = std::max(1, std::atoi(value().c_str()));
    else if (word == "--quick") options.quick = true;
    else options.cases.push_back(word);
  }
  if (options.velquist.empty() || options.floor.empty() || options.batchFloor.empty() || options.nosync.empty() ||
      options.examples.empty() || options.scratch.empty()) {
    std::fprintf(stderr, "usage: velquist_bench --velquist PATH --floor PATH --batch-floor PATH --nosync LIBRARY "
                         "--examples DIR --scratch DIR [--count-allocations LIBRARY] [--baseline PATH] [--quick] "
                         "[--rounds N] [help|random|language|many|among|typical|durability|memory]...\n");
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ParseOptions(argc, argv);
  MakeDirectory(options.scratch);
  std::printf("%d rounds a case%s; times are medians for one run, ratios medians of the rounds' ratios\n\n",
              options.rounds, options.quick ? ", quick sizes" : "");
  const std::pair<const char*, void (*)()> cases[] = {
      {"help", HelpCase},       {"random", RandomCase},   {"language", LanguageCase},     {"many", ManyCase},
      {"among", AmongCase},     {"typical", TypicalCase}, {"durability", DurabilityCase}, {"memory", MemoryCase},
  };
  for (const auto& [name, run] : cases) {
    if (Wanted(name)) run();
  }
  PrintTable();
  RemoveTree(options.scratch);
  return 0;
}
