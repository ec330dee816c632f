// The windows in English: the language the command line and the locale
// choose, the console started with --lang en, and every window, box and
// list without a Chinese character left (a text not wrapped for
// translation, or one the English catalogue lacks, shows as written).
// Leaves console-en.png and the other windows' *-en.png in
// $ZELVAN_SCREENSHOT_DIR, when set.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <vector>

#include "ui/console/AboutDlg.h"
#include "app/ZelvanApp.h"
#include "support/SimProcess.h"
#include "support/ConsoleHarness.h"
#include "support/SubWindowHarness.h"
#include "insight/alarms/AlarmHistory.h"
#include "insight/stats/CommandStats.h"
#include "insight/trend/TrendStore.h"
#include "ui/windows/OutPutControlDlg.h"
#include "ui/windows/ParameterSetDlg.h"
#include "ui/windows/StatsDetailDlg.h"
#include "ui/trend/TrendDlg.h"
#include "ui/windows/VersionDlg.h"

using harness::ConsoleHarness;
using Language = UiLanguage::Language;

namespace {

// Tests UTF-16 units against the CJK blocks, the compatibility ideographs and the full-width
// forms. The last range means that a full-width colon or bracket left over from a Chinese text
// counts even when no ideograph stands beside it.
bool HasChinese(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
  }
  return false;
}

// Adds an entry only when the text has a Chinese character, so an empty list means a window
// passed. The class and object name in the entry lead from a failure message to the widget.
void Note(QStringList& found, const QObject& where, const QString& text) {
  if (HasChinese(text))
    found << QStringLiteral("%1 %2: \"%3\"").arg(QString::fromLatin1(where.metaObject()->className()),
                                                 where.objectName(), text);
}

// Every text a user can read in `window`: captions, labels, buttons, check
// boxes, group titles, list items, boxes, table heads and cells, tool tips
// and the context menu's actions.
QStringList ChineseTexts(QWidget& window) {
  QStringList found;
  Note(found, window, window.windowTitle());
  // The search goes through all levels of children and does not ask whether they are visible, so
  // hidden widgets are read too. It leaves out the window itself, which is therefore added by hand
  // for its own tool tip and actions.
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets << &window;
  for (QWidget* w : widgets) {
    Note(found, *w, w->toolTip());
    for (QAction* action : w->actions()) Note(found, *w, action->text());
    if (auto* label = qobject_cast<QLabel*>(w)) Note(found, *w, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) Note(found, *w, button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) Note(found, *w, group->title());
    // The text and the placeholder are joined, so either one is enough to report the box, and it
    // is reported once.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) Note(found, *w, edit->text() + edit->placeholderText());
    if (auto* list = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < list->count(); ++i) Note(found, *w, list->itemText(i));
    if (auto* table = qobject_cast<QTableWidget*>(w)) {
      for (int c = 0; c < table->columnCount(); ++c) {
        // Read through the model, which also answers for a column that has no header item. The
        // cells below have no such fallback and are null where nothing was set, hence their check.
        Note(found, *w, table->model()->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < table->rowCount(); ++r)
          if (table->item(r, c) != nullptr) Note(found, *w, table->item(r, c)->text());
      }
    }
  }
  return found;
}

// The answers that fill the real-time window: status "running", role
// "main", locks and states on, the module clock set.
void FillRecords(zelvan::ConsoleCore& core) {
  // Month, day, hour and minute are single digits on purpose of the date test: 5, 1, 7 and 5 must
  // show as 05, 01, 07 and 05. The seconds are not set here, and that test expects them as 00.
  core.EditRecords([](zelvan::DeviceRecords& r) {
    r.data.unitStatus = 1;
    r.data.unitRole = 2;
    r.data.highPressureLock = 1;
    r.data.fanState = 1;
    r.data.powerState = 1;
    r.data.clockYear = 2024;
    r.data.clockMonth = 5;
    r.data.clockDay = 1;
    r.data.clockHour = 7;
    r.data.clockMinute = 5;
  });
}

}  // namespace

// Every slot makes its own consoles, dialogs and simulators, so the slots can run alone or in any
// order. What they share is the application built in main, which is already in English; the texts
// compared here depend on that. The first slot is the exception: it calls the language choice
// directly with made-up inputs and does not look at the running application's language.
class EnglishWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void LanguageComesFromTheCommandLineThenTheRememberedThenTheLocale_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("remembered");  // what --lang said in an earlier run
    QTest::addColumn<QStringList>("environment");  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    QTest::addColumn<int>("language");
    // The language travels through the table as an int, so the enum needs no registration with
    // Qt's meta types.
    const int zh = int(Language::kChinese), en = int(Language::kEnglish);
    // Chinese is the result when nothing decides, and the next row shows that a C locale counts as
    // deciding nothing.
    QTest::newRow("nothing set") << "" << "" << QStringList{"", "", "", ""} << zh;
    QTest::newRow("C locale") << "" << "" << QStringList{"", "", "", "C.UTF-8"} << zh;
    QTest::newRow("LANG English") << "" << "" << QStringList{"", "", "", "en_US.UTF-8"} << en;
    QTest::newRow("LANG Chinese") << "" << "" << QStringList{"", "", "", "zh_CN.UTF-8"} << zh;
    QTest::newRow("LC_MESSAGES before LANG") << "" << "" << QStringList{"", "", "en_GB.UTF-8", "zh_CN.UTF-8"} << en;
    QTest::newRow("LC_ALL before LC_MESSAGES") << "" << "" << QStringList{"", "zh_CN.UTF-8", "en_GB.UTF-8", ""} << zh;
    // LANGUAGE holds a list separated by colons. Its first entry, en_US, wins here although LC_ALL
    // names Chinese.
    QTest::newRow("LANGUAGE list first") << "" << "" << QStringList{"en_US:zh_CN", "zh_CN.UTF-8", "", ""} << en;
    QTest::newRow("--lang zh over the locale") << "zh" << "" << QStringList{"en", "en_US.UTF-8", "", ""} << zh;
    QTest::newRow("--lang en over the locale") << "en" << "" << QStringList{"", "", "", "zh_CN.UTF-8"} << en;
    // A value that is neither zh nor en is passed over, not treated as an error, and the next
    // source in line decides. The last two rows do the same for an unknown remembered value and
    // for an unknown option with a remembered value behind it.
    QTest::newRow("unknown --lang: the locale") << "fr" << "" << QStringList{"", "", "", "en_US.UTF-8"} << en;
    QTest::newRow("remembered en over the locale") << "" << "en" << QStringList{"", "", "", "zh_CN.UTF-8"} << en;
    QTest::newRow("remembered zh over the locale") << "" << "zh" << QStringList{"en", "", "", "en_US.UTF-8"} << zh;
    QTest::newRow("--lang zh over remembered en") << "zh" << "en" << QStringList{"", "", "", "en_US.UTF-8"} << zh;
    QTest::newRow("--lang en over remembered zh") << "en" << "zh" << QStringList{"", "", "", ""} << en;
    QTest::newRow("unknown remembered: the locale") << "" << "fr" << QStringList{"", "", "", "en_US.UTF-8"} << en;
    QTest::newRow("unknown --lang: the remembered") << "fr" << "en" << QStringList{"", "", "", "zh_CN.UTF-8"} << en;
  }
  void LanguageComesFromTheCommandLineThenTheRememberedThenTheLocale() {
    QFETCH(QString, option);
    QFETCH(QString, remembered);
    QFETCH(QStringList, environment);
    QFETCH(int, language);
    const char* const names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Stands in for the process environment, so the rows give the same result whatever locale the
    // test machine has. The order of names must match the order of the strings in each row's
    // environment column, since one index serves both.
    const auto lookup = [&](const char* name) {
      for (int i = 0; i < 4; ++i)
        if (qstrcmp(name, names[i]) == 0) return environment[i];
      return QString();
    };
    QCOMPARE(int(UiLanguage::Choose(option, remembered, lookup)), language);
  }

  void ConsoleStartedWithLangEnReadsEnglishAndSwitchesAsInChinese() {
    // Checks the premise first: if main's --lang en did not take effect, this line says so before
    // the text comparisons fail one by one.
    QCOMPARE(int(static_cast<ZelvanApp*>(qApp)->Language()), int(Language::kEnglish));
    zelvan::e2e::SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    ConsoleHarness console;
    console.show();
    QCOMPARE(console.Button(ZelvanDlg::kPortButton)->text(), QStringLiteral("Open port"));
    QCOMPARE(console.Button(ZelvanDlg::kPollButton)->text(), QStringLiteral("Start polling"));
    QCOMPARE(console.Get<QComboBox>(ZelvanDlg::kCommandBox)->itemText(0),
             QStringLiteral("42  Get analog data (fixed point)"));
    QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
    QCOMPARE(console.Button(ZelvanDlg::kPortButton)->text(), QStringLiteral("Close port"));
    QVERIFY(console.Click(ZelvanDlg::kSendButton));  // the command list's first item, 0x42
    // The traffic log is the record tools read: the same in both languages.
    QVERIFY(console.EditText(ZelvanDlg::kSendLog).contains(QStringLiteral("Tx:7e 21 01 60 42")));
    QVERIFY(console.Click(ZelvanDlg::kPollButton));
    QVERIFY(console.Console().PollingActive());
    QCOMPARE(console.Button(ZelvanDlg::kPollButton)->text(), QStringLiteral("Stop polling"));
    // A whole cycle, whose notes are English too: one language at a time.
    auto notes = [&] { return console.EditText(ZelvanDlg::kReceiveLog).count(QStringLiteral("(command matched)")); };
    // The count is taken afresh from the log at each call, so the wait sees notes as they arrive.
    QVERIFY(console.WaitFor([&] { return notes() >= 7; }, 20000));
    // Comes after the wait, because an empty log would also lack the Chinese note and prove
    // nothing.
    QVERIFY(!console.EditText(ZelvanDlg::kReceiveLog).contains(QStringLiteral("(命令一致)")));
    QVERIFY(console.Click(ZelvanDlg::kPollButton));
    console.StopPollingAndSettle();
    QCOMPARE(console.Button(ZelvanDlg::kPollButton)->text(), QStringLiteral("Start polling"));
    QTest::qWait(50);  // let the last updates paint
    harness::SaveScreenshot(console, "console-en.png");
    QVERIFY(console.Click(ZelvanDlg::kPortButton));
    // The caption has to go back to its first text, and the next line checks that the port really
    // closed and not just the caption changed.
    QCOMPARE(console.Button(ZelvanDlg::kPortButton)->text(), QStringLiteral("Open port"));
    QVERIFY(!console.Console().PortOpen());
  }

  void RemoteSwitchSendsOnForTheEnglishOn() {
    // Each label is paired with the info byte its request must carry: 0x10 for On, 0x1F for Off. A
    // new harness and dialog per round keep the request count at one.
    for (const auto& [text, info] : {std::pair{"On", uint8_t{0x10}}, std::pair{"Off", uint8_t{0x1F}}}) {
      harness::SubWindowHarness h;
      OutPutControlDlg dlg(h.Console(), nullptr);
      QCOMPARE(dlg.List(1156)->currentText(), QStringLiteral("Off"));  // as opened
      // Picks the entry by its English text and not by position, so the test ties the translated
      // label to the byte that is sent.
      dlg.List(1156)->setCurrentIndex(dlg.List(1156)->findText(QString::fromLatin1(text)));
      // Queued before the click, so an answer is waiting when the command goes out.
      h.QueueAnswer(harness::AnswerFrame({}));
      QTest::mouseClick(dlg.Button(1155), Qt::LeftButton);
      const auto requests = h.Requests();
      // QCOMPARE leaves the function on a mismatch, so requests[0] below is reached only when
      // there is one.
      QCOMPARE(requests.size(), size_t{1});
      QCOMPARE(harness::InfoOf(requests[0]), std::vector<uint8_t>{info});
    }
  }

  // Zero-padded ISO forms, not US English's "1/4/27" nor "2024-5-1 7:5:0".
  void DatesAndTimesReadAsIsoForms() {
    harness::SubWindowHarness h;
    FillRecords(h.Console());
    DataMonitDlg data(h.Console(), nullptr);
    QCOMPARE(data.Box(1041)->text(), QStringLiteral("2024-05-01 07:05:00"));
    ConsoleHarness console;
    auto* date = console.Get<QDateEdit>(ZelvanDlg::kDatePicker);
    date->setDate(QDate(2027, 1, 4));
    QCOMPARE(date->text(), QStringLiteral("2027-01-04"));
  }

  // Gathers the leftovers of every window under the window's name and judges them together at the
  // end, so that one run lists all texts still to be translated instead of stopping at the first.
  void NoWindowShowsAChineseText() {
    ConsoleHarness console;
    console.show();
    QMap<QString, QStringList> found;
    found[QStringLiteral("console")] = ChineseTexts(console);

    console.HoldModalWindows(true);  // the modal windows below stay up until checked
    harness::SubWindowHarness h;
    FillRecords(h.Console());
    std::vector<std::pair<QString, std::unique_ptr<QWidget>>> windows;
    windows.emplace_back("data", std::make_unique<DataMonitDlg>(h.Console(), nullptr));
    zelvan::AlarmHistory history;
    windows.emplace_back("alarms", std::make_unique<AlarmCheckDlg>(h.Console(), nullptr, nullptr, &history));
    windows.emplace_back("parameters", std::make_unique<ParameterSetDlg>(h.Console(), nullptr));
    windows.emplace_back("version", std::make_unique<VersionDlg>(h.Console(), nullptr));
    windows.emplace_back("output", std::make_unique<OutPutControlDlg>(h.Console(), nullptr));
    windows.emplace_back("about", std::make_unique<AboutDlg>(nullptr));
    zelvan::CommandStats stats;
    // The statistics get one attempt for each entry of kCommandList before the window is built
    // from them.
    for (uint8_t cid2 : zelvan::kCommandList) {
      zelvan::AttemptRecord attempt;
      attempt.command = cid2;
      stats.OnAttempt(attempt);
    }
    windows.emplace_back("stats", std::make_unique<StatsDetailDlg>(stats, nullptr));
    zelvan::TrendStore store;
    // A fixed time keeps the trend window and its screenshot from depending on the day of the run.
    zelvan::FixedUtcClock clock{zelvan::UtcTime{2024, 5, 1, 7, 0, 0}};
    windows.emplace_back("trends", std::make_unique<TrendDlg>(store, clock, nullptr));
    for (auto& [name, window] : windows) {
      window->show();
      // Texts are read only once the window is exposed, so that whatever it fills in while being
      // shown is read as well.
      QVERIFY(QTest::qWaitForWindowExposed(window.get()));
      found[name] = ChineseTexts(*window);
      harness::SaveScreenshot(*window, qPrintable(name + QStringLiteral("-en.png")));
    }

    // The test plan's window, as the console opens it.
    QVERIFY(console.Click(ZelvanDlg::kPlanButton));
    // Checked before the pointer is used below; a failed QVERIFY returns from the slot.
    QVERIFY(console.PlanWindow() != nullptr);
    found[QStringLiteral("plan")] = ChineseTexts(*console.PlanWindow());
    harness::SaveScreenshot(*console.PlanWindow(), "plan-en.png");
    console.PlanWindow()->close();

    // The dialogs were given history, stats, store and clock, which are declared after this vector
    // and so would be destroyed before it. Clearing it here ends the dialogs while those objects
    // still exist.
    windows.clear();
    console.HoldModalWindows(false);

    // The message box of a port that cannot open; Qt's button in English too.
    console.SetPortName(QStringLiteral("/nonexistent/ttyNone0"));
    QVERIFY(console.Click(ZelvanDlg::kPortButton));
    // Title, text, informative text and button captions of each recorded window go under one
    // heading, since a box may be only partly translated.
    for (const auto& seen : console.SeenWindows()) {
      QStringList texts{seen.title, seen.text, seen.informative};
      texts << seen.buttons;
      for (const QString& text : texts) Note(found[QStringLiteral("message box")], console, text);
    }
    // Without this count the loop above would also pass when no box had appeared. It also ensures
    // that front() has an element.
    QCOMPARE(console.SeenWindows().size(), size_t{1});
    QCOMPARE(console.SeenWindows().front().buttons, QStringList{QStringLiteral("OK")});

    QStringList all;
    // Puts the window's name before each entry, so a line reads like: plan: QLabel, the object
    // name, then the text in quotes.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
      for (const QString& text : it.value()) all << it.key() + QStringLiteral(": ") + text;
    QVERIFY2(all.isEmpty(), qPrintable(all.join(QLatin1Char('\n'))));
  }

  // The port has to be open on the simulator before the click, so that the read has a unit to
  // answer it. The sentence compared is that of the last window recorded; the check for an empty
  // list comes first because back() needs an element.
  void ReadParametersReportsInEnglish() {
    ConsoleHarness console;
    console.show();
    zelvan::e2e::SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
    QVERIFY(console.Click(ZelvanDlg::kReadParameters));
    QVERIFY(!console.SeenWindows().empty());
    QCOMPARE(console.SeenWindows().back().text, QStringLiteral("Read successfully!"));
  }
};

// The application as `zelvan --lang en` makes it; the test's own arguments
// go to QTest alone.
int main(int argc, char** argv) {
  // A copy of the pointers takes the two extra arguments while argv stays as it was, because QTest
  // refuses options it does not know and would stop at --lang.
  std::vector<char*> appArgs(argv, argv + argc);
  // Writable arrays, as the argument list holds char* and a string literal cannot be one. They
  // live until main returns, as long as the application.
  char lang[] = "--lang";
  char en[] = "en";
  appArgs.push_back(lang);
  appArgs.push_back(en);
  // Counted before the closing null is added, as argc never includes it: a run with one argument
  // of its own has argc 2 and appArgc 4.
  int appArgc = static_cast<int>(appArgs.size());
  appArgs.push_back(nullptr);
  // Qt's application object keeps using the count and the array it was given, so both are locals
  // that outlive app, and appArgs must not grow from here on.
  ZelvanApp app(appArgc, appArgs.data());
  EnglishWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "EnglishWindowsTest.moc"
