#pragma once
// Reading one section of an INI text file, the way the programs read their
// rule and replacement files: the section's lines in file order, comment
// lines (";") and empty lines left out. Texts stay Windows-1252 bytes.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The buffer size the programs give the section reader unless told otherwise.
inline constexpr std::size_t kIniSectionBufferSize = 32767;

// Returns the lines of the first section named `section` in `text`.
// - Section names compare without regard to case; text after the closing "]"
//   of a section head is ignored.
// - Lines end with LF or CR LF; each returned line is trimmed of blanks, tabs
//   and CR at both ends, and around its first "=" (so "a = b" gives "a=b").
// - Lines without "=" are kept: readers that stop at such a line need them.
// - At most `maxBytes` bytes are returned in the section-buffer form (each
//   line plus a terminating NUL, plus one final NUL); lines that do not fit
//   whole are left out, never cut.
// An absent section gives no lines.
std::vector<std::string> ParseIniSection(std::string_view text, std::string_view section,
                                         std::size_t maxBytes = kIniSectionBufferSize);

// As ParseIniSection on the bytes of `file`. Returns nullopt when the file
// cannot be read.
std::optional<std::vector<std::string>> ReadIniSection(const std::filesystem::path& file,
                                                       std::string_view section,
                                                       std::size_t maxBytes = kIniSectionBufferSize);

// The section-buffer form of `lines`: every line followed by a NUL, and one
// more NUL at the end (no lines give a single NUL).
std::string JoinIniSectionLines(const std::vector<std::string>& lines);

}  // namespace platform
