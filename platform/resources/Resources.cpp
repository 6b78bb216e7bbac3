/*
 * Keeps a process-wide list of byte ranges found by type name and numeric id. Registration appends
 * to it, lookup scans it, and both hold the same mutex.
 */
#include "platform/resources/Resources.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

struct Resource {
  std::string type;
  int id;
  // A view, not a copy: the registered bytes must stay in place for as long as lookups may return
  // them.
  std::string_view bytes;
};

struct ResourceTable {
  std::mutex mutex;
  std::vector<Resource> resources;
};

// Built on first use, so registrations from other translation units'
// static initialisation always find it ready.
ResourceTable& Resources() {
  static ResourceTable table;
  return table;
}

bool SameType(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Folding by hand keeps the comparison independent of the locale: "binaries" matches
    // "Binaries", while bytes outside a to z must be equal.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool RegisterResource(const char* type, int id, const unsigned char* begin, const unsigned char* end) {
  ResourceTable& table = Resources();
  std::lock_guard lock(table.mutex);
  for (const Resource& r : table.resources) {
    if (r.id == id && SameType(r.type, type)) return true;
  }
  // The end pointer is exclusive. An empty range is stored as well, and is found as an empty view
  // rather than as nothing.
  table.resources.push_back(
      {type, id, std::string_view(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin))});
  return true;
}

std::optional<std::string_view> FindResource(std::string_view type, int id) {
  ResourceTable& table = Resources();
  std::lock_guard lock(table.mutex);
  for (const Resource& r : table.resources) {
    if (r.id == id && SameType(r.type, type)) return r.bytes;
  }
  return std::nullopt;
}

}  // namespace platform
