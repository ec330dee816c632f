// The layering, read from the sources: every #include "..." under src/,
// tools/ and bench/ is checked against the table of what each folder may
// include. Linking catches a library that uses one it does not link;
// a header-only include it does not: this does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One row per folder. A folder includes its own headers freely. An entry
// ending in ".h" is one header; "insight/*" is every insight folder.
//   may include:    what the folder's files may name in an #include
//   except:         headers of those folders it still may not name
//   never reaching: folders none of its includes may lead to, header by
//                   header, except the records and values of kPassUp
struct Row {
  std::string_view folder;
  std::vector<std::string_view> mayInclude;
  std::vector<std::string_view> except;
  std::vector<std::string_view> neverReaching;
};

// The link's subfolders are one layer (a kind of link builds on another),
// and so are the plan's; bench measures everything, with the tests'
// process launchers.
const std::vector<Row> kTable = {
    {"util", {}, {}, {}},
    {"protocol", {"util"}, {}, {}},
    {"link", {"util"}, {}, {}},
    {"transaction", {"util", "protocol", "link/Link.h"}, {}, {}},
    {"insight/*",
     {"util", "protocol", "transaction/AttemptRecord.h", "transaction/AttemptSubscriber.h",
      "transaction/RecordingRows.h"},
     {},
     {}},
    {"console", {"util", "protocol", "link", "transaction", "insight/*"}, {}, {}},
    {"plan", {"util", "protocol", "link", "transaction", "insight/*", "console"}, {}, {}},
    {"tools/cli", {"util", "protocol", "link", "transaction", "insight/*", "console", "plan"}, {}, {}},
    {"tools/sim", {"util", "protocol"}, {}, {}},
    {"ui/common",
     {"util", "protocol", "insight/*", "console", "plan"},
     {"console/ConsoleCore.h", "console/LineWorker.h", "insight/mqtt/MqttPublisher.h"},
     {"link", "transaction"}},
    {"ui/windows",
     {"util", "protocol", "insight/*", "console", "plan", "ui/common"},
     {"console/ConsoleCore.h", "console/LineWorker.h", "insight/mqtt/MqttPublisher.h"},
     {"link", "transaction"}},
    {"ui/trend",
     {"util", "protocol", "insight/*", "console", "plan", "ui/common"},
     {"console/ConsoleCore.h", "console/LineWorker.h", "insight/mqtt/MqttPublisher.h"},
     {"link", "transaction"}},
    {"ui/console",
     {"util", "protocol", "insight/*", "console", "plan", "ui/common", "ui/windows", "ui/trend"},
     {"console/ConsoleCore.h", "console/LineWorker.h", "insight/mqtt/MqttPublisher.h"},
     {"link", "transaction"}},
    {"app", {"util", "protocol", "link", "transaction", "insight/*", "console", "plan", "ui/*"}, {}, {}},
    {"bench",
     {"util", "protocol", "link", "transaction", "insight/*", "console", "plan", "ui/*", "tests"},
     {},
     {}},
};

// Records and plain values of the lower layers, which may travel up past
// a layer that may not reach their folder: the window shows records and
// words for an open error, never the line that made them.
const std::set<std::string, std::less<>> kPassUp = {
    "transaction/AttemptRecord.h", "transaction/AttemptSubscriber.h", "transaction/Request.h",
    "transaction/RecordStream.h",  "link/OpenError.h",
};

// Forbidden includes still there, each with what mends it. Whoever mends
// one deletes its line here; the list is to end empty.
struct Exception {
  std::string_view file;
  std::string_view include;
  std::string_view mendedBy;
};
const std::vector<Exception> kKnownExceptions = {
};

const fs::path kRoot = ZELVAN_SOURCE_DIR;

struct Include {
  std::string file;  // from the project's root, as "src/ui/console/ZelvanDlg.cpp"
  int line = 0;
  std::string text;  // as written between the quotes
  std::string target;  // the file it names, from the project's root; empty when not found
};

// The folder a file belongs to, as the table names folders.
std::string FolderOf(const std::string& path) {
  std::vector<std::string> parts;
  for (const auto& part : fs::path(path)) parts.push_back(part.string());
  if (parts.size() < 2) return path;
  if (parts[0] == "src") {
    const bool named = (parts[1] == "insight" || parts[1] == "ui") && parts.size() > 3;
    return named ? parts[1] + "/" + parts[2] : parts[1];
  }
  if (parts[0] == "tools") return "tools/" + parts[1];
  return parts[0];  // bench, tests
}

// Where the build looks for a quoted include: beside the file, then the
// include directories the targets give (util/Version.h is made from its .in).
std::string Resolve(const std::string& file, const std::string& text) {
  const fs::path beside = fs::path(file).parent_path();
  for (const fs::path& base : {beside, fs::path("src"), fs::path(), fs::path("tests"), fs::path("bench")}) {
    const fs::path candidate = (base / text).lexically_normal();
    if (fs::is_regular_file(kRoot / candidate)) return candidate.generic_string();
    if (fs::is_regular_file(kRoot / (candidate.string() + ".in"))) return candidate.generic_string();
  }
  return {};
}

// Read once per file: the walks through headers come back to the same ones.
const std::vector<Include>& IncludesOf(const std::string& file) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  static std::map<std::string, std::vector<Include>> cache;
  if (const auto it = cache.find(file); it != cache.end()) return it->second;
  std::vector<Include> found;
  std::ifstream in(kRoot / file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch match;
    if (line.find("include") != std::string::npos && std::regex_search(line, match, kInclude)) {
      found.push_back({file, number, match[1].str(), Resolve(file, match[1].str())});
    }
  }
  return cache.emplace(file, std::move(found)).first->second;
}

std::vector<std::string> SourcesUnder(std::initializer_list<std::string_view> tops) {
  std::vector<std::string> files;
  for (std::string_view top : tops) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
        files.push_back(fs::relative(entry.path(), kRoot).generic_string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

const Row* RowOf(const std::string& folder) {
  for (const Row& row : kTable) {
    const std::string_view name = row.folder;
    if (name == folder) return &row;
    if (name.ends_with("/*") && folder.starts_with(name.substr(0, name.size() - 1))) return &row;
  }
  return nullptr;
}

// A header of ours named from the table's words: "link", "insight/*",
// "link/Link.h". `header` is from src/ (or the root, for tools and tests).
bool Matches(std::string_view entry, const std::string& header, const std::string& folder) {
  if (entry.ends_with(".h")) return header == entry;
  if (entry.ends_with("/*")) return folder.starts_with(entry.substr(0, entry.size() - 1));
  return folder == entry;
}

bool AnyMatches(const std::vector<std::string_view>& entries, const std::string& header, const std::string& folder) {
  return std::any_of(entries.begin(), entries.end(), [&](std::string_view e) { return Matches(e, header, folder); });
}

// As the include names it: src/ left off, as the table and kPassUp write it.
std::string Named(const std::string& target) {
  return target.starts_with("src/") ? target.substr(4) : target;
}

std::string Joined(const std::vector<std::string_view>& entries) {
  std::string text;
  for (std::string_view e : entries) text += (text.empty() ? "" : ", ") + std::string(e);
  return text.empty() ? "nothing of ours" : text;
}

// The first header of a folder in `never` that `target` leads to, through
// its own includes (kPassUp excepted); empty when none.
std::string Reaches(const std::string& target, const std::vector<std::string_view>& never) {
  std::set<std::string> seen;
  std::vector<std::string> todo = {target};
  while (!todo.empty()) {
    const std::string file = todo.back();
    todo.pop_back();
    if (!seen.insert(file).second) continue;
    const std::string header = Named(file);
    if (file != target && !kPassUp.contains(header) && AnyMatches(never, header, FolderOf(file))) return header;
    for (const Include& inc : IncludesOf(file)) {
      if (!inc.target.empty()) todo.push_back(inc.target);
    }
  }
  return {};
}

// What is wrong with one include, in words; nothing when it keeps to the table.
std::optional<std::string> Broken(const Include& inc) {
  if (inc.target.empty()) return "names no file under src/, tools/, tests/ or bench/";
  const std::string from = FolderOf(inc.file);
  const std::string to = FolderOf(inc.target);
  const Row* row = RowOf(from);
  if (row == nullptr) return "its folder " + from + " has no row in the table";
  if (to == from) return std::nullopt;
  const std::string header = Named(inc.target);
  if (!AnyMatches(row->mayInclude, header, to)) {
    return from + " may include " + Joined(row->mayInclude) + ", not " + to;
  }
  if (AnyMatches(row->except, header, to)) return from + " may not include " + header;
  if (const std::string reached = Reaches(inc.target, row->neverReaching); !reached.empty()) {
    return header + " leads to " + reached + ", and " + from + " never reaches " + Joined(row->neverReaching);
  }
  return std::nullopt;
}

bool Known(const Include& inc) {
  return std::any_of(kKnownExceptions.begin(), kKnownExceptions.end(),
                     [&](const Exception& e) { return e.file == inc.file && e.include == inc.text; });
}

TEST(Layering, EveryIncludeUnderSrcToolsAndBenchKeepsToTheTable) {
  const std::vector<std::string> files = SourcesUnder({"src", "tools", "bench"});
  ASSERT_GT(files.size(), 100u) << "the sources were not found under " << kRoot;
  for (const std::string& file : files) {
    for (const Include& inc : IncludesOf(file)) {
      const std::optional<std::string> broken = Broken(inc);
      if (broken && !Known(inc)) {
        ADD_FAILURE() << inc.file << ":" << inc.line << ": #include \"" << inc.text << "\": " << *broken;
      }
    }
  }
}

// A mended include leaves the list with it, so the list says what is left.
TEST(Layering, EveryKnownExceptionIsStillAForbiddenInclude) {
  for (const Exception& e : kKnownExceptions) {
    const std::vector<Include>& includes = IncludesOf(std::string(e.file));
    const auto inc = std::find_if(includes.begin(), includes.end(),
                                  [&](const Include& i) { return i.text == e.include; });
    if (inc == includes.end()) {
      ADD_FAILURE() << e.file << " no longer includes \"" << e.include << "\": delete its known exception";
    } else if (!Broken(*inc)) {
      ADD_FAILURE() << e.file << ":" << inc->line << ": \"" << e.include
                    << "\" keeps to the table now: delete its known exception";
    }
  }
}

// The checker itself, on includes whose verdict is known.
TEST(Layering, KnownIncludesGetTheirVerdict) {
  struct Case {
    const char* file;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"src/util/HexText.cpp", "util/HexText.h", true},
      {"src/protocol/FrameCodec.cpp", "util/HexText.h", true},
      {"src/util/HexText.cpp", "protocol/FrameCodec.h", false},
      {"src/link/DescriptorLink.cpp", "protocol/FrameScanner.h", false},
      {"src/link/tcp/TcpLink.cpp", "link/DescriptorLink.h", true},
      {"src/transaction/CommProtocol.cpp", "link/Link.h", true},
      {"src/transaction/CommProtocol.cpp", "link/serial/SerialLink.h", false},
      {"src/insight/stats/CommandStats.h", "transaction/AttemptSubscriber.h", true},
      {"src/insight/stats/CommandStats.h", "transaction/CommProtocol.h", false},
      {"src/insight/stats/CommandStats.h", "insight/alarms/AlarmHistory.h", false},
      {"src/console/ConsoleCore.h", "insight/stats/CommandStats.h", true},
      {"tools/sim/SimDevice.cpp", "transaction/Request.h", false},
      {"tools/cli/main.cpp", "ui/common/PressQueue.h", false},
      {"src/plan/PlanSession.h", "console/ConsoleCore.h", true},
      {"src/ui/common/PressQueue.cpp", "ui/console/ZelvanDlg.h", false},
      {"src/ui/console/ZelvanDlg.cpp", "ui/windows/VersionDlg.h", true},
      {"src/ui/windows/VersionDlg.cpp", "ui/console/ZelvanDlg.h", false},
      {"src/ui/windows/VersionDlg.cpp", "console/UnitAccess.h", true},
      // Through its own includes: the core reaches the line.
      {"src/ui/windows/VersionDlg.cpp", "console/HeardLine.h", false},
      {"src/ui/console/OpenFailureText.cpp", "console/PortOpenResult.h", true},
      {"src/app/main.cpp", "ui/console/ZelvanDlg.h", true},
  };
  for (const Case& c : cases) {
    const Include inc{c.file, 1, c.include, Resolve(c.file, c.include)};
    ASSERT_FALSE(inc.target.empty()) << c.include;
    EXPECT_EQ(!Broken(inc), c.allowed) << c.file << " -> " << c.include << ": " << Broken(inc).value_or("allowed");
  }
}

}  // namespace
