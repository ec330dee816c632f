/*
 * Subscribes a Recorder to the core for one run and remembers a write error in an atomic flag,
 * which Finish() turns into its result.
 */
#include "CliRecording.h"

#include <cstdio>

namespace zelvan::cli {

bool CliRecording::Start(const std::string& dir) {
  // Told on the writer thread; stderr is written whole by one call.
  recorder_.SetFailureCallback([this](const RecorderStatus& status) {
    failed_ = true;
    std::fprintf(stderr, "zelvan-cli: the recording stopped on a write error: %s\n",
                 status.message.c_str());
  });
  if (recorder_.Start(dir) != RecordStart::kStarted) {
    std::fprintf(stderr, "zelvan-cli: cannot record: %s\n", recorder_.Status().message.c_str());
    return false;
  }
  core_.Subscribe(recorder_);
  running_ = true;
  return true;
}

bool CliRecording::Finish() {
  // The destructor calls this again; running_ makes a second call, or one after a failed Start(),
  // skip the teardown.
  if (running_) {
    core_.Unsubscribe(recorder_);
    recorder_.Stop();
    running_ = false;
  }
  return !failed_;
}

}  // namespace zelvan::cli
