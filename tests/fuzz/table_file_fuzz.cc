// Arbitrary payloads behind a header that passes every check (size, magic,
// checksum): the reader either refuses the file and leaves the table as it
// was, or copies records that lie inside the file.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/rot_xor_checksum.h"
#include "platform/platform.h"
#include "scores/score_table.h"
#include "storage/data_files.h"

namespace {

char directory[] = "/tmp/ruvoreviv-fuzz-XXXXXX";
char path[256];
ruvoreviv::ScoreTable table{};

void writeFile(const uint8_t* payload, uint32_t size) {
  uint32_t header[3];
  memcpy(&header[0], ruvoreviv::kTableMagic, 4);
  header[1] = ruvoreviv::rotXorChecksum(payload, size);
  header[2] = size + 12;
  FILE* file = fopen(path, "wb");
  if (file == nullptr) abort();
  fwrite(header, 1, sizeof header, file);
  fwrite(payload, 1, size, file);
  fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(directory) == nullptr) abort();
  snprintf(path, sizeof path, "%s/%s", directory, ruvoreviv::kTableFileName);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ruvoreviv::Platform& platform = ruvoreviv::systemPlatform();
  if (table.grid == nullptr &&
      !ruvoreviv::create(table, 10, 3, "fresh", 0, nullptr)) {
    abort();
  }
  writeFile(data, static_cast<uint32_t>(size));
  char lastName[ruvoreviv::kNameSize];
  memset(table.lastName, 'L', sizeof table.lastName);
  memcpy(lastName, table.lastName, sizeof lastName);
  if (!ruvoreviv::readTableFile(platform, directory, table,
                                ruvoreviv::kTableFileName)) {
    if (memcmp(lastName, table.lastName, sizeof lastName) != 0) abort();
  } else if (size < 40) {
    abort();  // a file without the stored dimensions and name is not valid
  }
  if (table.levelCount != 3 || table.entriesPerLevel != 10) abort();
  return 0;
}
