#pragma once
// Builders of the import files the tests read, written from the formats'
// layouts: 2003-2012 store files in both forms, CSV lines and 97/2000
// star-format records.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace import_fixtures {

// One entry of a store file.
struct StoreEntry {
  std::string id;
  std::string word, cat, word2, cat2;
  std::uint16_t status = 1;
};

// The 8-byte header of the current form with `version`.
std::string StoreHeader(std::uint32_t version = 100);
// One current-form entry: id line, 2 status bytes, four lines.
std::string StoreEntryBytes(const StoreEntry& entry);
// One 1222-byte record of the earlier form.
std::string StoreRecord(const StoreEntry& entry);
// A server-made id for entry `n` ("%y%m%d%H%M%S" + "%04d").
std::string ServerId(int n);

// A star-format record: FA FA, `length` (the record's size when 0 is not
// wanted: pass kFitLength), filler, the id at 18, `tag` + NUL at 22, the word
// at 26 ended by 01, and with a category 08 + category + 01.
inline constexpr int kFitLength = -1;
std::string StarRecord(std::uint16_t id, std::string_view tag, std::string_view word, std::string_view category = {},
                       int length = kFitLength, bool withCategory = true);

// Writes `bytes` to `path` (folders created); false on failure.
bool WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace import_fixtures
