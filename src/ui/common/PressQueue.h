// Holds button presses while a press's request is under way. The request
// runs on the line worker and the window stays live; a press made meanwhile
// (a click, a timer's animated click, an accessibility action) is held and
// carried out once the request is over, in arrival order, as if it had
// waited in the window system's queue. So the presses are ordered here
// alone: the line worker is handed one press's work at a time.
//
// The window's thread never waits: the end of a reply (or of a job on the
// line) reaches it as a queued call (Qt's own).
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QObject>

#include "console/Reply.h"

namespace zelvan {

class PressQueue final : public QObject {
  Q_OBJECT

 public:
  // Hands a job to the line worker; false when it cannot run.
  using ToLine = std::function<bool(std::function<void()>)>;
  // Makes a press's request and hands out its reply.
  using Start = std::function<Reply()>;
  using Then = std::function<void(const Reply&)>;

  explicit PressQueue(QObject* parent = nullptr);
  ~PressQueue() override;

  // Where the window's jobs that are no request go (opening, closing).
  void SetLine(ToLine toLine);
  // Runs before the end of a press is handled, so what the line reported
  // before it is shown by then.
  void SetCatchUp(std::function<void()> catchUp);

  // The queue of the nearest ancestor of `object` that has one (the
  // console), or nullptr.
  static PressQueue* Of(const QObject* object);
  // Runs `press` at once, or later when a request is under way or earlier
  // presses are still held.
  static void PressOn(const QObject* object, std::function<void()> press);
  // A press of `object`'s that makes a request: held like any press, then
  // `start` runs and makes it; dropped when `object` is gone by then.
  static void RequestOn(QObject* object, Start start);

  void Press(std::function<void()> press);
  // `then` runs on this thread (outside any other handler) once `reply` is
  // over; presses arriving meanwhile are held until it has returned.
  void Await(const Reply& reply, Then then = {});
  // Runs `work` on the line worker, then `then` with its result back on
  // this thread, held presses waiting as for a reply.
  void RunOnLine(std::function<int()> work, std::function<void(int)> then = {});
  bool InTransaction() const { return depth_ > 0; }
  int Held() const { return static_cast<int>(held_.size()); }

 signals:
  // The last request under way has ended (held presses may follow).
  void TransactionsEnded();

 private:
  struct Ends;
  // Told from any thread that the `ticket`-th await is over.
  std::function<void()> Teller(uint64_t ticket);
  Q_INVOKABLE void ServeEnds();
  void EndTransaction();
  void ScheduleNext();
  void RunNext();

  ToLine toLine_;
  std::function<void()> catchUp_;
  std::shared_ptr<Ends> ends_;
  std::deque<std::pair<uint64_t, std::function<void()>>> awaited_;  // in the order awaited
  uint64_t tickets_ = 0;
  std::deque<std::function<void()>> held_;
  int depth_ = 0;
  bool scheduled_ = false;
};

}  // namespace zelvan
