// Arbitrary game files: raw (the first byte odd), so that the header checks
// see any size field and magic, or sealed around a payload (the first byte
// even), so that the reader behind them runs. A refused file leaves the
// record untouched; an accepted one is an "ST_3" file of at least 88 bytes
// whose first record it took whole.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_files.h"
#include "memory_files.h"
#include "storage/data_files.h"
#include "storage/file_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruvoreviv;
  static MemoryFiles platform;
  if (size == 0) return 0;
  const std::string file =
      data[0] & 1
          ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
          : sealedFile(kGameMagic, data + 1, size - 1);
  platform.setFile("dir/RUvoreViv_Anna.sav",
                   reinterpret_cast<const uint8_t*>(file.data()), file.size());
  ScoreRecord record;
  memset(&record, 0xA5, sizeof record);
  if (!readGameFile(platform, "dir", record, "RUvoreViv_Anna.sav")) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (size_t i = 0; i < sizeof record; ++i) {
      if (bytes[i] != 0xA5) abort();
    }
    return 0;
  }
  if (file.size() < kGameFileSize || memcmp(file.data(), kGameMagic, 4) != 0 ||
      memcmp(&record, file.data() + kCheckedHeaderSize, sizeof record) != 0) {
    abort();
  }
  return 0;
}
