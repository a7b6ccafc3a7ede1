// The 32-bit build (cmake/toolchain-i686-linux.cmake) must compile 32-bit
// code, or its tests would show nothing of the library's files, checksums
// and pages under a 32-bit size_t and 32-bit pointers.
#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the 32-bit build compiles 64-bit code");
static_assert(sizeof(std::size_t) == 4 && SIZE_MAX == UINT32_MAX,
              "the 32-bit build has a size_t wider than 32 bits");
