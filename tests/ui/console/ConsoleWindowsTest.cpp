// The console and its windows together, in the application as the program
// runs it (its font, Qt's texts in Chinese) on a 1920 x 1080 screen: the
// modal windows leave the real-time and alarm windows usable; those open
// beside the console and reopen where the user left them, in this run or
// an earlier one; every window takes its template's size; message boxes,
// the date box and its calendar.
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/QtChineseTexts.h"
#include "app/ZelvanApp.h"
#include "support/ConsoleHarness.h"
#include "support/SubWindowHarness.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FileDialog.h"
#include "ui/common/SubWindowPlacer.h"
#include "ui/console/AboutDlg.h"
#include "ui/windows/OutPutControlDlg.h"
#include "ui/windows/ParameterSetDlg.h"
#include "ui/windows/VersionDlg.h"

using harness::ConsoleHarness;

namespace {

// How long a window may take to be shown: a loaded machine can starve the
// event loop for seconds. Only a bound, never a measure of speed.
constexpr int kExposeMs = 30000;

bool QtCatalogueInstalled() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_zh_CN.qm"));
}

// The console at the screen's top-left corner, shown, with the buttons that
// open windows enabled as an open port enables them.
void ShowConsole(ConsoleHarness& console) {
  console.move(0, 0);
  console.show();
  QVERIFY(QTest::qWaitForWindowExposed(&console, kExposeMs));
  for (int id : {ZelvanDlg::kStatusQuery, ZelvanDlg::kAlarmQuery, ZelvanDlg::kParameterSet,
                 ZelvanDlg::kVersionInfo, ZelvanDlg::kOutputControl}) {
    console.Control(id)->setEnabled(true);
  }
}

// Runs `check` inside the modal window that a click on `button` opens,
// then closes that window; false when none opened. `check` records what it
// finds rather than failing, so the window always closes.
bool WhileModalIsUp(ConsoleHarness& console, int button, const std::function<void(QWidget&)>& check) {
  bool opened = false;
  console.HoldModalWindows(true);
  QTimer::singleShot(0, &console, [&] {
    opened = QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    if (!opened) return;
    QWidget* modal = QApplication::activeModalWidget();
    opened = QTest::qWaitForWindowExposed(modal, kExposeMs);
    check(*modal);
    modal->close();
  });
  console.Click(button);
  console.HoldModalWindows(false);
  return opened;
}

}  // namespace

class ConsoleWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void ModelessWindowsTakeInputWhileAModalWindowIsUp_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("parameters") << int(ZelvanDlg::kParameterSet);
    QTest::newRow("version") << int(ZelvanDlg::kVersionInfo);
    QTest::newRow("output control") << int(ZelvanDlg::kOutputControl);
  }
  void ModelessWindowsTakeInputWhileAModalWindowIsUp() {
    QFETCH(int, button);
    ConsoleHarness console;
    ShowConsole(console);
    QVERIFY(console.Click(ZelvanDlg::kStatusQuery));
    QVERIFY(console.Click(ZelvanDlg::kAlarmQuery));
    QPointer<DataMonitDlg> data = console.DataWindow();
    QPointer<AlarmCheckDlg> alarms = console.AlarmWindow();
    QVERIFY(QTest::qWaitForWindowExposed(data, kExposeMs) && QTest::qWaitForWindowExposed(alarms, kExposeMs));
    auto* log = console.Get<QPlainTextEdit>(ZelvanDlg::kSendLog);
    log->setPlainText(QStringLiteral("Tx:"));

    bool boxTookTheClick = false, escapeClosedAlarms = false, modalStayed = false, consoleIgnored = false;
    const bool opened = WhileModalIsUp(console, button, [&](QWidget& modal) {
      // Through the window system, where Qt drops input to blocked windows.
      QLineEdit* box = data->Box(1041);
      QTest::mouseClick(data->windowHandle(), Qt::LeftButton, {}, box->mapTo(data, box->rect().center()));
      boxTookTheClick = QTest::qWaitFor([&] { return data->focusWidget() == box; }, 2000);
      QTest::keyClick(alarms->windowHandle(), Qt::Key_Escape);
      escapeClosedAlarms = QTest::qWaitFor([&] { return alarms.isNull(); }, 2000);
      modalStayed = modal.isVisible();
      QWidget* clear = console.Control(ZelvanDlg::kClearSend);
      QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {},
                        clear->mapTo(&console, clear->rect().center()));
      consoleIgnored = log->toPlainText() == QStringLiteral("Tx:");
    });
    QVERIFY(opened);
    QVERIFY(boxTookTheClick);
    QVERIFY(escapeClosedAlarms);
    QVERIFY(modalStayed);
    QVERIFY(consoleIgnored);
    QCOMPARE(console.SeenWindows().size(), size_t{0});
  }

  void CloseOfTheConsoleWaitsForTheModalWindow() {
    ConsoleHarness console;
    ShowConsole(console);
    bool busyAtClose = false, visibleAfterClose = false;
    QVERIFY(WhileModalIsUp(console, ZelvanDlg::kVersionInfo, [&](QWidget&) {
      busyAtClose = console.Busy();
      console.close();
      visibleAfterClose = console.isVisible();
    }));
    QVERIFY(busyAtClose);
    QVERIFY(visibleAfterClose);
    QTRY_VERIFY(!console.isVisible());
  }

  void SubWindowsOpenBesideTheConsoleAndReopenWhereLeft() {
    ConsoleHarness console;
    ShowConsole(console);
    QVERIFY(console.Click(ZelvanDlg::kStatusQuery));
    QVERIFY(console.Click(ZelvanDlg::kAlarmQuery));
    QPointer<DataMonitDlg> data = console.DataWindow();
    QPointer<AlarmCheckDlg> alarms = console.AlarmWindow();
    const QRect screen = console.screen()->availableGeometry();
    for (QWidget* window : {static_cast<QWidget*>(data), static_cast<QWidget*>(alarms)}) {
      QVERIFY(!window->frameGeometry().intersects(console.frameGeometry()));
      QVERIFY(screen.contains(window->frameGeometry()));
    }
    QVERIFY(!data->frameGeometry().intersects(alarms->frameGeometry()));

    // The user moves the real-time window and closes both.
    const QPoint left(1000, 500);
    data->move(left);
    data->close();
    alarms->close();
    QTRY_VERIFY(data.isNull() && alarms.isNull());
    QVERIFY(console.Click(ZelvanDlg::kStatusQuery));
    QVERIFY(console.Click(ZelvanDlg::kAlarmQuery));
    QCOMPARE(console.DataWindow()->pos(), left);
    // The alarm window, never moved, again finds a free place beside the console.
    const QRect reopened = console.AlarmWindow()->frameGeometry();
    QVERIFY(!reopened.intersects(console.frameGeometry()));
    QVERIFY(!reopened.intersects(console.DataWindow()->frameGeometry()));
  }

  // Where the user left a window in one run is where it opens in the next;
  // a place now off the screen is brought back onto it.
  void SubWindowsOpenWhereAnEarlierRunLeftThem() {
    RememberedState left;
    {
      ConsoleHarness console;
      ShowConsole(console);
      QVERIFY(console.Click(ZelvanDlg::kStatusQuery));
      QVERIFY(console.Click(ZelvanDlg::kAlarmQuery));
      QPointer<DataMonitDlg> data = console.DataWindow();
      data->move(1000, 500);
      data->close();
      QTRY_VERIFY(data.isNull());
      console.AlarmWindow()->move(1300, 20);  // still open when the run ends
      left = console.Remembered();
    }
    QCOMPARE(left.windowPlaces.size(), 2);
    QCOMPARE(left.windowPlaces.value("DataMonitDlg"), QPoint(1000, 500));
    QCOMPARE(left.windowPlaces.value("AlarmCheckDlg"), QPoint(1300, 20));

    left.windowPlaces.insert("AlarmCheckDlg", QPoint(5000, -400));  // a screen since unplugged
    ConsoleHarness console;
    console.Restore(left);
    ShowConsole(console);
    QVERIFY(console.Click(ZelvanDlg::kStatusQuery));
    QVERIFY(console.Click(ZelvanDlg::kAlarmQuery));
    QCOMPARE(console.DataWindow()->pos(), QPoint(1000, 500));
    const QRect alarms = console.AlarmWindow()->frameGeometry();
    QVERIFY(console.screen()->availableGeometry().contains(alarms));
    QCOMPARE(alarms.top(), 0);
    QCOMPARE(alarms.right(), console.screen()->availableGeometry().right());
  }

  void BesidePicksTheFirstSideWithRoom_data() {
    QTest::addColumn<QRect>("console");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("taken");  // null: none
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("right") << QRect(0, 0, 700, 700) << QSize(750, 500) << QRect() << QPoint(700, 0);
    QTest::newRow("right, under the other window")
        << QRect(0, 0, 700, 700) << QSize(680, 180) << QRect(700, 0, 750, 510) << QPoint(700, 520);
    QTest::newRow("left") << QRect(1200, 100, 700, 700) << QSize(750, 500) << QRect() << QPoint(450, 100);
    QTest::newRow("below") << QRect(600, 0, 700, 500) << QSize(700, 400) << QRect() << QPoint(600, 500);
    QTest::newRow("above") << QRect(600, 580, 700, 500) << QSize(700, 400) << QRect() << QPoint(600, 180);
    // Centred with no side free: over the console's right edge as little as
    // may be, in the screen's corner; the next one clear of it, in another.
    QTest::newRow("no room") << QRect(607, 191, 705, 698) << QSize(754, 510) << QRect()
                             << QPoint(1166, 0);
    QTest::newRow("no room, clear of the other window")
        << QRect(607, 191, 705, 698) << QSize(754, 510) << QRect(1166, 0, 754, 510) << QPoint(1166, 570);
  }
  void BesidePicksTheFirstSideWithRoom() {
    QFETCH(QRect, console);
    QFETCH(QSize, size);
    QFETCH(QRect, taken);
    QFETCH(QPoint, corner);
    std::vector<QRect> others;
    if (!taken.isNull()) others.push_back(taken);
    QCOMPARE(SubWindowPlacer::Beside(console, size, QRect(0, 0, 1920, 1080), others), corner);
  }

  // The console in the corner, its right and its foot taken: the next
  // window goes over the others, by a place that keeps it off the console
  // and off their title bars, not over the console's controls.
  void WithNoRoomLeftAWindowCoversOthersButNotTheConsoleNorATitle() {
    const QRect screen(0, 0, 1920, 1200);
    const QRect console(0, 0, 718, 723);
    const std::vector<QRect> taken{{718, 0, 756, 535}, {718, 535, 1000, 665}, {0, 723, 718, 477}};
    for (const QSize size : {QSize(800, 400), QSize(1343, 385), QSize(922, 565)}) {
      const QRect frame(SubWindowPlacer::Beside(console, size, screen, taken), size);
      QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1 x %2").arg(frame.x()).arg(frame.y())));
      QVERIFY(!frame.intersects(console));
      for (const QRect& other : taken)
        QVERIFY(!frame.intersects(QRect(other.left(), other.top(), other.width(), 32)));
    }
    // Larger than the screen's room beside the console: over it as little as may be.
    const QRect wide(SubWindowPlacer::Beside(console, QSize(1500, 700), screen, taken), QSize(1500, 700));
    QVERIFY(screen.contains(wide));
    QVERIFY(wide.intersected(console).width() * wide.intersected(console).height() <= 318 * 700);
  }

  // 参数设置, 版本信息 and 输出控制 have the template's fixed size: the size
  // hints a window manager reads say minimum = maximum.
  void TheModalWindowsHaveAFixedSize() {
    ConsoleHarness console;
    // Shown and kept up: the harness would close each modal window as it
    // appears, and a loaded machine lets it do so before the window is on
    // the screen.
    console.HoldModalWindows(true);
    zelvan::ConsoleCore& core = console.Console();
    ParameterSetDlg parameters(core, nullptr);
    VersionDlg version(core, nullptr);
    OutPutControlDlg output(core, nullptr);
    for (QWidget* window : {static_cast<QWidget*>(&parameters), static_cast<QWidget*>(&version),
                            static_cast<QWidget*>(&output)}) {
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window, kExposeMs));
      QCOMPARE(window->minimumSize(), window->maximumSize());
      QCOMPARE(window->size(), window->minimumSize());
    }
  }

  void WindowsTakeTheirTemplateSize_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("units");
    QTest::newRow("console") << "console" << QSize(403, 430);
    QTest::newRow("real-time data") << "data" << QSize(431, 314);
    QTest::newRow("alarms") << "alarms" << QSize(387, 113);
    QTest::newRow("parameters") << "parameters" << QSize(299, 191);
    QTest::newRow("version") << "version" << QSize(326, 146);
    QTest::newRow("output control") << "output" << QSize(368, 197);
    QTest::newRow("about") << "about" << QSize(235, 55);
  }
  void WindowsTakeTheirTemplateSize() {
    QFETCH(QString, window);
    QFETCH(QSize, units);
    ConsoleHarness console;
    console.HoldModalWindows(true);
    zelvan::ConsoleCore& core = console.Console();
    std::unique_ptr<QWidget> made;
    if (window == "data") made = std::make_unique<DataMonitDlg>(core, nullptr);
    if (window == "alarms") made = std::make_unique<AlarmCheckDlg>(core, nullptr);
    if (window == "parameters") made = std::make_unique<ParameterSetDlg>(core, nullptr);
    if (window == "version") made = std::make_unique<VersionDlg>(core, nullptr);
    if (window == "output") made = std::make_unique<OutPutControlDlg>(core, nullptr);
    if (window == "about") made = std::make_unique<AboutDlg>(nullptr);
    QWidget& shown = made ? *made : console;
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown, kExposeMs));
    if (window == "about") harness::SaveScreenshot(shown, "about.png");
    const QSize expected = zelvan::DialogUnits::ToPixels(shown.font(), units.width(), units.height());
    QVERIFY2(std::abs(shown.width() - expected.width()) <= expected.width() * 3 / 100,
             qPrintable(QStringLiteral("%1 px wide, template %2").arg(shown.width()).arg(expected.width())));
    QVERIFY2(std::abs(shown.height() - expected.height()) <= expected.height() * 3 / 100,
             qPrintable(QStringLiteral("%1 px high, template %2").arg(shown.height()).arg(expected.height())));
  }

  void MessageBoxKeepsTheReasonWholeWithChineseButtons() {
    ConsoleHarness console;
    QTemporaryDir dir;
    console.SetPortName(dir.filePath(QStringLiteral("ttyNone0")));
    QVERIFY(console.Click(ZelvanDlg::kPortButton));
    QCOMPARE(console.SeenWindows().size(), size_t{1});
    const auto& box = console.SeenWindows().front();
    QVERIFY2(box.informative.contains(QStringLiteral(": No such file or directory")), qPrintable(box.informative));
    QVERIFY2(box.informativeWhole, qPrintable(box.informative));
    if (!QtCatalogueInstalled()) QSKIP("Qt's Chinese catalogue (qt6-translations-l10n) is not installed");
    QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
  }

  // The window manager puts its buttons beside the title: a box as narrow
  // as 读取成功！ alone had its title cut to "N...I".
  void AShortMessageBoxIsWideEnoughForItsTitle() {
    ConsoleHarness console;
    ShowConsole(console);
    console.ShowMessage(QStringLiteral("读取成功！"));
    QCOMPARE(console.SeenWindows().size(), size_t{1});
    const auto& box = console.SeenWindows().front();
    const QFontMetrics metrics = console.fontMetrics();
    // Openbox's icon, minimise, maximise and close boxes and its padding.
    const int buttons = 6 * metrics.height();
    QVERIFY2(box.width >= metrics.horizontalAdvance(box.title) + buttons,
             qPrintable(QStringLiteral("%1 px for \"%2\"").arg(box.width).arg(box.title)));
  }

  // Qt's Chinese catalogue names the types under an older context than Qt 6
  // asks for, and Qt's list writes dates in the system's locale: "Folder"
  // and "16 Dec" showed in the Chinese window.
  void TheFileChooserListsTypesAndDatesInTheWindowsLanguage() {
    if (!QtCatalogueInstalled()) QSKIP("Qt's Chinese catalogue (qt6-translations-l10n) is not installed");
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString expectedDate =
        QLocale().toString(QFileInfo(dir.filePath(QStringLiteral("sub"))).lastModified(), QLocale::ShortFormat);
    QString type, date;
    QTimer::singleShot(0, [&] {
      QFileDialog* dialog = nullptr;
      const bool up = QTest::qWaitFor(
          [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; }, 5000);
      if (!up) return;
      auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
      QModelIndex sub;
      (void)QTest::qWaitFor([&] {  // the list is read on a thread of Qt's
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
          const QModelIndex name = view->model()->index(row, 0, root);
          if (name.data().toString() == QStringLiteral("sub")) sub = name;
        }
        return sub.isValid();
      }, 5000);
      if (sub.isValid()) {
        type = sub.siblingAtColumn(2).data().toString();
        date = sub.siblingAtColumn(3).data().toString();
      }
      dialog->reject();
    });
    FileDialog::SaveFileName(nullptr, QStringLiteral("保存"), dir.filePath(QStringLiteral("x.txt")), QStringLiteral("*"));
    QCOMPARE(type, QStringLiteral("文件夹"));
    QCOMPARE(date, expectedDate);
  }

  void DateBoxReadsChineseAndItsCalendarDropsDownRightAligned() {
    ConsoleHarness console;
    ShowConsole(console);
    auto* date = console.Get<QDateEdit>(ZelvanDlg::kDatePicker);
    QCOMPARE(date->text(), QtChineseTexts::Locale().toString(date->date(), QLocale::ShortFormat));
    QVERIFY(date->findChild<QCalendarWidget*>() == nullptr);  // made when first asked for, not at the start
    QCOMPARE(date->calendarWidget()->locale().language(), QLocale::Chinese);
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));  // the arrow
    QWidget* popup = date->calendarWidget()->window();
    QTRY_VERIFY(popup->isVisible());
    const QRect box(date->mapToGlobal(QPoint(0, 0)), date->size());
    QCOMPARE(popup->geometry().right(), box.right());
    const int gap = popup->geometry().top() - box.bottom();
    QVERIFY2(gap >= 0 && gap <= 3,  // just below the box
             qPrintable(QStringLiteral("calendar top %1, box bottom %2").arg(popup->geometry().top()).arg(box.bottom())));
    QVERIFY(popup->geometry().right() <= console.geometry().right());
    popup->close();
  }
};

// A desktop-sized screen, so that the windows have room beside each other
// as on the engineer's machine, and the application as the program makes
// it.
int main(int argc, char** argv) {
  QTemporaryFile screens;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if ((platform.isEmpty() || platform == "offscreen") && screens.open()) {
    screens.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1080,
                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
  }
  ZelvanApp app(argc, argv);
  ConsoleWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ConsoleWindowsTest.moc"
