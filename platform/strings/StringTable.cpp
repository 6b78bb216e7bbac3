/*
 * Holds the process's texts in one map by id and reads the user's language from the environment.
 * Registering and clearing lock the map exclusively, while lookups share the lock.
 */
#include "platform/strings/StringTable.h"

#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace platform {

namespace {

struct TextTable {
  std::shared_mutex mutex;
  std::unordered_map<std::uint32_t, std::string> texts;
};

TextTable& TheTable() {
  static TextTable table;
  return table;
}

}  // namespace

void RegisterStringTable(std::span<const StringTableEntry> entries) {
  TextTable& table = TheTable();
  std::unique_lock lock(table.mutex);
  // A null text is stored as an empty one, which LoadString's callers can't tell from a missing
  // id.
  for (const StringTableEntry& e : entries) table.texts[e.id] = e.text != nullptr ? e.text : "";
}

void ClearStringTable() {
  TextTable& table = TheTable();
  std::unique_lock lock(table.mutex);
  table.texts.clear();
}

std::string LoadString(std::uint32_t id) {
  TextTable& table = TheTable();
  std::shared_lock lock(table.mutex);
  const auto it = table.texts.find(id);
  // The text is copied while the lock is held, so a later change can't touch the result.
  return it != table.texts.end() ? it->second : std::string();
}

std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, and the first filled one decides: LC_ALL=C with
    // LANG=de_DE.UTF-8 gives "C", so not German.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool UserLanguageIsGerman() {
  const std::string locale = UserLocaleName();
  return locale.size() >= 2 && locale[0] == 'd' && locale[1] == 'e';
}

}  // namespace platform
