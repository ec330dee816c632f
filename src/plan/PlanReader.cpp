/*
 * Turns TOML text into a Plan, stopping at the first error. ReadFile loads the text and hands it
 * to ReadText, which parses it and lets ReadPlan walk the root table. Every helper takes the same
 * TomlFields, returns false on a problem and leaves the details there, so a false result must go
 * straight up until ReadText copies the error out. Settings are read before lines and steps, since
 * both take defaults from them.
 */
#include "plan/PlanReader.h"

#include "plan/RecordedValues.h"
#include "plan/StepReader.h"
#include "plan/TomlFields.h"
#include "util/BoundedFile.h"

namespace zelvan::plan {

namespace {

// Shared by [settings] and [[line]]. The line passed in already holds the defaults, and the local
// baud starts from its value for the same reason. The bounds 50 to 4000000 fit an int, so the cast
// back loses nothing.
bool ReadLine(TomlFields& fields, const toml::table& table, LineSettings& line) {
  int64_t baud = line.baud;
  if (!fields.String(table, "port", line.port) || !fields.Int(table, "baud", 50, 4000000, baud) ||
      !fields.Addresses(table, line.addresses))
    return false;
  line.baud = static_cast<int>(baud);
  return true;
}

// Needs plan.lines to hold one entry already, because port, baud and addresses go into its front.
// Only runs first, so an unknown key is reported before any bad value.
bool ReadSettings(TomlFields& fields, const toml::table& table, Plan& plan) {
  int64_t retries = 0;
  PlanSettings& s = plan.settings;
  if (!fields.Only(table, {"name", "port", "baud", "address", "addresses", "fast", "retries",
                           "stop_on_fail"},
                   "[settings]") ||
      !fields.String(table, "name", s.name) || !fields.Bool(table, "fast", s.fast) ||
      !fields.Int(table, "retries", 0, 100, retries) ||
      !fields.Bool(table, "stop_on_fail", s.stopOnFail) || !ReadLine(fields, table, plan.lines.front()))
    return false;
  s.retries = static_cast<int>(retries);
  return true;
}

// Each [[line]] starts from the settings' line: a port, with the settings'
// baud and addresses unless it gives its own.
bool ReadLines(TomlFields& fields, const toml::node& node, Plan& plan) {
  const toml::array* list = node.as_array();
  if (list == nullptr || list->empty() || !list->is_array_of_tables())
    return fields.Fail(PlanError::Kind::kBadValue, node.source(), "line must be [[line]] tables");
  // Each line is a port, a console and a thread of its own.
  if (list->size() > PlanReader::kMaxLines)
    return fields.Fail(PlanError::Kind::kBadValue, node.source(),
                       "the plan has " + std::to_string(list->size()) + " lines; a plan takes at most " +
                           std::to_string(PlanReader::kMaxLines));
  // Copied before the clear, which destroys the element front() refers to.
  const LineSettings base = plan.lines.front();
  plan.lines.clear();
  for (const toml::node& item : *list) {
    const toml::table& table = *item.as_table();
    LineSettings line = base;
    // The copy already carries the settings' port, so Require is what makes each [[line]] name its
    // own.
    if (!fields.Only(table, {"port", "baud", "address", "addresses"}, "[[line]]") ||
        !fields.Require(table, "port", "a [[line]]") || !ReadLine(fields, table, line))
      return false;
    plan.lines.push_back(line);
  }
  return true;
}

// Exactly kMaxSteps entries still pass; the count is checked before anything is reserved or read.
// One StepReader serves all steps, and each step is given the plan's stopOnFail, which must be
// final by now.
bool ReadSteps(TomlFields& fields, const toml::node& node, Plan& plan) {
  const toml::array* list = node.as_array();
  if (list == nullptr || !list->is_array_of_tables())
    return fields.Fail(PlanError::Kind::kBadValue, node.source(), "step must be [[step]] tables");
  if (list->size() > PlanReader::kMaxSteps)
    return fields.Fail(PlanError::Kind::kBadValue, node.source(),
                       "the plan has " + std::to_string(list->size()) + " steps; a plan takes at most " +
                           std::to_string(PlanReader::kMaxSteps) + " (use repeat for a long run)");
  plan.steps.reserve(list->size());
  const RecordedValues values;
  StepReader reader(fields, values);
  for (const toml::node& item : *list) {
    Step step;
    if (!reader.Read(*item.as_table(), plan.settings.stopOnFail, step)) return false;
    plan.steps.push_back(std::move(step));
  }
  return true;
}

bool ReadPlan(TomlFields& fields, const toml::table& root, Plan& plan) {
  // One default line stands ready for ReadSettings to fill. Without any [[line]] it stays as the
  // plan's single line; otherwise ReadLines replaces it.
  plan.lines = {LineSettings{}};
  if (!fields.Only(root, {"settings", "line", "step"}, "the plan")) return false;
  if (const toml::node* settings = root.get("settings")) {
    if (!settings->is_table())
      return fields.Fail(PlanError::Kind::kBadValue, settings->source(), "settings must be a table");
    if (!ReadSettings(fields, *settings->as_table(), plan)) return false;
  }
  if (const toml::node* lines = root.get("line"); lines && !ReadLines(fields, *lines, plan))
    return false;
  const toml::node* steps = root.get("step");
  // Steps are the one required part: settings and line may both be absent.
  if (steps == nullptr)
    return fields.Fail(PlanError::Kind::kMissing, root.source(), "the plan has no [[step]]");
  return ReadSteps(fields, *steps, plan);
}

// "plans/soak.toml" gives "soak.toml"; a path without a slash comes back whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PlanReadResult PlanReader::ReadFile(const std::string& path) {
  std::string text;
  std::string why;
  if (!ReadBoundedFile(path, kMaxBytes, "plan", text, why)) {
    PlanReadResult result;
    // Line and column are 0 because the failure concerns the file, not a place in its text.
    result.error = PlanError{PlanError::Kind::kCannotRead, path, 0, 0, why};
    return result;
  }
  return ReadText(text, path);
}

PlanReadResult PlanReader::ReadText(const std::string& text, const std::string& file) {
  PlanReadResult result;
  toml::table root;
  // Only the parse sits in the try block; errors in the plan's content come back through fields
  // instead. The root table is declared outside so that it outlives the block.
  try {  // toml++ as Debian builds it reports a syntax error only by throwing
    root = toml::parse(text, file);
  } catch (const toml::parse_error& bad) {
    result.error = PlanError{PlanError::Kind::kSyntax, file,
                             static_cast<int>(bad.source().begin.line),
                             static_cast<int>(bad.source().begin.column),
                             std::string(bad.description())};
    return result;
  }
  TomlFields fields(file);
  result.plan.file = file;
  if (!ReadPlan(fields, root, result.plan)) {
    result.error = fields.Error();
    return result;
  }
  // Done after the whole plan is read, so a plan without a name, or with an empty one, is reported
  // under its file name.
  if (result.plan.settings.name.empty()) result.plan.settings.name = BaseName(file);
  return result;
}

}  // namespace zelvan::plan
