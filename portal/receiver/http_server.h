// The receiver on the network: an event-driven HTTP/1.1 server on
// Boost.Beast and Asio. A few threads serve any number of connections;
// each connection is held to the limits of HttpLimits (its head's size,
// the time of each part of an exchange, connections in all and per
// address), answers pipelined requests in order, and waits for a post's
// commit without holding a thread. One log line per request on stderr;
// a stop that lets the requests in flight finish.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "portal/receiver/config.h"
#include "portal/receiver/portal.h"

namespace ruvoreviv::portal {

struct HttpServerOptions {
  uint32_t threads = 4;
  HttpLimits limits;
  // Peers without a per-address connection limit: the web servers in front.
  std::vector<std::string> unlimitedPeers;
  bool log = false;  // one line per request on stderr
};

class HttpServer {
 public:
  // Called on a serving thread; answers through respond, at once or later
  // from any thread.
  using Handler = std::function<void(HttpRequest request, Respond respond)>;

  HttpServer(const HttpServerOptions& options, Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The port it listens on (the one it got for 0), or -1.
  int bind(const std::string& host, uint16_t port);
  // Serves until stop(); then returns once the requests in flight have
  // been answered.
  void run();
  // From any thread.
  void stop();
  // Client connections open now; from any thread.
  uint64_t openConnections();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Serves the portal until SIGTERM or SIGINT; false, with error set, when
// an address cannot be bound. Once listening it prints "listening on
// http://HOST:PORT" on stderr, with the port it got when the configuration
// asked for 0, after "metrics on http://HOST:PORT/metrics" when the
// configuration has a metrics address.
bool serveHttp(const PortalConfig& config, Portal& portal, std::string* error);

// A log line's text of an outside value: control characters, backslashes
// and bytes above 0x7E as \xNN, so that no request can forge or break a
// log line, and no more than 256 bytes of it.
std::string loggable(const std::string& text);

}  // namespace ruvoreviv::portal
