// zelvan-mqtt-bench: publishes 10,000 attempts, each with its decoded
// answer, to a mosquitto broker on this machine, read back by mosquitto_sub,
// and prints the messages that arrived, messages per second, the CPU share of publishing, the line
// worker's cost per record and the memory before and after. Run by hand; it
// measures and prints, it asserts nothing.
//
//   zelvan-mqtt-bench [ATTEMPTS] [RATE]   RATE: attempts per second, 0 = as fast as possible
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/ChildSpawn.h"
#include "insight/mqtt/MqttPublisher.h"
#include "support/BrokerProcess.h"

namespace {

using namespace std::chrono;
using namespace zelvan;

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  return -1;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// mosquitto_sub reading every message of the run; ready once subscribed,
// done when it has read `count` messages and exits, or when nothing more
// has come for a while: a QoS 0 message the broker lost is counted as
// missing, not waited for.
class Subscriber {
 public:
  Subscriber(int port, int count) {
    // Line-buffered, so that its SUBACK line arrives when it is written.
    child_ = e2e::SpawnChild(ZELVAN_STDBUF_PATH,
                             {"-oL", ZELVAN_MOSQUITTO_SUB_PATH, "-d", "-h", "127.0.0.1", "-p", std::to_string(port),
                              "-t", "bench/#", "-C", std::to_string(count), "-F", "%t"});
    if (child_.pid <= 0) return;
    const auto deadline = steady_clock::now() + seconds(5);
    while (pending_.find("SUBACK") == std::string::npos) {
      const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
      pollfd p{child_.stdoutFd, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1 || !ReadSome()) return;
    }
    const size_t suback = pending_.find('\n', pending_.find("SUBACK"));
    pending_.erase(0, suback == std::string::npos ? pending_.size() : suback + 1);
    ready_ = true;
    drain_ = std::thread([this] {
      while (ReadSome()) {
      }
    });
  }
  ~Subscriber() { Finish(seconds(0)); }

  bool Ready() const { return ready_; }
  // Waits for mosquitto_sub to end after its last message, at most until
  // `quiet` has passed with no message; then ends it.
  void Finish(steady_clock::duration quiet) {
    if (child_.pid <= 0) return;
    int status = 0;
    while (waitpid(child_.pid, &status, WNOHANG) == 0) {
      if (steady_clock::now() - LastArrival() > quiet) {
        kill(child_.pid, SIGTERM);
        waitpid(child_.pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    child_.pid = -1;
    if (drain_.joinable()) drain_.join();
  }
  // The messages read, by their topic line.
  int Arrived() const { return arrived_.load(); }
  steady_clock::time_point LastArrival() const {
    return steady_clock::time_point(steady_clock::duration(lastArrival_.load()));
  }

 private:
  // Reads what mosquitto_sub wrote; false at its end. Each message is a
  // line with its topic; the debug lines begin otherwise.
  bool ReadSome() {
    char buffer[65536];
    const ssize_t n = read(child_.stdoutFd, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
    if (!ready_) return true;  // the constructor looks for SUBACK
    size_t at = 0;
    for (size_t end; (end = pending_.find('\n', at)) != std::string::npos; at = end + 1) {
      if (pending_.compare(at, 6, "bench/") == 0) {
        arrived_.fetch_add(1);
        lastArrival_.store(steady_clock::now().time_since_epoch().count());
      }
    }
    pending_.erase(0, at);
    return true;
  }

  e2e::SpawnedChild child_;
  std::thread drain_;
  std::string pending_;  // the drain thread's, once ready
  bool ready_ = false;
  std::atomic<int> arrived_{0};
  std::atomic<steady_clock::rep> lastArrival_{steady_clock::now().time_since_epoch().count()};
};

AttemptRecord Attempt(int n) {
  AttemptRecord r;
  r.writtenUtcMs = 1714965342123 + n;
  r.address = 1;
  r.command = 0x42;
  r.attempt = 1;
  r.request.assign(18, '0');
  r.answer.assign(70, '1');
  r.answerMs = 40;
  r.result = ParseResult::kOk;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int attempts = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rate = argc > 2 ? std::atoi(argv[2]) : 0;
  mqtt_test::BrokerProcess broker;
  if (!broker.Running()) {
    std::fprintf(stderr, "mosquitto did not start\n%s", broker.Log().c_str());
    return 1;
  }
  const int messages = attempts * 2;  // an attempt and its values each
  Subscriber subscriber(broker.Port(), messages + 1);  // and the status "online"
  if (!subscriber.Ready()) {
    std::fprintf(stderr, "mosquitto_sub did not subscribe\n");
    return 1;
  }

  const long rssBefore = StatusKb("VmRSS:");
  MqttSettings settings;
  settings.target = MqttUrl::Parse(broker.Url("bench"), nullptr).target;
  settings.line = "bench";
  settings.attempts = true;
  settings.statsInterval = hours(1);  // none in the run: the count stays exact
  // The whole run fits the queue: a burst faster than the broker takes it
  // would otherwise drop its oldest values, and they would not be measured.
  settings.queueCapacity = std::max<size_t>(settings.queueCapacity, messages);
  auto publisher = std::make_unique<MqttPublisher>(settings);
  if (publisher->WaitForFirstOutcome(seconds(5)).state != MqttState::kConnected) {
    std::fprintf(stderr, "%s\n", MqttStatusText(publisher->Status()).c_str());
    return 1;
  }
  const long rssConnected = StatusKb("VmRSS:");

  DecodedAnswer answer;
  answer.command = 0x42;
  const double cpuStart = CpuSeconds();
  const auto start = steady_clock::now();
  nanoseconds lineWorst{0};
  double lineCpu = 0;
  for (int n = 0; n < attempts; ++n) {
    if (rate > 0) std::this_thread::sleep_until(start + microseconds(1000000LL * n / rate));
    const AttemptRecord record = Attempt(n);
    answer.utcMs = record.writtenUtcMs;
    const auto before = steady_clock::now();
    const double cpuBefore = ThreadCpuSeconds();
    publisher->OnAttempt(record);
    publisher->OnDecoded(answer);
    lineCpu += ThreadCpuSeconds() - cpuBefore;
    lineWorst = std::max(lineWorst, duration_cast<nanoseconds>(steady_clock::now() - before));
  }
  const long rssFed = StatusKb("VmRSS:");
  // Every message has reached the reader, or none has come for 5 s.
  subscriber.Finish(seconds(5));
  const int arrived = subscriber.Arrived();
  const double wall = duration<double>(std::max(subscriber.LastArrival(), start) - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  const MqttStatus status = publisher->Status();
  publisher.reset();
  const long rssAfter = StatusKb("VmRSS:");

  std::printf("zelvan-mqtt-bench: %d attempts with their values, %s\n", attempts,
              rate > 0 ? (std::to_string(rate) + " attempts/s").c_str() : "as fast as fed");
  std::printf("  messages read back      %d of %d expected (with the status \"online\"); "
              "published %llu with status and stats, dropped %llu\n",
              arrived, messages + 1, static_cast<unsigned long long>(status.published),
              static_cast<unsigned long long>(status.dropped));
  std::printf("  wall time               %.3f s, to the last message read back\n", wall);
  std::printf("  messages per second     %.0f read back\n", wall > 0 ? arrived / wall : 0.0);
  std::printf("  CPU of this process     %.3f s = %.1f %% of one core over the run\n", cpu,
              wall > 0 ? 100.0 * cpu / wall : 0.0);
  std::printf("  CPU per message         %.1f us\n", arrived > 0 ? 1e6 * cpu / arrived : 0.0);
  // The worst includes the time the feeding thread was not scheduled.
  std::printf("  line worker per record  %.2f us CPU (attempt + answer), worst %.1f us wall\n",
              1e6 * lineCpu / attempts, lineWorst.count() / 1e3);
  std::printf("  memory (RSS)            before %ld kB, connected %ld kB, all fed %ld kB, "
              "after stop %ld kB, peak %ld kB\n",
              rssBefore, rssConnected, rssFed, rssAfter, StatusKb("VmHWM:"));
  return 0;
}
