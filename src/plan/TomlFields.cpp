/*
 * Reads typed values out of TOML tables and keeps the first fault with its place in the file.
 * Getters return true for an absent key and leave the output alone, so a caller sets its default
 * beforehand and calls Require where the key must exist. Faults go through Fail, whose false
 * return lets callers chain calls with || and return at once.
 */
#include "plan/TomlFields.h"

#include <algorithm>
#include <cmath>

#include "plan/ExpectationCheck.h"

namespace zelvan::plan {

bool TomlFields::Fail(PlanError::Kind kind, const toml::source_region& at, std::string message) {
  // Later faults are dropped, so the error shown is the one that made reading stop, not one that
  // followed from it.
  if (failed_) return false;
  failed_ = true;
  error_ = {kind, file_, static_cast<int>(at.begin.line), static_cast<int>(at.begin.column),
            std::move(message)};
  return false;
}

bool TomlFields::WrongType(const toml::node& node, std::string_view key, std::string_view type) {
  return Fail(PlanError::Kind::kBadValue, node.source(),
              std::string(key) + " must be " + std::string(type));
}

std::vector<std::pair<const toml::key*, const toml::node*>> TomlFields::InFileOrder(
    const toml::table& table) {
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  // The pointers refer into the table, so the result must not outlive it.
  for (const auto& [key, node] : table) entries.emplace_back(&key, &node);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const toml::source_position& x = a.first->source().begin;
    const toml::source_position& y = b.first->source().begin;
    // Columns decide between keys on the same line, as in an inline table.
    return x.line != y.line ? x.line < y.line : x.column < y.column;
  });
  return entries;
}

bool TomlFields::Only(const toml::table& table, std::initializer_list<std::string_view> keys,
                      std::string_view what) {
  // Going through the keys in file order makes the unknown key nearest the top the one reported.
  for (const auto& [keyAt, node] : InFileOrder(table)) {
    const toml::key& key = *keyAt;
    bool known = false;
    for (const std::string_view allowed : keys) known = known || key.str() == allowed;
    if (known) continue;
    std::string list;
    for (const std::string_view allowed : keys)
      list += (list.empty() ? "" : ", ") + std::string(allowed);
    return Fail(PlanError::Kind::kUnknownKey, key.source(),
                "unknown key " + std::string(key.str()) + " in " + std::string(what) +
                    " (it takes: " + list + ")");
  }
  return true;
}

bool TomlFields::Int(const toml::table& table, std::string_view key, int64_t min, int64_t max,
                     int64_t& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return true;
  // An exact match is asked for, so 5.0 is refused where 5 is wanted instead of being converted.
  const auto value = node->value_exact<int64_t>();
  if (!value || *value < min || *value > max)
    return WrongType(*node, key,
                     "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  out = *value;
  return true;
}

bool TomlFields::Number(const toml::table& table, std::string_view key, double min, double max,
                        double& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return true;
  // Integers count as numbers here, so 5 reads as 5.0; the type test keeps booleans from being
  // converted to 0 or 1.
  const auto value = node->is_number() ? node->value<double>() : std::nullopt;
  // nan compares false with both ends: it must be refused by name.
  if (!value || !std::isfinite(*value) || *value < min || *value > max)
    return WrongType(*node, key,
                     "a number from " + ExpectationCheck::NumberText(min) + " to " +
                         ExpectationCheck::NumberText(max));
  out = *value;
  return true;
}

bool TomlFields::Bool(const toml::table& table, std::string_view key, bool& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return true;
  if (!node->is_boolean()) return WrongType(*node, key, "true or false");
  out = *node->value<bool>();
  return true;
}

bool TomlFields::String(const toml::table& table, std::string_view key, std::string& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return true;
  if (!node->is_string()) return WrongType(*node, key, "a string");
  out = *node->value<std::string>();
  return true;
}

bool TomlFields::Addresses(const toml::table& table, std::vector<uint8_t>& out) {
  if (table.contains("address") && table.contains("addresses"))
    return Fail(PlanError::Kind::kBadValue, table.get("addresses")->source(),
                "give address or addresses, not both");
  // The key is known to be present in this branch, so Int either sets the value or fails, and the
  // starting -1 never reaches the cast.
  if (int64_t one = -1; table.contains("address")) {
    if (!Int(table, "address", 0, 255, one)) return false;
    out = {static_cast<uint8_t>(one)};
    return true;
  }
  const toml::node* node = table.get("addresses");
  // With neither key given, the caller's list stays as it was and reading succeeds.
  if (node == nullptr) return true;
  const toml::array* list = node->as_array();
  if (list == nullptr || list->empty() || list->size() > 256)
    return WrongType(*node, "addresses", "a list of at most 256 addresses from 0 to 255");
  // Gathered apart from out, so a bad item halfway through leaves the caller's list untouched.
  // Repeated addresses are kept.
  std::vector<uint8_t> addresses;
  for (const toml::node& item : *list) {
    const auto value = item.value_exact<int64_t>();
    if (!value || *value < 0 || *value > 255)
      return WrongType(item, "addresses", "a list of at most 256 addresses from 0 to 255");
    addresses.push_back(static_cast<uint8_t>(*value));
  }
  out = addresses;
  return true;
}

bool TomlFields::Require(const toml::table& table, std::string_view key, std::string_view what) {
  if (table.contains(key)) return true;
  // There is no value to point at, so the error takes the place of the table.
  return Fail(PlanError::Kind::kMissing, table.source(),
              std::string(what) + " needs " + std::string(key));
}

}  // namespace zelvan::plan
