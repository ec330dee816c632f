// An append-only CSV file in UTF-8 with a byte-order mark, so spreadsheets
// read its Chinese texts. Every row goes to the kernel in one write before
// Append returns: a killed process or a pulled stick loses at most the row
// being written. No buffering of our own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelvan {

class CsvFile {
 public:
  // write(2) or a stand-in for it (tests fail it on purpose).
  using WriteFn = std::function<ssize_t(int fd, const void* data, size_t size)>;

  enum class Result : uint8_t { kOk, kCannotCreate, kWriteFailed };

  explicit CsvFile(WriteFn write);
  ~CsvFile();
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  // Creates `path` (it must not exist yet) and writes the mark and `header`.
  Result Create(const std::string& path, std::string_view header);
  // Hands the whole row to the kernel, retrying partial writes.
  Result Append(std::string_view row);
  void Close();

  // errno of the last failure.
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }
  uint64_t BytesWritten() const { return bytes_; }

 private:
  WriteFn write_;
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  uint64_t bytes_ = 0;
};

}  // namespace zelvan
