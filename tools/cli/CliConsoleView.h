// The console's controls for the command line: the options stand for the
// port, baud and address boxes; the logs print their lines on stdout as
// they are written; the statistics are kept for the final report. Waits end
// early, and transactions make no further attempt, once the run is stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "CliLogView.h"
#include "CliOptions.h"
#include "RunStop.h"
#include "WakeEvent.h"
#include "transaction/ConsoleView.h"

namespace zelvan::cli {

class CliConsoleView final : public ConsoleView {
 public:
  CliConsoleView(const CliOptions& options, std::FILE* out, RunStop& stop);

  std::string ReadAddressText() override;
  std::string ReadPortName() override { return options_.port; }
  std::string ReadBaudText() override { return options_.baud; }

  void ShowStatus(const std::string& text) override;
  void ShowSentCount(uint32_t) override {}
  void ShowAnsweredCount(uint32_t) override {}
  void ShowFailureCount(uint32_t) override {}
  void ShowFailureRate(const std::string& text) override;
  void EnableSendButton() override {}

  LogView& SendLog() override { return send_; }
  LogView& ReceiveLog() override { return receive_; }
  LogView& FailRecord() override { return fail_; }

  void RefreshAlarmWindow(const DeviceRecords&) override {}
  void RefreshDataWindow(const DeviceRecords&) override {}
  // Receive thread: wakes a fast wait, which then finds the port lost.
  void LinkLost() override { wake_.Notify(); }

  // Ends at once on a stop: at a low baud one wait can last minutes, and
  // a lost port will not bring an answer.
  void Wait(int ms) override {
    FlushLog();
    stop_.Sleep(ms);
  }
  // Fast mode: asleep in poll() on the signals and a descriptor the
  // receive thread makes readable when a frame becomes whole or the port
  // goes, with the attempt's deadline as the time-out.
  void WaitForFrame(int ms, RxRingBuffer& rx) override;
  // The log so far is out first: a line that cannot be written stops the
  // run before anything more is sent.
  bool StopRequested() override {
    FlushLog();
    return stop_.Requested();
  }

  // The address box as a scan sets it, for each address in turn.
  void SetAddressText(const std::string& text);
  // Off: the traffic log is kept from the output (a scan prints a table).
  void ShowLog(bool shown) { logShown_ = shown; }

  // One line on the output, flushed at once (with any log line before
  // it) so a reader sees it live. A failed write stops the run: nothing
  // more could be reported.
  void PrintLine(std::string_view line);

  // A traffic-log line: printed unless the log is not shown. The lines a
  // transaction logs between two waits go out together, in one write, when
  // it next waits or asks whether to go on (FlushLog): each write to a
  // pipe wakes its reader, and that was most of the fast mode's cost.
  void PrintLog(std::string_view line);
  // Writes out the log lines not yet written; a failure stops the run.
  void FlushLog();

  // The text of the failure-rate box: empty until the first update.
  std::string FailureRateText() const;
  std::string StatusText() const;

 private:
  void WriteLine(std::string_view line, bool flush);

  const CliOptions& options_;
  std::FILE* out_;
  RunStop& stop_;
  WakeEvent wake_;
  bool listening_ = false;  // the frame listener is set on the ring buffer
  std::atomic<bool> logShown_{true};
  std::mutex outMutex_;
  bool unflushed_ = false;  // log lines wait in out_'s buffer
  mutable std::mutex textMutex_;
  std::string failureRate_;
  std::string status_;
  std::string address_;
  CliLogView send_;
  CliLogView receive_;
  CliLogView fail_;
};

}  // namespace zelvan::cli
