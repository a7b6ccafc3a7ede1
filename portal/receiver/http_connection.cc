/*
 * Serves one HTTP connection as a chain of asynchronous steps: awaitRequest waits for bytes,
 * readHead and onHead take the request's head, readBody collects the body in pieces, dispatch
 * calls the handler, and answer writes the response; onWritten then starts over or lingers and
 * closes. phase_ tells the timer and stop() which step is running, and one deadline, moved by arm
 * and disarm, covers it. Pending operations hold a shared_ptr to the connection, so it is
 * destroyed once the last of them has ended, and its destructor gives its place in ServerState
 * back.
 */
#include "portal/receiver/http_connection.h"

#include <stdio.h>
#include <strings.h>

#include <algorithm>

#include "portal/receiver/answers.h"
#include "portal/receiver/clock.h"

namespace ruvoreviv::portal::http {
namespace {

namespace beast = boost::beast;
using boost::system::error_code;

// A body is read in pieces of this size.
constexpr size_t kPieceBytes = 16 * 1024;
// Above the kept bound a body is read to its end and dropped, so that
// nothing in it is taken for a request of its own; one larger still ends
// the connection after its 413.
constexpr uint64_t kMaxDroppedBodyBytes = 1024 * 1024;
// How long a connection that is closed after a refusal still reads.
constexpr uint32_t kLingerMs = 1000;
constexpr size_t kMaxLingerBytes = 1024 * 1024;

// %XX escapes decoded; a broken one is kept as it is.
std::string decodePath(std::string_view path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    // One pass only: "%2541" becomes "%41" and is not decoded again, while "100%" and "%4x" stay
    // as they are.
    if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 &&
        hex(path[i + 2]) >= 0) {
      out.push_back(
          static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2])));
      i += 2;
    } else {
      out.push_back(path[i]);
    }
  }
  return out;
}

// The last of the fields of that name, or "".
std::string lastField(const beast::http::fields& fields,
                      std::string_view name) {
  std::string value;
  auto range = fields.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) {
    value = std::string(it->value());
  }
  return value;
}

}  // namespace

// A true answer has already counted the peer; the destructor of its Connection takes the count
// back through closed(), so the two must pair up.
bool ServerState::admit(const std::string& peer) {
  std::lock_guard<std::mutex> lock(mutex);
  const HttpLimits& limits = options.limits;
  if (stopping || open.size() >= limits.maxConnections) return false;
  const std::vector<std::string>& unlimited = options.unlimitedPeers;
  bool counted =
      std::find(unlimited.begin(), unlimited.end(), peer) == unlimited.end();
  if (counted && perAddress[peer] >= limits.maxConnectionsPerAddress) {
    return false;
  }
  // Unlimited peers are counted too, only not held to the limit, so that closed() need not tell
  // them apart.
  ++perAddress[peer];
  return true;
}

// Runs in the destructor of Connection and takes the mutex, so the last reference to a connection
// must not be dropped while that mutex is held. An address loses its entry with its last
// connection, which keeps the map from growing with every peer ever seen.
void ServerState::closed(Connection* connection, const std::string& peer) {
  std::lock_guard<std::mutex> lock(mutex);
  open.erase(connection);
  auto count = perAddress.find(peer);
  if (count != perAddress.end() && --count->second == 0) {
    perAddress.erase(count);
  }
  if (stopping && open.empty()) work.clear();
}

Connection::Connection(tcp::socket socket, std::shared_ptr<ServerState> server,
                       std::string peer)
    : socket_(std::move(socket)),
      server_(std::move(server)),
      peer_(std::move(peer)),
      timer_(socket_.get_executor()),
      // Room for one request's head and the start of what follows it.
      buffer_(server_->options.limits.maxHeaderBytes + kPieceBytes) {}

Connection::~Connection() { server_->closed(this, peer_); }

// shared_from_this needs a shared_ptr that already owns the connection, so this cannot be done in
// the constructor.
void Connection::start() {
  net::dispatch(socket_.get_executor(),
                [self = shared_from_this()] { self->awaitRequest(); });
}

// Posted, so that another thread may call it: stopping_ and phase_ are touched on the connection's
// own executor.
void Connection::stop() {
  net::post(socket_.get_executor(), [self = shared_from_this()] {
    self->stopping_ = true;
    // Between requests: closed now; otherwise after the answer.
    if (self->phase_ == Phase::Idle) self->close();
  });
}

void Connection::awaitRequest() {
  if (stopping_) return close();
  // A pipelined request is read at once.
  if (buffer_.size() > 0) return readHead();
  phase_ = Phase::Idle;
  buffer_.shrink_to_fit();  // an idle connection holds no buffer
  arm(server_->options.limits.idleTimeoutMs);
  socket_.async_wait(tcp::socket::wait_read,
                     [self = shared_from_this()](error_code error) {
                       if (error || self->closed_) return self->close();
                       self->readHead();
                     });
}

void Connection::readHead() {
  phase_ = Phase::Head;
  started_ = std::chrono::steady_clock::now();
  request_ = HttpRequest{};
  logMethod_.clear();
  logPath_.clear();
  head_ = false;
  version_ = 11;
  parser_.emplace();
  parser_->header_limit(server_->options.limits.maxHeaderBytes);
  parser_->body_limit(kMaxDroppedBodyBytes);
  arm(server_->options.limits.headerTimeoutMs);
  beast::http::async_read_header(
      socket_, buffer_, *parser_,
      [self = shared_from_this()](error_code error, size_t) {
        self->onHead(error);
      });
}

void Connection::onHead(error_code error) {
  if (closed_) return;
  const HttpLimits& limits = server_->options.limits;
  if (error) {
    // The method and path of the request line, when it came, for the log.
    std::string_view text(static_cast<const char*>(buffer_.data().data()),
                          buffer_.size());
    size_t lineEnd = text.find("\r\n");
    std::string_view line = text.substr(0, lineEnd);
    size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      logMethod_ = std::string(line.substr(0, space));
      std::string_view target = line.substr(space + 1);
      target = target.substr(0, target.find(' '));
      logPath_ = decodePath(target.substr(0, target.find('?')));
    }
    // Tested before the error codes: onDeadline cancels the read, which then reports
    // operation_aborted and would be closed below without its 408.
    if (timedOut_) return refuse(408, "The request took too long to arrive.");
    if (error == beast::http::error::end_of_stream ||
        error == net::error::eof || error == net::error::connection_reset ||
        error == net::error::operation_aborted) {
      return close();
    }
    if (error == beast::http::error::header_limit ||
        error == beast::http::error::buffer_overflow) {
      // The parser's error does not tell a long line from large headers, so the first line end
      // decides: with a limit of 8192, one at 9000 gives 414 and one at 200 gives 431. Without a
      // line end, the bytes received so far are compared.
      bool longLine = lineEnd == std::string_view::npos
                          ? text.size() > limits.maxRequestLineBytes
                          : lineEnd > limits.maxRequestLineBytes;
      if (longLine) return refuse(414, "The request line is too long.");
      return refuse(431, "The request's header fields are too large.");
    }
    return refuse(400, "The request was not understood.");
  }
  const auto& message = parser_->get();
  version_ = message.version();
  logMethod_ = std::string(message.method_string());
  std::string_view target = message.target();
  size_t question = target.find('?');
  logPath_ = decodePath(target.substr(0, question));
  if (logMethod_.size() + target.size() + 11 > limits.maxRequestLineBytes) {
    return refuse(414, "The request line is too long.");
  }
  size_t fields = std::distance(message.begin(), message.end());
  if (fields > limits.maxHeaders) {
    return refuse(431, "The request has too many header fields.");
  }
  request_.method = logMethod_;
  request_.path = logPath_;
  if (question != std::string_view::npos) {
    request_.query = std::string(target.substr(question + 1));
  }
  request_.contentType = lastField(message, "Content-Type");
  request_.forwardedFor = lastField(message, "X-Forwarded-For");
  request_.peer = peer_;
  keepAlive_ = message.keep_alive();
  head_ = message.method() == beast::http::verb::head;
  if (parser_->is_done()) return dispatch();
  std::string expect = lastField(message, "Expect");
  if (strcasecmp(expect.c_str(), "100-continue") == 0) {
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    // net::buffer does not copy, so the text is static; the 1 leaves out its ending zero. The
    // header deadline still runs during this write.
    net::async_write(socket_, net::buffer(kContinue, sizeof kContinue - 1),
                     [self = shared_from_this()](error_code error, size_t) {
                       if (error || self->closed_) return self->close();
                       self->readBody();
                     });
    return;
  }
  readBody();
}

void Connection::readBody() {
  phase_ = Phase::Body;
  arm(server_->options.limits.bodyTimeoutMs);
  readBodyPiece();
}

void Connection::readBodyPiece() {
  auto& piece = parser_->get().body();
  char* room;
  // A body over the bound is still read, but into a scratch buffer that each piece overwrites, so
  // it takes no more memory.
  if (request_.bodyTooLarge) {
    scratch_.resize(kPieceBytes);
    room = scratch_.data();
  } else {
    size_t at = request_.body.size();
    request_.body.resize(at + kPieceBytes);
    room = request_.body.data() + at;
  }
  piece.data = room;
  piece.size = kPieceBytes;
  beast::http::async_read(
      socket_, buffer_, *parser_,
      [self = shared_from_this()](error_code error, size_t) {
        self->onBodyPiece(error);
      });
}

void Connection::onBodyPiece(error_code error) {
  if (closed_) return;
  // Beast leaves in size the room it did not use: with 5000 of 16384 bytes left over, 11384 were
  // filled, and the body is cut back to them.
  size_t filled = kPieceBytes - parser_->get().body().size;
  if (!request_.bodyTooLarge) {
    request_.body.resize(request_.body.size() - kPieceBytes + filled);
    if (request_.body.size() > kMaxBodyBytes) {
      request_.bodyTooLarge = true;
      // A swap, as clear() would keep the memory. If the rest arrives in order, the handler gets
      // the request with bodyTooLarge set and an empty body.
      std::string().swap(request_.body);
    }
  }
  // need_buffer only says that the piece is full; the next readBodyPiece offers new room.
  if (error == beast::http::error::need_buffer) error = {};
  if (timedOut_) return refuse(408, "The body took too long to arrive.");
  if (error == beast::http::error::body_limit) {
    return refuse(413, "The body is far too large.");
  }
  if (error) {
    if (error == beast::http::error::partial_message ||
        error == net::error::eof || error == net::error::connection_reset) {
      return close();
    }
    return refuse(400, "The body broke off.");
  }
  if (!parser_->is_done()) return readBodyPiece();
  std::string().swap(scratch_);
  dispatch();
}

void Connection::dispatch() {
  phase_ = Phase::Handling;
  disarm();
  // The answer comes back to this connection's thread from whichever
  // thread gives it (a post's: the store's committer), at once when it is
  // given on that thread.
  server_->handler(
      std::move(request_), [self = shared_from_this()](HttpResponse response) {
        net::dispatch(self->socket_.get_executor(),
                      [self, response = std::move(response)]() mutable {
                        self->answer(std::move(response), false);
                      });
      });
}

void Connection::answer(HttpResponse from, bool close) {
  if (closed_) return;
  namespace h = beast::http;
  // Held in a member because async_write refers to the message until it has ended; onWritten frees
  // it.
  response_ = std::make_unique<h::response<h::string_body>>(
      static_cast<h::status>(from.status), version_ == 10 ? 10 : 11);
  h::response<h::string_body>& to = *response_;
  to.set(h::field::content_type, from.contentType);
  for (const auto& [name, value] : from.headers) to.set(name, value);
  to.body() = std::move(from.body);
  bool keepAlive = keepAlive_ && !close && !stopping_;
  to.keep_alive(keepAlive);
  to.prepare_payload();
  // A HEAD answer states the length of the body it leaves out, so the length is taken before the
  // clear and set again after it.
  if (head_) {
    size_t length = to.body().size();
    to.body().clear();
    to.content_length(length);
  }
  phase_ = Phase::Writing;
  arm(server_->options.limits.writeTimeoutMs);
  h::async_write(
      socket_, to,
      [self = shared_from_this(), keepAlive](error_code error, size_t) {
        self->onWritten(error, keepAlive);
      });
}

void Connection::onWritten(error_code error, bool keepAlive) {
  int status = static_cast<int>(response_->result_int());
  response_.reset();
  // Logged before closed_ is looked at, so that an answer cut off by the write deadline has its
  // line too.
  logAnswer(status);
  if (closed_) return;
  if (error) return close();
  if (!keepAlive) return linger();
  awaitRequest();
}

// The connection closes after the answer, because what is left of a refused request could be taken
// for the start of the next.
void Connection::refuse(int status, const char* reason) {
  timedOut_ = false;
  answer(refusal(status, reason), true);
}

void Connection::linger() {
  phase_ = Phase::Closing;
  error_code ignored;
  // Ends the sending side only. Closing with unread input makes TCP reset the connection, which
  // can cost the client the answer just sent; so input is read and dropped until the client
  // closes, the time is up or the byte bound is passed.
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
  arm(kLingerMs);
  lingered_ = 0;
  scratch_.resize(kPieceBytes);
  drain();
}

void Connection::drain() {
  socket_.async_read_some(
      net::buffer(scratch_),
      [self = shared_from_this()](error_code error, size_t read) {
        self->lingered_ += read;
        if (error || self->closed_ || self->timedOut_ ||
            self->lingered_ > kMaxLingerBytes) {
          return self->close();
        }
        self->drain();
      });
}

void Connection::close() {
  if (closed_) return;
  // Handlers still pending find this set, do nothing more and let go of their references; a second
  // close() returns at once.
  closed_ = true;
  disarm();
  timer_.cancel();  // its wait holds the connection
  error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

// From idle to head, for example, the timer set for 5000 ms stays: it wakes, finds the head's
// later deadline and waits for the rest.
void Connection::arm(uint32_t milliseconds) {
  timedOut_ = false;
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::milliseconds(milliseconds);
  // A wait that ends no later than the new deadline goes on and then
  // waits again for the rest: a request moves its deadline several times,
  // and the timer is set anew only when the deadline comes sooner.
  if (!waiting_ || timer_.expiry() > deadline_) awaitDeadline();
}

// The timer is left running; when it wakes it finds the farthest time point and does nothing.
void Connection::disarm() {
  deadline_ = std::chrono::steady_clock::time_point::max();
}

void Connection::awaitDeadline() {
  // Setting a new expiry ends the old wait with an error, and its handler can run after the new
  // wait began. The number tells them apart, so that the old one does not clear waiting_ for its
  // successor.
  uint64_t wait = ++waits_;
  waiting_ = true;
  timer_.expires_at(deadline_);
  timer_.async_wait([self = shared_from_this(), wait](error_code error) {
    if (wait != self->waits_) return;  // replaced by a sooner one
    self->waiting_ = false;
    if (error || self->closed_ ||
        self->deadline_ == std::chrono::steady_clock::time_point::max()) {
      return;
    }
    if (std::chrono::steady_clock::now() < self->deadline_) {
      return self->awaitDeadline();
    }
    self->onDeadline();
  });
}

void Connection::onDeadline() {
  timedOut_ = true;
  if (phase_ == Phase::Head || phase_ == Phase::Body) {
    // The read ends, and its handler answers 408.
    error_code ignored;
    socket_.cancel(ignored);
    return;
  }
  // When idle, writing or lingering there is no 408 to send, so the connection just ends.
  close();
}

void Connection::logAnswer(int status) {
  if (!server_->options.log) return;
  double ms = std::chrono::duration<double, std::milli>(
                  std::chrono::steady_clock::now() - started_)
                  .count();
  // Method and path only: the query and the body (Data1) stay out.
  fprintf(stderr, "%s %s %s %d %.3f ms\n", isoTime(systemNowMs()).c_str(),
          logMethod_.empty() ? "-" : loggable(logMethod_).c_str(),
          logPath_.empty() ? "-" : loggable(logPath_).c_str(), status, ms);
}

}  // namespace ruvoreviv::portal::http
