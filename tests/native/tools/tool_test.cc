// The ruvoreviv tool run as a program against files that the library wrote,
// damaged copies of them, configuration pairs and signed payloads.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "common/text_field.h"
#include "config/config_file.h"
#include "fakes/fake_platform.h"
#include "platform/file_reader.h"
#include "ruvoreviv/text_output.h"
#include "scores/score_table.h"
#include "storage/data_files.h"
#include "storage/data_folders.h"
#include "storage/file_layout.h"
#include "support/files.h"
#include "support/signed_document.h"

namespace ruvoreviv {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

// Leaves a socket bound at path, as a server that is gone leaves it.
bool bindSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address),
                               sizeof address) == 0;
  if (fd >= 0) close(fd);
  return bound;
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

class ToolTest : public ::testing::Test {
 protected:
  // Runs the tool with arguments (each quoted here) and, when given, a
  // standard input; a tool that waits on something is stopped after a
  // minute (status 124).
  ToolRun tool(const std::vector<std::string>& arguments,
               const std::string& input = "") {
    std::string command = "timeout 60 " + quoted(RUVOREVIV_TOOL);
    for (const std::string& argument : arguments) {
      command += " " + quoted(argument);
    }
    writeFile(directory.file("stdin"), input);
    command += " <" + quoted(directory.file("stdin")) + " >" +
               quoted(directory.file("stdout")) + " 2>" +
               quoted(directory.file("stderr"));
    int status = system(command.c_str());
    return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   readFile(directory.file("stdout")),
                   readFile(directory.file("stderr"))};
  }

  // A 3 x 10 table with three entries, written by the library.
  std::string writeTable() {
    Platform& platform = systemPlatform();
    ScoreTable table{};
    EXPECT_TRUE(
        create(table, 10, 3, "Spieler", platform.host->tickCount(), nullptr));
    copyField(table.lastName, kNameSize, "Zo\xEB");
    fillEntry(*entryAt(table, 0, 0), 0, "Anna", 1500);
    fillEntry(*entryAt(table, 0, 1), 0, "Ben", 800);
    fillEntry(*entryAt(table, 2, 0), 2, "Zo\xEB", 4321);
    PlatformResult written = writeTableFile(
        systemFiles(), directory.path().c_str(), table, kTableFileName);
    EXPECT_TRUE(written) << failureText(written);
    release(table);
    return directory.file(kTableFileName);
  }

  std::string writeGame() {
    ScoreRecord record;
    reset(record, 2, "", 99);
    store(record, 777);
    record.playTimeMs = 5000;
    PlatformResult written = writeGameFile(
        systemFiles(), directory.path().c_str(), record, "RUvoreViv_Anna.sav");
    EXPECT_TRUE(written) << failureText(written);
    return directory.file("RUvoreViv_Anna.sav");
  }

  static void fillEntry(ScoreRecord& record, uint32_t level, const char* name,
                        uint32_t points) {
    reset(record, level, name, 12345);
    store(record, points);
    record.placedTime = SystemTime{2024, 2, 4, 29, 23, 59, 58, 123};
    record.playTimeMs = 61000;
    record.mousePathLength = 4000;
    record.mouseClickCount = 12;
    record.keyboardCount = 2147483648u;
  }

  TempDirectory directory;
};

TEST_F(ToolTest, ShowsAValidTableWithScoreValuesAndTimes) {
  std::string path = writeTable();
  ToolRun text = tool({"show", path});
  EXPECT_EQ(0, text.status) << text.err;
  EXPECT_NE(std::string::npos, text.out.find("table file, 2452 bytes: valid"));
  EXPECT_NE(std::string::npos, text.out.find("3 levels x 10 entries"));
  EXPECT_NE(std::string::npos, text.out.find("lastName \"Zo\xC3\xAB\""));
  EXPECT_NE(std::string::npos, text.out.find("level 1: 0 of 10"));
  EXPECT_NE(std::string::npos, text.out.find("2024-02-29T23:59:58.123Z"));
  EXPECT_NE(std::string::npos, text.out.find("1:01.000"));

  ToolRun json = tool({"show", "--json", path});
  EXPECT_EQ(0, json.status);
  EXPECT_NE(std::string::npos,
            json.out.find("{\"rank\": 1, \"empty\": false, \"name\": \"Anna\", "
                          "\"score\": 1500, \"placed\": "
                          "\"2024-02-29T23:59:58.123Z\", \"playTimeMs\": "
                          "61000, \"mouseClickCount\": 12, \"keyboardCount\": "
                          "2147483648, \"mousePathLength\": 4000}"))
      << json.out;
  EXPECT_NE(std::string::npos,
            json.out.find("\"name\": \"Zo\xC3\xAB\", \"score\": 4321"));
  EXPECT_NE(std::string::npos, json.out.find("{\"rank\": 3, \"empty\": true"));
}

TEST_F(ToolTest, ShowsASavedGame) {
  ToolRun run = tool({"show", writeGame()});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_NE(std::string::npos, run.out.find("game file, 88 bytes: valid"));
  EXPECT_NE(std::string::npos, run.out.find("saved game, level 2"));
  EXPECT_NE(std::string::npos, run.out.find("777"));
  EXPECT_NE(std::string::npos, run.out.find("never placed"));
}

// A game's folder stands for the file its library reads: the table beside
// it, or the player's own folder's for that install once that holds a
// valid one; with --player the player's saved game, by the same rule. The
// first line names the file read.
TEST_F(ToolTest, ShowsWhatTheLibraryInAGamesFolderReads) {
  const std::string beside = writeTable();
  const std::string game = writeGame();
  ToolRun run = tool({"show", directory.path()});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(0u, run.out.rfind(beside + ": table file", 0)) << run.out;
  run = tool({"show", directory.path(), "--player", "Anna"});
  EXPECT_EQ(0u, run.out.rfind(game + ": game file", 0)) << run.out;

  const char* dataHome = getenv("XDG_DATA_HOME");
  ASSERT_NE(dataHome, nullptr);
  char user[kPathSize];
  ASSERT_TRUE(perUserFolder(user, sizeof user, dataHome, directory.path().c_str()));
  std::filesystem::create_directories(user);
  ScoreTable mine{};
  ASSERT_TRUE(create(mine, 10, 3, "", 0, nullptr));
  fillEntry(*entryAt(mine, 0, 0), 0, "Mine", 9);
  ASSERT_TRUE(writeTableFile(systemFiles(), user, mine, kTableFileName).ok);
  release(mine);
  run = tool({"show", directory.path() + "/", "--json"});
  EXPECT_NE(std::string::npos,
            run.out.find("\"file\": \"" + std::string(user) + "/" +
                         kTableFileName + "\""))
      << run.out;
  EXPECT_NE(std::string::npos, run.out.find("\"name\": \"Mine\""));
  // A damaged one there is passed over, as the library passes it over.
  std::filesystem::resize_file(std::string(user) + "/" + kTableFileName, 20);
  run = tool({"show", directory.path()});
  EXPECT_EQ(0u, run.out.rfind(beside + ": table file", 0)) << run.out;
  std::filesystem::remove_all(user);

  EXPECT_EQ(64, tool({"show", beside, "--player", "Anna"}).status);
}

// Each damage names the first check the library's reader fails on, and
// the tool must agree with the reader and leave the file as it was.
TEST_F(ToolTest, NamesTheCheckThatADamagedFileFails) {
  std::string table = writeTable();
  std::string game = writeGame();
  const std::string original = readFile(table);
  auto resealed = [](std::string bytes) {
    uint32_t sum = rotXorChecksum(
        bytes.data() + kCheckedHeaderSize,
        static_cast<uint32_t>(bytes.size() - kCheckedHeaderSize));
    setWord(bytes, kChecksumOffset, sum);
    return bytes;
  };
  const struct {
    const char* what;
    std::function<std::string()> bytes;
    const char* check;
  } cases[] = {
      {"a flipped payload byte",
       [&] {
         std::string b = original;
         b[300] ^= 0x01;
         return b;
       },
       "checksum"},
      {"a cut file", [&] { return original.substr(0, original.size() - 7); },
       "size"},
      {"a byte appended", [&] { return original + '\0'; }, "size"},
      {"shorter than a header", [&] { return original.substr(0, 11); },
       "header"},
      {"a game file under the table's name", [&] { return readFile(game); },
       "magic"},
      {"an unknown magic",
       [&] {
         std::string b = original;
         b[0] = 'X';
         return b;
       },
       "magic"},
      {"a slot pointing beyond the end, checksum renewed",
       [&] {
         std::string b = original;
         uint32_t offset = static_cast<uint32_t>(b.size()) - 75;
         memcpy(&b[kTableHeaderSize + kSlotSize * 29], &offset, 4);
         return resealed(b);
       },
       "layout"},
      {"the last slot crossing the end by a byte, checksum renewed",
       [&] {
         // Read on past the end, the last slot would point inside.
         std::string b = original.substr(0, kTableHeaderSize + kSlotSize * 30);
         for (size_t slot = kTableHeaderSize; slot < b.size();
              slot += kSlotSize) {
           setWord(b, slot, kTableHeaderSize);
         }
         b.pop_back();
         setWord(b, kFileSizeOffset, static_cast<uint32_t>(b.size()));
         return resealed(b);
       },
       "layout"},
      // 2^31 x 2^31 slots: four bytes each come to 2^64, which wraps to 0.
      // Every slot inside the file is sound, so a check that trusted the
      // wrapped size would walk on past the end of the file.
      {"dimensions whose offset table wraps, checksum renewed",
       [&] {
         std::string b = original.substr(0, 240);
         uint32_t half = 0x80000000u, offset = kTableHeaderSize;
         memcpy(&b[kLevelCountOffset], &half, 4);
         memcpy(&b[kEntriesPerLevelOffset], &half, 4);
         for (size_t slot = kTableHeaderSize; slot + kSlotSize <= b.size();
              slot += kSlotSize) {
           memcpy(&b[slot], &offset, 4);
         }
         uint32_t size = static_cast<uint32_t>(b.size());
         memcpy(&b[kFileSizeOffset], &size, 4);
         return resealed(b);
       },
       "layout"},
  };
  for (const auto& c : cases) {
    std::string damaged = c.bytes();
    writeFile(table, damaged);
    ToolRun run = tool({"show", table});
    EXPECT_EQ(1, run.status) << c.what;
    EXPECT_NE(std::string::npos,
              run.out.find("(" + std::string(c.check) + " check fails)"))
        << c.what << "\n"
        << run.out;
    EXPECT_EQ(damaged, readFile(table)) << c.what;

    ScoreTable fresh{};
    ASSERT_TRUE(allocate(fresh, 10, 3, nullptr));
    EXPECT_FALSE(loadTable(systemFiles(), directory.path().c_str(), fresh,
                           kTableFileName, "x", 0))
        << c.what;
    release(fresh);

    ToolRun json = tool({"show", "--json", table});
    EXPECT_EQ(1, json.status) << c.what;
    EXPECT_NE(std::string::npos, json.out.find("\"valid\": false"));
    EXPECT_NE(std::string::npos,
              json.out.find("{\"name\": \"" + std::string(c.check) +
                            "\", \"ok\": false"))
        << c.what;
  }
}

// A table file is sealed with the dimensions it claims; the library
// accepts one that claims 800,000,000 levels of no entries in 52 bytes, or
// 3,000 entries that all share one record. The tool's output and memory
// follow what the file holds: one line for the empty levels, a bounded
// list of them in JSON, and every shared entry shown.
TEST_F(ToolTest, ShowsWhatATableHoldsNotWhatItClaims) {
  auto sealed = [](uint32_t levels, uint32_t entries, uint32_t slots,
                   const ScoreRecord* shared) {
    const uint32_t record = kTableHeaderSize + kSlotSize * slots;
    std::string b(record + (shared ? kStoredRecordSize : 0), '\0');
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&b[0]);
    const uint32_t size = static_cast<uint32_t>(b.size());
    memcpy(bytes + kMagicOffset, kTableMagic, 4);
    storeLittleEndian(bytes + kFileSizeOffset, size);
    storeLittleEndian(bytes + kLevelCountOffset, levels);
    storeLittleEndian(bytes + kEntriesPerLevelOffset, entries);
    memcpy(bytes + kLastNameOffset, "Ann", 3);
    for (uint32_t slot = 0; slot < slots; ++slot) {
      storeLittleEndian(bytes + kTableHeaderSize + kSlotSize * slot, record);
    }
    if (shared) memcpy(bytes + record, shared, kStoredRecordSize);
    storeLittleEndian(
        bytes + kChecksumOffset,
        rotXorChecksum(bytes + kCheckedHeaderSize, size - kCheckedHeaderSize));
    return b;
  };
  std::string table = directory.file(kTableFileName);

  writeFile(table, sealed(800000000, 0, 0, nullptr));
  ToolRun text = tool({"show", table});
  EXPECT_EQ(0, text.status) << text.err;
  EXPECT_NE(std::string::npos,
            text.out.find("\nlevels 0 to 799999999: 0 of 0 entries hold a "
                          "score, in each\n"))
      << text.out;
  EXPECT_LT(text.out.size(), 1000u);
  ToolRun json = tool({"show", "--json", table});
  EXPECT_EQ(0, json.status) << json.err;
  EXPECT_NE(std::string::npos, json.out.find("\"levelCount\": 800000000"));
  EXPECT_NE(std::string::npos, json.out.find("\"unlistedLevels\": 799999984"));
  EXPECT_LT(json.out.size(), 2000u);

  ScoreRecord record;
  fillEntry(record, 0, "Shared", 50);
  writeFile(table, sealed(3, 1000, 3000, &record));
  text = tool({"show", table});
  EXPECT_EQ(0, text.status) << text.out;
  EXPECT_NE(std::string::npos,
            text.out.find("level 2: 1000 of 1000 entries hold a score"));
  EXPECT_TRUE(std::regex_search(text.out, std::regex("\n  1000 *Shared ")))
      << text.out.substr(text.out.size() - 500);
  // One line per entry, whatever it shares: what the tool writes grows
  // with the file, not with the entries that share each record.
  EXPECT_LT(text.out.size(), 3000u * 120u);
  json = tool({"show", "--json", table});
  EXPECT_EQ(0, json.status) << json.err;
  EXPECT_NE(std::string::npos, json.out.find("\"entriesPerLevel\": 1000"));
  EXPECT_LT(json.out.size(), 3000u * 400u);

  // Memory follows the file too: entries sharing one record, in one long
  // level or in a thousand levels, take little more than the 3,000 above,
  // a few times the file's size (it is read whole, and its entries into a
  // grid only as large as the file has room for), not a record's worth for
  // each entry.
  // (A sanitizer keeps freed memory aside, which would count as the
  // tool's; it is told not to.)
  auto peakKib = [&] {
    FILE* out =
        popen(("ASAN_OPTIONS=quarantine_size_mb=0:$ASAN_OPTIONS " +
               quoted(RUVOREVIV_PEAK_MEMORY) + " " + quoted(RUVOREVIV_TOOL) +
               " show " + ruvoreviv::quoted(table))
                  .c_str(),
              "r");
    long kib = -1;
    if (out != nullptr && fscanf(out, "%ld", &kib) != 1) kib = -1;
    if (out != nullptr && pclose(out) != 0) kib = -1;
    return kib;
  };
  const long few = peakKib();
  ASSERT_GT(few, 0);
  const struct {
    uint32_t levels, entries;
  } shapes[] = {{1, 200000}, {1000, 1000}};
  for (const auto& shape : shapes) {
    const uint32_t count = shape.levels * shape.entries;
    const std::string many =
        sealed(shape.levels, shape.entries, count, &record);
    writeFile(table, many);
    const long most = peakKib();
    ASSERT_GT(most, 0);
    EXPECT_LT(most - few, static_cast<long>(5 * many.size() / 1024))
        << "KiB more for " << shape.levels << " x " << shape.entries
        << " shared entries than for 3,000, from a file of "
        << many.size() / 1024 << " KiB";
  }
}

// The tool reads a file once and judges those bytes, through every check
// and the library's own reader, and shows the entries from them: a table
// that comes through a pipe, which can be read only once, is valid and
// shown whole. A second read by name (which the library's reader would
// refuse for a pipe, or find replaced on disk) cannot change the verdict.
TEST_F(ToolTest, JudgesTheBytesItReadOnce) {
  const std::string path = writeTable();
  const std::string bytes = readFile(path);
  std::filesystem::remove(path);
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600)) << strerror(errno);
  std::thread writer([&] {
    // Waits for the tool to open the pipe, ten seconds at most.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
      fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) usleep(10000);
    }
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
              write(fd, bytes.data(), bytes.size()));
    close(fd);
  });
  ToolRun run = tool({"show", path});
  writer.join();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("table file, 2452 bytes: valid"))
      << run.out;
  EXPECT_EQ(std::string::npos, run.out.find("reader"));
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\n  1 +Anna +1500 ")))
      << run.out;
}

TEST_F(ToolTest, ExpectsTheKindItIsToldOf) {
  ToolRun run = tool({"show", "--as", "game", writeTable()});
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos,
            run.out.find("but a game file is expected here"));
}

TEST_F(ToolTest, NamesAFileItCannotRead) {
  std::string missing = directory.file("RUvoreViv.sav");
  ToolRun run = tool({"show", missing});
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.err.find(missing + " does not exist"));
  EXPECT_EQ(64, tool({"show"}).status);
  EXPECT_EQ(64, tool({"show", "--bogus", missing}).status);
  EXPECT_EQ(0, tool({"show", "--help"}).status);
}

TEST_F(ToolTest, SignedConfigurationIsAcceptedByTheLibrary) {
  std::string ini = directory.file("RUvoreViv.ini");
  writeFile(ini, "VOvoraUrl = /scores/\r\nVOvoraPostUrl = /post\r\n");
  ToolRun run = tool({"sign-config", ini});
  EXPECT_EQ(0, run.status) << run.err;
  std::string companion = readFile(ini + ".crc");
  ASSERT_EQ(4u, companion.size());
  uint32_t stored;
  memcpy(&stored, companion.data(), 4);
  std::string text = readFile(ini);
  EXPECT_EQ(rotXorChecksum(text.data(), static_cast<uint32_t>(text.size())),
            stored);
  OwnedBytes file;
  EXPECT_TRUE(readConfigFile(systemFiles(), ini.c_str(), file));
  EXPECT_EQ(0, tool({"sign-config", "--check", ini}).status);
}

TEST_F(ToolTest, CheckSaysWhichSideOfThePairIsWrong) {
  std::string ini = directory.file("RUvoreViv.ini");
  std::string companion = ini + ".crc";
  const struct {
    const char* what;
    std::function<void()> damage;
    int status;
    const char* message;
  } cases[] = {
      {"no companion", [&] { std::filesystem::remove(companion); }, 1,
       ".crc does not exist"},
      {"a companion of 5 bytes",
       [&] { writeFile(companion, readFile(companion) + "x"); }, 1,
       ".crc is wrong: it is 5 bytes"},
      {"a file edited after signing",
       [&] {
         std::filesystem::last_write_time(
             companion, std::filesystem::last_write_time(companion) -
                            std::chrono::hours(1));
         writeFile(ini, "GName = edited\r\n");
       },
       1, "changed after it was signed"},
      {"a companion of another file",
       [&] {
         writeFile(ini, "GName = other\r\n");
         std::filesystem::last_write_time(
             ini, std::filesystem::last_write_time(companion) -
                      std::chrono::hours(1));
       },
       1, "belongs to another version"},
      {"an empty file", [&] { writeFile(ini, ""); }, 1, "it is empty"},
      {"no file", [&] { std::filesystem::remove(ini); }, 2,
       "RUvoreViv.ini does not exist"},
      // A companion that is there but cannot be read is no mismatch.
      {"a directory for a companion",
       [&] {
         std::filesystem::remove(companion);
         std::filesystem::create_directory(companion);
       },
       2, ".crc is a directory"},
      {"a socket for a companion, which no one can open",
       [&] {
         std::filesystem::remove(companion);
         ASSERT_TRUE(bindSocket(companion));
       },
       2, ".crc cannot be read"},
      {"a FIFO for a companion, which no one writes",
       [&] {
         std::filesystem::remove(companion);
         ASSERT_EQ(0, mkfifo(companion.c_str(), 0644)) << strerror(errno);
       },
       2, ".crc cannot be read"},
      {"a companion that is a link to itself",
       [&] {
         std::filesystem::remove(companion);
         std::filesystem::create_symlink(companion, companion);
       },
       2, ".crc cannot be read"},
  };
  // What the companion holds, where it is a file.
  auto held = [&] {
    std::error_code error;
    return std::filesystem::is_regular_file(companion, error)
               ? readFile(companion)
               : std::string();
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(companion);
    writeFile(ini, "GName = demo\r\n");
    ASSERT_EQ(0, tool({"sign-config", ini}).status);
    c.damage();
    std::string before = held();
    ToolRun run = tool({"sign-config", "--check", ini});
    EXPECT_EQ(c.status, run.status) << c.what;
    EXPECT_NE(std::string::npos, run.err.find(c.message))
        << c.what << ": " << run.err;
    EXPECT_EQ(before, held()) << c.what;
  }
}

// A pair that matches but that the library's reader still refuses: the
// refusal names the file of the pair it is about.
TEST_F(ToolTest, CheckNamesTheFileTheLibraryRefuses) {
  struct Case {
    const char* what;
    size_t pathLength;  // of the configuration file
    std::string text;
    bool aboutCompanion;
  };
  const Case cases[] = {
      // With ".crc" the companion's path no longer fits a path buffer.
      {"a companion path too long", kPathSize - 4, "GName = demo\r\n", true},
      {"a file beyond the largest", 0, std::string(kLargestConfigFile + 1, ';'),
       false},
  };
  for (const Case& c : cases) {
    TempDirectory folder;
    std::string ini = folder.file("RUvoreViv.ini");
    if (c.pathLength > 0) {
      ini = folder.path() + "/";
      ini += std::string(c.pathLength - ini.size(), 'c');
    }
    writeFile(ini, c.text);
    // By hand: the tool's own writer refuses the longer path too.
    uint8_t word[4];
    storeLittleEndian(
        word,
        rotXorChecksum(c.text.data(), static_cast<uint32_t>(c.text.size())));
    writeFile(ini + ".crc", std::string(reinterpret_cast<char*>(word), 4));
    ToolRun run = tool({"sign-config", "--check", ini});
    EXPECT_EQ(1, run.status) << c.what;
    EXPECT_NE(std::string::npos,
              run.err.find("refuses the pair: " +
                           (c.aboutCompanion ? ini + ".crc" : ini) +
                           ": refused by the library's checks"))
        << c.what << ": " << run.err;
  }
}

TEST_F(ToolTest, SignRefusesWhatTheLibraryNeverAccepts) {
  std::string ini = directory.file("RUvoreViv.ini");
  writeFile(ini, "");
  ToolRun run = tool({"sign-config", ini});
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.err.find("is empty"));
  EXPECT_FALSE(std::filesystem::exists(ini + ".crc"));

  writeFile(ini, "\xEF\xBB\xBFGName = demo\r\n");
  run = tool({"sign-config", ini});
  EXPECT_EQ(0, run.status);
  EXPECT_NE(std::string::npos, run.err.find("UTF-8 byte-order mark"));

  EXPECT_EQ(2, tool({"sign-config", directory.file("missing.ini")}).status);
}

// A companion that cannot be replaced (a directory stands in its place, or
// it is read-only): the step, the file and the system's reason, the
// companion as it was, and nothing left over.
TEST_F(ToolTest, SignTellsWhyTheCompanionCannotBeWritten) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> prepare;
    int error;
  };
  const Case cases[] = {
      {"a directory",
       [](const std::string& companion) {
         std::filesystem::create_directory(companion);
       },
       EISDIR},
      {"a read-only file",
       [](const std::string& companion) {
         writeFile(companion, "old!");
         chmod(companion.c_str(), 0444);
       },
       EACCES},
  };
  for (const Case& c : cases) {
    TempDirectory folder;
    std::string ini = folder.file("RUvoreViv.ini");
    writeFile(ini, "GName = demo\r\n");
    c.prepare(ini + ".crc");
    ToolRun run = tool({"sign-config", ini});
    EXPECT_EQ(2, run.status) << c.what;
    EXPECT_NE(
        std::string::npos,
        run.err.find("cannot replace " + ini + ".crc: " + strerror(c.error) +
                     " (" + std::to_string(c.error) + ")"))
        << c.what << ": " << run.err;
    if (c.error == EACCES) {
      EXPECT_EQ("old!", readFile(ini + ".crc")) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(ini + ".crc.tmp")) << c.what;
  }
}

// A link planted at the temporary file's name is removed, not written
// through: what it points at stays as it was, and the companion is written.
TEST_F(ToolTest, SignNeverWritesThroughALinkAtTheTemporaryName) {
  std::string ini = directory.file("RUvoreViv.ini");
  writeFile(ini, "GName = demo\r\n");
  std::string victim = directory.file("victim");
  writeFile(victim, "keep me");
  ASSERT_EQ(0, symlink(victim.c_str(), (ini + ".crc.tmp").c_str()));
  ToolRun run = tool({"sign-config", ini});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("keep me", readFile(victim));
  EXPECT_EQ(4u, readFile(ini + ".crc").size());
  EXPECT_FALSE(std::filesystem::is_symlink(ini + ".crc.tmp"));
  EXPECT_EQ(0, tool({"sign-config", "--check", ini}).status);
}

class VerifyPayloadTest : public ToolTest {
 protected:
  // A document whose payload holds '+' and '/', the characters a form
  // body must escape: the bytes FB EF BE encode as "++++" and FF FF FF as
  // "////" once they stand at a multiple of 3.
  void SetUp() override {
    for (int shift = 0; shift < 3; ++shift) {
      document =
          "<?xml version=\"1.0\"?><Data><App><UID>"
          "0123456789ABCDEF0123456789ABCDEF</UID><GAMEVER>2</GAMEVER>"
          "</App><Score><Name>" +
          std::string(shift, 'x') +
          "\xFB\xEF\xBE\xFF\xFF\xFF</Name><Points>1500</Points>"
          "<Level>1</Level><PTime type=\"text\">10</PTime><MKNum "
          "type=\"text\">2</MKNum><KKNum type=\"text\">3</KKNum><MLen "
          "type=\"text\">4</MLen></Score></Data>\r\n";
      payload = signDocument(document);
      if (payload.find("++++", 32) != std::string::npos) break;
    }
    ASSERT_NE(std::string::npos, payload.find("////", 32));
  }

  static std::string formEscaped(const std::string& value) {
    std::string out;
    for (char c : value) {
      if (c == '+') {
        out += "%2B";
      } else if (c == '/') {
        out += "%2F";
      } else if (c == '=') {
        out += "%3D";
      } else {
        out.push_back(c);
      }
    }
    return out;
  }

  std::string document;
  std::string payload;
};

TEST_F(VerifyPayloadTest, PrintsTheDocumentOfAGoodPayload) {
  ToolRun run = tool({"verify-payload", payload});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(tools::windows1252ToUtf8(document), run.out);

  ToolRun json = tool({"verify-payload", "--json", payload});
  EXPECT_EQ(0, json.status);
  EXPECT_NE(std::string::npos, json.out.find("\"status\": \"valid\""));
  EXPECT_NE(std::string::npos, json.out.find("\"level\": 1, \"name\": \""));
  EXPECT_NE(std::string::npos,
            json.out.find("\"score\": 1500, \"playTimeMs\": 10, "
                          "\"mouseClickCount\": 2, \"keyboardCount\": 3, "
                          "\"mousePathLength\": 4}"));
}

TEST_F(VerifyPayloadTest, ReadsAFormBodyWithEscapesFromStandardInput) {
  std::string body = "kvp=&Data1=" + formEscaped(payload) + "&submit=Versenden";
  ToolRun run = tool({"verify-payload"}, body);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(tools::windows1252ToUtf8(document), run.out);

  // A '+' left unescaped arrives as a blank.
  std::string careless = "Data1=" + payload;
  run = tool({"verify-payload"}, careless);
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.err.find("unescaped '+'"));

  run = tool({"verify-payload"}, "Data2=" + formEscaped(payload));
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.err.find("no field Data1"));
}

TEST_F(VerifyPayloadTest, ExitStatusTellsBadSignatureFromMalformed) {
  std::string changed = payload;
  size_t at = changed.size() - 10;
  changed[at] = changed[at] == 'Q' ? 'R' : 'Q';
  ToolRun run = tool({"verify-payload", changed});
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.err.find("bad-signature"));
  EXPECT_TRUE(run.out.empty());

  run = tool({"verify-payload", "--signing-string", "0123456789", payload});
  EXPECT_EQ(1, run.status);

  std::string badBase64 = payload;
  badBase64[40] = '*';
  run = tool({"verify-payload", badBase64});
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.err.find("'*' at offset 8 is not base64"));

  run = tool({"verify-payload", "--json", badBase64});
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.out.find("\"status\": \"malformed\""));

  EXPECT_EQ(64, tool({"verify-payload", "a", "b"}).status);
  EXPECT_EQ(64, tool({"verify-payload", "--signing-string"}).status);
}

// Each command has one synopsis: its help starts with it, and the main
// help lists the very same line.
TEST_F(ToolTest, EverySubcommandHasHelpWithTheSynopsisOfTheMainHelp) {
  std::string mainHelp = tool({"--help"}).out;
  for (const char* command : {"sign-config", "show", "verify-payload"}) {
    ToolRun run = tool({command, "--help"});
    EXPECT_EQ(0, run.status) << command;
    std::string prefix = std::string("usage: ruvoreviv ") + command;
    ASSERT_EQ(0u, run.out.find(prefix)) << run.out;
    std::string synopsis = run.out.substr(17, run.out.find('\n') - 17);
    EXPECT_NE(std::string::npos, mainHelp.find("\n  " + synopsis + "\n"))
        << synopsis << " is not in\n"
        << mainHelp;
  }
}

TEST_F(ToolTest, UsageErrorsNameTheProblem) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;
    const char* synopsis;  // the usage line that follows it, if any
  } cases[] = {
      {{}, "ruvoreviv: no command given", "usage: ruvoreviv COMMAND"},
      {{"frobnicate"},
       "ruvoreviv: unknown command 'frobnicate'",
       "usage: ruvoreviv COMMAND"},
      {{"show"},
       "ruvoreviv show: expects one FILE, got none",
       "usage: ruvoreviv show FILE"},
      {{"show", "a.sav", "b.sav"},
       "ruvoreviv show: expects one FILE, got 2: a.sav, b.sav",
       "usage: ruvoreviv show FILE"},
      {{"show", "--as"},
       "ruvoreviv show: --as needs table or game",
       "usage: ruvoreviv show FILE"},
      {{"show", "--as", "tabel", "x"},
       "ruvoreviv show: --as takes table or game, not tabel",
       nullptr},
      {{"sign-config", "--bogus", "x.ini"},
       "ruvoreviv sign-config: unknown option --bogus",
       "usage: ruvoreviv sign-config [--check] FILE"},
      {{"sign-config", "--check"},
       "ruvoreviv sign-config: expects one FILE, got none",
       nullptr},
      {{"verify-payload", "a", "b"},
       "ruvoreviv verify-payload: expects at most one VALUE, got 2: a, b",
       "usage: ruvoreviv verify-payload [VALUE]"},
      {{"verify-payload", "--signing-string"},
       "ruvoreviv verify-payload: --signing-string needs a value",
       nullptr},
  };
  for (const Case& c : cases) {
    ToolRun run = tool(c.arguments);
    EXPECT_EQ(64, run.status) << c.problem;
    EXPECT_EQ(0u, run.err.find(std::string(c.problem) + "\n")) << run.err;
    if (c.synopsis != nullptr) {
      EXPECT_NE(std::string::npos, run.err.find(c.synopsis)) << run.err;
    }
  }
}

// The version, and whether the build posts to the example portal with the
// published signing string (a distributor's own build says so instead: the
// kit's distributor build test).
TEST_F(ToolTest, TellsItsVersionAndWhetherItIsADevelopmentBuild) {
  ToolRun run = tool({"--version"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(0u, run.out.find("ruvoreviv " RUVOREVIV_VERSION "\n")) << run.out;
  EXPECT_NE(std::string::npos,
            run.out.find("portal: " RUVOREVIV_TEST_PORTAL_ORIGIN))
      << run.out;
  const bool development =
      run.out.find("the public development string") != std::string::npos;
  EXPECT_EQ(RUVOREVIV_TEST_DEVELOPMENT_SIGNING, development) << run.out;
}

// A signing string of another length than the games' can verify nothing
// they post: the tool says so, and still answers.
TEST_F(ToolTest, WarnsOfASigningStringOfTheWrongLength) {
  for (const char* signing : {"short", "0123456789A"}) {
    ToolRun run = tool({"verify-payload", "--signing-string", signing, "x"});
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos,
              run.err.find("warning: the signing string has " +
                           std::to_string(strlen(signing)) + " characters"))
        << run.err;
  }
  ToolRun run = tool({"verify-payload", "--signing-string", "0123456789", "x"});
  EXPECT_EQ(std::string::npos, run.err.find("warning")) << run.err;
}

}  // namespace
}  // namespace ruvoreviv
