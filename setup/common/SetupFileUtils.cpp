/*
 * Empties and removes folder trees, and runs a tool while collecting its output. A deletion lists
 * the tree once, deletes files during that pass and only collects the real folders, which a second
 * pass removes from the deepest up. For that second pass DeleteFolderContents and DeleteFolder
 * call each other, and the recursion ends in RemoveFolder, whose rmdir refuses a folder that is
 * not empty.
 */
#include "setup/common/SetupFileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>

#include "foundation/FileRecord.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"
#include "setup/common/RunPrograms.h"

namespace fs = std::filesystem;

bool DeleteFolderContents(std::string_view folder, const std::vector<std::string>* exclusions,
                          std::vector<std::string>* notDeleted) {
  // Paths keep the separators they are given (the scan adds its own), so
  // the start folder is compared without its trailing ones.
  const std::string start(folder);
  std::string startTrimmed = start;
  while (startTrimmed.size() > 1 && (startTrimmed.back() == '\\' || startTrimmed.back() == '/')) {
    startTrimmed.pop_back();
  }

  CFileRecordList entries;
  entries.ScanFolder(start, "*.*", true, CFileRecordList::ORDER_NONE, true, nullptr, nullptr);
  std::vector<std::string> upperExclusions;
  if (exclusions != nullptr) {
    for (const std::string& exclusion : *exclusions) upperExclusions.push_back(platform::MakeUpper1252(exclusion));
  }

  CSortedStringArray folders;
  for (int i = 0; i < entries.GetSize(); ++i) {
    const CFileRecord& entry = entries.GetAt(i);
    const std::string& path = entry.m_path;
    const std::string upper = platform::MakeUpper1252(path);
    const bool excluded = std::any_of(upperExclusions.begin(), upperExclusions.end(), [&](const std::string& e) {
      // An empty exclusion would be found in every path and keep everything. The text may match
      // anywhere in the path: "log" also keeps "catalog.dat".
      return !e.empty() && upper.find(e) != std::string::npos;
    });
    // An excluded folder never enters the removal list, so it stays even when empty.
    if (excluded) {
      if ((entry.m_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && notDeleted != nullptr) notDeleted->push_back(path);
      continue;
    }
    // A link to a folder is listed as a folder; it is removed as the link it is.
    struct stat st {};
    const bool realFolder = (entry.m_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            ::lstat(platform::MapWindowsPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (realFolder) {
      // The start folder is left to DeleteFolder, in either spelling: given "C:\App\", both
      // "C:\App\" and "C:\App" are passed over.
      if (path != startTrimmed && path != start) folders.InsertSorted(path, path);
    } else if (ForceDeleteFile(path) == 0 && notDeleted != nullptr) {
      notDeleted->push_back(path);
    }
  }
  // Deepest first: a sub-folder sorts after its parent.
  for (std::size_t i = folders.GetSize(); i-- > 0;) {
    CFileRecordList files;
    files.ScanFolder(folders.GetAt(i), "*.*", true, CFileRecordList::ORDER_NONE, false, nullptr, nullptr);
    // Kept files show up in this scan and so save their folder; without any, there is nothing left
    // for exclusions to protect, hence the null.
    if (files.GetSize() == 0) DeleteFolder(folders.GetAt(i), nullptr);
  }
  return true;
}

bool DeleteFolder(std::string_view folder, const std::vector<std::string>* exclusions,
                  std::vector<std::string>* notDeleted) {
  if (!DeleteFolderContents(folder, exclusions, notDeleted)) return false;
  // Decides the result: a single file kept in the tree makes it false.
  return RemoveFolder(folder);
}

bool RemoveFolder(std::string_view folder) {
  const fs::path path = platform::MapWindowsPath(folder);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::rmdir(path.c_str()) == 0;
}

std::size_t CSortedStringArray::InsertSorted(std::string value, std::string key) {
  const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
  // Taken before the insert, which invalidates `at`; using one index for both lists keeps each
  // value beside its key. Key "b" put into "a", "b", "c" gives 1.
  const std::size_t index = static_cast<std::size_t>(at - m_keys.begin());
  m_keys.insert(at, std::move(key));
  m_values.insert(m_values.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
  return index;
}

void RemoveThroughToken(std::string& text, std::string_view token) {
  const std::size_t at = text.find(token);
  if (at == std::string::npos) {
    text.clear();
  } else {
    // With "=" as the token, "a=b=c" becomes "b=c".
    text.erase(0, at + token.size());
  }
}

int RunProgramCaptured(const std::vector<std::string>& argv, const fs::path& workingFolder, std::string& output,
                       int timeoutSeconds, const std::function<void()>& perCycle) {
  if (!workingFolder.empty()) {
    // The install folder the tools run in may not be made yet.
    std::error_code ec;
    fs::create_directories(workingFolder, ec);
  }
  platform::ChildRunOptions options;
  options.start.output = platform::CChildProcess::Output::Capture;
  options.start.workingFolder = workingFolder;
  if (timeoutSeconds > 0) options.limit = std::chrono::seconds(timeoutSeconds);
  options.perCycle = perCycle;
  // The first cycle starts with the program.
  if (perCycle) perCycle();
  // perCycle has already run once by now, even when the start fails.
  platform::ChildRun run = platform::RunChild(argv, options);
  if (!run.started) return run.pipeFailed ? kCapturedNoPipe : kCapturedNotStarted;
  // Appended before the time limit is looked at, so a killed program's output is still handed
  // over.
  output += run.output;
  if (!run.ended) return setup::kStillActive;
  return run.exitCode >= 0 ? run.exitCode : kCapturedNoExitCode;
}
