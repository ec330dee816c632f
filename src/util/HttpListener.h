// A very small HTTP/1.0 and 1.1 server for one page (a scrape endpoint), on
// a thread of its own. Everything a client sends is untrusted: a request's
// head is bounded in size, every connection in time (to send its request
// and take the answer), their number at once is bounded too, and each is
// answered once with "Connection: close". GET and HEAD of the page's path
// (a query is ignored) get the page; any other path 404, any other method
// 405, a malformed request 400, an oversized head 431, a client beyond the
// bound 503. The thread waits in poll() on the sockets and a stop
// descriptor: Stop() ends it at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "util/ListenAddress.h"

namespace zelvan {

struct HttpPage {
  std::string contentType;
  std::string body;
};

struct HttpLimits {
  size_t maxRequestBytes = 8192;  // the request line and headers
  size_t maxConnections = 16;
  int connectionMs = 10000;  // from accept to the answer's last byte
};

class HttpListener {
 public:
  // `page` is called on the listener's thread for each GET or HEAD of `path`.
  HttpListener(std::string path, std::function<HttpPage()> page, HttpLimits limits = {});
  ~HttpListener();  // stops
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Binds and listens, then serves on its own thread. False, with the
  // system's reason in `error`, when the address cannot be had.
  bool Start(const ListenAddress& where, std::string& error);
  // The port bound (the system's choice for port 0); 0 before Start.
  uint16_t Port() const { return port_; }
  // Ends the thread and every connection. Once; later calls do nothing.
  void Stop();
  // Connections taken since the start, for tests of the bound.
  uint64_t Accepted() const { return accepted_.load(); }

 private:
  struct Connection;
  void Serve();
  void AcceptAll(std::vector<Connection>& open);
  void Read(Connection& c);
  void Answer(Connection& c);
  static void Write(Connection& c);

  std::string path_;
  std::function<HttpPage()> page_;
  HttpLimits limits_;
  int listenFd_ = -1;
  int stopFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<uint64_t> accepted_{0};
  std::thread thread_;
};

}  // namespace zelvan
