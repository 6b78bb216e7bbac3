#include "setup/common/SetupFileUtils.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>

#include "foundation/FileRecord.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"
#include "setup/common/ChildProcess.h"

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
      return !e.empty() && upper.find(e) != std::string::npos;
    });
    if (excluded) {
      if ((entry.m_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && notDeleted != nullptr) notDeleted->push_back(path);
      continue;
    }
    // A link to a folder is listed as a folder; it is removed as the link it is.
    struct stat st {};
    const bool realFolder = (entry.m_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            ::lstat(platform::MapWindowsPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (realFolder) {
      if (path != startTrimmed && path != start) folders.InsertSorted(path, path);
    } else if (ForceDeleteFile(path) == 0 && notDeleted != nullptr) {
      notDeleted->push_back(path);
    }
  }
  // Deepest first: a sub-folder sorts after its parent.
  for (std::size_t i = folders.GetSize(); i-- > 0;) {
    CFileRecordList files;
    files.ScanFolder(folders.GetAt(i), "*.*", true, CFileRecordList::ORDER_NONE, false, nullptr, nullptr);
    if (files.GetSize() == 0) DeleteFolder(folders.GetAt(i), nullptr);
  }
  return true;
}

bool DeleteFolder(std::string_view folder, const std::vector<std::string>* exclusions,
                  std::vector<std::string>* notDeleted) {
  if (!DeleteFolderContents(folder, exclusions, notDeleted)) return false;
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
    text.erase(0, at + token.size());
  }
}

int RunProgramCaptured(const std::vector<std::string>& argv, const fs::path& workingFolder, std::string& output,
                       int timeoutSeconds, const std::function<void()>& perCycle) {
  using std::chrono::milliseconds;
  using Clock = std::chrono::steady_clock;
  if (!workingFolder.empty()) {
    // The install folder the tools run in may not be made yet.
    std::error_code ec;
    fs::create_directories(workingFolder, ec);
  }
  setup::CChildProcess child;
  if (!child.Start(argv, setup::CChildProcess::Output::Capture, workingFolder)) {
    return child.PipeFailed() ? kCapturedNoPipe : kCapturedNotStarted;
  }
  const bool limited = timeoutSeconds > 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limited ? timeoutSeconds : 0);
  Clock::time_point nextCycle = Clock::now();
  bool outputOpen = true;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= nextCycle) {
      if (perCycle) perCycle();
      nextCycle = now + milliseconds(500);
    }
    if (outputOpen) outputOpen = child.DrainOutput(output);
    if (child.WaitFor(milliseconds(0))) break;
    if (limited && Clock::now() >= deadline) break;
    // Wake for output (so a talkative tool never blocks on a full pipe), for
    // the end of the output, or for the next cycle.
    auto wait = std::chrono::duration_cast<milliseconds>(nextCycle - Clock::now());
    if (limited) wait = std::min(wait, std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    wait = std::max(wait, milliseconds(1));
    if (outputOpen) {
      pollfd fd{child.OutputFd(), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(std::min(wait, milliseconds(50)).count()));
    } else {
      child.WaitFor(std::min(wait, milliseconds(50)));
    }
  }
  const bool ended = child.WaitFor(milliseconds(0));
  if (!ended) child.Kill();
  child.DrainOutput(output);
  if (!ended) return setup::kStillActive;
  return child.ExitCode() ? *child.ExitCode() : kCapturedNoExitCode;
}
