// The receiver's requests and answers, apart from any HTTP library: the
// post of a game's send page, the leaderboards as pages and JSON, the
// pages' redirect link and the health check, routed by the table of
// routes.h. Every request field is outside input. The server
// (http_server.h) turns the requests it reads into HttpRequest; the tests
// and the fuzz target call handle() directly.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "portal/receiver/board_cache.h"
#include "portal/receiver/config.h"
#include "portal/receiver/metrics.h"
#include "portal/receiver/rate_limiter.h"
#include "portal/receiver/routes.h"
#include "portal/store/store.h"

namespace ruvoreviv::portal {

// Bodies above this are refused (read to their end and dropped).
constexpr size_t kMaxBodyBytes = 64 * 1024;
// A distribution mark (kvp) longer than the library's setting is not one.
constexpr size_t kMaxMarkBytes = 128;

struct HttpRequest {
  std::string method;
  std::string path;   // decoded, without the query
  std::string query;  // as sent, after the "?"
  std::string contentType;
  std::string forwardedFor;  // the X-Forwarded-For header
  std::string peer;          // the address of the direct peer
  std::string body;
  bool bodyTooLarge = false;  // more than kMaxBodyBytes were sent
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Takes a request's answer, once; from any thread.
using Respond = std::function<void(HttpResponse)>;

class Portal {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds since 1970, UTC

  Portal(const PortalConfig& config, ServingStore& store, Clock clock);

  // Answers at once, except a post, which is answered from the store's
  // thread once the commit that holds it has been made.
  void handle(const HttpRequest& request, Respond respond);
  // The same, waiting for the answer.
  HttpResponse handle(const HttpRequest& request);

  // The metrics page, with the server's count of open connections.
  std::string metricsText(uint64_t openConnections);

 private:
  void post(const HttpRequest& request, int64_t now, Respond respond);
  HttpResponse redirect(const HttpRequest& request, bool withinLimit);
  HttpResponse health();
  // The answer to a failed database operation, counted.
  HttpResponse storeFailed(const StoreStatus& status, bool json);
  HttpResponse gamePage(const GameConfig& game);
  HttpResponse levelPage(const GameConfig& game, uint32_t level,
                         const HttpRequest& request, bool json);
  HttpResponse placePage(const GameConfig& game, uint32_t level,
                         const HttpRequest& request, bool json);
  // The address the rate limit counts: the direct peer, or the last
  // address in X-Forwarded-For when the peer is a trusted proxy.
  std::string clientAddress(const HttpRequest& request) const;

  const PortalConfig& config_;
  ServingStore& store_;
  Clock clock_;
  const std::vector<Route> routes_;
  RateLimiter addressLimiter_;
  RateLimiter pageLimiter_;
  RateLimiter machineLimiter_;
  // The redirect link's own, so that following it costs no post.
  RateLimiter redirectLimiter_;
  // Shared with the answers that a post's commit gives on the store's
  // thread.
  std::shared_ptr<PortalMetrics> metrics_;
  BoardCache boards_;
};

// The address of a player's place on a level's board.
std::string placeLink(const GameConfig& game, uint32_t level,
                      const std::string& machineId, const std::string& name);

}  // namespace ruvoreviv::portal
