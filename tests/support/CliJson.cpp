/*
 * A strict recursive-descent JSON reader that flattens a document into a map from path to leaf
 * value. Value looks at the first character and passes on to Object, Array or a scalar reader; the
 * first two extend the path and call Value again. All of them move the shared position i_ forward
 * and return false on an error, which ends the whole parse. There is no limit on nesting other
 * than the stack.
 */
#include "support/CliJson.h"

#include <cstdint>

namespace zelvan::e2e {

// After a failure `leaves` still holds what was read before the error, so the result must be
// checked first. A document that is a single scalar is stored under the empty path.
bool CliJson::Parse(const std::string& text, std::map<std::string, JsonLeaf>& leaves,
                    std::string& error) {
  CliJson p(text);
  p.Blank();
  bool ok = p.Value("");
  p.Blank();
  if (ok && p.i_ != text.size()) ok = p.Fail("text after the document");
  leaves = std::move(p.leaves_);
  error = p.error_;
  return ok;
}

bool CliJson::Fail(const std::string& why) {
  // The first error is kept because it is the most exact: when String fails inside a key, the
  // "expected a key" that Object adds doesn't replace it.
  if (error_.empty()) error_ = why + " at offset " + std::to_string(i_);
  return false;
}

void CliJson::Blank() {
  while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
    ++i_;
  }
}

// Callers skip blanks first. A leaf keeps its text, and isString tells "1" from 1.
bool CliJson::Value(const std::string& path) {
  if (i_ >= s_.size()) return Fail("missing value");
  const char c = s_[i_];
  if (c == '{') return Object(path);
  if (c == '[') return Array(path);
  JsonLeaf leaf;
  if (c == '"') {
    leaf.isString = true;
    if (!String(leaf.text)) return false;
  } else if (c == 'n' || c == 't' || c == 'f') {
    if (!Literal(leaf.text)) return false;
  } else if (!Number(leaf.text)) {
    return false;
  }
  // Paths are compared, not bare keys, so {"a.b":1,"a":{"b":2}} is refused too: both values would
  // land on a.b.
  if (leaves_.count(path) != 0) return Fail("duplicate key " + path);
  leaves_[path] = leaf;
  return true;
}

bool CliJson::Object(const std::string& path) {
  ++i_;
  Blank();
  // An empty object leaves no entry in the map, so its path can't be found there later.
  if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
  while (true) {
    Blank();
    std::string key;
    if (i_ >= s_.size() || s_[i_] != '"' || !String(key)) return Fail("expected a key");
    Blank();
    if (i_ >= s_.size() || s_[i_++] != ':') return Fail("expected ':'");
    Blank();
    // {"a":{"b":[5]}} ends up as a.b[0] = 5.
    if (!Value(path.empty() ? key : path + "." + key)) return false;
    Blank();
    if (i_ >= s_.size()) return Fail("unterminated object");
    const char c = s_[i_++];
    if (c == '}') return true;
    // After a comma the loop demands another key, so a trailing comma is an error.
    if (c != ',') return Fail("expected ',' or '}'");
  }
}

bool CliJson::Array(const std::string& path) {
  ++i_;
  Blank();
  if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
  for (int index = 0;; ++index) {
    Blank();
    // In "[1,]" this call meets the ']' and fails with "expected a value".
    if (!Value(path + "[" + std::to_string(index) + "]")) return false;
    Blank();
    if (i_ >= s_.size()) return Fail("unterminated array");
    const char c = s_[i_++];
    if (c == ']') return true;
    if (c != ',') return Fail("expected ',' or ']'");
  }
}

// Stores the number as written, without converting it: 1.50 stays "1.50", so tests can check the
// printed digits.
bool CliJson::Number(std::string& out) {
  const size_t start = i_;
  if (i_ < s_.size() && s_[i_] == '-') ++i_;
  const size_t digits = i_;
  while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
  if (i_ == digits) return Fail("expected a value");
  // "0" and "-0.5" pass, as their integer part is a single digit; "01" has two and is refused.
  if (s_[digits] == '0' && i_ - digits > 1) return Fail("leading zero");
  if (i_ < s_.size() && s_[i_] == '.' && !Digits()) return Fail("no digits after '.'");
  if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
    // Stops on the sign and not after it, since Digits skips one character itself: in "1e+5" it
    // steps over '+' and counts the 5.
    if (i_ + 1 < s_.size() && (s_[i_ + 1] == '+' || s_[i_ + 1] == '-')) ++i_;
    if (!Digits()) return Fail("no digits in the exponent");
  }
  out = s_.substr(start, i_ - start);
  return true;
}

bool CliJson::Digits() {
  const size_t start = ++i_;  // past '.', 'e' or the exponent's sign
  while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
  return i_ > start;
}

bool CliJson::Literal(std::string& out) {
  for (const char* word : {"null", "true", "false"}) {
    // A text that ends too early simply compares unequal. In "nullx" the word matches and the
    // caller then fails on the x.
    if (s_.compare(i_, std::char_traits<char>::length(word), word) == 0) {
      out = word;
      i_ += out.size();
      return true;
    }
  }
  return Fail("expected a value");
}

bool CliJson::String(std::string& out) {
  ++i_;  // opening quote
  while (i_ < s_.size()) {
    const auto c = static_cast<unsigned char>(s_[i_]);
    if (c == '"') return ++i_, true;
    if (c < 0x20) return Fail("raw control character in a string");
    if (c >= 0x80) {
      if (!Utf8Sequence(out)) return false;
      continue;
    }
    if (c != '\\') {
      out += static_cast<char>(c);
      ++i_;
      continue;
    }
    if (++i_ >= s_.size()) break;
    const char e = s_[i_++];
    static const std::string kSimple = "\"\\/bfnrt";
    // Runs parallel to kSimple: the escape letter at index k stands for the character at index k
    // here, so both must change together.
    static const std::string kMeaning = "\"\\/\b\f\n\r\t";
    if (const size_t k = kSimple.find(e); k != std::string::npos) {
      out += kMeaning[k];
    } else if (e == 'u' && i_ + 4 <= s_.size() &&
               s_.find_first_not_of("0123456789abcdefABCDEF", i_) >= i_ + 4) {
      // The condition above guarantees four hex digits, so stoul can't throw. When there are only
      // hex digits up to the end, the search gives npos, which passes the comparison as well.
      const unsigned v = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
      i_ += 4;
      if (v >= 0x80) return Fail("only ASCII \\u escapes are expected");
      out += static_cast<char>(v);
    } else {
      return Fail("bad escape");
    }
  }
  return Fail("unterminated string");
}

bool CliJson::Utf8Sequence(std::string& out) {
  const auto lead = static_cast<unsigned char>(s_[i_]);
  // Gives the number of bytes after the lead. Continuation bytes and C0 or C1 get -1; leads above
  // F4 come out as 2 and are caught by the next test.
  const int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || i_ + extra >= s_.size()) return Fail("invalid UTF-8");
  // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three more bytes. C3 A9
  // gives 3, then 3 << 6 | 0x29 = 0xE9.
  uint32_t cp = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s_[i_ + k]);
    if ((c & 0xC0) != 0x80) return Fail("invalid UTF-8");
    cp = (cp << 6) | (c & 0x3F);
  }
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Refuses code points written longer than needed, such as E0 80 80, which gives 0 where three
  // bytes must give at least 0x800. Surrogates and values past the Unicode range are refused too.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return Fail("invalid UTF-8");
  }
  out.append(s_, i_, static_cast<size_t>(extra) + 1);
  i_ += static_cast<size_t>(extra) + 1;
  return true;
}

}  // namespace zelvan::e2e
