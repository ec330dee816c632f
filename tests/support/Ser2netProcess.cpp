/*
 * Runs ser2net as a child over a configuration file written into a temporary folder, one loopback
 * port per bridge. The constructor picks the ports, writes the file, spawns the child and then
 * polls the kernel's socket table until every port listens or the time is up. Stop and Kill both
 * go through Reap, which forgets the pid, so the destructor can call Stop after either. ports_ and
 * bridges_ share their indexes.
 */
#include "support/Ser2netProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/ChildSpawn.h"

#ifndef ZELVAN_SER2NET_PATH
#error "ZELVAN_SER2NET_PATH must name the ser2net binary"
#endif

namespace zelvan::e2e {

namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr int kTermGraceMs = 3000;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A loopback port free a moment ago; ser2net binds it next.
uint16_t FreePort() {
  // Binding to port 0 makes the kernel choose a port, which getsockname then reads back. The
  // result is 0 when any step fails.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  uint16_t port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), length) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port = ntohs(a.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

// True when 127.0.0.1:port is in the kernel's table of listening sockets:
// a look that does not connect, so ser2net opens no device for it.
bool Listening(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // State 0A is LISTEN; a connected socket on the same local port does not count.
    if (local == wanted && state == "0A") return true;
  }
  return false;
}

// pread takes its own position and leaves the file offset alone, so each call returns the whole
// text from the start and a writer sharing the offset is not disturbed.
std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) return text;
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

}  // namespace

Ser2netProcess::Ser2netProcess(std::vector<Ser2netBridge> bridges) : bridges_(std::move(bridges)) {
  char dir[] = "/tmp/zelvan-ser2net-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return;
  dir_ = dir;
  std::ostringstream yaml;
  yaml << "%YAML 1.1\n---\n";
  for (size_t i = 0; i < bridges_.size(); ++i) {
    ports_.push_back(FreePort());
    const bool rfc = bridges_[i].kind == Ser2netBridge::Kind::kRfc2217;
    yaml << "connection: &bridge" << i << "\n"
         << "  accepter: " << (rfc ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1," << ports_[i] << "\n"
         << "  connector: serialdev," << bridges_[i].device << ",9600n81,local\n"
         << "  options:\n    kickolduser: true\n";
  }
  config_ = yaml.str();
  const std::string path = dir_ + "/ser2net.yaml";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the child reads it.
  std::ofstream(path) << config_;
  // -n: stay in the foreground, -u: no UUCP lock files, -P: our pid file.
  const SpawnedChild child =
      SpawnChild(ZELVAN_SER2NET_PATH, {"-n", "-u", "-c", path, "-P", dir_ + "/ser2net.pid"});
  pid_ = child.pid;
  stdoutFd_ = child.stdoutFd;
  stderrFd_ = child.stderrFd;
  started_ = pid_ > 0 && WaitListening(kStartTimeoutMs);
}

Ser2netProcess::~Ser2netProcess() {
  // The child must be gone before its files are unlinked; rmdir succeeds only on an empty folder.
  Stop();
  if (stdoutFd_ >= 0) ::close(stdoutFd_);
  if (stderrFd_ >= 0) ::close(stderrFd_);
  if (!dir_.empty()) {
    ::unlink((dir_ + "/ser2net.yaml").c_str());
    ::unlink((dir_ + "/ser2net.pid").c_str());
    ::rmdir(dir_.c_str());
  }
}

std::string Ser2netProcess::Name(size_t i) const {
  if (i >= ports_.size()) return "";
  const bool rfc = bridges_[i].kind == Ser2netBridge::Kind::kRfc2217;
  return std::string(rfc ? "rfc2217" : "tcp") + "://127.0.0.1:" + std::to_string(ports_[i]);
}

std::string Ser2netProcess::Output() const { return stderrFd_ >= 0 ? ReadAll(stderrFd_) : ""; }

bool Ser2netProcess::WaitListening(int timeoutMs) const {
  const int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    bool all = true;
    // Once one port is found not listening, the rest are not looked up in this round.
    for (uint16_t port : ports_) all = all && Listening(port);
    if (all) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) return false;  // it gave up
    if (NowMs() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Ser2netProcess::Kill() { Reap(SIGKILL); }

void Ser2netProcess::Stop() { Reap(SIGTERM); }

// Sends `signal` and polls for the exit every 5 ms for up to 3 s, then falls back to SIGKILL.
void Ser2netProcess::Reap(int signal) {
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  const int64_t deadline = NowMs() + kTermGraceMs;
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    // An error other than EINTR, such as ECHILD, means there is no child left to wait for.
    if (r == pid_ || (r < 0 && errno != EINTR)) break;
    if (NowMs() >= deadline) {
      ::kill(pid_, SIGKILL);
      // SIGKILL cannot be caught, so this wait has no time limit; it is only repeated when a
      // signal interrupts it.
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A reaped pid may be given to another process, so it must not be signalled again.
  pid_ = -1;
}

}  // namespace zelvan::e2e
