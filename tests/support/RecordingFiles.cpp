/*
 * Gives a test a temporary folder, finds the single entry a recording left there, and reads a CSV
 * file back as strings. RecordingFolder's result is the base for the paths handed to ReadCsv, and
 * Csv::At then looks cells up by header name.
 */
#include "support/RecordingFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelvan::e2e {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp fills in the X's in place, so pattern is a real folder's name only on success;
  // otherwise path_ stays empty and the destructor removes nothing.
  std::string pattern = (fs::temp_directory_path() / "zelvan-cli-record-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::string RecordingFolder(const std::string& dir) {
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(dir)) folders.push_back(entry.path().string());
  return folders.size() == 1 ? folders[0] : "";
}

// `row` must be below rows.size(). A row cut short of the column gives the marker text too.
std::string Csv::At(size_t row, const std::string& column) const {
  for (size_t c = 0; c < header.size(); ++c) {
    if (header[c] == column && c < rows[row].size()) return rows[row][c];
  }
  return "<no column " + column + ">";
}

Csv ReadCsv(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  Csv csv;
  for (bool first = true; std::getline(in, line); first = false) {
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    // getline yields no cell after a final comma: "a,b," gives two fields in the loop and the
    // empty third here.
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    (first ? csv.header : csv.rows.emplace_back()) = fields;
  }
  return csv;
}

}  // namespace zelvan::e2e
