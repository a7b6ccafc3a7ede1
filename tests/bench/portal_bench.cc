// The receiver's durable posts against the HTTP floor: the same server code
// (cpp-httplib, the same threads, keep-alive and TCP_NODELAY) once in front
// of the receiver with its SQLite store (WAL, synchronous=FULL, every 2xx
// committed), once answering a fixed 200 to the same bodies. Distinct,
// pre-signed bodies (a table of three entries each, from distinct machines)
// go over keep-alive connections on loopback from client threads that each
// send one post after the other. The rounds alternate which server goes
// first. It prints posts per second, p50 and p99 latency and the ratio; it
// asserts nothing, and its length is bounded by --seconds and the pool.
// By default it measures 2 server threads with 2 connections (each
// keep-alive connection holds a server thread), then 8 with 8, where more
// posts share a commit; --threads=T measures T with T connections.
//
// Where RUVOREVIV_TEST_POSTGRESQL names a PostgreSQL server (a libpq URI;
// tests/native/portal/postgresql_cluster.sh run starts a throw-away one
// for the command it runs), the same round also measures the receiver on
// PostgreSQL (every 2xx committed with synchronous_commit on): one
// receiver, and two receivers on the same database, each with its own
// connections to it and as many server threads and client connections as
// the one. It prints the cores the machine gives the run.
//
//   ruvoreviv_portal_bench [--seconds=S] [--rounds=N] [--threads=T]
#include <httplib.h>
#include <libpq-fe.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "portal/payload_check.h"
#include "portal/receiver/clock.h"
#include "portal/receiver/http_server.h"
#include "portal/receiver/portal.h"
#include "portal/store/postgresql_store.h"
#include "portal/store/sqlite_store.h"

namespace {

using namespace ruvoreviv::portal;
using Clock = std::chrono::steady_clock;

constexpr char kSigningString[] = "bEnCh-S1gn";
constexpr char kTarget[] =
    "/vovora/post.php?kvp=bench&referer2=ruvoreviv&event1=vovora_bench_game"
    "&event2=post";
constexpr size_t kPoolSize = 60000;

struct Options {
  double seconds = 1.0;  // one side's time in one round
  int rounds = 3;
  std::vector<uint32_t> threads = {2, 8};
};

Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--seconds=", 10) == 0) {
      options.seconds = std::max(0.05, atof(argv[i] + 10));
    } else if (strncmp(argv[i], "--rounds=", 9) == 0) {
      options.rounds = std::max(1, atoi(argv[i] + 9));
    } else if (strncmp(argv[i], "--threads=", 10) == 0) {
      options.threads = {
          static_cast<uint32_t>(std::max(1, atoi(argv[i] + 10)))};
    }
  }
  return options;
}

// The form body of machine number n's table of three entries.
std::string body(size_t n) {
  char machine[33];
  snprintf(machine, sizeof machine, "%032zX", n);
  std::string xml = std::string("<?xml version=\"1.0\"?><Data><App><UID>") +
                    machine + "</UID><GAMEVER>1.0.3</GAMEVER></App>";
  for (int level = 0; level < 3; ++level) {
    xml += "<Score><Name>Player " + std::to_string(n % 997) +
           "</Name><Points>" + std::to_string(1000 + n % 5000 + level) +
           "</Points><Level>" + std::to_string(level) +
           "</Level><PTime type=\"text\">61000</PTime><MKNum type=\"text\">40"
           "</MKNum><KKNum type=\"text\">12</KKNum><MLen type=\"text\">5000"
           "</MLen></Score>";
  }
  xml += "</Data>\r\n";
  std::string encoded = base64Encode(xml);
  std::string data1 = md5UpperHex(kSigningString + encoded) + encoded;
  std::string form = "Data1=";
  for (char c : data1) {
    if (c == '+') {
      form += "%2B";
    } else if (c == '/') {
      form += "%2F";
    } else if (c == '=') {
      form += "%3D";
    } else {
      form.push_back(c);
    }
  }
  return form;
}

struct Side {
  const char* name;
  std::vector<std::unique_ptr<HttpServer>> servers;
  std::vector<int> ports;  // client connection c posts to ports[c % size]
  std::vector<std::thread> serving;
  bool distinct;  // every post takes a body not posted before
  std::vector<double> latenciesMs;
  double seconds = 0;
  uint64_t posts = 0;
  uint64_t failures = 0;
};

// One more server of the side.
void start(Side& side, uint32_t threads, HttpServer::Handler handler) {
  auto server =
      std::make_unique<HttpServer>(threads, std::move(handler), false);
  side.ports.push_back(server->bind("127.0.0.1", 0));
  HttpServer* running = server.get();
  side.servers.push_back(std::move(server));
  side.serving.emplace_back([running] { running->run(); });
}

void stop(Side& side) {
  for (auto& server : side.servers) server->stop();
  for (std::thread& serving : side.serving) serving.join();
}

// One round of one side: the connections post for the given time, or
// until the pool of distinct bodies is used up.
void round(Side& side, const Options& options, int connections,
           const std::vector<std::string>& pool, std::atomic<size_t>& next) {
  std::vector<std::thread> clients;
  std::vector<std::vector<double>> latencies(connections);
  std::atomic<uint64_t> failures{0};
  Clock::time_point begin = Clock::now();
  Clock::time_point end =
      begin +
      std::chrono::microseconds(static_cast<int64_t>(options.seconds * 1e6));
  for (int c = 0; c < connections; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", side.ports[c % side.ports.size()]);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      size_t reused = static_cast<size_t>(c);
      while (Clock::now() < end) {
        size_t index;
        if (side.distinct) {
          index = next++;
          if (index >= pool.size()) break;
        } else {
          index = reused++ % pool.size();
        }
        Clock::time_point sent = Clock::now();
        auto result = client.Post(kTarget, pool[index],
                                  "application/x-www-form-urlencoded");
        latencies[c].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - sent)
                .count());
        if (!result || result->status != 200) ++failures;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  side.seconds += std::chrono::duration<double>(Clock::now() - begin).count();
  for (const auto& own : latencies) {
    side.posts += own.size();
    side.latenciesMs.insert(side.latenciesMs.end(), own.begin(), own.end());
  }
  side.failures += failures;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  size_t at = static_cast<size_t>(fraction * (values.size() - 1));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[at];
}

void report(const Side& side) {
  printf(
      "  %-28s %8.0f posts/s   p50 %6.3f ms   p99 %6.3f ms   (%llu posts, "
      "%llu failed)\n",
      side.name, side.posts / side.seconds, percentile(side.latenciesMs, 0.50),
      percentile(side.latenciesMs, 0.99),
      static_cast<unsigned long long>(side.posts),
      static_cast<unsigned long long>(side.failures));
}

int usableCores() {
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0
             ? CPU_COUNT(&cores)
             : static_cast<int>(std::thread::hardware_concurrency());
}

// The receivers on PostgreSQL: a schema of the run's own in the server at
// uri, and a store (with its own connections) for each receiver.
struct PostgresqlRun {
  std::string schemaUri;
  std::string schema;
  std::vector<std::unique_ptr<Store>> stores;
  std::vector<std::unique_ptr<Portal>> portals;
};

void ignoreNotice(void*, const char*) {}

bool executeOn(const std::string& uri, const std::string& sql) {
  PGconn* connection = PQconnectdb(uri.c_str());
  bool done = PQstatus(connection) == CONNECTION_OK;
  if (done) {
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    PGresult* result = PQexec(connection, sql.c_str());
    done = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!done) fprintf(stderr, "%s", PQresultErrorMessage(result));
    PQclear(result);
  } else {
    fprintf(stderr, "%s", PQerrorMessage(connection));
  }
  PQfinish(connection);
  return done;
}

bool openPostgresql(const std::string& uri, const PortalConfig& config,
                    PostgresqlRun* run) {
  run->schema = "bench_" + std::to_string(getpid());
  if (!executeOn(uri, "CREATE SCHEMA " + run->schema)) return false;
  run->schemaUri = uri + (uri.find('?') == std::string::npos ? "?" : "&") +
                   "options=-csearch_path%3D" + run->schema;
  for (int receiver = 0; receiver < 2; ++receiver) {
    std::string error;
    std::unique_ptr<Store> store = openPostgresqlStore(run->schemaUri, &error);
    StoreStatus migrated;
    if (store) migrated = store->migrate();
    if (!store || !migrated.ok()) {
      fprintf(stderr, "cannot open the PostgreSQL store: %s\n",
              store ? migrated.message.c_str() : error.c_str());
      return false;
    }
    run->portals.push_back(
        std::make_unique<Portal>(config, *store, systemNowMs));
    run->stores.push_back(std::move(store));
  }
  return true;
}

size_t countStored(Store& store) {
  std::vector<StoredEntry> stored;
  size_t count = 0;
  for (int64_t after = 0;;) {
    store.entriesAfter(after, 10000, &stored);
    if (stored.empty()) return count;
    count += stored.size();
    after = stored.back().id;
  }
}

double rate(const Side& side) { return side.posts / side.seconds; }

}  // namespace

int main(int argc, char** argv) {
  Options options = readOptions(argc, argv);
  std::vector<std::string> pool;
  pool.reserve(kPoolSize);
  for (size_t n = 0; n < kPoolSize; ++n) pool.push_back(body(n));

  std::string folder =
      (std::filesystem::temp_directory_path() / "ruvoreviv-portal-bench-XXXXXX")
          .string();
  if (!mkdtemp(folder.data())) {
    perror("mkdtemp");
    return 1;
  }
  PortalConfig config;
  config.perAddress = {0, 1};
  config.perMachine = {0, 1};
  GameConfig game;
  game.name = "bench_game";
  game.signingString = kSigningString;
  config.games.push_back(game);
  std::string error;
  std::unique_ptr<Store> store = openSqliteStore(folder + "/bench.db", &error);
  if (!store || !store->migrate().ok()) {
    fprintf(stderr, "cannot open the store: %s\n", error.c_str());
    return 1;
  }
  Portal portal(config, *store, systemNowMs);
  const char* postgresqlUri = getenv("RUVOREVIV_TEST_POSTGRESQL");
  PostgresqlRun postgresql;
  bool onPostgresql = postgresqlUri && *postgresqlUri &&
                      openPostgresql(postgresqlUri, config, &postgresql);
  printf(
      "ruvoreviv-portal posts on loopback: %d rounds of %.2f s a side, 3 "
      "entries a post, as many keep-alive connections as server threads; "
      "%d cores for the run%s\n",
      options.rounds, options.seconds, usableCores(),
      onPostgresql ? ""
                   : "; PostgreSQL not measured (RUVOREVIV_TEST_POSTGRESQL "
                     "names no server)");

  std::atomic<size_t> next{0};
  uint64_t durablePosts = 0;
  uint64_t postgresqlPosts = 0;
  for (uint32_t threads : options.threads) {
    Side floor{"HTTP floor (fixed 200)", {}, {}, {}, false, {}, 0, 0, 0};
    Side durable{"durable posts (SQLite)", {}, {}, {}, true, {}, 0, 0, 0};
    Side one{"PostgreSQL, one receiver", {}, {}, {}, true, {}, 0, 0, 0};
    Side two{"PostgreSQL, two receivers", {}, {}, {}, true, {}, 0, 0, 0};
    start(floor, threads, [](const HttpRequest&) {
      HttpResponse response;
      response.body = "<!DOCTYPE html><p>ok</p>\n";
      return response;
    });
    start(durable, threads, [&portal](const HttpRequest& request) {
      return portal.handle(request);
    });
    // Each side with the connections it is measured with.
    std::vector<std::pair<Side*, int>> sides = {
        {&floor, static_cast<int>(threads)},
        {&durable, static_cast<int>(threads)}};
    if (onPostgresql) {
      Portal* first = postgresql.portals[0].get();
      Portal* second = postgresql.portals[1].get();
      start(one, threads, [first](const HttpRequest& request) {
        return first->handle(request);
      });
      start(two, threads, [first](const HttpRequest& request) {
        return first->handle(request);
      });
      start(two, threads, [second](const HttpRequest& request) {
        return second->handle(request);
      });
      sides.push_back({&one, static_cast<int>(threads)});
      sides.push_back({&two, 2 * static_cast<int>(threads)});
    }
    // Each round starts with another side.
    for (int r = 0; r < options.rounds; ++r) {
      for (size_t s = 0; s < sides.size(); ++s) {
        auto [side, connections] = sides[(r + s) % sides.size()];
        round(*side, options, connections, pool, next);
      }
    }
    for (auto [side, connections] : sides) stop(*side);
    printf("%u server threads a receiver:\n", threads);
    for (auto [side, connections] : sides) report(*side);
    printf("  durable / floor: %.2f of the floor's rate%s\n",
           rate(durable) / rate(floor),
           threads == 2 ? " (goal: at least 0.5)" : "");
    if (onPostgresql) {
      printf("  PostgreSQL, one receiver / floor: %.2f of the floor's rate%s\n",
             rate(one) / rate(floor),
             threads == 2 ? " (goal: at least 0.3)" : "");
      printf(
          "  PostgreSQL, two receivers / one: %.2f times the rate, on %d "
          "cores for %u server threads, %u client connections and the "
          "database's processes (goal: at least 1.6 where the cores "
          "suffice)\n",
          rate(two) / rate(one), usableCores(), 2 * threads, 2 * threads);
    }
    durablePosts += durable.posts;
    postgresqlPosts += one.posts + two.posts;
  }

  printf("stored: %zu entries for %llu durable posts (3 each)%s\n",
         countStored(*store), static_cast<unsigned long long>(durablePosts),
         next >= pool.size() ? "; the pool of distinct bodies ran out" : "");
  if (onPostgresql) {
    printf("stored in PostgreSQL: %zu entries for %llu posts (3 each)\n",
           countStored(*postgresql.stores[0]),
           static_cast<unsigned long long>(postgresqlPosts));
    postgresql.portals.clear();
    postgresql.stores.clear();
    executeOn(postgresqlUri, "DROP SCHEMA " + postgresql.schema + " CASCADE");
  }
  store.reset();
  std::filesystem::remove_all(folder);
  return 0;
}
