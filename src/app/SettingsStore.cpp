/*
 * Reads the remembered state from an INI file and writes it back. Load tests the file in stages
 * (present, can be opened, text, valid INI) and only then lets Reader fill the Loaded result key
 * by key, so one bad value costs only itself. Save writes a complete second file and renames it
 * over the old one. Both directions use the key constants below, and what Save leaves out Reader
 * takes as the default, without a report.
 */
#include "app/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ui/console/RecentPorts.h"

namespace {

const QString kRecentPorts = QStringLiteral("ports/recent");
const QString kFastMode = QStringLiteral("console/fastMode");
const QString kReconnect = QStringLiteral("console/reconnect");
const QString kRecordFolder = QStringLiteral("console/recordFolder");
const QString kLanguage = QStringLiteral("console/language");
const QString kWindows = QStringLiteral("windows");

// Beyond any screen: a place further out is not one a window was left at.
constexpr int kFarthest = 100000;

// What QSettings writes is UTF-8 text; anything else is not our file.
bool IsText(const QByteArray& bytes) {
  // A zero byte is valid UTF-8, so the decoder would let it pass; it needs its own test.
  if (bytes.contains('\0')) return false;
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);  // decodes only when made a string
  return !decoder.hasError();
}

// Reads the values one by one, keeping each that makes sense.
class Reader {
 public:
  Reader(const QSettings& settings, SettingsStore::Loaded& loaded) : settings_(settings), loaded_(loaded) {}

  void ReadAll() {
    RememberedState& state = loaded_.state;
    state.recentPorts = Ports();
    state.fastMode = Flag(kFastMode);
    state.reconnect = Flag(kReconnect);
    state.recordFolder = Folder();
    state.language = Language();
    state.windowPlaces = Places();
  }

 private:
  // The field keeps its default or what is left of it; `trouble` stays kNone, as the file itself
  // was read.
  void Ignore(const QString& key) { loaded_.ignoredKeys << key; }

  QStringList Ports() {
    if (!settings_.contains(kRecentPorts)) return {};
    const QVariant value = settings_.value(kRecentPorts);
    const bool one = value.typeId() == QMetaType::QString;  // a list of one is written as its name
    const bool list = value.typeId() == QMetaType::QStringList;
    const QStringList read = one ? QStringList{value.toString()} : list ? value.toStringList() : QStringList{};
    const QStringList kept = RecentPorts::Sane(read);
    // A list cut down to kMax is not reported for its length alone. With three names read, room
    // for them all and two kept, 2 < 3 reports the key, and the two are still returned.
    if ((!one && !list) || kept.size() < std::min<qsizetype>(read.size(), RecentPorts::kMax)) Ignore(kRecentPorts);
    return kept;
  }

  // Compares the exact text, so "1" or "True" is reported and gives false. A missing key gives
  // false without a report.
  bool Flag(const QString& key) {
    if (!settings_.contains(key)) return false;
    const QString text = settings_.value(key).toString();
    if (text == QLatin1String("true")) return true;
    if (text != QLatin1String("false")) Ignore(key);
    return false;
  }

  QString Folder() {
    if (!settings_.contains(kRecordFolder)) return {};
    const QString folder = settings_.value(kRecordFolder).toString();
    // A relative path would mean another folder whenever the program starts elsewhere. A
    // hand-written path with an unquoted comma is read as a list, turns into empty text here and
    // is refused too.
    if (QDir::isAbsolutePath(folder) && RecentPorts::IsSane(folder)) return folder;
    Ignore(kRecordFolder);
    return {};
  }

  QString Language() {
    if (!settings_.contains(kLanguage)) return {};
    const QString language = settings_.value(kLanguage).toString();
    // The same two values UiLanguage::FromOption takes; a further language has to be added in both
    // places.
    if (language == QLatin1String("en") || language == QLatin1String("zh")) return language;
    Ignore(kLanguage);
    return {};
  }

  QHash<QByteArray, QPoint> Places() {
    // A letter, then at most 63 letters, digits or underscores: plain ASCII, so toLatin1 below
    // loses nothing, and no slash, so a deeper key such as windows/a/b is refused.
    static const QRegularExpression kKind(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    QHash<QByteArray, QPoint> places;
    const QString prefix = kWindows + QLatin1Char('/');
    for (const QString& key : settings_.allKeys()) {
      if (!key.startsWith(prefix)) continue;
      const QString kind = key.mid(prefix.size());
      const QVariant value = settings_.value(key);
      const QPoint place = value.toPoint();
      // The type is tested because toPoint gives (0, 0) for a value that is no point, which would
      // pass as a real place. A place of (100000, -40) is kept, one of (100001, 0) is not.
      const bool sane = value.typeId() == QMetaType::QPoint && std::abs(place.x()) <= kFarthest &&
                        std::abs(place.y()) <= kFarthest && kKind.match(kind).hasMatch();
      if (sane) places.insert(kind.toLatin1(), place);
      else Ignore(key);
    }
    return places;
  }

  const QSettings& settings_;
  SettingsStore::Loaded& loaded_;
};

}  // namespace

SettingsStore::SettingsStore(QString path) : path_(std::move(path)) {}

QString SettingsStore::DefaultPath() {
  // The native format is this INI file under its usual name, zelvan.conf.
  return QSettings(QSettings::UserScope, QStringLiteral("zelvan"), QStringLiteral("zelvan")).fileName();
}

SettingsStore::Loaded SettingsStore::Load() const {
  Loaded loaded;
  // Not a trouble: the caller gets defaults and kNone.
  if (!QFileInfo::exists(path_)) return loaded;  // the first run
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) {
    loaded.trouble = Trouble::kUnreadable;
    return loaded;
  }
  if (!IsText(file.readAll())) {
    loaded.trouble = Trouble::kNotSettings;
    return loaded;
  }
  file.close();
  // Const, so nothing can be set and loading never writes the file back.
  const QSettings settings(path_, QSettings::IniFormat);
  // The constructor has already parsed the file, so its errors show here before any value is read.
  if (settings.status() != QSettings::NoError) {
    loaded.trouble = settings.status() == QSettings::AccessError ? Trouble::kUnreadable : Trouble::kNotSettings;
    return loaded;
  }
  Reader(settings, loaded).ReadAll();
  return loaded;
}

// Written beside the file and put in its place at once, so a run that ends
// half-way leaves the old file whole, and nothing of a broken one is kept.
bool SettingsStore::Save(const RememberedState& state) const {
  // Also true when the folder is there already.
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  const QString fresh = path_ + QStringLiteral(".new");
  // QSettings would read a leftover from an interrupted run and keep its keys beside the new ones.
  QFile::remove(fresh);
  {
    // The block ends this object before the rename, so it holds nothing that could still be
    // written under the temporary name.
    QSettings settings(fresh, QSettings::IniFormat);
    if (!state.recentPorts.isEmpty()) settings.setValue(kRecentPorts, state.recentPorts);
    settings.setValue(kFastMode, state.fastMode);
    settings.setValue(kReconnect, state.reconnect);
    if (!state.recordFolder.isEmpty()) settings.setValue(kRecordFolder, state.recordFolder);
    if (!state.language.isEmpty()) settings.setValue(kLanguage, state.language);
    // One key for each kind of window, such as windows/TrendDlg; Places cuts the prefix off again.
    for (auto place = state.windowPlaces.cbegin(); place != state.windowPlaces.cend(); ++place)
      settings.setValue(kWindows + QLatin1Char('/') + QString::fromLatin1(place.key()), place.value());
    // Writes now, so that status() can tell of a failure; left to the destructor, it would go
    // unseen.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
      QFile::remove(fresh);
      return false;
    }
  }
  // std::rename replaces an existing file in one step, where QFile::rename refuses to. Both names
  // are in the same folder, so no copy between file systems is needed. On failure the old file
  // stays as it was.
  if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path_).constData()) != 0) {
    QFile::remove(fresh);
    return false;
  }
  return true;
}
