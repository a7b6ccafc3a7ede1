// The real DLL saving from several processes: two save_worker_win
// processes saving one table and one game file while this one reads, and
// one terminated with TerminateProcess at random moments while it saves.
// Counts and times are bounded; wine starts processes slowly.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/loaded_library.h"
#include "support/save_rounds.h"
#include "support/saved_file_checks.h"
#include "wine/library_under_test.h"
#include "wine/started_process.h"

namespace {

using namespace ruvoreviv;
using wine_test::ScratchDirectory;

constexpr char kTable[] = "RUvoreViv.sav";

// A file's bytes read with every share mode, as a reader that keeps no
// writer out; empty when it cannot be opened.
std::string readShared(const std::string& path) {
  std::string bytes;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char chunk[65536];
  DWORD count = 0;
  while (ReadFile(file, chunk, sizeof chunk, &count, nullptr) && count > 0) {
    bytes.append(chunk, count);
  }
  CloseHandle(file);
  return bytes;
}

// One save_worker_win process and the lines it has written so far.
struct Worker {
  PROCESS_INFORMATION process{};
  HANDLE output = nullptr;
  std::string pending;
  std::vector<std::string> lines;
  DWORD exitCode = STILL_ACTIVE;

  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    if (process.hProcess != nullptr) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    if (output != nullptr) CloseHandle(output);
  }

  bool start(const std::vector<std::string>& arguments) {
    std::string commandLine =
        "\"" + wine_test::programDirectory() + "\\save_worker_win.exe\"";
    for (const std::string& argument : arguments) {
      commandLine += " \"" + argument + "\"";
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&output, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    bool started =
        wine_test::startProcess("save_worker_win", nullptr, commandLine, TRUE,
                                nullptr, startup, process);
    CloseHandle(writeEnd);
    return started;
  }

  // Reads what is there; with untilReady, waits for "ready" or the end.
  void collect(bool untilReady = false) {
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr)) {
        return;  // the worker has gone and everything is read
      }
      if (available == 0) {
        if (!untilReady) return;
        Sleep(1);
        continue;
      }
      char chunk[4096];
      DWORD count = 0;
      if (!ReadFile(output, chunk,
                    sizeof chunk < available ? sizeof chunk : available, &count,
                    nullptr)) {
        return;
      }
      pending.append(chunk, count);
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
        if (untilReady && lines.back() == "ready") untilReady = false;
      }
    }
  }

  bool running() {
    return process.hProcess != nullptr &&
           WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
  }

  // Waits for the end (after terminating it, if asked) and reads the rest.
  void finish(bool terminate = false) {
    if (terminate) TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    process = {};
    collect();
  }
};

// What the directory holds besides the library and its two files.
std::vector<std::string> strangers(const ScratchDirectory& directory,
                                   const std::string& game) {
  std::set<std::string> own{wine_test::kLibraryName, kTable, game};
  std::vector<std::string> found;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(directory.file("*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    std::string name = entry.cFileName;
    if (name != "." && name != ".." && own.count(name) == 0) {
      found.push_back(name);
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return found;
}

TEST(ConcurrentSaves, TwoWritersAndAReaderSeeOnlyWholeFiles) {
  ScratchDirectory directory("two-writers");
  ASSERT_FALSE(directory.path().empty());
  std::string library = wine_test::copyLibraryInto(directory.path());
  ASSERT_FALSE(library.empty());
  const std::string game = directory.file("RUvoreViv_shared.sav");
  const unsigned long saves = 300;
  {
    Worker seed;
    ASSERT_TRUE(seed.start(saveWorkerArguments(library, 0, 0, 2, "shared")));
    seed.finish();
    ASSERT_EQ(outcomeOf(seed.lines).saved, 2u);
  }

  // The library itself reads too, with its own share mode: it waits out the
  // moment a writer still holds the file it has just moved into place, and
  // never starts from a fresh table. It stays loaded until the checks are
  // done: its unload writes the table once more.
  ruvoreviv::LoadedLibrary reading(library);
  ASSERT_TRUE(reading.loaded()) << reading.error();
  unsigned libraryReads = 0, freshTables = 0;

  Worker first, second;
  ASSERT_TRUE(first.start(saveWorkerArguments(library, 1, 2, saves, "shared")));
  ASSERT_TRUE(
      second.start(saveWorkerArguments(library, 2, 2, saves, "shared")));
  ConcurrentReadCheck reader;
  for (unsigned poll = 0; first.running() || second.running(); ++poll) {
    reader.table(readShared(directory.file(kTable)));
    reader.game(readShared(game));
    if (poll % 4 == 0) {
      reading.init(100, 10, "Fresh");
      ++libraryReads;
      if (strcmp(reading.nameGet(0, 0), "Fresh") == 0) ++freshTables;
    }
    first.collect();
    second.collect();
    Sleep(1);
  }
  first.finish();
  second.finish();

  EXPECT_EQ(first.exitCode, 0u);
  EXPECT_EQ(second.exitCode, 0u);
  WriterOutcome one = outcomeOf(first.lines), two = outcomeOf(second.lines);
  EXPECT_EQ(one.saved + one.refused, saves);
  EXPECT_EQ(two.saved + two.refused, saves);
  EXPECT_EQ(reader.torn, 0u) << "of " << reader.reads << " reads";
  EXPECT_EQ(reader.foreign, 0u);
  EXPECT_EQ(reader.backwards, 0u);
  EXPECT_EQ(freshTables, 0u) << "of " << libraryReads << " library reads";
  std::string why;
  EXPECT_TRUE(endsAsALastSave(readShared(directory.file(kTable)),
                              readShared(game), one, two, &why))
      << why;
  printf(
      "[ two writers ] %u + %u saves returned true, %u + %u false; "
      "%u reads, %u torn, %u unreadable; %u library reads, %u fresh\n",
      one.saved, two.saved, one.refused, two.refused, reader.reads, reader.torn,
      reader.unreadable, libraryReads, freshTables);
}

TEST(TerminatedSaves, EveryFileIsTheLastAcknowledgedOrTheOneInFlight) {
  ScratchDirectory directory("terminated");
  ASSERT_FALSE(directory.path().empty());
  std::string library = wine_test::copyLibraryInto(directory.path());
  ASSERT_FALSE(library.empty());
  const std::string gameName = "RUvoreViv_kill.sav";
  std::mt19937 random(GetTickCount());
  std::uniform_int_distribution<int> delayMilliseconds(0, 40);
  auto started = std::chrono::steady_clock::now();

  KilledWriterCheck files;
  unsigned long round = 0, leftBehind = 0;
  for (; round < 100; ++round) {
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(25))
      break;
    Worker worker;
    ASSERT_TRUE(
        worker.start(saveWorkerArguments(library, 1, files.next, 0, "kill")));
    worker.collect(true);
    Sleep(delayMilliseconds(random));
    worker.finish(true);
    std::string lines;
    for (const std::string& line : worker.lines) lines += line + "; ";
    ASSERT_EQ(worker.exitCode, 9u) << "the worker ended by itself: " << lines;
    std::string wrong =
        files.round(worker.lines, readShared(directory.file(kTable)),
                    readShared(directory.file(gameName)));
    ASSERT_EQ(wrong, "") << "round " << round << ": " << lines;
    if (!strangers(directory, gameName).empty()) ++leftBehind;
  }

  Worker last;
  ASSERT_TRUE(
      last.start(saveWorkerArguments(library, 1, files.next, 2, "kill")));
  last.finish();
  EXPECT_EQ(outcomeOf(last.lines).saved, 2u);
  EXPECT_EQ(strangers(directory, gameName), std::vector<std::string>{});
  EXPECT_GE(round, 5u) << "too few rounds to mean anything";
  printf(
      "[ terminated ] %lu processes terminated, %lu saves acknowledged, "
      "%lu left a temporary file\n",
      round, files.acknowledged, leftBehind);
}

}  // namespace
