// zelvan --metrics: the window serves its console's line as the CLI does,
// from the start, before a port is open.
#ifdef ZELVAN_WINDOW_PATH
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "support/ChildSpawn.h"
#include "support/SimProcess.h"
#include "support/HttpClient.h"

namespace zelvan {
namespace {

TEST(WindowMetrics, TheWindowServesItsLineFromTheStart) {
  e2e::SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  char dir[] = "/tmp/zelvan-window-metrics-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Settings of its own, so the user's remembered ones stay as they are.
  const e2e::SpawnedChild window = e2e::SpawnChild(
      "/usr/bin/env", {std::string("XDG_CONFIG_HOME=") + dir, "QT_QPA_PLATFORM=offscreen",
                       ZELVAN_WINDOW_PATH, "--lang", "en", "--port", sim.PortPath(), "--metrics", "0"});
  ASSERT_GT(window.pid, 0);
  static const std::regex kServing("zelvan: serving metrics at http://127\\.0\\.0\\.1:([0-9]+)/metrics");
  int port = 0;
  for (int i = 0; i < 200 && port == 0; ++i) {
    std::smatch m;
    const std::string err = e2e::FileText(window.stderrFd);
    if (std::regex_search(err, m, kServing)) port = std::stoi(m[1]);
    else std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GT(port, 0) << e2e::FileText(window.stderrFd);
  const std::string page = metrics_test::Body(metrics_test::Get(port, "/metrics"));
  EXPECT_NE(page.find("zelvan_port_state{line=\"" + sim.PortPath() + "\",state=\"closed\"} 1"),
            std::string::npos) << page;
  e2e::StopChild(window.pid, 5000);
  close(window.stdoutFd);
  if (window.stderrFd >= 0) close(window.stderrFd);
  [[maybe_unused]] const int removed = std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

}  // namespace
}  // namespace zelvan
#endif
