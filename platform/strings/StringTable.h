#pragma once
// String tables: the texts a program carries, by numeric id, compiled into
// the program. A program registers its table once at start-up (before other
// threads run); tables registered later add to it, an id given twice takes
// the later text. German texts stand at their id, English ones at id + 10000
// and French ones at id + 20000 (the language rules live in the foundation's
// language support).
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// One entry of a program's table; `text` is Windows-1252 and must stay alive
// only for the call (it is copied).
struct StringTableEntry {
  std::uint32_t id;
  const char* text;
};

// Adds `entries` to the process's string table. Thread-safe.
void RegisterStringTable(std::span<const StringTableEntry> entries);
// Empties the process's string table (tests use this between cases).
void ClearStringTable();
// The text of `id`, or the empty text when the table has none (as a string
// resource that does not exist). Thread-safe.
std::string LoadString(std::uint32_t id);

// The user's locale name: the first set one of LC_ALL, LC_MESSAGES and LANG,
// empty when none is set.
std::string UserLocaleName();
// True when the user's default language is German (the locale name starts
// with "de").
bool UserLanguageIsGerman();

}  // namespace platform
