// zelvan-record-bench: what recording costs. Feeds synthetic poll traffic
// (attempt records and decoded answers, in poll-cycle order, one in twenty
// attempts unanswered) through a Recorder into a temporary folder, and
// prints resident memory before, during and after, and the bytes written.
// Every row is written on the caller's thread, so the time per attempt is
// what the line worker spends on the recording.
// With --sim, the console core polls zelvan-sim in fast mode instead, the
// recorder subscribed as zelvan-cli --record does it; the simulator does
// not pace its answers (paced at 19200 baud, 10,000 attempts take minutes).
// Usage: zelvan-record-bench [--sim] [ATTEMPTS] [DIR] (default 10000, a temp dir).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QuietConsoleView.h"
#include "support/SimProcess.h"
#include "protocol/AnswerInfoLength.h"
#include "protocol/CommandSet.h"
#include "console/ConsoleCore.h"
#include "insight/record/Recorder.h"

namespace {

using Clock = std::chrono::steady_clock;

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

std::vector<uint8_t> Chars(const std::string& s) { return {s.begin(), s.end()}; }

zelvan::AttemptRecord Attempt(int i, int64_t ms) {
  const uint8_t cid2 = zelvan::kPollCycle[static_cast<size_t>(i) % zelvan::kPollCycle.size()];
  zelvan::AttemptRecord r;
  r.writtenUtcMs = ms;
  r.address = 1;
  r.command = cid2;
  r.request = Chars("~210160420000FDB0\r");
  if (i % 20 != 19) {
    // A frame of the size the command's answer has; its digits do not matter here.
    const auto info = static_cast<size_t>(zelvan::ExpectedAnswerInfoChars(cid2));
    r.answer = Chars("~21016000A00C" + std::string(info, '3') + "F9E3\r");
    r.answerMs = 35 + i % 17;
    r.result = zelvan::ParseResult::kOk;
  }
  return r;
}

zelvan::DecodedAnswer Answer(int i, int64_t ms, uint8_t cid2) {
  zelvan::DecodedAnswer a;
  a.utcMs = ms;
  a.command = cid2;
  a.data.indoorTemp = static_cast<int16_t>(230 + i % 30);
  a.data.outdoorTemp = static_cast<int16_t>(-50 + i % 100);
  a.alarms.entry[1] = (i / 600) % 2;  // a change now and then
  a.info.protocolVersion = "0x21";
  return a;
}

struct Figures {
  long before = 0;
  long peak = 0;
  long after = 0;
  double wallMs = 0;
};

void Sample(const char* what, int i, Figures& f) {
  const long now = RssKb();
  f.peak = std::max(f.peak, now);
  std::printf("  after %6d %s  RSS %6ld kB\n", i, what, now);
}

// Synthetic attempts straight into the recorder.
bool FeedSynthetic(zelvan::Recorder& recorder, int attempts, Figures& f) {
  const int64_t t0 = 1341803742123;
  for (int i = 0; i < attempts; ++i) {
    const int64_t ms = t0 + int64_t{i} * 500;  // a poll attempt every half second
    const zelvan::AttemptRecord r = Attempt(i, ms);
    recorder.OnAttempt(r);
    if (r.result == zelvan::ParseResult::kOk) recorder.OnDecoded(Answer(i, ms + r.answerMs, r.command));
    if (i % (attempts / 4 + 1) == 0) Sample("attempts", i, f);
  }
  return true;
}

// Poll cycles against the simulator, in fast mode, until `attempts` were made.
bool PollSimulator(zelvan::Recorder& recorder, int attempts, Figures& f) {
  zelvan::e2e::SimProcess sim({"--steady"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), false;
  zelvan::bench::QuietConsoleView view;
  zelvan::SystemUtcClock clock;
  zelvan::ConsoleCore core(view, clock);
  if (!core.OpenPort(sim.PortPath(), 19200).Opened()) {
    return std::fprintf(stderr, "cannot open the port\n"), false;
  }
  core.SetFastMode(true);
  core.Subscribe(recorder);
  int failed = 0;
  for (int i = 0; static_cast<int>(core.StatsSnapshot().sentCount) < attempts; ++i) {
    const uint8_t cid2 = zelvan::kPollCycle[static_cast<size_t>(i) % zelvan::kPollCycle.size()];
    failed += core.Submit(zelvan::Command::Read(cid2)).Wait().Answered() ? 0 : 1;
    if (i % (attempts / 4 + 1) == 0) Sample("transactions", i, f);
  }
  core.Unsubscribe(recorder);
  std::printf("  %u attempts, %d failed transactions\n", core.StatsSnapshot().sentCount, failed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const bool sim = argc > 1 && std::string(argv[1]) == "--sim";
  if (sim) --argc, ++argv;
  const int attempts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  std::string dir = argc > 2 ? argv[2] : (fs::temp_directory_path() / "zelvan-record-bench-XXXXXX").string();
  if (argc <= 2 && ::mkdtemp(dir.data()) == nullptr) return std::perror("mkdtemp"), 1;

  Figures f;
  f.before = f.peak = RssKb();
  zelvan::Recorder recorder;
  if (recorder.Start(dir) != zelvan::RecordStart::kStarted) {
    return std::fprintf(stderr, "%s\n", recorder.Status().message.c_str()), 1;
  }
  const auto start = Clock::now();
  const bool ran = sim ? PollSimulator(recorder, attempts, f) : FeedSynthetic(recorder, attempts, f);
  recorder.Stop();
  f.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  f.after = RssKb();
  const zelvan::RecorderStatus s = recorder.Status();
  uint64_t onDisk = 0;
  for (const auto& entry : fs::recursive_directory_iterator(s.folder))
    if (entry.is_regular_file()) onDisk += entry.file_size();

  std::printf("recording %d %s attempts to %s\n", attempts, sim ? "fast-mode simulator" : "synthetic",
              s.folder.c_str());
  std::printf("  RSS before %ld kB, after %ld kB, highest sampled %ld kB\n", f.before, f.after, f.peak);
  std::printf("  rows %llu, bytes written %llu (on disk %llu), %.1f bytes per attempt\n",
              static_cast<unsigned long long>(s.rows), static_cast<unsigned long long>(s.bytes),
              static_cast<unsigned long long>(onDisk), static_cast<double>(s.bytes) / attempts);
  std::printf("  24 h at 2 attempts/s: about %.0f MB\n",
              static_cast<double>(s.bytes) / attempts * 2 * 86400 / 1e6);
  std::printf("  wall %.1f ms, %.1f us per attempt and answer\n", f.wallMs, f.wallMs * 1000 / attempts);
  if (argc <= 2) fs::remove_all(dir);
  return ran && s.state == zelvan::RecorderState::kIdle && s.message.empty() ? 0 : 1;
}
