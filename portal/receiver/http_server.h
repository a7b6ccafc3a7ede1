// The receiver on the network: cpp-httplib's server in front of a request
// handler, with the body bounded, TCP_NODELAY on its connections, one log
// line per request on stderr, and a stop that lets the requests in flight
// finish.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>

#include "portal/receiver/portal.h"

namespace ruvoreviv::portal {

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  // threads: requests served at once (each keep-alive connection holds
  // one while it is open). log: one line per request on stderr.
  HttpServer(uint32_t threads, Handler handler, bool log);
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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Serves the portal until SIGTERM or SIGINT; false, with error set, when
// the address cannot be bound. Once listening it prints "listening on
// http://HOST:PORT" on stderr, with the port it got when the configuration
// asked for 0.
bool serveHttp(const PortalConfig& config, Portal& portal, std::string* error);

// A log line's text of an outside value: control characters, backslashes
// and bytes above 0x7E as \xNN, so that no request can forge or break a
// log line, and no more than 256 bytes of it.
std::string loggable(const std::string& text);

}  // namespace ruvoreviv::portal
