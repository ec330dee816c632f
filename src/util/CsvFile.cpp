/*
 * Writes CSV rows straight to a file descriptor through the injected write function. Create opens
 * the file and sends the mark and header through Append, so they share its retry loop. Failures in
 * either leave their errno in error_.
 */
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
  // O_EXCL makes an existing file fail with EEXIST, so earlier data is never overwritten.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = errno;
    return Result::kCannotCreate;
  }
  std::string first(kByteOrderMark);
  first += header;
  return Append(first);
}

CsvFile::Result CsvFile::Append(std::string_view row) {
  if (fd_ < 0) {
    error_ = EBADF;
    return Result::kWriteFailed;
  }
  size_t done = 0;
  while (done < row.size()) {
    const ssize_t n = write_(fd_, row.data() + done, row.size() - done);
    // A signal interrupted the call before any byte was taken, so the same remainder is offered
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;  // nothing taken and no reason given: the disk is full
      return Result::kWriteFailed;
    }
    done += static_cast<size_t>(n);
    bytes_ += static_cast<uint64_t>(n);
  }
  return Result::kOk;
}

void CsvFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace zelvan
