// --record DIR for the command line: the core's recorder, started for the
// whole run. A write error stops the recording at once with a message
// on stderr; the command goes on, its timing untouched, and the run ends
// with the recording's own exit status.
#pragma once

#include <atomic>
#include <string>

#include "console/ConsoleCore.h"
#include "insight/record/Recorder.h"

namespace zelvan::cli {

class CliRecording {
 public:
  explicit CliRecording(ConsoleCore& core) : recorder_(core.Insights().Recording()) {}
  ~CliRecording() { Finish(); }
  CliRecording(const CliRecording&) = delete;
  CliRecording& operator=(const CliRecording&) = delete;

  // Makes the folder in `dir` (which must exist) and its files; false (with
  // the reason on stderr) when they could not be made.
  bool Start(const std::string& dir);
  // Closes the files. True unless the
  // recording stopped on a write error (said on stderr when it happened).
  bool Finish();
  // The recording's own folder, once started.
  std::string Folder() const { return recorder_.Status().folder; }

 private:
  Recorder& recorder_;
  bool running_ = false;
  std::atomic<bool> failed_{false};
};

}  // namespace zelvan::cli
