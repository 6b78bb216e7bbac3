/*
 * Clears whatever an earlier run with the same name and process id left, then makes the folder;
 * removal at the end ignores errors instead of throwing.
 */
#include "platform/testing/TempFolder.h"

#include <unistd.h>

#include <system_error>

namespace platform::testing {

TempFolder::TempFolder(const std::string& name) {
  m_path = std::filesystem::path(KELMORAD_BINARY_DIR) / "test-tmp" / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(m_path);
  std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

}  // namespace platform::testing
