// The leaderboards at a popular game's scale: a store filled by the
// generator (board_generator.h) through its own insert path to each size
// of --rows in turn, and at each size, on SQLite and, where a server is
// named, on PostgreSQL: the latency of a first page of each period, of a
// deep page (after= a line far down the board), of a player's place
// (rank and 5 lines around) for random players, and of a post of one
// entry (its durable commit); the health probe's while 8 threads read
// deep pages; and the database's size per entry. It prints p50 and p99 of
// each and asserts nothing.
//
// RUVOREVIV_TEST_POSTGRESQL names a PostgreSQL server (a libpq URI;
// tests/native/portal/postgresql_cluster.sh run starts a throw-away one
// for the command it runs).
//
//   ruvoreviv_portal_scale_bench [--rows=10000,1000000,10000000]
//       [--machines=100000] [--levels=10] [--days=7] [--samples=200]
//       [--stores=sqlite,postgresql] [--folder=DIR]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "board_generator.h"
#include "portal/receiver/clock.h"
#include "portal/store/postgresql_store.h"
#include "portal/store/sqlite_store.h"
#include "portal_bench_support.h"

namespace {

using namespace ruvoreviv::portal;
using bench::BoardGenerator;
using bench::percentile;
using bench::Population;
using Clock = std::chrono::steady_clock;

// The defaults of a run without options: each option replaces one value on its own, and the two
// stores are both on until --stores names them. An empty folder means that main makes a temporary
// one and removes it afterwards.
struct Options {
  std::vector<uint64_t> rows = {10000, 1000000, 10000000};
  uint32_t machines = 100000;
  uint32_t levels = 10;
  uint32_t days = 7;
  int samples = 200;
  bool sqlite = true;
  bool postgresql = true;
  std::string folder;
};

// Each round starts at a number or at the comma before it, so "10,20" gives 10, then jumps to
// ",20", steps over the comma and gives 20; with no further comma strchr returns null and the loop
// ends. An empty text gives no sizes, and runSizes then measures nothing.
std::vector<uint64_t> readRows(const char* text) {
  std::vector<uint64_t> values;
  for (const char* at = text; at && *at; at = strchr(at, ',')) {
    if (*at == ',') ++at;
    values.push_back(strtoull(at, nullptr, 10));
  }
  return values;
}

// Numbers are forced into range, since atoi gives 0 for text that is no number: --levels=0 becomes
// 1 and --levels=50 becomes 10. At least one level matters to measure, which takes random numbers
// modulo the levels. An argument that matches no name is ignored.
Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    auto value = [arg](const char* name) {
      return bench::optionValue(arg, name);
    };
    if (const char* v = value("--rows=")) {
      options.rows = readRows(v);
    } else if (const char* v = value("--machines=")) {
      options.machines = static_cast<uint32_t>(std::max(1, atoi(v)));
    } else if (const char* v = value("--levels=")) {
      options.levels = static_cast<uint32_t>(std::clamp(atoi(v), 1, 10));
    } else if (const char* v = value("--days=")) {
      options.days = static_cast<uint32_t>(std::max(1, atoi(v)));
    } else if (const char* v = value("--samples=")) {
      options.samples = std::max(10, atoi(v));
    } else if (const char* v = value("--stores=")) {
      // Both flags are set anew from the list, so naming one store turns the other off. The
      // substring search can tell them apart because "postgresql" does not contain "sqlite".
      options.sqlite = strstr(v, "sqlite") != nullptr;
      options.postgresql = strstr(v, "postgresql") != nullptr;
    } else if (const char* v = value("--folder=")) {
      options.folder = v;
    }
  }
  return options;
}

// A failure only ever sets the flag and does not clear it, so one flag can gather the outcome of
// many calls. The time of a failed call is still returned and counts among the samples.
double millisecondsOf(const std::function<bool()>& work, bool* failed) {
  auto start = Clock::now();
  if (!work()) *failed = true;
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

void print(const char* what, const std::vector<double>& ms) {
  printf("    %-34s p50 %8.3f ms  p99 %8.3f ms\n", what, percentile(ms, 0.5),
         percentile(ms, 0.99));
}

// The references belong to runSizes and its caller, so a Run must not outlive them. The time is
// fixed once for all sizes and is the one the generator was given, so that a period's bounds do
// not move while the figures are taken.
struct Run {
  Store& store;
  BoardGenerator& generator;
  const Options& options;
  int64_t nowMs;
  std::function<double()> bytes;  // the database's size now
};

// What a store's server does by itself after a bulk of writes, done at
// once: PostgreSQL's automatic analysis, and its vacuum of the players'
// bests (soon after they change, by the table's settings), which the
// benchmark's minutes of filling would wait for.
using AfterFill = std::function<void()>;

// Every figure at the store's present size.
bool measure(Run& run, uint64_t rows) {
  const Population& population = run.generator.population();
  // Seeded with the size, so the draws at a given size follow the same sequence on either store.
  std::mt19937_64 random(rows);
  auto level = [&] {
    return static_cast<uint32_t>(random() % population.levels);
  };
  bool failed = false;
  std::vector<RankedEntry> lines;
  auto page = [&](Period period, std::optional<BoardKey> after) {
    LeaderboardQuery query;
    query.game = population.game;
    query.level = level();
    query.period = period;
    query.nowMs = run.nowMs;
    query.limit = 100;
    query.after = after;
    query.afterRank = after ? 1 : 0;
    return run.store.leaderboard(query, &lines).ok();
  };
  // Deep keys: lines of random entries' own keys, far down the boards.
  std::vector<StoredEntry> sample;
  // At 10000 rows this asks for up to 200 entries from 5000 on. If none come back, the loops below
  // that draw from the sample are skipped, because a modulo by its size would divide by zero.
  run.store.entriesAfter(static_cast<int64_t>(rows / 2), 200, &sample);
  auto deepKey = [&] {
    const StoredEntry& at = sample[random() % sample.size()];
    // A quarter of the points moves the key down the board: an entry of 8000 points gives a key at
    // 2000. The key need not be that of a stored line, and page draws its level independently of
    // the entry's.
    return BoardKey{at.entry.points / 4, at.entry.receivedAtMs, at.id};
  };
  printf("  %llu entries\n", static_cast<unsigned long long>(rows));
  const std::pair<const char*, Period> periods[] = {
      {"first page, all time", Period::All},
      {"first page, week", Period::Week},
      {"first page, day", Period::Day}};
  for (const auto& [name, period] : periods) {
    std::vector<double> ms;
    for (int i = 0; i < run.options.samples; ++i) {
      ms.push_back(
          millisecondsOf([&] { return page(period, std::nullopt); }, &failed));
    }
    print(name, ms);
  }
  std::vector<double> deep;
  for (int i = 0; i < run.options.samples && !sample.empty(); ++i) {
    deep.push_back(
        millisecondsOf([&] { return page(Period::All, deepKey()); }, &failed));
  }
  print("deep page (after= far down)", deep);
  std::vector<double> places;
  uint32_t deepest = 0;
  // Players with entries, anywhere on their boards.
  for (int i = 0; i < run.options.samples && !sample.empty(); ++i) {
    const NewEntry& of = sample[random() % sample.size()].entry;
    PlaceQuery query{
        population.game, of.level, Period::All, run.nowMs, of.machineId,
        of.name,         5};
    Place place;
    places.push_back(millisecondsOf(
        [&] { return run.store.place(query, &place).ok(); }, &failed));
    // The largest rank met shows how far down the boards the sampled players really were.
    deepest = std::max(deepest, place.player.rank);
  }
  print("a player's place (rank, 5 around)", places);
  printf("      (ranks found down to %u)\n", deepest);
  std::vector<double> posts;
  std::vector<InsertOutcome> outcomes;
  // At most 100 posts however many samples are asked for: 200 samples give 100 posts, 10 give 10.
  // They come from the generator that also fills the store, but carry the run's fixed time.
  for (int i = 0; i < std::min(run.options.samples, 100); ++i) {
    NewEntry entry = run.generator.next();
    entry.receivedAtMs = run.nowMs;
    posts.push_back(millisecondsOf(
        [&] { return run.store.insertEntries({entry}, &outcomes).ok(); },
        &failed));
  }
  print("a post of one entry (committed)", posts);
  // The health check beside 8 readers of deep pages.
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 8 && !sample.empty(); ++t) {
    // A reader has its own lines and random engine, since those that page uses are shared and
    // unsynchronised. The sample is shared too, but nobody changes it while the readers run. Only
    // the probe's outcome reaches the failed flag, which is a plain bool and not for several
    // threads.
    readers.emplace_back([&, t] {
      std::vector<RankedEntry> own;
      std::mt19937_64 mine(t);
      while (!stop) {
        LeaderboardQuery query;
        query.game = population.game;
        query.level = static_cast<uint32_t>(mine() % population.levels);
        query.limit = 100;
        const StoredEntry& at = sample[mine() % sample.size()];
        query.after =
            BoardKey{at.entry.points / 4, at.entry.receivedAtMs, at.id};
        query.afterRank = 1;
        run.store.leaderboard(query, &own);
      }
    });
  }
  std::vector<double> health;
  for (int i = 0; i < run.options.samples; ++i) {
    health.push_back(
        millisecondsOf([&] { return run.store.probe().ok(); }, &failed));
    // The pause spreads the probes over the readers' work: 200 samples take at least 400 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The readers use this function's locals by reference, so they must end before it returns;
  // destroying a thread that was not joined would also end the program.
  stop = true;
  for (std::thread& reader : readers) reader.join();
  print("health probe, 8 readers beside", health);
  uint64_t stored = rows + outcomes.size();
  printf("    %-34s %8.1f bytes\n", "database size per entry",
         run.bytes() / static_cast<double>(stored));
  if (failed) printf("    (some operations failed)\n");
  return !failed;
}

// The store only grows: with sizes 10000 and 1000000 the second round adds 990000 entries. A size
// below what is already filled adds nothing and is measured at the larger size. A failed fill ends
// the run, while a failed measurement lets the later sizes go on and makes the result false.
bool runSizes(const char* name, Store& store, const Options& options,
              std::function<double()> bytes, const AfterFill& afterFill) {
  int64_t now = systemNowMs();
  BoardGenerator generator(
      {"bench_game", options.machines, options.levels, options.days, now}, 42);
  Run run{store, generator, options, now, std::move(bytes)};
  printf("%s: %u machines, %u levels, %u days\n", name, options.machines,
         options.levels, options.days);
  uint64_t filled = 0;
  bool ok = true;
  for (uint64_t rows : options.rows) {
    auto start = Clock::now();
    std::string error;
    if (rows > filled && !generator.fill(store, rows - filled, &error)) {
      fprintf(stderr, "filling the store failed: %s\n", error.c_str());
      return false;
    }
    double seconds =
        std::chrono::duration<double>(Clock::now() - start).count();
    if (rows > filled) {
      printf("  (filled %llu entries in %.1f s)\n",
             static_cast<unsigned long long>(rows - filled), seconds);
    }
    filled = std::max(filled, rows);
    afterFill();
    // measure stands before the && so that it runs even after an earlier size failed.
    ok = measure(run, filled) && ok;
    fflush(stdout);
  }
  return ok;
}

double fileBytes(const std::string& path) {
  double total = 0;
  // In write-ahead mode SQLite keeps recent commits in the -wal file until a checkpoint, so the
  // main file alone could be too small a figure. A file that does not exist adds nothing.
  for (const char* suffix : {"", "-wal"}) {
    struct stat info;
    if (stat((path + suffix).c_str(), &info) == 0) total += info.st_size;
  }
  return total;
}

// The total size of a table includes its indexes. The unqualified names are found through the
// search path in the URI. Without a connection PQexec returns null, which libpq's status and clear
// functions accept, and the result is 0.
double postgresqlBytes(const std::string& uri) {
  PGconn* connection = PQconnectdb(uri.c_str());
  PGresult* result =
      PQexec(connection,
             "SELECT pg_total_relation_size('entries') +"
             " pg_total_relation_size('board_bests')");
  double bytes = PQresultStatus(result) == PGRES_TUPLES_OK
                     ? atof(PQgetvalue(result, 0, 0))
                     : 0;
  PQclear(result);
  PQfinish(connection);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = readOptions(argc, argv);
  bool ok = true;
  if (options.sqlite) {
    std::string folder = options.folder;
    if (folder.empty()) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "ruvoreviv-scale-XXXXXX")
              .string();
      // mkdtemp writes the chosen name over the X's, hence the writable buffer.
      folder = mkdtemp(pattern.data());
    }
    std::string file = folder + "/scale.db";
    // A folder named by the user may still hold the database of an earlier run, whereas runSizes
    // counts its entries from zero.
    std::filesystem::remove(file);
    std::string error;
    std::unique_ptr<Store> store = openSqliteStore(file, &error);
    StoreStatus migrated;
    if (store) migrated = store->migrate();
    if (!store || !migrated.ok()) {
      fprintf(stderr, "cannot open the SQLite store: %s\n",
              store ? migrated.message.c_str() : error.c_str());
      return 1;
    }
    ok = runSizes(
        "SQLite", *store, options, [file] { return fileBytes(file); }, [] {});
    // The store is closed before its files are deleted. Removing a file that is not there is no
    // error, so the two side files may be missing.
    store.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(file + suffix);
    }
    if (options.folder.empty()) std::filesystem::remove(folder);
  }
  const char* server = getenv("RUVOREVIV_TEST_POSTGRESQL");
  if (options.postgresql && server) {
    // The process id keeps runs on the same server apart: process 4242 works in scale_4242. The
    // %3D is an encoded equals sign, so each session opened with this URI starts with that schema
    // as its search path.
    std::string schema = "scale_" + std::to_string(getpid());
    std::string uri = std::string(server) + (strchr(server, '?') ? "&" : "?") +
                      "options=-csearch_path%3D" + schema;
    if (!bench::executeOn(server, "CREATE SCHEMA " + schema)) return 1;
    std::string error;
    std::unique_ptr<Store> store = openPostgresqlStore(uri, &error);
    StoreStatus migrated;
    if (store) migrated = store->migrate();
    if (!store || !migrated.ok()) {
      fprintf(stderr, "cannot open the PostgreSQL store: %s\n",
              store ? migrated.message.c_str() : error.c_str());
      return 1;
    }
    // runSizes comes first in the condition so that PostgreSQL is measured even when SQLite
    // failed.
    ok = runSizes(
             "PostgreSQL", *store, options,
             [uri] { return postgresqlBytes(uri); },
             [uri] {
               // Two calls, because statements sent in one PQexec string share a transaction and
               // VACUUM refuses to run inside one.
               bench::executeOn(uri, "ANALYZE entries");
               bench::executeOn(uri, "VACUUM ANALYZE board_bests");
             }) &&
         ok;
    // Closing the store first ends its sessions, whose locks could otherwise hold up the drop.
    // CASCADE takes the tables along with the schema.
    store.reset();
    bench::executeOn(server, "DROP SCHEMA " + schema + " CASCADE");
  } else if (options.postgresql) {
    // A missing server is only reported and does not change the exit code.
    printf(
        "PostgreSQL not measured (RUVOREVIV_TEST_POSTGRESQL names no "
        "server)\n");
  }
  return ok ? 0 : 1;
}
