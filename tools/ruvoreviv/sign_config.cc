// sign-config: the companion checksum file of a configuration file.
#include <stdint.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "config/config_file.h"
#include "platform/files.h"
#include "ruvoreviv/commands.h"
#include "ruvoreviv/text_output.h"
#include "storage/whole_file.h"

namespace ruvoreviv::tools {
namespace {

constexpr const char kHelp[] =
    "usage: ruvoreviv " RUVOREVIV_SIGN_CONFIG_SYNOPSIS
    "\n"
    "\n"
    "The library accepts a configuration file (RUvoreViv.ini) only beside a\n"
    "companion FILE.crc of exactly 4 bytes: the RotXorChecksum of every byte\n"
    "of FILE as stored, little-endian. Ship both, and sign again after every\n"
    "edit: one changed byte, a converted line end or a byte-order mark added\n"
    "by an editor makes the library treat the file as missing.\n"
    "\n"
    "Without --check, writes FILE.crc (replacing it) and nothing else.\n"
    "With --check, writes nothing and tells which side of the pair is wrong.\n"
    "\n"
    "exit status: 0 written or the pair matches; 1 the pair does not match;\n"
    "2 a file cannot be read or written; 64 usage error.\n";

// A regular file only, as the library reads: a FIFO would keep the tool
// waiting for a writer.
bool readWhole(const std::string& path, std::string* bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in),
                std::istreambuf_iterator<char>());
  return !in.bad();
}

uint32_t checksumOf(const std::string& bytes) {
  return rotXorChecksum(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Tells which step failed on which file and why; the exit status of a file
// that cannot be written.
int cannot(const char* step, const std::string& path, PlatformResult failure) {
  // step is a verb phrase that completes "cannot ... path".
  fprintf(stderr, "ruvoreviv: cannot %s %s: %s\n", step, path.c_str(),
          failureReason(failure).c_str());
  return 2;
}

// The step of writeWholeFile that failed, on the file it failed on.
int cannotWrite(PlatformResult failure, const std::string& temporary,
                const std::string& companion) {
  // Refusals are sorted out before the failed call is looked at. A read-only refusal concerns the
  // companion about to be replaced, while the other refusals are reported against the temporary
  // file.
  if (failure.refusal == OpenRefusal::ReadOnly) {
    return cannot("replace", companion, failure);
  }
  if (failure.refusal != OpenRefusal::None) {
    return cannot("create", temporary, failure);
  }
  // Only failures without a refusal get here. Those not named below are put down to writing the
  // temporary file.
  switch (failure.call) {
    case PlatformCall::ReplaceFile:
      return cannot("replace", companion, failure);
    case PlatformCall::FlushFolder:
      return cannot("flush the folder of", companion, failure);
    default:
      return cannot("write", temporary, failure);
  }
}

// Only what is not there at all (nor at the end of a link) does not exist;
// what stands there and cannot be read (a link that loops, a name that
// cannot be looked at) says so.
std::string reason(const std::string& path) {
  std::error_code error;
  std::filesystem::file_type type = std::filesystem::status(path, error).type();
  if (type == std::filesystem::file_type::not_found) return "does not exist";
  if (type == std::filesystem::file_type::directory) return "is a directory";
  return "cannot be read";
}

// The library tokenises the bytes as they are: warn of what an editor may
// have added that it reads differently from how a person does.
void warnAboutText(const std::string& path, const std::string& bytes) {
  // compare limits itself to the bytes there are, so a file shorter than three bytes simply does
  // not match. The result is only a warning; signing or checking goes on.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    fprintf(stderr,
            "ruvoreviv: warning: %s begins with a UTF-8 byte-order mark; the "
            "library reads its three bytes as part of the first key, so the "
            "setting on the first line is lost\n",
            path.c_str());
  }
}

int sign(const std::string& path) {
  std::string bytes;
  if (!readWhole(path, &bytes)) {
    fprintf(stderr, "ruvoreviv: %s %s\n", path.c_str(), reason(path).c_str());
    return 2;
  }
  // Status 2 here, since no companion could be written; checkPair answers the same empty file with
  // 1, as a pair that does not match.
  if (bytes.empty()) {
    fprintf(stderr,
            "ruvoreviv: %s is empty; the library never accepts an empty "
            "configuration file, so nothing was written\n",
            path.c_str());
    return 2;
  }
  warnAboutText(path, bytes);
  uint32_t checksum = checksumOf(bytes);
  uint8_t word[4];
  // The byte order is fixed, whatever the machine: a sum of 0x11223344 is stored as 44 33 22 11.
  storeLittleEndian(word, checksum);
  // Written through a temporary file of this process's own beside the
  // companion, then moved over it, by the library's own writer, which
  // tells why a step fails.
  std::string companion = path + ".crc";
  // Derived from the full name, extension included: RUvoreViv.ini gives RUvoreViv.ini.crc and
  // RUvoreViv.ini.crc.tmp. Both lie in the same folder, so the final move stays within it.
  std::string temporary = companion + ".tmp";
  PlatformResult written =
      writeWholeFile(systemFiles(), temporary.c_str(), companion.c_str(), word,
                     sizeof word, WhenFolderRefuses::Fail);
  // Both names are passed on because the failed step decides which of the two files the message is
  // about.
  if (!written.ok) return cannotWrite(written, temporary, companion);
  printf("%s: %s, the checksum of %zu bytes of %s\n", companion.c_str(),
         hex32(checksum).c_str(), bytes.size(), path.c_str());
  return 0;
}

int checkPair(const std::string& path) {
  std::string companion = path + ".crc";
  std::string bytes, stored;
  if (!readWhole(path, &bytes)) {
    fprintf(stderr, "ruvoreviv: %s %s\n", path.c_str(), reason(path).c_str());
    return 2;
  }
  if (!readWhole(companion, &stored)) {
    std::string why = reason(companion);
    fprintf(stderr, "ruvoreviv: the companion %s %s: sign %s first\n",
            companion.c_str(), why.c_str(), path.c_str());
    return why == "does not exist" ? 1 : 2;
  }
  warnAboutText(path, bytes);
  if (bytes.empty()) {
    fprintf(stderr,
            "ruvoreviv: %s is wrong: it is empty, and the library never "
            "accepts an empty configuration file\n",
            path.c_str());
    return 1;
  }
  if (stored.size() != 4) {
    fprintf(stderr,
            "ruvoreviv: %s is wrong: it is %zu bytes, a companion holds "
            "exactly 4; sign %s again\n",
            companion.c_str(), stored.size(), path.c_str());
    return 1;
  }
  uint32_t expected =
      loadLittleEndian(reinterpret_cast<const uint8_t*>(stored.data()));
  uint32_t checksum = checksumOf(bytes);
  if (checksum == expected) {
    // The library's own reader of the pair has the last word.
    OwnedBytes file;
    ConfigPart failed;
    PlatformResult read =
        readConfigFile(systemFiles(), path.c_str(), file, &failed);
    if (!read.ok) {
      const std::string& named = failed == ConfigPart::File ? path : companion;
      std::vector<char> why(named.size() + 320);
      describeFailure(named.c_str(), read, why.data(),
                      static_cast<uint32_t>(why.size()));
      fprintf(stderr,
              "ruvoreviv: %s and %s match (%s), but the library's reader "
              "refuses the pair: %s\n",
              path.c_str(), companion.c_str(), hex32(checksum).c_str(),
              why.data());
      return 1;
    }
    printf("%s and %s match (%s): the library accepts them\n", path.c_str(),
           companion.c_str(), hex32(checksum).c_str());
    return 0;
  }
  // The two sums cannot say which side changed; the times usually can.
  std::error_code error;
  auto fileTime = std::filesystem::last_write_time(path, error);
  auto companionTime = std::filesystem::last_write_time(companion, error);
  bool fileNewer = !error && fileTime > companionTime;
  fprintf(stderr,
          "ruvoreviv: %s does not match %s: the file sums to %s, the "
          "companion holds %s. %s\n",
          path.c_str(), companion.c_str(), hex32(checksum).c_str(),
          hex32(expected).c_str(),
          fileNewer ? "The file is newer than its companion: it was changed "
                      "after it was signed; sign it again"
                    : "The companion is not older than the file: it belongs "
                      "to another version of the file; sign the file again");
  return 1;
}

}  // namespace

int signConfigCommand(const SignConfigOptions& options) {
  if (options.help) {
    fputs(kHelp, stdout);
    return 0;
  }
  const std::vector<std::string>& files = options.operands;
  if (files.size() != 1) {
    return usageError("sign-config",
                      "expects one FILE, got " + describeOperands(files));
  }
  return options.check ? checkPair(files[0]) : sign(files[0]);
}

}  // namespace ruvoreviv::tools
