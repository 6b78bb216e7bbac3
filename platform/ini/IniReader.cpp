/*
 * Picks one section out of Windows-1252 INI text and returns its lines in file order. Reading a
 * file just loads its bytes and hands them to the same parser that takes text in memory. The
 * parser counts its size limit in the joined form, with a NUL after each line and one at the end,
 * so that count and the joining function must change together.
 */
#include "platform/ini/IniReader.h"

#include "platform/fs/AtomicFile.h"
#include "platform/text/Cp1252.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameKeyName(std::string_view a, std::string_view b) {
  // Windows-1252 has one byte per character, so names of different length cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToUpper1252(static_cast<unsigned char>(a[i])) != ToUpper1252(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "key = value" -> "key=value"; other lines unchanged.
std::string NormaliseLine(std::string_view line) {
  // The first "=" alone splits the line: "a = b = c" becomes "a=b = c".
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::string(line);
  std::string out(Trim(line.substr(0, eq)));
  out += '=';
  out += Trim(line.substr(eq + 1));
  return out;
}

}  // namespace

std::vector<std::string> ParseIniSection(std::string_view text, std::string_view section,
                                         std::size_t maxBytes) {
  std::vector<std::string> lines;
  const std::string_view wanted = Trim(section);
  bool inSection = false;
  bool done = false;
  std::size_t used = 1;  // the final NUL of the buffer
  std::size_t pos = 0;
  while (pos < text.size() && !done) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (inSection) {
        done = true;  // the first section of that name is the one read
        break;
      }
      std::string_view name = line.substr(1);
      // Without a "]" the find gives npos and the rest of the line is the name.
      name = name.substr(0, name.find(']'));
      inSection = SameKeyName(Trim(name), wanted);
      continue;
    }
    if (!inSection) continue;
    std::string normal = NormaliseLine(line);
    // With maxBytes 10, "a=b" and "c=d" bring `used` from 1 to 5 and 9; the next line ends the
    // reading, even if a later one would fit.
    if (used + normal.size() + 1 > maxBytes) {
      done = true;
      break;
    }
    used += normal.size() + 1;
    lines.push_back(std::move(normal));
  }
  return lines;
}

std::optional<std::vector<std::string>> ReadIniSection(const std::filesystem::path& file,
                                                       std::string_view section,
                                                       std::size_t maxBytes) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return std::nullopt;
  return ParseIniSection(bytes, section, maxBytes);
}

std::string JoinIniSectionLines(const std::vector<std::string>& lines) {
  std::string buffer;
  for (const std::string& line : lines) {
    buffer += line;
    buffer += '\0';
  }
  buffer += '\0';
  return buffer;
}

}  // namespace platform
