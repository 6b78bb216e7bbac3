/*
 * Writes and reads desktop entry text with two layers of quoting. On the way out FormatExecLine
 * quotes the arguments and EscapeDesktopString then escapes the whole value; reading goes the
 * other way, with GetDesktopEntryValue undoing the string escapes before ParseExecLine splits the
 * arguments. Lookup and replacement work line by line and act only inside the main group. The
 * helpers return views into the caller's text, so that text must outlive them.
 */
#include "foundation/install/DesktopEntry.h"

#include <algorithm>

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";

// Characters that make an Exec argument need quotes.
bool IsReserved(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<': case '~':
    case '|': case '&': case ';': case '$': case '*': case '?': case '#': case '(': case ')':
    case '`': case '=': case '%':
      return true;
    default:
      // The cast keeps UTF-8 bytes from 0x80 up out of this test; as a signed char they would be
      // negative and count as control characters.
      return static_cast<unsigned char>(c) < 0x20;
  }
}

// "\r" is cut at the end only, so that lines ending in "\r\n" compare like the others.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The lines of `text` without their "\n".
std::vector<std::string_view> Lines(std::string_view text) {
  // A closing "\n" adds no empty last line: "a\nb\n" gives "a" and "b". Empty text gives no lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// True when `line` sets `key` ("Key=value", blanks around "=" allowed).
bool SetsKey(std::string_view line, std::string_view key, std::string_view* rawValue) {
  // The first "=" splits the line, so a value may hold more of them: "Exec=a=b" has the value
  // "a=b". A line such as "#Name=x" has the key "#Name" and never matches "Name".
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != key) return false;
  if (rawValue) *rawValue = Trim(line.substr(eq + 1));
  return true;
}

bool IsGroupHeader(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.front() == '[';
}

}  // namespace

std::string EscapeDesktopString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      // One "\s" is enough for several leading blanks: it stops the trimming on reading, and the
      // blanks behind it survive.
      case ' ': out += (i == 0 ? "\\s" : " "); break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
        break;
    }
  }
  return out;
}

std::string UnescapeDesktopString(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A single backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    // Taking both characters at once keeps an escaped backslash from starting a new escape: two
    // backslashes and an "n" give a backslash and "n", not a newline.
    const char next = value[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += next; break;
    }
  }
  return out;
}

std::string FormatExecLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    // Without quotes an empty argument would vanish between the blanks when the line is parsed.
    bool quote = arg.empty();
    for (char c : arg) quote = quote || IsReserved(c);
    if (quote) line += '"';
    for (char c : arg) {
      if (c == '%') {
        line += "%%";
        continue;
      }
      // These four characters are reserved themselves, so an argument that holds one is always
      // quoted. For example, a b$ becomes "a b\$".
      if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) line += '\\';
      line += c;
    }
    if (quote) line += '"';
  }
  return line;
}

bool ParseExecLine(std::string_view line, std::vector<std::string>& argv) {
  argv.clear();
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    std::string arg;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The character after a backslash is taken as it is, so an escaped quote doesn't end the
        // argument.
        if (c == '\\' && i < line.size()) {
          arg += line[i++];
        } else {
          arg += c;
        }
      }
      if (!closed) {
        // Drops the arguments read so far, so a caller never sees part of a command.
        argv.clear();
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ') arg += line[i++];
    }
    // Quotes are undone first; then "%%" is a literal "%".
    std::string literal;
    // Skipping the second "%" of a pair keeps it from pairing again: "%%f" gives "%f", and a
    // single "%" stays.
    for (std::size_t k = 0; k < arg.size(); ++k) {
      literal += arg[k];
      if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%') ++k;
    }
    argv.push_back(std::move(literal));
  }
  return !argv.empty();
}

std::string FormatDesktopEntry(const CDesktopEntry& entry) {
  std::string text(kGroup);
  text += "\nType=Application\nVersion=1.0\n";
  text += "Name=" + EscapeDesktopString(entry.m_name) + "\n";
  if (!entry.m_comment.empty()) text += "Comment=" + EscapeDesktopString(entry.m_comment) + "\n";
  if (!entry.m_tryExec.empty()) text += "TryExec=" + EscapeDesktopString(entry.m_tryExec) + "\n";
  // The order matters, because a reader removes the string escapes first. The argument a\b is
  // quoted as "a\\b", and the second step doubles each backslash again to four.
  text += "Exec=" + EscapeDesktopString(FormatExecLine(entry.m_exec)) + "\n";
  text += "Terminal=false\n";
  std::string categories;
  for (const std::string& category : entry.m_categories) {
    // Categories are joined with ";" and not escaped, so a name with any other character is left
    // out. The test for empty is needed because all_of is true for an empty name.
    const bool plain = !category.empty() && std::all_of(category.begin(), category.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (plain) categories += category + ";";
  }
  if (!categories.empty()) text += "Categories=" + categories + "\n";
  return text;
}

bool GetDesktopEntryValue(std::string_view text, std::string_view key, std::string& value) {
  bool inGroup = false;
  for (std::string_view line : Lines(text)) {
    if (IsGroupHeader(line)) {
      // Another group's header switches this off, so a key of the same name in an action group is
      // not found.
      inGroup = Trim(line) == kGroup;
      continue;
    }
    std::string_view raw;
    if (inGroup && SetsKey(line, key, &raw)) {
      // The first match wins. When nothing matches, `value` keeps what it held.
      value = UnescapeDesktopString(raw);
      return true;
    }
  }
  return false;
}

bool ReplaceDesktopEntryValue(std::string_view text, std::string_view key, std::string_view value,
                              std::string& out) {
  // `out` is cleared before the text is read, so the views passed in must not point into it.
  out.clear();
  const std::string newLine = std::string(key) + "=" + EscapeDesktopString(value);
  std::vector<std::string_view> lines = Lines(text);
  bool inGroup = false;
  bool sawGroup = false;
  bool done = false;
  std::string result;
  // Adds the key if the group ends without it. It runs at each header and once after the last
  // line, and does nothing outside the group or once the key is written.
  auto finishGroup = [&] {
    if (inGroup && !done) {
      // Keep blank lines that close the group after the added key.
      std::size_t blanks = 0;
      while (result.size() >= 2 + blanks && result[result.size() - 1 - blanks] == '\n' &&
             result[result.size() - 2 - blanks] == '\n')
        ++blanks;
      // With "Exec=a\n\n" there is one blank line, so the new line goes in before the last "\n"
      // and the blank line still separates the groups.
      result.insert(result.size() - blanks, newLine + "\n");
      done = true;
    }
  };
  for (std::string_view line : lines) {
    if (IsGroupHeader(line)) {
      finishGroup();
      inGroup = Trim(line) == kGroup;
      sawGroup = sawGroup || inGroup;
    } else if (inGroup && !done && SetsKey(line, key, nullptr)) {
      // Only the first line with this key is replaced, the same one that GetDesktopEntryValue
      // reads.
      result += newLine + "\n";
      done = true;
      continue;
    }
    result += line;
    // The last line gets a "\n" even if it had none, so a key added after it starts on its own
    // line.
    result += '\n';
  }
  finishGroup();
  if (!sawGroup) return false;
  out = std::move(result);
  return true;
}
