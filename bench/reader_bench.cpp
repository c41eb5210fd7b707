// Speed and memory of the record readers, and the tool run as a process.
//
// BM_ReadAt2 and BM_ReadSmc read a PEER .AT2 or a USGS SMC file of 10^6 or 10^7 samples, written
// to a temporary folder from a fixed seed the way the real files are laid out (an AT2's 4-line
// header and five E15.7 values a line; an SMC's 11 text lines, 48 integers, 50 reals, comment
// lines and five E14.7 values a line, a minus sign taking the blank before it). The time is that
// of one core (readRecord on the calling thread), and bytes_per_second counts the file's text.
// `extra_bytes_per_sample` is the most heap memory held while reading, beyond the samples
// themselves (8 bytes each) and beyond what was held before the call, over the sample count:
// this program replaces the global operator new and delete and counts, with malloc_usable_size,
// the bytes of every block live at once (glibc only; elsewhere the counter is not shown).
//
// BM_ToolVersion and BM_ToolSpectrum run the tool as a process (Linux only: skipped elsewhere),
// `structnum --version` and `structnum spectrum` of a 20,000-sample .AT2 at the standard periods
// and 5 % damping, its output to /dev/null; `median_ms` is the median wall-clock time from
// starting the process to its exit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "structnum/records.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#define STRUCTNUM_BENCH_COUNT_HEAP 1
#endif

#if defined(__linux__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#if defined(STRUCTNUM_BENCH_COUNT_HEAP)

namespace {

std::atomic<std::size_t> gLive{0}, gPeak{0};

void* counted(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t live = gLive.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  gLive.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return counted(std::malloc(n == 0 ? 1 : n)); }
void* operator new[](std::size_t n) { return counted(std::malloc(n == 0 ? 1 : n)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

#endif

namespace {

namespace fs = std::filesystem;

// The folder of the generated files, removed when the program ends.
struct TempFolder {
  fs::path path = fs::temp_directory_path() /
                  ("structnum_reader_bench_" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  TempFolder() { fs::create_directories(path); }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& folder() {
  static const TempFolder f;
  return f.path;
}

// Accelerations in g of a record of n samples, from a fixed seed.
std::vector<double> samples(std::size_t n) {
  std::mt19937 gen(20240611);
  std::normal_distribution<double> dist(0.0, 0.05);
  std::vector<double> a(n);
  for (double& x : a) x = dist(gen);
  return a;
}

// Appends the values five to a line, each printed with `format`.
void writeValues(std::FILE* f, const std::vector<double>& a, const char* format) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::fprintf(f, format, a[i]);
    if (i % 5 == 4 || i + 1 == a.size()) std::fputc('\n', f);
  }
}

fs::path writeAt2(std::size_t n) {
  const fs::path path = folder() / ("record_" + std::to_string(n) + ".AT2");
  if (fs::exists(path)) return path;
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  std::fprintf(f, "PEER NGA STRONG MOTION DATABASE RECORD\n");
  std::fprintf(f, "Synthetic 2024-06-11, Bench Station, 000\n");
  std::fprintf(f, "ACCELERATION TIME SERIES IN UNITS OF G\n");
  std::fprintf(f, "NPTS=%8zu, DT=   0.005 SEC%48s\n", n, "");
  writeValues(f, samples(n), "%15.7E");
  std::fclose(f);
  return path;
}

fs::path writeSmc(std::size_t n) {
  const fs::path path = folder() / ("record_" + std::to_string(n) + ".smc");
  if (fs::exists(path)) return path;
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  std::fprintf(f, "0 UNKNOWN%71s\n", "");
  for (int k = 0; k < 10; ++k) std::fprintf(f, "*%79s\n", "");
  constexpr int kComments = 9;
  for (int k = 0; k < 48; ++k) {
    const long v = k == 15 ? kComments : k == 16 ? static_cast<long>(n) : -32768;
    std::fprintf(f, "%10ld", v);
    if (k % 8 == 7) std::fputc('\n', f);
  }
  for (int k = 0; k < 50; ++k) {
    std::fprintf(f, "%15.7E", k == 1 ? 200.0 : 1.7e38);
    if (k % 5 == 4) std::fputc('\n', f);
  }
  std::fprintf(f, "|%79s\n", "");
  std::fprintf(f, "|SYNTHETIC 06/11/24 12:00, BENCH STATION, 000%35s\n", "");
  for (int k = 2; k < kComments; ++k) std::fprintf(f, "|%79s\n", "");
  std::vector<double> a = samples(n);
  for (double& x : a) x *= 981.0;  // cm/s²
  writeValues(f, a, "%14.7E");
  std::fclose(f);
  return path;
}

void readBench(benchmark::State& state, const fs::path& path) {
  const auto n = static_cast<double>(state.range(0));
#if defined(STRUCTNUM_BENCH_COUNT_HEAP)
  double extra = 0.0;
#endif
  for (auto _ : state) {
#if defined(STRUCTNUM_BENCH_COUNT_HEAP)
    const std::size_t before = gLive.load();
    gPeak.store(before);
#endif
    structnum::Record r = structnum::readRecord(path);
    benchmark::DoNotOptimize(r.samples.data());
#if defined(STRUCTNUM_BENCH_COUNT_HEAP)
    const double held = static_cast<double>(gPeak.load() - before);
    extra = std::max(extra, (held - 8.0 * static_cast<double>(r.samples.size())) / n);
#endif
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(fs::file_size(path)) * state.iterations());
#if defined(STRUCTNUM_BENCH_COUNT_HEAP)
  state.counters["extra_bytes_per_sample"] = extra;
#endif
}

// Argument: samples.
void BM_ReadAt2(benchmark::State& state) {
  readBench(state, writeAt2(static_cast<std::size_t>(state.range(0))));
}

void BM_ReadSmc(benchmark::State& state) {
  readBench(state, writeSmc(static_cast<std::size_t>(state.range(0))));
}

#if defined(__linux__) && defined(STRUCTNUM_TOOL)

// Runs the tool with `args` to its exit, its output and errors to /dev/null; returns the
// wall-clock seconds, or a negative number when it could not be started or failed.
double runTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string tool = STRUCTNUM_TOOL;
  argv.push_back(tool.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1.0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1.0;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void toolBench(benchmark::State& state, const std::vector<std::string>& args) {
  std::vector<double> times;
  for (auto _ : state) {
    const double s = runTool(args);
    if (s < 0.0) {
      state.SkipWithError("the tool could not be run or failed");
      return;
    }
    state.SetIterationTime(s);
    times.push_back(s);
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = 1e3 * times[times.size() / 2];
}

void BM_ToolVersion(benchmark::State& state) { toolBench(state, {"--version"}); }

void BM_ToolSpectrum(benchmark::State& state) {
  toolBench(state, {"spectrum", writeAt2(20000).string(), "--damping", "0.05"});
}

#else

void BM_ToolVersion(benchmark::State& state) {
  state.SkipWithError("the tool is run as a process on Linux only");
}
void BM_ToolSpectrum(benchmark::State& state) {
  state.SkipWithError("the tool is run as a process on Linux only");
}

#endif

BENCHMARK(BM_ReadAt2)
    ->ArgName("samples")
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSmc)
    ->ArgName("samples")
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolVersion)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolSpectrum)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
