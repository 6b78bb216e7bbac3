/*
 * Composes import files as byte strings, so that a test can join, cut or damage them before
 * parsing. A current-form file is StoreHeader followed by StoreEntryBytes results, an earlier-form
 * file is StoreRecord results alone, and StarRecord results can be joined directly. WriteFile puts
 * such a string on disk for the readers that take a path.
 */
#include "engine/import/tests/import_fixtures_support.h"

#include <cstdio>
#include <fstream>

#include "engine/UserDicFormat.h"

namespace import_fixtures {

std::string StoreHeader(std::uint32_t version) {
  std::string header;
  for (const std::uint32_t value : {userdic_format::kMagic, version}) {
    // Shifting fixes the low byte first on any machine: version 100 becomes 64 00 00 00.
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  return header;
}

std::string StoreEntryBytes(const StoreEntry& entry) {
  std::string bytes = entry.id + "\n";
  bytes.push_back(static_cast<char>(entry.status & 0xFF));
  bytes.push_back(static_cast<char>(entry.status >> 8));
  return bytes + entry.word + "\n" + entry.cat + "\n" + entry.word2 + "\n" + entry.cat2 + "\n";
}

std::string StoreRecord(const StoreEntry& entry) {
  std::string record(userdic_format::kRecordSize, '\0');
  // Count and replacement have the same length, so the record keeps its size and later offsets
  // hold.
  record.replace(0, std::min<std::size_t>(entry.id.size(), 20), entry.id.substr(0, 20));
  record[20] = static_cast<char>(entry.status & 0xFF);
  record[21] = static_cast<char>(entry.status >> 8);
  const std::string* texts[4] = {&entry.word, &entry.cat, &entry.word2, &entry.cat2};
  for (int i = 0; i < 4; ++i) {
    record.replace(userdic_format::kRecordTextOffsets[i], std::min<std::size_t>(texts[i]->size(), 300),
                   texts[i]->substr(0, 300));
  }
  return record;
}

std::string ServerId(int n) {
  char id[32];
  // Twelve fixed digits and four counted ones give the 16 characters the length rule asks for.
  std::snprintf(id, sizeof id, "120731154500%04d", n % 10000);
  return id;
}

std::string StarRecord(std::uint16_t id, std::string_view tag, std::string_view word, std::string_view category,
                       int length, bool withCategory) {
  std::string record(22, '\x20');
  record[0] = '\xFA';
  record[1] = '\xFA';
  record[18] = static_cast<char>(id & 0xFF);
  record[19] = static_cast<char>(id >> 8);
  record += tag;
  record.push_back('\0');
  // A three-letter tag and its zero byte already end at 26; a shorter tag is padded so the word
  // still starts there.
  record.resize(26, '\0');
  record += word;
  record.push_back('\x01');
  if (withCategory) {
    record.push_back('\x08');
    record += category;
    record.push_back('\x01');
  } else {
    record.push_back('\x00');
  }
  // One byte cannot hold more than 255, so a longer record gets 0 and the reader moves on byte by
  // byte.
  record[2] = static_cast<char>(length == kFitLength ? (record.size() > 255 ? 0 : record.size()) : length);
  return record;
}

bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace import_fixtures
