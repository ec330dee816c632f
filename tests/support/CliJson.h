// A strict reader of the CLI's JSON document for the tests: it rejects
// what a JSON parser would reject (bad escapes, raw control characters,
// invalid UTF-8, trailing text) and flattens the values into paths such as
// "stats.sentCount" or "alarmFlags[3]".
#pragma once

#include <map>
#include <string>

namespace zelvan::e2e {

struct JsonLeaf {
  bool isString = false;
  std::string text;  // a string's decoded UTF-8, or a number or literal as written
};

class CliJson {
 public:
  // False (and `error` set) when `text` is not one valid JSON document.
  static bool Parse(const std::string& text, std::map<std::string, JsonLeaf>& leaves,
                    std::string& error);

 private:
  explicit CliJson(const std::string& text) : s_(text) {}
  bool Value(const std::string& path);
  bool Object(const std::string& path);
  bool Array(const std::string& path);
  bool String(std::string& out);
  bool Number(std::string& out);
  bool Digits();  // steps past one character, then reads at least one digit
  bool Literal(std::string& out);  // null, true or false
  bool Utf8Sequence(std::string& out);
  void Blank();
  bool Fail(const std::string& why);

  const std::string& s_;
  size_t i_ = 0;
  std::map<std::string, JsonLeaf> leaves_;
  std::string error_;
};

}  // namespace zelvan::e2e
