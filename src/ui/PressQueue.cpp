#include "ui/PressQueue.h"

#include <QPointer>
#include <QTimer>

namespace zelvan {

PressQueue::PressQueue(QObject* parent) : QObject(parent) {}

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

void PressQueue::TransactionOn(QObject* object, std::function<void()> work) {
  QPointer<QObject> guard(object);
  PressOn(object, [guard, work = std::move(work)] {
    if (!guard) return;  // its window closed while the press was held
    if (PressQueue* queue = Of(guard)) {
      queue->RunTransaction(work);
    } else {
      work();
    }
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

// Whatever the work shows after its transactions (a message box) counts as
// part of it: a held press runs only once the handler has returned.
void PressQueue::RunTransaction(const std::function<void()>& work) {
  ++depth_;
  work();
  --depth_;
  if (depth_ == 0) ScheduleNext();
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
