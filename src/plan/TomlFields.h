// Typed reading of a plan's TOML tables: each getter takes a key that may be
// absent, checks its type and range, and on a fault keeps the first error
// with the file, line and column of the value at fault.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "plan/PlanError.h"

namespace zelvan::plan {

class TomlFields {
 public:
  explicit TomlFields(std::string file) : file_(std::move(file)) {}

  bool Failed() const { return failed_; }
  const PlanError& Error() const { return error_; }
  // Keeps the first error only; always returns false.
  bool Fail(PlanError::Kind kind, const toml::source_region& at, std::string message);

  // The keys of `table` in the order the file gives them (a table itself
  // keeps them sorted).
  static std::vector<std::pair<const toml::key*, const toml::node*>> InFileOrder(
      const toml::table& table);
  // Every key of `table` is among `keys`; `what` names the table.
  bool Only(const toml::table& table, std::initializer_list<std::string_view> keys,
            std::string_view what);
  // An absent key leaves `out` as it is and succeeds.
  bool Int(const toml::table& table, std::string_view key, int64_t min, int64_t max, int64_t& out);
  bool Number(const toml::table& table, std::string_view key, double min, double max,
              double& out);
  bool Bool(const toml::table& table, std::string_view key, bool& out);
  bool String(const toml::table& table, std::string_view key, std::string& out);
  // `address = 1` or `addresses = [1, 2]`, each 0..255.
  bool Addresses(const toml::table& table, std::vector<uint8_t>& out);
  // A present key whose value is missing: the error names the table's place.
  bool Require(const toml::table& table, std::string_view key, std::string_view what);

 private:
  bool WrongType(const toml::node& node, std::string_view key, std::string_view type);

  std::string file_;
  bool failed_ = false;
  PlanError error_;
};

}  // namespace zelvan::plan
