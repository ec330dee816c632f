#include "util/GbkText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace zelvan {

std::string_view UntilNul(std::string_view bytes) {
  const auto nul = bytes.find('\0');
  return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Converts one run with iconv; on a bad or cut-off sequence emits U+FFFD,
// skips one byte and goes on, so nothing is dropped silently.
std::string Convert(iconv_t cd, std::string_view in) {
  std::string out;
  char buffer[256];
  auto* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    const size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    out += kReplacement;  // EILSEQ or EINVAL
    ++src;
    --left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  // ASCII is the same in both: most device texts need no converter opened.
  if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(gbk);
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter on this system: keep ASCII, mark the rest.
    std::string out;
    for (unsigned char c : gbk) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : kReplacement;
    return out;
  }
  std::string out = Convert(cd, gbk);
  iconv_close(cd);
  return out;
}

int Cp936Length(std::string_view utf8) {
  int length = 0;
  for (unsigned char c : utf8) {
    if (c < 0x80) {
      length += 1;
    } else if ((c & 0xC0) != 0x80) {
      length += 2;  // lead byte of a non-ASCII character
    }
  }
  return length;
}

}  // namespace zelvan
