// Keeps button presses from running inside another press's transaction.
// A transaction started on the user-interface thread waits for its answer
// in a local event loop that still serves timers, queued calls and
// accessibility actions; a press delivered that way must not start a
// second transaction nested in the first one's wait (the gate would never
// open again). Such a press is held and carried out once the transaction
// has ended, in arrival order, as if it had waited in the window system's
// queue.
#pragma once

#include <deque>
#include <functional>

#include <QObject>

namespace zelvan {

class PressQueue final : public QObject {
  Q_OBJECT

 public:
  explicit PressQueue(QObject* parent = nullptr);

  // The queue of the nearest ancestor of `object` that has one (the
  // console), or nullptr.
  static PressQueue* Of(const QObject* object);
  // Runs `press` at once, or later when a transaction is under way or
  // earlier presses are still held.
  static void PressOn(const QObject* object, std::function<void()> press);
  // A press of `object`'s that runs a transaction: held like any press,
  // then run as a transaction; dropped when `object` is gone by then.
  static void TransactionOn(QObject* object, std::function<void()> work);

  void Press(std::function<void()> press);
  // Runs `work` as a transaction: presses arriving meanwhile are held.
  void RunTransaction(const std::function<void()>& work);
  bool InTransaction() const { return depth_ > 0; }
  int Held() const { return static_cast<int>(held_.size()); }

 private:
  void ScheduleNext();
  void RunNext();

  std::deque<std::function<void()>> held_;
  int depth_ = 0;
  bool scheduled_ = false;
};

}  // namespace zelvan
