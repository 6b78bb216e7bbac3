#pragma once
// Cutting texts into fields: the change records of web callers and the
// command-line switches of the COM servers.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CStringSplitter {
 public:
  CStringSplitter() = default;
  virtual ~CStringSplitter() = default;

  // Appends to `array` the parts of `text` between runs of one or more of
  // the `separators` (the empty text first when `text` begins with a run; a
  // trailing empty part is not appended). Returns the array's size afterwards.
  virtual std::size_t Split(std::string_view text, std::string_view separators, std::vector<std::string>& array);
  // The text before the first `separator`; `text` keeps what follows it.
  // Without one: the whole text, and `text` becomes empty.
  virtual std::string TakeTokenStr(std::string& text, std::string_view separator);
  // The same with a separator character.
  virtual std::string TakeToken(std::string& text, char separator);
};

// The position right after the first character of `text` that is in `set`,
// or nothing. Texts are single-byte, so every byte is one character.
std::optional<std::size_t> FindOneOf(std::string_view text, std::string_view set);
