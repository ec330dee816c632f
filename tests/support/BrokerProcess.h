// A mosquitto broker for tests and the benchmark: its own configuration in
// a temporary folder, a free loopback port, ready when a connection to the
// port succeeds, stopped by its own pid. It can be stopped and started
// again on the same port.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace zelvan::mqtt_test {

class BrokerProcess {
 public:
  struct Options {
    // user -> password; when set, anonymous clients are refused.
    std::vector<std::pair<std::string, std::string>> users;
    // A second listener with TLS, its certificate signed by a CA of the test's own.
    bool tls = false;
  };

  BrokerProcess();
  explicit BrokerProcess(Options options);
  ~BrokerProcess();
  BrokerProcess(const BrokerProcess&) = delete;
  BrokerProcess& operator=(const BrokerProcess&) = delete;

  // Starts the broker and waits at most 5 s for its port; true when ready.
  bool Start();
  // SIGTERM, a bounded wait, SIGKILL if need be, then reap.
  void Stop();

  bool Running() const { return pid_ > 0; }
  int Port() const { return port_; }
  int TlsPort() const { return tlsPort_; }
  // The CA that signed the TLS listener's certificate (for 127.0.0.1).
  std::string CaFile() const { return dir_ + "/ca.crt"; }
  // mqtt://[USER:PASSWORD@]127.0.0.1:PORT/PREFIX
  std::string Url(const std::string& prefix, const std::string& userInfo = {}) const;
  // What the broker wrote to its log (stderr).
  std::string Log() const;

 private:
  bool WriteConfig(const Options& options);
  bool WaitReady(int timeoutMs) const;
  bool MakeCertificates() const;

  std::string dir_;
  int port_ = 0;
  int tlsPort_ = 0;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLoopbackPort();

}  // namespace zelvan::mqtt_test
