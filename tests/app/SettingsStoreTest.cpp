// The settings file between runs: what is saved comes back; a file that
// cannot be read or is not a settings file gives the defaults and says
// why; a value that makes no sense is left out alone. Every file is the
// test's own; the user's configuration folder is never touched.
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/SettingsStore.h"

namespace {

using Trouble = SettingsStore::Trouble;

RememberedState Full() {
  RememberedState state;
  state.recentPorts = QStringList{"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "tcp://bench-7:4001", "COM3",
                                  "/dev/ttyUSB0,1"};
  state.fastMode = true;
  state.reconnect = true;
  state.recordFolder = QStringLiteral("/home/engineer/测试记录");
  state.windowPlaces = {{"DataMonitDlg", QPoint(1210, 40)}, {"TrendDlg", QPoint(-300, 700)}};
  state.language = QStringLiteral("en");
  return state;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// While it lives, the process acts as a user the file's mode keeps out:
// root reads any file whatever its mode, so as root it becomes nobody.
class Outsider {
 public:
  Outsider() {
    if (geteuid() != 0) return;
    const passwd* nobody = getpwnam("nobody");
    switched_ = nobody != nullptr && seteuid(nobody->pw_uid) == 0;
  }
  ~Outsider() {
    if (switched_ && seteuid(0) != 0) qFatal("cannot become root again");
  }
  bool Ready() const { return switched_ || geteuid() != 0; }

 private:
  bool switched_ = false;
};

}  // namespace

class SettingsStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void WhatIsSavedIsLoadedAsItWas() {
    QTemporaryDir dir;
    // The folder is made at the first save.
    const SettingsStore store(dir.filePath(QStringLiteral("config/zelvan/zelvan.conf")));
    QVERIFY(store.Save(Full()));
    const SettingsStore::Loaded loaded = store.Load();
    QCOMPARE(int(loaded.trouble), int(Trouble::kNone));
    QCOMPARE(loaded.ignoredKeys, QStringList());
    QCOMPARE(loaded.state, Full());
    QVERIFY(!QFile::exists(store.Path() + QStringLiteral(".new")));
  }

  void NothingSavedYetGivesTheDefaults() {
    QTemporaryDir dir;
    const SettingsStore::Loaded loaded = SettingsStore(dir.filePath(QStringLiteral("zelvan.conf"))).Load();
    QCOMPARE(int(loaded.trouble), int(Trouble::kNone));
    QCOMPARE(loaded.state, RememberedState());
  }

  // Under the folder the program's users configure it by.
  void TheFileLivesInTheUserConfigurationFolder() {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY2(!home.isEmpty(), "the tests set XDG_CONFIG_HOME");
    QCOMPARE(SettingsStore::DefaultPath(), home + QStringLiteral("/zelvan/zelvan.conf"));
  }

  void AFileThatIsNotSettingsGivesTheDefaultsAndIsReplacedWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray noise;
    for (int i = 0; i < 512; ++i) noise += char((i * 151 + 17) % 256);
    QTest::newRow("noise") << noise;
    QTest::newRow("zero bytes") << QByteArray("[console]\nfastMode=true\n\0\0\0", 27);
    QTest::newRow("not UTF-8") << QByteArray("[console]\nrecordFolder=/home/\xb2\xe2\xca\xd4\n");
    QTest::newRow("a section never closed") << QByteArray("[console\nfastMode=true\n");
  }
  void AFileThatIsNotSettingsGivesTheDefaultsAndIsReplacedWhole() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const SettingsStore store(dir.filePath(QStringLiteral("zelvan.conf")));
    QVERIFY(Write(store.Path(), bytes));
    const SettingsStore::Loaded loaded = store.Load();
    QCOMPARE(int(loaded.trouble), int(Trouble::kNotSettings));
    QCOMPARE(loaded.state, RememberedState());
    // Saved over, nothing of it is left: the file is as a first save makes it.
    QVERIFY(store.Save(Full()));
    const SettingsStore first(dir.filePath(QStringLiteral("first.conf")));
    QVERIFY(first.Save(Full()));
    QCOMPARE(Read(store.Path()), Read(first.Path()));
    const SettingsStore::Loaded again = SettingsStore(store.Path()).Load();
    QCOMPARE(int(again.trouble), int(Trouble::kNone));
    QCOMPARE(again.state, Full());
  }

  void AFileThatCannotBeReadGivesTheDefaults() {
    QTemporaryDir dir;
    // The folder open to all, the file to no one but its owner's mode.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    const SettingsStore store(dir.filePath(QStringLiteral("zelvan.conf")));
    QVERIFY(store.Save(Full()));
    QVERIFY(QFile::setPermissions(store.Path(), QFileDevice::WriteOwner));
    SettingsStore::Loaded loaded;
    {
      const Outsider outsider;
      QVERIFY(outsider.Ready());
      loaded = store.Load();
    }
    QCOMPARE(int(loaded.trouble), int(Trouble::kUnreadable));
    QCOMPARE(loaded.state, RememberedState());

    // A folder where the file should be is no file to read either.
    const SettingsStore folder(dir.filePath(QStringLiteral("folder.conf")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.conf")));
    QCOMPARE(int(folder.Load().trouble), int(Trouble::kUnreadable));
  }

  // Each value is taken on its own: one that makes no sense is named and
  // left out, the others are kept.
  void AValueThatMakesNoSenseIsLeftOutAlone_data() {
    QTest::addColumn<QByteArray>("line");  // under its section
    QTest::addColumn<QString>("key");
    QTest::newRow("fast mode") << QByteArray("[console]\nfastMode=sometimes") << "console/fastMode";
    QTest::newRow("reconnect") << QByteArray("[console]\nreconnect=1") << "console/reconnect";
    QTest::newRow("language") << QByteArray("[console]\nlanguage=fr") << "console/language";
    QTest::newRow("relative folder") << QByteArray("[console]\nrecordFolder=records") << "console/recordFolder";
    QTest::newRow("place, no point") << QByteArray("[windows]\nDataMonitDlg=left") << "windows/DataMonitDlg";
    QTest::newRow("place, far out") << QByteArray("[windows]\nTrendDlg=@Point(5000000 20)") << "windows/TrendDlg";
    QTest::newRow("place, no class") << QByteArray("[windows]\n9%20x=@Point(5 5)") << "windows/9 x";
    QTest::newRow("port, a control character")
        << QByteArray("[ports]\nrecent=COM2, \"\\x1b[2J\", tcp://h:1") << "ports/recent";
    QTest::newRow("port, blank") << QByteArray("[ports]\nrecent=COM2, \" \"") << "ports/recent";
    QTest::newRow("ports, a number") << QByteArray("[ports]\nrecent=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)")
                                     << "ports/recent";
  }
  void AValueThatMakesNoSenseIsLeftOutAlone() {
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QTemporaryDir dir;
    const SettingsStore store(dir.filePath(QStringLiteral("zelvan.conf")));
    RememberedState good;
    good.recordFolder = QStringLiteral("/srv/records");
    good.windowPlaces = {{"AlarmCheckDlg", QPoint(20, 30)}};
    QVERIFY(store.Save(good));
    QFile file(store.Path());
    QVERIFY(file.open(QIODevice::Append));
    file.write("\n" + line + "\n");
    file.close();

    const SettingsStore::Loaded loaded = store.Load();
    QCOMPARE(int(loaded.trouble), int(Trouble::kNone));
    QCOMPARE(loaded.ignoredKeys, QStringList{key});
    const RememberedState& state = loaded.state;
    QCOMPARE(state.windowPlaces.value("AlarmCheckDlg"), QPoint(20, 30));
    if (key != QLatin1String("console/recordFolder")) QCOMPARE(state.recordFolder, good.recordFolder);
    QVERIFY(!state.fastMode && !state.reconnect && state.language.isEmpty());
    QVERIFY(!state.windowPlaces.contains("DataMonitDlg") && !state.windowPlaces.contains("TrendDlg"));
    // The sane ports of a list are kept.
    if (line.startsWith("[ports]\nrecent=COM2")) QVERIFY(state.recentPorts.startsWith(QStringLiteral("COM2")));
  }
};

QTEST_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
