#include "util/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelvan {

bool ReadBoundedFile(const std::string& path, size_t maxBytes, const std::string& what,
                     std::string& text, std::string& why) {
  const std::string tooLarge = "is larger than " + std::to_string(maxBytes >> 20) +
                               " MiB, the most a " + what + " may be";
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot read the " + what + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (!ok) why = "cannot read the " + what + ": " + std::strerror(errno);
  else if (S_ISDIR(st.st_mode)) why = "is a directory, not a " + what + " file";
  else if (!S_ISREG(st.st_mode)) why = "is not a regular file, so it cannot be a " + what;
  else if (static_cast<uint64_t>(st.st_size) > maxBytes) why = tooLarge;
  ok = why.empty();
  char chunk[65536];
  while (ok) {  // the file may have grown since fstat: the bound holds for what is read
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = "cannot read the " + what + ": " + std::strerror(errno);
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
    if (text.size() > maxBytes) why = tooLarge;
    ok = why.empty();
  }
  close(fd);
  return why.empty();
}

}  // namespace zelvan
