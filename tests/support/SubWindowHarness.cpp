/*
 * Builds answer frames and feeds them to a console core in place of a serial line. The core's
 * fixed waits go to HarnessClock, which on the fake unit writes the next answer into the receive
 * buffer instead of sleeping. Refreshes the core asks for are posted to queue_ and run only when
 * Settle serves it, so a test must settle before it looks at windows or counters. answersMutex_
 * guards the answers, which the test adds and the transaction's thread takes.
 */
#include "support/SubWindowHarness.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <chrono>
#include <thread>

#include "ui/common/TemplateFont.h"
#include "util/HexText.h"

namespace harness {

namespace {

void AppendHex(uint32_t value, int digits, std::string& out) {
  // Highest digit first, padded with zeros: 0x2A in 4 digits gives "002A".
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// SOI, the header for address 01 and RTN 00, LENGTH, INFO characters,
// CHKSUM, EOI.
std::string Frame(const std::string& infoChars) {
  const uint32_t lenid = static_cast<uint32_t>(infoChars.size());
  // The top digit of LENGTH makes the four digits add up to a multiple of 16: 4 characters give 16
  // - 4 = 12, so "C004". The outer % 16 turns 16 into 0 for an empty INFO. The length must fit in
  // 12 bits.
  const uint32_t lchksum = (0x10 - ((lenid & 0xF) + ((lenid >> 4) & 0xF) + ((lenid >> 8) & 0xF)) % 16) % 16;
  std::string body = "21016000";
  AppendHex((lchksum << 12) | lenid, 4, body);
  body += infoChars;
  uint32_t sum = 0;
  for (unsigned char c : body) sum += c;
  std::string frame = "~" + body;
  // The checksum is the sum of the characters between SOI and itself, negated in 16 bits. With no
  // INFO the body "210160000000" adds up to 0x024A, giving "FDB6".
  AppendHex((0x10000 - (sum & 0xFFFF)) & 0xFFFF, 4, frame);
  return frame + "\r";
}

}  // namespace

std::string AnswerFrame(const std::vector<uint8_t>& info) {
  std::string chars;
  for (uint8_t b : info) AppendHex(b, 2, chars);
  return Frame(chars);
}

std::string RawAnswerFrame(const std::string& chars) { return Frame(chars); }

void HarnessClock::SleepUntil(TimePoint deadline, const std::stop_token& stop) {
  // On the fake unit neither the deadline nor the stop token is looked at.
  if (harness_.realPort_.load()) {
    LineClock::SleepUntil(deadline, stop);
    return;
  }
  harness_.DeliverAnswer();
  // A unit answers in no time here; a moment per attempt keeps a poll from
  // posting refreshes faster than any window could show them.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

SubWindowHarness::SubWindowHarness()
    : clock_(zelvan::UtcTime{2012, 7, 9, 3, 15, 42}), core_(view_, clock_, CoreOptions()) {
  view_.onAlarmRefresh = [this](const zelvan::DeviceRecords& records) { RefreshAlarms(records); };
  view_.onDataRefresh = [this](const zelvan::DeviceRecords& records) { RefreshData(records); };
  // The program's own font, so sizes and screenshots match it.
  QApplication::setFont(zelvan::TemplateFont::Song(10));
}

// Polling ends before the queue stops taking the worker's calls.
SubWindowHarness::~SubWindowHarness() {
  core_.StopPolling();
  core_.Drain();
  queue_.Shutdown();
}

void SubWindowHarness::Settle() const {
  // Draining first lets the worker post its refreshes, so that ServePending finds them. The order
  // matters: served first, they would stay in the queue.
  core_.Drain();
  queue_.ServePending();
}

zelvan::ConsoleCore::Options SubWindowHarness::CoreOptions() {
  zelvan::ConsoleCore::Options options;
  // Called while core_ is being constructed; lineClock_ is declared ahead of core_ and so already
  // exists.
  options.lineClock = &lineClock_;
  return options;
}

bool SubWindowHarness::OpenPort(const std::string& path) {
  // A failed open leaves the harness on the fake unit.
  realPort_ = core_.OpenPort(path, 9600).Opened();
  return realPort_.load();
}

void SubWindowHarness::QueueAnswer(const std::string& frame) {
  std::lock_guard lock(answersMutex_);
  answers_.push_back(frame);
}

void SubWindowHarness::AnswerEveryRequest(const std::string& frame) {
  std::lock_guard lock(answersMutex_);
  standingAnswer_ = frame;
}

int SubWindowHarness::Exchange(uint8_t cid2, const std::string& frame) {
  // Queued before the submit because the answer is fetched during the transaction's wait. Frames
  // queued earlier are still delivered first, and a retry takes the next one.
  QueueAnswer(frame);
  const int result = core_.Submit(zelvan::Command::Read(cid2)).Wait().Answered() ? 0 : 1;
  Settle();
  return result;
}

// Runs in the transaction's wait, on whichever thread runs it.
void SubWindowHarness::DeliverAnswer() {
  ++waits_;
  std::string frame;
  {
    std::lock_guard lock(answersMutex_);
    // A queued frame is used up by one attempt; the standing answer is used only when none is
    // queued, and it stays.
    if (!answers_.empty()) {
      frame = answers_.front();
      answers_.pop_front();
    } else {
      frame = standingAnswer_;
    }
  }
  // An empty frame writes no bytes, which the core sees as silence.
  core_.RxBuffer().Write(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int32_t>(frame.size()));
}

// The window pointers are read on the user-interface thread only.
void SubWindowHarness::RefreshData(const zelvan::DeviceRecords& records) {
  // The records are captured by value because the call runs later, when the caller's reference may
  // no longer be valid.
  queue_.Post([this, records] {
    // QPointer turns null when the window is deleted, so a refresh that arrives late is dropped
    // and not counted.
    if (dataWindow.isNull()) return;
    dataWindow->Refresh(records);
    ++dataRefreshes_;
  });
}

void SubWindowHarness::RefreshAlarms(const zelvan::DeviceRecords& records) {
  queue_.Post([this, records] {
    if (alarmWindow.isNull()) return;
    alarmWindow->Refresh(records);
    ++alarmRefreshes_;
  });
}

std::vector<std::vector<uint8_t>> SubWindowHarness::Requests() const {
  Settle();
  std::vector<std::vector<uint8_t>> requests;
  for (const std::string& line : view_.send.Inserts()) {
    if (line.rfind("Tx:", 0) != 0) continue;
    std::vector<uint8_t> bytes;
    // Each byte takes two digits and a separator, hence the step of 3: "Tx:7E 21" gives 0x7E at
    // index 3 and 0x21 at index 6. A '(' ends the bytes.
    for (size_t i = 3; i + 1 < line.size() && line[i] != '('; i += 3) {
      const int high = zelvan::HexDigitValue(line[i]), low = zelvan::HexDigitValue(line[i + 1]);
      if (high < 0 || low < 0) break;
      bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    requests.push_back(bytes);
  }
  return requests;
}

void SaveScreenshot(QWidget& window, const char* file) {
  const QString dir = qEnvironmentVariable("ZELVAN_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  window.grab().save(QDir(dir).filePath(QString::fromUtf8(file)));
}

// Counts decoded bytes: in 7E 21 01 60 42 the code is 0x42. A request too short to hold one gives
// 0.
uint8_t Cid2Of(const std::vector<uint8_t>& request) { return request.size() > 4 ? request[4] : 0; }

// SOI VER ADR CID1 CID2 LENGTH(2) INFO... CHKSUM(2) EOI
std::vector<uint8_t> InfoOf(const std::vector<uint8_t>& request) {
  // Seven bytes stand before INFO and three after it, so 10 is the shortest whole frame; one of 12
  // bytes yields the two at indexes 7 and 8.
  if (request.size() < 10) return {};
  return {request.begin() + 7, request.end() - 3};
}

}  // namespace harness
