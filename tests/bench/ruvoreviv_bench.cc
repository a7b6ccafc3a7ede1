// Benchmarks with a reference beside each. First the checksum against
// memcpy and the table save and load at two sizes, timed by Google
// Benchmark; then the goals, each ours against its anchor in interleaved
// rounds of the same run: MD5 against OpenSSL's MD5(), base64 against
// EVP_EncodeBlock, a send request against writing its page and launching a
// no-op opener, the page build against writing the page, and the input
// counting against an empty call. Ratios say more on a shared, noisy
// machine than times do; nothing here asserts a time.
//
// Options besides Google Benchmark's: --rounds=N, --round_ms=M (the length
// of one side's batch in a round).
#define OPENSSL_SUPPRESS_DEPRECATED  // MD5() is the anchor on purpose
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "api/input_exports.h"
#include "bench/context_reporter.h"
#include "bench/hook_paths.h"
#include "bench/paired_rounds.h"
#include "common/rot_xor_checksum.h"
#include "fakes/fake_platform.h"
#include "native/pages/page_test_support.h"
#include "pages/base64.h"
#include "pages/md5.h"
#include "pages/page_requests.h"
#include "scores/score_record.h"
#include "scores/score_table.h"
#include "storage/data_files.h"
#include "support/config_pair.h"
#include "support/files.h"

extern char** environ;

namespace {

using namespace ruvoreviv;

std::vector<uint8_t> input(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  return bytes;
}

constexpr size_t kDocument = 4096;  // a score document of many entries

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
    loadTable(platform, directory.path().c_str(), table, kTableFileName,
              "bench", platform.tickCount());
  }
  release(table);
}
BENCHMARK(TableLoad)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Keeps every run's time per iteration, to print the ratios at the end.
class RatioReporter : public bench::ContextReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ContextReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ContextReporter::ReportRuns(runs);
  }

  void printRatios() {
    printf("\nratios (smaller is faster for the first):\n");
    ratio("checksum / memcpy", "ChecksumOurs", "ChecksumMemcpy");
    ratio("save 3000 entries / 30 entries", "TableSave/1000", "TableSave/10");
    ratio("load 3000 entries / 30 entries", "TableLoad/1000", "TableLoad/10");
    ratio("save / load, 30 entries", "TableSave/10", "TableLoad/10");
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

// Colour as Google Benchmark's own console output has it: --benchmark_color
// true or false, and by default only on a terminal.
benchmark::ConsoleReporter::OutputOptions outputOptions(int argc, char** argv) {
  std::string colour = "auto";
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--benchmark_color=", 18) == 0) colour = argv[i] + 18;
  }
  bool wanted;
  if (colour == "true" || colour == "yes" || colour == "1") {
    wanted = true;
  } else if (colour == "false" || colour == "no" || colour == "0") {
    wanted = false;
  } else {
    const char* terminal = getenv("TERM");
    wanted = isatty(STDOUT_FILENO) && terminal != nullptr &&
             strcmp(terminal, "dumb") != 0;
  }
  return wanted ? benchmark::ConsoleReporter::OO_Color
                : benchmark::ConsoleReporter::OO_None;
}

// --- the goals, in interleaved rounds

void compareMd5(const bench::RoundOptions& options) {
  const struct {
    const char* label;
    size_t size;
    double goal;
  } sizes[] = {{"MD5 64 B, ours / MD5()", 64, bench::kNoGoal},
               {"MD5 2 KiB, ours / MD5()", 2048, 1.1},
               {"MD5 64 KiB, ours / MD5()", 65536, 1.1}};
  for (const auto& size : sizes) {
    std::vector<uint8_t> bytes = input(size.size);
    uint8_t digest[16];
    bench::reportPair(
        size.label, size.goal, options,
        [&](uint64_t count) {
          while (count-- > 0) {
            Md5 md5;
            md5Start(md5);
            md5Add(md5, bytes.data(), static_cast<uint32_t>(bytes.size()));
            md5Finish(md5, digest);
            benchmark::DoNotOptimize(digest);
          }
        },
        [&](uint64_t count) {
          while (count-- > 0) {
            MD5(bytes.data(), bytes.size(), digest);
            benchmark::DoNotOptimize(digest);
          }
        });
  }
}

void compareBase64(const bench::RoundOptions& options) {
  std::vector<uint8_t> bytes = input(kDocument);
  std::vector<char> out(base64Length(kDocument) + 1);
  bench::reportPair(
      "base64 4 KiB, ours / EVP_EncodeBlock", 1.1, options,
      [&](uint64_t count) {
        while (count-- > 0) {
          base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()),
                       out.data());
          benchmark::DoNotOptimize(out.data());
        }
      },
      [&](uint64_t count) {
        while (count-- > 0) {
          EVP_EncodeBlock(reinterpret_cast<uint8_t*>(out.data()), bytes.data(),
                          static_cast<int>(bytes.size()));
          benchmark::DoNotOptimize(out.data());
        }
      });
}

// The real POSIX platform in a world of its own: configuration, registry
// and temporary directory inside one directory, and a no-op xdg-open first
// on PATH.
class SendWorld {
 public:
  SendWorld() {
    namespace fs = std::filesystem;
    root_ = directory_.path();
    for (const char* sub : {"lib", "config", "system", "run", "bin"}) {
      fs::create_directory(root_ + "/" + sub);
    }
    fs::permissions(root_ + "/run", fs::perms::owner_all);
    writeConfig(root_ + "/lib/RUvoreViv.ini", kTestConfig);
    std::string opener = root_ + "/bin/xdg-open";
    writeFile(opener, "#!/bin/sh\nexit 0\n");
    fs::permissions(opener, fs::perms::owner_all);

    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("RUVOREVIV_SYSTEM_CONFIG_DIR", (root_ + "/system").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    const char* path = getenv("PATH");
    setenv("PATH", (root_ + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(),
           1);

    // Three levels of ten entries, as a game with a played table has.
    create(table_, 10, 3, "Player", 0, "Player");
    for (uint32_t level = 0; level < 3; ++level) {
      for (uint32_t index = 0; index < 10; ++index) {
        store(*entryAt(table_, level, index), 10000 - 700 * index - level);
      }
    }
    pagePath_ = root_ + "/run/kv_vovora.html";
    address_ = "file://" + pagePath_;
    send(systemPlatform());  // makes the machine identifier once
    page_ = readFile(pagePath_);
  }
  ~SendWorld() { release(table_); }

  void send(Platform& platform) {
    sendRequest(platform, (root_ + "/lib").c_str(), table_);
  }

  // What any request that opens the page must do at the least.
  void writePage() const {
    int file =
        open(pagePath_.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return;
    if (write(file, page_.data(), page_.size()) < 0) perror("write");
    close(file);
  }
  void launchOpener() const {
    char program[] = "xdg-open";
    char* arguments[] = {program, const_cast<char*>(address_.c_str()), nullptr};
    pid_t child;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) ==
        0) {
      waitpid(child, nullptr, 0);
    }
  }
  size_t pageSize() const { return page_.size(); }

 private:
  TempDirectory directory_;
  std::string root_;
  ScoreTable table_{};
  std::string pagePath_;
  std::string address_;
  std::string page_;
};

// The request with everything but the launch.
class NoLaunchHost : public FakeHost {
 public:
  PlatformResult openInBrowser(const char*) override { return kSucceeded; }
};
struct NoLaunchPlatform {
  NoLaunchHost host;
  Platform platform{systemPlatform().files, systemPlatform().values,
                    systemPlatform().templates, systemPlatform().input, &host};
};

void compareSend(const bench::RoundOptions& options) {
  SendWorld world;
  if (world.pageSize() == 0) {
    printf("  the send request wrote no page: no figures for it\n");
    return;
  }
  printf("  (the send page: %zu bytes)\n", world.pageSize());
  bench::reportPair(
      "send, ours / write + spawn + reap", 1.5, options,
      [&](uint64_t count) {
        while (count-- > 0) world.send(systemPlatform());
      },
      [&](uint64_t count) {
        while (count-- > 0) {
          world.writePage();
          world.launchOpener();
        }
      });
  NoLaunchPlatform noLaunch;
  bench::reportPair(
      "send page build, ours / write of the page", 3.0, options,
      [&](uint64_t count) {
        while (count-- > 0) world.send(noLaunch.platform);
      },
      [&](uint64_t count) {
        while (count-- > 0) world.writePage();
      });
}

// The input exports are what the hooks are on Linux: the game calls them
// for every mouse and key event.
__attribute__((noinline)) void emptyEvent(int32_t, int32_t, bool) {
  bench::keepMemory();
}
__attribute__((noinline)) void emptyKey(bool) { bench::keepMemory(); }

using MouseEventCall = void (*)(int32_t, int32_t, bool);
using KeyCall = void (*)(bool);

void mouseEvents(MouseEventCall function, bool release, uint64_t count) {
  MouseEventCall volatile pointer = function;
  for (int32_t x = 0; count-- > 0; ++x) pointer(x & 1023, 5, release);
}
void keyEvents(KeyCall function, bool repeat, uint64_t count) {
  KeyCall volatile pointer = function;
  while (count-- > 0) pointer(repeat);
}

void compareInput(const bench::RoundOptions& options) {
  bench::compareHookProcedures(options,
                               "  the coarse tick count alone / empty call");
  bench::reportPair(
      "Linux export: mouse move / empty call", 2.0, options,
      [](uint64_t count) { mouseEvents(KVVOvoraMouseEventAdd, false, count); },
      [](uint64_t count) { mouseEvents(emptyEvent, false, count); });
  bench::reportPair(
      "Linux export: counted click / empty call", 3.0, options,
      [](uint64_t count) { mouseEvents(KVVOvoraMouseEventAdd, true, count); },
      [](uint64_t count) { mouseEvents(emptyEvent, true, count); });
  bench::reportPair(
      "Linux export: counted key repeat / empty call", 3.0, options,
      [](uint64_t count) { keyEvents(KVVOvoraKeyDownAdd, true, count); },
      [](uint64_t count) { keyEvents(emptyKey, true, count); });
}

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter(outputOptions(argc, argv));
  bench::RoundOptions options = bench::roundOptions(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();

  bench::printHeading("goals", options);
  compareMd5(options);
  compareBase64(options);
  compareSend(options);
  compareInput(options);
  return 0;
}
