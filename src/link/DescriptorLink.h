// A line behind one file descriptor (a terminal or a socket) and its
// receive thread, which moves every arriving byte into the ring buffer. In
// fast mode the thread waiting for an answer reads the line itself instead,
// and the receive thread only watches for the line going. Each kind of line
// opens its descriptor its own way and hands it over with Start; what it
// does to the bytes on the way (Telnet's escapes) it does in the hooks.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "link/OpenError.h"
#include "link/PortLink.h"
#include "link/RxRingBuffer.h"

namespace zelvan {

class DescriptorLink : public PortLink {
 public:
  explicit DescriptorLink(RxRingBuffer& rx);
  // Each kind's own destructor calls Close() first: the receive thread
  // calls the kind's hooks until it is joined.
  ~DescriptorLink() override;
  DescriptorLink(const DescriptorLink&) = delete;
  DescriptorLink& operator=(const DescriptorLink&) = delete;

  // --- Link ---
  // Waits for completion within 50 ms per byte + 2000 ms. Returns the bytes
  // written, 0 when closed or failed.
  int Write(const uint8_t* bytes, int n) final;
  RxRingBuffer& Received() final { return rx_; }
  int Rate() const final { return rate_.load(); }
  bool Lost() const final { return receiverEnded_.load() || waiterSawEnd_.load(); }
  // Reading while waiting: the wait sleeps as long as what `awaited` still
  // needs takes to cross the line, reading only then, so an answer costs
  // two or three wake-ups of this one thread.
  bool WaitFor(Awaited awaited, RxRingBuffer::Deadline deadline, int cancelFd = -1) final;
  bool WaitForBytes(RxRingBuffer::Deadline deadline, int cancelFd = -1) final;
  // A reading wait ends at once, now and until the port is opened again.
  void Interrupt() final;
  void ReadWhileWaiting(bool on) final;
  void KeepEveryByte(bool on) final { keepEvery_.store(on); }
  void TakeArrived() final;
  void ReadToward(Awaited awaited) final { gatherTo_.store(awaited); }

  // --- PortLink ---
  // Refuses a second open and keeps the name (the console shows it even
  // when the open fails), then has the kind open its line.
  OpenResult Open(const std::string& portName, int baudRate) final;
  void Close() final;  // wakes and joins the receive thread; nothing when closed
  bool IsOpen() const final { return open_.load(); }
  std::string PortName() const final;
  void SetLostHandler(std::function<void()> handler) final;
  void CancelOpen() final;

  // True once the receive thread has ended by itself (the far end went).
  bool ReceiverEnded() const { return receiverEnded_.load(); }

 protected:
  // The kind's own open: its descriptor made ready, then Start.
  virtual OpenResult OpenLine(const std::string& portName, int baudRate) = 0;
  // The rate the waits are reckoned from (for a network line, what the
  // server's line is set to).
  void SetRate(int baud) { rate_.store(baud); }
  // Takes over `fd` (non-blocking) and starts receiving; on failure `fd`
  // is closed and the link stays closed.
  OpenResult Start(int fd);
  // Readable once CancelOpen() was called during this open.
  int CancelFd() const { return cancelFd_; }
  // Readable once Close() has begun: ends a kind's own waits.
  int WakeFd() const { return wakeFd_; }

  // --- hooks ---
  // What a read brought, in place: returns how many of the first bytes
  // are the line's data. On the reading thread, one at a time.
  virtual int32_t Decode(uint8_t* /*bytes*/, int32_t n) { return n; }
  // Writes `n` data bytes as the line carries them; returns how many of
  // them went. The write lock is held.
  virtual int WriteData(const uint8_t* bytes, int n, int64_t deadlineMs);
  // One write to the descriptor, as write(2) does it.
  virtual ssize_t SendSome(int fd, const uint8_t* bytes, size_t n);
  // After a request went: a serial port waits for its characters to leave.
  virtual void AfterWrite(int /*fd*/, int64_t /*deadlineMs*/) {}
  virtual void BeforeClose(int /*fd*/) {}
  // Writes all `n` bytes (or as many as the deadline allows) under the
  // write lock already held: for WriteData.
  int WriteAll(const uint8_t* bytes, int n, int64_t deadlineMs);
  // Bytes of the kind's own (a Telnet answer), from the reading thread,
  // in between requests; false when they did not all go.
  bool SendControl(const uint8_t* bytes, int n);

 private:
  void ReceiveLoop();
  bool ReceiveBurst(short revents);  // false when the far end has gone
  int DrainInput();  // the data bytes read, or -1 when the far end has gone
  bool GatherFrame();  // false when the far end has gone
  std::chrono::nanoseconds GatherTime(Awaited awaited) const;
  std::chrono::nanoseconds CharsTime(int64_t chars) const;
  enum class Woke { kTime, kLine, kCancel, kGone };
  Woke Doze(std::chrono::steady_clock::time_point until, bool watchLine, int cancelFd);
  bool ReadUntilMet(Awaited awaited, RxRingBuffer::Deadline deadline, int cancelFd);
  bool ReadUntilBytes(RxRingBuffer::Deadline deadline, int cancelFd);
  void WaiterSawEnd();
  void LearnPace(Awaited awaited, bool watched, int32_t heldBefore, int got, std::chrono::nanoseconds slept);
  bool WaitWritable(int64_t deadlineMs);

  RxRingBuffer& rx_;
  std::atomic<bool> open_{false};
  std::atomic<bool> receiverEnded_{false};
  std::atomic<int> rate_{9600};
  mutable std::mutex nameMutex_;
  std::string portName_ = "COM1";
  // Held by Write, SendControl and by Close around closing the descriptor,
  // so a write never meets a closed (or reused) descriptor.
  std::mutex ioMutex_;
  int fd_ = -1;
  int wakeFd_ = -1;  // eventfd that Close signals
  // Held by whichever thread reads the port: the receive thread, or the
  // thread waiting for a frame while waiterReads_ is on.
  std::mutex readMutex_;
  std::atomic<bool> waiterReads_{false};
  std::atomic<bool> keepEvery_{false};
  std::atomic<bool> waiterSawEnd_{false};  // a reading wait found the line gone
  std::atomic<Awaited> gatherTo_{nullptr};  // what the receive thread gathers toward
  int modeFd_ = -1;       // eventfd: the receive thread looks again at who reads
  int interruptFd_ = -1;  // eventfd: Interrupt() ends reading waits
  int cancelFd_ = -1;     // eventfd: CancelOpen() ends an open under way
  std::atomic<bool> opening_{false};
  // The line has brought an answer's first characters no faster than its
  // rate (a real line does; a pseudo-terminal, a USB device or a network
  // may not): a reading wait may then sleep through the shortest frame's
  // time before looking. Reading waits only.
  bool paced_ = false;
  bool taken_ = false;  // TakeArrived read the line, and no wait has since
  std::thread receiveThread_;
  std::mutex lostMutex_;
  std::function<void()> onLost_;
};

}  // namespace zelvan
