// ser2net, the serial device server, as a child process for end-to-end
// tests: each device given (a zelvan-sim pseudo-terminal) is bridged to a
// free loopback port of its own, raw TCP or Telnet with RFC 2217, from a
// configuration written for the run. Ready once every port listens;
// stopped, or killed mid-run, by its own pid.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelvan::e2e {

struct Ser2netBridge {
  enum class Kind { kRaw, kRfc2217 };
  Kind kind = Kind::kRaw;
  std::string device;
};

class Ser2netProcess {
 public:
  // Starts ZELVAN_SER2NET_PATH and waits at most 5 s for its ports.
  explicit Ser2netProcess(std::vector<Ser2netBridge> bridges);
  ~Ser2netProcess();
  Ser2netProcess(const Ser2netProcess&) = delete;
  Ser2netProcess& operator=(const Ser2netProcess&) = delete;

  bool Started() const { return started_; }
  pid_t Pid() const { return pid_; }
  // The port name a console opens for bridge `i`: tcp://127.0.0.1:P or
  // rfc2217://127.0.0.1:P.
  std::string Name(size_t i) const;
  // The configuration, and what ser2net said (for a failure's message).
  std::string Config() const { return config_; }
  std::string Output() const;

  // SIGKILL and reap: the server vanishes as a switched-off one does.
  void Kill();
  // SIGTERM, a bounded wait, SIGKILL if need be, then reap.
  void Stop();

 private:
  bool WaitListening(int timeoutMs) const;
  void Reap(int signal);

  std::vector<Ser2netBridge> bridges_;
  std::vector<uint16_t> ports_;
  std::string dir_;
  std::string config_;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
  bool started_ = false;
};

}  // namespace zelvan::e2e
