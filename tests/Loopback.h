// Servers on the loopback interface for the HTTP tests: one that answers,
// an address where nothing listens (connections are refused), and one that
// takes connections and never answers. Each is started and stopped by the
// test that makes it.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace kage {

// A port of 127.0.0.1 bound to a fresh socket; `listening` lets it take
// connections into its backlog.
inline int loopbackSocket(int* port, bool listening) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) throw std::runtime_error("no bind");
  socklen_t len = sizeof at;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
  *port = ntohs(at.sin_port);
  if (listening && ::listen(fd, 16) != 0) throw std::runtime_error("no listen");
  return fd;
}

inline std::string loopbackUrl(int port, const std::string& path = "/") {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

// Answers every GET with `status` and a short body, and counts them.
class LoopbackServer {
 public:
  explicit LoopbackServer(int status = 200) {
    server_.Get(".*", [this, status](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      res.status = status;
      res.set_content("kage", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no loopback port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(const std::string& path = "/") const { return loopbackUrl(port_, path); }
  int requests() const { return requests_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// An address where nothing listens: the port was free a moment ago.
inline std::string refusingUrl() {
  int port = 0;
  int fd = loopbackSocket(&port, false);
  ::close(fd);
  return loopbackUrl(port);
}

// Takes connections (the kernel completes them into the backlog) and never
// reads or answers.
class SilentServer {
 public:
  SilentServer() { fd_ = loopbackSocket(&port_, true); }
  ~SilentServer() { ::close(fd_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  std::string url() const { return loopbackUrl(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace kage
