#pragma once
// CStatusLine: the status line under the results: a format (printf style)
// with no, one or two quoted texts, the two followed by a number, and the
// same line with its quoted texts shortened until it fits a place.
#include <functional>
#include <string>
#include <vector>

class CStatusLine {
 public:
  // Writes the line: `format` alone without texts, with the first text for
  // one, with both and `number` for two (more texts count as two).
  void Set(std::string format, std::vector<std::string> texts, int number);
  // The line as written (empty before the first Set).
  const std::string& Text() const { return m_text; }
  // The line as it fits where `fits` says (see FitQuotingLine): the texts it
  // quotes shortened, the rest whole.
  std::string Fitted(const std::function<bool(const std::string&)>& fits) const;

 private:
  std::string Compose(const std::vector<std::string>& quoted) const;

  std::string m_format;
  std::vector<std::string> m_texts;
  int m_number = 0;
  bool m_set = false;
  std::string m_text;
};
