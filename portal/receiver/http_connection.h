// One client connection of the HTTP server, as a chain of asynchronous
// steps on the thread of its own I/O context: waiting for a request (the idle
// limit), its head (size, count and time limits), its body (kept up to the
// bound, read to its end and dropped above it), the handler, the answer's write
// (its time limit). Pipelined requests wait in the read buffer and are
// answered in order, one after the other. Internal to http_server.cc.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "portal/receiver/http_server.h"

namespace ruvoreviv::portal::http {

namespace net = boost::asio;
using tcp = net::ip::tcp;

class Connection;

// What the connections of one server share with it.
struct ServerState {
  HttpServerOptions options;
  HttpServer::Handler handler;

  std::mutex mutex;  // everything below
  std::unordered_map<Connection*, std::weak_ptr<Connection>> open;
  std::unordered_map<std::string, uint32_t> perAddress;
  bool stopping = false;
  // Keep the threads serving until the last connection is closed after a
  // stop, one for each thread's I/O context.
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;

  // Counts a new connection from peer in; false when a limit is reached.
  bool admit(const std::string& peer);
  void closed(Connection* connection, const std::string& peer);
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<ServerState> server,
             std::string peer);
  ~Connection();

  void start();
  // Closes the connection once it is between requests.
  void stop();

 private:
  enum class Phase { Idle, Head, Body, Handling, Writing, Closing };

  void awaitRequest();
  void readHead();
  void onHead(boost::system::error_code error);
  void readBody();
  void readBodyPiece();
  void onBodyPiece(boost::system::error_code error);
  void dispatch();
  void answer(HttpResponse response, bool close);
  void onWritten(boost::system::error_code error, bool keepAlive);
  void refuse(int status, const char* reason);
  // Shuts the sending side and reads what the client still sends, for a
  // short while, so that it gets the answer rather than a reset.
  void linger();
  void drain();
  void close();

  void arm(uint32_t milliseconds);
  void disarm();
  void awaitDeadline();
  void onDeadline();
  void logAnswer(int status);

  tcp::socket socket_;
  std::shared_ptr<ServerState> server_;
  const std::string peer_;
  net::steady_timer timer_;
  std::chrono::steady_clock::time_point deadline_ =
      std::chrono::steady_clock::time_point::max();  // max: none
  bool waiting_ = false;                             // the timer has a wait
  uint64_t waits_ = 0;  // the number of the timer's latest wait
  boost::beast::flat_buffer buffer_;
  std::optional<
      boost::beast::http::request_parser<boost::beast::http::buffer_body>>
      parser_;
  std::string scratch_;  // where a dropped body goes
  size_t lingered_ = 0;  // bytes read after a refusal
  HttpRequest request_;
  Phase phase_ = Phase::Idle;
  bool timedOut_ = false;
  bool stopping_ = false;
  bool closed_ = false;
  bool keepAlive_ = false;
  bool head_ = false;  // a HEAD request: the answer has no body
  unsigned version_ = 11;
  std::string logMethod_;
  std::string logPath_;
  std::chrono::steady_clock::time_point started_;
  std::unique_ptr<boost::beast::http::response<boost::beast::http::string_body>>
      response_;
};

}  // namespace ruvoreviv::portal::http
