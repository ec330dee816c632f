/*
 * Plays a unit on a pseudo-terminal: a thread reads the master side and sends the fixed answer for
 * each EOI it sees, while the program under test opens the slave side by PortPath(). The request
 * is not checked in any way. RawAnswer builds a frame with correct LENGTH and CHKSUM around
 * arbitrary INFO.
 */
#include "support/CliFakeUnit.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace zelvan::e2e {

// An early return leaves slave_ at -1, so Ready() is false and no thread is started.
CliFakeUnit::CliFakeUnit(std::string answer) : answer_(std::move(answer)) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) return;
  path_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Ready()) thread_ = std::thread([this] { Serve(); });
}

CliFakeUnit::~CliFakeUnit() {
  // The thread uses master_, so it must be stopped and joined before the descriptors are closed.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

std::string CliFakeUnit::RawAnswer(const std::string& info) {
  const unsigned lenid = static_cast<unsigned>(info.size());
  const unsigned digits = (lenid & 15) + ((lenid >> 4) & 15) + ((lenid >> 8) & 15);
  // The top digit makes the four LENGTH digits add up to a multiple of 16. With 34 characters of
  // INFO, LENID is 022, its digits give 4, and 16 - 4 = 12 makes C022. The outer % 16 turns 16
  // into 0. INFO may have at most 4095 characters, as LENID has 12 bits.
  const unsigned length = ((16 - digits % 16) % 16) << 12 | lenid;
  char head[16];
  std::snprintf(head, sizeof head, "21016000%04X", length);
  const std::string body = head + info;
  unsigned sum = 0;
  for (const char c : body) sum += static_cast<unsigned char>(c);
  char check[8];
  std::snprintf(check, sizeof check, "%04X", (65536 - sum % 65536) % 65536);
  return "~" + body + check + "\r";
}

// Polls with a short timeout so the destructor's stop is seen promptly.
void CliFakeUnit::Serve() {
  while (!stop_) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0 || (p.revents & POLLIN) == 0) continue;
    char buf[256];
    const ssize_t got = read(master_, buf, sizeof buf);
    for (ssize_t i = 0; i < got; ++i) {
      // Counting EOIs works however the request is split: two in one read get two answers.
      if (buf[i] == '\r') (void)!write(master_, answer_.data(), answer_.size());
    }
  }
}

}  // namespace zelvan::e2e
