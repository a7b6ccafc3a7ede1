// Benchmarks with a reference beside each: MD5 and base64 against OpenSSL,
// the checksum against memcpy, the table save and load at two sizes, and
// the per-message cost of the input counting. After the run the ratios are
// printed, which say more on a shared, noisy machine than the times do.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "common/rot_xor_checksum.h"
#include "fakes/fake_platform.h"
#include "pages/base64.h"
#include "pages/md5.h"
#include "scores/current_game.h"
#include "scores/input_activity.h"
#include "scores/score_table.h"
#include "storage/data_files.h"

namespace {

using namespace ruvoreviv;

std::vector<uint8_t> input(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  return bytes;
}

constexpr size_t kDocument = 4096;  // a score document of many entries

void Md5Ours(benchmark::State& state) {
  std::vector<uint8_t> bytes = input(kDocument);
  uint8_t digest[16];
  for (auto _ : state) {
    Md5 md5;
    md5Start(md5);
    md5Add(md5, bytes.data(), static_cast<uint32_t>(bytes.size()));
    md5Finish(md5, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * kDocument);
}
BENCHMARK(Md5Ours);

void Md5OpenSsl(benchmark::State& state) {
  std::vector<uint8_t> bytes = input(kDocument);
  uint8_t digest[16];
  for (auto _ : state) {
    EVP_Digest(bytes.data(), bytes.size(), digest, nullptr, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * kDocument);
}
BENCHMARK(Md5OpenSsl);

void Base64Ours(benchmark::State& state) {
  std::vector<uint8_t> bytes = input(kDocument);
  std::vector<char> out(base64Length(kDocument));
  for (auto _ : state) {
    base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kDocument);
}
BENCHMARK(Base64Ours);

void Base64OpenSsl(benchmark::State& state) {
  std::vector<uint8_t> bytes = input(kDocument);
  std::vector<uint8_t> out(base64Length(kDocument) + 1);
  for (auto _ : state) {
    EVP_EncodeBlock(out.data(), bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kDocument);
}
BENCHMARK(Base64OpenSsl);

void ChecksumOurs(benchmark::State& state) {
  std::vector<uint8_t> bytes = input(kDocument);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rotXorChecksum(bytes.data(), static_cast<uint32_t>(bytes.size())));
  }
  state.SetBytesProcessed(state.iterations() * kDocument);
}
BENCHMARK(ChecksumOurs);

void ChecksumMemcpy(benchmark::State& state) {
  std::vector<uint8_t> bytes = input(kDocument);
  std::vector<uint8_t> copy(kDocument);
  for (auto _ : state) {
    memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kDocument);
}
BENCHMARK(ChecksumMemcpy);

// A save is a full crash-safe replace: temporary file, seal, flush, move.
void TableSave(benchmark::State& state) {
  FakePlatform platform;
  TempDirectory directory;
  ScoreTable table{};
  create(table, static_cast<uint32_t>(state.range(0)), 3, "bench",
         platform.tickCount(), "bench");
  for (auto _ : state) {
    writeTableFile(platform, directory.path().c_str(), table, kTableFileName);
  }
  state.counters["entries"] = static_cast<double>(state.range(0) * 3);
  release(table);
}
BENCHMARK(TableSave)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void TableLoad(benchmark::State& state) {
  FakePlatform platform;
  TempDirectory directory;
  ScoreTable table{};
  create(table, static_cast<uint32_t>(state.range(0)), 3, "bench",
         platform.tickCount(), "bench");
  writeTableFile(platform, directory.path().c_str(), table, kTableFileName);
  for (auto _ : state) {
    readTableFile(platform, directory.path().c_str(), table, kTableFileName);
  }
  release(table);
}
BENCHMARK(TableLoad)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The hook procedures run this, with a read of the tick count, on every
// input message of the game.
void CountMouseMove(benchmark::State& state) {
  FakePlatform platform;
  CurrentGame game{};
  int32_t x = 0;
  for (auto _ : state) {
    countMouseMessage(game, 0x0200, ++x & 1023, 5, platform.tickCount());
  }
  benchmark::DoNotOptimize(game.record.mousePathLength);
}
BENCHMARK(CountMouseMove);

void CountMouseRelease(benchmark::State& state) {
  FakePlatform platform;
  CurrentGame game{};
  for (auto _ : state) {
    countMouseMessage(game, 0x0202, 7, 5, platform.tickCount());
  }
  benchmark::DoNotOptimize(game.record.mouseClickCount);
}
BENCHMARK(CountMouseRelease);

// Keeps every run's time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios() {
    printf("\nratios (smaller is faster for the first):\n");
    ratio("MD5, ours / OpenSSL", "Md5Ours", "Md5OpenSsl");
    ratio("base64, ours / OpenSSL", "Base64Ours", "Base64OpenSsl");
    ratio("checksum / memcpy", "ChecksumOurs", "ChecksumMemcpy");
    ratio("save 3000 entries / 30 entries", "TableSave/1000", "TableSave/10");
    ratio("load 3000 entries / 30 entries", "TableLoad/1000", "TableLoad/10");
    ratio("save / load, 30 entries", "TableSave/10", "TableLoad/10");
    ratio("mouse release / mouse move", "CountMouseRelease", "CountMouseMove");
  }

 private:
  void ratio(const char* label, const std::string& a, const std::string& b) {
    auto first = times_.find(a);
    auto second = times_.find(b);
    if (first == times_.end() || second == times_.end() || second->second == 0)
      return;
    printf("  %-36s %8.2f\n", label, first->second / second->second);
  }

  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  return 0;
}
