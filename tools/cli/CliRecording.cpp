/*
 * Starts and stops the core's recorder for one command and turns its failures into messages on
 * stderr. A write error during the run reaches failed_ through the callback set in Start, and
 * Finish reports it at the end.
 */
#include "CliRecording.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace zelvan::cli {
namespace {

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

// The recorder's failure in the CLI's words (the window has its own).
std::string StartFailureText(RecordStart result, const RecorderStatus& s) {
  if (result == RecordStart::kCannotCreateFiles) {
    return "cannot create " + s.failedPath + ": " + ErrorText(s.error);
  }
  if (s.error == ENOENT) {
    return "the folder " + s.failedPath +
           " does not exist; only the recording's own folder is made in it";
  }
  if (s.error == ENOTDIR) {
    return "cannot make a folder in " + s.failedPath + ": a part of that path is not a folder";
  }
  return "cannot make the folder " + s.failedPath + ": " + ErrorText(s.error);
}

}  // namespace

bool CliRecording::Start(const std::string& dir) {
  // Told on the recorder's thread; stderr is written whole by one call.
  recorder_.SetFailureCallback([this](const RecorderStatus& status) {
    failed_ = true;
    std::fprintf(stderr, "zelvan-cli: the recording stopped on a write error: writing %s failed: %s\n",
                 status.failedPath.c_str(), ErrorText(status.error).c_str());
  });
  // The callback is in place before this, so an error right after the start is not missed.
  const RecordStart result = recorder_.Start(dir);
  if (result != RecordStart::kStarted) {
    std::fprintf(stderr, "zelvan-cli: cannot record: %s\n",
                 StartFailureText(result, recorder_.Status()).c_str());
    return false;
  }
  running_ = true;
  return true;
}

bool CliRecording::Finish() {
  if (running_) {
    // The callback stays set until Stop returns, so a write error met while stopping still counts.
    // running_ makes a second call, such as the destructor's, skip the stop yet give the same
    // answer.
    recorder_.Stop();
    recorder_.SetFailureCallback(nullptr);
    running_ = false;
  }
  return !failed_;
}

}  // namespace zelvan::cli
