// The window program's publishing: its options read from the whole command
// line, the console's records on a real broker, and the broker's state line
// in the console.
#include <memory>

#include <QLabel>
#include <QTest>

#include "app/ZelvanApp.h"
#include "support/SimProcess.h"
#include "console/Publishing.h"
#include "support/BrokerProcess.h"
#include "support/MqttReader.h"
#include "support/ConsoleHarness.h"

using harness::ConsoleHarness;
using zelvan::e2e::SimProcess;
using zelvan::mqtt_test::BrokerProcess;
using zelvan::mqtt_test::MqttReader;
using zelvan::mqtt_test::ReadMessage;

namespace {

// Parse gets no place for an error message, so a malformed URL goes unreported here; pass
// well-formed ones. The line name "bench" becomes the topic level after the URL's prefix: with
// prefix z, the state goes to z/bench/status.
std::unique_ptr<zelvan::Publishing> PublisherTo(const std::string& url) {
  zelvan::MqttSettings settings;
  settings.target = zelvan::MqttUrl::Parse(url, nullptr).target;
  settings.line = "bench";
  return std::make_unique<zelvan::Publishing>(settings);
}

// The topic must match exactly, the payload only contain the part. An empty list gives false, so a
// wait built on this goes on until a message arrives.
bool Has(const std::vector<ReadMessage>& messages, const std::string& topic, const std::string& part) {
  for (const ReadMessage& m : messages)
    if (m.topic == topic && m.payload.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

class ConsolePublishingTest : public QObject {
  Q_OBJECT

 private slots:
  void OptionsAreReadFromTheWholeCommandLine_data();
  void OptionsAreReadFromTheWholeCommandLine();
  void TheConsoleShowsABrokerItCannotReach();
  void TheConsolesTransactionsReachTheBrokerUntilItCloses();
};

void ConsolePublishingTest::OptionsAreReadFromTheWholeCommandLine_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("error");
  // Arguments that do not concern publishing leave all three results empty and raise no error.
  QTest::newRow("none") << QStringList{"--port", "ttyUSB0"} << "" << "" << "";
  // Beside options of Qt's and the program's own, which are no matter here.
  QTest::newRow("all") << QStringList{"-platform", "offscreen", "--lang", "en", "--mqtt=mqtt://h/z",
                                      "--name", "hall1", "--mqtt-attempts", "--mqtt-qos", "1,2"}
                       << "mqtt://h/z" << "hall1" << "";
  // A rejected URL is not handed back: url stays empty beside the error, unlike the CA row below,
  // where the URL itself is good and is kept.
  QTest::newRow("a bad URL") << QStringList{"--mqtt", "http://h/z"} << "" << ""
                             << "--mqtt needs a URL as mqtt://[USER[:PASSWORD]@]HOST[:PORT]/PREFIX or mqtts://...";
  // Without --mqtt, --name is X11's instance name only.
  QTest::newRow("a name without a broker") << QStringList{"--name", "hall1"} << "" << "" << "";
  QTest::newRow("attempts without a broker") << QStringList{"--mqtt-attempts"} << "" << ""
                                             << "--mqtt-attempts needs --mqtt URL";
  QTest::newRow("a CA for plain MQTT") << QStringList{"--mqtt", "mqtt://h/z", "--mqtt-ca", "/etc/hostname"}
                                       << "mqtt://h/z" << "" << "--mqtt-ca needs an mqtts:// URL";
}

void ConsolePublishingTest::OptionsAreReadFromTheWholeCommandLine() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, url);
  QFETCH(QString, name);
  QFETCH(QString, error);
  // argv borrows the buffers held in bytes, so bytes must stay alive and unchanged until
  // PublishingArguments returns.
  std::vector<QByteArray> bytes{"zelvan"};
  for (const QString& argument : arguments) bytes.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  std::string problem;
  const zelvan::MqttOptions options =
      ZelvanApp::PublishingArguments(static_cast<int>(argv.size()), argv.data(), problem);
  QCOMPARE(QString::fromStdString(problem), error);
  QCOMPARE(QString::fromStdString(options.url), url);
  QCOMPARE(QString::fromStdString(options.name), name);
  // The other rows do not check these fields. "--mqtt-qos 1,2" is read in order: 1 for data, 2 for
  // events.
  if (QTest::currentDataTag() == QLatin1String("all")) {
    QVERIFY(options.attempts);
    QCOMPARE(options.qos.data, 1);
    QCOMPARE(options.qos.events, 2);
  }
}

void ConsolePublishingTest::TheConsoleShowsABrokerItCannotReach() {
  ConsoleHarness console;
  console.show();
  auto* line = console.Get<QLabel>(ZelvanDlg::kMqttState);
  QVERIFY(line != nullptr);
  QVERIFY2(line->isHidden(), "nothing shows without --mqtt");
  // A loopback port with no listener refuses at once, which gives the label a definite text to
  // wait for instead of a timeout.
  const std::string nobody = "127.0.0.1:" + std::to_string(zelvan::mqtt_test::FreeLoopbackPort());
  console.Publish(PublisherTo("mqtt://" + nobody + "/z"), QStringLiteral("where"));
  QVERIFY(line->isVisible());
  QCOMPARE(line->focusPolicy(), Qt::NoFocus);  // the keyboard order stays the template's
  // The label changes only after the connection attempt has failed, hence the wait. The count
  // stays 0 because no port was opened and so no transaction was there to drop.
  QVERIFY(console.WaitFor([&] { return line->text() == QStringLiteral("MQTT：连接被拒绝，已丢弃 0"); }, 10000));
  QVERIFY2(line->toolTip().startsWith(QStringLiteral("where\n")), qPrintable(line->toolTip()));
  QVERIFY(line->styleSheet().contains(QStringLiteral("color")));
}

void ConsolePublishingTest::TheConsolesTransactionsReachTheBrokerUntilItCloses() {
  BrokerProcess broker;
  QVERIFY(broker.Running());
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  // Subscribed before the console publishes anything, so that the first "online" is among the
  // messages compared at the end.
  MqttReader reader(broker.Port(), "z/#");
  QVERIFY(reader.Subscribed());
  // Held by pointer so that the test can destroy the console while broker and reader are still
  // running.
  auto console = std::make_unique<ConsoleHarness>();
  console->show();
  console->Publish(PublisherTo(broker.Url("z")), QStringLiteral("where"));
  auto* line = console->Get<QLabel>(ZelvanDlg::kMqttState);
  // Being connected comes before opening the port; the transaction sent below then has a broker to
  // go to.
  QVERIFY(console->WaitFor([&] { return line->text() == QStringLiteral("MQTT：已连接，已丢弃 0"); }, 10000));
  QVERIFY(line->styleSheet().isEmpty());
  QVERIFY(console->OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console->Click(ZelvanDlg::kSendButton));  // item 0: 0x42
  QVERIFY(reader.WaitFor([](const auto& m) { return Has(m, "z/bench/1/values", "\"command\": \"0x42\""); }));
  console.reset();  // the console closes: the publisher's last words
  // The emptiness check guards back(). "offline" must be the latest message on any topic under z,
  // so nothing may follow it.
  QVERIFY(reader.WaitFor([](const auto& m) { return !m.empty() && m.back().payload == "offline"; }));
  // The whole list is compared: a second "online", as from a reconnection, would fail here.
  QCOMPARE(reader.Payloads("z/bench/status"), (std::vector<std::string>{"online", "offline"}));
}

QTEST_MAIN(ConsolePublishingTest)
#include "ConsolePublishingTest.moc"
