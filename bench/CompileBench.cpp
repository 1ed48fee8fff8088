// Speed of the compilers on large sources, as a ratio to a reference that
// does the least any compiler must do: read the source once and write a file
// of the same size. Both run in the same process, one after the other, so the
// ratio holds on a shared, noisy machine where absolute times do not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/Driver.h"
#include "help/HelpFile.h"
#include "language/Language.h"
#include "platform/Platform.h"
#include "random/RandomSystem.h"

namespace fs = std::filesystem;

namespace {

struct BenchHome {
  std::string path;
  BenchHome() {
    path = (fs::temp_directory_path() / ("velquist-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(path);
  }
  ~BenchHome() { fs::remove_all(path); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path + "/" + name, std::ios::binary) << bytes;
  }
};

const BenchHome& Home() {
  static BenchHome home;
  return home;
}

std::string HelpSource() {
  std::string source;
  for (int block = 0; source.size() < 8'000'000; ++block) {
    source += "*B " + std::to_string(block) + ",Help screen number " + std::to_string(block) + "\r\n";
    for (int line = 0; line < 20; ++line) source += "Some help text of a typical length, as users write it.\r\n";
    source += "*E\r\n";
  }
  return source;
}

std::string RandomSource() {
  std::string source;
  for (int group = 0; group < 500; ++group) {
    source += "Group" + std::to_string(group) + "\n";
    for (int item = 0; item < 400; ++item) source += "- A random line of text, number " + std::to_string(item) + "\n";
  }
  return source;
}

// The reference: read the file and write a copy through the host layer.
void CopyThroughHost(const char* from, const char* to) {
  InputFile* in = OpenInput(from, InputMode::Binary);
  OutputFile* out = CreateOutput(to, OutputMode::Binary);
  char chunk[65536];
  while (std::size_t got = ReadBytes(in, chunk, sizeof chunk)) WriteBytes(out, chunk, got);
  CommitOutput(out);
  CloseInput(in);
}

double Seconds(void (*work)()) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs step on the prepared home and reports its time relative to copying
// the source, measured in the same iteration.
void MeasureAgainstCopy(benchmark::State& state, void (*step)(const RunContext&), const char* sourceName) {
  static std::string from, to;
  static void (*measured)(const RunContext&);
  measured = step;
  from = Home().path + "/" + sourceName;
  to = Home().path + "/COPY.BIN";
  ConsoleCaptureBegin();
  double stepTotal = 0, copyTotal = 0;
  for (auto _ : state) {
    SetUpRun(Home().path.c_str());
    stepTotal += Seconds([] { measured(CurrentRun()); });
    copyTotal += Seconds([] { CopyThroughHost(from.c_str(), to.c_str()); });
    ReleaseRun();
  }
  ConsoleCaptureEnd();
  state.counters["ratio_to_copy"] = copyTotal > 0 ? stepTotal / copyTotal : 0;
}

void BM_HelpFile(benchmark::State& state) {
  Home().Write("MARLIX.HLP", HelpSource());
  MeasureAgainstCopy(state, CompileHelpFile, "MARLIX.HLP");
}

void BM_RandomSystem(benchmark::State& state) {
  Home().Write("BENCH.RAN", RandomSource());
  MeasureAgainstCopy(state, CompileRandomSystem, "BENCH.RAN");
}

}  // namespace

BENCHMARK(BM_HelpFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomSystem)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
