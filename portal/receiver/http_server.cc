#include "portal/receiver/http_server.h"

#include <dirent.h>
#include <httplib.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "portal/receiver/answers.h"
#include "portal/receiver/clock.h"

namespace ruvoreviv::portal {
namespace {

// Requests on one connection before the server closes it; high enough
// that a portal's web server keeps its connections.
constexpr size_t kKeepAliveRequests = 10000;

// When the request being served on this thread was read; set as routing
// starts, read by the log line.
thread_local std::chrono::steady_clock::time_point requestStart;
// The Content-Type of a multipart request, which routing hides from the
// library: it would parse the body as multipart, and stop reading it where
// that fails. The receiver takes no multipart body; it reads it as bytes
// and refuses it by its type.
thread_local std::string multipartType;

std::string lastHeader(const httplib::Request& request, const char* name) {
  size_t count = request.get_header_value_count(name);
  return count == 0 ? "" : request.get_header_value(name, count - 1);
}

HttpRequest toRequest(const httplib::Request& from) {
  HttpRequest request;
  request.method = from.method;
  request.path = from.path;
  size_t question = from.target.find('?');
  if (question != std::string::npos) {
    request.query = from.target.substr(question + 1);
  }
  request.contentType =
      multipartType.empty() ? lastHeader(from, "Content-Type") : multipartType;
  request.forwardedFor = lastHeader(from, "X-Forwarded-For");
  request.peer = from.remote_addr;
  return request;
}

void answer(const HttpResponse& from, httplib::Response& to) {
  to.status = from.status;
  for (const auto& [name, value] : from.headers) to.set_header(name, value);
  to.set_content(from.body, from.contentType.c_str());
}

// The socket of the connection a request came on, found by its two
// addresses (the library does not hand it to handlers); -1 if none.
int connectionSocket(const httplib::Request& request) {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int found = -1;
  while (dirent* entry = readdir(folder)) {
    int fd = atoi(entry->d_name);
    sockaddr_storage peer, local;
    socklen_t peerSize = sizeof peer, localSize = sizeof local;
    char host[NI_MAXHOST], peerPort[NI_MAXSERV], localPort[NI_MAXSERV];
    if (fd < 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) ||
        getnameinfo(reinterpret_cast<sockaddr*>(&peer), peerSize, host,
                    sizeof host, peerPort, sizeof peerPort,
                    NI_NUMERICHOST | NI_NUMERICSERV) ||
        getnameinfo(reinterpret_cast<sockaddr*>(&local), localSize, nullptr, 0,
                    localPort, sizeof localPort, NI_NUMERICSERV)) {
      continue;
    }
    if (request.remote_addr == host &&
        std::to_string(request.remote_port) == peerPort &&
        std::to_string(request.local_port) == localPort) {
      found = fd;
      break;
    }
  }
  closedir(folder);
  return found;
}

// Reads the body through the library's reader, keeping at most the bound.
// A larger body is still read to its end and dropped: the library keeps the
// connection open after the answer, and what was left unread would be
// taken for the next request (a request smuggled past a proxy that shares
// its connections). The library skips a body announced larger than its
// payload bound itself; a chunked one is dropped here. A body whose reading
// failed (a broken chunk, a multipart body, which the library insists on
// parsing unless it is told otherwise at routing) leaves the connection at
// an unknown place: its reading side is shut, so that the library ends it
// after the answer.
void readBody(const httplib::Request& from, const httplib::ContentReader& read,
              HttpRequest* request) {
  auto keep = [request](const char* data, size_t size) {
    if (request->body.size() + size > kMaxBodyBytes) {
      request->bodyTooLarge = true;
      request->body.clear();
    }
    if (!request->bodyTooLarge) request->body.append(data, size);
    return true;
  };
  if (read(keep)) return;
  request->body.clear();
  std::string length = from.get_header_value("Content-Length");
  bool digits = !length.empty() && length.size() <= 12 &&
                length.find_first_not_of("0123456789") == std::string::npos;
  if (digits && std::stoull(length) > kMaxBodyBytes) {
    request->bodyTooLarge = true;  // skipped whole by the library
    return;
  }
  request->bodyBroken = true;
  int socket = connectionSocket(from);
  if (socket >= 0) shutdown(socket, SHUT_RD);
}

void logRequest(const httplib::Request& request,
                const httplib::Response& response) {
  double ms = std::chrono::duration<double, std::milli>(
                  std::chrono::steady_clock::now() - requestStart)
                  .count();
  // Method and path only: the query and the body (Data1) stay out.
  fprintf(stderr, "%s %s %s %d %.3f ms\n", isoTime(systemNowMs()).c_str(),
          loggable(request.method).c_str(), loggable(request.path).c_str(),
          response.status, ms);
}

}  // namespace

std::string loggable(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  constexpr size_t kMaxLogged = 256;
  std::string out;
  for (char c : text.substr(0, kMaxLogged)) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '\\') {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  if (text.size() > kMaxLogged) out += "...";
  return out;
}

struct HttpServer::Impl {
  httplib::Server server;
};

HttpServer::HttpServer(uint32_t threads, Handler handler, bool log)
    : impl_(std::make_unique<Impl>()) {
  httplib::Server& server = impl_->server;
  server.new_task_queue = [threads] {
    return new httplib::ThreadPool(threads);
  };
  // Without it a keep-alive answer waits for the client's delayed ACK.
  server.set_tcp_nodelay(true);
  // The library's default shares the port with any other listener of the
  // same user (SO_REUSEPORT), so a second receiver would start silently and
  // take half the connections; a restart only needs SO_REUSEADDR.
  server.set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_keep_alive_max_count(kKeepAliveRequests);
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_pre_routing_handler(
      [](const httplib::Request& from, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        multipartType.clear();
        if (from.is_multipart_form_data()) {
          // The library's own request object, not made const by it.
          httplib::Request& request = const_cast<httplib::Request&>(from);
          multipartType = request.get_header_value("Content-Type");
          request.headers.erase("Content-Type");
          request.headers.emplace("Content-Type", "application/octet-stream");
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
  auto plain = [handler](const httplib::Request& from, httplib::Response& to) {
    answer(handler(toRequest(from)), to);
  };
  auto withBody = [handler](const httplib::Request& from, httplib::Response& to,
                            const httplib::ContentReader& read) {
    HttpRequest request = toRequest(from);
    readBody(from, read, &request);
    answer(handler(request), to);
  };
  server.Get(".*", plain);
  server.Options(".*", plain);
  server.Post(".*", withBody);
  server.Put(".*", withBody);
  server.Patch(".*", withBody);
  server.Delete(".*", withBody);
  // What the library refuses before a handler runs gets a page too.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& to) {
        if (!to.body.empty()) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        answer(refusal(to.status, "The request was not understood."), to);
        return httplib::Server::HandlerResponse::Handled;
      }));
  if (log) server.set_logger(logRequest);
}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& host, uint16_t port) {
  if (port == 0) return impl_->server.bind_to_any_port(host);
  return impl_->server.bind_to_port(host, port) ? port : -1;
}

void HttpServer::run() { impl_->server.listen_after_bind(); }

void HttpServer::stop() { impl_->server.stop(); }

bool serveHttp(const PortalConfig& config, Portal& portal, std::string* error) {
  // The stop signals go to one waiting thread, never to a worker in the
  // middle of a request: they are blocked here, before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  HttpServer server(
      config.threads,
      [&portal](const HttpRequest& request) { return portal.handle(request); },
      true);
  int port = server.bind(config.host, config.port);
  if (port <= 0) {
    *error =
        "cannot listen on " + config.host + ":" + std::to_string(config.port);
    return false;
  }
  bool brackets = config.host.find(':') != std::string::npos;
  fprintf(stderr, "ruvoreviv-portal: listening on http://%s%s%s:%d\n",
          brackets ? "[" : "", config.host.c_str(), brackets ? "]" : "", port);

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
  return true;
}

}  // namespace ruvoreviv::portal
