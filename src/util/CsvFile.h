// An append-only CSV file in UTF-8 with a byte-order mark, so spreadsheets
// read its Chinese texts. Every row goes to the kernel in one write before
// Append returns: a killed process or a pulled stick loses at most the row
// being written. A write cut short (a full disk) is undone by truncating
// back to the last whole row, so the file never ends in a partial row. No
// buffering of our own.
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
  // A header that cannot be written whole leaves no file behind.
  Result Create(const std::string& path, std::string_view header);
  // Hands the whole row to the kernel in one write. A row the kernel takes
  // only part of is truncated away, with the reason a second write of the
  // rest gives (ENOSPC when none).
  Result Append(std::string_view row);
  void Close();
  // Closes and deletes the file Create made (a recording that never started).
  void Remove();

  // errno of the last failure.
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }
  // Bytes of whole rows in the file, mark and header included.
  uint64_t BytesWritten() const { return bytes_; }

 private:
  ssize_t WriteOnce(std::string_view bytes);  // EINTR retried

  WriteFn write_;
  std::string path_;
  int fd_ = -1;
  bool created_ = false;  // path_ was made by Create
  int error_ = 0;
  uint64_t bytes_ = 0;
};

}  // namespace zelvan
