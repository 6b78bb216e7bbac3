#include "tools/layout/Layout.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

bool IsTestSource(std::string_view path) {
  return path.rfind("tests/", 0) == 0 || path.find("/tests/") != std::string_view::npos;
}

// The file of the tree below `root` that `#include` of `name` in `source`
// reads, as the compiler finds it: a quoted name first beside the including
// file, then every name below the source root (the one include root of the
// build); "" when neither holds it (a library's header, or one the build
// generates).
std::string IncludedFile(const std::filesystem::path& root, const std::string& source, const std::string& name,
                         bool quoted) {
  namespace fs = std::filesystem;
  std::vector<fs::path> places;
  if (quoted) places.push_back(fs::path(source).parent_path() / name);
  places.push_back(fs::path(name));
  for (const fs::path& place : places) {
    const fs::path normal = place.lexically_normal();
    // A path that climbs out of the tree, or an absolute one, is none of its files.
    if (normal.empty() || normal.is_absolute() || *normal.begin() == "..") continue;
    if (fs::is_regular_file(root / normal)) return normal.generic_string();
  }
  return {};
}

}  // namespace

bool CLayout::Parse(std::string_view text, std::string& error) {
  m_folders.clear();
  m_allowed.clear();
  m_allowedInTests.clear();
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  // Lines that name folders, checked once every folder is known.
  std::vector<std::pair<int, std::vector<std::string>>> namingLines;
  while (std::getline(lines, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    if (word.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (word[0] == "kit" || word[0] == "program" || word[0] == "free" || word[0] == "test-support") {
      const Kind kind = word[0] == "kit"       ? Kind::Kit
                        : word[0] == "program" ? Kind::Program
                        : word[0] == "free"    ? Kind::Free
                                               : Kind::TestSupport;
      if (word.size() < 2 || (kind != Kind::Kit && word.size() != 2)) {
        error = where + word[0] + (kind == Kind::Kit ? " takes a folder and the kits it may include" : " takes one folder");
        return false;
      }
      if (!m_folders.emplace(word[1], Folder{kind, {}}).second) {
        error = where + word[1] + " is listed twice";
        return false;
      }
      if (kind == Kind::Kit) namingLines.emplace_back(number, word);
    } else if (word[0] == "allow" || word[0] == "allow-tests") {
      if (word.size() != 3) {
        error = where + word[0] + " takes two folders";
        return false;
      }
      namingLines.emplace_back(number, word);
    } else {
      error = where + "unknown word " + word[0];
      return false;
    }
  }
  for (const auto& [at, word] : namingLines) {
    const std::string where = "line " + std::to_string(at) + ": ";
    for (std::size_t i = 1; i < word.size(); ++i) {
      const auto named = m_folders.find(word[i]);
      if (named == m_folders.end()) {
        error = where + word[i] + " is not listed";
        return false;
      }
      if (word[0] == "kit" && i >= 2 && named->second.kind != Kind::Kit) {
        error = where + word[i] + " is not a kit";
        return false;
      }
    }
    if (word[0] == "kit") {
      m_folders.find(word[1])->second.kits.insert(word.begin() + 2, word.end());
    } else {
      (word[0] == "allow" ? m_allowed : m_allowedInTests).emplace(word[1], word[2]);
    }
  }
  // Kits lie below each other: none may reach itself.
  for (const auto& [at, word] : namingLines) {
    if (word[0] == "kit" && ReachesItself(word[1])) {
      error = "line " + std::to_string(at) + ": " + word[1] + " may include itself through the kits it names";
      return false;
    }
  }
  return true;
}

bool CLayout::ReachesItself(const std::string& kit) const {
  const std::set<std::string>& named = m_folders.find(kit)->second.kits;
  std::vector<std::string> open(named.begin(), named.end());
  std::set<std::string> seen;
  while (!open.empty()) {
    const std::string next = open.back();
    open.pop_back();
    if (next == kit) return true;
    if (!seen.insert(next).second) continue;
    const std::set<std::string>& below = m_folders.find(next)->second.kits;
    open.insert(open.end(), below.begin(), below.end());
  }
  return false;
}

std::string CLayout::FolderOf(std::string_view path) const {
  std::string best;
  for (const auto& [folder, kind] : m_folders) {
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/' &&
        folder.size() > best.size()) {
      best = folder;
    }
  }
  return best;
}

std::string CLayout::Check(std::string_view source, std::string_view included) const {
  const std::string from = FolderOf(source);
  const std::string to = FolderOf(included);
  if (from.empty()) return "lies in no folder of the layout";
  if (to.empty()) return "includes " + std::string(included) + ", which lies in no folder of the layout";
  if (from == to) return {};
  const Folder& fromFolder = m_folders.find(from)->second;
  const Kind fromKind = fromFolder.kind;
  const Kind toKind = m_folders.find(to)->second.kind;
  if (fromKind == Kind::Free || fromKind == Kind::TestSupport) return {};
  const std::pair<std::string, std::string> edge(from, to);
  if (m_allowed.count(edge) > 0) return {};
  if (IsTestSource(source)) {
    if (IsTestSource(included) || toKind == Kind::TestSupport || to == "tools" || m_allowedInTests.count(edge) > 0) {
      return {};
    }
  }
  if (toKind == Kind::Kit && (fromKind == Kind::Program || fromFolder.kits.count(to) > 0)) return {};
  const std::string what =
      toKind == Kind::Kit           ? "the kit " + to + ", which the kit " + from + " may not include"
      : toKind == Kind::Program     ? "the program folder " + to
      : toKind == Kind::TestSupport ? "the test-support folder " + to + ", which only tests may include"
                                    : "the folder " + to;
  return "includes " + std::string(included) + " of " + what;
}

std::vector<std::string> CLayout::CheckTree(const std::filesystem::path& root) const {
  namespace fs = std::filesystem;
  // Both forms: a header of the tree in angle brackets is checked as well.
  static const std::regex kInclude(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
  std::vector<std::string> faults;
  std::vector<std::string> sources;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    // Hidden folders, and the build trees at the top.
    if (it->is_directory() && (name.empty() || name[0] == '.' || (it.depth() == 0 && name.rfind("build", 0) == 0))) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".h" || ext == ".cpp")) {
      sources.push_back(fs::relative(it->path(), root).generic_string());
    }
  }
  std::sort(sources.begin(), sources.end());
  for (const std::string& source : sources) {
    const std::string from = FolderOf(source);
    if (from.empty()) {
      faults.push_back(source + ": lies in no folder of the layout");
      continue;
    }
    if (m_folders.find(from)->second.kind == Kind::Free) continue;
    std::ifstream in(root / source);
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
      if (!std::regex_search(line, match, kInclude)) continue;
      const bool quoted = match[1].matched;
      const std::string written = quoted ? match[1].str() : match[2].str();
      // Headers of libraries outside the tree and those the build generates
      // (pictures, resources) are not checked.
      const std::string included = IncludedFile(root, source, written, quoted);
      if (included.empty()) continue;
      std::string why = Check(source, included);
      if (why.empty()) continue;
      if (written != included) why += " (written \"" + written + "\")";
      faults.push_back(source + ": " + why);
    }
  }
  return faults;
}
