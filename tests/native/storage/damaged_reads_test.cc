// Reads of data files that cannot be read to their end: a read that fails
// at any piece, a file cut short while it is read, a sparse file on a full
// tmpfs, a planted file of 4 GiB, and a link at a data file's name. Each
// reads as a damaged or missing file does: the table comes back fresh, the
// record and the configuration are not taken, and nothing crashes.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "config/config_file.h"
#include "fakes/fake_platform.h"
#include "storage/data_files.h"
#include "storage_test_support.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

// Whatever the table read, it is either the stored table or a fresh one.
struct TableCase {
  const char* what;
  uint32_t levels, entries;  // of the table read into
};
// The stored table is 3 x 10000, about 2.4 MB: many pieces. A reader of the
// same dimensions reads it in order straight into its grid; one of others
// goes through the slots.
constexpr TableCase kReaders[] = {{"same dimensions", 3, 10000},
                                  {"other dimensions", 4, 9000}};

class DamagedReads : public testing::Test {
 protected:
  void SetUp() override {
    stored.fill(1, "Stored");
    ASSERT_TRUE(
        writeTableFile(systemFiles(), dir(), stored.table, kTableFileName));
  }
  const char* dir() const { return directoryPath.c_str(); }
  std::string tablePath() const { return directory.file(kTableFileName); }

  TempDirectory directory;
  std::string directoryPath = directory.path();
  TestTable stored{3, 10000};
};

TEST_F(DamagedReads, AReadFailingAtAnyPieceLeavesTheTableFresh) {
  for (const TableCase& c : kReaders) {
    SCOPED_TRACE(c.what);
    const Bytes fresh = TestTable(c.levels, c.entries).snapshot();
    FakePlatform fake;
    for (uint32_t n = 1;; ++n) {
      ASSERT_LT(n, 10000u) << "the read never completes";
      TestTable reader(c.levels, c.entries);
      reader.fill(7, "Player");  // what a half-done read would leave
      fake.resetFileCalls();
      fake.failFileCall(n);
      PlatformResult read =
          loadTable(fake, dir(), reader.table, kTableFileName, "Nobody", 1000);
      bool faulted = fake.faultsInjected() > 0;
      fake.disarmFaults();
      if (!faulted) {
        ASSERT_TRUE(read) << failureText(read);
        EXPECT_GT(n, 10u) << "the file was read in a few pieces only";
        EXPECT_STREQ(reader.table.lastName, "Stored");
        EXPECT_EQ(reader.entry(2, 8999).playTimeMs,
                  stored.entry(2, 8999).playTimeMs);
        break;
      }
      SCOPED_TRACE(testing::Message() << "call " << n);
      EXPECT_FALSE(read);
      EXPECT_EQ(read.call, fake.fileCalls()[n - 1]);
      ASSERT_TRUE(reader.snapshot() == fresh) << "not fresh";
    }
  }
}

// Files that cut the table file on disk to half its size just before the
// n-th read (0: never), and count the reads: the real read then finds the
// end early.
class CuttingFiles : public FakeFiles {
 public:
  CuttingFiles(std::string path, uint32_t n) : path_(std::move(path)), n_(n) {}
  PlatformResult readFile(FileHandle file, uint64_t offset, void* out,
                          uint32_t count) override {
    if (++reads == n_) {
      std::filesystem::resize_file(path_,
                                   std::filesystem::file_size(path_) / 2);
    }
    return FakeFiles::readFile(file, offset, out, count);
  }
  uint32_t reads = 0;

 private:
  std::string path_;
  uint32_t n_;
};

TEST_F(DamagedReads, ATableCutShortWhileItIsReadIsFresh) {
  const Bytes whole = readFile(tablePath());
  for (const TableCase& c : kReaders) {
    SCOPED_TRACE(c.what);
    const Bytes fresh = TestTable(c.levels, c.entries).snapshot();
    // How many reads a whole load makes.
    ASSERT_TRUE(writeFile(tablePath(), whole));
    CuttingFiles counter(tablePath(), 0);
    TestTable wholeRead(c.levels, c.entries);
    ASSERT_TRUE(loadTable(counter, dir(), wholeRead.table, kTableFileName,
                          "Nobody", 1000));
    const uint32_t last = counter.reads;
    ASSERT_GT(last, 5u);
    for (uint32_t n : {1u, 2u, 3u, last / 2, last}) {
      SCOPED_TRACE(testing::Message() << "cut before read " << n);
      ASSERT_TRUE(writeFile(tablePath(), whole));
      CuttingFiles files(tablePath(), n);
      TestTable reader(c.levels, c.entries);
      PlatformResult read =
          loadTable(files, dir(), reader.table, kTableFileName, "Nobody", 1000);
      ASSERT_GE(files.reads, n) << "the cut never came";
      EXPECT_FALSE(read);
      EXPECT_TRUE(reader.snapshot() == fresh) << "not fresh";
      // The first read is the header, which a cut leaves whole: then the
      // size no longer agrees, and no call failed.
      if (n > 1) {
        EXPECT_EQ(read.call, PlatformCall::ReadFile) << failureText(read);
        EXPECT_EQ(read.code, static_cast<uint32_t>(ENODATA));
      }
    }
  }
}

// Another thread cuts the file and writes it back in place, over and over,
// while the table is read: every read finds the stored table or counts the
// file as damaged, and never dies of it.
TEST_F(DamagedReads, ATableRewrittenInPlaceMeanwhileReadsWholeOrFresh) {
  const Bytes whole = readFile(tablePath());
  const Bytes fresh = TestTable(3, 10000).snapshot();
  const Bytes expected = stored.snapshot();
  std::atomic<bool> stop{false};
  std::thread cutter([&] {
    int fd = open(tablePath().c_str(), O_WRONLY | O_CLOEXEC);
    while (fd >= 0 && !stop) {
      if (ftruncate(fd, static_cast<off_t>(whole.size() / 3)) != 0 ||
          pwrite(fd, whole.data(), whole.size(), 0) !=
              static_cast<ssize_t>(whole.size())) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fd >= 0) close(fd);
  });
  uint32_t wholeReads = 0, damaged = 0;
  for (int round = 0; round < 100; ++round) {
    TestTable reader(3, 10000);
    reader.setLastName("Stored");  // so that both outcomes compare whole
    bool read = loadTable(systemFiles(), dir(), reader.table, kTableFileName,
                          "Nobody", 1000)
                    .ok;
    Bytes state = reader.snapshot();
    ASSERT_TRUE(read ? state == expected
                     : state.substr(TestTable::kHeadSize) ==
                           fresh.substr(TestTable::kHeadSize))
        << "round " << round << (read ? ": read" : ": refused");
    ++(read ? wholeReads : damaged);
  }
  stop = true;
  cutter.join();
  printf("[ cut meanwhile ] %u whole reads, %u damaged\n", wholeReads,
         damaged);
}

// A valid table file of size bytes, 1 x 1 entries, whose only slot points
// to record right after it, and nothing but holes after that.
bool plantSparseTable(const std::string& path, uint32_t size,
                      const ScoreRecord& record) {
  Bytes payload = littleEndian(1) + littleEndian(1);
  payload += Bytes("Planted") + Bytes(kNameSize - 7, '\0');
  payload += littleEndian(kTableHeaderSize + kSlotSize);
  payload += recordBytes(record);
  // Each zero byte after the payload turns the checksum by 5 bits.
  uint32_t checksum =
      rotXorChecksum(payload.data(), static_cast<uint32_t>(payload.size()));
  uint32_t turn = static_cast<uint32_t>(
      (uint64_t{size} - kCheckedHeaderSize - payload.size()) * 5 % 32);
  if (turn != 0) checksum = checksum << turn | checksum >> (32 - turn);
  Bytes head = Bytes("HS_3") + littleEndian(checksum) + littleEndian(size);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written =
      ftruncate(fd, static_cast<off_t>(size)) == 0 &&
      pwrite(fd, (head + payload).data(), head.size() + payload.size(), 0) ==
          static_cast<ssize_t>(head.size() + payload.size());
  return close(fd) == 0 && written;
}

long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The largest file a table can be, all but its first bytes holes: it is
// read to its end (the checksum covers it all) within a few pieces of
// memory, not its size.
TEST(PlantedFile, OfFourGiBIsReadInBoundedMemory) {
  TempDirectory directory;
  const ScoreRecord record = patternRecord(42);
  ASSERT_TRUE(
      plantSparseTable(directory.file(kTableFileName), UINT32_MAX, record));
  long before = peakResidentKiB();
  TestTable reader(1, 1);
  PlatformResult read = loadTable(systemFiles(), directory.path().c_str(),
                                  reader.table, kTableFileName, "Nobody", 1000);
  long grown = peakResidentKiB() - before;
  ASSERT_TRUE(read) << failureText(read);
  EXPECT_EQ(recordBytes(reader.entry(0, 0)), recordBytes(record));
  EXPECT_STREQ(reader.table.lastName, "Planted");
  EXPECT_LT(grown, 64 * 1024) << "KiB more at the peak";
}

// A sparse table on a tmpfs that has no room left: reading its holes needs
// none. Needs the right to mount; skipped without it.
TEST(PlantedFile, SparseOnAFullTmpfsReads) {
  TempDirectory directory;
  std::string mountPoint = directory.file("full");
  std::filesystem::create_directory(mountPoint);
  if (mount("none", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs: " << strerror(errno);
  }
  const ScoreRecord record = patternRecord(43);
  bool planted =
      plantSparseTable(mountPoint + "/" + kTableFileName, 16u << 20, record);
  // Fill what room is left.
  {
    int fd = open((mountPoint + "/filler").c_str(),
                  O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    char block[4096] = {1};
    while (fd >= 0 && write(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0) close(fd);
  }
  TestTable reader(1, 1);
  PlatformResult read = loadTable(systemFiles(), mountPoint.c_str(),
                                  reader.table, kTableFileName, "Nobody", 1000);
  umount(mountPoint.c_str());
  ASSERT_TRUE(planted);
  ASSERT_TRUE(read) << failureText(read);
  EXPECT_EQ(recordBytes(reader.entry(0, 0)), recordBytes(record));
}

// A symbolic link at a data file's name reads as missing, whether it points
// at a valid file or anywhere else; the saves never write through one.
TEST(LinkedFiles, ALinkAtADataFileNameReadsAsMissing) {
  TempDirectory library, elsewhere;
  TestTable table(2, 3);
  table.fill(5, "Linked");
  ASSERT_TRUE(writeTableFile(systemFiles(), elsewhere.path().c_str(),
                             table.table, kTableFileName));
  ScoreRecord record = patternRecord(9);
  ASSERT_TRUE(writeGameFile(systemFiles(), elsewhere.path().c_str(), record,
                            "RUvoreViv_Ann.sav"));
  const Bytes text = "VOvoraUrl = http://a/\n";
  ASSERT_TRUE(writeFile(elsewhere.file("RUvoreViv.ini"), text));
  ASSERT_TRUE(writeFile(elsewhere.file("RUvoreViv.ini.crc"),
                        littleEndian(rotXorChecksum(
                            text.data(), static_cast<uint32_t>(text.size())))));
  for (const char* name : {kTableFileName, "RUvoreViv_Ann.sav", "RUvoreViv.ini",
                           "RUvoreViv.ini.crc"}) {
    std::filesystem::create_symlink(elsewhere.file(name), library.file(name));
  }

  std::string directoryPath = library.path();
  TestTable reader(2, 3);
  const Bytes fresh = reader.snapshot();
  PlatformResult read = loadTable(systemFiles(), directoryPath.c_str(),
                                  reader.table, kTableFileName, "Nobody", 1000);
  EXPECT_FALSE(read);
  EXPECT_EQ(read.call, PlatformCall::OpenForReading);
  EXPECT_TRUE(reader.snapshot() == fresh) << "not fresh";

  ScoreRecord game = patternRecord(1);
  EXPECT_FALSE(readGameFile(systemFiles(), directoryPath.c_str(), game,
                            "RUvoreViv_Ann.sav"));
  EXPECT_EQ(recordBytes(game), recordBytes(patternRecord(1)));

  // The configuration through a link, and a real one whose companion is a
  // link.
  OwnedBytes config;
  EXPECT_FALSE(readConfigFile(systemFiles(),
                              library.file("RUvoreViv.ini").c_str(), config));
  std::filesystem::remove(library.file("RUvoreViv.ini"));
  ASSERT_TRUE(writeFile(library.file("RUvoreViv.ini"), text));
  EXPECT_FALSE(readConfigFile(systemFiles(),
                              library.file("RUvoreViv.ini").c_str(), config));
}

}  // namespace
}  // namespace ruvoreviv
