// The library's hot code as the DLL is built, timed under wine in
// interleaved rounds: MD5 and base64 against the same sources built at -O2,
// and the hook procedures against an empty call through a pointer. It
// prints the figures and asserts nothing. Options: --rounds=N,
// --round_ms=M.
#include <stdio.h>

#include <vector>

#include "bench/hook_paths.h"
#include "bench/paired_rounds.h"
#include "wine/bench/encoder_entry.h"

namespace {

std::vector<uint8_t> input(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  }
  return bytes;
}

void compareEncoders(const bench::RoundOptions& options) {
  const struct {
    const char* label;
    size_t size;
  } md5Sizes[] = {{"MD5 64 B, DLL build / -O2", 64},
                  {"MD5 2 KiB, DLL build / -O2", 2048},
                  {"MD5 64 KiB, DLL build / -O2", 65536}};
  for (const auto& size : md5Sizes) {
    std::vector<uint8_t> bytes = input(size.size);
    uint8_t digest[16];
    uint32_t count32 = static_cast<uint32_t>(bytes.size());
    bench::reportPair(
        size.label, size.size == 64 ? bench::kNoGoal : 1.15, options,
        [&](uint64_t count) {
          while (count-- > 0) {
            bench_dll::md5Digest(bytes.data(), count32, digest);
            bench::keepMemory();
          }
        },
        [&](uint64_t count) {
          while (count-- > 0) {
            bench_o2::md5Digest(bytes.data(), count32, digest);
            bench::keepMemory();
          }
        });
  }
  std::vector<uint8_t> bytes = input(4096);
  std::vector<char> out(4 * 4096 / 3 + 4);
  bench::reportPair(
      "base64 4 KiB, DLL build / -O2", 1.3, options,
      [&](uint64_t count) {
        while (count-- > 0) {
          bench_dll::base64Text(bytes.data(), 4096, out.data());
          bench::keepMemory();
        }
      },
      [&](uint64_t count) {
        while (count-- > 0) {
          bench_o2::base64Text(bytes.data(), 4096, out.data());
          bench::keepMemory();
        }
      });
}

}  // namespace

int main(int argc, char** argv) {
  bench::RoundOptions options = bench::roundOptions(argc, argv);
  bench::printHeading("the DLL's objects under wine", options);
  compareEncoders(options);
  bench::compareHookProcedures(options, "  GetTickCount alone / empty call");
  return 0;
}
