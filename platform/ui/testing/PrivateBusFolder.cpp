/*
 * Swaps one process-wide environment variable for the lifetime of an object, so nested objects
 * must end in reverse order of creation.
 */
#include "platform/ui/testing/PrivateBusFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <system_error>

namespace platform::testing {

CPrivateBusFolder::CPrivateBusFolder() {
  char pattern[] = "/tmp/kelmorad-bus-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return;
  m_path = pattern;
  if (const char* old = std::getenv("KELMORAD_RUNTIME_DIR"); old != nullptr) {
    // A variable set to an empty string counts as set and comes back empty.
    m_hadOld = true;
    m_old = old;
  }
  ::setenv("KELMORAD_RUNTIME_DIR", m_path.c_str(), 1);
}

CPrivateBusFolder::~CPrivateBusFolder() {
  if (m_path.empty()) return;
  if (m_hadOld) {
    ::setenv("KELMORAD_RUNTIME_DIR", m_old.c_str(), 1);
  } else {
    ::unsetenv("KELMORAD_RUNTIME_DIR");
  }
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

}  // namespace platform::testing
