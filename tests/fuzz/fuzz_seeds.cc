// Writes the seed corpora of the fuzz targets, FOLDER/<target>/<name>, each
// made by the library's own writers: table and game files as the library
// saves them, a score document as the library expands it from its template
// with the Data1 value it signs and the form body a browser posts, and
// stored values as the Linux store keeps them. Scratch files go into a
// private folder under $TMPDIR, removed before the program ends.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/little_endian.h"
#include "common/text_field.h"
#include "config/settings.h"
#include "fakes/fake_host.h"
#include "pages/placeholders.h"
#include "pages/report_context.h"
#include "pages/signed_payload.h"
#include "pages/template_expander.h"
#include "platform/platform.h"
#include "platform/templates.h"
#include "scores/score_table.h"
#include "storage/data_files.h"
#include "storage/file_layout.h"

namespace ruvoreviv {
namespace {

namespace fs = std::filesystem;

// No stored values, so that a fixed machine identifier goes into the
// document and the seeds are the same on every machine.
class NoValues : public ValueStore {
 public:
  // Refuses without touching the caller's buffer or size.
  PlatformResult readValue(ValueScope, const char*, ValueForm, void*, uint32_t,
                           uint32_t*) override {
    return kRefused;
  }
  PlatformResult writeValue(ValueScope, const char*, const void*,
                            uint32_t) override {
    return kRefused;
  }
};
// Byte i of the identifier is i * 17, which gives 00, 11, 22 and so on up to FF (15 * 17 = 255).
class FixedIdentifiers : public FakeHost {
 public:
  PlatformResult createUuid(uint8_t out[16]) override {
    for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(i * 17);
    return kSucceeded;
  }
};
// The real files, templates and input joined to the two doubles. The platform keeps pointers to
// values and host, so they are declared before it, and a copy of this struct would still point
// into the original.
struct SeedPlatform {
  NoValues values;
  FixedIdentifiers host;
  Platform platform{systemPlatform().files, &values, systemPlatform().templates,
                    systemPlatform().input, &host};
};

// Reads in binary, so that zero bytes and line breaks arrive unchanged; a file that cannot be
// opened reads as empty text.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// Creates the target's folder on first use. A second seed of the same name would replace the
// first, which is why names carry prefixes such as "sealed-" and "raw-".
void writeSeed(const fs::path& folder, const std::string& target,
               const std::string& name, const std::string& bytes) {
  fs::create_directories(folder / target);
  std::ofstream(folder / target / name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Level and index count from 0 and must exist in the table, because the entry is dereferenced
// unchecked. The play time follows the points: 3000 points give 64000 ms.
void fill(ScoreTable& table, uint32_t level, uint32_t index, const char* name,
          uint32_t points) {
  setName(table, level, index, name);
  ScoreRecord& record = *entryAt(table, level, index);
  store(record, points);
  // Thursday, 29 February 2024, 23:59:58.123: the third number is the weekday, counted from Sunday
  // as 0.
  record.placedTime = SystemTime{2024, 2, 4, 29, 23, 59, 58, 123};
  record.playTimeMs = 61000 + points;
  record.mouseClickCount = 12;
  // 2 to the power of 31, one more than a signed 32-bit integer holds.
  record.keyboardCount = 2147483648u;
  record.mousePathLength = 4000;
}

struct Shape {
  const char* name;
  uint32_t levels;
  uint32_t entries;
};

// Each table is saved to the same scratch file and read back before the next pass overwrites it.
// The payload is the file without its checked header, which a sealing target builds anew.
void tableSeeds(const fs::path& out, const fs::path& scratch,
                Platform& platform) {
  for (const Shape& shape :
       {Shape{"three-levels", 3, 10}, Shape{"one-entry", 1, 1},
        Shape{"empty", 2, 5}, Shape{"ten-levels", 10, 1}}) {
    ScoreTable table{};
    // create takes the entries before the levels, the reverse of their order in Shape.
    if (!create(table, shape.entries, shape.levels, "Nobody", 1000, "Player")) {
      exit(1);
    }
    // Quotes, an ampersand and angle brackets have a meaning in markup. Entry 0 of level 0 exists
    // in each shape, even in "one-entry".
    fill(table, 0, 0, "Anna \"A&B\" <1>", 3000);
    // Level 2 and index 5 need three levels and six entries; "three-levels" has them, while
    // "ten-levels" has only one entry per level.
    if (shape.levels > 2 && shape.entries > 5) {
      fill(table, 0, 1, "O'Neil", 150);
      fill(table, 2, 5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 2147483647);
    }
    if (std::string(shape.name) == "empty") clearAll(table, "", 0);
    if (!writeTableFile(*platform.files, scratch.c_str(), table,
                        kTableFileName)) {
      exit(1);
    }
    release(table);
    const std::string file = readFile(scratch / kTableFileName);
    const std::string payload = file.substr(kCheckedHeaderSize);
    writeSeed(out, "table_file_fuzz", shape.name, payload);
    // The first byte tells the target how to take the rest. It is added as a char, since a literal
    // "\x00" would count as empty text and add nothing.
    writeSeed(out, "show_fuzz", std::string("sealed-") + shape.name,
              '\x00' + payload);
    writeSeed(out, "show_fuzz", std::string("raw-") + shape.name,
              '\x01' + file);
  }
  // What a file may claim in 52 bytes: 800,000,000 levels of no entries.
  std::string claim(kTableHeaderSize - kCheckedHeaderSize, '\0');
  // The layout's offsets count from the start of the file, but claim begins after the checked
  // header, so the header's size is taken off.
  uint8_t* payload = reinterpret_cast<uint8_t*>(&claim[0]) - kCheckedHeaderSize;
  storeLittleEndian(payload + kLevelCountOffset, 800000000);
  // The text needs no terminator of its own, as claim was filled with zeros.
  memcpy(payload + kLastNameOffset, "Player", 6);
  writeSeed(out, "show_fuzz", "sealed-claims-800000000-levels", '\x00' + claim);
}

// Saves one game and cuts it up as tableSeeds does. In game_file_fuzz an even first byte has the
// payload sealed again, and an odd one passes the file as it is.
void gameSeeds(const fs::path& out, const fs::path& scratch,
               Platform& platform) {
  ScoreRecord record;
  reset(record, 2, "Anna", 99);
  store(record, 777);
  record.playTimeMs = 5000;
  if (!writeGameFile(*platform.files, scratch.c_str(), record,
                     "RUvoreViv_Anna.sav")) {
    exit(1);
  }
  const std::string file = readFile(scratch / "RUvoreViv_Anna.sav");
  const std::string payload = file.substr(kCheckedHeaderSize);
  writeSeed(out, "game_file_fuzz", "sealed", '\x00' + payload);
  writeSeed(out, "game_file_fuzz", "raw", '\x01' + file);
  writeSeed(out, "show_fuzz", "sealed-game", '\x06' + payload);
  writeSeed(out, "show_fuzz", "raw-game", '\x05' + file);
}

// As a browser encodes a form field.
std::string formEncoded(const std::string& text) {
  std::string out;
  // Unsigned, so that a byte such as 0xEB prints as %EB; a negative char would be widened and
  // print as %FFFFFFEB.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= '0' && c <= '9')) {
      out.push_back(static_cast<char>(c));
    } else {
      // Room for the percent sign, two digits and the terminating zero.
      char escape[4];
      snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

// Follows a score from the table through the expanded document to the signed value, and keeps each
// stage that a portal can be handed: the document, the Data1 value and the form body.
void portalSeeds(const fs::path& out, Platform& platform) {
  ScoreTable table{};
  if (!create(table, 4, 12, "Nobody", 1000, "Player")) exit(1);
  fill(table, 0, 0, "Anna \"A&B\" <1>", 3000);
  fill(table, 0, 2, "O'Neil", 150);
  // The last entry of the last level, with a byte that is not valid UTF-8 by itself.
  fill(table, 11, 3, "Zo\xEB", 1);
  Settings settings{};
  copyField(settings.gameVersion, sizeof settings.gameVersion, "1.0.3");
  PageTemplate document{};
  if (!platform.templates->findTemplate(102, &document).ok) exit(1);
  ReportContext context;
  context.settings = &settings;
  context.platform = &platform;
  context.table = &table;
  ByteBuffer expanded;
  expand(document.bytes, document.size, appendToBuffer, &expanded,
         xmlPlaceholders, kXmlPlaceholderCount, &context);
  // The table can go once the text is expanded: signing works on those bytes, and
  // portal_check_fuzz signs with a context that was given no table.
  release(table);
  if (!buildSignedPayload(expanded.data, expanded.length, context)) exit(1);
  const std::string xml(reinterpret_cast<const char*>(expanded.data),
                        expanded.length);
  const std::string data1(reinterpret_cast<const char*>(context.payload),
                          context.payloadLength);
  writeSeed(out, "portal_check_fuzz", "document", xml);
  writeSeed(out, "portal_check_fuzz", "data1", data1);
  // The value must be encoded, because a plain "+" in a form body stands for a space.
  writeSeed(out, "portal_check_fuzz", "form-body",
            "Data1=" + formEncoded(data1) + "&Send=Versenden\n");
}

void valueStoreSeeds(const fs::path& out, const fs::path& scratch) {
  // Set before the first write, replacing any value already there, so that the store works in the
  // scratch folder and not in the user's own settings.
  setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
  ValueStore& store = *systemPlatform().values;
  struct Value {
    const char* name;
    // Built with explicit lengths, so that the closing zero belongs to the value: "partner-42" and
    // its zero make 11 bytes.
    std::string bytes;
  } values[] = {
      {"DataID", std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF"
                             "\x10\x32\x54\x76\x98\xBA\xDC\xFE",
                             16)},
      {"DMark", std::string("partner-42\0", 11)},
      {"", std::string("default\0", 8)},
  };
  for (const Value& value : values) {
    if (!store
             .writeValue(ValueScope::User, value.name, value.bytes.data(),
                         static_cast<uint32_t>(value.bytes.size()))
             .ok) {
      exit(1);
    }
    // The store's file is "=" and the lower-case name, "=dataid" for "DataID" and a bare "=" for
    // the empty name.
    std::string lower = value.name;
    for (char& c : lower) c = static_cast<char>(tolower(c));
    const std::string file =
        readFile(scratch / "ruvoreviv/registry/software/zuzodezavar/dirozizer" /
                 ("=" + lower));
    // An empty first part, a zero byte, the name as written, a zero byte, then the file. The empty
    // string in front makes each + append; '\0' + value.name would be pointer arithmetic.
    writeSeed(out, "value_store_fuzz",
              std::string("value-") + (value.name[0] ? value.name : "default"),
              std::string() + '\0' + value.name + '\0' + file);
  }
}

}  // namespace
}  // namespace ruvoreviv

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  std::error_code error;
  std::string scratch =
      (fs::temp_directory_path(error) / "ruvoreviv-seeds-XXXXXX").string();
  // mkdtemp replaces the six X in place, so scratch holds the real folder name from here on.
  if (mkdtemp(scratch.data()) == nullptr) return 1;
  const fs::path out = argv[1];
  // Deletes whatever the given folder held, so that no seed of an earlier run stays behind. It
  // comes after mkdtemp, whose failure thus leaves the old seeds in place.
  fs::remove_all(out, error);
  ruvoreviv::SeedPlatform seed;
  ruvoreviv::tableSeeds(out, scratch, seed.platform);
  ruvoreviv::gameSeeds(out, scratch, seed.platform);
  ruvoreviv::portalSeeds(out, seed.platform);
  // A subfolder keeps the store's tree apart from the table and game files.
  ruvoreviv::valueStoreSeeds(out, fs::path(scratch) / "registry");
  fs::remove_all(scratch, error);
  return 0;
}
