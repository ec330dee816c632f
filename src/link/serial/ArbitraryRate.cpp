#include "link/serial/ArbitraryRate.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

// <sys/ioctl.h> drags in the glibc terminal types that clash with the
// kernel's; the prototype is all that is needed here.
extern "C" int ioctl(int fd, unsigned long request, ...);

namespace zelvan {

int SetArbitraryRate(int fd, int rate) {
  if (rate <= 0) return -1;
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return -1;
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = static_cast<speed_t>(rate);
  tio.c_ospeed = static_cast<speed_t>(rate);
  if (ioctl(fd, TCSETS2, &tio) != 0) return -1;
  struct termios2 taken {};
  if (ioctl(fd, TCGETS2, &taken) != 0) return -1;
  return static_cast<int>(taken.c_ospeed);
}

}  // namespace zelvan
