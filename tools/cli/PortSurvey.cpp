/*
 * Finds serial devices and describes them from sysfs, lock files and /proc. Describe first
 * resolves the given path to the real device node, then works with two keys: the node's bare name
 * for sysfs and the lock files, its full path for by-id links and open descriptors. What cannot be
 * read mostly stays empty instead of ending the survey. Holders restarts the count behind
 * Unreadable, so that count is valid only after a Describe that found its device.
 */
#include "PortSurvey.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zelvan::cli {
namespace {

namespace fs = std::filesystem;

// A sysfs or proc file's first line, at most 256 bytes: devices write what
// they like into their texts.
std::string FirstLine(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(256, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reading a file shorter than the buffer sets the stream's fail state, yet gcount still tells
  // how many bytes came.
  text.resize(static_cast<size_t>(in.gcount()));
  // With no line feed, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// Follows all symlinks; an empty result means that the path leads nowhere or could not be
// resolved.
std::string Canonical(const fs::path& path) {
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  return ec ? std::string() : real.string();
}

// The entries of a folder, none when it cannot be read.
std::vector<fs::path> Entries(const fs::path& dir, std::error_code& ec) {
  std::vector<fs::path> entries;
  fs::directory_iterator it(dir, ec);
  // increment(ec) reports an error in `ec` instead of throwing, so a folder that fails partway
  // still yields the entries read up to then.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
  return entries;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PortSurvey::Roots PortSurvey::SystemRoots() {
  Roots roots;
  // A variable set to an empty text counts as unset and leaves the default folders.
  if (const char* dir = std::getenv("ZELVAN_LOCK_DIR"); dir != nullptr && *dir != '\0') roots.lockDirs = {dir};
  return roots;
}

std::vector<std::string> PortSurvey::DevicePaths() const {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const fs::path& entry : Entries(fs::path(roots_.sys) / "class/tty", ec)) {
    const std::string name = entry.filename().string();
    const bool candidate = StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM") ||
                           StartsWith(name, "ttyAMA") || StartsWith(name, "ttyS");
    if (!candidate) continue;
    // The 8250 driver makes ttyS0 to ttyS31 whether or not there is a UART:
    // type 0 is none.
    if (StartsWith(name, "ttyS") && FirstLine(entry / "type") == "0") continue;
    paths.push_back(roots_.dev + "/" + name);
  }
  // The order is that of text, not of numbers: ttyUSB10 comes before ttyUSB2.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::optional<SerialPortInfo> PortSurvey::Describe(const std::string& path) const {
  // `path` may itself be a by-id link. The comparisons below need the node it leads to, while
  // info.path keeps what was given.
  const std::string real = Canonical(path);
  if (real.empty()) return std::nullopt;
  SerialPortInfo info;
  info.path = path;
  std::error_code ec;
  for (const fs::path& entry : Entries(fs::path(roots_.dev) / "serial/by-id", ec)) {
    // A dangling link resolves to an empty string, which cannot match, as `real` is not empty
    // here.
    if (Canonical(entry) == real) info.byId.push_back(entry.string());
  }
  std::sort(info.byId.begin(), info.byId.end());
  const std::string name = fs::path(real).filename().string();
  ReadSysfs(name, info);
  info.lockedBy = LockOwner(name);
  info.heldBy = Holders(real);
  return info;
}

// The driver bound to the tty's device, and the USB device above it.
void PortSurvey::ReadSysfs(const std::string& name, SerialPortInfo& info) const {
  const fs::path device = fs::path(roots_.sys) / "class/tty" / name / "device";
  std::error_code ec;
  const fs::path driver = fs::read_symlink(device / "driver", ec);
  if (!ec) info.driver = driver.filename().string();
  // Resolving the link leads into the device tree, where each parent folder is the parent device.
  // The loop climbs from there until a folder has idVendor, the mark of the USB device itself. It
  // gives up after eight levels or at the sysfs root, leaving the USB texts empty.
  fs::path dir = Canonical(device);
  const std::string top = Canonical(roots_.sys);
  for (int up = 0; !dir.empty() && !top.empty() && up < 8; ++up, dir = dir.parent_path()) {
    if (dir.string().size() <= top.size()) break;
    if (!fs::exists(dir / "idVendor", ec)) continue;
    info.usbVendor = FirstLine(dir / "idVendor");
    info.usbProduct = FirstLine(dir / "idProduct");
    info.manufacturer = FirstLine(dir / "manufacturer");
    info.product = FirstLine(dir / "product");
    info.serial = FirstLine(dir / "serial");
    return;
  }
}

// A UUCP lock, LCK..NAME: the pid in ten ASCII digits, or as a binary int
// in the older form.
std::optional<pid_t> PortSurvey::LockOwner(const std::string& name) const {
  for (const std::string& dir : roots_.lockDirs) {
    std::ifstream in(fs::path(dir) / ("LCK.." + name), std::ios::binary);
    if (!in) continue;
    std::string text(64, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    std::string digits = text;
    // Strips the padding and the line feed: "      1234" becomes "1234".
    digits.erase(std::remove_if(digits.begin(), digits.end(),
                                [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                 digits.end());
    // Nine digits at most keep atoi in range, as 999999999 fits a 32-bit int.
    if (AllDigits(digits) && digits.size() <= 9) return static_cast<pid_t>(std::atoi(digits.c_str()));
    // Looks at `text`, not `digits`, because a binary pid may contain a byte such as 0x20 that the
    // stripping removed. The bytes are in host order: D2 04 00 00 is 1234 on a little-endian
    // machine. Zero or a negative number is passed over and the next folder is tried.
    if (text.size() == sizeof(int32_t)) {
      int32_t pid = 0;
      std::memcpy(&pid, text.data(), sizeof pid);
      if (pid > 0) return static_cast<pid_t>(pid);
    }
  }
  return std::nullopt;
}

// Every process with a descriptor open on `device`, by /proc/PID/fd; a
// process whose descriptors cannot be read is counted as unreadable.
std::vector<PortHolder> PortSurvey::Holders(const std::string& device) const {
  std::vector<PortHolder> holders;
  unreadable_ = 0;
  std::error_code ec;
  const std::string self = std::to_string(getpid());
  for (const fs::path& process : Entries(roots_.proc, ec)) {
    const std::string pid = process.filename().string();
    if (!AllDigits(pid) || pid == self) continue;
    std::error_code fdError;
    const std::vector<fs::path> fds = Entries(process / "fd", fdError);
    // Other errors, such as a process that ended since the listing, are not counted.
    if (fdError == std::errc::permission_denied) ++unreadable_;
    for (const fs::path& fd : fds) {
      std::error_code linkError;
      // The link text of a descriptor is the resolved path of the open file, so `device` must be
      // resolved as well.
      if (fs::read_symlink(fd, linkError).string() != device || linkError) continue;
      holders.push_back({static_cast<pid_t>(std::atoi(pid.c_str())), FirstLine(process / "comm")});
      // One match is enough: a process with several descriptors on the device is listed once.
      break;
    }
  }
  std::sort(holders.begin(), holders.end(), [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
  return holders;
}

}  // namespace zelvan::cli
