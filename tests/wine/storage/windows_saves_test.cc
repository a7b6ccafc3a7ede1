// Windows saves against what a game's folder may hold: what a killed writer
// left at the temporary name, a reader or a writer in the way at the
// moment of the move, a table with attributes of its own or a second name.
// The real Windows calls, through the storage library.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_files.h"
#include "fakes/fake_platform.h"
#include "storage/data_files.h"
#include "support/current_directory.h"
#include "support/files.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

constexpr char kTemporaryName[] = "RUvoreViv.tmp";

bool calledRewrite(const FakeFiles& files) {
  const std::vector<PlatformCall>& calls = files.fileCalls();
  return std::find(calls.begin(), calls.end(), PlatformCall::OpenForRewrite) !=
         calls.end();
}

// Runs work on a thread of its own until the object goes.
class Concurrently {
 public:
  template <typename Work>
  explicit Concurrently(Work& work)
      : thread_(CreateThread(nullptr, 0, run<Work>, &work, 0, nullptr)) {}
  ~Concurrently() {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  Concurrently(const Concurrently&) = delete;
  Concurrently& operator=(const Concurrently&) = delete;

 private:
  template <typename Work>
  static DWORD WINAPI run(void* work) {
    (*static_cast<Work*>(work))();
    return 0;
  }

  HANDLE thread_;
};

// What a writer that is gone can leave at the temporary name does not make
// the folder count as refusing new files: the save goes through a new
// temporary file, never in place, and leaves nothing behind; a folder that
// cannot be removed fails that save as itself. A longer file there, left
// by a save of a bigger table, does not lengthen the next one.
TEST(WindowsSaves, LeftoversAtTheTemporaryNameAreClearedOrNamed) {
  struct Case {
    const char* what;
    void (*plant)(const std::string& at);
    DWORD failure;  // 0: saved
  } cases[] = {
      {"a longer file of a bigger table",
       [](const std::string& at) { writeFile(at, std::string(2452, 'x')); }, 0},
      {"an empty folder",
       [](const std::string& at) { CreateDirectoryA(at.c_str(), nullptr); }, 0},
      {"a folder with a file in it",
       [](const std::string& at) {
         CreateDirectoryA(at.c_str(), nullptr);
         writeFile(at + "\\inside", "x");
       },
       ERROR_DIR_NOT_EMPTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory directory;
    TestTable table(1, 2);
    table.fill(3, "Earlier");
    ASSERT_TRUE(writeTableFile(systemFiles(), directory.path().c_str(),
                               table.table, kTableFileName));
    const Bytes earlier = readFile(directory.file(kTableFileName));
    c.plant(directory.file(kTemporaryName));

    FakeFiles files;
    table.fill(9, "Later");
    PlatformResult saved = writeTableFile(files, directory.path().c_str(),
                                          table.table, kTableFileName);
    EXPECT_FALSE(calledRewrite(files));
    if (c.failure == 0) {
      EXPECT_TRUE(saved.ok) << failureText(saved);
      TestTable reader(1, 2);
      EXPECT_TRUE(loadTable(systemFiles(), directory.path().c_str(),
                            reader.table, kTableFileName, "Nobody", 0));
      EXPECT_EQ(reader.snapshot(), table.snapshot());
      EXPECT_EQ(directory.entries(), std::vector<std::string>{kTableFileName});
    } else {
      EXPECT_EQ(saved.call, PlatformCall::OpenTemporaryFile);
      EXPECT_EQ(saved.refusal, OpenRefusal::Failed);
      EXPECT_EQ(saved.code, c.failure) << failureText(saved);
      EXPECT_EQ(readFile(directory.file(kTableFileName)), earlier);
    }
  }
}

// A replaced table keeps the attributes it was given (wine keeps no access
// lists, so only the attributes can be seen here).
TEST(WindowsSaves, AReplacedTableKeepsItsAttributes) {
  TempDirectory directory;
  TestTable table(2, 2);
  const std::string path = directory.file(kTableFileName);
  ASSERT_TRUE(writeTableFile(systemFiles(), directory.path().c_str(),
                             table.table, kTableFileName));
  constexpr DWORD kGiven = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), kGiven));
  table.fill(5, "Again");
  ASSERT_TRUE(writeTableFile(systemFiles(), directory.path().c_str(),
                             table.table, kTableFileName));
  EXPECT_EQ(GetFileAttributesA(path.c_str()) & kGiven, kGiven);
  EXPECT_EQ(wordAt(readFile(path), 8), readFile(path).size());
}

// In a folder that refuses new files the table is rewritten in place, but
// only when it has no other name that would change with it.
TEST(WindowsSaves, InPlaceOnlyOnATableWithOneName) {
  TempDirectory directory;
  TestTable table(1, 1);
  ASSERT_TRUE(writeTableFile(systemFiles(), directory.path().c_str(),
                             table.table, kTableFileName));
  FakeFiles files;
  files.refuseNewFiles();
  table.fill(2, "InPlace");
  ASSERT_TRUE(writeTableFile(files, directory.path().c_str(), table.table,
                             kTableFileName))
      << failureText(files);
  EXPECT_TRUE(calledRewrite(files));

  const std::string other = directory.file("elsewhere.sav");
  ASSERT_TRUE(CreateHardLinkA(other.c_str(),
                              directory.file(kTableFileName).c_str(), nullptr));
  const Bytes before = readFile(other);
  table.fill(4, "Linked");
  PlatformResult saved = writeTableFile(files, directory.path().c_str(),
                                        table.table, kTableFileName);
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.call, PlatformCall::OpenForRewrite) << failureText(saved);
  EXPECT_EQ(readFile(other), before);
}

// A symbolic link at the table's name is not followed, though it leads to
// a valid table: the table reads fresh, as with no file there (and none in
// the current directory). Wine makes no such link (its CreateSymbolicLinkA
// says yes and makes nothing, and it takes no reparse point), so there the
// test says so and skips.
TEST(WindowsSaves, ASymbolicLinkAtTheTableNameReadsAsFresh) {
  TempDirectory library, elsewhere, current;
  TestTable linked(2, 3);
  linked.fill(5, "Linked");
  ASSERT_TRUE(writeTableFile(systemFiles(), elsewhere.path().c_str(),
                             linked.table, kTableFileName));
  const std::string link = library.file(kTableFileName);
  if (!CreateSymbolicLinkA(link.c_str(), elsewhere.file(kTableFileName).c_str(),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    GTEST_SKIP() << "no symbolic link can be made here (error "
                 << GetLastError() << ")";
  }
  const DWORD attributes = GetFileAttributesA(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "CreateSymbolicLinkA succeeded but made no link, as "
                    "wine's does";
  }
  ScopedCurrentDirectory inside(current.path());
  TestTable reader(2, 3);
  const Bytes fresh = reader.snapshot();
  PlatformResult read = loadTable(systemFiles(), library.path().c_str(),
                                  reader.table, kTableFileName, "Nobody", 1000);
  EXPECT_FALSE(read);
  EXPECT_EQ(read.call, PlatformCall::OpenForReading) << failureText(read);
  EXPECT_TRUE(reader.snapshot() == fresh) << "not fresh";
}

// A reader holding the table keeps the move from happening; the save waits
// for it and succeeds once it closes.
TEST(WindowsSaves, ASaveWaitsForAReaderToClose) {
  TempDirectory directory;
  TestTable table(1, 2);
  ASSERT_TRUE(writeTableFile(systemFiles(), directory.path().c_str(),
                             table.table, kTableFileName));
  FileHandle reader = 0;
  uint64_t size = 0;
  ASSERT_TRUE(systemFiles().openForReading(
      directory.file(kTableFileName).c_str(), &reader, &size));
  auto closeLater = [&] {
    Sleep(300);
    systemFiles().closeFile(reader);
  };
  table.fill(6, "AfterReader");
  PlatformResult saved = kRefused;
  {
    Concurrently closing(closeLater);
    saved = writeTableFile(systemFiles(), directory.path().c_str(), table.table,
                           kTableFileName);
  }
  EXPECT_TRUE(saved.ok) << failureText(saved);
  TestTable loaded(1, 2);
  ASSERT_TRUE(loadTable(systemFiles(), directory.path().c_str(), loaded.table,
                        kTableFileName, "Nobody", 0));
  EXPECT_EQ(loaded.snapshot(), table.snapshot());
}

// A writer that has moved its file into place still holds it until it
// closes it; a read in that moment waits and finds the new file, not a
// missing one (which would give a fresh table).
TEST(WindowsSaves, AReadBetweenAWritersMoveAndItsCloseFindsTheNewFile) {
  class PausingAfterTheMove : public FakeFiles {
   public:
    HANDLE moved = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~PausingAfterTheMove() override { CloseHandle(moved); }
    PlatformResult replaceFile(const char* source,
                               const char* target) override {
      PlatformResult result = FakeFiles::replaceFile(source, target);
      SetEvent(moved);
      Sleep(300);
      return result;
    }
  } writer;
  TempDirectory directory;
  TestTable table(2, 3);
  ASSERT_TRUE(writeTableFile(systemFiles(), directory.path().c_str(),
                             table.table, kTableFileName));
  table.fill(8, "NewFile");
  PlatformResult saved = kRefused;
  auto save = [&] {
    saved = writeTableFile(writer, directory.path().c_str(), table.table,
                           kTableFileName);
  };
  TestTable loaded(2, 3);
  PlatformResult read = kRefused;
  {
    Concurrently saving(save);
    ASSERT_EQ(WaitForSingleObject(writer.moved, 10000), WAIT_OBJECT_0);
    read = loadTable(systemFiles(), directory.path().c_str(), loaded.table,
                     kTableFileName, "Nobody", 0);
  }
  EXPECT_TRUE(saved.ok) << failureText(saved);
  EXPECT_TRUE(read.ok) << failureText(read);
  EXPECT_EQ(loaded.snapshot(), table.snapshot());
}

}  // namespace
}  // namespace ruvoreviv
