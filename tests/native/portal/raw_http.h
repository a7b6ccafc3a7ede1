// HTTP on a bare loopback socket, for the tests that need what a client
// library does not send: a request in pieces, slowly, pipelined, with a
// huge head or conflicting lengths.
#pragma once

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

namespace ruvoreviv::portal::testing {

// A connection to the loopback port whose reads give up after
// timeoutSeconds, with a receive buffer of that size when one is given;
// -1 when refused.
inline int connectTo(int port, int timeoutSeconds = 10,
                     int receiveBufferBytes = 0) {
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBufferBytes > 0) {
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes,
               sizeof receiveBufferBytes);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address)) {
    close(socket);
    return -1;
  }
  timeval timeout = {timeoutSeconds, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return socket;
}

inline bool sendAll(int socket, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n =
        send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Everything until the other side closes (or the read times out).
inline std::string receiveAll(int socket) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = recv(socket, buffer, sizeof buffer, 0)) > 0) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// One answer off the connection: its head and as much body as it says.
// What comes after it stays in pending, for the next call.
inline std::string receiveAnswer(int socket, std::string* pending = nullptr) {
  std::string bytes = pending ? *pending : "";
  char buffer[4096];
  for (;;) {
    size_t head = bytes.find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t at = bytes.find("Content-Length: ");
      size_t length = at < head ? std::stoul(bytes.substr(at + 16)) : 0;
      if (bytes.size() >= head + 4 + length) {
        if (pending) *pending = bytes.substr(head + 4 + length);
        return bytes.substr(0, head + 4 + length);
      }
    }
    ssize_t n = recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  if (pending) pending->clear();
  return bytes;
}

// The status of an answer, or 0 when there is none.
inline int statusOf(const std::string& answer) {
  return answer.compare(0, 9, "HTTP/1.1 ") == 0 && answer.size() >= 12
             ? std::stoi(answer.substr(9, 3))
             : 0;
}

// Whether the other side has closed the connection: a read that ends it
// rather than one that times out. A reset is a close too: what a client
// sends after the server's lingering read has given up is answered with
// one (on a loaded machine the client's request can come that late).
inline bool closedByPeer(int socket) {
  char byte;
  ssize_t got = recv(socket, &byte, 1, 0);
  return got == 0 || (got < 0 && errno == ECONNRESET);
}

// As many open files as the hard limit allows, for the tests that hold
// thousands of connections.
inline void raiseOpenFileLimit() {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace ruvoreviv::portal::testing
