#pragma once
// A runtime folder of the test's own for the message bus (and the instance
// locks): a fresh, short folder under /tmp, so a socket's name stays within
// the system's limit and no other test's windows are met. While the object
// lives KELMORAD_RUNTIME_DIR names it; programs the test starts meanwhile
// inherit it.
#include <filesystem>
#include <string>

namespace platform::testing {

class CPrivateBusFolder {
 public:
  // Makes the folder and points KELMORAD_RUNTIME_DIR at it; Path() is empty
  // when the folder could not be made (the variable is then left alone).
  CPrivateBusFolder();
  // Restores the variable as it was and removes the folder.
  ~CPrivateBusFolder();
  CPrivateBusFolder(const CPrivateBusFolder&) = delete;
  CPrivateBusFolder& operator=(const CPrivateBusFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  std::string m_old;
  bool m_hadOld = false;
};

}  // namespace platform::testing
