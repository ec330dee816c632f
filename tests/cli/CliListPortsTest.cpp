// zelvan-cli list-ports on a pseudo-terminal the test makes and holds: the
// holder found by its open descriptor, the owner of a lock file, a symbolic
// link followed, a path that is not there, and the port free once let go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/CliTestSupport.h"
#include "support/TempDir.h"
#include "tools/cli/CliListPorts.h"
#include "tools/cli/PortSurvey.h"

namespace zelvan::e2e {
namespace {

// A pseudo-terminal pair whose terminal end this process holds open.
class HeldPty {
 public:
  HeldPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    path_ = name;
    terminal_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~HeldPty() {
    Release();
    if (master_ >= 0) close(master_);
  }
  bool Ok() const { return terminal_ >= 0; }
  const std::string& Path() const { return path_; }
  std::string Name() const { return path_.substr(path_.rfind('/') + 1); }
  void Release() {
    if (terminal_ >= 0) close(terminal_);
    terminal_ = -1;
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
  std::string path_;
};

std::string OwnProgram() {
  std::ifstream in("/proc/self/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

TEST(CliListPorts, APtyTheTestHoldsShowsItsHolderAndLockAndALinkLeadsToIt) {
  HeldPty pty;
  ASSERT_TRUE(pty.Ok());
  TempDir locks;
  char lock[16];
  std::snprintf(lock, sizeof lock, "%10d\n", 4242);  // the HDB form: ten digits and a line end
  locks.Write("LCK.." + pty.Name(), lock);
  const std::string link = locks.Path() + "/unit";
  ASSERT_EQ(symlink(pty.Path().c_str(), link.c_str()), 0);
  setenv("ZELVAN_LOCK_DIR", locks.Path().c_str(), 1);
  const CliResult r = RunCli({"--json", "list-ports", pty.Path(), link, "/dev/zelvan-no-such-port"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "zelvan-cli: no such port: \"/dev/zelvan-no-such-port\"\n");
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  const std::string program = OwnProgram();
  for (const auto& [at, path] : {std::pair<std::string, std::string>{"ports[0].", pty.Path()}, {"ports[1].", link}}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(doc.Text(at + "path"), path);
    EXPECT_EQ(doc.Int(at + "heldBy[0].pid"), getpid());
    EXPECT_EQ(doc.Text(at + "heldBy[0].program"), program);
    EXPECT_EQ(doc.Text(at + "heldBy[1].pid"), "<absent>");
    EXPECT_EQ(doc.Int(at + "lockedBy"), 4242);
    EXPECT_EQ(doc.Raw(at + "driver"), "null");  // a pseudo-terminal has no device in sysfs
    EXPECT_EQ(doc.Raw(at + "usb"), "null");
  }
  EXPECT_EQ(doc.Text("ports[2].path"), "<absent>");

  // Let go and unlocked, the same port is free.
  pty.Release();
  unsetenv("ZELVAN_LOCK_DIR");
  const CliResult free = RunCli({"list-ports", pty.Path()});
  EXPECT_EQ(free.exitCode, 0) << free.err;
  EXPECT_EQ(free.lines, (std::vector<std::string>{pty.Path() + "  driver unknown  free"}));
}

TEST(CliListPorts, TheTableNamesTheHolderAndTheLockOnTheLine) {
  HeldPty pty;
  ASSERT_TRUE(pty.Ok());
  TempDir locks;
  const int32_t binary = 77;  // the older form: the pid as the machine's int
  locks.Write("LCK.." + pty.Name(), std::string(reinterpret_cast<const char*>(&binary), sizeof binary));
  setenv("ZELVAN_LOCK_DIR", locks.Path().c_str(), 1);
  const CliResult r = RunCli({"list-ports", pty.Path()});
  unsetenv("ZELVAN_LOCK_DIR");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines, (std::vector<std::string>{pty.Path() + "  driver unknown  locked by 77, open in " +
                                               std::to_string(getpid()) + " (" + OwnProgram() + ")"}));
}

}  // namespace
}  // namespace zelvan::e2e

namespace zelvan::cli {
namespace {

namespace fs = std::filesystem;

// A sysfs and /dev as the kernel lays them out for an FTDI adapter on USB,
// a UART the 8250 driver found and one it did not.
class FakeSystem {
 public:
  FakeSystem() {
    const fs::path root = dir_.Path();
    const fs::path usb = root / "sys/devices/pci0000:00/usb1/1-2";
    const fs::path tty = usb / "1-2:1.0/ttyUSB0";
    fs::create_directories(tty);
    fs::create_directories(root / "sys/bus/usb-serial/drivers/ftdi_sio");
    fs::create_directory_symlink(root / "sys/bus/usb-serial/drivers/ftdi_sio", usb / "1-2:1.0/driver");
    for (const auto& [file, text] : {std::pair<const char*, const char*>{"idVendor", "0403\n"},
                                     {"idProduct", "6001\n"}, {"manufacturer", "FTDI\n"},
                                     {"product", "FT232R \x1b[31mUSB UART\n"}, {"serial", "A1B2C3\n"}})
      std::ofstream(usb / file) << text;
    fs::create_directories(root / "sys/class/tty");
    fs::create_directory_symlink(usb / "1-2:1.0", tty / "device");
    fs::create_directory_symlink(tty, root / "sys/class/tty/ttyUSB0");
    for (const auto& [name, type] : {std::pair<const char*, const char*>{"ttyS0", "0\n"}, {"ttyS1", "4\n"}}) {
      fs::create_directories(root / "sys/class/tty" / name);
      std::ofstream(root / "sys/class/tty" / name / "type") << type;
    }
    fs::create_directories(root / "sys/class/tty/tty0");  // a console, not a serial port
    fs::create_directories(root / "dev/serial/by-id");
    for (const char* name : {"ttyUSB0", "ttyS0", "ttyS1"}) std::ofstream(root / "dev" / name);
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
  }
  PortSurvey Survey() const {
    PortSurvey::Roots roots;
    roots.dev = dir_.Path() + "/dev";
    roots.sys = dir_.Path() + "/sys";
    roots.lockDirs = {dir_.Path() + "/lock"};
    return PortSurvey(roots);
  }
  std::string Dev(const std::string& name) const { return dir_.Path() + "/dev/" + name; }

 private:
  e2e::TempDir dir_;
};

TEST(PortSurvey, FindsTheSerialDevicesWithTheirByIdNameDriverAndUsbIdentity) {
  const FakeSystem system;
  const PortSurvey survey = system.Survey();
  EXPECT_EQ(survey.DevicePaths(), (std::vector<std::string>{system.Dev("ttyS1"), system.Dev("ttyUSB0")}));
  const std::optional<SerialPortInfo> usb = survey.Describe(system.Dev("ttyUSB0"));
  ASSERT_TRUE(usb.has_value());
  EXPECT_EQ(usb->byId, (std::vector<std::string>{system.Dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0")}));
  EXPECT_EQ(usb->driver, "ftdi_sio");
  EXPECT_EQ(usb->usbVendor + ":" + usb->usbProduct, "0403:6001");
  EXPECT_EQ(usb->serial, "A1B2C3");
  // The device's own texts reach the terminal escaped.
  EXPECT_EQ(CliListPorts::TableEntry(*usb),
            system.Dev("ttyUSB0") + "  driver ftdi_sio  usb 0403:6001 \"FTDI\" \"FT232R \\x1b[31mUSB UART\" serial \"A1B2C3\"  free\n"
            "    " + system.Dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0") + "\n");
  EXPECT_FALSE(survey.Describe(system.Dev("ttyUSB9")).has_value());
}

}  // namespace
}  // namespace zelvan::cli
