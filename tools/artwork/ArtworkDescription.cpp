/*
 * Turns the text of an artwork description into checked items, line by line. ParseDescription cuts
 * the text into lines, SplitWords cuts a line into words, and ReadItem builds an item from them,
 * with ApplyKey laying the line's keys over a copy of the defaults gathered so far. TakeNames then
 * compares the item with the names and pictures of earlier lines before it is kept. A fault is
 * recorded under its line number and reading goes on, so one run can report faults on many lines.
 * Order matters, because a defaults line affects only the lines below it.
 */
#include "tools/artwork/ArtworkDescription.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace artwork {
namespace {

// Upper limit for width and height alike; ReadItem also quotes it in its error text.
constexpr int kMaxSide = 2000;

// Key values that have been given so far, by defaults lines or by the item itself. An empty
// optional means "never given", which leaves the initial value in Item untouched.
struct Defaults {
  std::optional<std::uint32_t> colour;
  std::optional<std::uint32_t> textColour;
  std::optional<std::string> subtitle;
  // '\0' is a given value meaning no emblem, so it differs from an empty optional.
  std::optional<char> emblem;
  std::optional<bool> edge;
};

// Splits a line into words; a word may be a quoted text ("..." with \" and
// \\), also as the value of a key (subtitle="...").
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    // '\r' counts as a blank, so files with CRLF line ends read the same as those with LF.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string word;
    bool quotedWhole = line[i] == '"';
    // Quotes may open in the middle of a word and are dropped: subtitle="A B" becomes the single
    // word subtitle=A B, with its blank kept.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      ++i;  // opening quote
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          word += line[i++];
        }
      }
      if (!closed) {
        error = "unclosed quote";
        return false;
      }
    }
    // A quoted caption keeps a marker so that an empty one still counts.
    words.push_back(quotedWhole ? "\x01" + word : word);
  }
  return true;
}

// Takes exactly '#' and six hex digits, e.g. "#2F4A6D" gives 0x2F4A6D.
std::optional<std::uint32_t> ParseColour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
  // The end check matters because from_chars stops quietly at the first character that is no
  // digit: "#12345G" would otherwise pass as 0x12345.
  if (ec != std::errc() || end != text.data() + 7) return std::nullopt;
  return value;
}

// Reads "120x40" as 120 and 40. Each number must fill its whole side of the first 'x', so
// "120x40px" and "x40" fail, as does a number too large for int. On false, width and height may
// already have been changed.
bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto [e1, c1] = std::from_chars(text.data(), text.data() + x, width);
  const auto [e2, c2] = std::from_chars(text.data() + x + 1, text.data() + text.size(), height);
  return c1 == std::errc() && e1 == text.data() + x && c2 == std::errc() && e2 == text.data() + text.size() &&
         width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// The cast to unsigned char is needed because the <cctype> functions are undefined for negative
// values, which bytes above 0x7F can be where char is signed.
bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

// Applies "key=value"; false with `error` set for an unknown key or bad value.
bool ApplyKey(std::string_view word, Defaults& into, std::string& error) {
  // The first '=' splits the word, so a value may itself contain '='.
  const std::size_t eq = word.find('=');
  if (eq == std::string_view::npos) {
    error = "expected key=value, found '" + std::string(word) + "'";
    return false;
  }
  const std::string_view key = word.substr(0, eq);
  std::string_view value = word.substr(eq + 1);
  if (key == "colour" || key == "text") {
    const std::optional<std::uint32_t> colour = ParseColour(value);
    if (!colour) {
      error = "bad colour '" + std::string(value) + "' (write #RRGGBB)";
      return false;
    }
    (key == "colour" ? into.colour : into.textColour) = colour;
  } else if (key == "subtitle") {
    into.subtitle = std::string(value);
  } else if (key == "emblem") {
    if (value == "none") {
      into.emblem = '\0';
    } else if (value == "!" || value == "?" || value == "i") {
      into.emblem = value[0];
    } else {
      error = "bad emblem '" + std::string(value) + "' (!, ?, i or none)";
      return false;
    }
  } else if (key == "edge") {
    if (value != "line" && value != "none") {
      error = "bad edge '" + std::string(value) + "' (line or none)";
      return false;
    }
    // Either word sets the optional, so edge=line on an item can undo an earlier defaults
    // edge=none.
    into.edge = value == "line";
  } else {
    error = "unknown key '" + std::string(key) + "'";
    return false;
  }
  return true;
}

using Fail = std::function<void(const std::string&)>;

// The kind a description line begins with; none for another word.
std::optional<Kind> KindOf(const std::string& word) {
  if (word == "banner") return Kind::kBanner;
  if (word == "button") return Kind::kButton;
  if (word == "icon") return Kind::kIcon;
  if (word == "picture") return Kind::kPicture;
  return std::nullopt;
}

// The item that the words of line `lineNumber` describe, its keys applied
// over `defaults`; none, each fault told to `fail`, when it is not whole.
std::optional<Item> ReadItem(const std::vector<std::string>& words, const Defaults& defaults, int lineNumber,
                             const Fail& fail) {
  Item item;
  item.line = lineNumber;
  const std::optional<Kind> kind = KindOf(words[0]);
  if (!kind) {
    fail("unknown kind '" + words[0] + "' (banner, button, icon, picture, defaults)");
    return std::nullopt;
  }
  item.kind = *kind;
  // Checked before words[1] and words[2] are read; words[0] is there because the caller skips
  // lines without words.
  if (words.size() < 3) {
    fail("expected: " + words[0] + " NAME WIDTHxHEIGHT [\"caption\"] [key=value ...]");
    return std::nullopt;
  }
  item.name = words[1];
  if (!ValidName(item.name)) {
    fail("bad name '" + item.name + "' (capital letters, digits and _)");
    return std::nullopt;
  }
  if (!ParseSize(words[2], item.width, item.height)) {
    fail("bad size '" + words[2] + "' (WIDTHxHEIGHT, 1 to " + std::to_string(kMaxSide) + " pixels)");
    return std::nullopt;
  }
  std::size_t next = 3;
  // No word is empty, as a quoted one carries at least the marker, so looking at [0] is valid. The
  // caption counts only directly after the size; a wholly quoted word further on goes to ApplyKey
  // and is refused there.
  if (next < words.size() && words[next][0] == '\x01') item.caption = words[next++].substr(1);
  // Works on a copy, so the keys of this item do not leak into the lines that follow.
  Defaults own = defaults;
  bool good = true;
  // Goes on after a bad key, so that each bad key of the line is reported.
  for (std::string error; next < words.size(); ++next) {
    if (!ApplyKey(words[next], own, error)) {
      fail(error);
      good = false;
    }
  }
  if (!good) return std::nullopt;
  if (own.colour) item.colour = *own.colour;
  if (own.textColour) item.textColour = *own.textColour;
  if (own.subtitle) item.subtitle = *own.subtitle;
  // Tests whether a value was given, not the character: after "defaults emblem=!", emblem=none
  // stores '\0' here and so removes the sign.
  if (own.emblem) item.emblem = *own.emblem;
  if (own.edge) item.edge = *own.edge;
  return item;
}

// Whether the item's name and pictures are new (they are taken then); each
// clash is told to `fail`.
bool TakeNames(const Item& item, std::set<std::string>& names, std::map<std::string, int>& pictures,
               const Fail& fail) {
  // The name needs its own check, since a button A and a picture A share no picture name and would
  // pass the test below.
  if (!names.insert(item.name).second) {
    fail("'" + item.name + "' is described twice");
    return false;
  }
  bool clash = false;
  for (const std::string& picture : PictureNames(item)) {
    // Catches clashes between kinds: button OK gives OKU, OKD, OKF and OKX, so a picture named OKU
    // is refused with the line of the button. Names taken before a clash is found stay taken.
    const auto [it, inserted] = pictures.emplace(picture, item.line);
    if (!inserted) {
      fail("picture '" + picture + "' is also given by line " + std::to_string(it->second));
      clash = true;
    }
  }
  return !clash;
}

}  // namespace

std::vector<std::string> PictureNames(const Item& item) {
  if (item.kind != Kind::kButton) return {item.name};
  // Render pairs these with the button states by index, so the order up, down, focused, disabled
  // must be kept in both places.
  return {item.name + "U", item.name + "D", item.name + "F", item.name + "X"};
}

bool ParseDescription(std::string_view text, std::vector<Item>& items, std::vector<std::string>& errors) {
  // The caller may pass a list that already holds errors; only those added here decide the result.
  const std::size_t errorsBefore = errors.size();
  Defaults defaults;
  std::set<std::string> names;
  std::map<std::string, int> pictures;  // picture -> line
  int lineNumber = 0;
  std::size_t start = 0;
  // With <=, the last line is read even without a line end. A text that ends in '\n' gives one
  // more, empty line, which is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const auto fail = [&](const std::string& what) {
      errors.push_back("line " + std::to_string(lineNumber) + ": " + what);
    };

    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::vector<std::string> words;
    std::string error;
    if (!SplitWords(line, words, error)) {
      fail(error);
      continue;
    }
    if (words.empty()) continue;

    if (words[0] == "defaults") {
      // Good keys take effect even when another key on the same line is bad.
      for (std::size_t i = 1; i < words.size(); ++i)
        if (!ApplyKey(words[i], defaults, error)) fail(error);
      continue;
    }
    std::optional<Item> item = ReadItem(words, defaults, lineNumber, fail);
    // Items from good lines are appended even if other lines fail, so the return value tells
    // whether the list is complete.
    if (item && TakeNames(*item, names, pictures, fail)) items.push_back(std::move(*item));
  }
  return errors.size() == errorsBefore;
}

}  // namespace artwork
