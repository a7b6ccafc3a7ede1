// The receiver's durable posts against the HTTP floor: the receiver's own
// HTTP layer answering a fixed 200 (the floor), and the receiver on SQLite
// (WAL, synchronous=FULL, every 2xx committed) and, where a server is
// named, on PostgreSQL (one receiver, and two on one database), measured
// in one run, interleaved: each round runs every side once, starting with
// another side each round. Keep-alive connections on loopback post
// distinct signed bodies (tables of 1 and of 10 entries from distinct
// machines), one post after the other each; the floor takes the same
// bodies; each of the two receivers gets as many connections as the one.
// For each count of connections (1, 8, 64, 256) and of entries it prints
// posts per second, p50, p99 and the slowest post, and the ratio to the
// floor. First it holds 10,000 idle connections and prints what they cost
// in resident memory. It asserts nothing; its length is bounded by
// --seconds and --rounds.
//
// The server threads (and the stores' committers) run on the first
// --server-cores usable cores, a second receiver on the next as many, the
// clients on the rest; where there are not enough cores nothing is
// pinned, and the run says so.
//
// RUVOREVIV_TEST_POSTGRESQL names a PostgreSQL server (a libpq URI;
// tests/native/portal/postgresql_cluster.sh run starts a throw-away one
// for the command it runs).
//
//   ruvoreviv_portal_bench [--seconds=S] [--rounds=N] [--threads=T]
//       [--server-cores=K] [--connections=1,8,64,256] [--entries=1,10]
//       [--idle=10000]
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "portal/payload_check.h"
#include "portal/receiver/clock.h"
#include "portal/receiver/http_server.h"
#include "portal/receiver/portal.h"
#include "portal/store/postgresql_store.h"
#include "portal/store/sqlite_store.h"
#include "native/portal/raw_http.h"
#include "portal_bench_support.h"

namespace {

using namespace ruvoreviv::portal;
using Clock = std::chrono::steady_clock;
using bench::executeOn;
using bench::percentile;

constexpr char kSigningString[] = "bEnCh-S1gn";
constexpr char kTarget[] =
    "/vovora/post.php?kvp=bench&referer2=ruvoreviv&event1=vovora_bench_game"
    "&event2=post";

std::vector<int> readList(const char* text) {
  std::vector<int> values;
  for (const char* at = text; *at;) {
    values.push_back(std::max(1, atoi(at)));
    at = strchr(at, ',');
    if (!at) break;
    ++at;
  }
  return values;
}

struct Options {
  double seconds = 0.5;  // one side's time in one round
  int rounds = 2;
  uint32_t threads = 2;  // server threads a receiver
  int serverCores = 2;   // cores a receiver
  std::vector<int> connections = {1, 8, 64, 256};
  std::vector<int> entries = {1, 10};
  int idle = 10000;
};

Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    auto value = [arg](const char* name) {
      return bench::optionValue(arg, name);
    };
    if (const char* v = value("--seconds=")) {
      options.seconds = std::max(0.05, atof(v));
    } else if (const char* v = value("--rounds=")) {
      options.rounds = std::max(1, atoi(v));
    } else if (const char* v = value("--threads=")) {
      options.threads = static_cast<uint32_t>(std::max(1, atoi(v)));
    } else if (const char* v = value("--server-cores=")) {
      options.serverCores = std::max(1, atoi(v));
    } else if (const char* v = value("--connections=")) {
      options.connections = readList(v);
    } else if (const char* v = value("--entries=")) {
      options.entries = readList(v);
    } else if (const char* v = value("--idle=")) {
      options.idle = std::max(0, atoi(v));
    }
  }
  return options;
}

// The whole request of machine number n's table of that many entries.
std::string postRequest(uint64_t n, int entries) {
  char machine[33];
  snprintf(machine, sizeof machine, "%032llX",
           static_cast<unsigned long long>(n));
  std::string xml = std::string("<?xml version=\"1.0\"?><Data><App><UID>") +
                    machine + "</UID><GAMEVER>1.0.3</GAMEVER></App>";
  for (int level = 0; level < entries; ++level) {
    xml += "<Score><Name>Player " + std::to_string(n % 997) +
           "</Name><Points>" + std::to_string(1000 + n % 5000 + level) +
           "</Points><Level>" + std::to_string(level % 10) +
           "</Level><PTime type=\"text\">61000</PTime><MKNum type=\"text\">40"
           "</MKNum><KKNum type=\"text\">12</KKNum><MLen type=\"text\">5000"
           "</MLen></Score>";
  }
  xml += "</Data>\r\n";
  std::string encoded = base64Encode(xml);
  std::string data1 = md5UpperHex(kSigningString + encoded) + encoded;
  std::string form = "Data1=";
  for (char c : data1) {
    form += c == '+'   ? "%2B"
            : c == '/' ? "%2F"
            : c == '=' ? "%3D"
                       : std::string(1, c);
  }
  return std::string("POST ") + kTarget +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(form.size()) + "\r\n\r\n" + form;
}

// A loopback connection as the tests make one, without Nagle's delay.
int connectTo(int port) {
  int socket = testing::connectTo(port, 30);
  int yes = 1;
  if (socket >= 0) setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return socket;
}

// One exchange on a keep-alive connection: the answer's status, or 0.
int exchange(int socket, const std::string& request, std::string* buffer) {
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = send(socket, request.data() + sent, request.size() - sent,
                     MSG_NOSIGNAL);
    if (n <= 0) return 0;
    sent += static_cast<size_t>(n);
  }
  buffer->clear();
  char piece[16384];
  for (;;) {
    size_t head = buffer->find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t at = buffer->find("Content-Length: ");
      size_t length =
          at < head ? strtoul(buffer->c_str() + at + 16, nullptr, 10) : 0;
      if (buffer->size() >= head + 4 + length) {
        return atoi(buffer->c_str() + 9);
      }
    }
    ssize_t n = recv(socket, piece, sizeof piece, 0);
    if (n <= 0) return 0;
    buffer->append(piece, static_cast<size_t>(n));
  }
}

// The cores this process may use, and sets of them.
std::vector<int> usableCores() {
  cpu_set_t set;
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int core = 0; core < CPU_SETSIZE; ++core) {
      if (CPU_ISSET(core, &set)) cores.push_back(core);
    }
  }
  return cores;
}

void pinTo(const std::vector<int>& cores) {
  if (cores.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int core : cores) CPU_SET(core, &set);
  sched_setaffinity(0, sizeof set, &set);
}

struct Placement {
  std::vector<std::vector<int>> receivers;  // the cores of each receiver
  std::vector<int> clients;
  std::vector<int> all;
  bool pinned = false;
};

Placement place(int serverCores, int receivers) {
  Placement placement;
  placement.all = usableCores();
  placement.receivers.resize(receivers);
  int needed = serverCores * receivers + 1;
  if (static_cast<int>(placement.all.size()) < needed) return placement;
  placement.pinned = true;
  for (int r = 0; r < receivers; ++r) {
    placement.receivers[r].assign(
        placement.all.begin() + r * serverCores,
        placement.all.begin() + (r + 1) * serverCores);
  }
  placement.clients.assign(placement.all.begin() + serverCores * receivers,
                           placement.all.end());
  return placement;
}

std::string coreList(const std::vector<int>& cores) {
  std::string text;
  for (int core : cores)
    text += (text.empty() ? "" : ",") + std::to_string(core);
  return text.empty() ? "any" : text;
}

struct Figures {
  std::vector<double> latenciesMs;
  double seconds = 0;
  uint64_t posts = 0;
  uint64_t failures = 0;

  double rate() const { return seconds > 0 ? posts / seconds : 0; }
};

struct Side {
  const char* name;
  std::vector<std::unique_ptr<HttpServer>> servers;
  std::vector<int> ports;  // connection c posts to ports[c % size]
  std::vector<std::thread> serving;
  Figures figures;  // of the configuration being measured
};

// One more server of the side, its threads on those cores.
void start(Side& side, const Options& options, const std::vector<int>& cores,
           HttpServer::Handler handler) {
  HttpServerOptions server;
  server.threads = options.threads;
  server.limits.maxConnectionsPerAddress = 100000;
  auto running = std::make_unique<HttpServer>(server, std::move(handler));
  side.ports.push_back(running->bind("127.0.0.1", 0));
  HttpServer* serving = running.get();
  side.servers.push_back(std::move(running));
  side.serving.emplace_back([serving, cores] {
    pinTo(cores);  // the server's threads are made here and inherit them
    serving->run();
  });
}

void stop(Side& side) {
  for (auto& server : side.servers) server->stop();
  for (std::thread& serving : side.serving) serving.join();
}

// One round of one side: the connections post for the given time.
void round(Side& side, const Options& options, const Placement& placement,
           int connections, int entries, std::atomic<uint64_t>& next) {
  std::vector<std::thread> clients;
  std::vector<std::vector<double>> latencies(connections);
  std::atomic<uint64_t> failures{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<int> sockets(connections);
  for (int c = 0; c < connections; ++c) {
    sockets[c] = connectTo(side.ports[c % side.ports.size()]);
  }
  Clock::time_point end;
  for (int c = 0; c < connections; ++c) {
    clients.emplace_back([&, c] {
      pinTo(placement.clients);
      std::string buffer;
      std::string request = postRequest(next++, entries);
      ++ready;
      while (!go) std::this_thread::yield();
      while (Clock::now() < end) {
        Clock::time_point sent = Clock::now();
        int status =
            sockets[c] < 0 ? 0 : exchange(sockets[c], request, &buffer);
        latencies[c].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - sent)
                .count());
        if (status != 200) {
          ++failures;
          if (status == 0) break;
        }
        // The next body is made outside the timed exchange.
        request = postRequest(next++, entries);
      }
    });
  }
  while (ready < connections) std::this_thread::yield();
  Clock::time_point begin = Clock::now();
  end = begin +
        std::chrono::microseconds(static_cast<int64_t>(options.seconds * 1e6));
  go = true;
  for (std::thread& client : clients) client.join();
  for (int socket : sockets) close(socket);
  Figures& figures = side.figures;
  figures.seconds +=
      std::chrono::duration<double>(Clock::now() - begin).count();
  for (const auto& own : latencies) {
    figures.posts += own.size();
    figures.latenciesMs.insert(figures.latenciesMs.end(), own.begin(),
                               own.end());
  }
  figures.failures += failures;
}

void report(const Side& side, const Figures& floor) {
  const Figures& f = side.figures;
  double slowest =
      f.latenciesMs.empty()
          ? 0
          : *std::max_element(f.latenciesMs.begin(), f.latenciesMs.end());
  printf(
      "    %-26s %8.0f posts/s  p50 %7.3f ms  p99 %7.3f ms  max %8.3f ms  "
      "%5.2f of the floor  (%llu posts, %llu failed)\n",
      side.name, f.rate(), percentile(f.latenciesMs, 0.50),
      percentile(f.latenciesMs, 0.99), slowest,
      floor.rate() > 0 ? f.rate() / floor.rate() : 0,
      static_cast<unsigned long long>(f.posts),
      static_cast<unsigned long long>(f.failures));
}

// The receivers on PostgreSQL: a schema of the run's own in the server at
// uri, and a store (with its own connections) for each receiver.
struct PostgresqlRun {
  std::string schema;
  std::vector<std::unique_ptr<Store>> stores;
  std::vector<std::unique_ptr<Portal>> portals;
};

// Each receiver's store opened on its own cores, so that its committers
// run there.
bool openPostgresql(const std::string& uri, const PortalConfig& config,
                    const Placement& placement, PostgresqlRun* run) {
  run->schema = "bench_" + std::to_string(getpid());
  if (!executeOn(uri, "CREATE SCHEMA " + run->schema)) return false;
  std::string schemaUri = uri +
                          (uri.find('?') == std::string::npos ? "?" : "&") +
                          "options=-csearch_path%3D" + run->schema;
  for (int receiver = 0; receiver < 2; ++receiver) {
    pinTo(placement.receivers[receiver]);
    std::string error;
    std::unique_ptr<Store> store = openPostgresqlStore(schemaUri, &error);
    StoreStatus migrated;
    if (store) migrated = store->migrate();
    pinTo(placement.all);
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

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Idle connections held by the side's server, before any load: how many it
// took, and the resident memory they cost it. The clients are a child
// process's, so that this process holds only the server's descriptors.
void measureIdle(Side& side, int count) {
  rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    count = std::min<long>(count, files.rlim_cur - 1000);
  }
  long before = residentKb();
  int report[2], hold[2];
  if (pipe(report) || pipe(hold)) return;
  std::vector<int> sockets(count, -1);  // made before the fork
  pid_t child = fork();
  if (child == 0) {
    // Only system calls here: the parent's other threads are gone.
    close(hold[1]);
    close(report[0]);
    int held = 0;
    while (held < count && (sockets[held] = connectTo(side.ports[0])) >= 0) {
      ++held;
    }
    ssize_t ignored = write(report[1], &held, sizeof held);
    char end;
    ignored = read(hold[0], &end, 1);  // until the parent closes it
    (void)ignored;
    _exit(0);
  }
  close(report[1]);
  close(hold[0]);
  int held = 0;
  if (read(report[0], &held, sizeof held) != sizeof held) held = 0;
  // The server has taken them all once it answers one more.
  int probe = connectTo(side.ports[0]);
  std::string buffer;
  int status = probe < 0 ? 0
                         : exchange(probe,
                                    "GET /healthz HTTP/1.1\r\nHost: "
                                    "127.0.0.1\r\n\r\n",
                                    &buffer);
  long after = residentKb();
  printf(
      "%d idle connections held (a request beside them answered %d): "
      "%+.1f MB resident, %.1f kB each (goal: 10,000 in less than 100 MB)\n",
      held, status, (after - before) / 1024.0,
      held > 0 ? double(after - before) / held : 0.0);
  if (probe >= 0) close(probe);
  close(hold[1]);
  close(report[0]);
  waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = readOptions(argc, argv);
  const char* postgresqlUri = getenv("RUVOREVIV_TEST_POSTGRESQL");
  bool withPostgresql = postgresqlUri && *postgresqlUri;
  Placement placement = place(options.serverCores, withPostgresql ? 2 : 1);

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
  pinTo(placement.receivers[0]);
  std::unique_ptr<Store> store = openSqliteStore(folder + "/bench.db", &error);
  pinTo(placement.all);
  if (!store || !store->migrate().ok()) {
    fprintf(stderr, "cannot open the store: %s\n", error.c_str());
    return 1;
  }
  Portal portal(config, *store, systemNowMs);
  PostgresqlRun postgresql;
  bool onPostgresql = withPostgresql && openPostgresql(postgresqlUri, config,
                                                       placement, &postgresql);

  printf(
      "ruvoreviv-portal posts on loopback: %d rounds of %.2f s a side, %u "
      "server threads a receiver; %zu usable cores: ",
      options.rounds, options.seconds, options.threads, placement.all.size());
  if (placement.pinned) {
    printf("receiver on cores %s", coreList(placement.receivers[0]).c_str());
    if (placement.receivers.size() > 1) {
      printf(", second receiver on %s",
             coreList(placement.receivers[1]).c_str());
    }
    printf(", clients on %s\n", coreList(placement.clients).c_str());
  } else {
    printf("too few to pin servers and clients apart; nothing pinned\n");
  }
  if (!onPostgresql) {
    printf(
        "PostgreSQL not measured (RUVOREVIV_TEST_POSTGRESQL names no "
        "server)\n");
  }

  Side floor{"HTTP floor (fixed 200)", {}, {}, {}, {}};
  Side durable{"SQLite, durable", {}, {}, {}, {}};
  Side one{"PostgreSQL, one receiver", {}, {}, {}, {}};
  Side two{"PostgreSQL, two receivers", {}, {}, {}, {}};
  start(floor, options, placement.receivers[0],
        [](HttpRequest, Respond respond) {
          HttpResponse response;
          response.body = "<!DOCTYPE html><p>ok</p>\n";
          respond(std::move(response));
        });
  start(durable, options, placement.receivers[0],
        [&portal](HttpRequest request, Respond respond) {
          portal.handle(request, std::move(respond));
        });
  std::vector<Side*> sides = {&floor, &durable};
  if (onPostgresql) {
    for (size_t r = 0; r < 2; ++r) {
      Portal* receiver = postgresql.portals[r].get();
      auto handler = [receiver](HttpRequest request, Respond respond) {
        receiver->handle(request, std::move(respond));
      };
      if (r == 0) start(one, options, placement.receivers[0], handler);
      start(two, options, placement.receivers[r], handler);
    }
    sides.push_back(&one);
    sides.push_back(&two);
  }

  if (options.idle > 0) measureIdle(durable, options.idle);

  std::atomic<uint64_t> next{0};
  uint64_t durablePosts = 0;
  uint64_t postgresqlPosts = 0;
  for (int entries : options.entries) {
    for (int connections : options.connections) {
      for (Side* side : sides) side->figures = {};
      for (int r = 0; r < options.rounds; ++r) {
        for (size_t s = 0; s < sides.size(); ++s) {
          Side& side = *sides[(r + s) % sides.size()];
          // Each receiver of the side with that many connections.
          int all = connections * static_cast<int>(side.servers.size());
          round(side, options, placement, all, entries, next);
        }
      }
      printf("  %d keep-alive connections a receiver, %d %s a post:\n",
             connections, entries, entries == 1 ? "entry" : "entries");
      for (Side* side : sides) report(*side, floor.figures);
      if (onPostgresql) {
        printf("    two receivers / one: %.2f\n",
               one.figures.rate() > 0 ? two.figures.rate() / one.figures.rate()
                                      : 0);
      }
      durablePosts += durable.figures.posts * entries;
      postgresqlPosts += (one.figures.posts + two.figures.posts) * entries;
    }
  }
  printf(
      "goals: at 64 connections and 1 entry a post on %d server cores, SQLite "
      "at least 0.5 of the floor with p99 at most 10 ms; PostgreSQL at least "
      "0.3, two receivers at least 1.6 times one; no post over 1 s\n",
      options.serverCores);
  for (Side* side : sides) stop(*side);

  printf("stored: %zu entries for %llu entries posted to SQLite\n",
         countStored(*store), static_cast<unsigned long long>(durablePosts));
  if (onPostgresql) {
    printf("stored in PostgreSQL: %zu entries for %llu posted\n",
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
