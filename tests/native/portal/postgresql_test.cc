// The receiver on PostgreSQL, as a portal that outgrew SQLite runs it: two
// receivers on one database posted the same tables at once, a database
// server that dies and comes back, one that answers slowly or not at all,
// a receiver killed under load, and a portal's data moved from SQLite.
// Skipped where no PostgreSQL server was started for the tests.
#include <dirent.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "portal/store/open_store.h"
#include "portal/store/postgresql_store.h"
#include "portal/store/schema.h"
#include "portal_test_support.h"
#include "postgresql_test_support.h"

namespace ruvoreviv::portal::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPostPath[] = "/vovora/score_post.php";
constexpr char kForm[] = "application/x-www-form-urlencoded";

#define REQUIRE_POSTGRESQL()                                         \
  if (testPostgresqlUri().empty()) {                                 \
    GTEST_SKIP() << "RUVOREVIV_TEST_POSTGRESQL names no PostgreSQL " \
                    "server (ctest starts one)";                     \
  }

std::string schemaUri(const std::string& options = "") {
  std::string why;
  std::string uri = freshSchemaUri(testPostgresqlUri(), &why, options);
  EXPECT_FALSE(uri.empty()) << why;
  return uri;
}

nlohmann::json configOn(const std::string& database) {
  nlohmann::json config = baseConfig();
  config["database"] = database;
  return config;
}

std::unique_ptr<Store> openOrFail(const std::string& location) {
  std::string error;
  std::unique_ptr<Store> store = openStore(location, &error);
  EXPECT_TRUE(store) << error;
  return store;
}

std::vector<StoredEntry> allEntries(Store& store) {
  std::vector<StoredEntry> all;
  std::vector<StoredEntry> page;
  for (int64_t after = 0;;) {
    StoreStatus status = store.entriesAfter(after, 1000, &page);
    EXPECT_TRUE(status.ok()) << status.message;
    if (!status.ok() || page.empty()) return all;
    after = page.back().id;
    all.insert(all.end(), page.begin(), page.end());
  }
}

// "N new" from an answer page's summary.
int newCount(const std::string& page) {
  const std::string mark = "<p id=\"summary\">";
  size_t at = page.find(mark);
  return at == std::string::npos ? -1 : atoi(page.c_str() + at + mark.size());
}

// The machine identifier of post number n.
std::string machine(int n) {
  char id[33];
  snprintf(id, sizeof id, "%032X", n);
  return id;
}

// One post of a load: whether it was answered, how, and the machine it
// posted for (one entry each).
struct Posted {
  std::string machineId;
  bool answered = false;
  int status = 0;
  bool retryAfter = false;
};

// Client threads posting distinct one-entry tables until told to stop or
// until a post goes unanswered (when stopOnSilence: the receiver died).
class Load {
 public:
  Load(int port, int threads, bool stopOnSilence) {
    for (int t = 0; t < threads; ++t) {
      threads_.emplace_back([this, port, t, stopOnSilence] {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(5);
        // Far above any bound of the receiver's: a post that waits this
        // long is a hang.
        client.set_read_timeout(30);
        for (int n = t; !stop_; n += 1000) {
          Posted posted;
          posted.machineId = machine(n);
          auto result = client.Post(
              std::string(kPostPath) + "?" + postQuery("puzzle_demo"),
              signedBody(scoreDocument({Score{}}, posted.machineId)), kForm);
          posted.answered = static_cast<bool>(result);
          if (result) {
            posted.status = result->status;
            posted.retryAfter = result->has_header("Retry-After");
          }
          record(posted);
          if (!posted.answered && stopOnSilence) return;
        }
      });
    }
  }
  ~Load() { finish(); }

  void finish() {
    stop_ = true;
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  int count(int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Posted& posted : posts_) n += posted.status == status;
    return n;
  }

  // Waits until there are at least n answers of status, up to a bound.
  bool awaitCount(int status, int n) {
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (count(status) < n) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::vector<Posted> posts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return posts_;
  }

 private:
  void record(const Posted& posted) {
    std::lock_guard<std::mutex> lock(mutex_);
    posts_.push_back(posted);
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Posted> posts_;
  std::vector<std::thread> threads_;
};

// The program's output and exit status for those arguments.
std::string runProgram(const std::string& arguments, int* status) {
  std::string line =
      std::string("'") + RUVOREVIV_PORTAL_PROGRAM + "' " + arguments + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  int result = pclose(pipe);
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

// Every acknowledged post's entry is stored, and no entry twice.
void expectAcknowledgedStoredOnce(const std::vector<Posted>& posts,
                                  Store& store) {
  std::map<std::string, int> stored;
  for (const StoredEntry& entry : allEntries(store)) {
    ++stored[entry.entry.machineId];
  }
  int acknowledged = 0;
  for (const Posted& posted : posts) {
    if (posted.status != 200) continue;
    ++acknowledged;
    EXPECT_EQ(1, stored[posted.machineId]) << posted.machineId;
  }
  for (const auto& [machineId, times] : stored) {
    EXPECT_EQ(1, times) << machineId;
  }
  EXPECT_GT(acknowledged, 0);
  std::string report;
  StoreStatus checked = store.checkIntegrity(&report);
  EXPECT_TRUE(checked.ok()) << checked.message;
}

// Receivers on different ports, each posted the same growing tables at
// the same moments: every entry is stored once, the answers together call
// each entry new exactly once, and both show the same leaderboards.
TEST(PostgresqlReceivers, TwoReceiversOnOneDatabaseKeepEachEntryOnce) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  nlohmann::json config = configOn(schemaUri());
  config["threads"] = 8;
  PortalProcess first(folder, config, "first");
  PortalProcess second(folder, config, "second");

  constexpr int kMachines = 4;
  constexpr int kPostsPerTable = 12;
  // Table k of machine m: its entries 0..k, on two levels.
  auto table = [](int m, int k) {
    std::vector<Score> scores;
    for (int i = 0; i <= k; ++i) {
      scores.push_back(Score{"M" + std::to_string(m), 100 * i + m,
                             static_cast<uint32_t>(i % 2)});
    }
    return signedBody(scoreDocument(scores, machine(m)));
  };
  std::atomic<int> reportedNew{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> posters;
  for (int m = 0; m < kMachines; ++m) {
    for (PortalProcess* portal : {&first, &second}) {
      // Two posters of each table, one at each receiver; each posts every
      // table twice, the second time at the other's first.
      for (int copy = 0; copy < 2; ++copy) {
        posters.emplace_back([&, m, portal] {
          httplib::Client client("127.0.0.1", portal->port());
          for (int k = 0; k < kPostsPerTable; ++k) {
            auto result = client.Post(
                std::string(kPostPath) + "?" + postQuery("puzzle_demo"),
                table(m, k), kForm);
            if (!result || result->status != 200) {
              ++refused;
              continue;
            }
            reportedNew += newCount(result->body);
          }
        });
      }
    }
  }
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(0, refused.load());

  std::unique_ptr<Store> store = openOrFail(config["database"]);
  ASSERT_TRUE(store);
  std::vector<StoredEntry> all = allEntries(*store);
  std::set<std::pair<std::string, int64_t>> distinct;
  for (const StoredEntry& entry : all) {
    distinct.insert({entry.entry.machineId, entry.entry.points});
  }
  EXPECT_EQ(static_cast<size_t>(kMachines * kPostsPerTable), all.size());
  EXPECT_EQ(all.size(), distinct.size());
  EXPECT_EQ(static_cast<int>(all.size()), reportedNew.load());

  for (int level : {0, 1}) {
    std::string path = "/api/v1/games/puzzle_demo/levels/" +
                       std::to_string(level) + "/scores?limit=100";
    httplib::Client a("127.0.0.1", first.port());
    httplib::Client b("127.0.0.1", second.port());
    auto fromFirst = a.Get(path);
    auto fromSecond = b.Get(path);
    ASSERT_TRUE(fromFirst && fromSecond);
    nlohmann::json board = nlohmann::json::parse(fromFirst->body);
    EXPECT_EQ(board, nlohmann::json::parse(fromSecond->body));
    // Each machine's best of the level: its last table's entry there.
    ASSERT_EQ(static_cast<size_t>(kMachines), board["scores"].size());
    int best = (kPostsPerTable - 1) - ((kPostsPerTable - 1 - level) % 2);
    EXPECT_EQ(100 * best + kMachines - 1, board["scores"][0]["points"]);
  }
}

// The server stopped at once during a load and started again: while it
// is away every post is refused with 503 and Retry-After, none waits, none
// is acknowledged without being stored, and the receiver reconnects by
// itself.
TEST(PostgresqlOutage, ADatabaseThatGoesAwayIsRefusedAndReconnected) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  OwnPostgresql server(folder);
  ASSERT_TRUE(server.ready());
  PortalProcess portal(folder, configOn(server.uri()));
  Load load(portal.port(), 4, false);

  ASSERT_TRUE(load.awaitCount(200, 40));
  ASSERT_TRUE(server.stop());
  ASSERT_TRUE(load.awaitCount(503, 20));
  int acknowledgedBefore = load.count(200);
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(load.awaitCount(200, acknowledgedBefore + 40));
  load.finish();

  std::vector<Posted> posts = load.posts();
  for (const Posted& posted : posts) {
    ASSERT_TRUE(posted.answered) << "a post got no answer";
    EXPECT_TRUE(posted.status == 200 || posted.status == 503) << posted.status;
    if (posted.status == 503) {
      EXPECT_TRUE(posted.retryAfter);
    }
  }
  std::unique_ptr<Store> store = openOrFail(server.uri());
  ASSERT_TRUE(store);
  expectAcknowledgedStoredOnce(posts, *store);
}

// Connections a receiver keeps open are closed by a restart of the server;
// the first post after it finds them closed before it uses one.
TEST(PostgresqlOutage, TheFirstPostAfterARestartIsStored) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  OwnPostgresql server(folder);
  ASSERT_TRUE(server.ready());
  PortalProcess portal(folder, configOn(server.uri()));
  httplib::Client client("127.0.0.1", portal.port());
  std::string target = std::string(kPostPath) + "?" + postQuery("puzzle_demo");
  for (const char* name : {"Before", "After"}) {
    auto result =
        client.Post(target, signedBody(scoreDocument({Score{name, 1}})), kForm);
    ASSERT_TRUE(result);
    EXPECT_EQ(200, result->status) << name << "\n" << portal.log();
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.start());
  }
}

// A statement that waits for a lock longer than the session's statement
// timeout: the post is refused with 503, the server goes on answering
// meanwhile, and once the lock is gone the same post is stored.
TEST(PostgresqlOutage, ASlowDatabaseHitsTheStatementTimeout) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  std::string uri = schemaUri("-cstatement_timeout%3D300");
  PortalProcess portal(folder, configOn(uri));
  httplib::Client client("127.0.0.1", portal.port());
  std::string target = std::string(kPostPath) + "?" + postQuery("puzzle_demo");
  std::string body = signedBody(scoreDocument({Score{"Slow", 10}}));

  PGconn* locker = PQconnectdb(uri.c_str());
  ASSERT_EQ(CONNECTION_OK, PQstatus(locker)) << PQerrorMessage(locker);
  PQclear(PQexec(locker, "SET statement_timeout = 0"));
  PGresult* locked =
      PQexec(locker, "BEGIN; LOCK TABLE entries IN ACCESS EXCLUSIVE MODE");
  ASSERT_EQ(PGRES_COMMAND_OK, PQresultStatus(locked));
  PQclear(locked);

  auto refused = client.Post(target, body, kForm);
  ASSERT_TRUE(refused);
  EXPECT_EQ(503, refused->status);
  EXPECT_TRUE(refused->has_header("Retry-After"));
  auto board = client.Get("/api/v1/games/puzzle_demo/levels/0/scores");
  ASSERT_TRUE(board);
  EXPECT_EQ(503, board->status);
  auto health = client.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(200, health->status);

  PQclear(PQexec(locker, "COMMIT"));
  PQfinish(locker);
  auto stored = client.Post(target, body, kForm);
  ASSERT_TRUE(stored);
  EXPECT_EQ(200, stored->status);
  EXPECT_EQ(1, newCount(stored->body));
}

// The server's processes: the postmaster, as its pid file names it, and
// its children.
std::vector<pid_t> serverProcesses(const std::string& dataFolder) {
  std::ifstream pidFile(dataFolder + "/postmaster.pid");
  pid_t postmaster = 0;
  pidFile >> postmaster;
  std::vector<pid_t> processes;
  if (postmaster <= 0) return processes;
  processes.push_back(postmaster);
  DIR* proc = opendir("/proc");
  while (dirent* item = proc ? readdir(proc) : nullptr) {
    pid_t pid = atoi(item->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(item->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    pid_t parent = 0;
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
        parent == postmaster) {
      processes.push_back(pid);
    }
  }
  if (proc) closedir(proc);
  return processes;
}

// A server that stops answering altogether (its processes stopped) cannot
// time its statements out: the receiver's own bound answers 503, and once
// the server goes on, the receiver does too.
TEST(PostgresqlOutage, AServerThatStopsAnsweringIsRefusedNotWaitedFor) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  OwnPostgresql server(folder);
  ASSERT_TRUE(server.ready());
  PortalProcess portal(
      folder, configOn(server.uri() + "&options=-cstatement_timeout%3D500"));
  httplib::Client client("127.0.0.1", portal.port());
  client.set_read_timeout(30);
  std::string target = std::string(kPostPath) + "?" + postQuery("puzzle_demo");
  auto before = client.Post(
      target, signedBody(scoreDocument({Score{"Before", 1}})), kForm);
  ASSERT_TRUE(before);
  ASSERT_EQ(200, before->status);

  std::vector<pid_t> processes = serverProcesses(server.dataFolder());
  ASSERT_GT(processes.size(), 1u);
  struct Resume {
    std::vector<pid_t>& processes;
    ~Resume() {
      for (pid_t pid : processes) kill(pid, SIGCONT);
    }
  } resume{processes};
  for (pid_t pid : processes) kill(pid, SIGSTOP);
  std::string frozenBody = signedBody(scoreDocument({Score{"Frozen", 2}}));
  auto frozen = client.Post(target, frozenBody, kForm);
  ASSERT_TRUE(frozen) << "the post waited for the stopped server";
  EXPECT_EQ(503, frozen->status);
  EXPECT_TRUE(frozen->has_header("Retry-After"));
  for (pid_t pid : processes) kill(pid, SIGCONT);

  auto after = client.Post(target, frozenBody, kForm);
  ASSERT_TRUE(after);
  EXPECT_EQ(200, after->status);
  std::unique_ptr<Store> store = openOrFail(server.uri());
  ASSERT_TRUE(store);
  EXPECT_EQ(2u, allEntries(*store).size());
}

// SIGKILL of a receiver under a load of distinct posts: every post it
// acknowledged is stored, none twice, and it starts again on the same
// database.
TEST(PostgresqlKill, AReceiverKilledUnderLoadLosesNothingAcknowledged) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  nlohmann::json config = configOn(schemaUri());
  PortalProcess portal(folder, config);
  std::vector<Posted> posts;
  {
    Load load(portal.port(), 4, true);
    ASSERT_TRUE(load.awaitCount(200, 60));
    int status = portal.stop(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
    load.finish();
    posts = load.posts();
  }
  portal.start();
  httplib::Client client("127.0.0.1", portal.port());
  auto again =
      client.Post(std::string(kPostPath) + "?" + postQuery("puzzle_demo"),
                  signedBody(scoreDocument({Score{}}, machine(999999))), kForm);
  ASSERT_TRUE(again);
  EXPECT_EQ(200, again->status);
  std::unique_ptr<Store> store = openOrFail(config["database"]);
  ASSERT_TRUE(store);
  expectAcknowledgedStoredOnce(posts, *store);
  int status = 0;
  std::string output =
      runProgram("check --config '" + portal.configPath() + "'", &status);
  EXPECT_EQ(0, status) << output;
}

// Receivers that start at the same moment on a new database migrate one
// after the other: each finds the schema made once.
TEST(PostgresqlStore, ReceiversStartingTogetherMigrateOnce) {
  REQUIRE_POSTGRESQL();
  std::string uri = schemaUri();
  constexpr int kReceivers = 6;
  std::vector<std::unique_ptr<Store>> stores(kReceivers);
  for (auto& store : stores) {
    std::string why;
    store = openPostgresqlStore(uri, &why);
    ASSERT_TRUE(store) << why;
  }
  std::vector<StoreStatus> migrated(kReceivers);
  std::vector<std::thread> starts;
  for (int r = 0; r < kReceivers; ++r) {
    starts.emplace_back([&, r] { migrated[r] = stores[r]->migrate(); });
  }
  for (std::thread& start : starts) start.join();
  for (const StoreStatus& status : migrated) {
    EXPECT_TRUE(status.ok()) << status.message;
  }
  int version = 0;
  ASSERT_TRUE(stores[0]->schemaVersion(&version).ok());
  EXPECT_EQ(kSchemaVersion, version);
  std::string report;
  EXPECT_TRUE(stores[0]->checkIntegrity(&report).ok()) << report;
}

// An entry the server refuses in the middle of a post (a name that is not
// UTF-8) fails the whole post: nothing of it is stored, and the store goes
// on working on the same connections.
TEST(PostgresqlStore, AnEntryRefusedMidPostStoresNothingOfThePost) {
  REQUIRE_POSTGRESQL();
  std::string why;
  std::unique_ptr<Store> store = openPostgresqlStore(schemaUri(), &why);
  ASSERT_TRUE(store) << why;
  ASSERT_TRUE(store->migrate().ok());
  auto entry = [](const std::string& name) {
    NewEntry e;
    e.game = "puzzle_demo";
    e.machineId = kMachine;
    e.name = name;
    e.points = static_cast<int64_t>(name.size());
    return e;
  };
  std::vector<InsertOutcome> outcomes;
  for (int round = 0; round < 10; ++round) {
    StoreStatus status = store->insertEntries(
        {entry("Anna"), entry("Bad \xFF name"), entry("Ben")}, &outcomes);
    EXPECT_EQ(StoreCode::Failed, status.code);
    EXPECT_TRUE(outcomes.empty());
  }
  ASSERT_TRUE(
      store->insertEntries({entry("Anna"), entry("Ben")}, &outcomes).ok());
  EXPECT_EQ(
      (std::vector<InsertOutcome>{InsertOutcome::New, InsertOutcome::New}),
      outcomes);
  EXPECT_EQ(2u, allEntries(*store).size());
}

// Copies keep the order they are given in (so that ids follow the
// source's), so two of the same entries in opposite orders at once
// deadlock in the server: the one it breaks off is tried again, and both
// succeed with each entry once.
TEST(PostgresqlStore, CopiesThatDeadlockAreTriedAgain) {
  REQUIRE_POSTGRESQL();
  std::string why;
  std::unique_ptr<Store> store = openPostgresqlStore(schemaUri(), &why);
  ASSERT_TRUE(store) << why;
  ASSERT_TRUE(store->migrate().ok());
  constexpr int kEntries = 200;
  for (int round = 0; round < 2; ++round) {
    std::vector<StoredEntry> forward(kEntries);
    for (int i = 0; i < kEntries; ++i) {
      forward[i].entry.game = "puzzle_demo";
      forward[i].entry.machineId = machine(round * kEntries + i);
      forward[i].entry.name = "Anna";
    }
    std::vector<StoredEntry> backward(forward.rbegin(), forward.rend());
    int64_t added[2] = {0, 0};
    StoreStatus status[2];
    std::thread other(
        [&] { status[1] = store->copyEntries(backward, &added[1]); });
    status[0] = store->copyEntries(forward, &added[0]);
    other.join();
    EXPECT_TRUE(status[0].ok()) << status[0].message;
    EXPECT_TRUE(status[1].ok()) << status[1].message;
    EXPECT_EQ(kEntries, added[0] + added[1]);
  }
  EXPECT_EQ(static_cast<size_t>(2 * kEntries), allEntries(*store).size());
}

// What a store holds, as comparable text: every entry with its state (in
// the order of its identity), the leaderboards of every level, the held
// entries, hidden machines and redirect counts.
std::vector<std::string> contents(Store& store) {
  std::multiset<std::string> entries;
  for (const StoredEntry& stored : allEntries(store)) {
    const NewEntry& e = stored.entry;
    entries.insert(e.game + "|" + e.machineId + "|" + std::to_string(e.level) +
                   "|" + e.name + "|" + std::to_string(e.points) + "|" +
                   std::to_string(e.playTimeMs) + "|" + e.mark + "|" +
                   e.gameVersion + "|" + std::to_string(e.receivedAtMs) + "|" +
                   e.heldRule + "|" + std::to_string(stored.hidden) +
                   std::to_string(stored.entryHidden));
  }
  std::vector<std::string> lines(entries.begin(), entries.end());
  std::vector<uint32_t> levels;
  EXPECT_TRUE(store.levels("puzzle_demo", &levels).ok());
  for (uint32_t level : levels) {
    std::vector<RankedEntry> rows;
    EXPECT_TRUE(
        store.leaderboard({"puzzle_demo", level, 0, 100, 0}, &rows).ok());
    for (const RankedEntry& row : rows) {
      lines.push_back("level " + std::to_string(level) + " rank " +
                      std::to_string(row.rank) + " " + row.name + "=" +
                      std::to_string(row.points) + "@" +
                      std::to_string(row.receivedAtMs));
    }
  }
  std::vector<StoredEntry> held;
  EXPECT_TRUE(store.heldEntries(&held).ok());
  for (const StoredEntry& stored : held) {
    lines.push_back("held " + stored.entry.name + " " +
                    std::to_string(stored.entry.points));
  }
  std::vector<std::string> machines;
  EXPECT_TRUE(store.hiddenMachines(&machines).ok());
  for (const std::string& id : machines)
    lines.push_back("hidden machine " + id);
  std::vector<RedirectCount> counts;
  EXPECT_TRUE(store.redirectCounts(&counts).ok());
  for (const RedirectCount& count : counts) {
    lines.push_back("redirect " + count.game + "/" + count.mark + "/" +
                    count.event + " " + std::to_string(count.count));
  }
  return lines;
}

// The lines of one that the other lacks, for a failure's message.
std::string difference(const std::vector<std::string>& expected,
                       const std::vector<std::string>& actual) {
  std::multiset<std::string> a(expected.begin(), expected.end());
  std::multiset<std::string> b(actual.begin(), actual.end());
  std::string text;
  for (const std::string& line : a) {
    if (b.count(line) < a.count(line))
      text += "only in the source: " + line + "\n";
  }
  for (const std::string& line : b) {
    if (a.count(line) < b.count(line))
      text += "only in the target: " + line + "\n";
  }
  return text;
}

// A populated SQLite store moved to PostgreSQL holds the same entries,
// states, leaderboards and counts there; moving again, after the source
// grew, adds only what is new.
TEST(PortalMigrate, MovesASqliteStoreToPostgresqlOnceAndAgain) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  std::string source = "sqlite:" + folder.file("source.db");
  std::string target = schemaUri();
  std::unique_ptr<Store> from = openOrFail(source);
  ASSERT_TRUE(from && from->migrate().ok());
  const std::string cheater = "FFEEDDCCBBAA99887766554433221100";
  std::vector<NewEntry> entries;
  for (int i = 0; i < 1200; ++i) {
    NewEntry e;
    e.game = "puzzle_demo";
    e.machineId = i % 50 == 7 ? cheater : machine(i % 40);
    e.level = static_cast<uint32_t>(i % 3);
    e.name = i % 2 ? "Zo\xC3\xAB" : "Ben";
    e.points = (i * 7919) % 10000;
    e.playTimeMs = 60000 + i;
    e.mark = i % 5 ? "partner-42" : "";
    e.gameVersion = "1.0.3";
    e.receivedAtMs = 1700000000000 + i * 1000;
    if (i % 97 == 0) e.heldRule = "maxPointsPerSecond: too fast";
    entries.push_back(e);
  }
  std::vector<InsertOutcome> outcomes;
  ASSERT_TRUE(from->insertEntries(entries, &outcomes).ok());
  ASSERT_TRUE(from->setHidden(5, true).ok());
  int64_t affected = 0;
  ASSERT_TRUE(from->setPlayerHidden(cheater, true, &affected).ok());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(from->countRedirect("puzzle_demo", "partner-42", "look").ok());
  }
  ASSERT_TRUE(from->countRedirect("puzzle_demo", "", "look_empty").ok());

  int status = 0;
  std::string command = "migrate --from '" + source + "' --to '" + target + "'";
  std::string output = runProgram(command, &status);
  ASSERT_EQ(0, status) << output;
  std::unique_ptr<Store> to = openOrFail(target);
  ASSERT_TRUE(to);
  std::vector<std::string> moved = contents(*from);
  EXPECT_EQ("", difference(moved, contents(*to)));
  EXPECT_TRUE(moved == contents(*to)) << "the same, in another order";
  EXPECT_NE(moved.end(), std::find(moved.begin(), moved.end(), "held Ben 0"));
  EXPECT_NE(moved.end(),
            std::find(moved.begin(), moved.end(), "hidden machine " + cheater));

  // Again, after the source got one more entry and one more redirect.
  NewEntry late = entries[1];
  late.points += 1;
  ASSERT_TRUE(from->insertEntries({late}, &outcomes).ok());
  ASSERT_TRUE(from->countRedirect("puzzle_demo", "", "look_empty").ok());
  output = runProgram(command, &status);
  ASSERT_EQ(0, status) << output;
  EXPECT_NE(std::string::npos, output.find(": 1 new,")) << output;
  EXPECT_EQ("", difference(contents(*from), contents(*to)));
}

// A password in the configuration's URI is used, and never shown: a
// wrong one stops the start with the server's reason alone.
TEST(PostgresqlStore, AWrongPasswordStopsTheStartWithoutShowingIt) {
  REQUIRE_POSTGRESQL();
  std::string uri = testPostgresqlUri();
  size_t at = uri.find('@');
  ASSERT_NE(std::string::npos, at);
  uri.insert(at, ":Wr0ng-Passw0rd");
  TempFolder folder;
  std::string config = folder.file("portal.json");
  writeFile(config, configOn(uri).dump());
  chmod(config.c_str(), 0600);
  int status = 0;
  std::string output = runProgram("serve --config '" + config + "'", &status);
  EXPECT_EQ(1, status) << output;
  EXPECT_NE(std::string::npos, output.find("password authentication failed"))
      << output;
  EXPECT_EQ(std::string::npos, output.find("Wr0ng-Passw0rd")) << output;
}

TEST(PortalMigrate, RefusesAPasswordOnTheCommandLine) {
  TempFolder folder;
  int status = 0;
  std::string output =
      runProgram("migrate --from 'sqlite:" + folder.file("a.db") +
                     "' --to 'postgresql://portal:s3cr3t@127.0.0.1:1/portal'",
                 &status);
  EXPECT_EQ(64, status) << output;
  EXPECT_EQ(std::string::npos, output.find("s3cr3t")) << output;
  EXPECT_NE(std::string::npos, output.find("password")) << output;
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
