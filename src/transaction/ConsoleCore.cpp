#include "transaction/ConsoleCore.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "protocol/CommandSet.h"
#include "util/NumberFormat.h"

namespace zelvan {

ConsoleCore::ConsoleCore(ConsoleView& view, const UtcClock& clock)
    : view_(view),
      clock_(clock),
      records_(clock.Now()),
      rx_(RxRingBuffer::kStorage),
      link_(rx_),
      log_(view.SendLog(), view.ReceiveLog(), view.FailRecord(), clock),
      protocol_(*this) {
  link_.SetLostHandler([this] {
    view_.LinkLost();
    const int64_t now = clock_.NowMs();
    std::lock_guard<std::mutex> lock(subscribersMutex_);
    for (AttemptSubscriber* s : subscribers_) s->OnLinkLost(now);
  });
}

// Only the address is kept, so the subscriber must outlive its subscription.
void ConsoleCore::Subscribe(AttemptSubscriber& subscriber) {
  std::lock_guard<std::mutex> lock(subscribersMutex_);
  subscribers_.push_back(&subscriber);
}

// Waits for a round of callbacks under way, so once it returns the subscriber isn't called again
// and may be destroyed.
void ConsoleCore::Unsubscribe(AttemptSubscriber& subscriber) {
  std::lock_guard<std::mutex> lock(subscribersMutex_);
  std::erase(subscribers_, &subscriber);
}

void ConsoleCore::PublishAttempt(const AttemptRecord& record) {
  std::lock_guard<std::mutex> lock(subscribersMutex_);
  for (AttemptSubscriber* s : subscribers_) s->OnAttempt(record);
}

// Copies the records under their lock and releases it before calling out, so a subscriber may take
// a Snapshot itself. It has to follow DecodeResponse, which saved the refresh flags copied here.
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
  // The poll thread must be gone before any record is released; its last
  // transaction may still need the view, so keep serving while it ends.
  if (PollThread* poll = CurrentPoll()) poll->Stop(ServeView());
  link_.ClosePort();
}

std::function<void()> ConsoleCore::ServeView() {
  return [this] { view_.ServePending(); };
}

PollThread* ConsoleCore::CurrentPoll() const {
  std::lock_guard<std::mutex> lock(pollMutex_);
  return poll_.get();
}

// --- port ---

int ConsoleCore::OpenPort() {
  const std::string name = view_.ReadPortName();
  const int baud = ReadDialogInt(view_.ReadBaudText());
  return link_.OpenPort(name, baud);
}

void ConsoleCore::ClosePort() { link_.ClosePort(); }

void ConsoleCore::LogLinkLost() { log_.LogLinkLost(link_.PortName()); }

// --- transactions ---

int ConsoleCore::RunTransaction(uint8_t cid2) { return TransactGated(cid2, true); }

int ConsoleCore::TransactGated(uint8_t cid2, bool serve) {
  TransactionGate::Hold hold(gate_, serve ? ServeView() : std::function<void()>{});
  return protocol_.Transact(cid2);
}

int ConsoleCore::ProbeOnce(uint8_t cid2, int waitMs) {
  TransactionGate::Hold hold(gate_, ServeView());
  return protocol_.TransactOnce(cid2, waitMs);
}

int ConsoleCore::SendListItem(int index) {
  if (index < 0 || index >= static_cast<int>(kCommandList.size())) return -1;
  return RunTransaction(kCommandList[static_cast<size_t>(index)]);
}

int ConsoleCore::ReadParametersAndVersion() {
  for (uint8_t cid2 : kReadParametersCycle) {
    if (RunTransaction(cid2) != 0) return 1;
  }
  return 0;
}

void ConsoleCore::ClearStats() { protocol_.ClearStats(ServeView()); }

void ConsoleCore::WakeWaiters() {
  gate_.Wake();
  std::lock_guard<std::mutex> lock(pollMutex_);
  if (poll_) poll_->Wake();
}

// --- polling ---

bool ConsoleCore::StartPolling() { return StartPollingFor(-1); }

bool ConsoleCore::StartPollingFor(int cycles) {
  std::lock_guard<std::mutex> lock(pollMutex_);
  if (poll_ && !poll_->Finished()) {
    poll_->Resume();
    return true;
  }
  // The poll thread never serves the view: the view is served by the
  // thread that owns it, which may be waiting for this one.
  try {
    poll_ = MakePollThread([this](uint8_t cid2) { return TransactGated(cid2, false); }, cycles);
  } catch (const std::system_error&) {
    poll_.reset();
    return false;
  }
  return poll_ != nullptr;
}

std::unique_ptr<PollThread> ConsoleCore::MakePollThread(PollThread::Transact transact, int cycles) {
  return std::make_unique<PollThread>(std::move(transact), cycles);
}

void ConsoleCore::PausePolling() {
  std::lock_guard<std::mutex> lock(pollMutex_);
  if (poll_) poll_->Pause();
}

bool ConsoleCore::PollingActive() const {
  std::lock_guard<std::mutex> lock(pollMutex_);
  return poll_ && !poll_->Paused() && !poll_->Finished();
}

void ConsoleCore::StopPolling() {
  // Not under pollMutex_: the ending thread may call WakeWaiters.
  if (PollThread* poll = CurrentPoll()) poll->Stop(ServeView());
}

void ConsoleCore::WaitPollingFinished() {
  if (PollThread* poll = CurrentPoll()) poll->WaitFinished(ServeView());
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

int ConsoleCore::ReadAddress() { return ReadDialogInt(view_.ReadAddressText()); }

int ConsoleCore::PrepareInfo(uint8_t cid2) {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return zelvan::PrepareInfo(cid2, records_.settings, records_.command);
}

CommandInfo ConsoleCore::CommandBytes() {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return records_.command;
}

int ConsoleCore::WritePort(const uint8_t* chars, int n) { return link_.WritePort(chars, n); }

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
  // Clamped to the array: a longer answer is cut, and after a shorter one the bytes past count
  // keep their old content.
  const size_t count = std::min(static_cast<size_t>(n), records_.received.size());
  std::memcpy(records_.received.data(), bytes, count);
}

void ConsoleCore::ShowStatus(const std::string& text) { view_.ShowStatus(text); }

void ConsoleCore::DecodeResponse(uint8_t cid2) {
  RefreshRequest refresh;
  {
    std::lock_guard<std::mutex> lock(recordsMutex_);
    refresh = zelvan::DecodeResponse(cid2, records_);
    lastRefresh_ = refresh;
  }
  // Unlocked: the windows read the records through Snapshot() to refresh.
  if (refresh.alarmWindow) view_.RefreshAlarmWindow();
  if (refresh.dataWindow) view_.RefreshDataWindow();
}

void ConsoleCore::ShowSentCount(uint32_t n) { view_.ShowSentCount(n); }
void ConsoleCore::ShowAnsweredCount(uint32_t n) { view_.ShowAnsweredCount(n); }
void ConsoleCore::ShowFailureCount(uint32_t n) { view_.ShowFailureCount(n); }
void ConsoleCore::ShowFailureRate(const std::string& text) { view_.ShowFailureRate(text); }
void ConsoleCore::EnableSendButton() { view_.EnableSendButton(); }
void ConsoleCore::LogFail(int32_t failures) { log_.LogFail(failures); }
int ConsoleCore::BaudRate() { return link_.BaudRate(); }
void ConsoleCore::Wait(int ms) {
  if (fast_.load()) {
    view_.WaitForFrame(ms, rx_);
  } else {
    view_.Wait(ms);
  }
}
// Stays true after the port is closed, until it is opened again: the
// attempts still due on the lost line are not sent.
bool ConsoleCore::LinkLost() { return link_.ReceiverEnded(); }
bool ConsoleCore::StopRequested() { return view_.StopRequested(); }

}  // namespace zelvan
