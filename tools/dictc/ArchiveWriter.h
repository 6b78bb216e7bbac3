#pragma once
// One archive of a file set: a ZIP file with a single deflated entry,
// enciphered with the traditional PKWARE password, so `unzip -P` reads it.
#include <filesystem>
#include <string>

namespace dictc {

// Writes `bytes` as the only entry `entryName` of the archive `file`
// (atomically). Returns "" on success, otherwise the reason.
std::string WriteArchive(const std::filesystem::path& file, const std::string& entryName,
                         const std::string& bytes, const std::string& password);

}  // namespace dictc
