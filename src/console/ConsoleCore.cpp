#include "console/ConsoleCore.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "protocol/CommandSet.h"
#include "util/NumberFormat.h"

namespace zelvan {

ConsoleCore::ConsoleCore(ConsoleView& view, const UtcClock& clock, LineWorker::ThreadFactory threads)
    : ConsoleCore(view, clock, nullptr, std::move(threads)) {}

ConsoleCore::ConsoleCore(ConsoleView& view, const UtcClock& clock, zelvan::Link& line)
    : ConsoleCore(view, clock, &line, {}) {}

ConsoleCore::ConsoleCore(ConsoleView& view, const UtcClock& clock, zelvan::Link* line,
                         LineWorker::ThreadFactory threads)
    : view_(view),
      clock_(clock),
      records_(clock.Now()),
      rx_(RxRingBuffer::kStorage),
      link_(rx_),
      line_(line != nullptr ? line : &link_),
      log_(view.SendLog(), view.ReceiveLog(), view.FailRecord(), clock),
      protocol_(*this, *line_),
      worker_([this](uint8_t cid2) { PollStep(cid2); }, std::move(threads)) {
  link_.SetLostHandler([this] {
    {
      std::lock_guard<std::mutex> lock(lostMutex_);
      lostAt_ = clock_.Now();  // the log line is written later, on the worker
    }
    view_.LinkLost();
    const int64_t now = clock_.NowMs();
    std::lock_guard<std::mutex> lock(subscribersMutex_);
    for (AttemptSubscriber* s : subscribers_) s->OnLinkLost(now);
  });
}

void ConsoleCore::Subscribe(AttemptSubscriber& subscriber) {
  std::lock_guard<std::mutex> lock(subscribersMutex_);
  subscribers_.push_back(&subscriber);
}

void ConsoleCore::Unsubscribe(AttemptSubscriber& subscriber) {
  std::lock_guard<std::mutex> lock(subscribersMutex_);
  std::erase(subscribers_, &subscriber);
}

void ConsoleCore::PublishAttempt(const AttemptRecord& record) {
  std::lock_guard<std::mutex> lock(subscribersMutex_);
  for (AttemptSubscriber* s : subscribers_) s->OnAttempt(record);
}

void ConsoleCore::PublishDropped(const DroppedBytes& drop) {
  std::lock_guard<std::mutex> lock(subscribersMutex_);
  for (AttemptSubscriber* s : subscribers_) s->OnDropped(drop);
}

void ConsoleCore::PublishDecoded(uint8_t cid2) {
  DecodedAnswer answer;
  answer.utcMs = clock_.NowMs();
  answer.command = cid2;
  {
    std::lock_guard<std::mutex> lock(recordsMutex_);
    answer.data = records_.data;
    answer.alarms = records_.alarms;
    answer.info = records_.info;
    answer.refresh = lastRefresh_;
  }
  std::lock_guard<std::mutex> lock(subscribersMutex_);
  for (AttemptSubscriber* s : subscribers_) s->OnDecoded(answer);
}

ConsoleCore::~ConsoleCore() {
  // The worker must be gone before any record is released; a wait under
  // way ends early and no further attempt is made.
  worker_.RequestStop();
  line_->Interrupt();
  worker_.Stop();
  link_.ClosePort();
}

bool ConsoleCore::Post(LineWorker::Job job) { return worker_.Post(std::move(job)); }

void ConsoleCore::OnLine(const std::function<void()>& job) { worker_.Call(job); }

// --- port ---

int ConsoleCore::OpenPort() {
  int opened = 0;
  OnLine([&] {
    const std::string name = view_.ReadPortName();
    const int baud = ReadDialogInt(view_.ReadBaudText());
    opened = link_.OpenPort(name, baud);
  });
  return opened;
}

void ConsoleCore::ClosePort() {
  OnLine([&] { link_.ClosePort(); });
}

void ConsoleCore::LogLinkLost() {
  std::optional<UtcTime> at;
  {
    std::lock_guard<std::mutex> lock(lostMutex_);
    at = std::exchange(lostAt_, std::nullopt);
  }
  log_.LogLinkLost(link_.PortName(), at.value_or(clock_.Now()));
}

// --- transactions ---

int ConsoleCore::RunTransaction(uint8_t cid2) {
  int result = 1;
  OnLine([&] { result = protocol_.Transact(cid2); });
  return result;
}

int ConsoleCore::ProbeOnce(uint8_t cid2, int waitMs) {
  int result = 1;
  OnLine([&] { result = protocol_.TransactOnce(cid2, waitMs); });
  return result;
}

int ConsoleCore::SendListItem(int index) {
  if (index < 0 || index >= static_cast<int>(kCommandList.size())) return -1;
  return RunTransaction(kCommandList[static_cast<size_t>(index)]);
}

int ConsoleCore::ReadParametersAndVersion() {
  int result = 1;
  OnLine([&] {
    for (uint8_t cid2 : kReadParametersCycle) {
      if (protocol_.Transact(cid2) != 0) return;
    }
    result = 0;
  });
  return result;
}

void ConsoleCore::ClearStats() { protocol_.ClearStats(); }

// --- writes for the sub-windows ---

void ConsoleCore::EditSettings(const std::function<void(SettingValues&)>& edit) {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  edit(records_.settings);
}

void ConsoleCore::Write(uint8_t cid2, const std::function<void(DeviceRecords&)>& edit, Done done) {
  // The edit goes with its transaction, so a write queued behind another
  // sends its own values.
  const bool queued = Post([this, cid2, edit, done] {
    EditRecords(edit);
    protocol_.Transact(cid2);
    if (done) done();
  });
  if (!queued && done) done();  // no worker: nothing was sent, but it is over
}

void ConsoleCore::WriteSetpoint(uint8_t type, int16_t value, Done done) {
  Write(kSetParameter, [type, value](DeviceRecords& r) {
    switch (type) {
      case kTypeTempSetpoint: r.settings.tempSetpoint = value; break;
      case kTypeTempDeviation: r.settings.tempDeviation = value; break;
      case kTypeHumiditySetpoint: r.settings.humiditySetpoint = value; break;
      case kTypeHumidityDeviation: r.settings.humidityDeviation = value; break;
      default: break;
    }
    r.command[0] = type;
  }, std::move(done));
}

void ConsoleCore::WriteClock(const ClockFields& clock, Done done) {
  Write(kSetClock, [clock](DeviceRecords& r) {
    r.settings.year = clock.year;
    r.settings.month = clock.month;
    r.settings.day = clock.day;
    r.settings.hour = clock.hour;
    r.settings.minute = clock.minute;
    r.settings.second = clock.second;
  }, std::move(done));
}

void ConsoleCore::SwitchPower(bool on, Done done) {
  Write(kRemoteOnOff, [on](DeviceRecords& r) { r.command[0] = on ? kSwitchOn : kSwitchOff; },
        std::move(done));
}

// --- polling ---

bool ConsoleCore::StartPolling() { return worker_.StartPolling(-1); }

bool ConsoleCore::StartPollingFor(int cycles) { return worker_.StartPolling(cycles); }

void ConsoleCore::PausePolling() { worker_.PausePolling(); }

void ConsoleCore::PollStep(uint8_t cid2) {
  const int gap = pollGapMs_.load();
  if (polledOnce_ && gap > 0 && !view_.StopRequested()) view_.Wait(gap);
  if (view_.StopRequested()) {
    worker_.PausePolling();
    return;
  }
  polledOnce_ = true;
  if (protocol_.Transact(cid2) != 0) ++pollFailures_;
}

void ConsoleCore::StopPolling() {
  worker_.PausePolling();
  worker_.RestartCycle();
}

// --- records ---

DeviceRecords ConsoleCore::Snapshot() const {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return records_;
}

void ConsoleCore::EditRecords(const std::function<void(DeviceRecords&)>& edit) {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  edit(records_);
}

CommStats ConsoleCore::StatsSnapshot() { return protocol_.StatsSnapshot(); }

// --- ProtocolOwner ---

int ConsoleCore::ReadAddress() {
  if (addressOverride_) return *addressOverride_;
  return ReadDialogInt(view_.ReadAddressText());
}

int ConsoleCore::PrepareInfo(uint8_t cid2) {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return zelvan::PrepareInfo(cid2, records_.settings, records_.command);
}

CommandInfo ConsoleCore::CommandBytes() {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return records_.command;
}


void ConsoleCore::LogTx(const uint8_t* bytes, int n) { log_.LogTx(bytes, n); }

void ConsoleCore::LogRx(const uint8_t* chars, int n) { log_.LogRx(chars, n); }

void ConsoleCore::InsertReceiveNote(const std::string& note) { log_.InsertReceiveNote(note); }

void ConsoleCore::SetProtocolVersion(const std::string& text) {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  records_.info.protocolVersion = text;
}

void ConsoleCore::StoreReceived(const uint8_t* bytes, int n) {
  if (bytes == nullptr || n <= 0) return;
  std::lock_guard<std::mutex> lock(recordsMutex_);
  const size_t count = std::min(static_cast<size_t>(n), records_.received.size());
  std::memcpy(records_.received.data(), bytes, count);
}

void ConsoleCore::ShowStatus(const std::string& text) { view_.ShowStatus(text); }

void ConsoleCore::DecodeResponse(uint8_t cid2) {
  RefreshRequest refresh;
  DeviceRecords now;
  {
    std::lock_guard<std::mutex> lock(recordsMutex_);
    refresh = zelvan::DecodeResponse(cid2, records_);
    lastRefresh_ = refresh;
    if (refresh.alarmWindow || refresh.dataWindow) now = records_;
  }
  if (refresh.alarmWindow) view_.RefreshAlarmWindow(now);
  if (refresh.dataWindow) view_.RefreshDataWindow(now);
}

void ConsoleCore::ShowSentCount(uint32_t n) { view_.ShowSentCount(n); }
void ConsoleCore::ShowAnsweredCount(uint32_t n) { view_.ShowAnsweredCount(n); }
void ConsoleCore::ShowFailureCount(uint32_t n) { view_.ShowFailureCount(n); }
void ConsoleCore::ShowFailureRate(const std::string& text) { view_.ShowFailureRate(text); }
void ConsoleCore::EnableSendButton() { view_.EnableSendButton(); }
void ConsoleCore::LogFail(int32_t failures) { log_.LogFail(failures); }
void ConsoleCore::SetFastMode(bool on) {
  fast_.store(on);
  line_->ReadWhileWaiting(on);
}

void ConsoleCore::Wait(int ms) {
  if (fast_.load()) {
    view_.WaitForFrame(ms, *line_);
  } else {
    view_.Wait(ms);
  }
}
bool ConsoleCore::WaitForBytes(int ms) {
  view_.WaitForBytes(ms, *line_);
  return line_->Received().Count() > 0;
}

bool ConsoleCore::StopRequested() { return view_.StopRequested() || worker_.Stopping(); }

}  // namespace zelvan
