// The device texts in the --json document come from the wire unchecked:
// they must end at their first NUL, arrive as valid UTF-8 and leave the
// document valid JSON whatever bytes they hold.
#include <gtest/gtest.h>

#include "support/CliFakeUnit.h"
#include "support/CliTestSupport.h"

namespace zelvan::e2e {
namespace {

TEST(CliJsonText, HostileMakerTextsStayValidJson) {
  // 10 + 4 + 20 characters, as a 0x51 answer lays them out.
  const std::string collector("Q\x01\"\\\t\x1f/\x7fZ!", 10);
  const std::string software("ab\xff\x81", 4);
  const std::string maker("\xd4\xf3x\0hidden\xce\xc4........", 20);
  CliFakeUnit unit(CliFakeUnit::RawAnswer(collector + software + maker));
  ASSERT_TRUE(unit.Ready());
  const CliResult r = RunCli({"--port", unit.PortPath(), "--json", "send", "51"}, kCliTimeoutMs);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0);
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error << "\n" << r.lines.back();
  EXPECT_EQ(doc.Text("deviceInfo.collectorName"), collector);
  // A byte that is no GBK and a cut-off pair each become U+FFFD.
  EXPECT_EQ(doc.Text("deviceInfo.softwareVersion"), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(doc.Text("deviceInfo.manufacturerName"), "泽x");
}

}  // namespace
}  // namespace zelvan::e2e
