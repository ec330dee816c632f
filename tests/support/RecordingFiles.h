// A recording's files as the end-to-end tests read them back: a folder of
// their own, the one recording made in it, and a table per CSV file.
#pragma once

#include <string>
#include <vector>

namespace zelvan::e2e {

// A fresh folder under the temporary directory, removed with its files.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The one recording folder made in `dir`; empty when there is not exactly one.
std::string RecordingFolder(const std::string& dir);

// A table of the recording: the header, then the rows, each cut at its
// commas (the simulator's texts have none), the byte-order mark dropped.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  std::string At(size_t row, const std::string& column) const;
};

Csv ReadCsv(const std::string& path);

}  // namespace zelvan::e2e
