#include "ui/common/PressQueue.h"

#include <QPointer>
#include <QTimer>

#include "ui/console/UiCallQueue.h"

namespace zelvan {

PressQueue::PressQueue(QObject* parent) : QObject(parent) {}

void PressQueue::SetLine(ToLine toLine, UiCallQueue* ui) {
  toLine_ = std::move(toLine);
  ui_ = ui;
}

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

void PressQueue::TransactionOn(QObject* object, std::function<void(Finish)> start) {
  QPointer<QObject> guard(object);
  PressOn(object, [guard, start = std::move(start)] {
    if (!guard) return;  // its window closed while the press was held
    if (PressQueue* queue = Of(guard)) {
      queue->RunTransaction(start);
    } else {
      start([] {});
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

// The way back is the window's call queue, in order with what the worker
// showed before; the end itself waits for the event loop, so whatever
// `then` shows (a message box) never runs inside another handler.
PressQueue::Finish PressQueue::MakeFinish(std::function<void()> then) {
  QPointer<PressQueue> self(this);
  UiCallQueue* ui = ui_;
  return [self, ui, then = std::move(then)] {
    if (ui == nullptr) return;
    ui->Post([self, then] {
      if (!self) return;
      QTimer::singleShot(0, self, [self, then] {
        if (then) then();
        if (self) self->EndTransaction();
      });
    });
  };
}

void PressQueue::RunTransaction(const std::function<void(Finish)>& start) {
  ++depth_;
  start(MakeFinish({}));
  if (ui_ == nullptr) EndTransaction();  // no worker: the work ran at once
}

void PressQueue::RunOnLine(std::function<int()> work, std::function<void(int)> then) {
  ++depth_;
  auto result = std::make_shared<int>(1);  // not run: failed
  const Finish finish = MakeFinish([then = std::move(then), result] {
    if (then) then(*result);
  });
  const bool posted = toLine_ && toLine_([work = std::move(work), result, finish] {
    *result = work();
    finish();
  });
  if (posted) return;
  if (ui_ != nullptr) {
    finish();
    return;
  }
  if (then) then(1);
  EndTransaction();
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
