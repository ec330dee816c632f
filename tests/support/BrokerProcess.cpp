/*
 * Runs a mosquitto broker for the length of a test. The constructor makes a temporary folder,
 * picks a port, writes the configuration with any password file and certificates, and then starts
 * the broker; a failed step skips the rest and leaves Running() false. Start returns once the port
 * accepts a connection, and Stop ends the process but keeps folder, port and log, so Start can be
 * called again. The destructor stops the broker and removes the folder.
 */
#include "support/BrokerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/ChildSpawn.h"

namespace zelvan::mqtt_test {

namespace {

// Port and address go in network byte order. Port 0 asks the kernel to choose a free one in bind.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Runs a tool to its end; true when it succeeded.
bool Run(const std::string& program, const std::vector<std::string>& args) {
  const e2e::SpawnedChild child = e2e::SpawnChild(program, args);
  if (child.pid <= 0) return false;
  int status = 0;
  // Nobody reads the tool's stdout pipe while this waits, so Run is meant for tools that print
  // little there.
  waitpid(child.pid, &status, 0);
  close(child.stdoutFd);
  if (child.stderrFd >= 0) close(child.stderrFd);
  // A tool ended by a signal has no exit code and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Binds to port 0 and reads the kernel's choice back with getsockname. The port is released again
// before the return, so it should be used soon. Gives 0 when no port could be had.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

BrokerProcess::BrokerProcess() : BrokerProcess(Options{}) {}

BrokerProcess::BrokerProcess(Options options) {
  char dir[] = "/tmp/zelvan-broker-XXXXXX";
  if (mkdtemp(dir) != nullptr) dir_ = dir;
  port_ = FreeLoopbackPort();
  if (!dir_.empty() && port_ > 0 && WriteConfig(options)) Start();
}

BrokerProcess::~BrokerProcess() {
  // The broker has to be gone before its folder is deleted under it.
  Stop();
  if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
}

bool BrokerProcess::WriteConfig(const Options& options) {
  // The stream closes when this function returns, so the file is complete before the constructor
  // goes on to Start.
  std::ofstream config(dir_ + "/mosquitto.conf");
  // As root the broker would change to its own user and lose the password file.
  if (geteuid() == 0) {
    const passwd* user = getpwuid(geteuid());
    config << "user " << (user != nullptr ? user->pw_name : "root") << "\n";
  }
  config << "listener " << port_ << " 127.0.0.1\n"
         << "persistence false\n"
         << "log_dest stderr\n";
  if (options.tls) {
    tlsPort_ = FreeLoopbackPort();
    // The certificate files must exist before the broker reads a configuration that names them.
    if (!MakeCertificates()) return false;
    config << "listener " << tlsPort_ << " 127.0.0.1\n"
           << "certfile " << dir_ << "/server.crt\nkeyfile " << dir_ << "/server.key\n";
  }
  if (options.users.empty()) {
    config << "allow_anonymous true\n";
    return bool(config);
  }
  const std::string passwords = dir_ + "/passwords";
  bool first = true;
  for (const auto& [user, password] : options.users) {
    std::vector<std::string> args;
    // -c creates the password file and would overwrite an existing one, so it goes with the first
    // user only; the later ones are added. -b takes the password from the command line instead of
    // prompting for it.
    if (first) args.push_back("-c");
    args.insert(args.end(), {"-b", passwords, user, password});
    if (!Run(ZELVAN_MOSQUITTO_PASSWD_PATH, args)) return false;
    first = false;
  }
  config << "allow_anonymous false\npassword_file " << passwords << "\n";
  return bool(config);
}

// Makes a self-signed CA, then a key and request for the server, then the server certificate
// signed by that CA. Both certificates last one day.
bool BrokerProcess::MakeCertificates() const {
  const std::string d = dir_ + "/";
  const std::vector<std::string> ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                    "-nodes"};
  std::vector<std::string> ca{"req", "-x509", "-days", "1", "-subj", "/CN=zelvan test CA",
                              "-keyout", d + "ca.key", "-out", d + "ca.crt"};
  // The shared key options must follow the subcommand: after "req -x509" here, after "req" for the
  // request.
  ca.insert(ca.begin() + 2, ec.begin(), ec.end());
  std::vector<std::string> request{"req", "-subj", "/CN=127.0.0.1", "-keyout", d + "server.key",
                                   "-out", d + "server.csr"};
  request.insert(request.begin() + 1, ec.begin(), ec.end());
  // The temporary stream closes at the end of this statement, so the file is written out before
  // openssl reads it. Clients match an IP address against subjectAltName, so the CN alone would
  // not do.
  std::ofstream(d + "san.cnf") << "subjectAltName=IP:127.0.0.1\n";
  // Each step reads files written by the one before, so the chain stops at the first failure.
  return Run(ZELVAN_OPENSSL_PATH, ca) && Run(ZELVAN_OPENSSL_PATH, request) &&
         Run(ZELVAN_OPENSSL_PATH, {"x509", "-req", "-days", "1", "-in", d + "server.csr", "-CA",
                                   d + "ca.crt", "-CAkey", d + "ca.key", "-CAcreateserial",
                                   "-extfile", d + "san.cnf", "-out", d + "server.crt"});
}

bool BrokerProcess::Start() {
  if (pid_ > 0) return true;
  const e2e::SpawnedChild child =
      e2e::SpawnChild(ZELVAN_MOSQUITTO_PATH, {"-c", dir_ + "/mosquitto.conf"});
  if (child.pid <= 0) return false;
  pid_ = child.pid;
  stdoutFd_ = child.stdoutFd;
  // The previous run's log is let go only here, so Log() can still be read between Stop and the
  // next Start.
  if (stderrFd_ >= 0) close(stderrFd_);
  stderrFd_ = child.stderrFd;
  if (WaitReady(5000)) return true;
  Stop();
  return false;
}

// Tries to connect every 5 ms, because a running process doesn't yet mean that its port is open.
bool BrokerProcess::WaitReady(int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return false;  // it ended: a bad configuration
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port_);
    const bool up = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void BrokerProcess::Stop() {
  if (pid_ <= 0) return;
  e2e::StopChild(pid_, 2000);
  // Running() and Start go by this value: without the reset a later Start would return true with
  // no broker behind it. stderrFd_ stays open for Log().
  pid_ = -1;
  if (stdoutFd_ >= 0) close(stdoutFd_);
  stdoutFd_ = -1;
}

// Gives the plain listener's port, not the TLS one. userInfo is inserted as it is, so special
// characters must already be percent-encoded.
std::string BrokerProcess::Url(const std::string& prefix, const std::string& userInfo) const {
  return "mqtt://" + (userInfo.empty() ? "" : userInfo + "@") + "127.0.0.1:" +
         std::to_string(port_) + "/" + prefix;
}

std::string BrokerProcess::Log() const { return e2e::FileText(stderrFd_); }

}  // namespace zelvan::mqtt_test
