/*
 * Runs a real Prometheus server as a child process and queries it over HTTP. The constructor
 * prepares a temporary folder and a port, Start writes the configuration, spawns the server and
 * polls until it is ready, and Stop ends it. Query reads values out of the JSON answer by pattern,
 * and WaitForValue repeats it until the wanted value appears. A pid_ above zero means a child is
 * still to be stopped and reaped.
 */
#include "support/PrometheusProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "support/ChildSpawn.h"
#include "support/HttpClient.h"
#include "support/BrokerProcess.h"

namespace zelvan::metrics_test {
namespace {

// Percent-encodes a query for the URL: "up == 1" becomes "up%20%3D%3D%201". The bytes are taken as
// unsigned because isalnum must not get a negative value, and because a negative one would print
// as more than two hex digits.
std::string UrlEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '~') {
      out += static_cast<char>(c);
      continue;
    }
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += hex;
  }
  return out;
}

}  // namespace

PrometheusProcess::PrometheusProcess(int targetPort) : targetPort_(targetPort) {
  // mkdtemp overwrites the X characters in place, so this must be a writable array. If it fails
  // dir_ stays empty and Start refuses to run.
  char dir[] = "/tmp/zelvan-prometheus-XXXXXX";
  if (mkdtemp(dir) != nullptr) dir_ = dir;
  port_ = mqtt_test::FreeLoopbackPort();
}

PrometheusProcess::~PrometheusProcess() {
  // The server is stopped before its folder is removed, as it writes there until it ends.
  Stop();
  if (stderrFd_ >= 0) close(stderrFd_);
  if (!dir_.empty()) {
    [[maybe_unused]] const int removed = std::system(("rm -rf '" + dir_ + "'").c_str());
  }
}

bool PrometheusProcess::Start(int timeoutMs) {
  if (dir_.empty() || port_ <= 0) return false;
  std::ofstream(dir_ + "/prometheus.yml")
      << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n  evaluation_interval: 1s\n"
      << "scrape_configs:\n  - job_name: zelvan\n    static_configs:\n"
      << "      - targets: ['127.0.0.1:" << targetPort_ << "']\n";
  const e2e::SpawnedChild child = e2e::SpawnChild(
      ZELVAN_PROMETHEUS_PATH,
      {"--config.file=" + dir_ + "/prometheus.yml", "--storage.tsdb.path=" + dir_ + "/data",
       "--web.listen-address=127.0.0.1:" + std::to_string(port_), "--log.level=warn"});
  if (child.pid <= 0) return false;
  pid_ = child.pid;
  stdoutFd_ = child.stdoutFd;
  stderrFd_ = child.stderrFd;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // Checks without blocking whether the child has ended. This call also reaps it, so pid_ is
    // cleared to keep Stop from signalling a number that may belong to another process.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;  // it ended: a bad configuration, or the port taken meanwhile
      return false;
    }
    // Looks for the status line at the very start of the answer. Until the server listens, Get
    // returns an empty string and the loop tries again.
    if (Get(port_, "/-/ready", 1000).rfind("HTTP/1.1 200", 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Stop();
  return false;
}

void PrometheusProcess::Stop() {
  // Makes a second call harmless, such as the destructor's after a test has stopped the server
  // itself.
  if (pid_ <= 0) return;
  e2e::StopChild(pid_, 10000);  // it writes its database out first
  pid_ = -1;
  if (stdoutFd_ >= 0) close(stdoutFd_);
  // stderrFd_ stays open until the destructor, so Log() still has its descriptor after a stop.
  stdoutFd_ = -1;
}

std::vector<std::string> PrometheusProcess::Query(const std::string& promql) const {
  const std::string body = Body(Get(port_, "/api/v1/query?query=" + UrlEncoded(promql), 5000));
  std::vector<std::string> values;
  if (body.find("\"status\":\"success\"") == std::string::npos) return values;
  // From "value":[1700000000.5,"25.3"] this captures 25.3, leaving out the timestamp. A range
  // result, whose key is "values", does not match.
  static const std::regex kValue(R"re("value":\[[0-9.e+]+,"([^"]*)"\])re");
  for (std::sregex_iterator it(body.begin(), body.end(), kValue), end; it != end; ++it)
    values.push_back((*it)[1]);
  return values;
}

bool PrometheusProcess::WaitForValue(const std::string& promql, const std::string& value,
                                     int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& v : Query(promql))
      if (v == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

std::string PrometheusProcess::Log() const { return e2e::FileText(stderrFd_); }

}  // namespace zelvan::metrics_test
