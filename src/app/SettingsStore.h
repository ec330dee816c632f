// Where the console's remembered state lives between runs: an INI file read
// and written through QSettings, by default in the user's configuration
// folder ($XDG_CONFIG_HOME/zelvan/zelvan.conf, else ~/.config/zelvan/).
// A file that cannot be read, or is not such a file, is no reason not to
// start: Load says so and gives the defaults; a value that makes no sense is
// left out alone.
#pragma once

#include <QString>
#include <QStringList>

#include "ui/console/RememberedState.h"

class SettingsStore {
 public:
  enum class Trouble {
    kNone,         // read, or there was no file yet
    kUnreadable,   // the file is there but could not be read
    kNotSettings,  // the file holds something else (binary, broken INI)
  };
  struct Loaded {
    RememberedState state;
    Trouble trouble = Trouble::kNone;
    QStringList ignoredKeys;  // keys whose values were left out
  };

  explicit SettingsStore(QString path);

  // The file in the user's configuration folder.
  static QString DefaultPath();
  const QString& Path() const { return path_; }

  Loaded Load() const;
  // Replaces the file as a whole: whatever it held before, readable or
  // not, is gone. False when it could not be written.
  bool Save(const RememberedState& state) const;

 private:
  QString path_;
};
