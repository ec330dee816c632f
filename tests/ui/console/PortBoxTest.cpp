// The port box beyond the template's COM1..COM9: the names udev keeps for
// USB adapters (in a folder tree made by the test, no device needed), the
// ports opened before, and what the console hands back to be remembered.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "console/ConsoleCore.h"
#include "support/SimProcess.h"
#include "support/ConsoleHarness.h"
#include "ui/console/PortNameEdit.h"
#include "ui/console/PortListModel.h"
#include "ui/console/RecentPorts.h"
#include "ui/console/SerialPortNames.h"

using harness::ConsoleHarness;
using zelvan::SerialPortNames;
using zelvan::e2e::SimProcess;

namespace {

const QStringList kTemplatePorts{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};

QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

// A /dev of the test's own: device files, and serial/by-id with links to
// them as udev makes them (relative), or to anywhere (absolute).
class FakeDev {
 public:
  FakeDev() { QDir(dir_.path()).mkpath(QStringLiteral("dev/serial/by-id")); }
  QString Dev() const { return dir_.filePath(QStringLiteral("dev")); }
  QString ById(const QString& name) const { return Dev() + QStringLiteral("/serial/by-id/") + name; }
  bool AddDevice(const QString& name) {
    QFile file(Dev() + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly);
  }
  bool AddLink(const QString& name, const QString& target) { return QFile::link(target, ById(name)); }

 private:
  QTemporaryDir dir_;
};

}  // namespace

class PortBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void ByIdNamesAreFoundWithTheDeviceTheyLeadTo() {
    FakeDev dev;
    QVERIFY(dev.AddDevice("ttyUSB0"));
    QVERIFY(dev.AddDevice("ttyUSB3"));
    QVERIFY(dev.AddLink("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB3"));
    QVERIFY(dev.AddLink("usb-Prolific_PL2303-if00-port0", "../../ttyUSB0"));
    QVERIFY(dev.AddLink("usb-Pulled_Adapter-if00-port0", "../../ttyUSB7"));  // no such device any more
    QFile plain(dev.ById("not-a-link"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    const auto found = SerialPortNames::FindById(dev.Dev() + "/serial/by-id");
    QCOMPARE(found.size(), size_t{2});
    QCOMPARE(found[0].path, dev.ById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    QCOMPARE(found[0].device, dev.Dev() + "/ttyUSB3");
    QCOMPARE(found[1].path, dev.ById("usb-Prolific_PL2303-if00-port0"));
    QCOMPARE(found[1].device, dev.Dev() + "/ttyUSB0");
    // No adapter plugged in: udev has not made the folder.
    QVERIFY(SerialPortNames::FindById(dev.Dev() + "/no/such").empty());
  }

  // The open list shows each by-id name with its device; picking one puts
  // the name alone into the box, which is what the port is opened by.
  void TheListShowsAByIdNameWithItsDeviceAndTheBoxTakesTheName() {
    FakeDev dev;
    QVERIFY(dev.AddDevice("ttyUSB0"));
    QVERIFY(dev.AddLink("usb-FTDI_FT232R-if00-port0", "../../ttyUSB0"));
    ConsoleHarness console;
    console.SetDeviceFolder(dev.Dev());
    auto* box = console.Get<QComboBox>(ZelvanDlg::kPortBox);
    const QString byId = dev.ById("usb-FTDI_FT232R-if00-port0");
    const QString device = dev.Dev() + "/ttyUSB0";
    QCOMPARE(Items(*box), kTemplatePorts + QStringList({byId, device}));
    QCOMPARE(box->currentText(), QStringLiteral("COM1"));

    const QModelIndex item = box->model()->index(9, 0);
    QCOMPARE(item.data(Qt::DisplayRole).toString(), byId + QStringLiteral("  \u2192  ") + device);
    QCOMPARE(item.data(Qt::ToolTipRole).toString(), device);
    const QModelIndex plain = box->model()->index(10, 0);
    QCOMPARE(plain.data(Qt::DisplayRole).toString(), device);
    QVERIFY(plain.data(Qt::ToolTipRole).isNull());
    // The open list is wide enough for the name and its device.
    QVERIFY(box->view()->minimumWidth() >= box->view()->fontMetrics().horizontalAdvance(
                                               item.data(Qt::DisplayRole).toString()));

    box->setCurrentIndex(9);
    QCOMPARE(box->currentText(), byId);
    QCOMPARE(box->findData(byId, Qt::EditRole, Qt::MatchExactly), 9);
  }

  // A by-id name too long for the box keeps its start and its end in view
  // (cut in the middle), the whole in the tool tip; the text stays whole.
  void ALongNameIsCutInTheMiddleWithTheWholeInTheToolTip() {
    ConsoleHarness console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    auto* box = console.Get<QComboBox>(ZelvanDlg::kPortBox);
    const QString name = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9M9DV3R-if00-port0");
    console.SetPortName(name);
    QCOMPARE(box->currentText(), name);
    QCOMPARE(box->toolTip(), name);
    auto* edit = qobject_cast<PortNameEdit*>(box->lineEdit());
    QVERIFY(edit != nullptr);
    const QString shown = edit->ShownText(edit->fontMetrics().horizontalAdvance(name) / 2);
    QVERIFY2(shown.startsWith(QStringLiteral("/dev/")) && shown.endsWith(QStringLiteral("port0")) &&
                 shown.contains(QChar(0x2026)),
             qPrintable(shown));
  }

  // An adapter is opened, and remembered, by its by-id name, not by the
  // ttyUSBn it has this time.
  void APortPickedByItsByIdNameIsOpenedAndRememberedByThatName() {
    SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    FakeDev dev;
    QVERIFY(dev.AddLink("usb-Zelvan_Sim_0001-if00-port0", QString::fromStdString(sim.PortPath())));
    ConsoleHarness console;
    console.show();
    console.SetDeviceFolder(dev.Dev());
    auto* box = console.Get<QComboBox>(ZelvanDlg::kPortBox);
    const QString byId = dev.ById("usb-Zelvan_Sim_0001-if00-port0");
    QCOMPARE(box->itemText(9), byId);
    box->setCurrentIndex(9);
    QVERIFY(console.Click(ZelvanDlg::kPortButton));
    QCOMPARE(console.Button(ZelvanDlg::kPortButton)->text(), QStringLiteral("关闭串口"));
    QCOMPARE(QString::fromStdString(console.Console().Port().PortName()), byId);
    QVERIFY(console.Click(ZelvanDlg::kSendButton));
    QCOMPARE(console.ShownCounts().answered, 1L);
    QCOMPARE(console.Remembered().recentPorts, QStringList{byId});
    // Listed once, among the ports opened before, still with its device.
    QCOMPARE(Items(*box), kTemplatePorts + QStringList{byId});
    QCOMPARE(box->model()->index(9, 0).data(Qt::ToolTipRole).toString(), QString::fromStdString(sim.PortPath()));
    QCOMPARE(box->currentText(), byId);
    QCOMPARE(box->currentIndex(), 9);
  }

  // The template's start state holds: COM1 shown, COM1..COM9 first; the
  // ports of earlier runs follow, most recent first, each once.
  void RememberedPortsFollowComNineAndTheBoxStillShowsComOne() {
    ConsoleHarness console;
    RememberedState state;
    state.recentPorts = QStringList{"tcp://bench-7:4001", "/dev/ttyUSB3", "COM3", "rfc2217://10.0.0.9:2217"};
    console.SetDeviceFolder(QStringLiteral("/nonexistent"));
    console.Restore(state);
    auto* box = console.Get<QComboBox>(ZelvanDlg::kPortBox);
    const QStringList remembered{"tcp://bench-7:4001", "/dev/ttyUSB3", "rfc2217://10.0.0.9:2217"};
    QCOMPARE(Items(*box), kTemplatePorts + remembered);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), QStringLiteral("COM1"));
    QCOMPARE(console.EditText(ZelvanDlg::kBaudBox), QStringLiteral("9600"));
    // COM3 stays in the template's place, but keeps its turn in the memory.
    QCOMPARE(console.Remembered().recentPorts, state.recentPorts);
  }

  // A port that opened goes first, once; one that did not is not kept.
  void APortThatOpensGoesFirstAndAFailedOneIsNotKept() {
    SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    const QString port = QString::fromStdString(sim.PortPath());
    ConsoleHarness console;
    console.show();
    console.SetDeviceFolder(QStringLiteral("/nonexistent"));
    RememberedState state;
    state.recentPorts = QStringList{"tcp://bench-7:4001", port, "/dev/ttyUSB3"};
    console.Restore(state);

    QVERIFY(!console.OpenPortOn(QStringLiteral("/dev/zelvan-no-such-port")));
    QCOMPARE(console.Remembered().recentPorts, state.recentPorts);
    QVERIFY(console.OpenPortOn(port));
    const QStringList expected{port, "tcp://bench-7:4001", "/dev/ttyUSB3"};
    QCOMPARE(console.Remembered().recentPorts, expected);
    auto* box = console.Get<QComboBox>(ZelvanDlg::kPortBox);
    QCOMPARE(Items(*box), kTemplatePorts + expected);
    QCOMPARE(box->currentText(), port);
    QVERIFY(!box->isEnabled());
  }

  void RecentPortsKeepTheLastOpenedFirstEachOnce_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first") << QStringList{} << "COM2" << QStringList{"COM2"};
    QTest::newRow("new goes first") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b"};
    QTest::newRow("known moves first") << QStringList{"a", "b", "c"} << "c" << QStringList{"c", "a", "b"};
    QTest::newRow("already first") << QStringList{"a", "b"} << "a" << QStringList{"a", "b"};
    QTest::newRow("the oldest drops out")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"} << "9"
        << QStringList{"9", "1", "2", "3", "4", "5", "6", "7"};
  }
  void RecentPortsKeepTheLastOpenedFirstEachOnce() {
    QFETCH(QStringList, before);
    QFETCH(QString, opened);
    QFETCH(QStringList, after);
    QCOMPARE(RecentPorts::Add(before, opened), after);
  }

  // The boxes beyond the template start as the last run left them; what
  // this window does not set goes back as it came.
  void TheBoxesBeyondTheTemplateAndTheRecordingFolderAreHandedBack() {
    ConsoleHarness console;
    auto* fast = console.Get<QCheckBox>(ZelvanDlg::kFastMode);
    QVERIFY(!fast->isChecked());
    QVERIFY(!console.Console().FastModeOn());
    RememberedState state;
    state.fastMode = true;
    state.reconnect = true;
    state.recordFolder = QStringLiteral("/srv/records");
    state.language = QStringLiteral("en");
    console.Restore(state);
    QVERIFY(fast->isChecked());
    QVERIFY(console.Console().FastModeOn());
    auto* reconnect = console.Get<QCheckBox>(ZelvanDlg::kReconnect);
    QVERIFY(reconnect->isChecked());
    QCOMPARE(console.Remembered(), state);

    fast->setChecked(false);
    reconnect->setChecked(false);
    QTemporaryDir records;
    console.SetRecordFolder(records.path());
    QVERIFY(console.Click(ZelvanDlg::kRecordButton));
    QVERIFY(console.Click(ZelvanDlg::kRecordButton));
    const RememberedState left = console.Remembered();
    QVERIFY(!left.fastMode);
    QCOMPARE(left.recordFolder, records.path());
    QVERIFY(!left.reconnect);
    QCOMPARE(left.language, QStringLiteral("en"));
  }
};

QTEST_MAIN(PortBoxTest)
#include "PortBoxTest.moc"
