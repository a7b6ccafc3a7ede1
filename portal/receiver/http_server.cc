#include "portal/receiver/http_server.h"

#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "portal/clean_text.h"
#include "portal/receiver/answers.h"
#include "portal/receiver/http_connection.h"

namespace ruvoreviv::portal {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

// How long accepting pauses when the process is out of file descriptors.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// The answer to a connection over a limit, written without waiting: it
// is short enough for any socket buffer.
constexpr char kTooManyConnections[] =
    "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\n"
    "Retry-After: 5\r\nContent-Length: 0\r\n\r\n";

}  // namespace

std::string loggable(const std::string& text) {
  constexpr size_t kMaxLogged = 256;
  std::string out;
  for (char c : text.substr(0, kMaxLogged)) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '\\') {
      appendHexEscape(out, byte);
    } else {
      out.push_back(c);
    }
  }
  if (text.size() > kMaxLogged) out += "...";
  return out;
}

// One I/O context a thread: a connection lives on one of them, taken in
// turn, so that its steps never need a lock against each other; the
// acceptor lives on the first.
struct HttpServer::Impl {
  explicit Impl(uint32_t threads) : contexts(makeContexts(threads)) {}

  static std::vector<std::unique_ptr<net::io_context>> makeContexts(
      uint32_t threads) {
    std::vector<std::unique_ptr<net::io_context>> made;
    for (uint32_t i = 0; i < threads; ++i) {
      made.push_back(std::make_unique<net::io_context>(1));
    }
    return made;
  }

  std::vector<std::unique_ptr<net::io_context>> contexts;
  size_t nextContext = 0;  // the acceptor's only
  tcp::acceptor acceptor{*contexts.front()};
  net::steady_timer acceptPause{*contexts.front()};
  std::shared_ptr<http::ServerState> state =
      std::make_shared<http::ServerState>();

  void accept() {
    net::io_context& context = *contexts[nextContext];
    nextContext = (nextContext + 1) % contexts.size();
    acceptor.async_accept(
        context, [this](error_code error, tcp::socket socket) {
          if (!acceptor.is_open()) return;  // stopped
          if (error) {
            // Out of descriptors or memory: try again shortly rather than
            // spin.
            acceptPause.expires_after(kAcceptPause);
            acceptPause.async_wait([this](error_code) { accept(); });
            return;
          }
          admit(std::move(socket));
          accept();
        });
  }

  void admit(tcp::socket socket) {
    error_code failed;
    tcp::endpoint peer = socket.remote_endpoint(failed);
    if (failed) return;
    std::string address = peer.address().to_string();
    // Without it a keep-alive answer waits for the client's delayed ACK.
    socket.set_option(tcp::no_delay(true), failed);
    if (!state->admit(address)) {
      socket.non_blocking(true, failed);
      socket.send(
          net::buffer(kTooManyConnections, sizeof kTooManyConnections - 1), 0,
          failed);
      socket.close(failed);
      return;
    }
    auto connection =
        std::make_shared<http::Connection>(std::move(socket), state, address);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->open.emplace(connection.get(), connection);
    }
    connection->start();
  }
};

HttpServer::HttpServer(const HttpServerOptions& options, Handler handler)
    : impl_(std::make_unique<Impl>(std::max<uint32_t>(1, options.threads))) {
  impl_->state->options = options;
  impl_->state->handler = std::move(handler);
}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& host, uint16_t port) {
  error_code failed;
  tcp::resolver resolver(*impl_->contexts.front());
  auto found = resolver.resolve(host, std::to_string(port),
                                tcp::resolver::passive, failed);
  if (failed || found.empty()) return -1;
  tcp::endpoint endpoint = found.begin()->endpoint();
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), failed);
  // SO_REUSEADDR only, for a restart; never SO_REUSEPORT, with which a
  // second receiver would start silently and take half the connections.
  if (!failed) acceptor.set_option(tcp::acceptor::reuse_address(true), failed);
  if (!failed) acceptor.bind(endpoint, failed);
  if (!failed) {
    acceptor.listen(
        static_cast<int>(impl_->state->options.limits.listenBacklog), failed);
  }
  if (failed) {
    acceptor.close(failed);
    return -1;
  }
  return acceptor.local_endpoint().port();
}

void HttpServer::run() {
  {
    std::lock_guard<std::mutex> lock(impl_->state->mutex);
    if (impl_->state->stopping) return;
    for (auto& context : impl_->contexts) {
      impl_->state->work.push_back(net::make_work_guard(*context));
    }
  }
  net::post(impl_->acceptor.get_executor(), [this] { impl_->accept(); });
  std::vector<std::thread> threads;
  for (size_t i = 1; i < impl_->contexts.size(); ++i) {
    threads.emplace_back([this, i] { impl_->contexts[i]->run(); });
  }
  impl_->contexts.front()->run();
  for (std::thread& thread : threads) thread.join();
}

void HttpServer::stop() {
  net::post(impl_->acceptor.get_executor(), [this] {
    error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->acceptPause.cancel();
    std::vector<std::shared_ptr<http::Connection>> open;
    {
      std::lock_guard<std::mutex> lock(impl_->state->mutex);
      impl_->state->stopping = true;
      for (const auto& [key, connection] : impl_->state->open) {
        if (auto alive = connection.lock()) open.push_back(alive);
      }
      if (impl_->state->open.empty()) impl_->state->work.clear();
    }
    for (const auto& connection : open) connection->stop();
  });
}

uint64_t HttpServer::openConnections() {
  std::lock_guard<std::mutex> lock(impl_->state->mutex);
  return impl_->state->open.size();
}

namespace {

std::string urlOf(const std::string& host, int port) {
  bool brackets = host.find(':') != std::string::npos;
  return std::string("http://") + (brackets ? "[" : "") + host +
         (brackets ? "]" : "") + ":" + std::to_string(port);
}

// The metrics page alone, on its own address and thread, so that a
// scraper neither shares the portal's limits nor shows on its pages.
std::unique_ptr<HttpServer> metricsServer(Portal& portal, HttpServer& served) {
  HttpServerOptions options;
  options.threads = 1;
  return std::make_unique<HttpServer>(
      options, [&portal, &served](HttpRequest request, Respond respond) {
        HttpResponse response;
        if (request.path != "/metrics") {
          response = refusal(404, "No such page.");
        } else if (request.method != "GET" && request.method != "HEAD") {
          response = refusal(405, "This address takes GET only.");
          response.headers.emplace_back("Allow", "GET");
        } else {
          response.contentType = "text/plain; version=0.0.4; charset=utf-8";
          response.body = portal.metricsText(served.openConnections());
        }
        respond(std::move(response));
      });
}

}  // namespace

bool serveHttp(const PortalConfig& config, Portal& portal, std::string* error) {
  // The stop signals go to one waiting thread, never to a worker in the
  // middle of a request: they are blocked here, before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Each connection is a descriptor: as many as the system lets this user
  // have, not the shell's customary 1,024.
  rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
      files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  HttpServerOptions options;
  options.threads = config.threads;
  options.limits = config.http;
  options.unlimitedPeers = config.trustedProxies;
  options.log = true;
  HttpServer server(options, [&portal](HttpRequest request, Respond respond) {
    portal.handle(request, std::move(respond));
  });
  std::unique_ptr<HttpServer> metrics;
  if (!config.metricsHost.empty()) {
    metrics = metricsServer(portal, server);
    int port = metrics->bind(config.metricsHost, config.metricsPort);
    if (port <= 0) {
      *error = "cannot listen on " + config.metricsHost + ":" +
               std::to_string(config.metricsPort) + " for the metrics";
      return false;
    }
    fprintf(stderr, "ruvoreviv-portal: metrics on %s/metrics\n",
            urlOf(config.metricsHost, port).c_str());
  }
  int port = server.bind(config.host, config.port);
  if (port <= 0) {
    *error =
        "cannot listen on " + config.host + ":" + std::to_string(config.port);
    return false;
  }
  fprintf(stderr, "ruvoreviv-portal: listening on %s\n",
          urlOf(config.host, port).c_str());
  std::thread metricsThread;
  if (metrics) metricsThread = std::thread([&] { metrics->run(); });

  std::atomic<bool> stopped{false};
  std::thread waiter([&] {
    timespec tick = {0, 200 * 1000 * 1000};
    while (!stopped) {
      int signal = sigtimedwait(&stopSignals, nullptr, &tick);
      if (signal == SIGTERM || signal == SIGINT) {
        fprintf(stderr, "ruvoreviv-portal: stopping on signal %d\n", signal);
        server.stop();
        return;
      }
    }
  });
  server.run();
  stopped = true;
  waiter.join();
  if (metrics) {
    metrics->stop();
    metricsThread.join();
  }
  return true;
}

}  // namespace ruvoreviv::portal
