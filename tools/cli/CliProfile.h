// Profiles: zelvan-cli's options kept in a TOML file, by the names the
// command line gives them without "--" (port = "/dev/ttyUSB0", gap = 50,
// fast = true, address = [1, 2, 3]). The file's top-level keys hold for
// every run that reads it; a table [NAME] is a named set over them, taken
// with --profile NAME. The command line beats both.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zelvan::cli {

// One option of a profile, as the command line would give it.
struct ProfileEntry {
  std::string option;  // "--gap"
  std::string value;   // "50", "1,2,3"; empty for a switch
  std::string where;   // "FILE:LINE:COLUMN" of the value, for a refusal
};

class CliProfile {
 public:
  static constexpr size_t kMaxBytes = 1 << 20;

  // The user's file: $XDG_CONFIG_HOME/zelvan/zelvan-cli.toml, or
  // $HOME/.config/zelvan/zelvan-cli.toml when XDG_CONFIG_HOME is unset or
  // empty. Beside the window's remembered ports (zelvan.conf), not in them.
  static std::string UserFile(const char* xdgConfigHome, const char* home);
  // The options of `file`: its top-level keys, then those of the table
  // `name` when it is not empty. False, with `error` naming the file (and
  // line and column for a key or value at fault), otherwise.
  static bool Read(const std::string& file, const std::string& name,
                   std::vector<ProfileEntry>& entries, std::string& error);
};

}  // namespace zelvan::cli
