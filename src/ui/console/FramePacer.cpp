#include "ui/console/FramePacer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include <QSocketNotifier>

namespace zelvan {

FramePacer::FramePacer(std::function<void()> flush, int intervalMs, QObject* parent)
    : QObject(parent), flush_(std::move(flush)), intervalMs_(intervalMs) {
  due_.setSingleShot(true);
  connect(&due_, &QTimer::timeout, this, &FramePacer::FlushNow);
  eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (eventFd_ >= 0) {
    notifier_ = new QSocketNotifier(eventFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FramePacer::OnWoken);
  } else {
    // Without an eventfd the window still follows, once an interval.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this] {
      if (requested_.load()) FlushNow();
    });
    poll->start(intervalMs_);
  }
  sinceFlush_.start();
}

FramePacer::~FramePacer() {
  delete notifier_;
  if (eventFd_ >= 0) close(eventFd_);
}

// Only the first request after a flush writes: the rest find it pending.
void FramePacer::Request() {
  if (requested_.exchange(true) || eventFd_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(eventFd_, &one, sizeof one);
}

void FramePacer::OnWoken() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t got = read(eventFd_, &count, sizeof count);
  const qint64 since = sinceFlush_.elapsed();
  if (since >= intervalMs_) {
    FlushNow();
  } else if (!due_.isActive()) {
    due_.start(static_cast<int>(intervalMs_ - since));
  }
}

// The request is cleared before the flush takes what is pending: whatever
// is written while it runs asks for the next one.
void FramePacer::FlushNow() {
  due_.stop();
  requested_.store(false);
  sinceFlush_.restart();
  ++flushes_;
  if (flush_) flush_();
}

}  // namespace zelvan
