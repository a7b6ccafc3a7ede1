// The receiver's configuration: a JSON file with the address to listen on,
// the database, the proxies whose X-Forwarded-For is believed, the rate
// limits and the games with their signing strings, post paths, levels and
// plausibility rules. docs/portal.md shows an example.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace ruvoreviv::portal {

// Plausibility thresholds, one for each rule of rules.h; an absent one is
// not checked.
struct Rules {
  std::optional<double> maxPointsPerSecond;  // points / play time
  std::optional<double> minPlayTimeMs;
  // At least one input event (mouse click or key) per this many points.
  std::optional<double> pointsPerInputEvent;
  std::optional<double> maxPoints;
};

struct LevelConfig {
  uint32_t level = 0;
  std::string caption;  // UTF-8, shown on the leaderboards
  Rules rules;          // over the game's rules, threshold by threshold
};

struct GameConfig {
  std::string name;  // GName, as the game's pages send it
  std::string signingString;
  std::string postPath = "/vovora/post.php";
  Rules rules;
  std::vector<LevelConfig> levels;

  // The rules that apply to a level: the level's thresholds where it has
  // them, the game's elsewhere.
  Rules rulesFor(uint32_t level) const;
  // The level's caption, or "Level N".
  std::string caption(uint32_t level) const;
};

// A token bucket: burst posts at once, then perMinute a minute. A
// perMinute of 0 switches the limit off.
struct RateLimit {
  double perMinute = 0;
  uint32_t burst = 0;
};

// What one client may take of the HTTP layer: connections, the size of a
// request's head, and the time each part of an exchange may last. Every
// limit has a default that is safe on the open internet.
struct HttpLimits {
  uint32_t maxConnections = 20000;  // open at once, in all
  // Open at once from one peer address; the trusted proxies have none.
  uint32_t maxConnectionsPerAddress = 256;
  uint32_t listenBacklog = 4096;        // connections waiting to be accepted
  uint32_t maxRequestLineBytes = 8192;  // the method, target and version
  uint32_t maxHeaderBytes = 16384;      // the request line and headers
  uint32_t maxHeaders = 64;             // header fields
  // From a request's first byte to the end of its headers.
  uint32_t headerTimeoutMs = 10000;
  uint32_t bodyTimeoutMs = 10000;   // from the end of the headers
  uint32_t idleTimeoutMs = 5000;    // a keep-alive connection between requests
  uint32_t writeTimeoutMs = 10000;  // writing one answer
};

struct PortalConfig {
  std::string host = "127.0.0.1";
  uint16_t port = 8080;  // 0: any free port (the log says which)
  // Where /metrics is served, apart from the portal's pages; no host: not
  // at all.
  std::string metricsHost;
  uint16_t metricsPort = 0;
  std::string database;  // "sqlite:/absolute/file" once loaded
  // Threads that serve the connections (any number of them) and check the
  // posts; the database's commits run on threads of their own.
  uint32_t threads = 4;
  HttpLimits http;
  std::vector<std::string> trustedProxies;  // peer addresses, exactly
  RateLimit perAddress = {60, 20};
  RateLimit perMachine = {12, 6};
  // The leaderboards' pages and places a client address reads.
  RateLimit pagesPerAddress = {600, 120};
  std::string redirectPath = "/bitrix/redirect.php";
  std::vector<GameConfig> games;

  const GameConfig* findGame(std::string_view name) const;
};

// Reads the configuration text; relative database files are taken from
// folder (the configuration's). False, with error set to the reason and
// its position (line and column of a syntax error, the JSON pointer of a
// wrong value), when the text is not a valid configuration.
bool parseConfig(const std::string& text, const std::string& folder,
                 PortalConfig* config, std::string* error);

// The file: parseConfig of its text, and a warning when users other than
// its owner may read it while it holds signing strings.
bool loadConfig(const std::string& path, PortalConfig* config,
                std::string* error, std::vector<std::string>* warnings);

}  // namespace ruvoreviv::portal
