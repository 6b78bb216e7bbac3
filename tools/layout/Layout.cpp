#include "tools/layout/Layout.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

bool IsTestSource(std::string_view path) {
  return path.rfind("tests/", 0) == 0 || path.find("/tests/") != std::string_view::npos;
}

}  // namespace

bool CLayout::Parse(std::string_view text, std::string& error) {
  m_folders.clear();
  m_allowed.clear();
  m_allowedInTests.clear();
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  std::vector<std::pair<int, std::vector<std::string>>> allowLines;
  while (std::getline(lines, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    if (word.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (word[0] == "kit" || word[0] == "program" || word[0] == "free") {
      if (word.size() != 2) {
        error = where + word[0] + " takes one folder";
        return false;
      }
      const Kind kind = word[0] == "kit" ? Kind::Kit : word[0] == "program" ? Kind::Program : Kind::Free;
      if (!m_folders.emplace(word[1], std::make_pair(kind, number)).second) {
        error = where + word[1] + " is listed twice";
        return false;
      }
    } else if (word[0] == "allow" || word[0] == "allow-tests") {
      if (word.size() != 3) {
        error = where + word[0] + " takes two folders";
        return false;
      }
      allowLines.emplace_back(number, word);
    } else {
      error = where + "unknown word " + word[0];
      return false;
    }
  }
  for (const auto& [at, word] : allowLines) {
    for (int i = 1; i <= 2; ++i) {
      if (m_folders.find(word[i]) == m_folders.end()) {
        error = "line " + std::to_string(at) + ": " + word[i] + " is not listed";
        return false;
      }
    }
    (word[0] == "allow" ? m_allowed : m_allowedInTests).emplace(word[1], word[2]);
  }
  return true;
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
  const auto [fromKind, fromPlace] = m_folders.find(from)->second;
  const auto [toKind, toPlace] = m_folders.find(to)->second;
  if (fromKind == Kind::Free) return {};
  const std::pair<std::string, std::string> edge(from, to);
  if (m_allowed.count(edge) > 0) return {};
  if (IsTestSource(source)) {
    if (IsTestSource(included) || to == "tools" || m_allowedInTests.count(edge) > 0) return {};
  }
  if (toKind == Kind::Kit && (fromKind == Kind::Program || toPlace < fromPlace)) return {};
  const std::string what = toKind == Kind::Kit       ? "the kit " + to + ", which is not below the kit " + from
                           : toKind == Kind::Program ? "the program folder " + to
                                                     : "the folder " + to;
  return "includes " + std::string(included) + " of " + what;
}

std::vector<std::string> CLayout::CheckTree(const std::filesystem::path& root) const {
  namespace fs = std::filesystem;
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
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
    if (m_folders.find(from)->second.first == Kind::Free) continue;
    std::ifstream in(root / source);
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
      if (!std::regex_search(line, match, kInclude)) continue;
      const std::string included = match[1];
      // A header of the same folder, of a library outside the tree, or one
      // the build generates (pictures, resources).
      if (included.find('/') == std::string::npos || !fs::is_regular_file(root / included)) continue;
      const std::string why = Check(source, included);
      if (!why.empty()) faults.push_back(source + ": " + why);
    }
  }
  return faults;
}
