/*
 * Cuts texts at separators: Split collects all parts in one pass, while the Take functions remove
 * one token from the front at each call.
 */
#include "accessor/StringSplitter.h"

#include <utility>

std::size_t CStringSplitter::Split(std::string_view text, std::string_view separators,
                                   std::vector<std::string>& array) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t run = text.find_first_of(separators, at);
    if (run == std::string_view::npos) {
      array.emplace_back(text.substr(at));
      break;
    }
    array.emplace_back(text.substr(at, run - at));
    // Skips the whole run, so ";;a;;b;" with ";" gives "", "a" and "b".
    at = text.find_first_not_of(separators, run);
    if (at == std::string_view::npos) break;
  }
  return array.size();
}

std::string CStringSplitter::TakeTokenStr(std::string& text, std::string_view separator) {
  // An empty separator counts as not found; searching for it would match at 0 and never shorten
  // the text.
  const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos) return std::exchange(text, std::string());
  std::string token = text.substr(0, at);
  text.erase(0, at + separator.size());
  return token;
}

std::string CStringSplitter::TakeToken(std::string& text, char separator) {
  return TakeTokenStr(text, std::string_view(&separator, 1));
}

std::optional<std::size_t> FindOneOf(std::string_view text, std::string_view set) {
  const std::size_t at = text.find_first_of(set);
  if (at == std::string_view::npos) return std::nullopt;
  return at + 1;
}
