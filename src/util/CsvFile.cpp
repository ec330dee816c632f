#include "util/CsvFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zelvan {

namespace {
constexpr std::string_view kByteOrderMark{"\xEF\xBB\xBF"};
}

CsvFile::CsvFile(WriteFn write) : write_(std::move(write)) {}

CsvFile::~CsvFile() { Close(); }

CsvFile::Result CsvFile::Create(const std::string& path, std::string_view header) {
  Close();
  path_ = path;
  bytes_ = 0;
  // O_APPEND: after a truncation the next row still lands at the end.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
  created_ = fd_ >= 0;
  if (fd_ < 0) {
    error_ = errno;
    return Result::kCannotCreate;
  }
  std::string first(kByteOrderMark);
  first += header;
  if (Append(first) == Result::kOk) return Result::kOk;
  Remove();
  return Result::kCannotCreate;
}

CsvFile::Result CsvFile::Append(std::string_view row) {
  if (fd_ < 0) {
    error_ = EBADF;
    return Result::kWriteFailed;
  }
  ssize_t n = WriteOnce(row);
  if (n > 0 && static_cast<size_t>(n) < row.size()) {
    // Cut short: the rest, once, to learn why (a full disk, a size limit).
    // Should it go in after all, the row is whole.
    const ssize_t rest = WriteOnce(row.substr(static_cast<size_t>(n)));
    n = rest < 0 ? rest : n + (rest > 0 ? rest : 0);
  }
  if (n == static_cast<ssize_t>(row.size())) {
    bytes_ += row.size();
    return Result::kOk;
  }
  // Nothing taken and no reason given: the disk is full.
  error_ = n < 0 ? errno : ENOSPC;
  // Whatever part went in is taken back. Should that fail too, the write's
  // own cause is what the user can act on.
  (void)!::ftruncate(fd_, static_cast<off_t>(bytes_));
  return Result::kWriteFailed;
}

ssize_t CsvFile::WriteOnce(std::string_view bytes) {
  ssize_t n = 0;
  do {
    n = write_(fd_, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);  // nothing was written
  return n;
}

void CsvFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void CsvFile::Remove() {
  Close();
  if (created_) ::unlink(path_.c_str());  // never a file that was there before
  created_ = false;
}

}  // namespace zelvan
