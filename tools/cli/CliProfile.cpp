#include "CliProfile.h"

#include <toml++/toml.h>

#include "CliOptions.h"
#include "util/TerminalText.h"
#include "plan/TomlFields.h"
#include "util/BoundedFile.h"

namespace zelvan::cli {
namespace {

std::string Where(const std::string& file, const toml::source_region& at) {
  return file + ":" + std::to_string(at.begin.line) + ":" + std::to_string(at.begin.column);
}

// Whether "--KEY" is an option a profile may hold, and whether it takes a
// value. --profile and --config name the file itself.
bool Known(const std::string& option, bool& takesValue) {
  if (option == "--profile" || option == "--config") return false;
  if (const CliOptionRow* row = CliOptions::Find(option)) {
    takesValue = row->value != nullptr;
    return true;
  }
  if (const MqttOptionRow* row = MqttOptions::Find(option)) {
    takesValue = row->value != nullptr;
    return true;
  }
  return false;
}

// One value as the command line would type it: a string as it is, a whole
// number in decimal, an array's items comma-separated.
bool ValueText(const toml::node& node, std::string& text) {
  if (const auto* s = node.as_string()) {
    text = s->get();
    return true;
  }
  if (const auto* n = node.as_integer()) {
    text = std::to_string(n->get());
    return true;
  }
  const auto* items = node.as_array();
  if (items == nullptr || items->empty()) return false;
  text.clear();
  for (const toml::node& item : *items) {
    std::string one;
    if (item.is_array() || !ValueText(item, one)) return false;
    text += (text.empty() ? "" : ",") + one;
  }
  return true;
}

// The options of one table; named sets (tables) are skipped at the top.
bool ReadTable(const std::string& file, const toml::table& table, bool top,
               std::vector<ProfileEntry>& entries, std::string& error) {
  for (const auto& [keyAt, node] : plan::TomlFields::InFileOrder(table)) {
    const std::string key(keyAt->str());
    if (top && node->is_table()) continue;
    const std::string option = "--" + key;
    const std::string where = Where(file, node->source());
    bool takesValue = false;
    if (!Known(option, takesValue)) {
      error = Where(file, keyAt->source()) + ": unknown key " + TerminalText::Quoted(key) +
              (node->is_table() ? " (a profile holds no table)" : "") +
              "; the keys are the options without --, such as port, baud, address, fast, gap, "
              "reconnect, record, mqtt";
      return false;
    }
    if (!takesValue) {
      const auto* on = node->as_boolean();
      if (on == nullptr) {
        error = where + ": " + key + " takes true or false";
        return false;
      }
      if (on->get()) entries.push_back({option, "", where});
      continue;
    }
    std::string text;
    if (!ValueText(*node, text)) {
      error = where + ": " + key + " takes a string, a whole number or a list of them";
      return false;
    }
    if (option == "--port" && node->is_array()) {  // a line each, as --port again
      for (const toml::node& item : *node->as_array()) {
        std::string one;
        ValueText(item, one);  // an item is a string or a number: the whole list read
        entries.push_back({option, one, Where(file, item.source())});
      }
      continue;
    }
    entries.push_back({option, text, where});
  }
  return true;
}

}  // namespace

std::string CliProfile::UserFile(const char* xdgConfigHome, const char* home) {
  const std::string base = xdgConfigHome != nullptr && *xdgConfigHome != '\0'
                               ? std::string(xdgConfigHome)
                               : std::string(home != nullptr ? home : "") + "/.config";
  return base + "/zelvan/zelvan-cli.toml";
}

bool CliProfile::Read(const std::string& file, const std::string& name,
                      std::vector<ProfileEntry>& entries, std::string& error) {
  std::string text;
  std::string why;
  if (!ReadBoundedFile(file, kMaxBytes, "profile", text, why)) {
    error = file + ": " + why;
    return false;
  }
  toml::table root;
  try {  // toml++ as Debian builds it reports a syntax error only by throwing
    root = toml::parse(text, file);
  } catch (const toml::parse_error& bad) {
    error = Where(file, bad.source()) + ": " + std::string(bad.description());
    return false;
  }
  if (!ReadTable(file, root, true, entries, error)) return false;
  if (name.empty()) return true;
  const toml::table* named = root[name].as_table();
  if (named == nullptr) {
    std::string names;
    for (const auto& [key, node] : root)
      if (node.is_table()) names += (names.empty() ? "" : ", ") + std::string(key.str());
    error = file + ": no profile [" + TerminalText::Escaped(name) + "]" +
            (names.empty() ? " (it has none)" : " (it has: " + names + ")");
    return false;
  }
  return ReadTable(file, *named, false, entries, error);
}

}  // namespace zelvan::cli
