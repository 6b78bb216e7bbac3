#pragma once
// A test's own folder below the build tree (build/<preset>/test-tmp), for
// its files, registry hives and platform roots: made fresh when created,
// removed with everything in it when destroyed.
#include <filesystem>
#include <string>

namespace platform::testing {

class TempFolder {
 public:
  // test-tmp/<name>-<pid>: one per name in each test program, so programs
  // that run at once never share one.
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace platform::testing
