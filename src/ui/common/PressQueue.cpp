#include "ui/common/PressQueue.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace zelvan {

// What the line worker tells this thread: the tickets that are over, taken
// under a lock of our own (so ThreadSanitizer sees the hand-over), and a
// queued call carrying nothing that wakes the window's thread to take them.
struct PressQueue::Ends {
  std::mutex mutex;
  PressQueue* queue = nullptr;  // null once it is going
  std::vector<uint64_t> over;
};

PressQueue::PressQueue(QObject* parent) : QObject(parent), ends_(std::make_shared<Ends>()) {
  ends_->queue = this;
}

PressQueue::~PressQueue() {
  const std::lock_guard lock(ends_->mutex);
  ends_->queue = nullptr;  // a call already posted is dropped with this object
}

void PressQueue::SetLine(ToLine toLine) { toLine_ = std::move(toLine); }

void PressQueue::SetCatchUp(std::function<void()> catchUp) { catchUp_ = std::move(catchUp); }

PressQueue* PressQueue::Of(const QObject* object) {
  for (const QObject* o = object; o != nullptr; o = o->parent()) {
    if (auto* queue = o->findChild<PressQueue*>(QString(), Qt::FindDirectChildrenOnly)) return queue;
  }
  return nullptr;
}

void PressQueue::PressOn(const QObject* object, std::function<void()> press) {
  if (PressQueue* queue = Of(object)) {
    queue->Press(std::move(press));
    return;
  }
  press();  // a window on its own (tests): nothing to wait for
}

void PressQueue::RequestOn(QObject* object, Start start) {
  QPointer<QObject> guard(object);
  PressOn(object, [guard, start = std::move(start)] {
    if (!guard) return;  // its window closed while the press was held
    QPointer<PressQueue> queue(Of(guard));
    if (!queue) {
      start();
      return;
    }
    // Presses made while the request is made (a warning's box) are held too.
    ++queue->depth_;
    const Reply reply = start();
    if (!queue) return;
    --queue->depth_;
    queue->Await(reply);
  });
}

void PressQueue::Press(std::function<void()> press) {
  if (depth_ > 0 || !held_.empty()) {
    held_.push_back(std::move(press));
    if (depth_ == 0) ScheduleNext();
    return;
  }
  press();
}

std::function<void()> PressQueue::Teller(uint64_t ticket) {
  return [ends = ends_, ticket] {
    const std::lock_guard lock(ends->mutex);
    if (ends->queue == nullptr) return;
    ends->over.push_back(ticket);
    QMetaObject::invokeMethod(ends->queue, "ServeEnds", Qt::QueuedConnection);
  };
}

void PressQueue::Await(const Reply& reply, Then then) {
  ++depth_;
  const uint64_t ticket = ++tickets_;
  awaited_.emplace_back(ticket, [reply, then = std::move(then)] {
    if (then) then(reply);
  });
  // Told on the worker, or here at once when already over: either way the
  // end is handled from the event loop.
  reply.OnFinished([tell = Teller(ticket)](const Reply&) { tell(); });
}

void PressQueue::RunOnLine(std::function<int()> work, std::function<void(int)> then) {
  ++depth_;
  const uint64_t ticket = ++tickets_;
  auto result = std::make_shared<int>(1);  // not run: failed
  awaited_.emplace_back(ticket, [then = std::move(then), result] {
    if (then) then(*result);
  });
  const std::function<void()> tell = Teller(ticket);
  const bool posted = toLine_ && toLine_([work = std::move(work), result, tell] {
    *result = work();
    tell();
  });
  if (!posted) tell();
}

// The window first shows what the line reported before the ends; each end
// then runs from here, the event loop, never inside another handler.
void PressQueue::ServeEnds() {
  std::vector<uint64_t> over;
  {
    const std::lock_guard lock(ends_->mutex);
    over.swap(ends_->over);
  }
  if (over.empty()) return;
  if (catchUp_) catchUp_();
  for (const uint64_t ticket : over) {
    const auto it = std::find_if(awaited_.begin(), awaited_.end(), [ticket](const auto& a) { return a.first == ticket; });
    if (it == awaited_.end()) continue;
    const std::function<void()> then = std::move(it->second);
    awaited_.erase(it);
    QPointer<PressQueue> self(this);
    then();
    if (!self) return;  // `then` closed the window
    EndTransaction();
  }
}

void PressQueue::EndTransaction() {
  --depth_;
  if (depth_ != 0) return;
  ScheduleNext();
  emit TransactionsEnded();
}

// Held presses run from the event loop, one at a time, never from inside
// the call that ended the transaction.
void PressQueue::ScheduleNext() {
  if (held_.empty() || scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, &PressQueue::RunNext);
}

void PressQueue::RunNext() {
  scheduled_ = false;
  if (depth_ > 0 || held_.empty()) return;  // the running transaction reschedules
  std::function<void()> press = std::move(held_.front());
  held_.pop_front();
  press();
  ScheduleNext();
}

}  // namespace zelvan
