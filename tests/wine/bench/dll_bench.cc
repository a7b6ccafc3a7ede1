// The library's hot code as the DLL is built, timed under wine in
// interleaved rounds: MD5 and base64 against the same sources built at -O2,
// and the hook procedures against an empty call through a pointer. It
// prints the figures and asserts nothing. Options: --rounds=N,
// --round_ms=M.
#include <stdio.h>

#include <vector>

#include "api/exports.h"
#include "bench/paired_rounds.h"
#include "platform/platform.h"
#include "platform/platform_wrapper.h"
#include "wine/bench/encoder_entry.h"

namespace {

using namespace ruvoreviv;

std::vector<uint8_t> input(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  }
  return bytes;
}

// Keeps the compiler from dropping a result nobody reads.
template <typename T>
void keep(T* value) {
  __asm__ __volatile__("" : : "r"(value) : "memory");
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
            keep(digest);
          }
        },
        [&](uint64_t count) {
          while (count-- > 0) {
            bench_o2::md5Digest(bytes.data(), count32, digest);
            keep(digest);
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
          keep(out.data());
        }
      },
      [&](uint64_t count) {
        while (count-- > 0) {
          bench_o2::base64Text(bytes.data(), 4096, out.data());
          keep(out.data());
        }
      });
}

// Takes the procedures that KVVOvoraInit hands to the system, without
// installing a hook.
class ProcedureCatcher : public PlatformWrapper {
 public:
  ProcedureCatcher() : PlatformWrapper(&systemPlatform()) {}
  HookHandle installMouseHook(MouseProcedure procedure) override {
    mouse = procedure;
    return 1;
  }
  HookHandle installKeyboardHook(KeyboardProcedure procedure) override {
    keyboard = procedure;
    return 2;
  }
  void removeHook(HookHandle) override {}

  MouseProcedure mouse = nullptr;
  KeyboardProcedure keyboard = nullptr;
};

__attribute__((noinline)) void emptyMouse(uint32_t, int32_t, int32_t) {
  __asm__ __volatile__("" : : : "memory");
}
__attribute__((noinline)) void emptyKeyboard(uint32_t, uint32_t) {
  __asm__ __volatile__("" : : : "memory");
}

// Each call goes through a pointer the compiler cannot see through, as the
// hook trampoline makes it.
void mouseCalls(MouseProcedure procedure, uint32_t message, uint64_t count) {
  MouseProcedure volatile pointer = procedure;
  for (int32_t x = 0; count-- > 0; ++x) pointer(message, x & 1023, 5);
}
void keyboardCalls(KeyboardProcedure procedure, uint32_t flags,
                   uint64_t count) {
  KeyboardProcedure volatile pointer = procedure;
  while (count-- > 0) pointer(0x41, flags);
}

void compareHooks(const bench::RoundOptions& options) {
  ProcedureCatcher catcher;
  setPlatform(&catcher);
  KVVOvoraInit(10, 3, "bench");
  setPlatform(nullptr);  // the procedures run on the system's platform
  if (catcher.mouse == nullptr || catcher.keyboard == nullptr) {
    printf("  the hook procedures were not handed over\n");
    return;
  }
  KVVOvoraGameNew(0);
  MouseProcedure mouse = catcher.mouse;
  KeyboardProcedure keyboard = catcher.keyboard;
  bench::reportPair(
      "mouse move / empty call", 2.0, options,
      [&](uint64_t count) { mouseCalls(mouse, 0x0200, count); },
      [&](uint64_t count) { mouseCalls(emptyMouse, 0x0200, count); });
  bench::reportPair(
      "counted click / empty call", 3.0, options,
      [&](uint64_t count) { mouseCalls(mouse, 0x0202, count); },
      [&](uint64_t count) { mouseCalls(emptyMouse, 0x0202, count); });
  bench::reportPair(
      "counted key repeat / empty call", 3.0, options,
      [&](uint64_t count) { keyboardCalls(keyboard, 0x40000001, count); },
      [&](uint64_t count) { keyboardCalls(emptyKeyboard, 0x40000001, count); });
  setPlatform(&catcher);
  KVVOvoraFInit();
  setPlatform(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bench::RoundOptions options = bench::roundOptions(argc, argv);
  bench::printHeading("the DLL's objects under wine", options);
  compareEncoders(options);
  compareHooks(options);
  return 0;
}
