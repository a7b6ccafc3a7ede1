#include "ruvoreviv/file_report.h"

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "common/text_field.h"
#include "platform/platform.h"
#include "ruvoreviv/bytes_as_file.h"
#include "ruvoreviv/text_output.h"
#include "scores/score_table.h"
#include "storage/checked_file.h"
#include "storage/data_files.h"
#include "storage/file_layout.h"

namespace ruvoreviv::tools {
namespace {

// Far beyond any table a game keeps; larger files are not read whole.
constexpr uint64_t kLargestFile = 256u << 20;

// No bounds are tested here. A caller must already know that four bytes exist at offset:
// examineBytes tests the header size first, tableLayout the table header and then the offset
// table.
uint32_t loadWord(const std::string& bytes, size_t offset) {
  return loadLittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()) +
                          offset);
}

// Changes the ASCII letters alone, by their range, so the result does not depend on the locale and
// bytes above 0x7F stay as they are.
std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

const char* kindName(FileKind kind) {
  switch (kind) {
    case FileKind::Table:
      return "table file";
    case FileKind::Game:
      return "game file";
    default:
      return "unknown file";
  }
}

// Needs at least four bytes, which examineBytes has made sure of. Printable ASCII is kept and
// other bytes are written in hex, so 48 53 00 33 comes out as "HS\x003" and a damaged magic cannot
// upset the terminal.
std::string quotedMagic(const std::string& bytes) {
  std::string text = "\"";
  for (int i = 0; i < 4; ++i) {
    // Without the unsigned step a byte such as 0xFF could widen to a negative int where char is
    // signed, and would then print as eight hex digits instead of two.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      text.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", c);
      text.append(escape);
    }
  }
  return text + "\"";
}

// The length is passed explicitly, so building the string does not depend on finding a terminator
// in the stored field.
std::string fieldText(const char* field, uint32_t width) {
  return std::string(field, fieldLength(field, width));
}

FileCheck check(const char* name, bool ok, std::string detail) {
  return FileCheck{name, ok, std::move(detail)};
}

// The layout the table reader needs: every slot inside the file and every
// record it points to as well.
FileCheck tableLayout(const std::string& bytes) {
  // The subtraction in the message relies on examineBytes having turned away files shorter than
  // the checked header; otherwise it would wrap around.
  if (bytes.size() < kTableHeaderSize) {
    return check("layout", false,
                 "the payload is " +
                     std::to_string(bytes.size() - kCheckedHeaderSize) +
                     " bytes, too short for the dimensions and lastName");
  }
  uint32_t levels = loadWord(bytes, kLevelCountOffset);
  uint32_t entries = loadWord(bytes, kEntriesPerLevelOffset);
  std::string dimensions = std::to_string(levels) + " levels x " +
                           std::to_string(entries) + " entries";
  // Widened before multiplying: 65536 levels of 65536 entries would come to 0 in 32 bits and pass
  // as an empty table.
  uint64_t count = static_cast<uint64_t>(levels) * entries;
  // First, so that the slots' size below cannot wrap around.
  if (count > kMaxEntries) {
    return check("layout", false, dimensions + ": more than a table can hold");
  }
  // Has to hold before the loop below, because loadWord reads the slots without testing their
  // bounds.
  if (!slotsFit(count, bytes.size())) {
    return check("layout", false,
                 dimensions + ": the offset table would end beyond the file");
  }
  // Stops at the first bad slot, so the detail names the lowest one. Only bounds are judged: two
  // slots that point to the same record both pass.
  for (uint64_t slot = 0; slot < count; ++slot) {
    uint32_t offset = loadWord(bytes, slotOffset(slot));
    if (!recordFits(offset, bytes.size())) {
      return check("layout", false,
                   dimensions + ": slot " + std::to_string(slot) +
                       " points to offset " + std::to_string(offset) +
                       ", and its record would end beyond the file");
    }
  }
  return check("layout", true, dimensions);
}

// Copies instead of casting the pointer, since a record may start at an offset that is not aligned
// for ScoreRecord. The start of the struct has to match the stored record byte for byte, and the
// caller must know that the record fits in the file.
ScoreRecord recordAt(const std::string& bytes, uint32_t offset) {
  ScoreRecord record;
  memcpy(&record, bytes.data() + offset, kStoredRecordSize);
  return record;
}

// Loads a valid file through the library's own readers, which read the
// bytes the tool has read (BytesAsFile), never the file again. A table is
// read into a grid of at most as many entries as the file has room for
// records, so that a file of a few bytes that claims millions of entries
// cannot make the tool allocate them; the entries the reader took must be
// those that the slots name. A failure says why, from the reader's own
// result. The bytes are the file under its own name in any folder, so
// that a path too long for the library does not matter to the verdict.
PlatformResult loadContents(FileReport& report) {
  BytesAsFile files(report.bytes);
  const std::string directory = ".";
  const std::string name =
      std::filesystem::path(report.path).filename().string();
  if (report.kind == FileKind::Game) {
    return readGameFile(files, directory.c_str(), report.game, name.c_str());
  }
  uint32_t room = std::max<uint32_t>(
      1, static_cast<uint32_t>((report.bytes.size() - kTableHeaderSize) /
                               kTableEntrySize));
  uint32_t entries = std::min(report.entriesPerLevel, room);
  uint32_t levels =
      entries == 0 ? 0 : std::min(report.levelCount, room / entries);
  ScoreTable table{};
  // A file without entries is read into a table without a grid, from
  // which the reader still takes lastName.
  if (levels > 0 && !create(table, entries, levels, "", 0, nullptr)) {
    return kOutOfMemory;
  }
  PlatformResult loaded =
      loadTable(files, directory.c_str(), table, name.c_str(), "", 0);
  bool read = loaded.ok;
  for (uint32_t level = 0; read && level < levels; ++level) {
    for (uint32_t index = 0; read && index < entries; ++index) {
      ScoreRecord expected = tableEntry(report, level, index);
      read = memcmp(&expected, entryAt(table, level, index),
                    kStoredRecordSize) == 0;
    }
  }
  if (read) report.lastName = fieldText(table.lastName, kNameSize);
  release(table);
  return read ? kSucceeded : loaded.ok ? kRefused : loaded;
}

// Decodes the entries from the file's bytes again, because the grid that loadContents filled is
// gone by the time a report is printed.
uint32_t scoredEntries(const FileReport& report, uint32_t level) {
  uint32_t count = 0;
  for (uint32_t index = 0; index < report.entriesPerLevel; ++index) {
    count += isEmpty(tableEntry(report, level, index)) ? 0 : 1;
  }
  return count;
}

// A run of levels none of whose entries holds a score, as one line.
void printEmptyLevels(std::ostream& out, uint32_t first, uint32_t end,
                      uint32_t entries) {
  // The range excludes end: first 3 and end 5 print "levels 3 to 4". Both are equal when two
  // scored levels adjoin, or when the last level is a scored one, and then there is nothing to
  // print.
  if (first == end) return;
  if (end - first == 1) {
    out << "level " << first << ": 0 of " << entries
        << " entries hold a score\n";
  } else {
    out << "levels " << first << " to " << end - 1 << ": 0 of " << entries
        << " entries hold a score, in each\n";
  }
}

// Returns the members without the surrounding braces, so that the caller can put "rank" or "level"
// in front of them in the same object.
std::string recordJson(const ScoreRecord& record) {
  std::string placed = isoTime(record.placedTime);
  // An empty isoTime result stands for a record without a placement time and becomes a bare null,
  // not an empty string.
  return "\"empty\": " + std::string(isEmpty(record) ? "true" : "false") +
         ", \"name\": " + jsonString(fieldText(record.name, kNameSize)) +
         ", \"score\": " + std::to_string(value(record)) +
         ", \"placed\": " + (placed.empty() ? "null" : "\"" + placed + "\"") +
         ", \"playTimeMs\": " + std::to_string(record.playTimeMs) +
         ", \"mouseClickCount\": " + std::to_string(record.mouseClickCount) +
         ", \"keyboardCount\": " + std::to_string(record.keyboardCount) +
         ", \"mousePathLength\": " + std::to_string(record.mousePathLength);
}

// The column widths are repeated in printRecordHeading and must change in both places. rank is
// text so that a saved game, which has no rank, can leave the column blank.
void printRecordLine(std::ostream& out, const std::string& rank,
                     const ScoreRecord& record) {
  std::string placed = isoTime(record.placedTime);
  out << "  " << std::left << std::setw(6) << rank << std::setw(19)
      << windows1252ToUtf8(fieldText(record.name, kNameSize)) << std::right
      << std::setw(11) << value(record) << "  " << std::left << std::setw(25)
      << (placed.empty() ? "never placed" : placed) << std::right
      << std::setw(13) << duration(record.playTimeMs) << std::setw(8)
      << record.mouseClickCount << std::setw(8) << record.keyboardCount
      << std::setw(10) << record.mousePathLength << "\n";
}

// setw holds for one value only, while left and right last until changed; hence a width before
// each column but an alignment only where it switches.
void printRecordHeading(std::ostream& out, const char* first) {
  out << "  " << std::left << std::setw(6) << first << std::setw(19) << "name"
      << std::right << std::setw(11) << "score"
      << "  " << std::left << std::setw(25) << "placed (UTC)" << std::right
      << std::setw(13) << "play time" << std::setw(8) << "clicks"
      << std::setw(8) << "keys" << std::setw(10) << "path"
      << "\n";
}

}  // namespace

FileKind kindByName(const std::string& path) {
  // Only the last part of the path counts, and letter case does not.
  std::string name = lowerCase(std::filesystem::path(path).filename().string());
  if (name == lowerCase(kTableFileName)) return FileKind::Table;
  // The prefix has 10 characters and the suffix 4, so more than 14 demands at least one character
  // between them: "ruvoreviv_.sav" is Unknown, "ruvoreviv_a.sav" is a game. The length test comes
  // first because it also keeps size() - 4 from wrapping on short names.
  if (name.size() > 14 && name.compare(0, 10, "ruvoreviv_") == 0 &&
      name.compare(name.size() - 4, 4, ".sav") == 0) {
    return FileKind::Game;
  }
  return FileKind::Unknown;
}

FileReport examineFile(const std::string& path, FileKind expected) {
  FileReport report;
  report.path = path;
  std::error_code error;
  // Asked before opening, because on some systems a directory opens as a stream and fails only
  // when it is read. The error_code overloads used here report failures without throwing.
  if (std::filesystem::is_directory(path, error)) {
    report.readError = "is a directory";
    return report;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    report.readError = std::filesystem::exists(path, error)
                           ? "cannot be opened for reading"
                           : "does not exist";
    return report;
  }
  // When no size can be had, error is set and both the early refusal and the reserve are skipped;
  // the loop below then enforces the limit by itself.
  uint64_t size = std::filesystem::file_size(path, error);
  if (!error && size > kLargestFile) {
    report.readError = "is " + std::to_string(size) +
                       " bytes, far too large for a file of the library";
    return report;
  }
  // Read once, and no further than the bound, whatever the file has
  // become since its size was taken (or for a pipe, which has none).
  std::string bytes;
  if (!error) bytes.reserve(size);
  char chunk[65536];
  // The last read usually comes up short and reports failure, yet gcount still holds its bytes. A
  // file of 70000 bytes arrives as 65536 and then 4464, and the next attempt yields 0 and ends the
  // loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kLargestFile) {
      report.readError = "is more than " + std::to_string(kLargestFile) +
                         " bytes, far too large for a file of the library";
      return report;
    }
  }
  // Reaching the end sets eof and fail but not bad, so bad alone marks a real read error.
  if (in.bad()) {
    report.readError = "cannot be read to its end";
    return report;
  }
  return examineBytes(path, std::move(bytes), expected);
}

FileReport examineBytes(const std::string& path, std::string read,
                        FileKind expected) {
  FileReport report;
  report.path = path;
  report.bytes = std::move(read);
  const std::string& bytes = report.bytes;
  report.size = bytes.size();

  if (bytes.size() < kCheckedHeaderSize) {
    report.checks.push_back(
        check("header", false,
              "the file is " + std::to_string(bytes.size()) +
                  " bytes, shorter than the " +
                  std::to_string(kCheckedHeaderSize) + "-byte header"));
    return report;
  }
  report.checks.push_back(
      check("header", true, std::to_string(kCheckedHeaderSize) + " bytes"));

  uint32_t statedSize = loadWord(bytes, kFileSizeOffset);
  report.checks.push_back(
      statedSize == bytes.size()
          ? check("size", true,
                  std::to_string(bytes.size()) + " bytes, as the header says")
          : check(
                "size", false,
                "the header says " + std::to_string(statedSize) +
                    " bytes, the file has " + std::to_string(bytes.size()) +
                    (bytes.size() < statedSize ? " (cut short)" : " (grown)")));

  if (memcmp(bytes.data() + kMagicOffset, kTableMagic, 4) == 0) {
    report.kind = FileKind::Table;
  } else if (memcmp(bytes.data() + kMagicOffset, kGameMagic, 4) == 0) {
    report.kind = FileKind::Game;
  }
  std::string magic = quotedMagic(bytes);
  if (report.kind == FileKind::Unknown) {
    report.checks.push_back(
        check("magic", false,
              magic + " is neither a table file's \"HS_3\" nor a game file's "
                      "\"ST_3\""));
  } else if (expected != FileKind::Unknown && expected != report.kind) {
    report.checks.push_back(check("magic", false,
                                  magic + " makes it a " +
                                      kindName(report.kind) + ", but a " +
                                      kindName(expected) +
                                      " is expected here, so the library will "
                                      "not read it"));
  } else {
    report.checks.push_back(
        check("magic", true, magic + ", a " + kindName(report.kind)));
  }

  uint32_t stored = loadWord(bytes, kChecksumOffset);
  uint32_t computed =
      rotXorChecksum(bytes.data() + kCheckedHeaderSize,
                     static_cast<uint32_t>(bytes.size() - kCheckedHeaderSize));
  report.checks.push_back(stored == computed
                              ? check("checksum", true, hex32(stored))
                              : check("checksum", false,
                                      "the header holds " + hex32(stored) +
                                          ", the payload sums to " +
                                          hex32(computed)));

  if (report.kind == FileKind::Table) {
    report.checks.push_back(tableLayout(bytes));
    if (bytes.size() >= kTableHeaderSize) {
      report.levelCount = loadWord(bytes, kLevelCountOffset);
      report.entriesPerLevel = loadWord(bytes, kEntriesPerLevelOffset);
    }
  } else if (report.kind == FileKind::Game) {
    const std::string record = std::to_string(kStoredRecordSize) + "-byte";
    report.checks.push_back(
        bytes.size() >= kGameFileSize
            ? check("layout", true, "one " + record + " record")
            : check("layout", false,
                    "the payload is " +
                        std::to_string(bytes.size() - kCheckedHeaderSize) +
                        " bytes, too short for a " + record + " record"));
  }

  report.valid = std::all_of(report.checks.begin(), report.checks.end(),
                             [](const FileCheck& c) { return c.ok; });
  PlatformResult loaded = report.valid ? loadContents(report) : kSucceeded;
  if (!loaded.ok) {
    std::string why = loaded.kind == FailureKind::OutOfMemory
                          ? "there is no memory for the library's own reader"
                          : "the library's own reader refuses the file";
    if (loaded.kind == FailureKind::Call) {
      why += ": " + std::string(platformCallName(loaded.call)) +
             " failed: " + failureReason(loaded);
    }
    report.checks.push_back(check("reader", false, why));
    report.valid = false;
  }
  return report;
}

ScoreRecord tableEntry(const FileReport& report, uint32_t level,
                       uint32_t index) {
  // Slots run level by level: with 10 entries per level, entry (2, 3) is slot 23. The product is
  // widened so that it cannot wrap in 32 bits.
  uint64_t slot = static_cast<uint64_t>(level) * report.entriesPerLevel + index;
  return recordAt(report.bytes, loadWord(report.bytes, slotOffset(slot)));
}

int reportStatus(const FileReport& report) {
  // Tested first, because a report with a read error also has valid false and would otherwise
  // count as a failed check.
  if (!report.readError.empty()) return 2;
  return report.valid ? 0 : 1;
}

void printReport(const FileReport& report, std::ostream& out) {
  if (!report.readError.empty()) {
    out << report.path << ": " << report.readError << "\n";
    return;
  }
  const FileCheck* failed = nullptr;
  for (const FileCheck& c : report.checks) {
    // Keeps the first failure only; the checks are stored in the order they ran, so the verdict
    // names the earliest.
    if (!c.ok && failed == nullptr) failed = &c;
  }
  out << report.path << ": " << kindName(report.kind) << ", " << report.size
      << " bytes: ";
  if (failed == nullptr) {
    out << "valid\n";
  } else {
    out << "INVALID, the library ignores it (" << failed->name
        << " check fails)\n";
  }
  for (const FileCheck& c : report.checks) {
    out << "  " << std::left << std::setw(10) << c.name << std::setw(8)
        << (c.ok ? "ok" : "FAILED") << c.detail << "\n";
  }
  // The contents are decoded through the slots without bounds tests, so nothing past this point
  // may run for a file that failed.
  if (!report.valid) return;

  if (report.kind == FileKind::Game) {
    out << "saved game, level " << report.game.level << "\n";
    printRecordHeading(out, "");
    printRecordLine(out, "", report.game);
    return;
  }
  // What remains is a table: an unknown magic fails its check, so a valid report is either a game
  // or a table.
  out << "lastName \"" << windows1252ToUtf8(report.lastName) << "\"\n";
  const uint32_t entries = report.entriesPerLevel;
  // Without entries no level can hold a score, however many there are.
  const uint32_t walked = entries == 0 ? 0 : report.levelCount;
  // Start of the run of empty levels not yet printed. With 5 levels and scores only in level 2,
  // that level first flushes "levels 0 to 1" and moves this to 3, and the call after the loop
  // prints "levels 3 to 4".
  uint32_t firstEmpty = 0;
  for (uint32_t level = 0; level < walked; ++level) {
    uint32_t scored = scoredEntries(report, level);
    if (scored == 0) continue;
    printEmptyLevels(out, firstEmpty, level, entries);
    firstEmpty = level + 1;
    out << "level " << level << ": " << scored << " of " << entries
        << " entries hold a score\n";
    printRecordHeading(out, "rank");
    for (uint32_t index = 0; index < entries; ++index) {
      ScoreRecord record = tableEntry(report, level, index);
      if (!isEmpty(record)) {
        // The rank is the position in the level, so it keeps its number when empty entries before
        // it are left out.
        printRecordLine(out, std::to_string(index + 1), record);
      }
    }
  }
  // Takes levelCount, not walked, so that a table without entries still gets one line covering all
  // its levels.
  printEmptyLevels(out, firstEmpty, report.levelCount, entries);
}

void printReportJson(const FileReport& report, std::ostream& out) {
  out << "{\n  \"file\": " << jsonString(report.path);
  if (!report.readError.empty()) {
    // An unread file yields an object with only "file" and "error"; a consumer has to look for
    // "error" before it expects "valid".
    out << ",\n  \"error\": " << jsonString(report.readError) << "\n}\n";
    return;
  }
  // The quotes are part of the strings so that an unknown kind can come out as a bare null.
  const char* kind = report.kind == FileKind::Table  ? "\"table\""
                     : report.kind == FileKind::Game ? "\"game\""
                                                     : "null";
  out << ",\n  \"kind\": " << kind << ",\n  \"size\": " << report.size
      << ",\n  \"valid\": " << (report.valid ? "true" : "false")
      << ",\n  \"checks\": [";
  for (size_t i = 0; i < report.checks.size(); ++i) {
    const FileCheck& c = report.checks[i];
    // The name is written unescaped because check names are plain literals in this code; the
    // detail may quote the magic and needs jsonString.
    out << (i ? ",\n" : "\n") << "    {\"name\": \"" << c.name
        << "\", \"ok\": " << (c.ok ? "true" : "false")
        << ", \"detail\": " << jsonString(c.detail) << "}";
  }
  out << "\n  ]";
  if (report.valid && report.kind == FileKind::Game) {
    out << ",\n  \"game\": {\"level\": " << report.game.level << ", "
        << recordJson(report.game) << "}";
  } else if (report.valid) {
    out << ",\n  \"levelCount\": " << report.levelCount
        << ",\n  \"entriesPerLevel\": " << report.entriesPerLevel
        << ",\n  \"lastName\": " << jsonString(report.lastName)
        << ",\n  \"levels\": [";
    const uint32_t entries = report.entriesPerLevel;
    // With entries, the level count is held down by the offset table, which had to fit in the
    // file. Without them nothing holds it down: a claim of 1000 levels lists 16 and reports 984 as
    // unlisted.
    const uint32_t listed =
        entries > 0 ? report.levelCount
                    : std::min(report.levelCount, kListedEmptyLevels);
    for (uint32_t level = 0; level < listed; ++level) {
      out << (level ? "," : "") << "\n    [";
      for (uint32_t index = 0; index < entries; ++index) {
        // Empty entries are listed here, unlike in printReport, and carry "empty": true.
        out << (index ? "," : "") << "\n      {\"rank\": " << index + 1 << ", "
            << recordJson(tableEntry(report, level, index)) << "}";
      }
      out << "\n    ]";
    }
    out << "\n  ]";
    if (listed < report.levelCount) {
      out << ",\n  \"unlistedLevels\": " << report.levelCount - listed;
    }
  }
  out << "\n}\n";
}

}  // namespace ruvoreviv::tools
