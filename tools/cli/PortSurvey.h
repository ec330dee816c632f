// What `zelvan-cli list-ports` tells of each serial device: its
// /dev/serial/by-id names, its driver and USB identity from sysfs, and who
// holds it, by a UUCP lock file or an open descriptor in /proc. Everything
// read is the system's and the devices' own text, escaped before it is
// shown. Reads files only: no port is opened.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvan::cli {

struct PortHolder {
  pid_t pid = 0;
  std::string program;  // its comm, empty when unreadable
};

struct SerialPortInfo {
  std::string path;                // /dev/ttyUSB0, or the path given
  std::vector<std::string> byId;   // /dev/serial/by-id names that lead to it
  std::string driver;              // empty when sysfs does not say
  // USB: vendor and product ids (four hex digits each) and the device's
  // own texts, empty when none.
  std::string usbVendor, usbProduct, manufacturer, product, serial;
  std::optional<pid_t> lockedBy;   // the pid in its lock file
  std::vector<PortHolder> heldBy;  // processes with it open, this one left out
};

class PortSurvey {
 public:
  struct Roots {
    std::string dev = "/dev";
    std::string sys = "/sys";
    std::vector<std::string> lockDirs = {"/run/lock", "/var/lock"};
    std::string proc = "/proc";
  };
  // The roots the system has; ZELVAN_LOCK_DIR names the lock folder instead
  // (the tests' own).
  static Roots SystemRoots();

  explicit PortSurvey(Roots roots) : roots_(std::move(roots)) {}

  // The serial devices there are: ttyS ports the kernel found hardware for,
  // and every ttyUSB, ttyACM and ttyAMA, by name.
  std::vector<std::string> DevicePaths() const;
  // What can be learnt of the device at `path`; nullopt when nothing is
  // there.
  std::optional<SerialPortInfo> Describe(const std::string& path) const;
  // Processes of other users whose descriptors could not be read in the
  // last Describe (not root): a holder may hide among them.
  int Unreadable() const { return unreadable_; }

 private:
  void ReadSysfs(const std::string& name, SerialPortInfo& info) const;
  std::optional<pid_t> LockOwner(const std::string& name) const;
  std::vector<PortHolder> Holders(const std::string& device) const;

  Roots roots_;
  mutable int unreadable_ = 0;
};

}  // namespace zelvan::cli
