// The publisher against a real mosquitto broker on a free loopback port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include "support/ChildSpawn.h"
#include "insight/mqtt/MqttConnection.h"
#include "console/Publishing.h"
#include "protocol/AnswerInfoLength.h"
#include "support/BrokerProcess.h"
#include "support/MqttReader.h"

namespace zelvan {
namespace {

using mqtt_test::BrokerProcess;
using mqtt_test::MqttReader;
using mqtt_test::ReadMessage;
using namespace std::chrono_literals;

// The base t from the broker URL, followed by the topic level made from the line name /dev/ttyS9.
constexpr const char* kBase = "t/ttyS9/";

AttemptRecord Attempt(uint8_t command, ParseResult result, int attempt = 1) {
  AttemptRecord r;
  // A retry is stamped one millisecond later than the attempt before it.
  r.writtenUtcMs = 1714965342123 + attempt;
  r.address = 1;
  r.command = command;
  r.attempt = attempt;
  r.request = {0x7E, 0x32, 0x0D};
  r.result = result;
  // A negative expected length counts as zero, so a valid answer has at least 18 characters.
  if (result == ParseResult::kOk) {
    // SOI, the fields and EOI, and the INFO the command's answer carries.
    r.answer.assign(18 + static_cast<size_t>(std::max(0, ExpectedAnswerInfoChars(command))), '0');
    r.answerMs = 40;
  }
  return r;
}

DecodedAnswer Answer(uint8_t command, std::initializer_list<int> alarms = {}) {
  DecodedAnswer a;
  a.utcMs = 1714965342123;
  a.command = command;
  for (int entry : alarms) a.alarms.entry[static_cast<size_t>(entry)] = 1;
  return a;
}

// Feeds the publisher as the line worker would: an attempt, then its
// decoded answer when it had a valid one.
void Transaction(Publishing& p, uint8_t command, std::initializer_list<int> alarms = {}) {
  // The attempt goes first, as AttemptsArePublishedOnlyWhenAskedFor relies on that order. With
  // attempts enabled, one call queues two messages, the attempt and the values, besides alarm
  // messages.
  p.OnAttempt(Attempt(command, ParseResult::kOk));
  p.OnDecoded(Answer(command, alarms));
}

// The short intervals keep the tests quick: statistics come every 100 ms, and retries wait between
// 20 and 100 ms, well inside the 5 s allowed for a first outcome. On stopping, the publisher may
// spend up to 2 s sending what is queued.
MqttSettings Settings(const std::string& url, bool attempts = true) {
  MqttSettings s;
  s.target = MqttUrl::Parse(url, nullptr).target;
  s.line = "/dev/ttyS9";
  s.attempts = attempts;
  s.statsInterval = 100ms;
  s.firstRetry = 20ms;
  s.maxRetry = 100ms;
  s.flushOnStop = 2000ms;
  return s;
}

// The topic must match exactly, the payload only has to contain the part. It says nothing about
// order or how often the message came.
bool Has(const std::vector<ReadMessage>& messages, const std::string& topic,
         const std::string& part) {
  return std::any_of(messages.begin(), messages.end(), [&](const ReadMessage& m) {
    return m.topic == topic && m.payload.find(part) != std::string::npos;
  });
}

// GoogleTest builds a new fixture for each test, so each has its own broker process. A failed
// assertion in SetUp keeps the test body from running without one.
class MqttPublisherTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(broker_.Running()) << broker_.Log(); }
  BrokerProcess broker_;
};

TEST_F(MqttPublisherTest, EveryTopicCarriesItsMessagesForALineSession) {
  MqttReader reader(broker_.Port(), "t/#");
  // The subscription has to stand before the publisher connects, or the first online message could
  // arrive as a retained copy or be missed.
  ASSERT_TRUE(reader.Subscribed());
  // Held by pointer so that the test can destroy it while the reader is still listening and see
  // the offline message.
  auto publisher = std::make_unique<Publishing>(Settings(broker_.Url("t")));
  ASSERT_EQ(publisher->WaitForFirstOutcome(5s).state, MqttState::kConnected);

  // From here to the last transaction there are six attempts, two of them unanswered, and four
  // decoded answers. The counts awaited below come from this.
  Transaction(*publisher, 0x82, {1});                          // 1 raised
  Transaction(*publisher, 0x42);
  publisher->OnAttempt(Attempt(0x42, ParseResult::kNoFrame));  // no answer
  Transaction(*publisher, 0x82, {2});                          // 1 cleared, 2 raised
  publisher->OnPort(PortEvent{PortChange::kLost, "/dev/ttyUSB0", 0, {}});
  publisher->OnAttempt(Attempt(0x43, ParseResult::kNoFrame));  // on the dead port: not back
  Transaction(*publisher, 0x42);  // the line is back

  const std::string b = kBase;
  // Waits for late results of the sequence, since the publisher sends from its own thread. The
  // exact counts are checked afterwards.
  ASSERT_TRUE(reader.WaitFor([&](const std::vector<ReadMessage>& m) {
    return Has(m, b + "1/alarms", "\"entry\": 2") && Has(m, b + "1/stats", "\"attempts\": 6") &&
           std::count_if(m.begin(), m.end(), [&](const ReadMessage& r) {
             return r.topic == b + "1/values";
           }) == 4 && Has(m, "t/ttyS9/status", "lost");
  })) << reader.Messages().size();
  EXPECT_EQ(reader.Payloads(b + "status"),
            (std::vector<std::string>{"online", "lost", "online"}));
  EXPECT_EQ(reader.Count(b + "1/attempts"), 6u);
  {
    // Back online with the answer after the loss, not with the attempt that went unanswered.
    const std::vector<ReadMessage> all = reader.Messages();
    const auto lastOnline = std::find_if(all.rbegin(), all.rend(), [&](const ReadMessage& m) {
      return m.topic == b + "status" && m.payload == "online";
    });
    const auto deadAttempt = std::find_if(all.begin(), all.end(), [&](const ReadMessage& m) {
      return m.topic == b + "1/attempts" && m.payload.find("\"command\": \"0x43\"") != std::string::npos;
    });
    ASSERT_NE(deadAttempt, all.end());
    // Both sides are positions counted from 1 at the front: for a reverse iterator at index i,
    // rend minus the iterator is i + 1. If no online message was found the left side is 0 and the
    // check fails as well.
    EXPECT_GT(all.rend() - lastOnline, deadAttempt - all.begin() + 1);
  }
  const std::vector<std::string> alarms = reader.Payloads(b + "1/alarms");
  // One change from the first alarm answer and two from the second, where the cleared entry comes
  // before the raised one.
  ASSERT_EQ(alarms.size(), 3u);
  EXPECT_NE(alarms[0].find("\"entry\": 1, \"label\": \"高压\", \"change\": \"raised\""), std::string::npos);
  EXPECT_NE(alarms[1].find("\"entry\": 1, \"label\": \"高压\", \"change\": \"cleared\""), std::string::npos);
  EXPECT_NE(alarms[2].find("\"entry\": 2, \"label\": \"低压\", \"change\": \"raised\""), std::string::npos);
  // One list for each of the two alarm answers, as both changed the active set. The 0x42 answers
  // add none.
  EXPECT_EQ(reader.Count(b + "1/alarms/active"), 2u);
  EXPECT_TRUE(Has(reader.Messages(), b + "1/attempts", "\"result\": \"no_answer\""));
  EXPECT_TRUE(Has(reader.Messages(), b + "1/values", "\"command\": \"0x42\", \"note\": \"\""));

  // A reader that comes later finds the retained state of the line.
  MqttReader late(broker_.Port(), "t/#");
  ASSERT_TRUE(late.WaitFor([&](const std::vector<ReadMessage>& m) {
    return Has(m, b + "status", "online") && Has(m, b + "1/alarms/active", "active") &&
           Has(m, b + "1/stats", "perCommand");
  }));
  // The first of each topic is the broker's retained copy; stats may follow live.
  for (const char* leaf : {"status", "1/alarms/active", "1/stats"}) {
    const std::vector<ReadMessage> all = late.Messages();
    const auto first = std::find_if(all.begin(), all.end(),
                                    [&](const ReadMessage& m) { return m.topic == b + leaf; });
    ASSERT_NE(first, all.end()) << leaf;
    // A broker sets the retain flag on stored messages it hands to a new subscription; messages
    // passed on live arrive without it.
    EXPECT_TRUE(first->retained) << leaf;
  }
  EXPECT_EQ(late.Payloads(b + "status").front(), "online");
  EXPECT_EQ(late.Payloads(b + "1/alarms/active").front(),
            "{\"utc_time\": \"2024-05-06T03:15:42.123Z\", \"active\": [{\"entry\": 2, \"label\": \"低压\"}]}");

  // Destroying the publisher makes it send offline. The check looks at the last message received,
  // so nothing may follow it.
  publisher.reset();  // a clean stop says so
  EXPECT_TRUE(reader.WaitFor([&](const std::vector<ReadMessage>& m) {
    return !m.empty() && m.back().topic == b + "status" && m.back().payload == "offline";
  }));
}

TEST_F(MqttPublisherTest, AttemptsArePublishedOnlyWhenAskedFor) {
  MqttReader reader(broker_.Port(), "t/#");
  // False turns off the attempt messages, yet the attempt still counts in the statistics.
  Publishing publisher(Settings(broker_.Url("t"), false));
  ASSERT_EQ(publisher.WaitForFirstOutcome(5s).state, MqttState::kConnected);
  Transaction(publisher, 0x42);
  // The stats count the attempt on the line worker, before its values are
  // queued, so a stats message may come first. An attempt message would be
  // queued ahead of the values, so once they are in, it would be too.
  ASSERT_TRUE(reader.WaitFor([](const std::vector<ReadMessage>& m) {
    return Has(m, "t/ttyS9/1/stats", "\"attempts\": 1") && Has(m, "t/ttyS9/1/values", "0x42");
  }));
  EXPECT_EQ(reader.Count("t/ttyS9/1/values"), 1u);
  EXPECT_EQ(reader.Count("t/ttyS9/1/attempts"), 0u);
}

TEST_F(MqttPublisherTest, TheBrokerSaysOfflineWhenThePublishingProcessIsKilled) {
  MqttReader reader(broker_.Port(), "t/#");
  // The publisher runs in a child process because SIGKILL leaves no chance to say goodbye. The
  // broker then has to publish the will left with it at connect time, as the connection ends
  // without a disconnect.
  const e2e::SpawnedChild child =
      e2e::SpawnChild(ZELVAN_MQTT_WILL_CHILD_PATH, {broker_.Url("t"), "ttyS9"});
  ASSERT_GT(child.pid, 0);
  char ready[16] = {};
  // Blocks until the child writes. Reading at most 15 of the 16 zeroed bytes keeps the text
  // terminated for the comparison.
  ASSERT_GT(read(child.stdoutFd, ready, sizeof ready - 1), 0);
  EXPECT_STREQ(ready, "ready\n");
  ASSERT_TRUE(reader.WaitFor([](const std::vector<ReadMessage>& m) {
    return Has(m, "t/ttyS9/status", "online");
  }));
  kill(child.pid, SIGKILL);
  // Reaps the child, so no zombie is left behind.
  waitpid(child.pid, nullptr, 0);
  close(child.stdoutFd);
  if (child.stderrFd >= 0) close(child.stderrFd);
  EXPECT_TRUE(reader.WaitFor([](const std::vector<ReadMessage>& m) {
    return !m.empty() && m.back().topic == "t/ttyS9/status" && m.back().payload == "offline";
  }));
}

// Waits, bounded, for what the publisher's own thread will get to.
bool WaitUntil(const std::function<bool()>& done) {
  // Up to 1000 checks 5 ms apart, so about 5 s at least. The condition is asked once more at the
  // end, and that answer is returned.
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(5ms);
  return done();
}

TEST_F(MqttPublisherTest, ABrokerStoppedAndStartedAgainGetsTheKeptMessagesAndTheDropCount) {
  MqttSettings settings = Settings(broker_.Url("t"));
  // Small enough for the transactions below to overflow it many times over.
  settings.queueCapacity = 20;
  Publishing publisher(settings);
  ASSERT_EQ(publisher.WaitForFirstOutcome(5s).state, MqttState::kConnected);
  {
    MqttReader before(broker_.Port(), "t/#");
    // Sets the starting point for alarms: with none active now, entry 3 is a change later on. It
    // also adds one attempt to the statistics.
    Transaction(publisher, 0x82);  // no alarm yet
    ASSERT_TRUE(before.WaitFor([](const std::vector<ReadMessage>& m) {
      return Has(m, "t/ttyS9/1/values", "\"command\": \"0x82\"");
    }));
  }

  broker_.Stop();
  // The publisher must have noticed the loss first. Otherwise it could still take messages off the
  // queue for the dead connection, and the exact counts below would not hold.
  ASSERT_TRUE(WaitUntil([&] { return publisher.Status().state != MqttState::kConnected; }));
  for (int i = 0; i < 50; ++i) Transaction(publisher, 0x42);
  Transaction(publisher, 0x82, {3});  // an alarm change survives the full queue
  for (int i = 0; i < 50; ++i) Transaction(publisher, 0x42);
  const MqttStatus away = publisher.Status();
  EXPECT_TRUE(MqttFailed(away.state)) << MqttStatusText(away);
  EXPECT_EQ(away.queued, 20u);
  // The 101 transactions made while the broker is away queue two messages each, 202 in all. With
  // 20 still queued, 182 were dropped; the alarm messages count in neither number.
  EXPECT_EQ(away.dropped, 2u * 101u - 20u);

  // What is retained is there for a reader whenever it comes.
  ASSERT_TRUE(broker_.Start()) << broker_.Log();
  MqttReader reader(broker_.Port(), "t/#");
  const std::string dropped = "\"dropped\": " + std::to_string(away.dropped);
  ASSERT_TRUE(reader.WaitFor([&](const std::vector<ReadMessage>& m) {
    // The attempts are the 101 made while away plus the one before. They are counted even where
    // their messages were dropped.
    return Has(m, "t/ttyS9/1/alarms/active", "\"entry\": 3") &&
           Has(m, "t/ttyS9/1/stats", "\"attempts\": 102") && Has(m, "t/ttyS9/1/stats", dropped);
  })) << MqttStatusText(publisher.Status());
  Transaction(publisher, 0x42);  // and publishing goes on
  // Values of 0x42 may already have come from the kept queue, so it is the count of 103 that shows
  // the new transaction got through.
  EXPECT_TRUE(reader.WaitFor([](const std::vector<ReadMessage>& m) {
    return Has(m, "t/ttyS9/1/values", "\"command\": \"0x42\"") &&
           Has(m, "t/ttyS9/1/stats", "\"attempts\": 103");
  }));
  const MqttStatus back = publisher.Status();
  EXPECT_EQ(back.state, MqttState::kConnected);
  // The first connection and at least one more. Tries that failed while the broker was down count
  // too, so the exact number depends on timing.
  EXPECT_GE(back.connectAttempts, 2u);
  // Coming back must not drop any of the kept messages.
  EXPECT_EQ(back.dropped, away.dropped);
}

// One login case. An unset urlPassword leaves the colon out of the URL, and envPassword is what
// the lookup of the environment returns.
struct Login {
  const char* name;
  std::string user;
  std::optional<std::string> urlPassword;
  std::optional<std::string> envPassword;
  MqttState expected;
};

TEST(MqttPublisherAuthTest, ThePasswordFileDecidesWhoMayPublish) {
  BrokerProcess::Options options;
  options.users = {{"alice", "s3cret"}};
  BrokerProcess broker(options);
  ASSERT_TRUE(broker.Running()) << broker.Log();
  const Login logins[] = {
      {"right password", "alice", "s3cret", std::nullopt, MqttState::kConnected},
      {"password from the environment", "alice", std::nullopt, "s3cret", MqttState::kConnected},
      {"wrong password", "alice", "nope", std::nullopt, MqttState::kAuthFailed},
      {"unknown user", "bob", "s3cret", std::nullopt, MqttState::kAuthFailed},
      {"anonymous", "", std::nullopt, std::nullopt, MqttState::kAuthFailed},
  };
  for (const Login& login : logins) {
    // Builds the login part of the URL: alice:s3cret with a password, alice without one, and an
    // empty string for the anonymous case.
    std::string info = login.user;
    if (login.urlPassword) info += ":" + *login.urlPassword;
    // Stands in for reading the environment. It ignores the variable name, so the process's real
    // environment has no influence.
    const MqttUrlResult url = MqttUrl::Parse(broker.Url("t", info), [&](const char*) {
      return login.envPassword;
    });
    ASSERT_TRUE(url.ok()) << login.name;
    MqttSettings settings = Settings(broker.Url("t"));
    // Settings parses its URL without an environment lookup, so the target carrying the login
    // replaces the one it made.
    settings.target = url.target;
    Publishing publisher(settings);
    const MqttStatus status = publisher.WaitForFirstOutcome(5s);
    EXPECT_EQ(status.state, login.expected) << login.name << ": " << MqttStatusText(status);
    if (MqttFailed(status.state)) {
      EXPECT_NE(status.reason, "") << login.name;
    }
  }
}

TEST(MqttPublisherTlsTest, MqttsTrustsTheGivenCaFileAndNotAnUnknownOne) {
  BrokerProcess::Options options;
  options.tls = true;
  BrokerProcess broker(options);
  ASSERT_TRUE(broker.Running()) << broker.Log();
  // Reads on the plain port while the publisher uses the TLS port. Both belong to one broker, so
  // the message still crosses over.
  MqttReader reader(broker.Port(), "t/#");
  const std::string url = "mqtts://127.0.0.1:" + std::to_string(broker.TlsPort()) + "/t";

  MqttSettings settings = Settings(url);
  settings.caFile = broker.CaFile();
  Publishing trusting(settings);
  EXPECT_EQ(trusting.WaitForFirstOutcome(5s).state, MqttState::kConnected);
  EXPECT_TRUE(reader.WaitFor([](const std::vector<ReadMessage>& m) {
    return Has(m, "t/ttyS9/status", "online");
  }));

  // The system's store does not know the test's CA.
  Publishing system(Settings(url));
  EXPECT_EQ(system.WaitForFirstOutcome(5s).state, MqttState::kTlsFailed);

  // TLS to a listener without it fails in the handshake, and says so on
  // every try, not only the first (the library fails the later ones as "bad
  // arguments").
  const MqttTarget plain =
      MqttUrl::Parse("mqtts://127.0.0.1:" + std::to_string(broker.Port()) + "/t", nullptr).target;
  MqttMessage will;
  will.topic = "t/will";
  // Uses the connection directly, so that the test makes each try itself and sees its outcome,
  // which the publisher's own retries would hide.
  MqttConnection connection(plain, {}, will, 5);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    MqttOutcome outcome = connection.Connect();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Connect may leave the handshake unfinished, and Service has to be called to move it on. The
    // deadline turns a hang into a failed check.
    while (outcome.state == MqttState::kConnecting && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
      outcome = connection.Service();
    }
    EXPECT_EQ(outcome.state, MqttState::kTlsFailed) << outcome.reason;
  }

  // A CA file that cannot be read is reported as a TLS failure, and the reason has to name the
  // file.
  settings.caFile = broker.CaFile() + ".missing";
  Publishing missing(settings);
  const MqttStatus status = missing.WaitForFirstOutcome(5s);
  EXPECT_EQ(status.state, MqttState::kTlsFailed);
  EXPECT_NE(status.reason.find(".missing"), std::string::npos) << status.reason;
}

TEST(MqttPublisherReachTest, AnUnknownHostAndARefusedPortEachSayWhy) {
  // The .invalid domain is reserved and never resolves. The second port was just found free, so
  // nothing is expected to listen there.
  const std::pair<std::string, MqttState> cases[] = {
      {"mqtt://no-such-host.invalid/t", MqttState::kUnknownHost},
      {"mqtt://127.0.0.1:" + std::to_string(mqtt_test::FreeLoopbackPort()) + "/t", MqttState::kRefused},
  };
  for (const auto& [url, state] : cases) {
    Publishing publisher(Settings(url));
    // A failed try counts as the first outcome, so this returns without waiting for a connection
    // that will not come.
    const MqttStatus status = publisher.WaitForFirstOutcome(5s);
    EXPECT_EQ(status.state, state) << url << ": " << MqttStatusText(status);
    EXPECT_FALSE(status.everConnected);
    EXPECT_NE(status.reason, "");
    Transaction(publisher, 0x42);  // queued while it keeps trying, never blocking
  }
}

}  // namespace
}  // namespace zelvan
