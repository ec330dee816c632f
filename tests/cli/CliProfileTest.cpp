// Profiles: zelvan-cli's options from a TOML file, the command line over
// them; every fault in the file named with its place, exit status 2,
// before any port is opened.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include "support/CliTestSupport.h"
#include "support/TempDir.h"

namespace zelvan::e2e {
namespace {

// Runs the command-line program with TOML profiles and judges it by exit status, exact stderr text
// and the number of requests sent. Requests counts Tx lines, one per attempt, so a retry would
// count too. The first test feeds faulty files and expects no output on stdout; the others point
// the profile at a simulator and use the request count to tell which settings took effect.
// Profiles are written into a temporary directory that must outlive the runs that read them.
size_t Requests(const CliResult& r) { return LinesStarting(r.lines, "Tx:").size(); }

TEST(CliProfile, EachFaultInAProfileFileIsNamedWithItsPlaceAndExitsTwo) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  // The case table keeps this string's c_str(), so it must stay alive and unchanged until the loop
  // is done.
  const std::string fifo = dir.Path() + "/fifo.toml";
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
  // program that opened it before checking its type would hang, and the finished check below would
  // fail.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    const char* text;     // the file's content; nullptr: `file` names it
    const char* file;
    const char* profile;  // --profile, or nullptr
    // Faults inside the text start with line and column, faults of the file as a whole with ": ".
    // An unknown key is placed at the key, a bad value at the value: in "gap = 60001" the number
    // starts at column 7. For the address list it is the opening bracket, column 11, not the
    // repeated 1.
    std::string err;      // stderr after "zelvan-cli: FILE"
  } cases[] = {
      {"an unknown key", "gap = 5\ncolour = \"red\"\n", nullptr, nullptr,
       ":2:1: unknown key \"colour\"; the keys are the options without --, such as port, baud, "
       "address, fast, gap, reconnect, record, mqtt\n"},
      {"an unknown key in the profile", "[bench]\n  gapp = 5\n", nullptr, "bench",
       ":2:3: unknown key \"gapp\"; the keys are the options without --, such as port, baud, "
       "address, fast, gap, reconnect, record, mqtt\n"},
      {"a value out of range", "[bench]\ngap = 60001\n", nullptr, "bench",
       ":2:7: --gap needs milliseconds from 0 to 60000; \"60001\" is outside that range\n"},
      {"a baud as text", "baud = \"fast\"\n", nullptr, nullptr,
       ":1:8: --baud needs a rate in bits per second from 1 to 4000000, in decimal digits such "
       "as 9600 or 115200; \"fast\" is not a whole number in decimal digits\n"},
      {"a switch that is not true or false", "fast = \"yes\"\n", nullptr, nullptr,
       ":1:8: fast takes true or false\n"},
      {"a fraction", "gap = 1.5\n", nullptr, nullptr,
       ":1:7: gap takes a string, a whole number or a list of them\n"},
      {"a bad address list", "address = [1, 2, 1]\n", nullptr, nullptr,
       ":1:11: --address needs addresses from 0 to 255, comma-separated, each once; address 1 "
       "twice\n"},
      {"a table in a profile", "[bench]\n[bench.more]\ngap = 1\n", nullptr, "bench",
       ":2:8: unknown key \"more\" (a profile holds no table); the keys are the options without "
       "--, such as port, baud, address, fast, gap, reconnect, record, mqtt\n"},
      {"the file naming itself", "config = \"other.toml\"\n", nullptr, nullptr,
       ":1:1: unknown key \"config\"; the keys are the options without --, such as port, baud, "
       "address, fast, gap, reconnect, record, mqtt\n"},
      {"a syntax error", "gap = = 1\n", nullptr, nullptr,
       ":1:7: Error while parsing value: could not determine value type\n"},
      {"a missing profile", "[bench]\n[site]\n", nullptr, "lab", ": no profile [lab] (it has: bench, site)\n"},
      {"a missing file", nullptr, "/zelvan/no/such.toml", nullptr,
       ": cannot read the profile: No such file or directory\n"},
      {"a directory", nullptr, "/tmp", nullptr, ": is a directory, not a profile file\n"},
      {"a FIFO", nullptr, fifo.c_str(), nullptr, ": is not a regular file, so it cannot be a profile\n"},
      {"a device", nullptr, "/dev/zero", nullptr, ": is not a regular file, so it cannot be a profile\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly one of text and file is set in each case. The resulting path is both the argument
    // and part of the expected message.
    const std::string file = c.text != nullptr ? dir.Write("p.toml", c.text) : c.file;
    // The port does not exist, so a profile fault that slipped through would still not reach a
    // device.
    std::vector<std::string> args = {"--config", file, "--port", "/dev/zelvan-no-such-port"};
    if (c.profile != nullptr) args.insert(args.end(), {"--profile", c.profile});
    // The command and its own argument go last, after the options.
    args.insert(args.end(), {"send", "42"});
    const CliResult r = RunCli(args, kCliTimeoutMs);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    // The exit status alone would not tell a profile fault from a port that cannot be opened,
    // which also ends with 2 in the next test; the exact text does.
    EXPECT_EQ(r.err, "zelvan-cli: " + file + c.err);
    EXPECT_TRUE(r.lines.empty());
  }
}

// How many cycles ran tells whose --cycles won: each cycle is six requests.
TEST(CliProfile, TheCommandLineBeatsTheNamedSetWhichBeatsTheFilesTopLevel) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  TempDir dir;
  // The top level names a port that does not exist, so requests can go out only when the named set
  // or the command line replaces it. The set leaves out fast, which stands only at the top level.
  const std::string file = dir.Write("zelvan-cli.toml",
                                     "port = \"/dev/zelvan-no-such-port\"\n"
                                     "cycles = 3\n"
                                     "fast = true\n"
                                     "[bench]\n"
                                     "port = \"" + sim.PortPath() + "\"\n"
                                     "cycles = 2\n"
                                     "reconnect = true\n");
  // With six requests a cycle, 18 means the top level's 3 cycles, 12 the set's 2 and 6 the command
  // line's 1. A send makes a single request, whatever cycles says.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    size_t requests;
  } cases[] = {
      {"the top level alone", {"--config", file, "poll"}, 2, 0},
      {"the named set over it", {"--config", file, "--profile", "bench", "poll"}, 0, 12},
      {"the command line over both",
       {"--config", file, "--profile", "bench", "poll", "--cycles", "1"}, 0, 6},
      {"the command line's port", {"--config", file, "--port", sim.PortPath(), "poll"}, 0, 18},
      // A poll's own option is left out of another command.
      {"reconnect only for poll", {"--config", file, "--profile", "bench", "send", "42"}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The port has to come from the file or from the case's own arguments, so it is layered like
    // the other options.
    const CliResult r = RunCli(c.args, kCliTimeoutMs);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(Requests(r), c.requests);
  }
}

TEST(CliProfile, ProfileWithoutConfigReadsTheUsersFileUnderXdgConfigHome) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  TempDir dir;
  // The subdirectory has to exist before the profile is written into it.
  ASSERT_EQ(mkdir((dir.Path() + "/zelvan").c_str(), 0700), 0);
  dir.Write("zelvan/zelvan-cli.toml", "[bench]\nport = \"" + sim.PortPath() + "\"\n");
  const char* before = getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the text getenv points to. The pointer itself is
  // afterwards used only to tell an unset variable from an empty one.
  const std::string saved = before != nullptr ? before : "";
  // Set in the test's own process, for the program started next to inherit.
  setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  // Neither a port nor a file is named here, so an answered request shows that the port came from
  // the file under the temporary directory.
  const CliResult r = RunCli({"--profile", "bench", "send", "42"}, kCliTimeoutMs);
  // Restored before the assertions, because a failing ASSERT returns from the test at once and
  // would leave later tests in this process with the changed variable.
  if (before != nullptr) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Requests(r), 1u);
}

}  // namespace
}  // namespace zelvan::e2e
