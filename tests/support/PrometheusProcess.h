// Debian's Prometheus server for tests: its own configuration and storage in
// a temporary folder, a free loopback port, one scrape job on a target given
// by the test, every second; ready when /-/ready answers 200; stopped by its
// own pid; queried through its HTTP API.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zelvan::metrics_test {

class PrometheusProcess {
 public:
  // Scrapes http://127.0.0.1:`targetPort`/metrics as job "zelvan".
  explicit PrometheusProcess(int targetPort);
  ~PrometheusProcess();
  PrometheusProcess(const PrometheusProcess&) = delete;
  PrometheusProcess& operator=(const PrometheusProcess&) = delete;

  // Starts the server and waits at most `timeoutMs` for it to be ready.
  bool Start(int timeoutMs = 30000);
  // SIGTERM, a bounded wait, SIGKILL if need be, then reap.
  void Stop();
  int Port() const { return port_; }

  // The sample values of an instant query's result, as Prometheus writes
  // them ("25.3"); empty when nothing matches or the query failed.
  std::vector<std::string> Query(const std::string& promql) const;
  // Queries every 200 ms until one of the values is `value`, for at most `timeoutMs`.
  bool WaitForValue(const std::string& promql, const std::string& value, int timeoutMs) const;
  std::string Log() const;

 private:
  std::string dir_;
  int targetPort_ = 0;
  int port_ = 0;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
};

}  // namespace zelvan::metrics_test
