// `ruvoreviv show` over arbitrary table and game files. The first byte
// picks the kind the name calls for and whether the rest is the whole file
// (odd) or a payload sealed as a table file (bit 1 clear) or a game file;
// the report is printed as text and as JSON. Whatever a file claims, the
// output stays within a fixed multiple of the file's size: a file of a few
// bytes cannot make the tool print, or hold, millions of rows.
#include <stdint.h>
#include <stdlib.h>

#include <ostream>
#include <streambuf>

#include "fuzz_files.h"
#include "ruvoreviv/file_report.h"
#include "storage/data_files.h"

namespace {

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
 public:
  uint64_t count = 0;

 protected:
  int_type overflow(int_type c) override {
    ++count;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<uint64_t>(n);
    return n;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruvoreviv;
  using namespace ruvoreviv::tools;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string file;
  if (mode & 1) {
    file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    file = sealedFile(mode & 2 ? kGameMagic : kTableMagic, data + 1, size - 1);
  }
  const char* path = mode & 4 ? "dir/RUvoreViv_Anna.sav" : "dir/RUvoreViv.sav";
  const FileKind expected = mode & 8 ? FileKind::Unknown : kindByName(path);

  FileReport report = examineBytes(path, file, expected);
  for (const FileCheck& check : report.checks) {
    if (report.valid && !check.ok) abort();
  }
  CountingBuffer text;
  std::ostream textOut(&text);
  printReport(report, textOut);
  CountingBuffer json;
  std::ostream jsonOut(&json);
  printReportJson(report, jsonOut);
  // An entry's line or object takes at most a few hundred bytes, and its
  // slot four bytes of the file.
  const uint64_t bound = 200 * static_cast<uint64_t>(file.size()) + 16384;
  if (text.count > bound || json.count > bound) abort();
  return 0;
}
