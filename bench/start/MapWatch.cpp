/*
 * Listens on its own X connection for windows mapped directly under the root, and stamps a map
 * when its event is read. Call Drain before starting a process, or NextMap may return for an
 * earlier window.
 */
#include "MapWatch.h"

#include <poll.h>
#include <time.h>

#include <cstdlib>

#include <xcb/xcb.h>

namespace zelvan::bench {

int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

MapWatch::MapWatch() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_void_cookie_t set = xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  if (xcb_generic_error_t* error = xcb_request_check(c, set)) {
    std::free(error);
    xcb_disconnect(c);
    return;
  }
  connection_ = c;
}

MapWatch::~MapWatch() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

void MapWatch::Drain() {
  if (connection_ == nullptr) return;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

int64_t MapWatch::NextMap(int64_t deadlineNs) {
  if (connection_ == nullptr) return 0;
  for (;;) {
    // Events xcb has already queued would not wake poll(), so the queue is emptied before each
    // wait.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      // The mask drops the bit that marks events sent by a client; override-redirect windows, such
      // as menus, do not count.
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                          !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
      std::free(event);
      if (mapped) return MonotonicNs();
    }
    const int64_t left = deadlineNs - MonotonicNs();
    if (left <= 0 || xcb_connection_has_error(connection_)) return 0;
    pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
    // Rounded up: with 0.4 ms left it waits 1 ms instead of spinning on a timeout of 0.
    poll(&p, 1, static_cast<int>(left / 1000000 + 1));
  }
}

}  // namespace zelvan::bench
