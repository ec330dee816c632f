// Holds button presses while a press's transaction is under way. The
// transaction runs on the line worker and the window stays live; a press
// made meanwhile (a click, a timer's animated click, an accessibility
// action) is held and carried out once the transaction has ended, in
// arrival order, as if it had waited in the window system's queue.
#pragma once

#include <deque>
#include <functional>

#include <QObject>

namespace zelvan {

class UiCallQueue;

class PressQueue final : public QObject {
  Q_OBJECT

 public:
  // Called once the transaction's work is over; from any thread.
  using Finish = std::function<void()>;
  // Hands a job to the line worker; false when it cannot run.
  using ToLine = std::function<bool(std::function<void()>)>;

  explicit PressQueue(QObject* parent = nullptr);

  // Where transactions go, and the way back to this thread.
  void SetLine(ToLine toLine, UiCallQueue* ui);

  // The queue of the nearest ancestor of `object` that has one (the
  // console), or nullptr.
  static PressQueue* Of(const QObject* object);
  // Runs `press` at once, or later when a transaction is under way or
  // earlier presses are still held.
  static void PressOn(const QObject* object, std::function<void()> press);
  // A press of `object`'s that starts a transaction: held like any press,
  // then `start` runs and hands over its work, calling `finish` once the
  // work is over; dropped when `object` is gone by then.
  static void TransactionOn(QObject* object, std::function<void(Finish)> start);

  void Press(std::function<void()> press);
  // Runs `work` on the line worker, then `then` with its result back on
  // this thread (outside any other handler); presses arriving meanwhile
  // are held until `then` has returned.
  void RunOnLine(std::function<int()> work, std::function<void(int)> then = {});
  void RunTransaction(const std::function<void(Finish)>& start);
  bool InTransaction() const { return depth_ > 0; }
  int Held() const { return static_cast<int>(held_.size()); }

 signals:
  // The last transaction under way has ended (held presses may follow).
  void TransactionsEnded();

 private:
  Finish MakeFinish(std::function<void()> then);
  void EndTransaction();
  void ScheduleNext();
  void RunNext();

  ToLine toLine_;
  UiCallQueue* ui_ = nullptr;
  std::deque<std::function<void()>> held_;
  int depth_ = 0;
  bool scheduled_ = false;
};

}  // namespace zelvan
