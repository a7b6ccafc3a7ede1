// Benchmarks of the saves and loads of the real libruvoreviv.so on a real
// disk, each beside the floor it is measured against in the same run:
// KVVOvoraGameEndOk against a bare durable replace of the same bytes (write
// a temporary file, fsync it, rename it over the target, fsync the folder),
// KVVOvoraInit against reading the file it reads into memory (and against
// mmap and memcpy of it), and the checksum against memcpy. The repetitions are
// interleaved at random, and at the end each ratio is printed from the fastest
// and from the median repetitions, since a shared machine's noise only ever
// adds time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/context_reporter.h"
#include "common/rot_xor_checksum.h"
#include "fakes/fake_platform.h"
#include "ruvoreviv.h"
#include "support/loaded_library.h"

namespace {

using ruvoreviv::TempDirectory;

// The library, loaded from a copy in a directory of its own, where it
// keeps its table file.
struct Library {
  TempDirectory directory;
  ruvoreviv::LoadedLibrary shared{copyInto(directory)};

  Library() {
    if (!shared.loaded()) {
      fprintf(stderr, "save_bench: %s\n", shared.error().c_str());
      exit(1);
    }
  }
  static std::string copyInto(const TempDirectory& directory) {
    std::string copy = directory.file("libruvoreviv.so");
    std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT, copy);
    return copy;
  }
  std::string table() const { return directory.file("RUvoreViv.sav"); }
};

// One library for the whole run; its unload at exit writes the table once
// more, after the measurements.
Library& library() {
  static Library loaded;
  return loaded;
}

std::string contents(const std::string& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char chunk[65536];
  size_t count;
  while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.append(chunk, count);
  }
  fclose(file);
  return bytes;
}

// A table of the benchmark's dimensions, with one game of each level placed,
// saved once so that its file exists.
void prepareTable(benchmark::State& state) {
  Library& lib = library();
  uint32_t entries = static_cast<uint32_t>(state.range(0));
  uint32_t levels = static_cast<uint32_t>(state.range(1));
  lib.shared.init(entries, levels, "bench");
  for (uint32_t level = 0; level < levels; ++level) {
    lib.shared.gameNew(level);
    lib.shared.scoreAdd(100 + static_cast<int32_t>(level));
    lib.shared.gameEndOk();
  }
}

void GameEndOk(benchmark::State& state) {
  prepareTable(state);
  Library& lib = library();
  lib.shared.gameNew(0);
  lib.shared.scoreAdd(7);
  for (auto _ : state) benchmark::DoNotOptimize(lib.shared.gameEndOk());
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(contents(lib.table()).size()));
}

// The floor of a crash-safe save: the same bytes written to a temporary
// file, flushed, renamed over the target and the folder flushed.
void BareDurableReplace(benchmark::State& state) {
  prepareTable(state);
  Library& lib = library();
  std::string bytes = contents(lib.table());
  std::string target = lib.directory.file("bare.sav");
  std::string temporary = lib.directory.file("bare.tmp");
  std::string folder = lib.directory.path();
  for (auto _ : state) {
    int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 ||
        write(fd, bytes.data(), bytes.size()) !=
            static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0 || close(fd) != 0 ||
        rename(temporary.c_str(), target.c_str()) != 0) {
      state.SkipWithError("the bare replace failed");
      break;
    }
    int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(directory);
    close(directory);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
}

void Init(benchmark::State& state) {
  prepareTable(state);
  Library& lib = library();
  uint32_t entries = static_cast<uint32_t>(state.range(0));
  uint32_t levels = static_cast<uint32_t>(state.range(1));
  for (auto _ : state) lib.shared.init(entries, levels, "bench");
}

// Where memcpy copies to: half a page off the page alignment of its
// source, so that it runs at its speed and not at that of copying between
// addresses a multiple of 4 KiB apart, which the processor takes for
// overlapping.
struct CopyTarget {
  explicit CopyTarget(size_t size) : storage(size + 8192) {
    uintptr_t start = reinterpret_cast<uintptr_t>(storage.data());
    at = storage.data() + ((4096 - start % 4096) % 4096) + 2048;
  }
  std::vector<char> storage;
  char* at;
};

// The floor of a load: the file mapped and copied out whole.
void MapAndCopy(benchmark::State& state) {
  prepareTable(state);
  std::string path = library().table();
  size_t size = contents(path).size();
  CopyTarget copy(size);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    fstat(fd, &status);
    size_t length = static_cast<size_t>(status.st_size);
    void* view = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    memcpy(copy.at, view, std::min(length, size));
    benchmark::ClobberMemory();
    munmap(view, length);
    close(fd);
  }
}

// The floor of a load: the same file read whole with the system calls the
// library reads it with (opened without following links or waiting, its
// size from fstat, pread from offset 0), in one read into memory taken for
// it (as the table's grid is) and given back.
void ReadIntoMemory(benchmark::State& state) {
  prepareTable(state);
  std::string path = library().table();
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    fstat(fd, &status);
    size_t length = static_cast<size_t>(status.st_size);
    char* memory = static_cast<char*>(malloc(length));
    if (memory == nullptr ||
        pread(fd, memory, length, 0) != static_cast<ssize_t>(length)) {
      state.SkipWithError("the read failed");
    }
    benchmark::DoNotOptimize(memory);
    benchmark::ClobberMemory();
    free(memory);
    close(fd);
  }
}

constexpr size_t kChecksumBytes = 64 * 1024;

std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  return bytes;
}

void Checksum(benchmark::State& state) {
  std::vector<uint8_t> bytes = pattern(kChecksumBytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ruvoreviv::rotXorChecksum(
        bytes.data(), static_cast<uint32_t>(bytes.size())));
  }
  state.SetBytesProcessed(state.iterations() * kChecksumBytes);
}

void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> bytes = pattern(kChecksumBytes);
  CopyTarget copy(kChecksumBytes);
  for (auto _ : state) {
    memcpy(copy.at, bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kChecksumBytes);
}

// The fastest repetition beside the mean and median that every benchmark
// reports.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(GameEndOk)
    ->Args({10, 3})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BareDurableReplace)
    ->Args({10, 3})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Init)
    ->Args({1000, 10})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MapAndCopy)
    ->Args({1000, 10})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadIntoMemory)
    ->Args({1000, 10})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Checksum)->ComputeStatistics("min", fastest);
BENCHMARK(Memcpy)->ComputeStatistics("min", fastest);

// Keeps the fastest and the median repetition of each benchmark, to print
// the ratios at the end.
class RatioReporter : public bench::ContextReporter {
 public:
  RatioReporter() : ContextReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && !run.error_occurred) {
        times_[run.aggregate_name][run.run_name.str()] =
            run.GetAdjustedRealTime();
      }
    }
    ContextReporter::ReportRuns(runs);
  }

  void printRatios() {
    printf(
        "\nratios to the floor, of the fastest and of the median "
        "repetitions (goal):\n");
    ratio("KVVOvoraGameEndOk 10x3 / bare durable replace", "GameEndOk/10/3",
          "BareDurableReplace/10/3", "1.2");
    ratio("KVVOvoraGameEndOk 1000x10 / bare durable replace",
          "GameEndOk/1000/10", "BareDurableReplace/1000/10", "1.3");
    ratio("KVVOvoraGameEndOk 10000x10 / bare durable replace",
          "GameEndOk/10000/10", "BareDurableReplace/10000/10", "1.3");
    ratio("KVVOvoraInit 1000x10 / read into memory", "Init/1000/10",
          "ReadIntoMemory/1000/10", "2");
    ratio("KVVOvoraInit 1000x10 / mmap+memcpy", "Init/1000/10",
          "MapAndCopy/1000/10", "2");
    ratio("checksum 64 KiB / memcpy", "Checksum", "Memcpy", "1.5");
  }

 private:
  double quotient(const char* statistic, const std::string& subject,
                  const std::string& floor) {
    std::map<std::string, double>& times = times_[statistic];
    auto a = times.find(subject);
    auto b = times.find(floor);
    if (a == times.end() || b == times.end() || b->second == 0) return 0;
    return a->second / b->second;
  }

  // Nothing for a pair left out of the run (--benchmark_filter).
  void ratio(const char* label, const std::string& subject,
             const std::string& floor, const char* goal) {
    double fastest = quotient("min", subject, floor);
    if (fastest == 0) return;
    printf("  %-50s %6.2f %6.2f  (<= %s)\n", label, fastest,
           quotient("median", subject, floor), goal);
  }

  // Time per iteration by statistic, then by benchmark.
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

// Unless told otherwise, the run repeats each benchmark five times,
// interleaved at random, and shows only the statistics.
int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char statistics[] = "--benchmark_display_aggregates_only=true";
  arguments.insert(arguments.begin() + 1,
                   {repetitions, interleaving, statistics});
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  return 0;
}
